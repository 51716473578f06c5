// The main road on the headless screen with the real application and its
// real views: a preset picture opens in a canvas tab, a mouse drag on the
// canvas paints the current layer with the default brush and shows on the
// canvas, copy and paste make a second layer, Ctrl+S saves a PSD, and the
// next start opens it from the command line with the stroke.
#include "app_fixture.h"

#include <filesystem>

#include "app/accessors.h"
#include "app/command_dispatch.h"
#include "app/documents.h"
#include "app/file_dialogs.h"
#include "app/root_form.h"
#include "foundation/command_ids.h"
#include "image/document/pic.h"
#include "image/layer/layer.h"
#include "platform/user/window.h"
#include "views/canvas_control.h"
#include "views/canvas_view.h"
#include "views/view_holder.h"

namespace app_test {
namespace {

class MainRoad : public app_fixture {
protected:
    void TearDown() override
    {
        app_fixture::TearDown();
        paint::file_chooser = nullptr;
        paint::command_line_files.clear();
    }
    // The picture's canvas, its image window shown and laid out.
    TControl* open_canvas(paint::Pic* pic)
    {
        auto* view = dynamic_cast<paint::c_view*>(paint::active_view);
        EXPECT_NE(view, nullptr);
        EXPECT_EQ(paint::c_view::get_picture(view), pic);
        TControl* canvas = paint::c_view::get_canvas_view(view)->canvas_control;
        TControl* window = canvas;
        while (window->Parent())
            window = window->Parent();
        window->Show();
        idle();
        EXPECT_TRUE(canvas->Showing());
        return canvas;
    }
    static HWND canvas_handle(TControl* canvas) { return dynamic_cast<TWinControl*>(canvas)->Handle(); }
    static HWND window_handle(TControl* canvas)
    {
        TControl* window = canvas;
        while (window->Parent())
            window = window->Parent();
        return dynamic_cast<TWinControl*>(window)->Handle();
    }
    // Ctrl+key typed into the canvas's focused window.
    void press_ctrl_key(TControl* canvas, unsigned key)
    {
        harness.screen().activate(platform::window_surface_id(window_handle(canvas)), true);
        harness.screen().key_down(VK_CONTROL, platform::mod_ctrl);
        harness.screen().key_down(key, platform::mod_ctrl);
        harness.screen().key_up(key, platform::mod_ctrl);
        harness.screen().key_up(VK_CONTROL, 0);
    }
    // Darker than mid grey and not transparent, in picture pixels.
    static int painted(paint::Layer* layer, int x0, int y0, int x1, int y1)
    {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                const paint::layer_pixel p = layer->pixel_at(x, y);
                n += p.alpha > 64 && p.red < 128;
            }
        return n;
    }
};

TEST_F(MainRoad, PresetPictureStrokeCopyLayerSaveAndReopen)
{
    start();
    paint::preset_image_width = 64;
    paint::preset_image_height = 64;
    paint::preset_image_resolution = 72;
    paint::exec_cmd(cmd::new_image_from_preset);
    auto* pic = dynamic_cast<paint::Pic*>(paint::get_active_picture());
    ASSERT_NE(pic, nullptr);
    EXPECT_EQ(pic->width, 64);
    TControl* canvas = open_canvas(pic);
    // The view centres the picture at zoom 1: picture row 32 is canvas row cy.
    const int cx = canvas->Width() / 2, cy = canvas->Height() / 2;
    harness.down(canvas, cx - 24, cy);
    for (int i = 1; i <= 12; ++i) {
        harness.screen().advance(10);
        harness.move(canvas, cx - 24 + i * 4, cy);
    }
    harness.up(canvas, cx + 24, cy);
    idle();

    paint::Layer* first = pic->current_layer();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->name, "レイヤー1");
    EXPECT_GT(painted(first, 16, 28, 48, 36), 40);
    EXPECT_EQ(painted(first, 0, 0, 64, 24), 0);
    EXPECT_FALSE(pic->is_unmodified());

    // The canvas shows the stroke over white paper.
    EXPECT_LT(GetRValue(platform::read_window_pixel(canvas_handle(canvas), cx, cy)), 128);
    EXPECT_EQ(platform::read_window_pixel(canvas_handle(canvas), cx, cy - 20), RGB(255, 255, 255));

    // Select all, copy, paste: a second layer that holds the first as a copy
    // holds it (every alpha times 255 / 256: opaque pixels at 254).
    paint::exec_cmd(cmd::select_all);
    paint::exec_cmd(cmd::copy);
    paint::exec_cmd(cmd::paste);
    idle();
    ASSERT_EQ(pic->layer_count(), 2);
    paint::Layer* second = pic->current_layer();
    ASSERT_NE(second, first);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            paint::layer_pixel expected = first->pixel_at(x, y);
            expected.alpha = std::uint8_t(expected.alpha * 255 / 256);
            if (expected.alpha == 0)
                expected = {};
            paint::layer_pixel got = second->pixel_at(x, y);
            if (got.alpha == 0)
                got = {};
            ASSERT_EQ(got, expected) << x << "," << y;
        }

    // Ctrl+S asks for a name the first time and writes a PSD.
    const std::string path = folder.path() + "/t.psd";
    paint::file_chooser = [&](paint::file_dialog_request& request) {
        request.file_name = path.c_str();
        return true;
    };
    press_ctrl_key(canvas, 'S');
    idle();
    ASSERT_TRUE(std::filesystem::exists(path));
    EXPECT_TRUE(pic->is_unmodified());
    ASSERT_GT(app()->recent_files->Count(), 0);
    EXPECT_EQ(app()->recent_files->Strings(app()->recent_files->Count() - 1), path.c_str());

    // A close request to window 0 ends the program; the next start opens the
    // file named on its command line with the painted layer as it was.
    std::vector<paint::layer_pixel> painted_layer;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            painted_layer.push_back(first->pixel_at(x, y));
    harness.screen().close_request(platform::window_surface_id(window_handle(canvas)));
    harness.run_pending();
    stop();
    paint::command_line_files = {path.c_str()};
    start();
    idle();
    paint::command_line_files.clear();
    auto* again = dynamic_cast<paint::Pic*>(paint::get_active_picture());
    ASSERT_NE(again, nullptr);
    ASSERT_EQ(again->layer_count(), 2);
    paint::Layer* reread = again->layer_at(0);
    EXPECT_EQ(reread->name, "レイヤー1");
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            ASSERT_EQ(reread->pixel_at(x, y), painted_layer[unsigned(y * 64 + x)]) << x << "," << y;
}

}  // namespace
}  // namespace app_test
