// The main road on the headless screen with the real application and its
// real views: a new picture opens in a canvas tab, a mouse drag on the
// canvas paints the current layer with the default brush and shows on the
// canvas, Ctrl+S saves it as PSD and the file opens again with the stroke.
#include "app_fixture.h"

#include <filesystem>

#include "app/accessors.h"
#include "app/command_dispatch.h"
#include "app/file_dialogs.h"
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
    // Ctrl+key typed into the canvas's focused window.
    void press_ctrl_key(TControl* canvas, unsigned key)
    {
        TControl* window = canvas;
        while (window->Parent())
            window = window->Parent();
        harness.screen().activate(platform::window_surface_id(dynamic_cast<TWinControl*>(window)->Handle()), true);
        harness.screen().key_down(VK_CONTROL, platform::mod_ctrl);
        harness.screen().key_down(key, platform::mod_ctrl);
        harness.screen().key_up(key, platform::mod_ctrl);
        harness.screen().key_up(VK_CONTROL, 0);
    }
    void idle()
    {
        bool done = true;
        for (int i = 0; i < 50; ++i) {
            harness.run_pending();
            app()->idle(done);
            if (done)
                break;
        }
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

TEST_F(MainRoad, ADragPaintsShowsAndSurvivesSaveAndReopen)
{
    start();
    auto* pic = dynamic_cast<paint::Pic*>(app()->new_image(200, 200, 72, ""));
    ASSERT_NE(pic, nullptr);
    TControl* canvas = open_canvas(pic);
    // The view centres the picture at zoom 1.
    const int cx = canvas->Width() / 2, cy = canvas->Height() / 2;
    harness.down(canvas, cx - 40, cy);
    for (int i = 1; i <= 16; ++i) {
        harness.screen().advance(10);
        harness.move(canvas, cx - 40 + i * 5, cy);
    }
    harness.up(canvas, cx + 40, cy);
    idle();

    paint::Layer* layer = pic->current_layer();
    ASSERT_NE(layer, nullptr);
    EXPECT_GT(painted(layer, 70, 95, 130, 105), 100);
    EXPECT_EQ(painted(layer, 0, 0, 200, 90), 0);
    EXPECT_FALSE(pic->is_unmodified());

    // The canvas shows the stroke over white paper.
    EXPECT_LT(GetRValue(platform::read_window_pixel(canvas_handle(canvas), cx, cy)), 128);
    EXPECT_EQ(platform::read_window_pixel(canvas_handle(canvas), cx, cy - 30), RGB(255, 255, 255));

    // Ctrl+S asks for a name the first time and writes a PSD.
    const std::string path = folder.path() + "/stroke";
    paint::file_chooser = [&](paint::file_dialog_request& request) {
        request.file_name = path.c_str();
        return true;
    };
    press_ctrl_key(canvas, 'S');
    idle();
    ASSERT_TRUE(std::filesystem::exists(path + ".psd"));
    EXPECT_TRUE(pic->is_unmodified());

    // The next start opens the file with the stroke.
    std::vector<paint::layer_pixel> before;
    for (int x = 60; x < 140; ++x)
        before.push_back(layer->pixel_at(x, 100));
    stop();
    start();
    auto* again = dynamic_cast<paint::Pic*>(app()->open_file((path + ".psd").c_str()));
    ASSERT_NE(again, nullptr);
    ASSERT_NE(again->current_layer(), nullptr);
    for (int x = 60; x < 140; ++x)
        EXPECT_EQ(again->current_layer()->pixel_at(x, 100), before[unsigned(x - 60)]) << x;
}

}  // namespace
}  // namespace app_test
