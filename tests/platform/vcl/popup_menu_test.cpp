// Popup menus: the headless picks, the click that runs after Popup has
// returned, and our own popup window driven by pointer and keys.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/vcl/forms.h"
#include "platform/vcl/popup_menu.h"
#include "support/ui_harness.h"

namespace {

// Drives popup menus in three ways: with scripted picks, through the function that strips hot-key
// marks from captions, and through the menu's own window fed with pointer and key events. The
// fixture builds menus whose item handlers append their caption to a shared log, so a test can
// read off which click arrived. A pick only queues its click. The tests therefore register an
// expectation on the headless screen, call Popup, and run the pending work before they look for
// the click in the log.
class PopupMenuTest : public ::testing::Test {
protected:
    // A menu of the given captions; clicks are logged by caption.
    TPopupMenu* make_menu(const std::vector<std::string>& captions)
    {
        auto* menu = new TPopupMenu(&ui.app());
        // Automatic hot keys would put an & into captions that have none, and the tests compare
        // captions such as "Two" and "Gamma" literally.
        menu->AutoHotkeys = maManual;
        for (std::size_t i = 0; i < captions.size(); ++i) {
            auto* item = new TMenuItem(nullptr);
            item->Caption = captions[i].c_str();
            item->Tag = int(i);
            // The caption is read through the item pointer when the click runs, not when the menu
            // is built, and it is logged with its & still in it.
            item->OnClick = [this, item](TObject*) { clicks.push_back(item->Caption.str()); };
            menu->Items->Add(item);
        }
        return menu;
    }

    test::ui_harness ui;
    std::vector<std::string> clicks;
};

TEST_F(PopupMenuTest, TheChosenClickRunsAfterPopupReturns)
{
    TPopupMenu* menu = make_menu({"&One", "-", "Two"});
    menu->Items->Items(2)->Visible = false;
    ui.screen().expect_popup(0);
    menu->Popup(300, 200);
    EXPECT_TRUE(clicks.empty());
    ui.run_pending();
    EXPECT_EQ(clicks, std::vector<std::string>{"&One"});
    const platform::popup_request& offered = ui.screen().popups().back();
    EXPECT_EQ(offered.captions, (std::vector<std::string>{"&One", "-"}));
    EXPECT_EQ(offered.x, 300);
    EXPECT_EQ(offered.y, 200);

    // Dismissed, a separator or a disabled item: no click.
    menu->Items->Items(0)->Enabled = false;
    // 7 lies past the end of the two offered entries. The log still holds the one click from the
    // first pick, so its size stays 1.
    for (int pick : {-1, 1, 0, 7}) {
        ui.screen().expect_popup(pick);
        menu->Popup(0, 0);
    }
    ui.run_pending();
    EXPECT_EQ(clicks.size(), 1u);

    // A menu deleted before the loop runs drops its click.
    menu->Items->Items(0)->Enabled = true;
    // The item is enabled again first, so that only the deletion can account for the missing
    // click.
    ui.screen().expect_popup(0);
    menu->Popup(0, 0);
    delete menu;
    ui.run_pending();
    EXPECT_EQ(clicks.size(), 1u);

    // An empty menu pops up empty.
    TPopupMenu* empty = make_menu({});
    ui.screen().expect_popup(-1);
    empty->Popup(5, 5);
    EXPECT_TRUE(ui.screen().popups().back().captions.empty());
}

TEST_F(PopupMenuTest, CaptionsShowWithoutHotKeyMarks)
{
    struct caption_case {
        const char* caption;
        const char* shown;
        char key;
    };
    const caption_case cases[] = {
        {"&Open", "Open", 'O'}, {"Sa&ve", "Save", 'V'}, {"R&&D", "R&D", 0}, {"Plain", "Plain", 0},
        {"end&", "end&", 0},    {"レイヤー&1", "レイヤー1", '1'},
    };
    for (const caption_case& c : cases) {
        // Starts as a value no case expects, which proves that the function writes 0 when a
        // caption has no hot key.
        char key = 'x';
        EXPECT_EQ(platform::popup_caption_text(c.caption, &key), c.shown) << c.caption;
        EXPECT_EQ(key, c.key) << c.caption;
    }
}

TEST_F(PopupMenuTest, OwnWindowChoosesByPointerOrKeyAndClosesOnAClickElsewhere)
{
    TPopupMenu* menu = make_menu({"&Alpha", "&Beta", "Gamma"});
    struct drive_case {
        const char* name;
        std::function<void(HWND)> input;
        std::vector<std::string> expected;
    };
    auto surface_of = [](HWND w) { return platform::window_surface_id(w); };
    const drive_case cases[] = {
        {"click on the second item",
         [&](HWND w) {
             // y = 34 passes a 2-pixel edge and one 22-pixel row, then goes 10 pixels into the
             // second row. The release alone chooses; no press is sent.
             ui.screen().mouse_move(surface_of(w), 30, 2 + 22 + 10);
             ui.screen().mouse_up(surface_of(w), 30, 2 + 22 + 10);
         },
         {"&Beta"}},
        {"hot key", [&](HWND) { ui.screen().key_down('A'); }, {"&Alpha"}},
        {"down three times and Enter",
         [&](HWND) {
             ui.screen().key_down(VK_DOWN);
             ui.screen().key_down(VK_DOWN);
             // Nothing is highlighted at first: the first Down lands on Alpha, so the third
             // reaches Gamma.
             ui.screen().key_down(VK_DOWN);
             ui.screen().key_down(VK_RETURN);
         },
         {"Gamma"}},
        {"Escape", [&](HWND) { ui.screen().key_down(VK_ESCAPE); }, {}},
        {"press outside", [&](HWND w) { ui.screen().mouse_down(surface_of(w), -20, -20); }, {}},
    };
    for (const drive_case& c : cases) {
        SCOPED_TRACE(c.name);
        clicks.clear();
        bool grabbed = false;
        ui.screen().expect_popup_run();
        ui.screen().expect_modal_run("popup menu", [&] { ui.screen().after(1, [&] {
            HWND w = GetActiveWindow();
            ASSERT_TRUE(w);
            RECT r;
            GetWindowRect(w, &r);
            EXPECT_EQ(r.left, 400);
            EXPECT_EQ(r.top, 300);
            // Recorded while the menu is open, because the grab has to be gone again once Popup
            // has returned.
            grabbed = ui.screen().pointer_grab() == surface_of(w) && GetCapture() == w;
            c.input(w);
        }); });
        menu->Popup(400, 300);
        EXPECT_TRUE(grabbed);
        EXPECT_EQ(ui.screen().pointer_grab(), 0u);
        ui.run_pending();
        EXPECT_EQ(clicks, c.expected);
    }
}

}  // namespace
