// The desktop backend against a real X server (Xvfb in CI): pixels reach the
// screen, pointer and keys sent with xdotool reach the event sink.
#include "desktop/desktop_support.h"

#include "platform/core/clock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <clocale>
#include <cstdlib>
#include <thread>

namespace desktop_test {
namespace {

using namespace platform;

// Drives the GTK backend from outside and checks what comes back: screen shots, screen pixels and
// X window properties for output, recorded events for input. The window tests open a test_surface,
// present its pixels and wait until it shows. The input tests share a fixture that opens a focused
// window, send keys and pointer actions with xdo or place ready-made GDK events, pump until the
// expected events are in the recorder, then read them filtered by surface and kind. Events arrive
// only while the desktop is pumped, so a check on the recorder follows a pump. Tests that hold
// keys or buttons, or turn the input method off, undo that before they end.
constexpr std::uint32_t navy = 0x102080, red = 0xe01010, green = 0x10c020, yellow = 0xf0e000, white = 0xffffff;

// Without a frame the client area starts at the window's own corner, so a position given to the
// window can be compared directly with screen coordinates.
surface_style borderless()
{
    surface_style s;
    s.borderless = true;
    return s;
}

// Text for failure messages. The kind is printed as its enum number, so an event of kind 3 at (30,
// 40) with no key reads "3(30,40) vk 0 ".
std::string kinds_of(const std::vector<input_event>& events)
{
    std::string s;
    for (const auto& e : events)
        s += std::to_string(static_cast<int>(e.kind)) + "(" + std::to_string(e.x) + "," + std::to_string(e.y) +
             " vk " + std::to_string(e.vk) + ") ";
    return s;
}

// Rectangles exclude their right and bottom edges, and the probes sit on those edges: red {20, 10,
// 60, 40} is checked at its first pixel (20, 10) and its last (59, 39), while (60, 40) already
// belongs to yellow.
TEST(GtkDesktop, PresentedPixelsShowOnTheScreenDirtyRectanglesOnly)
{
    ASSERT_TRUE(desktop());
    recorder r;
    test_surface s({100, 80, 260, 200}, borderless(), "fp pixels");
    s.fill({0, 0, 160, 120}, navy);
    s.fill({20, 10, 60, 40}, red);
    s.fill({100, 70, 130, 90}, green);
    s.present_all();
    s.show_and_wait(r);

    // A second frame changes two places but names only one as dirty: the
    // other must stay as the screen had it.
    s.fill({60, 40, 80, 60}, yellow);
    s.fill({140, 100, 150, 110}, white);
    s.present({{60, 40, 80, 60}});
    // A frame larger than any image can be is refused, the screen keeps
    // what it had.
    std::vector<std::uint32_t> wide(40000, white);
    // One row of 40000 pixels at 4 bytes each, a stride of 160000 bytes; cairo's image surfaces
    // end at 32767 pixels a side.
    desktop()->present(s.id, wide.data(), 40000, 1, 40000 * 4, {{0, 0, 40000, 1}});

    // Client points with the colour each must have at the end. (145, 105) lies in the white square
    // that was painted but not named as dirty, so it must still be navy; (80, 60) is the first
    // pixel past yellow's corner.
    struct probe {
        int x, y;
        std::uint32_t rgb;
    } probes[] = {
        {5, 5, navy}, {20, 10, red}, {59, 39, red}, {60, 40, yellow}, {79, 59, yellow},
        {80, 60, navy}, {115, 80, green}, {145, 105, navy}, {159, 119, navy},
    };
    // Shots until the second frame shows: a shot is slow, and the frames may
    // reach the screen only after the first few.
    screen_shot shot;
    // A shot that fails counts as "not yet" and leads to another try. The shot itself lives
    // outside the lambda, so the loop after the wait can name each wrong pixel of the last one
    // taken.
    auto all_match = [&] {
        if (!take_screen_shot(shot))
            return false;
        for (const auto& p : probes)
            if (shot.at(s.origin_x + p.x, s.origin_y + p.y) != p.rgb)
                return false;
        return true;
    };
    bool shown = pump_until(r, all_match);
    for (const auto& p : probes)
        EXPECT_EQ(shot.at(s.origin_x + p.x, s.origin_y + p.y), p.rgb) << "client " << p.x << "," << p.y;
    EXPECT_TRUE(shown);
}

// Gives each input test a borderless 200 by 150 window at (300, 200) that has been asked to take
// the keyboard focus, and a recorder emptied of everything the opening caused.
class GtkDesktopInput : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(desktop());
        surface = std::make_unique<test_surface>(rect_i{300, 200, 500, 350}, borderless(), "fp input");
        surface->fill({0, 0, 200, 150}, navy);
        surface->present_all();
        surface->show_and_wait(r);
        // An activated event alone is not enough: its focus flag must be set, so a report without
        // it does not end the wait.
        auto focused = [&] {
            for (const auto& e : r.of(surface->id, {input_kind::activated}))
                if (e.focus)
                    return true;
            return false;
        };
        desktop()->focus_surface(surface->id);
        if (!pump_until(r, focused)) {
            // After a test has run a window manager and stopped it, the
            // toolkit may still ask for focus through the manager that went;
            // give the focus at the X server so the input tests can start.
            xdo(r, "windowfocus --sync " + std::to_string(window_by_title("fp input")));
            pump_until(r, focused);
        }
        // Later tests count events exactly, or require that no move was reported, so what showing
        // and focusing the window produced must not remain.
        r.clear();
    }

