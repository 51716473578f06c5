// Message routing of the control bases on the headless screen.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/services.h"
#include "platform/gdi/raster.h"
#include "platform/user/ime.h"
#include "support/ui_harness.h"
#include "ui/control_bases.h"
#include "support/test_services.h"

namespace {

// The leading space lets an event name be joined directly, so "down" + at(5, 5) gives "down 5,5",
// the form used in the expected lists.
std::string at(int x, int y) { return " " + std::to_string(x) + "," + std::to_string(y); }

// Stands in for a real windowed control and writes each overridden slot call into the log as text.
// Tests compare the log as a whole, so a missing, extra or reordered message fails. Paints are
// counted apart, because a repaint in the log would disturb those comparisons.
struct win_probe : sgui::TWinControl2 {
    using sgui::TWinControl2::TWinControl2;
    std::vector<std::string> log;
    int paints = 0;
    void on_left_down(int x, int y, int) override { log.push_back("down" + at(x, y)); }
    void on_left_double_click(int x, int y, int keys) override
    {
        // Logged before the base handler runs, so whatever the base passes on lands after it. The
        // routing cases expect "double 5,5" directly followed by "down 5,5".
        log.push_back("double" + at(x, y));
        sgui::TWinControl2::on_left_double_click(x, y, keys);
    }
    void on_left_drag(int x, int y, int) override { log.push_back("drag" + at(x, y)); }
    void on_left_up(int x, int y, int) override { log.push_back("up" + at(x, y)); }
    void on_right_down(int x, int y, int) override { log.push_back("rdown" + at(x, y)); }
    void on_right_drag(int x, int y, int) override { log.push_back("rdrag" + at(x, y)); }
    void on_right_up(int x, int y, int) override { log.push_back("rup" + at(x, y)); }
    void on_mouse_hover(int x, int y, int) override { log.push_back("hover" + at(x, y)); }
    void on_key_down(int vk) override { log.push_back("key " + std::to_string(vk)); }
    void on_char(char c) override { log.push_back(std::string("char ") + c); }
    void on_focus_set(HWND) override { log.push_back("focus"); }
    // Only the low word is logged: MAKELPARAM(1, 1) is 0x00010001 and comes out as "proximity 1".
    void on_pen_proximity(int l) override { log.push_back("proximity " + std::to_string(l & 0xFFFF)); }
    void on_text_input(AnsiString text) override { log.push_back("text " + text.str()); }
    void on_resized() override { log.push_back("resized"); }
    void on_paint() override { ++paints; }
};

// Counterpart of win_probe for a control without a window of its own. It overrides no hover or
// right drag slot, so a move leaves a trace here only as a left drag.
struct graphic_probe : sgui::TGraphicControl2 {
    using sgui::TGraphicControl2::TGraphicControl2;
    std::vector<std::string> log;
    void on_left_down(int x, int y, int) override { log.push_back("down" + at(x, y)); }
    void on_left_drag(int x, int y, int) override { log.push_back("drag" + at(x, y)); }
    void on_left_up(int x, int y, int) override { log.push_back("up" + at(x, y)); }
    void on_right_down(int x, int y, int) override { log.push_back("rdown" + at(x, y)); }
    void on_right_up(int x, int y, int) override { log.push_back("rup" + at(x, y)); }
    void on_resized() override { log.push_back("resized"); }
    void on_paint() override
    {
        // The canvas starts at the control's own corner, so 0,0 here is 100,20 on the form. Red
        // stands out against the form's button face colour when the test reads pixels back.
        Canvas()->Brush()->SetColor(clRed);
        Canvas()->FillRect(TRect(0, 0, Width(), Height()));
    }
    // Logs the offset instead of drawing, which lets a test check the position that paint_to works
    // out.
    void paint_at(TCanvas*, int x, int y) override { log.push_back("paint_at" + at(x, y)); }
};

class ControlBases : public ::testing::Test {
protected:
    // Builds one shown form with three controls that do not overlap. The form is owned by the
    // application and the controls by the form, which is why the raw pointers are not deleted
    // here. Showing the form and running the queue produces messages of its own, so the logs are
    // cleared last and each test starts with them empty.
    void SetUp() override
    {
        form = new TForm(&ui.app());
        form->SetBounds(0, 0, 200, 150);
        win = new win_probe(form);
        win->SetBounds(20, 20, 60, 40);
        win->SetParent(form);
        graphic = new graphic_probe(form);
        graphic->SetBounds(100, 20, 50, 40);
        graphic->SetParent(form);
        thief = new win_probe(form);
        thief->SetBounds(20, 100, 40, 30);
        thief->SetParent(form);
        form->Show();
        ui.run_pending();
        win->log.clear();
        graphic->log.clear();
    }

