// The message queue: Windows' order, move coalescing, message times on the
// program clock, timers on the virtual clock, double clicks, capture, focus,
// painting and input-method text.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "platform/backend/headless/headless_backend.h"
#include "platform/core/clock.h"
#include "platform/core/keyboard_state.h"
#include "platform/gdi/blit.h"
#include "platform/gdi/pen_brush.h"
#include "platform/gdi/raster.h"
#include "platform/gdi/text.h"
#include "platform/user/ime.h"
#include "platform/user/message_queue.h"
#include "platform/user/window.h"
#include "platform/user/window_impl.h"

namespace {

struct recorded {
    HWND hwnd;
    UINT message;
    WPARAM wparam;
    LPARAM lparam;
    DWORD time;
};

class QueueTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        screen.install();
        platform::reset_message_queue();
    }
    void TearDown() override
    {
        for (HWND w : platform::top_level_windows())
            DestroyWindow(w);
        platform::reset_message_queue();
    }

    // A window that records what it gets (paint validated as usual).
    HWND make_window(HWND parent, RECT bounds, bool double_clicks = true)
    {
        window_create c;
        c.parent = parent;
        c.bounds = bounds;
        c.visible = true;
        c.double_clicks = double_clicks;
        c.proc = [this](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
            if (m != WM_CREATE && m != WM_SHOWWINDOW && m != WM_WINDOWPOSCHANGED && m != WM_NCDESTROY &&
                m != WM_DESTROY && m != WM_ACTIVATE && m != WM_ACTIVATEAPP && m != WM_ERASEBKGND && m != WM_MOVE &&
                m != WM_SIZE)
                log.push_back(recorded{h, m, w, l, DWORD(GetMessageTime())});
            return DefWindowProcA(h, m, w, l);
        };
        return create_window(c);
    }

    // A shown 100 x 80 top-level window on a dark grey background, and what
    // makes a shown child of it over (30, 20)-(70, 60).
    static HWND dark_top()
    {
        window_create top;
        top.bounds = RECT{0, 0, 100, 80};
        top.visible = true;
        top.background = RGB(9, 9, 9);
        return create_window(top);
    }
    static window_create middle_child(HWND parent)
    {
        window_create child;
        child.parent = parent;
        child.bounds = RECT{30, 20, 70, 60};
        child.visible = true;
        return child;
    }
    // dark_top with an orange middle_child, both painted; the child goes to
    // child_out.
    HWND dark_top_with_orange_child(HWND& child_out)
    {
        HWND top = dark_top();
        window_create child = middle_child(top);
        child.background = RGB(200, 100, 50);
        child_out = create_window(child);
        drain();
        return top;
    }
    static void fill(HDC dc, const RECT& r, COLORREF colour)
    {
        HBRUSH brush = CreateSolidBrush(colour);
        FillRect(dc, &r, brush);
        DeleteObject(brush);
    }
    // Whether the surface's last present sent the one rectangle r.
    static ::testing::AssertionResult presented_just(const platform::headless_backend::surface_info& shown,
                                                     const platform::rect_i& r)
    {
        if (shown.last_dirty.size() != 1)
            return ::testing::AssertionFailure() << shown.last_dirty.size() << " rectangles presented";
        const platform::rect_i& d = shown.last_dirty[0];
        if (d.left != r.left || d.top != r.top || d.right != r.right || d.bottom != r.bottom)
            return ::testing::AssertionFailure() << "presented (" << d.left << ", " << d.top << ")-(" << d.right
                                                 << ", " << d.bottom << "), not (" << r.left << ", " << r.top
                                                 << ")-(" << r.right << ", " << r.bottom << ")";
        return ::testing::AssertionSuccess();
    }

    // Handles everything queued now, without waiting.
    void drain()
    {
        MSG m;
        while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE) || screen.input_pending()) {
            if (m.message)
                DispatchMessageA(&m);
            m = MSG{};
        }
    }

    std::vector<UINT> messages() const
    {
        std::vector<UINT> out;
        for (const recorded& r : log)
            out.push_back(r.message);
        return out;
    }

    platform::headless_backend screen;
    std::vector<recorded> log;
};

TEST_F(QueueTest, Order_PostedThenInputThenPaintThenTimers)
{
    HWND w = make_window(nullptr, RECT{100, 100, 300, 200});
    drain();
    log.clear();
    platform::surface_id s = platform::window_surface_id(w);
    SetTimer(w, 7, 10, nullptr);
    screen.advance(15);
    InvalidateRect(w, nullptr, TRUE);
    screen.mouse_move(s, 10, 10);
    screen.mouse_move(s, 11, 12);
    screen.mouse_move(s, 12, 14);
    PostMessageA(w, WM_USER + 1, 0, 0);
    drain();
    ASSERT_EQ(messages(), (std::vector<UINT>{WM_USER + 1, WM_MOUSEMOVE, WM_PAINT, WM_TIMER}));
    // The three moves came as one, at the last place.
    EXPECT_EQ(GET_X_LPARAM(log[1].lparam), 12);
    EXPECT_EQ(GET_Y_LPARAM(log[1].lparam), 14);
}

TEST_F(QueueTest, Moves_CoalesceOnlyWithTheMoveRightBefore)
{
    HWND w = make_window(nullptr, RECT{0, 0, 100, 100});
    drain();
    log.clear();
    platform::surface_id s = platform::window_surface_id(w);
    screen.mouse_move(s, 1, 1);
    screen.mouse_move(s, 2, 2);
    screen.mouse_down(s, 2, 2);
    screen.mouse_move(s, 3, 3);
    screen.mouse_move(s, 4, 4);
    screen.mouse_up(s, 4, 4);
    drain();
    ASSERT_EQ(messages(), (std::vector<UINT>{WM_MOUSEMOVE, WM_LBUTTONDOWN, WM_MOUSEMOVE, WM_LBUTTONUP}));
    EXPECT_EQ(GET_X_LPARAM(log[2].lparam), 4);
    EXPECT_EQ(log[1].wparam & MK_LBUTTON, MK_LBUTTON);
    EXPECT_EQ(log[3].wparam & MK_LBUTTON, 0u);
}