    // Screen position of a client point.
    std::string at(int x, int y) const
    {
        // With the origin at (300, 200), at(30, 40) gives "330 240" and at(-20, -15) gives "280
        // 185", a point outside the window. A test that moves the window must update the origin
        // first.
        return std::to_string(surface->origin_x + x) + " " + std::to_string(surface->origin_y + y);
    }

    // A timeout is not reported here: the events that did come are returned, perhaps fewer than
    // count or more, so the caller has to check the size. Inside the fixture this name hides
    // desktop_test::wait_for, which is why the layout tests write out the namespace.
    std::vector<input_event> wait_for(std::vector<input_kind> kinds, std::size_t count)
    {
        pump_until(r, [&] { return r.of(surface->id, kinds).size() >= count; });
        return r.of(surface->id, kinds);
    }

    // Declared before the surface, so it is destroyed after it and is still there while the window
    // is taken down.
    recorder r;
    std::unique_ptr<test_surface> surface;
};

TEST_F(GtkDesktopInput, ClickArrivesInClientCoordinates)
{
    // With --sync xdotool waits until the pointer has moved before it clicks; otherwise the press
    // could be sent from the old position.
    xdo(r, "mousemove --sync " + at(30, 40) + " click 1");
    auto buttons = wait_for({input_kind::mouse_down, input_kind::mouse_up}, 2);
    ASSERT_EQ(buttons.size(), 2u) << kinds_of(r.events);
    EXPECT_EQ(buttons[0].kind, input_kind::mouse_down);
    EXPECT_EQ(buttons[0].button, 1);
    EXPECT_EQ(buttons[0].x, 30);
    EXPECT_EQ(buttons[0].y, 40);
    EXPECT_EQ(buttons[0].screen_x, surface->origin_x + 30);
    EXPECT_EQ(buttons[0].screen_y, surface->origin_y + 40);
    // X gives the button state from just before an event. The press must therefore have its own
    // button added, and the release below must have it removed.
    EXPECT_TRUE(buttons[0].modifiers & mod_lbutton);
    EXPECT_FALSE(buttons[0].pen.present);
    EXPECT_EQ(buttons[1].kind, input_kind::mouse_up);
    EXPECT_EQ(buttons[1].x, 30);
    EXPECT_FALSE(buttons[1].modifiers & mod_lbutton);
    // Stamped on the program's clock, which timeGetTime reads too.
    EXPECT_LE(buttons[1].time, timeGetTime());
    EXPECT_LE(buttons[0].time, buttons[1].time);
    // Allows the two clocks to differ by 1 ms either way. In unsigned arithmetic a difference of
    // -1 becomes 0 and passes, while -2 wraps round to a huge number and fails.
    EXPECT_LE(timeGetTime() - desktop()->now_ms() + 1, 2u);
}

