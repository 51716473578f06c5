// The menu bar with our own popup windows: moving the pointer along the bar
// while a menu is open switches menus, each opening running its refresh.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/vcl/forms.h"
#include "platform/vcl/menu_bar.h"
#include "platform/vcl/popup_menu.h"
#include "support/ui_harness.h"

namespace {

class MenuBarSwitch : public ::testing::Test {
protected:
    void SetUp() override
    {
        form = new TForm(nullptr);
        form->SetBounds(100, 100, 400, 300);
        menu = new TMainMenu(form);
        for (const char* top : {"&File", "&Edit", "&View"}) {
            auto* header = new TMenuItem(nullptr);
            header->Caption = top;
            header->OnClick = [this, header](TObject*) { opened.push_back(header->Caption.str()); };
            for (const char* name : {"One", "Two"}) {
                auto* item = new TMenuItem(nullptr);
                item->Caption = (std::string(top + 1) + " " + name).c_str();
                item->OnClick = [this, item](TObject*) { clicks.push_back(item->Caption.str()); };
                header->Add(item);
            }
            menu->Items->Add(header);
        }
        bar = new TMenuBar(form, menu);
        form->Show();
        ui.run_pending();
    }
    void TearDown() override { delete form; }

    platform::surface_id form_surface() { return platform::window_surface_id(form->Handle()); }
    // The middle of the bar's caption, in the form surface's pixels.
    TPoint caption_point(int index)
    {
        const TRect r = bar->item_rect(index);
        const TPoint screen = bar->ClientToScreen(TPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2));
        RECT window;
        GetWindowRect(form->Handle(), &window);
        return TPoint(screen.x - window.left, screen.y - window.top);
    }
    // The next popup runs its window and gets this input once it holds the
    // pointer.
    void drive_popup(std::function<void(HWND)> input)
    {
        ui.screen().expect_popup_run();
        ui.screen().expect_modal_run("popup menu", [this, input] {
            ui.screen().after(1, [input] { input(GetActiveWindow()); });
        });
    }

    test::ui_harness ui;
    TForm* form = nullptr;
    TMainMenu* menu = nullptr;
    TMenuBar* bar = nullptr;
    std::vector<std::string> opened, clicks;
};

TEST_F(MenuBarSwitch, MovingAlongTheBarSwitchesMenus)
{
    struct switch_case {
        const char* name;
        std::vector<int> moves;  // captions the pointer visits, one per popup
        std::vector<std::string> opened;
    };
    const switch_case cases[] = {
        {"one step right", {1}, {"&File", "&Edit"}},
        {"right twice, then back", {1, 2, 0}, {"&File", "&Edit", "&View", "&File"}},
    };
    for (const switch_case& c : cases) {
        SCOPED_TRACE(c.name);
        opened.clear();
        clicks.clear();
        for (int index : c.moves) {
            drive_popup([this, index](HWND) {
                const TPoint p = caption_point(index);
                ui.screen().mouse_move(form_surface(), p.x, p.y);
            });
        }
        // The last menu: the second item is chosen.
        drive_popup([this](HWND w) {
            const platform::surface_id popup = platform::window_surface_id(w);
            ui.screen().mouse_move(popup, 30, 2 + 22 + 10);
            ui.screen().mouse_up(popup, 30, 2 + 22 + 10);
        });
        bar->open(0);
        ui.run_pending();
        EXPECT_EQ(opened, c.opened);
        const std::string last = c.opened.back().substr(1);
        EXPECT_EQ(clicks, std::vector<std::string>{last + " Two"});
        EXPECT_EQ(ui.screen().expectations_left(), 0u);
    }
}

TEST_F(MenuBarSwitch, ArrowKeysSwitchToTheNeighbouringMenus)
{
    // Left from the first menu goes round to the last; right from there
    // comes back to the first, where Enter on the first item chooses it.
    drive_popup([this](HWND) { ui.screen().key_down(VK_LEFT); });
    drive_popup([this](HWND) { ui.screen().key_down(VK_RIGHT); });
    drive_popup([this](HWND) {
        ui.screen().key_down(VK_DOWN);
        ui.screen().key_down(VK_RETURN);
    });
    bar->open(0);
    ui.run_pending();
    EXPECT_EQ(opened, (std::vector<std::string>{"&File", "&View", "&File"}));
    EXPECT_EQ(clicks, std::vector<std::string>{"File One"});
}

TEST_F(MenuBarSwitch, PointerOnTheOpenCaptionOrEscapeSwitchesNothing)
{
    drive_popup([this](HWND) {
        const TPoint p = caption_point(1);
        ui.screen().mouse_move(form_surface(), p.x + 1, p.y);
        ui.screen().key_down(VK_ESCAPE);
    });
    bar->open(1);
    ui.run_pending();
    EXPECT_EQ(opened, std::vector<std::string>{"&Edit"});
    EXPECT_TRUE(clicks.empty());
}