TEST_F(QueueTest, MessageTime_ReadsTheProgramClock)
{
    HWND w = make_window(nullptr, RECT{0, 0, 50, 50});
    drain();
    log.clear();
    screen.advance(250);
    screen.mouse_down(platform::window_surface_id(w), 5, 5);
    drain();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].time, timeGetTime());
    EXPECT_EQ(log[0].time, screen.time());
}

TEST_F(QueueTest, Timers_FireInOrderOnTheVirtualClock)
{
    HWND w = make_window(nullptr, RECT{0, 0, 50, 50});
    drain();
    log.clear();
    std::uint32_t start = screen.time();
    SetTimer(w, 1, 30, nullptr);
    SetTimer(w, 2, 20, nullptr);
    std::vector<std::pair<std::uintptr_t, std::uint32_t>> fired;
    MSG m;
    while (fired.size() < 5 && GetMessageA(&m, nullptr, 0, 0))
        if (m.message == WM_TIMER)
            fired.emplace_back(m.wParam, m.time - start);
    std::vector<std::pair<std::uintptr_t, std::uint32_t>> expected{{2, 20}, {1, 30}, {2, 40}, {1, 60}, {2, 60}};
    EXPECT_EQ(fired, expected);
    KillTimer(w, 1);
    KillTimer(w, 2);
    // With no timer and no scripted input, waiting fails the test loudly.
    EXPECT_THROW(GetMessageA(&m, nullptr, 0, 0), platform::headless_failure);
}

TEST_F(QueueTest, DoubleClicks_FollowTheWindowsRule)
{
    struct click_case {
        const char* name;
        std::uint32_t gap_ms;
        int dx, dy;
        bool double_clicks;
        UINT second;
    };
    const click_case cases[] = {
        {"quick and close", 200, 1, 2, true, WM_LBUTTONDBLCLK},
        {"at the time limit", 500, 0, 0, true, WM_LBUTTONDBLCLK},
        {"too slow", 501, 0, 0, true, WM_LBUTTONDOWN},
        {"moved too far", 100, 3, 0, true, WM_LBUTTONDOWN},
        {"window without double clicks", 100, 0, 0, false, WM_LBUTTONDOWN},
    };
    for (const click_case& c : cases) {
        HWND w = make_window(nullptr, RECT{0, 0, 100, 100}, c.double_clicks);
        drain();
        log.clear();
        platform::surface_id s = platform::window_surface_id(w);
        screen.mouse_down(s, 50, 50);
        screen.mouse_up(s, 50, 50);
        drain();
        screen.advance(c.gap_ms);
        screen.mouse_down(s, 50 + c.dx, 50 + c.dy);
        screen.mouse_up(s, 50 + c.dx, 50 + c.dy);
        screen.mouse_down(s, 50 + c.dx, 50 + c.dy);
        drain();
        ASSERT_EQ(log.size(), 5u) << c.name;
        EXPECT_EQ(log[2].message, c.second) << c.name;
        // After a double click the next press starts over.
        if (c.second == WM_LBUTTONDBLCLK) {
            EXPECT_EQ(log[4].message, UINT(WM_LBUTTONDOWN)) << c.name;
        }
        DestroyWindow(w);
    }
}

TEST_F(QueueTest, Capture_SendsMovesOutsideWithNegativeCoordinatesAndReportsItsLoss)
{
    HWND top = make_window(nullptr, RECT{0, 0, 200, 100});
    HWND a = make_window(top, RECT{100, 10, 150, 60});
    HWND b = make_window(top, RECT{10, 10, 60, 60});
    drain();
    log.clear();
    platform::surface_id s = platform::window_surface_id(top);
    SetCapture(a);
    screen.mouse_move(s, 20, 5);
    drain();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].hwnd, a);
    EXPECT_EQ(GET_X_LPARAM(log[0].lparam), -80);
    EXPECT_EQ(GET_Y_LPARAM(log[0].lparam), -5);
    log.clear();
    SetCapture(b);
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].hwnd, a);
    EXPECT_EQ(log[0].message, UINT(WM_CAPTURECHANGED));
    EXPECT_EQ(reinterpret_cast<HWND>(log[0].lparam), b);
    log.clear();
    ReleaseCapture();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].hwnd, b);
    EXPECT_EQ(log[0].lparam, 0);
    EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(QueueTest, Focus_KillsTheOldBeforeSettingTheNew)
{
    HWND top = make_window(nullptr, RECT{0, 0, 200, 100});
    HWND a = make_window(top, RECT{0, 0, 50, 50});
    HWND b = make_window(top, RECT{60, 0, 110, 50});
    SetFocus(a);
    drain();
    log.clear();
    EXPECT_EQ(SetFocus(b), a);
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].hwnd, a);
    EXPECT_EQ(log[0].message, UINT(WM_KILLFOCUS));
    EXPECT_EQ(reinterpret_cast<HWND>(log[0].wparam), b);
    EXPECT_EQ(log[1].hwnd, b);
    EXPECT_EQ(log[1].message, UINT(WM_SETFOCUS));
    EXPECT_EQ(reinterpret_cast<HWND>(log[1].wparam), a);
    // Keys go to the focus; Alt makes them system keys.
    log.clear();
    screen.key_down(VK_LEFT);
    screen.key_down('X', platform::mod_alt);
    drain();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].hwnd, b);
    EXPECT_EQ(log[0].message, UINT(WM_KEYDOWN));
    EXPECT_EQ(log[1].message, UINT(WM_SYSKEYDOWN));
}