TEST_F(GtkDesktopInput, DragDeliversEveryMoveWithTheButtonHeldEvenOutsideTheWindow)
{
    xdo(r, "mousemove --sync " + at(10, 10) + " mousedown 1 mousemove --sync " + at(60, 50) +
               " mousemove --sync " + at(120, 90) + " mousemove --sync " + at(-20, -15) + " mouseup 1");
    // The release is sent last, so once it is here the moves before it have been recorded too.
    auto events = wait_for({input_kind::mouse_up}, 1);
    auto down = r.of(surface->id, {input_kind::mouse_down});
    auto up = r.of(surface->id, {input_kind::mouse_up});
    ASSERT_EQ(down.size(), 1u) << kinds_of(r.events);
    ASSERT_EQ(up.size(), 1u) << kinds_of(r.events);
    EXPECT_EQ(down[0].x, 10);
    EXPECT_EQ(down[0].y, 10);
    // The window keeps the pointer while the button is held: the release
    // outside comes here with coordinates left of and above the client.
    EXPECT_EQ(up[0].x, -20);
    EXPECT_EQ(up[0].y, -15);

    std::vector<std::pair<int, int>> held_moves;
    bool after_down = false;
    // The three kinds are read as one sequence, so the flag picks out the moves between press and
    // release. The move to (10, 10) comes before the press and is not collected.
    for (const auto& e : r.of(surface->id, {input_kind::mouse_down, input_kind::mouse_move, input_kind::mouse_up})) {
        if (e.kind == input_kind::mouse_down)
            after_down = true;
        else if (e.kind == input_kind::mouse_up)
            after_down = false;
        else if (after_down) {
            EXPECT_TRUE(e.modifiers & mod_lbutton);
            held_moves.emplace_back(e.x, e.y);
        }
    }
    // Asks only whether a point was reported, so additional moves between the requested points do
    // no harm.
    auto has = [&](int x, int y) {
        return std::find(held_moves.begin(), held_moves.end(), std::pair{x, y}) != held_moves.end();
    };
    EXPECT_TRUE(has(60, 50)) << kinds_of(r.events);
    EXPECT_TRUE(has(120, 90)) << kinds_of(r.events);
    EXPECT_TRUE(has(-20, -15)) << kinds_of(r.events);
}

TEST_F(GtkDesktopInput, DoubleClickIsTwoPlainPressesOtherButtonsAndWheel)
{
    // X sends the wheel as buttons 4 (away from the user) and 5 (towards the user). They must
    // arrive as wheel events and not as presses.
    xdo(r, "mousemove --sync " + at(50, 60) + " click --repeat 2 --delay 40 1 click 3 click 4 click 5");
    pump_until(r, [&] { return r.of(surface->id, {input_kind::wheel}).size() >= 2; });
    // The extra time lets an unwanted event still turn up, so that the exact count below means
    // something. GDK adds a separate double-click event to the second press; passed on as a press,
    // it would make seven.
    pump_for(r, 100);
    auto buttons = r.of(surface->id, {input_kind::mouse_down, input_kind::mouse_up});
    // Two left clicks and one right click, each a press and a release, make six events; even
    // indexes are presses and odd ones releases.
    ASSERT_EQ(buttons.size(), 6u) << kinds_of(r.events);
    int expected_button[] = {1, 1, 1, 1, 3, 3};
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        EXPECT_EQ(buttons[i].kind, i % 2 ? input_kind::mouse_up : input_kind::mouse_down) << i;
        EXPECT_EQ(buttons[i].button, expected_button[i]) << i;
        EXPECT_EQ(buttons[i].x, 50);
    }
    EXPECT_TRUE(buttons[4].modifiers & mod_rbutton);
    auto wheel = r.of(surface->id, {input_kind::wheel});
    ASSERT_EQ(wheel.size(), 2u);
    // One notch is 120, positive away from the user, so button 4 gives 120 and button 5 gives
    // -120.
    EXPECT_EQ(wheel[0].delta, 120);
    EXPECT_EQ(wheel[1].delta, -120);
    EXPECT_EQ(wheel[0].x, 50);
    EXPECT_EQ(wheel[0].y, 60);
}

