// The program's image window: its title, its place in layout.cfg, its
// message table, the image block another program sends with WM_COPYDATA,
// and what closing or minimising windows 0 and 1 does.
#include <gtest/gtest.h>

#include "app/image_window.h"
#include "app/recorder.h"
#include "app_fixture.h"
#include "foundation/app_globals.h"
#include "foundation/command_ids.h"
#include "foundation/settings/config_file.h"
#include "foundation/settings/setting_values.h"
#include "image/layer/clayer.h"
#include "platform/user/messages.h"
#include "support/setting_guard.h"
#include "ui/window_manager.h"

namespace app_test {
namespace {

using paint::get_app;
using paint::TFuboPaintForm;

class ImageWindow : public picture_app_fixture {
protected:
    void SetUp() override
    {
        picture_app_fixture::SetUp();
        window = dynamic_cast<TFuboPaintForm*>(paint::ui_mgr->find_window(0));
        ASSERT_NE(window, nullptr);
    }
    void TearDown() override
    {
        paint::reset_recorder_link();
        if (paint::ui_mgr)
            for (paint::c_image_window* w : paint::ui_mgr->windows)
                w->pages->shown_view = nullptr;
        picture_app_fixture::TearDown();
    }
    void show_in(paint::c_image_window* w) { w->pages->shown_view = view; }
    int layout_int(const std::string& key) { return get_layout_config()->get_int(key.c_str(), -1); }

