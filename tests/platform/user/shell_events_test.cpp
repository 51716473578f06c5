// What the desktop shell brings: files dropped from the file manager and the
// user's minimising of a window, both on the headless screen.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/backend/headless/headless_backend.h"
#include "platform/user/drop_files.h"
#include "platform/user/message_queue.h"
#include "platform/vcl/application.h"

namespace {

// One WM_DROPFILES message as the window procedure read it. The names are copied out, so they can
// still be checked after DragFinish has released the handle.
struct received_drop {
    HWND hwnd;
    std::vector<std::string> names;
    POINT point;
    BOOL inside;
};

class ShellTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        screen.install();
        // The queue outlives a test, so whatever an earlier one left in it is thrown away here.
        platform::reset_message_queue();
    }
    void TearDown() override
    {
        // The window procedures capture this fixture, so the windows must be gone before its
        // members are. Destroying a top-level window takes its children along, so those need no
        // call of their own.
        for (HWND w : platform::top_level_windows())
            DestroyWindow(w);
        platform::reset_message_queue();
    }

    // A window that reads every drop as a receiver should: the count, then
    // each name with a buffer of the length it asked for.
    HWND make_window(HWND parent, RECT bounds)
    {
        window_create c;
        c.parent = parent;
        c.bounds = bounds;
        c.visible = true;
        c.proc = [this](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
            if (m == WM_DROPFILES) {
                auto drop = reinterpret_cast<HDROP>(w);
                // This first DragQueryPoint gets no point to fill. The next line replaces its
                // result and reads the point and the flag together.
                received_drop r{h, {}, {}, DragQueryPoint(drop, nullptr)};
                r.inside = DragQueryPoint(drop, &r.point);
                // The index 0xFFFFFFFF asks for the number of files instead of a name.
                UINT count = DragQueryFileA(drop, 0xFFFFFFFFu, nullptr, 0);
                for (UINT i = 0; i < count; ++i) {
                    // Without a buffer the call returns the length, not counting the closing zero,
                    // hence the extra byte below: "/x" gives 2 and needs a buffer of 3.
                    std::string name(DragQueryFileA(drop, i, nullptr, 0), '\0');
                    std::vector<char> buffer(name.size() + 1);
                    UINT copied = DragQueryFileA(drop, i, buffer.data(), UINT(buffer.size()));
                    r.names.emplace_back(buffer.data(), copied);
                }
                // Must follow the last query, as the handle is dead afterwards.
                DragFinish(drop);
                drops.push_back(r);
                return 0;
            }
            // Recorded but not swallowed: the command still goes on to DefWindowProcA.
            if (m == WM_SYSCOMMAND)
                commands.push_back(w);
            return DefWindowProcA(h, m, w, l);
        };
        return create_window(c);
    }

    void drain()
    {
        MSG m;
        // PeekMessageA does not wait. When it finds nothing but the backend still has input, the
        // loop goes round again with m.message at 0, and nothing is dispatched.
        while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE) || screen.input_pending()) {
            if (m.message)
                DispatchMessageA(&m);
            // Without clearing m, a round that finds no message would dispatch the previous one
            // again.
            m = MSG{};
        }
    }

    platform::headless_backend screen;
    std::vector<received_drop> drops;
    std::vector<WPARAM> commands;
};