TEST_F(GtkDesktopInput, KeysArriveAsVirtualKeysWithModifiersAndText)
{
    xdo(r, "key a shift+b F5 Return Henkan_Mode Muhenkan ctrl+shift+u c");
    // Eleven keys go down and up: a, Shift, b, F5, Return, Henkan_Mode, Muhenkan, Ctrl, Shift, u
    // and c.
    pump_until(r, [&] { return r.of(surface->id, {input_kind::key_up}).size() >= 11; });
    pump_for(r, 50);
    auto downs = r.of(surface->id, {input_kind::key_down});
    // Modifiers are keys in their own right: shift+b gives 16 then 'B', and ctrl+shift+u gives 17,
    // 16, 'U'. Letters have their capital's code with or without Shift, and Henkan and Muhenkan
    // are 28 and 29.
    std::vector<unsigned> vks;
    for (const auto& e : downs)
        vks.push_back(e.vk);
    // Ctrl+Shift+U is a shortcut like any other, not GTK's code-point entry
    // that would take the C after it.
    EXPECT_EQ(vks, (std::vector<unsigned>{'A', 16, 'B', 116, 13, 28, 29, 17, 16, 'U', 'C'})) << kinds_of(r.events);
    ASSERT_GE(downs.size(), 3u);
    EXPECT_FALSE(downs[0].modifiers & mod_shift);
    EXPECT_TRUE(downs[1].modifiers & mod_shift);  // Shift's own press counts
    EXPECT_TRUE(downs[2].modifiers & mod_shift);
    EXPECT_FALSE(downs[0].repeat);

    std::string typed;
    for (const auto& e : r.of(surface->id, {input_kind::text}))
        typed += e.text;
    // F5, Return, the two conversion keys and the Ctrl shortcut type nothing; Shift shows only in
    // the capital B.
    EXPECT_EQ(typed, "aBc");

    auto ups = r.of(surface->id, {input_kind::key_up});
    ASSERT_GE(ups.size(), 3u);
    EXPECT_EQ(ups[0].vk, unsigned('A'));
    // The last release is that of c, which was pressed after the shortcut's Shift had gone up.
    EXPECT_FALSE(r.of(surface->id, {input_kind::key_up}).back().modifiers & mod_shift);
}

TEST_F(GtkDesktopInput, HeldKeyRepeatsAsRepeatedPressesAndOneRelease)
{
    // The X server repeats a held key after its delay (660 ms by default):
    // the key goes up once a repeat has come.
    xdo(r, "keydown x");
    EXPECT_TRUE(pump_until(r, [&] { return r.of(surface->id, {input_kind::key_down}).size() >= 2; }));
    xdo(r, "keyup x");
    pump_until(r, [&] { return !r.of(surface->id, {input_kind::key_up}).empty(); });
    auto downs = r.of(surface->id, {input_kind::key_down});
    auto ups = r.of(surface->id, {input_kind::key_up});
    ASSERT_GE(downs.size(), 2u) << kinds_of(r.events);
    EXPECT_FALSE(downs[0].repeat);
    for (std::size_t i = 1; i < downs.size(); ++i)
        EXPECT_TRUE(downs[i].repeat) << i;
    // Plain X auto-repeat sends a release before each repeated press. Those must not be reported;
    // only the real one from keyup counts. The number of repeats depends on timing, so the presses
    // have only a lower bound.
    EXPECT_EQ(ups.size(), 1u);
}