    test::ui_harness ui;
    TForm* form = nullptr;
    win_probe* win = nullptr;
    graphic_probe* graphic = nullptr;
    // Second window that takes the focus before each routing case and the capture in the 's'
    // steps. Its own log is not checked.
    win_probe* thief = nullptr;
};

// One step of a script: an input at a control's coordinates, a pause, or the
// capture taken by another window.
struct step {
    char what;      // 'd' down, 'u' up, 'm' move, 'w' wait (ms in x), 's' capture stolen, 'k' key (vk in x)
    char target;    // 'w' windowed, 'g' graphic
    // Relative to the target's corner, and allowed to lie outside it: -15,-12 on the windowed
    // control at 20,20 is 5,8 on the form.
    int x, y;
    // 1 presses the left button and 3 the right one. Only 'd' and 'u' steps read it.
    int button = 1;
};

// Both lists are complete logs in order, so an empty list means that the control must report
// nothing at all. The mouse_enabled flag is applied to the windowed control only.
struct routing_case {
    const char* name;
    bool mouse_enabled;
    std::vector<step> script;
    std::vector<std::string> windowed;
    std::vector<std::string> graphic;
};

// Plays every script on the same form and compares both logs afterwards. Focus, capture, button
// state and the clock would otherwise carry over, so each round sets or resets them itself.
TEST_F(ControlBases, Routing_MessagesReachTheRightSlots)
{
    // A left press on the windowed control starts with "focus" because the thief held it; a right
    // press does not take the focus. The 100 ms waits are short enough for the next left press to
    // count as a double click.
    const routing_case cases[] = {
        {"double click then drag",
         true,
         {{'d', 'w', 5, 5}, {'u', 'w', 5, 5}, {'w', 'w', 100, 0}, {'d', 'w', 5, 5}, {'m', 'w', 8, 8}, {'u', 'w', 8, 8}},
         {"focus", "down 5,5", "up 5,5", "double 5,5", "down 5,5", "drag 8,8", "up 8,8"},
         {}},
        {"quick second press dragged out of the control and released there",
         true,
         {{'d', 'w', 5, 5}, {'u', 'w', 5, 5}, {'w', 'w', 100, 0}, {'d', 'w', 5, 5}, {'m', 'w', -15, -12},
          {'u', 'w', -15, -12}},
         {"focus", "down 5,5", "up 5,5", "double 5,5", "down 5,5", "drag -15,-12", "up -15,-12"},
         {}},
        {"quick second right click: a second right press",
         true,
         {{'d', 'w', 5, 5, 3}, {'u', 'w', 5, 5, 3}, {'w', 'w', 100, 0}, {'d', 'w', 5, 5, 3}, {'u', 'w', 5, 5, 3},
          {'d', 'g', 6, 6, 3}, {'u', 'g', 6, 6, 3}, {'w', 'w', 100, 0}, {'d', 'g', 6, 6, 3}, {'u', 'g', 6, 6, 3}},
         {"rdown 5,5", "rup 5,5", "rdown 5,5", "rup 5,5"},
         {"rdown 6,6", "rup 6,6", "rdown 6,6", "rup 6,6"}},
        {"both buttons: the left drag wins",
         true,
         {{'d', 'w', 5, 5}, {'d', 'w', 6, 6, 3}, {'m', 'w', 7, 7}, {'u', 'w', 7, 7}, {'m', 'w', 8, 8},
          {'u', 'w', 8, 8, 3}, {'m', 'w', 9, 9}},
         {"focus", "down 5,5", "rdown 6,6", "drag 7,7", "up 7,7", "rdrag 8,8", "rup 8,8", "hover 9,9"},
         {}},
        {"mouse disabled: keys still arrive",
         false,
         {{'d', 'w', 5, 5}, {'m', 'w', 6, 6}, {'u', 'w', 6, 6}, {'k', 'w', VK_LEFT, 0}},
         {"key 37"},
         {}},
        {"captured drag leaving to the left and above",
         true,
         {{'d', 'w', 5, 5}, {'m', 'w', -15, -12}, {'u', 'w', -15, -12}},
         {"focus", "down 5,5", "drag -15,-12", "up -15,-12"},
         {}},
        {"graphic control: no hover, presses and drags outside",
         true,
         {{'m', 'g', 5, 5}, {'d', 'g', 6, 6, 3}, {'m', 'g', 9, 9}, {'u', 'g', 9, 9, 3}, {'d', 'g', 7, 7},
          {'m', 'g', -30, 70}, {'u', 'g', -30, 70}},
         {},
         {"rdown 6,6", "rup 9,9", "down 7,7", "drag -30,70", "up -30,70"}},
        {"capture stolen mid-drag: no up, and hovering afterwards",
         true,
         {{'d', 'w', 5, 5}, {'m', 'w', 6, 6}, {'s', 'w', 0, 0}, {'u', 'w', 6, 6}, {'m', 'w', 7, 7}},
         {"focus", "down 5,5", "drag 6,6", "hover 7,7"},
         {}},
        {"graphic control's parent loses the capture mid-drag",
         true,
         {{'d', 'g', 5, 5}, {'m', 'g', 6, 6}, {'s', 'g', 0, 0}, {'u', 'g', 6, 6}, {'m', 'g', 7, 7}},
         {},
         {"down 5,5", "drag 6,6"}},
    };
    for (const routing_case& c : cases) {
        SCOPED_TRACE(c.name);
        // Set in every round, since an earlier case may have switched it off.
        win->mouse_enabled = c.mouse_enabled;
        win->log.clear();
        graphic->log.clear();
        ::SetFocus(thief->Handle());
        // The focus change is delivered before the log is cleared, so nothing from this
        // preparation appears in the case's result.
        ui.run_pending();
        win->log.clear();
        for (const step& s : c.script) {
            // The cast gives both branches the common type TControl*. Any target letter other than
            // 'w' selects the graphic control.
            TControl* target = s.target == 'w' ? static_cast<TControl*>(win) : graphic;
            switch (s.what) {
            case 'd': ui.down(target, s.x, s.y, s.button); break;
            case 'u': ui.up(target, s.x, s.y, s.button); break;
            case 'm': ui.move(target, s.x, s.y); break;
            // Moves the headless screen's clock by x milliseconds; target and y play no part.
            case 'w': ui.screen().advance(std::uint32_t(s.x)); break;
            case 'k':
                ::SetFocus(win->Handle());
                // Taking the focus logs "focus" itself, so it has to be delivered and cleared
                // before the key is sent. VK_LEFT is 37, hence "key 37".
                ui.run_pending();
                win->log.clear();
                ui.screen().key_down(unsigned(s.x));
                break;
            case 's':
                ui.run_pending();
                // The thief takes the capture whichever target the step names. For a graphic
                // control it is the form that loses it, because the control has no window to hold
                // a capture.
                SetCapture(thief->Handle());
                break;
            }
            // Delivering the messages after every step keeps the log in script order and lets each
            // input meet the state left by the one before.
            ui.run_pending();
        }
        EXPECT_EQ(win->log, c.windowed);
        EXPECT_EQ(graphic->log, c.graphic);
        // The pressed flags must be down again after every script, including those where the
        // capture was stolen and no "up" reached the control.
        EXPECT_FALSE(win->left_down);
        EXPECT_FALSE(win->right_down);
        EXPECT_FALSE(graphic->left_down);
        EXPECT_FALSE(graphic->right_down);
        // A stolen capture must not stay in place, or the next case's mouse input would go to the
        // thief.
        ReleaseCapture();
        ui.run_pending();
        ui.screen().advance(1000);   // no double click across cases
    }
    // This is the library's own record of the capture, which has to end up empty along with the
    // system's.
    EXPECT_EQ(sgui::captured_window, nullptr);
}

// Win32 sends WM_CAPTURECHANGED for a window's own ReleaseCapture as well as for a theft. The
// control has to tell the two apart: here the "up" must still arrive, while the stolen capture
// cases expect none.
TEST_F(ControlBases, OwnButtonUpReleasesTheCaptureWithoutLosingTheUp)
{
    ui.down(win, 5, 5);
    ui.run_pending();
    // The library's record and the system's capture must name the same window during the press and
    // both be null after it.
    EXPECT_EQ(sgui::captured_window, win->Handle());
    EXPECT_EQ(GetCapture(), win->Handle());
    ui.up(win, 5, 5);
    ui.run_pending();
    // Only the last entry is compared, since the press has logged entries before it.
    EXPECT_EQ(win->log.back(), "up 5,5");
    EXPECT_EQ(sgui::captured_window, nullptr);
    EXPECT_EQ(GetCapture(), nullptr);
}

// WM_ERASEBKGND returns 1 in both modes, so the result alone cannot show who handled it. The
// window is filled with blue first: blue that survives means the erase was swallowed, button face
// means the background was painted.
TEST_F(ControlBases, EraseBackground_SwallowsEraseAndCompositionWhenOff)
{
    struct erase_case {
        bool erase;
        LRESULT erase_result;
        COLORREF pixel_after;
    };
    HBRUSH blue = CreateSolidBrush(RGB(0, 0, 255));
    for (const erase_case& c : {erase_case{false, 1, RGB(0, 0, 255)}, erase_case{true, 1, GetSysColor(COLOR_BTNFACE)}}) {
        win->erase_background = c.erase;
        HDC dc = GetDC(win->Handle());
        // Matches the 60 by 40 size given to the control in SetUp, so the blue covers all of it.
        RECT all{0, 0, 60, 40};
        FillRect(dc, &all, blue);
        EXPECT_EQ(SendMessageA(win->Handle(), WM_ERASEBKGND, WPARAM(dc), 0), c.erase_result);
        ReleaseDC(win->Handle(), dc);
        EXPECT_EQ(platform::read_window_pixel(win->Handle(), 3, 3), c.pixel_after) << c.erase;
        // A composition without a result: swallowed (1) or the library's (0).
        EXPECT_EQ(SendMessageA(win->Handle(), WM_IME_COMPOSITION, 0, GCS_COMPSTR), c.erase ? 0 : 1);
    }
    DeleteObject(blue);
}

// Covers a normal result, one longer than the limit and one that cannot be read. Each must give
// exactly one on_text_input call.
TEST_F(ControlBases, TextInput_ReadsTheResultWithErrorsAsEmptyAndLongTextCutWhole)
{
    ::SetFocus(win->Handle());
    ui.run_pending();
    win->log.clear();
    ui.screen().text("日本語");
    ui.run_pending();
    // The result goes to on_text_input only, never on as characters.
    EXPECT_EQ(win->log, (std::vector<std::string>{"text 日本語"}));

    // 400 characters of three bytes make 1200 bytes, which is over the limit. 344 characters take
    // 1032 bytes and a 345th would need 1035, so the two bytes left over stay unused rather than
    // hold a broken character.
    std::string long_text;
    for (int i = 0; i < 400; ++i)
        long_text += "日";
    win->log.clear();
    ui.screen().text(long_text);
    ui.run_pending();
    ASSERT_EQ(win->log.size(), 1u);
    // 1034 bytes hold 344 whole characters of three bytes.
    EXPECT_EQ(win->log[0], "text " + long_text.substr(0, 344 * 3));

    win->log.clear();
    // Without an input context the announced result string cannot be read, and the slot is still
    // called with empty text. This comes last because the window has no context from here on.
    ImmAssociateContext(win->Handle(), nullptr);
    SendMessageA(win->Handle(), WM_IME_COMPOSITION, 0, GCS_RESULTSTR);
    EXPECT_EQ(win->log, (std::vector<std::string>{"text "}));
}

// Sends the messages straight to the window with the mouse switched off; all of them must still
// reach their slots.
TEST_F(ControlBases, KeysFocusResizeAndProximityIgnoreMouseEnabled)
{
    win->mouse_enabled = false;
    // The two low bits are DLGC_WANTARROWS and DLGC_WANTTAB, so arrow and Tab keys come to the
    // control instead of moving the focus in a dialog.
    EXPECT_EQ(SendMessageA(win->Handle(), WM_GETDLGCODE, 0, 0) & 3, 3);
    // Only the left edge changes, from 20 to 22, yet "resized" is expected: the slot reports moves
    // as well as changes of size.
    win->SetBounds(22, 20, 60, 40);
    SendMessageA(win->Handle(), WT_PROXIMITY, 0, MAKELPARAM(1, 1));
    SendMessageA(win->Handle(), WM_CHAR, 'q', 0);
    EXPECT_EQ(win->log, (std::vector<std::string>{"resized", "proximity 1", "char q"}));
}

// The pixels are read without running the queue, so paint_now has to draw before it returns.
TEST_F(ControlBases, GraphicControl_PaintsNowAndPaintsToAtItsOffset)
{
    graphic->paint_now();
    EXPECT_EQ(platform::read_window_pixel(form->Handle(), 100, 20), RGB(255, 0, 0));
    // One pixel left of the control must keep the form's colour, which shows that the drawing is
    // shifted to the control's place.
    EXPECT_EQ(platform::read_window_pixel(form->Handle(), 99, 20), GetSysColor(COLOR_BTNFACE));
    // The offset is added to the control's position: 3 + 100 and 4 + 20 give "paint_at 103,24".
    // The same call on the hidden control must log nothing.
    graphic->paint_to(form->Canvas(), 3, 4);
    graphic->SetVisible(false);
    graphic->paint_to(form->Canvas(), 3, 4);
    // One pixel wider, which is reported even while the control is hidden.
    graphic->SetBounds(100, 20, 51, 40);
    EXPECT_EQ(graphic->log, (std::vector<std::string>{"paint_at 103,24", "resized"}));
}

TEST_F(ControlBases, InvalidateNoErase_NeedsWindowsAndLeavesTheBackground)
{
    // Has no parent and so no window; the call must not create one as a side effect.
    win_probe loose(nullptr);
    loose.invalidate_no_erase();   // no window: nothing happens
    EXPECT_FALSE(loose.HandleAllocated());
    // SetUp has already run the queue, so the single extra paint can only come from the call
    // below.
    int before = win->paints;
    win->invalidate_no_erase();
    ui.run_pending();
    EXPECT_EQ(win->paints, before + 1);
}

// Counts up on registration and down on removal, so zero at the end means that both were called
// equally often.
struct counting_services : test::test_services {
    int windowed = 0, graphic = 0;
    void register_win_control(sgui::TWinControl2*) override { ++windowed; }
    void unregister_win_control(sgui::TWinControl2*) override { --windowed; }
    void register_graphic_control(sgui::TGraphicControl2*) override { ++graphic; }
    void unregister_graphic_control(sgui::TGraphicControl2*) override { --graphic; }
};

// Uses no fixture, because the fake services must be in place before the first control is built
// and stay until the last one is gone.
TEST(ControlRegistration, ControlsRegisterForIdleWhileTheyLive)
{
    counting_services fake;
    paint::app_services* previous = paint::install_services(&fake);
    {
        // The inner scope destroys both controls while the fake is still installed, so their
        // removal is counted there too.
        win_probe w(nullptr);
        graphic_probe g(nullptr);
        EXPECT_EQ(fake.windowed, 1);
        EXPECT_EQ(fake.graphic, 1);
    }
    EXPECT_EQ(fake.windowed, 0);
    EXPECT_EQ(fake.graphic, 0);
    // The fake is a local object, so the earlier services must be back in place before it goes out
    // of scope.
    paint::install_services(previous);
}

}  // namespace