TEST_F(QueueTest, Paint_ErasesOnceThenValidates)
{
    int erases = 0, paints = 0;
    window_create c;
    c.bounds = RECT{0, 0, 20, 20};
    c.visible = true;
    c.background = RGB(1, 2, 3);
    c.proc = [&](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
        if (m == WM_ERASEBKGND)
            ++erases;
        if (m == WM_PAINT)
            ++paints;
        return DefWindowProcA(h, m, w, l);
    };
    HWND w = create_window(c);
    drain();
    EXPECT_EQ(paints, 1);
    EXPECT_EQ(erases, 1);
    EXPECT_EQ(platform::read_window_pixel(w, 5, 5), RGB(1, 2, 3));
    RECT r;
    EXPECT_FALSE(GetUpdateRect(w, &r, FALSE));
    // The screen shows what the window drew once the loop runs dry.
    EXPECT_EQ(screen.presented_pixel(platform::window_surface_id(w), 5, 5), RGB(1, 2, 3));
}

TEST_F(QueueTest, Paint_PresentsOnlyTheRepaintedRectangle)
{
    HWND c = nullptr;
    HWND w = dark_top_with_orange_child(c);
    const auto* shown = screen.surface(platform::window_surface_id(w));
    ASSERT_NE(shown, nullptr);
    int presents = shown->presents;
    EXPECT_EQ(screen.presented_pixel(platform::window_surface_id(w), 35, 25), RGB(200, 100, 50));

    // A small invalidation inside the child is presented as that rectangle,
    // in the top-level window's coordinates, and nothing else.
    RECT r{2, 3, 12, 8};
    InvalidateRect(c, &r, TRUE);
    drain();
    ASSERT_GT(shown->presents, presents);
    EXPECT_TRUE(presented_just(*shown, {32, 23, 42, 28}));
    EXPECT_EQ(screen.presented_pixel(platform::window_surface_id(w), 5, 5), RGB(9, 9, 9));
    EXPECT_EQ(screen.presented_pixel(platform::window_surface_id(w), 35, 25), RGB(200, 100, 50));
}

// A control's canvas keeps its context on the window until the program is
// idle, and a busy drag never lets it idle: what it draws there must reach
// the screen at the next present all the same.
TEST_F(QueueTest, Paint_DrawingThroughAContextKeptOpenIsPresentedBeforeIdle)
{
    HWND c = nullptr;
    HWND w = dark_top_with_orange_child(c);
    const platform::surface_id s = platform::window_surface_id(w);
    HDC kept = GetDC(c);
    platform::present_windows();
    for (const COLORREF colour : {RGB(0, 0, 200), RGB(0, 150, 0)}) {
        fill(kept, RECT{2, 3, 12, 8}, colour);
        platform::present_windows();
        EXPECT_EQ(screen.presented_pixel(s, 35, 25), colour);
        EXPECT_EQ(screen.presented_pixel(s, 5, 5), RGB(9, 9, 9));
    }
    ReleaseDC(c, kept);
}

// A program busy with long work after drawing (a brush stroke's next dabs)
// shows what it drew with GdiFlush, without waiting for the queue: the
// screen has it before any message is taken, and only it.
TEST_F(QueueTest, Paint_GdiFlushShowsWhatAContextDrewWithoutTheQueue)
{
    HWND w = dark_top();
    window_create child = middle_child(w);
    child.background = RGB(200, 100, 50);
    HWND c = create_window(child);
    drain();
    const platform::surface_id s = platform::window_surface_id(w);
    HDC kept = GetDC(c);
    for (const COLORREF colour : {RGB(0, 0, 200), RGB(0, 150, 0)}) {
        HBRUSH brush = CreateSolidBrush(colour);
        const RECT r{2, 3, 12, 8};
        FillRect(kept, &r, brush);
        DeleteObject(brush);
        EXPECT_NE(screen.presented_pixel(s, 35, 25), colour);
        GdiFlush();
        EXPECT_EQ(screen.presented_pixel(s, 35, 25), colour);
        EXPECT_EQ(screen.presented_pixel(s, 45, 25), RGB(200, 100, 50));
        EXPECT_EQ(screen.presented_pixel(s, 5, 5), RGB(9, 9, 9));
    }
    ReleaseDC(c, kept);
}

// What a context kept open may have drawn is composed again at every
// present, but only the pixels that changed are presented: the rectangle
// drawn, in the top level's coordinates, or nothing when nothing changed.
// An invalidation still presents its rectangle though nothing changed (the
// screen may have lost it).
TEST_F(QueueTest, Paint_AContextKeptOpenPresentsOnlyWhatChanged)
{
    HWND c = nullptr;
    HWND w = dark_top_with_orange_child(c);
    const platform::surface_id s = platform::window_surface_id(w);
    const auto* shown = screen.surface(s);
    ASSERT_NE(shown, nullptr);
    HDC kept = GetDC(c);
    platform::present_windows();
    struct drawing {
        RECT fill;             // in the child, empty for none
        COLORREF colour;
        bool presents;
        platform::rect_i shown;  // in the top level
    };
    const drawing cases[] = {
        {RECT{2, 3, 12, 8}, RGB(0, 0, 200), true, {32, 23, 42, 28}},
        {RECT{}, 0, false, {}},
        // The same colour again changes nothing.
        {RECT{2, 3, 12, 8}, RGB(0, 0, 200), false, {}},
        // Partly over the last fill: the bounds of the new part (columns
        // 12 to 19 of rows 3 to 7, 5 to 19 of rows 8 and 9).
        {RECT{5, 3, 20, 10}, RGB(0, 0, 200), true, {35, 23, 50, 30}},
        // The child's last column and row.
        {RECT{39, 39, 40, 40}, RGB(1, 1, 1), true, {69, 59, 70, 60}},
    };
    for (const drawing& d : cases) {
        if (!IsRectEmpty(&d.fill))
            fill(kept, d.fill, d.colour);
        const int presents = shown->presents;
        platform::present_windows();
        ASSERT_EQ(shown->presents, presents + (d.presents ? 1 : 0)) << d.fill.left << "," << d.fill.top;
        if (!d.presents)
            continue;
        EXPECT_TRUE(presented_just(*shown, d.shown)) << d.fill.left << "," << d.fill.top;
        EXPECT_EQ(screen.presented_pixel(s, d.shown.left, d.shown.top), d.colour);
        EXPECT_EQ(screen.presented_pixel(s, d.shown.right - 1, d.shown.bottom - 1), d.colour);
    }
    EXPECT_EQ(screen.presented_pixel(s, 5, 5), RGB(9, 9, 9));
    RECT again{2, 3, 12, 8};
    InvalidateRect(c, &again, FALSE);
    UpdateWindow(c);
    const int presents = shown->presents;
    platform::present_windows();
    ASSERT_EQ(shown->presents, presents + 1);
    EXPECT_TRUE(presented_just(*shown, {32, 23, 42, 28}));
    // The canvas lets its context go when the program idles and takes one
    // again for its next drawing: neither presents the window whole, only
    // what changed meanwhile (one dab of a stroke, or nothing).
    for (const bool draws_anew : {true, false}) {
        ReleaseDC(c, kept);
        int before = shown->presents;
        platform::present_windows();
        EXPECT_EQ(shown->presents, before);
        kept = GetDC(c);
        fill(kept, RECT{20, 30, 24, 33}, RGB(0, 150, 0));
        before = shown->presents;
        platform::present_windows();
        ASSERT_EQ(shown->presents, before + (draws_anew ? 1 : 0));
        EXPECT_EQ(screen.presented_pixel(s, 50, 50), RGB(0, 150, 0));
        if (draws_anew) {
            EXPECT_TRUE(presented_just(*shown, {50, 50, 54, 53}));
        }
    }
    ReleaseDC(c, kept);
}