TEST_F(GtkDesktopInput, JapaneseKeyboardGivesItsOwnPunctuationKeys)
{
    keyboard_layout_switch jp("jp");
    ASSERT_TRUE(jp.ok());
    // The server's switch reaches the program's keymap with a delay. Keys sent before that would
    // still be read with the old layout.
    ASSERT_TRUE(desktop_test::wait_for(r, "the Japanese layout's @ key", [] { return keymap_has_unshifted("at"); }));
    r.clear();
    xdo(r, "key at bracketleft bracketright colon semicolon asciicircum underscore Muhenkan Henkan");
    // Nine keys are named, but Shift for the underscore has a release of its own, so the count can
    // be reached one early; the short pump after it brings in the rest.
    pump_until(r, [&] { return r.of(surface->id, {input_kind::key_up}).size() >= 9; });
    pump_for(r, 50);

    // The codes follow the keys of a Japanese keyboard, in the order sent: 192 is @, 219 and 221
    // the brackets, 186 the colon, 187 the semicolon, 222 the circumflex and 226 the underscore,
    // then 29 and 28 for Muhenkan and Henkan.
    std::vector<unsigned> vks;
    for (const auto& e : r.of(surface->id, {input_kind::key_down}))
        if (e.vk != 16)  // xdotool holds Shift for the underscore
            vks.push_back(e.vk);
    EXPECT_EQ(vks, (std::vector<unsigned>{192, 219, 221, 186, 187, 222, 226, 29, 28})) << kinds_of(r.events);
    std::string typed;
    for (const auto& e : r.of(surface->id, {input_kind::text}))
        typed += e.text;
    EXPECT_EQ(typed, "@[]:;^_");
}

TEST_F(GtkDesktopInput, DeadKeyComposesTextWhileTheKeysStillArrive)
{
    keyboard_layout_switch international("-layout us -variant intl");
    ASSERT_TRUE(international.ok());
    ASSERT_TRUE(desktop_test::wait_for(r, "the international layout's dead acute",
                                       [] { return keymap_has_unshifted("dead_acute"); }));
    xdo(r, "key dead_acute e");
    pump_until(r, [&] { return !r.of(surface->id, {input_kind::text}).empty(); });
    // Waits a little longer so that a second text event, such as a bare accent or a plain e, would
    // be caught by the size check.
    pump_for(r, 50);
    auto text = r.of(surface->id, {input_kind::text});
    ASSERT_EQ(text.size(), 1u) << kinds_of(r.events);
    EXPECT_EQ(text[0].text, "\u00e9");
    // The dead key reports the virtual key of the ' key it sits on.
    std::vector<unsigned> vks;
    for (const auto& e : r.of(surface->id, {input_kind::key_down}))
        vks.push_back(e.vk);
    EXPECT_EQ(vks, (std::vector<unsigned>{222, 'E'}));
}

// Turning the input method off must stop neither the text of ordinary keys nor their key events,
// and Shift must still give a capital.
TEST_F(GtkDesktopInput, WithoutTheInputMethodKeysStillTypePlainText)
{
    desktop()->enable_input_method(surface->id, false);
    xdo(r, "key x shift+y ctrl+z");
    // Five releases: x, Shift, y, Ctrl and z.
    pump_until(r, [&] { return r.of(surface->id, {input_kind::key_up}).size() >= 5; });
    pump_for(r, 50);
    desktop()->enable_input_method(surface->id, true);
    std::string typed;
    for (const auto& e : r.of(surface->id, {input_kind::text}))
        typed += e.text;
    EXPECT_EQ(typed, "xY");  // Ctrl+Z is a key, not a character
    std::vector<unsigned> vks;
    for (const auto& e : r.of(surface->id, {input_kind::key_down}))
        vks.push_back(e.vk);
    EXPECT_EQ(vks, (std::vector<unsigned>{'X', 16, 'Y', 17, 'Z'}));
}

TEST_F(GtkDesktopInput, HeldKeysButtonsAndThePointerCanBeAskedAtOnce)
{
    xdo(r, "mousemove --sync " + at(33, 44) + " keydown shift keydown space mousedown 3");
    // The button goes down last, so its event shows that the server has handled both keys as well.
    pump_until(r, [&] { return !r.of(surface->id, {input_kind::mouse_down}).empty(); });
    // The question is asked in virtual key codes, where 1 and 2 are the left and right mouse
    // buttons. The two codes that must be up, 1 and 17, show that the answer is made for each key.
    EXPECT_TRUE(desktop()->async_key_down(16));
    EXPECT_TRUE(desktop()->async_key_down(0xa0));  // left Shift asks the same
    EXPECT_TRUE(desktop()->async_key_down(32));
    EXPECT_TRUE(desktop()->async_key_down(2));  // right button
    EXPECT_FALSE(desktop()->async_key_down(1));
    EXPECT_FALSE(desktop()->async_key_down(17));
    int x = 0, y = 0;
    // The position is in screen coordinates: for the window at (300, 200) the point (33, 44) is
    // (333, 244).
    ASSERT_TRUE(desktop()->pointer_position(x, y));
    EXPECT_EQ(x, surface->origin_x + 33);
    EXPECT_EQ(y, surface->origin_y + 44);

    // Keys and buttons are held in the X server, not in the window, so they would stay down for
    // the tests that follow.
    xdo(r, "mouseup 3 keyup space keyup shift");
    pump_until(r, [&] { return r.of(surface->id, {input_kind::key_up}).size() >= 2; });
    pump_for(r, 50);
    EXPECT_FALSE(desktop()->async_key_down(16));
    EXPECT_FALSE(desktop()->async_key_down(32));
    EXPECT_FALSE(desktop()->async_key_down(2));
}