    TFuboPaintForm* window = nullptr;
};

TEST_F(ImageWindow, TitleFollowsTheShownPictureAndItsModes)
{
    idle_pass();
    EXPECT_EQ(window->Caption(), "FuboPaint");
    show_in(window);
    const AnsiString base = paint::get_picture_title(picture, true) + "  (レイヤー1) - FuboPaint";
    const struct {
        int pending;  // the picture's pending command, 0 for none
        const char* status;
        const char* hint;
        AnsiString title;
    } cases[] = {
        {0, "", "", base},
        {cmd::brush_polyline, "", "", base + "  連続直線 Ctrl+クリック 描画"},
        {cmd::brush_curve, "", "", base + "  曲線 Ctrl+クリック 描画"},
        {cmd::brush_line, "", "", base},
        {0, "拡大 200%", "", base + " 拡大 200%"},
        {cmd::brush_polyline, "", "ドラッグで回転", "ドラッグで回転"},
    };
    int scope = 0;
    for (const auto& c : cases) {
        picture->command_id = c.pending;
        picture->command_scope = c.pending ? &scope : nullptr;
        view->status = c.status;
        view->hint = c.hint;
        idle_pass();
        EXPECT_EQ(window->Caption(), c.title) << c.pending << c.status << c.hint;
    }
    picture->command_id = 0;
    picture->command_scope = nullptr;

    // Passes that find the same text leave the window's title alone.
    view->status = "";
    view->hint = "";
    idle_pass();
    const auto* surface = harness.screen().surface(platform::window_surface_id(window->Handle()));
    ASSERT_NE(surface, nullptr);
    const int sets = surface->title_sets;
    idle_pass();
    idle_pass();
    EXPECT_EQ(surface->title_sets, sets);
    layer->name = "線画";
    idle_pass();
    EXPECT_EQ(surface->title_sets, sets + 1);
    EXPECT_EQ(surface->title, (paint::get_picture_title(picture, true) + "  (線画) - FuboPaint").c_str());
}

TEST_F(ImageWindow, PlaceIsSavedAfterMovesOnCloseQueryAndNotOnceDetached)
{
    paint::c_image_window* second = paint::ui_mgr->create_image_window(1);
    auto* form = dynamic_cast<TFuboPaintForm*>(second);
    ASSERT_NE(form, nullptr);
    idle_pass();
    form->SetBounds(30, 40, 500, 300);
    EXPECT_TRUE(form->geometry_changed);
    EXPECT_NE(layout_int("fpform[1].left"), 30);
    idle_pass();
    EXPECT_FALSE(form->geometry_changed);
    EXPECT_EQ(layout_int("fpform[1].left"), 30);
    EXPECT_EQ(layout_int("fpform[1].top"), 40);
    EXPECT_EQ(layout_int("fpform[1].width"), 500);
    EXPECT_EQ(layout_int("fpform[1].height"), 300);
    // The close question first writes every window's layout keys.
    form->SetBounds(31, 41, 501, 301);
    EXPECT_TRUE(form->CloseQuery());
    EXPECT_EQ(layout_int("main_form[1].form_left"), 31);
    EXPECT_EQ(layout_int("main_form[1].form_top"), 41);
    EXPECT_EQ(layout_int("main_form[1].form_width"), 501);
    EXPECT_EQ(layout_int("main_form[1].form_height"), 301);
    // Detached, it keeps no title and writes nothing, not even when deleted.
    paint::ui_mgr->close_window(form);
    EXPECT_FALSE(form->open);
    form->SetBounds(50, 60, 400, 200);
    idle_pass();
    EXPECT_EQ(layout_int("fpform[1].left"), 30);
    EXPECT_EQ(layout_int("main_form[1].form_left"), 31);
    EXPECT_EQ(paint::ui_mgr->find_window(1), nullptr);
}

// Quitting asks the close question (which writes the layout), then closes
// every tab: the start page window 0 showed opens again at the next start,
// also after a run that opened a picture.
TEST_F(ImageWindow, TheStartPageShownAtQuitOpensAtTheNextStart)
{
    const int start_page = paint::TFPPages::start_page_id;
    ASSERT_GE(window->pages->find_page_tab(start_page), 0);
    picture->confirm_save_changes = 0;
    EXPECT_TRUE(window->CloseQuery());
    paint::ui_mgr->close_all_windows();
    EXPECT_EQ(window->pages->tabs.size(), 0);
    stop();
    start();
    paint::c_image_window* again = paint::ui_mgr->find_window(0);
    ASSERT_NE(again, nullptr);
    EXPECT_GE(again->pages->find_page_tab(start_page), 0);
}

TEST_F(ImageWindow, MessageTable)
{
    EXPECT_EQ(window->Perform(WT_PACKET, 0, 0), 1);
    // Proximity moves the canvas's flag and never the recorder switch.
    for (bool recorder : {false, true}) {
        window->Perform(recorder ? 0x9B01 : 0x9B02, 0, 0);
        EXPECT_EQ(window->Perform(WT_PROXIMITY, 0, MAKELPARAM(1, 0)), 0);
        EXPECT_TRUE(view->near_);
        EXPECT_EQ(paint::recorder_notify_flag(), recorder);
        window->Perform(WT_PROXIMITY, 0, MAKELPARAM(0, 1));
        EXPECT_FALSE(view->near_);
        EXPECT_EQ(paint::recorder_notify_flag(), recorder);
    }
    window->Perform(0x9B02, 0, 0);
    EXPECT_FALSE(paint::recorder_notify_flag());
    EXPECT_EQ(window->Perform(0x9001, 0, 0), 0);
    EXPECT_EQ(window->Perform(WM_GETDLGCODE, 0, 0) & 3, 3);
    EXPECT_EQ(window->Perform(WM_ERASEBKGND, 0, 0), 1);
    window->Perform(WM_MOUSEWHEEL, MAKEWPARAM(0, 120), 0);
    window->Perform(WM_MOUSEWHEEL, MAKEWPARAM(0, -240), 0);
    EXPECT_EQ(view->wheel_deltas, (std::vector<int>{120, -240}));
    window->Perform(WM_KEYDOWN, 'Q', 0);
    window->Perform(WM_KEYUP, 'Q', 0);
    EXPECT_EQ(view->keys, (std::vector<int>{'Q', -'Q'}));
    // Without an active view the wheel and proximity go nowhere.
    get_app()->set_active_view(nullptr);
    window->Perform(WM_MOUSEWHEEL, MAKEWPARAM(0, 120), 0);
    window->Perform(WT_PROXIMITY, 0, MAKELPARAM(1, 0));
    EXPECT_EQ(view->wheel_deltas.size(), 2u);
    EXPECT_FALSE(view->near_);
}

// A WM_COPYDATA image block: the header with the size, then the pixels
// (blue, green, red, alpha) from pixel value 1 upwards.
std::string image_block(int width, int height, int pixel_bytes)
{
    std::string block(272 + std::size_t(std::max(pixel_bytes, 0)), '\0');
    for (int i = 0; i < 4; ++i) {
        block[std::size_t(4 + i)] = char(unsigned(width) >> (8 * i));
        block[std::size_t(8 + i)] = char(unsigned(height) >> (8 * i));
    }
    for (std::size_t i = 272; i < block.size(); ++i)
        block[i] = char(1 + (i - 272) % 250);
    return block;
}

LRESULT send_block(TFuboPaintForm* window, std::string& block, DWORD size, bool with_data = true)
{
    const COPYDATASTRUCT data{7, size, with_data ? block.data() : nullptr};
    return window->Perform(WM_COPYDATA, 0, LPARAM(&data));
}

TEST_F(ImageWindow, CopyDataPastesWithoutAnUndoStep)
{
    // An earlier edit to undo: a first paste, then the layer cleared.
    std::string first = image_block(1, 1, 4);
    first.replace(272, 4, "\x05\x06\x07\xFF");
    send_block(window, first, DWORD(first.size()));
    picture->clear_layer(layer);
    const std::size_t undo_records = picture->undo_list.size();
    std::string block = image_block(3, 2, 24);
    send_block(window, block, DWORD(block.size()));
    EXPECT_EQ(picture->undo_list.size(), undo_records);
    EXPECT_EQ(picture->current_layer(), layer);
    // Pixel (x, y) of the block is value 1 + 4 (3 y + x) onwards: b, g, r, a.
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) {
            const int v = 1 + 4 * (3 * y + x);
            EXPECT_EQ(layer->pixel_at(x, y), (paint::layer_pixel{std::uint8_t(v + 2), std::uint8_t(v + 1),
                                                                  std::uint8_t(v), std::uint8_t(v + 3)}))
                << x << "," << y;
        }
    EXPECT_EQ(layer->pixel_at(3, 0).alpha, 0);
    picture->undo();
    EXPECT_EQ(layer->pixel_at(0, 0), (paint::layer_pixel{7, 6, 5, 255}));
    EXPECT_EQ(layer->pixel_at(1, 0).alpha, 0);
}

TEST_F(ImageWindow, CopyDataLargerThanThePictureIsClipped)
{
    std::string block = image_block(200, 70, 200 * 70 * 4);
    send_block(window, block, DWORD(block.size()));
    const int v = 1 + (4 * (200 * 63 + 127)) % 250;
    EXPECT_EQ(layer->pixel_at(127, 63).blue, v);
    EXPECT_EQ(layer->pixel_at(128, 0), paint::layer_pixel{});
}

TEST_F(ImageWindow, CopyDataThatIsNotAWholeImageIsIgnored)
{
    const struct {
        const char* what;
        int width, height;
        int pixel_bytes;  // behind the header
        int size_less;    // cbData below the block's length
        bool with_data;
    } cases[] = {
        {"short of the pixels", 3, 2, 24, 1, true},
        {"short of the header", 3, 2, 0, 1, true},
        {"no data", 3, 2, 24, 0, false},
        {"width 0", 0, 2, 24, 0, true},
        {"width 30001", 30001, 1, 4 * 30001, 0, true},
        {"height -1", 3, -1, 24, 0, true},
        {"size overflowing 32 bits", 30000, 30000, 64, 0, true},
    };
    for (const auto& c : cases) {
        std::string block = image_block(c.width, c.height, c.pixel_bytes);
        send_block(window, block, DWORD(block.size() - std::size_t(c.size_less)), c.with_data);
        EXPECT_EQ(layer->pixel_at(0, 0), (paint::layer_pixel{255, 255, 255, 0})) << c.what;
    }
    // With no picture nothing happens either.
    get_app()->set_active_view(nullptr);
    std::string block = image_block(3, 2, 24);
    send_block(window, block, DWORD(block.size()));
    EXPECT_EQ(layer->pixel_at(0, 0), (paint::layer_pixel{255, 255, 255, 0}));
}

TEST_F(ImageWindow, ClosingAndMinimising)
{
    test::setting_guard keep{paint::menu_in_image_windows};
    picture->push_saved_marker();
    paint::c_image_window* second = paint::ui_mgr->create_image_window(1);
    auto minimised = [&](paint::c_image_window* w) {
        return harness.screen().surface(platform::window_surface_id(w->Handle()))->minimized;
    };
    // Window 1 minimises alone; window 0 takes every window with it.
    second->Perform(WM_SYSCOMMAND, SC_MINIMIZE, 0);
    EXPECT_FALSE(minimised(window));
    window->Perform(WM_SYSCOMMAND, SC_MINIMIZE, 0);
    EXPECT_TRUE(minimised(window));
    EXPECT_TRUE(minimised(second));
    // The program ends when the message loop meets a quit message.
    auto quit_posted = [] {
        MSG msg;
        bool quit = false;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
            if (msg.message == WM_QUIT)
                quit = true;
            else
                DispatchMessageA(&msg);
        return quit;
    };
    second->Close();
    idle_pass();
    EXPECT_EQ(paint::ui_mgr->find_window(1), nullptr);
    EXPECT_FALSE(quit_posted());
    EXPECT_TRUE(window->open);
    window->Close();
    EXPECT_TRUE(quit_posted());
}

}  // namespace
}  // namespace app_test