// Drawing through kept contexts on windows that overlap, nest, reach past
// their parents' edges, into the strip above a top level's client, or show
// their parent where they drew nothing: each present shows what composing
// the whole top level again shows, and presents just the bounds of the
// pixels that changed (where one window alone shows over a drawn part, its
// rows are compared as they stand; elsewhere the part is composed first).
TEST_F(QueueTest, Paint_KeptContextsOnOverlappingWindowsPresentWhatTheWholeComposes)
{
    std::mt19937 random(23);
    const auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
    const COLORREF colours[] = {RGB(0, 0, 200), RGB(0, 150, 0), RGB(250, 250, 250)};
    for (int layout = 0; layout < 24; ++layout) {
        window_create top;
        top.bounds = RECT{0, 0, 100, 80};
        top.visible = true;
        top.background = RGB(9, 9, 9);
        top.top_inset = layout % 3 == 0 ? 6 : 0;
        std::vector<HWND> windows{create_window(top)};
        const HWND w = windows[0];
        if (top.top_inset) {
            // The strip shows nothing of the top level's own: a bar covers
            // it, as the menu bar does.
            window_create bar;
            bar.parent = w;
            bar.bounds = RECT{0, -top.top_inset, 100, 0};
            bar.visible = true;
            bar.background = RGB(30, 60, 90);
            windows.push_back(create_window(bar));
        }
        for (int i = pick(2, 6); i > 0; --i) {
            const HWND parent = windows[std::size_t(pick(0, int(windows.size()) - 1))];
            RECT inside;
            GetClientRect(parent, &inside);
            window_create child;
            child.parent = parent;
            const int left = pick(-8, std::max(-8, int(inside.right) - 4));
            const int up = pick(parent == w ? -top.top_inset - 4 : -8, std::max(-8, int(inside.bottom) - 4));
            child.bounds = RECT{left, up, left + pick(4, 70), up + pick(4, 60)};
            child.visible = pick(0, 9) != 0;
            const bool see_through = pick(0, 3) == 0;
            child.has_background = !see_through;
            child.background = RGB(pick(20, 240), 100, 50);
            windows.push_back(create_window(child));
            if (see_through)
                set_window_see_through(windows.back(), true);
        }
        drain();
        std::vector<HDC> kept;
        for (HWND h : windows)
            kept.push_back(GetDC(h));
        const platform::surface_id s = platform::window_surface_id(w);
        const auto* shown = screen.surface(s);
        ASSERT_NE(shown, nullptr);
        const auto compose_whole = [&] {
            platform::mark_dirty(w, RECT{0, -top.top_inset, 100, 80});
            platform::present_windows();
            return shown->pixels;
        };
        std::vector<std::uint32_t> before = compose_whole();
        for (int step = 0; step < 30; ++step) {
            const std::size_t i = std::size_t(pick(0, int(windows.size()) - 1));
            RECT inside;
            GetClientRect(windows[i], &inside);
            const int left = pick(-5, int(inside.right)), up = pick(-5, int(inside.bottom));
            fill(kept[i], RECT{left, up, left + pick(1, 40), up + pick(1, 30)}, colours[pick(0, 2)]);
            const int presents = shown->presents;
            platform::present_windows();
            const std::vector<std::uint32_t> got = shown->pixels;
            const bool presented = shown->presents != presents;
            const std::vector<platform::rect_i> got_rects = shown->last_dirty;
            const std::vector<std::uint32_t> whole = compose_whole();
            ASSERT_EQ(got, whole) << "layout " << layout << ", step " << step;
            platform::rect_i changed{INT_MAX, INT_MAX, INT_MIN, INT_MIN};
            for (int y = 0; y < shown->height; ++y)
                for (int x = 0; x < shown->width; ++x)
                    if (before[std::size_t(y) * std::size_t(shown->width) + std::size_t(x)] !=
                        whole[std::size_t(y) * std::size_t(shown->width) + std::size_t(x)]) {
                        changed.left = std::min(changed.left, x), changed.right = std::max(changed.right, x + 1);
                        changed.top = std::min(changed.top, y), changed.bottom = std::max(changed.bottom, y + 1);
                    }
            ASSERT_EQ(presented, changed.left != INT_MAX) << "layout " << layout << ", step " << step;
            if (presented) {
                ASSERT_EQ(got_rects.size(), 1u);
                EXPECT_EQ(got_rects[0].left, changed.left) << "layout " << layout << ", step " << step;
                EXPECT_EQ(got_rects[0].top, changed.top) << "layout " << layout << ", step " << step;
                EXPECT_EQ(got_rects[0].right, changed.right) << "layout " << layout << ", step " << step;
                EXPECT_EQ(got_rects[0].bottom, changed.bottom) << "layout " << layout << ", step " << step;
            }
            before = whole;
        }
        for (std::size_t i = 0; i < windows.size(); ++i)
            ReleaseDC(windows[i], kept[i]);
        DestroyWindow(w);
        drain();
    }
}