TEST_F(ShellTest, Drop_ReachesTheNearestAcceptingWindowWithNamesWholeAndInOrder)
{
    HWND top = make_window(nullptr, RECT{100, 100, 500, 400});
    HWND child = make_window(top, RECT{50, 40, 250, 240});
    DragAcceptFiles(top, TRUE);
    // Longer than Windows' 260 bytes: nothing is cut.
    std::string deep = "/home/user/" + std::string(300, 'd') + "/絵.png";
    std::vector<std::string> names{deep, "/tmp/b c.psd", "/tmp/a.bmp"};
    // The point lies on the child, which covers 50 to 250 by 40 to 240 but does not accept yet.
    // The drop goes up to top and keeps top's coordinates, 60,50 and not the child's 10,10.
    screen.drop_files(platform::window_surface_id(top), 60, 50, names);
    drain();
    ASSERT_EQ(drops.size(), 1u);
    EXPECT_EQ(drops[0].hwnd, top);
    EXPECT_EQ(drops[0].names, names);
    EXPECT_TRUE(drops[0].inside);
    EXPECT_EQ(drops[0].point.x, 60);
    EXPECT_EQ(drops[0].point.y, 50);

    // Once the child accepts too, a drop on it is its own.
    DragAcceptFiles(child, TRUE);
    ASSERT_TRUE(platform::drop_files(child, {"/x"}, POINT{3, 4}));
    drain();
    ASSERT_EQ(drops.size(), 2u);
    EXPECT_EQ(drops[1].hwnd, child);
    EXPECT_EQ(drops[1].point.x, 3);
    EXPECT_EQ(platform::open_drops(), 0);
}

TEST_F(ShellTest, Drop_WithoutAcceptingWindowIsIgnored)
{
    HWND top = make_window(nullptr, RECT{0, 0, 200, 200});
    EXPECT_FALSE(platform::drop_files(top, {"/a"}));
    DragAcceptFiles(top, TRUE);
    // The later call wins, so the window no longer accepts when the drop comes.
    DragAcceptFiles(top, FALSE);
    screen.drop_files(platform::window_surface_id(top), 5, 5, {"/a"});
    drain();
    EXPECT_TRUE(drops.empty());
    EXPECT_EQ(platform::open_drops(), 0);
}

TEST_F(ShellTest, DragQueryFile_CutsToTheBufferAndRefusesBadIndexOrHandle)
{
    HWND top = make_window(nullptr, RECT{0, 0, 200, 200});
    DragAcceptFiles(top, TRUE);
    HDROP held = nullptr;
    // Replaces the procedure from make_window, which would finish the drop at once. It writes to
    // the local variable held, so no drop may reach this window after the test body ends.
    set_window_proc(top, [&](HWND, UINT m, WPARAM w, LPARAM) -> LRESULT {
        if (m == WM_DROPFILES)
            held = reinterpret_cast<HDROP>(w);
        return 0;
    });
    platform::drop_files(top, {"/tmp/abcdef"});
    drain();
    ASSERT_NE(held, nullptr);
    char small[5] = "????";
    // Five bytes hold four characters and the closing zero, so "/tmp/abcdef" is cut to "/tmp" and
    // the result is 4.
    EXPECT_EQ(DragQueryFileA(held, 0, small, sizeof small), 4u);
    EXPECT_STREQ(small, "/tmp");
    EXPECT_EQ(DragQueryFileA(held, 1, small, sizeof small), 0u);
    DragFinish(held);
    EXPECT_EQ(DragQueryFileA(held, 0xFFFFFFFFu, nullptr, 0), 0u);
    DragFinish(held);  // twice is harmless
    EXPECT_EQ(platform::open_drops(), 0);
}

TEST_F(ShellTest, Minimise_UserReportsSysCommandAndApplicationIconifiesEveryShownWindow)
{
    TApplication app;
    HWND a = make_window(nullptr, RECT{0, 0, 100, 100});
    HWND b = make_window(nullptr, RECT{200, 0, 300, 100});
    HWND hidden = make_window(nullptr, RECT{400, 0, 500, 100});
    ShowWindow(hidden, SW_HIDE);
    drain();
    screen.minimize_request(platform::window_surface_id(a));
    drain();
    EXPECT_EQ(commands, std::vector<WPARAM>{SC_MINIMIZE});
    EXPECT_FALSE(screen.surface(platform::window_surface_id(b))->minimized);

    app.Minimize();
    for (HWND w : {a, b})
        EXPECT_TRUE(screen.surface(platform::window_surface_id(w))->minimized);
    // The hidden window is left out, and showing it later must not bring it up minimised.
    EXPECT_FALSE(screen.surface(platform::window_surface_id(hidden))->minimized);
    ShowWindow(hidden, SW_SHOW);
    EXPECT_FALSE(screen.surface(platform::window_surface_id(hidden))->minimized);
}

}  // namespace