// Closing is left to the program: the backend reports the request once, and xwininfo must still
// call the window viewable afterwards.
TEST_F(GtkDesktopInput, CloseRequestIsReportedAndTheWindowStays)
{
    unsigned long xid = window_by_title(surface->title);
    ASSERT_NE(xid, 0u);
    // What GDK makes of the window manager's WM_DELETE_WINDOW message.
    ASSERT_TRUE(put_delete_event(xid));
    auto close = wait_for({input_kind::close_request}, 1);
    EXPECT_EQ(close.size(), 1u);
    pump_for(r, 50);
    EXPECT_NE(output_of("xwininfo -id " + std::to_string(xid)).find("IsViewable"), std::string::npos);
}

// Expects five events in order: the pen comes near, a pen move, an eraser move, the pen leaves, a
// mouse move. Changing from tip to eraser brings no proximity event between the two moves.
TEST_F(GtkDesktopInput, PenEventsCarryThePenAndItsProximity)
{
    unsigned long xid = window_by_title(surface->title);
    ASSERT_TRUE(put_pen_motion(xid, 20.25, 30.5, false));
    ASSERT_TRUE(put_pen_motion(xid, 21.75, 31.0, true));
    pump_until(r, [&] { return r.of(surface->id, {input_kind::mouse_move}).size() >= 2; });
    // The mouse takes over again: the pen has left.
    xdo(r, "mousemove --sync " + at(60, 70));
    pump_until(r, [&] { return r.of(surface->id, {input_kind::pen_proximity}).size() >= 2; });

    auto events = r.of(surface->id, {input_kind::pen_proximity, input_kind::mouse_move});
    ASSERT_GE(events.size(), 5u) << kinds_of(r.events);
    EXPECT_EQ(events[0].kind, input_kind::pen_proximity);
    EXPECT_TRUE(events[0].pen.in_proximity);
    EXPECT_EQ(events[1].kind, input_kind::mouse_move);
    // The whole-number position drops the fraction, 20.25 to 20 and 30.5 to 30, while the pen's
    // own screen position keeps it: 320.25 and 230.5 for a window at (300, 200).
    EXPECT_EQ(events[1].x, 20);
    EXPECT_EQ(events[1].y, 30);
    EXPECT_TRUE(events[1].pen.present);
    EXPECT_FALSE(events[1].pen.eraser);
    EXPECT_DOUBLE_EQ(events[1].pen.screen_x, surface->origin_x + 20.25);
    EXPECT_DOUBLE_EQ(events[1].pen.screen_y, surface->origin_y + 30.5);
    EXPECT_EQ(events[2].kind, input_kind::mouse_move);
    EXPECT_TRUE(events[2].pen.eraser);
    EXPECT_EQ(events[3].kind, input_kind::pen_proximity);
    EXPECT_FALSE(events[3].pen.in_proximity);
    EXPECT_EQ(events[4].kind, input_kind::mouse_move);
    EXPECT_FALSE(events[4].pen.present);
    EXPECT_EQ(events[4].x, 60);
}