// A context taken with GetDC records where each drawing call wrote, and the
// present composes and compares that part only: every kind of drawing must
// report its pixels, or what it drew stays off the screen until something
// else repaints there. After each call, the screen must show exactly what
// the windows hold, and the call must have changed something.
TEST_F(QueueTest, Paint_EveryDrawingCallThroughAContextReachesTheScreen)
{
    HWND w = dark_top();
    window_create child;
    child.parent = w;
    child.bounds = RECT{10, 10, 90, 70};
    child.visible = true;
    child.background = RGB(200, 100, 50);
    HWND c = create_window(child);
    drain();
    const platform::surface_id s = platform::window_surface_id(w);
    HDC dc = GetDC(c);
    // A 6 x 4 source of two colours for the copies.
    BITMAPINFO info;
    info.bmiHeader.biWidth = 6;
    info.bmiHeader.biHeight = -4;
    info.bmiHeader.biBitCount = 32;
    void* source_bits = nullptr;
    HBITMAP source = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &source_bits, nullptr, 0);
    auto* pixels = static_cast<std::uint32_t*>(source_bits);
    for (int i = 0; i < 24; ++i)
        pixels[i] = i % 5 ? 0x00102030u : 0x00F0E0D0u;
    HDC memory = CreateCompatibleDC(nullptr);
    HGDIOBJ old_bitmap = SelectObject(memory, source);
    HBRUSH blue = CreateSolidBrush(RGB(0, 0, 200));
    HPEN wide = CreatePen(PS_SOLID, 3, RGB(0, 160, 0)), thin = CreatePen(PS_SOLID, 1, RGB(160, 0, 160)),
         dotted = CreatePen(PS_DOT, 1, RGB(10, 200, 200));
    SelectObject(dc, blue);
    struct drawing {
        const char* name;
        std::function<void()> draw;
    };
    const POINT path[] = {{2, 40}, {20, 45}, {12, 55}};
    const drawing calls[] = {
        {"FillRect", [&] { RECT r{1, 1, 5, 4}; FillRect(dc, &r, blue); }},
        {"InvertRect", [&] { RECT r{60, 2, 66, 9}; InvertRect(dc, &r); }},
        {"SetPixel", [&] { SetPixel(dc, 77, 58, RGB(1, 2, 3)); }},
        {"LineTo, slanted thin pen", [&] { SelectObject(dc, thin); MoveToEx(dc, 30, 5, nullptr); LineTo(dc, 41, 19); }},
        {"LineTo, straight thin pen", [&] { MoveToEx(dc, 5, 30, nullptr); LineTo(dc, 25, 30); }},
        {"Polyline, dotted pen", [&] { SelectObject(dc, dotted); Polyline(dc, path, 3); }},
        {"Polyline, wide pen", [&] { SelectObject(dc, wide); Polyline(dc, path, 3); }},
        {"Rectangle", [&] { Rectangle(dc, 44, 20, 52, 26); }},
        {"Rectangle, dotted pen", [&] { SelectObject(dc, dotted); Rectangle(dc, 44, 30, 58, 38); }},
        {"Ellipse", [&] { SelectObject(dc, wide); Ellipse(dc, 62, 20, 74, 34); }},
        {"RoundRect", [&] { RoundRect(dc, 62, 40, 76, 52, 5, 5); }},
        {"Polygon", [&] { const POINT p[] = {{30, 40}, {40, 44}, {33, 52}}; Polygon(dc, p, 3); }},
        {"BitBlt", [&] { BitBlt(dc, 20, 12, 6, 4, memory, 0, 0, SRCCOPY); }},
        {"StretchBlt", [&] { StretchBlt(dc, 8, 14, 9, 7, memory, 0, 0, 6, 4, SRCCOPY); }},
        {"PatBlt", [&] { PatBlt(dc, 50, 55, 7, 3, DSTINVERT); }},
        {"StretchDIBits", [&] { StretchDIBits(dc, 40, 2, 12, 8, 0, 0, 6, 4, source_bits, &info, DIB_RGB_COLORS, SRCCOPY); }},
        {"copy_unless_key", [&] { copy_unless_key(dc, 2, 50, memory, 0, 0, 6, 4, RGB(0x30, 0x20, 0x10)); }},
        {"TextOutA", [&] { SetBkMode(dc, TRANSPARENT); SetTextColor(dc, RGB(250, 250, 0)); TextOutA(dc, 18, 22, "Wg", 2); }},
        {"ExtTextOutA, opaque", [&] { RECT r{30, 26, 44, 36}; SetBkColor(dc, RGB(0, 90, 0)); ExtTextOutA(dc, 30, 26, ETO_OPAQUE | ETO_CLIPPED, &r, "M", 1, nullptr); }},
        {"clipped and moved origin", [&] {
             const int saved = SaveDC(dc);
             SetViewportOrgEx(dc, 5, 5, nullptr);
             IntersectClipRect(dc, 0, 0, 20, 8);
             RECT r{-4, -4, 40, 40};
             FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
             RestoreDC(dc, saved);
         }},
    };
    platform::present_windows();
    const auto windows_hold = [&] {
        std::vector<COLORREF> v;
        for (int y = 0; y < 80; ++y)
            for (int x = 0; x < 100; ++x)
                v.push_back(platform::read_window_pixel(w, x, y));
        return v;
    };
    std::vector<COLORREF> before = windows_hold();
    for (const drawing& call : calls) {
        call.draw();
        platform::present_windows();
        const std::vector<COLORREF> now = windows_hold();
        EXPECT_NE(now, before) << call.name << " drew nothing";
        int wrong = 0;
        for (int y = 0; y < 80; ++y)
            for (int x = 0; x < 100; ++x)
                wrong += screen.presented_pixel(s, x, y) != now[std::size_t(y) * 100 + std::size_t(x)];
        EXPECT_EQ(wrong, 0) << call.name;
        before = now;
    }
    SelectObject(memory, old_bitmap);
    DeleteDC(memory);
    DeleteObject(source);
    ReleaseDC(c, dc);
    for (HGDIOBJ o : {HGDIOBJ(blue), HGDIOBJ(wide), HGDIOBJ(thin), HGDIOBJ(dotted)})
        DeleteObject(o);
}

