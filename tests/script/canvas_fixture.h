// The whole program with its script host and a real canvas: a 256 × 256
// picture in a 256 × 256 view at zoom 1, snippets run as the host's own
// runs, and pixel and undo helpers to read what a script did.
#pragma once

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/accessors.h"
#include "app/app_fixture.h"
#include "app/command_dispatch.h"
#include "app/documents.h"
#include "app/script_registry.h"
#include "foundation/command_ids.h"
#include "image/document/pic.h"
#include "image/layer/layer.h"
#include "image/tiles/tile_access.h"
#include "platform/user/window.h"
#include "script/script_host.h"
#include "ui/window_manager.h"
#include "views/canvas_control.h"
#include "views/canvas_view.h"

namespace canvas_script_test {

class canvas_fixture : public app_test::app_fixture {
protected:
    void SetUp() override
    {
        paint::fas::install_script_registry();
        start_program();
    }
    void TearDown() override
    {
        app_fixture::TearDown();
        paint::set_script_registry({});
        said().clear();
    }
    // Starts the program with the script files already written and opens
    // the picture.
    void start_program()
    {
        start();
        ASSERT_NE(host(), nullptr);
        using namespace AngelScript;
        host()->register_function("void say(string)", asFUNCTION(say));
        view = open_picture();
        ASSERT_NE(view, nullptr);
        pic = view->pic;
        canvas = view->canvas_control;
    }
    // A new 256 × 256 picture in a view of that size at zoom 1, centred.
    paint::CanvasView* open_picture()
    {
        paint::preset_image_width = 256;
        paint::preset_image_height = 256;
        paint::preset_image_resolution = 72;
        paint::exec_cmd(cmd::new_image_from_preset);
        paint::CanvasView* opened = paint::active_canvas_view();
        if (!opened)
            return nullptr;
        TControl* top = opened->canvas_control;
        while (top->Parent())
            top = top->Parent();
        top->Show();
        idle();
        const int dw = 256 - opened->canvas_control->ClientWidth();
        const int dh = 256 - opened->canvas_control->ClientHeight();
        top->SetBounds(top->Left(), top->Top(), top->Width() + dw, top->Height() + dh);
        idle();
        opened->set_view(128, 128, 1, 0);
        idle();
        return opened;
    }
    // Closes the active view's tab without asking to save; the picture and
    // the view go in the idle pass.
    void close_active_tab()
    {
        if (paint::CPicture* picture = paint::get_active_picture())
            picture->confirm_save_changes = 0;
        paint::close_active_view();
        idle();
    }
    paint::fas::f_angel_script* host() { return paint::fas::script_host(); }

    // Runs the statements in main() of a module of their own, with c the
    // active canvas.
    void run(const std::string& statements)
    {
        const AnsiString module = "snippet" + AnsiString(++snippets);
        const std::string code = "void main() { fp_canvas c = get_active_canvas();\n" + statements + "\n}";
        host()->get_module(module, true)->add_section("snippet.fas", code.c_str());
        host()->run(module, "void main()");
        EXPECT_TRUE(host()->printed.empty()) << host()->printed.front().c_str();
    }

    // A file below the program folder's "script" folder.
    void write_script_file(const std::string& name, const std::string& text)
    {
        const std::filesystem::path path = folder.path() + "/script/" + name;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << text;
    }

    // The layer's alpha at a picture pixel.
    static int alpha_at(paint::Layer* layer, int x, int y)
    {
        paint::t_tile_r<64, 4> r(layer->base_tile(x / 64, y / 64));
        if (!r.pixels)
            return 0;
        return r.pixels[((y % 64) * 64 + x % 64) * 4 + 3];
    }
    // Every pixel of the layer, row by row (four bytes each).
    static std::vector<unsigned char> layer_bytes(paint::Layer* layer, int width, int height)
    {
        std::vector<unsigned char> bytes;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                paint::t_tile_r<64, 4> r(layer->base_tile(x / 64, y / 64));
                const unsigned char* p = r.pixels ? r.pixels + ((y % 64) * 64 + x % 64) * 4 : nullptr;
                for (int k = 0; k < 4; ++k)
                    bytes.push_back(p ? p[k] : 0);
            }
        return bytes;
    }
    static int painted_count(paint::Layer* layer, int width, int height)
    {
        int count = 0;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                count += alpha_at(layer, x, y) != 0;
        return count;
    }
    std::size_t undo_depth() { return std::size_t(pic->undo_list.size()); }
    paint::Layer* layer() { return pic->current_layer(); }

    // Mouse on the canvas at a view point.
    void press(int x, int y) { harness.down(canvas, x, y); harness.run_pending(); }
    void release(int x, int y) { harness.up(canvas, x, y); harness.run_pending(); }
    void click(int x, int y)
    {
        harness.screen().advance(1000);  // never a double click
        press(x, y);
        release(x, y);
    }
    void key(unsigned vk)
    {
        TControl* top = canvas;
        while (top->Parent())
            top = top->Parent();
        harness.screen().activate(platform::window_surface_id(dynamic_cast<TWinControl*>(top)->Handle()), true);
        harness.screen().key_down(vk);
        harness.screen().key_up(vk);
        idle();
    }

    static std::vector<std::string>& said()
    {
        static std::vector<std::string> lines;
        return lines;
    }
    static void say(std::string text) { said().push_back(std::move(text)); }

    paint::CanvasView* view = nullptr;
    paint::Pic* pic = nullptr;
    TControl* canvas = nullptr;
    int snippets = 0;
};

}  // namespace canvas_script_test