TEST_F(GtkDesktopInput, WindowManagerMovesAndResizesAreReported)
{
    unsigned long window = window_by_title(surface->title);
    ASSERT_NE(window, 0u);
    xdo(r, "windowmove --sync " + std::to_string(window) + " 420 260");
    // More than one report may come for a move, so the last one is compared with the position
    // asked for.
    auto moved = wait_for({input_kind::moved}, 1);
    ASSERT_FALSE(moved.empty());
    EXPECT_EQ(moved.back().x, 420);
    EXPECT_EQ(moved.back().y, 260);

    xdo(r, "windowsize --sync " + std::to_string(window) + " 240 170");
    auto resized = wait_for({input_kind::resized}, 1);
    ASSERT_FALSE(resized.empty());
    EXPECT_EQ(resized.back().width, 240);
    EXPECT_EQ(resized.back().height, 170);
}

TEST_F(GtkDesktopInput, ProgramMoveIsNotEchoedAndClicksFollowTheWindow)
{
    // Cursors change nothing of the input.
    std::vector<std::uint32_t> arrow(16 * 16, 0xff000000);
    desktop()->define_cursor(1, arrow.data(), 16, 16, 0, 0);
    desktop()->set_cursor(surface->id, 1);
    desktop()->set_cursor(surface->id, -11);
    desktop()->set_cursor(surface->id, 0);
    // The size stays 200 by 150 and only the place changes. A move made through this call must not
    // come back as a moved event, unlike the one xdotool makes in the test above.
    desktop()->move_surface(surface->id, {520, 400, 720, 550});
    // at() and the click below work from these values: at(7, 9) now gives "527 409".
    surface->origin_x = 520;
    surface->origin_y = 400;
    // The click goes where the server has put the window.
    const unsigned long xid = window_by_title("fp input");
    ASSERT_TRUE(pump_until(r, [&] {
        const client_area a = area_of(xid);
        return a.x == 520 && a.y == 400;
    })) << "the window did not move";
    xdo(r, "mousemove --sync " + at(7, 9) + " click 1");
    auto down = wait_for({input_kind::mouse_down}, 1);
    ASSERT_EQ(down.size(), 1u);
    EXPECT_EQ(down[0].x, 7);
    EXPECT_EQ(down[0].y, 9);
    EXPECT_TRUE(r.of(surface->id, {input_kind::moved, input_kind::resized}).empty()) << kinds_of(r.events);
    // Starting from -1 shows that the call really wrote the zeros.
    int left = -1, top = -1;
    desktop()->frame_offsets(surface->id, left, top);
    EXPECT_EQ(left, 0);  // borderless
    EXPECT_EQ(top, 0);
}

TEST(GtkDesktop, WindowStylesReachTheWindowManagerHints)
{
    ASSERT_TRUE(desktop());
    recorder r;
    surface_style tool;
    tool.tool_window = true;
    tool.stay_on_top = true;
    tool.resizable = false;
    // The rectangle {40, 40, 140, 100} gives a client area of 100 by 60, the size both limits must
    // repeat.
    test_surface s({40, 40, 140, 100}, tool, "fp tool window");
    s.present_all();
    s.show_and_wait(r);
    unsigned long window = window_by_title(s.title);
    ASSERT_NE(window, 0u);
    std::string props = output_of("xprop -id " + std::to_string(window) +
                                  " _NET_WM_WINDOW_TYPE _NET_WM_STATE WM_NORMAL_HINTS");
    EXPECT_NE(props.find("_NET_WM_WINDOW_TYPE_UTILITY"), std::string::npos) << props;
    EXPECT_NE(props.find("_NET_WM_STATE_ABOVE"), std::string::npos) << props;
    EXPECT_NE(props.find("_NET_WM_STATE_SKIP_TASKBAR"), std::string::npos) << props;
    // Not resizable: the smallest and largest sizes are the client size.
    EXPECT_NE(props.find("program specified minimum size: 100 by 60"), std::string::npos) << props;
    EXPECT_NE(props.find("program specified maximum size: 100 by 60"), std::string::npos) << props;

    test_surface plain({40, 200, 140, 260}, borderless(), "fp borderless");
    plain.present_all();
    plain.show_and_wait(r);
    unsigned long bare = window_by_title(plain.title);
    ASSERT_NE(bare, 0u);
    // Motif hints: flags "decorations given" (2), decorations none.
    std::string motif = output_of("xprop -id " + std::to_string(bare) + " _MOTIF_WM_HINTS");
    // xprop lists flags, functions and decorations in this order. The tool window keeps its frame,
    // so the same text must be absent from its hints.
    EXPECT_NE(motif.find("= 0x2, 0x0, 0x0"), std::string::npos) << motif;
    std::string normal = output_of("xprop -id " + std::to_string(window) + " _MOTIF_WM_HINTS");
    EXPECT_EQ(normal.find("= 0x2, 0x0, 0x0"), std::string::npos) << normal;
}