TEST_F(QueueTest, Paint_ASeeThroughChildShowsItsParentWhereItDrewNothing)
{
    HWND w = dark_top();
    // The child paints one small square of its own and nothing else.
    window_create child = middle_child(w);
    child.has_background = false;
    child.proc = [](HWND h, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
        if (m != WM_PAINT)
            return DefWindowProcA(h, m, wp, lp);
        PAINTSTRUCT ps;
        fill(BeginPaint(h, &ps), RECT{2, 2, 6, 6}, RGB(0, 0, 200));
        EndPaint(h, &ps);
        return 0;
    };
    HWND c = create_window(child);
    set_window_see_through(c, true);
    drain();
    const platform::surface_id s = platform::window_surface_id(w);
    EXPECT_EQ(screen.presented_pixel(s, 33, 23), RGB(0, 0, 200));
    EXPECT_EQ(screen.presented_pixel(s, 50, 40), RGB(9, 9, 9));

    // The parent draws under the child: it shows there, the square stays.
    HDC dc = GetDC(w);
    fill(dc, RECT{0, 0, 100, 80}, RGB(200, 0, 0));
    ReleaseDC(w, dc);
    drain();
    EXPECT_EQ(screen.presented_pixel(s, 50, 40), RGB(200, 0, 0));
    EXPECT_EQ(screen.presented_pixel(s, 33, 23), RGB(0, 0, 200));

    // Moved and grown, it still shows the parent around its square: there
    // the parent's own repaint of the old place (its background).
    SetWindowPos(c, nullptr, 10, 10, 60, 50, SWP_NOZORDER);
    drain();
    EXPECT_EQ(screen.presented_pixel(s, 13, 13), RGB(0, 0, 200));
    EXPECT_EQ(screen.presented_pixel(s, 65, 55), RGB(9, 9, 9));
    EXPECT_EQ(screen.presented_pixel(s, 15, 55), RGB(200, 0, 0));
}

TEST_F(QueueTest, LockWindowUpdate_HoldsPaintingOfTheWindowAndItsChildrenUntilTheLastUnlock)
{
    HWND top = make_window(nullptr, RECT{0, 0, 40, 40});
    HWND child = make_window(top, RECT{5, 5, 15, 15});
    HWND other = make_window(nullptr, RECT{50, 0, 70, 20});
    drain();
    log.clear();
    const auto paints_of = [&](HWND w) {
        int n = 0;
        for (const recorded& r : log)
            n += r.hwnd == w && r.message == WM_PAINT ? 1 : 0;
        return n;
    };

    ASSERT_TRUE(LockWindowUpdate(top));
    ASSERT_TRUE(LockWindowUpdate(top));  // locks nest
    InvalidateRect(child, nullptr, TRUE);
    InvalidateRect(other, nullptr, TRUE);
    UpdateWindow(child);
    drain();
    EXPECT_EQ(paints_of(child), 0);
    EXPECT_EQ(paints_of(top), 0);
    EXPECT_EQ(paints_of(other), 1);  // another window paints as usual

    ASSERT_TRUE(LockWindowUpdate(nullptr));
    drain();
    EXPECT_EQ(paints_of(child), 0);  // still locked once
    ASSERT_TRUE(LockWindowUpdate(nullptr));
    drain();
    // The unlocked window repaints whole, children included.
    EXPECT_EQ(paints_of(top), 1);
    EXPECT_EQ(paints_of(child), 1);
    EXPECT_FALSE(LockWindowUpdate(nullptr));  // nothing left to unlock

    // A window destroyed while locked leaves no lock behind.
    ASSERT_TRUE(LockWindowUpdate(other));
    DestroyWindow(other);
    EXPECT_FALSE(LockWindowUpdate(nullptr));
}

TEST_F(QueueTest, InputMethod_FollowsTheFocusedWindow)
{
    HWND w = make_window(nullptr, RECT{0, 0, 50, 50});
    HWND text = make_window(w, RECT{0, 0, 20, 20});
    HWND canvas = make_window(w, RECT{20, 0, 50, 20});
    ImmAssociateContext(canvas, nullptr);  // the canvas takes keys, not text
    const auto* shown = screen.surface(platform::window_surface_id(w));
    ASSERT_NE(shown, nullptr);
    SetFocus(canvas);
    EXPECT_FALSE(shown->input_method);
    SetFocus(text);
    EXPECT_TRUE(shown->input_method);
    ImmAssociateContext(text, nullptr);
    EXPECT_FALSE(shown->input_method);
}