// The bar takes a strip above the form's client, as a system menu bar
// does: the form's Height counts it, the client and its children start
// below it.
TEST_F(MenuBarSwitch, TheBarLiesAboveTheClient)
{
    auto* body = new TCustomControl(form);
    body->SetParent(form);
    body->SetColor(clRed);
    body->SetAlign(alClient);
    std::vector<TPoint> presses;
    body->OnMouseDown = [&](TObject*, TMouseButton, TShiftState, int x, int y) { presses.push_back(TPoint(x, y)); };
    form->SetClientHeight(300);
    ui.run_pending();

    EXPECT_EQ(form->ClientHeight(), 300);
    EXPECT_EQ(form->Height(), 300 + TMenuBar::bar_height);
    EXPECT_EQ(form->ClientWidth(), form->Width());
    EXPECT_EQ(bar->BoundsRect(), TRect(0, -TMenuBar::bar_height, form->Width(), 0));
    EXPECT_EQ(body->BoundsRect(), TRect(0, 0, form->Width(), 300));
    EXPECT_EQ(body->ClientToScreen(TPoint(0, 0)), TPoint(form->Left(), form->Top() + TMenuBar::bar_height));
    RECT window, client;
    GetWindowRect(form->Handle(), &window);
    GetClientRect(form->Handle(), &client);
    EXPECT_EQ(TRect(window.left, window.top, window.right, window.bottom), form->BoundsRect());
    EXPECT_EQ(client.bottom, 300);
    const auto* shown = ui.screen().surface(form_surface());
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->client.bottom - shown->client.top, 300 + TMenuBar::bar_height);
    EXPECT_EQ(shown->height, 300 + TMenuBar::bar_height);

    // The screen shows the bar in the strip and the child right below it.
    EXPECT_EQ(ui.screen().presented_pixel(form_surface(), 5, TMenuBar::bar_height - 1),
              ColorToRGB(clBtnFace));
    EXPECT_EQ(ui.screen().presented_pixel(form_surface(), 5, TMenuBar::bar_height), ColorToRGB(clRed));
    EXPECT_EQ(platform::read_window_pixel(form->Handle(), 5, 5), ColorToRGB(clRed));

    // A click at client (5, 5) reaches the child there.
    ui.down(form, 5, 5);
    ui.up(form, 5, 5);
    ui.run_pending();
    EXPECT_EQ(presses, std::vector<TPoint>{TPoint(5, 5)});

    // A click on a caption still opens its menu.
    drive_popup([this](HWND) { ui.screen().key_down(VK_ESCAPE); });
    const TPoint edit = caption_point(1);
    ui.screen().mouse_down(form_surface(), edit.x, edit.y);
    ui.screen().mouse_up(form_surface(), edit.x, edit.y);
    ui.run_pending();
    EXPECT_EQ(opened, std::vector<std::string>{"&Edit"});
    EXPECT_EQ(ui.screen().expectations_left(), 0u);

    // A hidden bar gives the strip back to the client; the form keeps its size.
    const int height = form->Height();
    bar->Hide();
    ui.run_pending();
    EXPECT_EQ(form->Height(), height);
    EXPECT_EQ(form->ClientHeight(), height);
    EXPECT_EQ(body->BoundsRect(), TRect(0, 0, form->Width(), height));
    EXPECT_EQ(ui.screen().presented_pixel(form_surface(), 5, 0), ColorToRGB(clRed));
}

// The window manager moves and sizes the whole surface, strip included.
TEST_F(MenuBarSwitch, TheWindowManagerSizesTheSurfaceWithTheStrip)
{
    platform::input_event moved;
    moved.kind = platform::input_kind::moved;
    moved.surface = form_surface();
    moved.x = 30;
    moved.y = 40;
    platform::input_event resized;
    resized.kind = platform::input_kind::resized;
    resized.surface = form_surface();
    resized.width = 500;
    resized.height = 422;
    ui.screen().inject(moved);
    ui.screen().inject(resized);
    ui.run_pending();
    EXPECT_EQ(form->BoundsRect(), TRect(30, 40, 530, 462));
    EXPECT_EQ(form->ClientHeight(), 400);
    EXPECT_EQ(form->ClientToScreen(TPoint(0, 0)), TPoint(30, 40 + TMenuBar::bar_height));
    EXPECT_EQ(bar->Width(), 500);
}

// A bar added to a shown form takes its strip from the client.
TEST(MenuBarStrip, ABarAddedLaterShrinksTheClient)
{
    test::ui_harness ui;
    auto* form = new TForm(nullptr);
    form->SetBounds(50, 60, 300, 200);
    form->Show();
    ui.run_pending();
    auto* menu = new TMainMenu(form);
    auto* header = new TMenuItem(nullptr);
    header->Caption = "&File";
    menu->Items->Add(header);
    auto* bar = new TMenuBar(form, menu);
    ui.run_pending();
    EXPECT_EQ(form->BoundsRect(), TRect(50, 60, 350, 260));
    EXPECT_EQ(form->ClientHeight(), 200 - TMenuBar::bar_height);
    EXPECT_EQ(form->ClientToScreen(TPoint(0, 0)), TPoint(50, 60 + TMenuBar::bar_height));
    delete bar;
    ui.run_pending();
    EXPECT_EQ(form->BoundsRect(), TRect(50, 60, 350, 260));
    EXPECT_EQ(form->ClientHeight(), 200);
    delete form;
}

}  // namespace