TEST(GtkDesktop, OneScreenPixelIsReadAsShown)
{
    ASSERT_TRUE(desktop());
    recorder r;
    test_surface s({120, 90, 220, 170}, borderless(), "fp screen pixel");
    s.fill({0, 0, 100, 80}, navy);
    // A single red pixel with navy all round, so a read that is off by one in either direction
    // gives the wrong colour.
    s.fill({40, 30, 41, 31}, red);
    s.present_all();
    s.show_and_wait(r);
    // 0x00BBGGRR, as the colour of a device context reads it
    auto bgr = [](std::uint32_t rgb) { return ((rgb & 0xff) << 16) | (rgb & 0xff00) | ((rgb >> 16) & 0xff); };
    std::uint32_t colour = 0;
    // the first frame may still be on its way to the screen
    pump_until(r, [&] {
        return desktop()->read_screen_pixel(s.origin_x + 40, s.origin_y + 30, colour) && colour == bgr(red);
    });
    EXPECT_EQ(colour, bgr(red));
    ASSERT_TRUE(desktop()->read_screen_pixel(s.origin_x + 41, s.origin_y + 30, colour));
    EXPECT_EQ(colour, bgr(navy));
}

TEST(GtkDesktop, ScreenSizesComeFromTheMonitors)
{
    ASSERT_TRUE(desktop());
    // The test server has one screen, one monitor.
    std::string root = output_of("xwininfo -root");
    // Finds the label and reads the number behind it; atoi skips the spaces, so "Width: 1280"
    // gives 1280. The label has to occur in the output.
    auto field = [&](const std::string& name) { return std::atoi(root.c_str() + root.find(name) + name.size()); };
    int w = 0, h = 0;
    desktop()->screen_size(w, h);
    EXPECT_EQ(w, field("Width:"));
    EXPECT_EQ(h, field("Height:"));
    EXPECT_GT(w, 0);
    rect_i all = desktop()->virtual_screen();
    EXPECT_EQ(all.left, 0);
    EXPECT_EQ(all.top, 0);
    EXPECT_EQ(all.width(), w);
    EXPECT_EQ(all.height(), h);
}

TEST(GtkDesktop, OpeningKeepsTheCLocale)
{
    // Numbers in settings and brush files are written with a dot whatever
    // the user's language.
    setenv("LC_ALL", "C.UTF-8", 1);
    ASSERT_TRUE(desktop());
    // GTK's start normally calls setlocale with an empty name, which would take up the language of
    // the environment, here C.UTF-8. Passing nullptr only asks for the current locale and changes
    // nothing.
    EXPECT_STREQ(setlocale(LC_ALL, nullptr), "C");
}

TEST(GtkDesktop, WakeEndsAWaitingPumpFromAnotherThread)
{
    ASSERT_TRUE(desktop());
    recorder r;
    // Uses up events that are already waiting; one of them could end the pump below without a
    // wake.
    pump_for(r, 50);
    auto start = std::chrono::steady_clock::now();
    std::thread waker([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        desktop()->wake();
    });
    // The limit of 20 s is twice the time allowed below, so a pump that missed the wake and ran to
    // its limit fails the check instead of passing late.
    desktop()->pump(r, 20000);
    waker.join();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));

    // Without a time limit the pump waits for input or a wake as well.
    start = std::chrono::steady_clock::now();
    std::thread waker2([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        desktop()->wake();
    });
    // Here nothing but input or the wake can end the wait, so the time check is reached only if
    // one of them arrived.
    desktop()->pump(r, -1);
    waker2.join();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
}

}  // namespace
}  // namespace desktop_test