TEST_F(QueueTest, TextInput_ComesAsCharactersOrACompositionResult)
{
    HWND w = make_window(nullptr, RECT{0, 0, 50, 50});
    SetFocus(w);
    drain();
    log.clear();
    screen.text("a");
    screen.text("日本語");
    drain();
    ASSERT_GE(log.size(), 2u);
    EXPECT_EQ(log[0].message, UINT(WM_CHAR));
    EXPECT_EQ(log[0].wparam, WPARAM('a'));
    EXPECT_EQ(log[1].message, UINT(WM_IME_COMPOSITION));
    EXPECT_TRUE(log[1].lparam & GCS_RESULTSTR);
    HIMC context = ImmGetContext(w);
    char buffer[16];
    EXPECT_EQ(ImmGetCompositionStringA(context, GCS_RESULTSTR, nullptr, 0), 9);
    LONG n = ImmGetCompositionStringA(context, GCS_RESULTSTR, buffer, sizeof buffer);
    EXPECT_EQ(std::string(buffer, std::size_t(n)), "日本語");
    // A short buffer gets whole characters only.
    EXPECT_EQ(ImmGetCompositionStringA(context, GCS_RESULTSTR, buffer, 5), 3);
    EXPECT_EQ(ImmGetCompositionStringA(nullptr, GCS_RESULTSTR, buffer, 5), IMM_ERROR_GENERAL);
    // A window that does not read the result gets its bytes as characters.
    std::size_t chars = 0;
    for (std::size_t i = 2; i < log.size(); ++i)
        chars += log[i].message == WM_CHAR;
    EXPECT_EQ(chars, 9u);
}

}  // namespace

namespace {

TEST_F(QueueTest, PenEvents_ReachTheObserverAndComeAsMouseAndProximityMessages)
{
    HWND w = make_window(nullptr, RECT{0, 0, 80, 80});
    drain();
    log.clear();
    std::vector<double> pressures;
    platform::set_pen_observer([&](const platform::input_event& e) { pressures.push_back(e.pen.pressure); });
    platform::surface_id s = platform::window_surface_id(w);
    screen.pen_proximity(s, 10, 10, true);
    screen.pen(platform::input_kind::mouse_down, s, 10, 10, 0.25);
    screen.pen(platform::input_kind::mouse_move, s, 12, 10, 0.5);
    drain();
    platform::set_pen_observer({});
    EXPECT_EQ(pressures, (std::vector<double>{0, 0.25, 0.5}));
    ASSERT_EQ(messages(), (std::vector<UINT>{WT_PROXIMITY, WM_LBUTTONDOWN, WM_MOUSEMOVE}));
    EXPECT_EQ(LOWORD(log[0].lparam), 1);
}

}  // namespace

namespace {

TEST_F(QueueTest, PressInAnotherWindowActivatesItAndKeysFollow)
{
    HWND first = make_window(nullptr, RECT{0, 0, 50, 50});
    HWND second = make_window(nullptr, RECT{100, 0, 150, 50});
    SetActiveWindow(first);
    drain();
    EXPECT_EQ(GetFocus(), first);
    screen.mouse_down(platform::window_surface_id(second), 5, 5);
    screen.mouse_up(platform::window_surface_id(second), 5, 5);
    drain();
    EXPECT_EQ(GetActiveWindow(), second);
    EXPECT_EQ(GetFocus(), second);
    // A disabled window takes neither the press nor the activation.
    EnableWindow(first, FALSE);
    log.clear();
    screen.mouse_down(platform::window_surface_id(first), 5, 5);
    drain();
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(GetActiveWindow(), second);
}

// Two windows whose focus reports cross (the window manager focused one, then
// the other, and the reports arrive late) must settle: a report activates its
// window without asking the window system for the focus again, which would
// start the next report of the pair, for ever.
TEST_F(QueueTest, FocusReportsActivateWithoutHandingTheFocusBack)
{
    HWND first = make_window(nullptr, RECT{0, 0, 50, 50});
    HWND second = make_window(nullptr, RECT{100, 0, 150, 50});
    SetActiveWindow(first);
    drain();
    ASSERT_EQ(screen.focused_surface(), platform::window_surface_id(first));

    platform::input_event report;
    report.kind = platform::input_kind::activated;
    report.focus = true;
    report.surface = platform::window_surface_id(second);
    screen.inject(report);
    drain();
    EXPECT_EQ(GetActiveWindow(), second);
    EXPECT_EQ(GetFocus(), second);
    EXPECT_EQ(screen.focused_surface(), platform::window_surface_id(first));

    // The program's own activation still moves the window system's focus.
    SetActiveWindow(first);
    EXPECT_EQ(screen.focused_surface(), platform::window_surface_id(first));
    SetActiveWindow(second);
    EXPECT_EQ(screen.focused_surface(), platform::window_surface_id(second));
}

// A short-lived window that took the activation (a progress window during a
// save) gives it back when it goes: the keys that follow reach the window
// that was active before, and the window system's focus goes back to it.
TEST_F(QueueTest, HiddenOrDestroyedActiveWindowHandsTheActivationBack)
{
    HWND image = make_window(nullptr, RECT{0, 0, 50, 50});
    SetActiveWindow(image);
    drain();
    for (const bool destroy : {true, false}) {
        SCOPED_TRACE(destroy ? "destroyed" : "hidden");
        HWND progress = make_window(nullptr, RECT{100, 0, 150, 50});
        SetActiveWindow(progress);
        ASSERT_EQ(GetFocus(), progress);
        if (destroy)
            DestroyWindow(progress);
        else
            ShowWindow(progress, SW_HIDE);
        EXPECT_EQ(GetActiveWindow(), image);
        EXPECT_EQ(GetFocus(), image);
        EXPECT_EQ(screen.focused_surface(), platform::window_surface_id(image));
        log.clear();
        screen.key_down('Z');
        drain();
        ASSERT_FALSE(log.empty());
        EXPECT_EQ(log[0].hwnd, image);
        EXPECT_EQ(log[0].message, UINT(WM_KEYDOWN));
        if (!destroy)
            DestroyWindow(progress);
    }
}

// Keys held when the window system takes the keyboard away (a file dialog
// opened by Ctrl+S gets the key-ups) are released for the program: the
// focused window hears each key-up, and GetKeyState no longer reports them.
TEST_F(QueueTest, KeysHeldWhenTheProgramLosesTheKeyboardAreReleased)
{
    HWND image = make_window(nullptr, RECT{0, 0, 50, 50});
    SetActiveWindow(image);
    screen.key_down(VK_CONTROL, platform::mod_ctrl);
    screen.key_down('S', platform::mod_ctrl);
    drain();
    ASSERT_LT(GetKeyState(VK_CONTROL), 0);
    log.clear();

    platform::input_event report;
    report.kind = platform::input_kind::activated;
    report.focus = false;
    report.surface = platform::window_surface_id(image);
    screen.inject(report);
    drain();
    EXPECT_EQ(GetActiveWindow(), nullptr);
    EXPECT_GE(GetKeyState(VK_CONTROL), 0);
    EXPECT_GE(GetKeyState('S'), 0);
    std::vector<WPARAM> released;
    for (const recorded& r : log)
        if (r.hwnd == image && r.message == WM_KEYUP)
            released.push_back(r.wparam);
    EXPECT_EQ(released, (std::vector<WPARAM>{VK_CONTROL, 'S'}));
}

// A modifier pressed or released while another window had the keyboard is
// read from the keyboard when a window of ours gets it back.
TEST_F(QueueTest, KeyboardComingBackReadsTheModifiersHeldNow)
{
    HWND image = make_window(nullptr, RECT{0, 0, 50, 50});
    SetActiveWindow(image);
    screen.key_down(VK_CONTROL, platform::mod_ctrl);
    drain();
    ASSERT_LT(GetKeyState(VK_CONTROL), 0);
    // Ctrl released and Shift pressed where our windows never hear of it.
    screen.set_async_key(VK_CONTROL, false);
    screen.set_async_key(VK_SHIFT, true);
    platform::input_event report;
    report.kind = platform::input_kind::activated;
    report.focus = true;
    report.surface = platform::window_surface_id(image);
    screen.inject(report);
    drain();
    EXPECT_GE(GetKeyState(VK_CONTROL), 0);
    EXPECT_LT(GetKeyState(VK_SHIFT), 0);
    EXPECT_GE(GetKeyState(VK_MENU), 0);
}

// A modifier pressed while another window had the keyboard reaches us only
// in the pointer event's modifiers: the click's handler reads it as held even
// when the keyboard no longer holds it, and it goes up with the first pointer
// event without it. A modifier the keyboard reported stays as the keys left it.
TEST_F(QueueTest, AClickReadsTheModifiersItCameWith)
{
    HWND image = make_window(nullptr, RECT{0, 0, 50, 50});
    const auto surface = platform::window_surface_id(image);
    std::vector<bool> shift_at_down;
    window_create c;
    c.bounds = RECT{60, 0, 110, 50};
    c.visible = true;
    c.proc = [&](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
        if (m == WM_LBUTTONDOWN)
            shift_at_down.push_back(GetKeyState(VK_SHIFT) < 0 && (w & MK_SHIFT));
        return DefWindowProcA(h, m, w, l);
    };
    HWND other = create_window(c);
    const auto other_surface = platform::window_surface_id(other);

    screen.mouse_down(other_surface, 5, 5, 1, platform::mod_shift | platform::mod_ctrl);
    drain();
    EXPECT_EQ(shift_at_down, std::vector<bool>{true});
    EXPECT_LT(GetKeyState(VK_CONTROL), 0);
    EXPECT_GE(GetKeyState(VK_MENU), 0);
    screen.mouse_up(other_surface, 5, 5, 1, platform::mod_ctrl);
    drain();
    EXPECT_GE(GetKeyState(VK_SHIFT), 0);
    EXPECT_LT(GetKeyState(VK_CONTROL), 0);
    screen.mouse_move(other_surface, 6, 5);
    drain();
    EXPECT_GE(GetKeyState(VK_CONTROL), 0);

    // Held by its own key: a pointer event without it changes nothing, and
    // the key-up still lets it go.
    SetActiveWindow(image);
    screen.key_down(VK_SHIFT, platform::mod_shift);
    drain();
    screen.mouse_move(surface, 5, 5);
    drain();
    EXPECT_LT(GetKeyState(VK_SHIFT), 0);
    screen.key_up(VK_SHIFT);
    drain();
    EXPECT_GE(GetKeyState(VK_SHIFT), 0);

    // Shown by a click, then released by its key-up.
    screen.mouse_down(surface, 5, 5, 1, platform::mod_alt);
    drain();
    EXPECT_LT(GetKeyState(VK_MENU), 0);
    screen.key_up(VK_MENU);
    drain();
    EXPECT_GE(GetKeyState(VK_MENU), 0);
}

// The windows active before form a chain that closes over a window that
// went; a hidden or disabled earlier window is not woken, and a window that
// was not active changes nothing when it goes.
TEST_F(QueueTest, ActivationGoesBackAlongTheChainOfShownWindows)
{
    HWND first = make_window(nullptr, RECT{0, 0, 50, 50});
    HWND second = make_window(nullptr, RECT{60, 0, 110, 50});
    HWND third = make_window(nullptr, RECT{120, 0, 170, 50});
    SetActiveWindow(first);
    SetActiveWindow(second);
    SetActiveWindow(third);
    DestroyWindow(second);
    EXPECT_EQ(GetActiveWindow(), third);
    DestroyWindow(third);
    EXPECT_EQ(GetActiveWindow(), first);

    HWND fourth = make_window(nullptr, RECT{180, 0, 230, 50});
    SetActiveWindow(fourth);
    EnableWindow(first, FALSE);
    ShowWindow(fourth, SW_HIDE);
    EXPECT_EQ(GetActiveWindow(), fourth);
    EnableWindow(first, TRUE);
    ShowWindow(fourth, SW_SHOW);
    ShowWindow(first, SW_HIDE);
    ShowWindow(fourth, SW_HIDE);
    EXPECT_EQ(GetActiveWindow(), fourth);
}

}  // namespace

namespace {

TEST_F(QueueTest, OtherThreadsMayPost)
{
    HWND w = make_window(nullptr, RECT{0, 0, 10, 10});
    drain();
    log.clear();
    std::thread worker([w] {
        for (int i = 0; i < 100; ++i)
            PostMessageA(w, WM_USER + 5, WPARAM(i), 0);
    });
    worker.join();
    drain();
    ASSERT_EQ(log.size(), 100u);
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(log[std::size_t(i)].wparam, WPARAM(i));
}

}  // namespace
