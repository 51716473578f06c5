// The tablet driver on the headless backend: pen events become packets of
// the top context, announced before the event's mouse message; proximity
// goes to the context's window; queues keep their newest packets; an absent
// driver answers nothing.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/backend/headless/headless_backend.h"
#include "platform/core/dynamic_library.h"
#include "platform/user/message_queue.h"
#include "platform/user/system_metrics.h"
#include "platform/wintab/wintab_driver.h"

namespace {

using platform::input_kind;

// The pointers start as null so that SetUp can tell an ordinal that did not resolve from one that
// did.
struct entries {
    WTINFOA info = nullptr;
    WTOPENA open = nullptr;
    WTCLOSE close = nullptr;
    WTPACKETSGET packets_get = nullptr;
    WTOVERLAP overlap = nullptr;
    WTQUEUESIZESET queue_size_set = nullptr;
};

// The entries as a program binds them: by ordinal.
entries bind(HMODULE library)
{
    entries e;
    // MAKEINTRESOURCEA passes the ordinal in place of a name pointer. GetProcAddress returns an
    // untyped FARPROC, so each cast has to name the type that belongs to its ordinal.
    e.info = reinterpret_cast<WTINFOA>(GetProcAddress(library, MAKEINTRESOURCEA(20)));
    e.open = reinterpret_cast<WTOPENA>(GetProcAddress(library, MAKEINTRESOURCEA(21)));
    e.close = reinterpret_cast<WTCLOSE>(GetProcAddress(library, MAKEINTRESOURCEA(22)));
    e.packets_get = reinterpret_cast<WTPACKETSGET>(GetProcAddress(library, MAKEINTRESOURCEA(23)));
    e.overlap = reinterpret_cast<WTOVERLAP>(GetProcAddress(library, MAKEINTRESOURCEA(41)));
    e.queue_size_set = reinterpret_cast<WTQUEUESIZESET>(GetProcAddress(library, MAKEINTRESOURCEA(85)));
    return e;
}

struct message {
    HWND hwnd;
    UINT id;
    WPARAM wparam;
    LPARAM lparam;
};

// Pen events put into the screen reach the windows when drain dispatches them, and the window
// procedure writes them to the log. Packets take a second path: they wait in their context until
// take reads them. A test therefore drains before it looks at either.
class WintabDriver : public ::testing::Test {
protected:
    void SetUp() override
    {
        screen.install();
        platform::reset_message_queue();
        platform::wintab::install_driver();
        // This has to come before LoadLibraryA, which gives null for the driver while it is marked
        // absent.
        platform::wintab::set_driver_present(true);
        platform::wintab::reset_driver();
        HMODULE library = LoadLibraryA("wintab32.DLL");
        ASSERT_NE(library, nullptr);
        wt = bind(library);
        ASSERT_TRUE(wt.info && wt.open && wt.close && wt.packets_get && wt.overlap && wt.queue_size_set);
    }
    void TearDown() override
    {
        platform::wintab::reset_driver();
        // The test of the absent driver leaves it switched off; switching it on here keeps that
        // from reaching later tests.
        platform::wintab::set_driver_present(true);
        // The window procedures hold a pointer to the fixture, so the windows have to go before it
        // does.
        for (HWND w : platform::top_level_windows())
            DestroyWindow(w);
        platform::reset_message_queue();
    }

    HWND make_window(RECT bounds)
    {
        window_create c;
        c.bounds = bounds;
        c.visible = true;
        // The message is logged before on_message runs, so the hook already finds it in the log.
        // Other messages go straight to DefWindowProcA.
        c.proc = [this](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
            if (m == WT_PACKET || m == WT_PROXIMITY || m == WM_LBUTTONDOWN || m == WM_LBUTTONUP ||
                m == WM_MOUSEMOVE) {
                log.push_back(message{h, m, w, l});
                if (on_message)
                    on_message(m);
            }
            return DefWindowProcA(h, m, w, l);
        };
        return create_window(c);
    }

    // A context as the canvas opens it: eighths of a pixel over the screen.
    HCTX open_context(HWND w)
    {
        LOGCONTEXTA c;
        // The driver fills the whole structure with its defaults first; the lines below then
        // change just the fields the tests depend on.
        EXPECT_EQ(wt.info(WTI_DEFSYSCTX, 0, &c), sizeof c);
        // The mask decides which fields a packet carries, so it has to match the PACKET layout
        // that take reads into.
        c.lcPktData = packet_data_mask;
        // In this mode pkButtons reports a change, with the button number in the low word and
        // TBN_DOWN or TBN_UP in the high word. A move without a change gives 0.
        c.lcPktMode = PK_BUTTONS;
        c.lcOutOrgX = GetSystemMetrics(SM_XVIRTUALSCREEN) * 8;
        c.lcOutOrgY = -GetSystemMetrics(SM_YVIRTUALSCREEN) * 8;
        c.lcOutExtX = GetSystemMetrics(SM_CXVIRTUALSCREEN) * 8;
        // Wintab counts Y upwards from the bottom. The negative extent turns it round, so packet Y
        // grows downwards like screen Y.
        c.lcOutExtY = -GetSystemMetrics(SM_CYVIRTUALSCREEN) * 8;
        HCTX h = wt.open(w, &c, TRUE);
        EXPECT_NE(h, nullptr);
        EXPECT_TRUE(wt.queue_size_set(h, 32));
        return h;
    }

    std::vector<PACKET> take(HCTX h)
    {
        // The buffer holds as many packets as open_context lets the queue keep, so one call
        // empties it.
        PACKET buffer[32];
        int n = wt.packets_get(h, 32, buffer);
        return std::vector<PACKET>(buffer, buffer + n);
    }

    void drain()
    {
        MSG m;
        // Queued messages are taken first. The loop ends when the queue is empty and the backend
        // has no input left to turn into messages.
        while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE) || screen.input_pending()) {
            if (m.message)
                DispatchMessageA(&m);
            // Clearing the message keeps a later pass, entered just because input is pending, from
            // dispatching it a second time.
            m = MSG{};
        }
    }

    std::vector<message> of(UINT id) const
    {
        std::vector<message> out;
        for (const message& m : log)
            if (m.id == id)
                out.push_back(m);
        return out;
    }

    platform::headless_backend screen{1280, 1024};
    entries wt;
    std::vector<message> log;
    std::function<void(UINT)> on_message;
};

TEST_F(WintabDriver, TouchMoveLift_GivePacketsInOrderAtEighthPixels)
{
    HWND w = make_window(RECT{100, 50, 300, 250});
    HCTX h = open_context(w);
    platform::surface_id s = platform::window_surface_id(w);
    struct step {
        input_kind kind;
        int x, y;
        double pressure;
        bool eraser;
        DWORD status, cursor, buttons;
        UINT raw_pressure;
        int altitude;
    };
    // Full pressure is 8191; half of it, 4095.5, is expected as 4096, and a quarter, 2047.75, as
    // 2048. The altitude is in tenths of a degree and turns negative for the eraser end, which
    // also has its own cursor number, 2.
    const step steps[] = {
        {input_kind::mouse_down, 10, 20, 0.5, false, 0, 1, TBN_DOWN << 16, 4096, 900},
        {input_kind::mouse_move, 11, 20, 0.25, false, 0, 1, 0, 2048, 900},
        {input_kind::mouse_up, 12, 21, 0.0, false, 0, 1, TBN_UP << 16, 0, 900},
        {input_kind::mouse_down, 30, 40, 1.0, true, TPS_INVERT, 2, TBN_DOWN << 16, 8191, -900},
        {input_kind::mouse_up, 30, 40, 0.0, true, TPS_INVERT, 2, TBN_UP << 16, 0, -900},
    };
    // All five events go in before anything is dispatched, so the queue itself has to keep their
    // order.
    for (const step& st : steps)
        screen.pen(st.kind, s, st.x, st.y, st.pressure, st.eraser);
    drain();
    std::vector<PACKET> got = take(h);
    ASSERT_EQ(got.size(), std::size(steps));
    DWORD last_time = 0;
    for (std::size_t i = 0; i < got.size(); ++i) {
        const step& st = steps[i];
        SCOPED_TRACE(i);
        // Pen positions are relative to the window, packets to the screen. The first is (100 + 10)
        // * 8 = 880 across and (50 + 20) * 8 = 560 down.
        EXPECT_EQ(got[i].pkX, (100 + st.x) * 8);
        EXPECT_EQ(got[i].pkY, (50 + st.y) * 8);
        EXPECT_EQ(got[i].pkNormalPressure, st.raw_pressure);
        EXPECT_EQ(got[i].pkStatus, st.status);
        EXPECT_EQ(got[i].pkCursor, st.cursor);
        EXPECT_EQ(got[i].pkButtons, st.buttons);
        EXPECT_EQ(got[i].pkOrientation.orAzimuth, 0);
        EXPECT_EQ(got[i].pkOrientation.orAltitude, st.altitude);
        EXPECT_GE(got[i].pkTime, last_time);
        last_time = got[i].pkTime;
    }
    EXPECT_EQ(got[0].pkTime, screen.time());
    // One packet message per packet, to the context's window; read, the
    // queue is empty.
    EXPECT_EQ(of(WT_PACKET).size(), std::size(steps));
    // WT_PACKET carries the context in lparam, while WT_PROXIMITY carries it in wparam.
    EXPECT_EQ(of(WT_PACKET)[0].lparam, LPARAM(reinterpret_cast<std::intptr_t>(h)));
    EXPECT_TRUE(take(h).empty());
    // The physical ids: the cursor numbers when the backend names no pen.
    DWORD id = 0;
    EXPECT_EQ(wt.info(WTI_CURSORS + 2, CSR_PHYSID, &id), sizeof id);
    EXPECT_EQ(id, 2u);
}

TEST_F(WintabDriver, PacketIsQueuedWhenTheMouseMessageIsDispatched)
{
    HWND w = make_window(RECT{0, 0, 200, 200});
    HCTX h = open_context(w);
    std::vector<int> found;
    // Reading inside the window procedure shows what a program would find while it handles the
    // mouse message. A packet queued later would give 0. Each read empties the queue, so the
    // second count is 1 and not 2.
    on_message = [&](UINT m) {
        if (m == WM_LBUTTONDOWN || m == WM_MOUSEMOVE)
            found.push_back(int(take(h).size()));
    };
    platform::surface_id s = platform::window_surface_id(w);
    screen.pen(input_kind::mouse_down, s, 5, 5, 0.5);
    drain();
    screen.pen(input_kind::mouse_move, s, 6, 5, 0.5);
    drain();
    EXPECT_EQ(found, (std::vector<int>{1, 1}));
}

TEST_F(WintabDriver, Proximity_GoesToTheTopContextsWindow)
{
    HWND canvas = make_window(RECT{0, 0, 100, 100});
    HWND other = make_window(RECT{300, 0, 400, 100});
    platform::surface_id over = platform::window_surface_id(other);
    // Without a context the window under the pen hears it.
    screen.pen_proximity(over, 5, 5, true);
    drain();
    ASSERT_EQ(of(WT_PROXIMITY).size(), 1u);
    EXPECT_EQ(of(WT_PROXIMITY)[0].hwnd, other);
    log.clear();

    HCTX h = open_context(canvas);
    // The pen is over the other window, yet both messages must reach the canvas, because its
    // context is on top. The low word of lparam is 1 when the pen comes near and 0 when it leaves.
    screen.pen_proximity(over, 5, 5, true);
    screen.pen_proximity(over, 6, 5, false);
    drain();
    std::vector<message> got = of(WT_PROXIMITY);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].hwnd, canvas);
    EXPECT_EQ(got[0].wparam, WPARAM(reinterpret_cast<std::uintptr_t>(h)));
    EXPECT_EQ(LOWORD(got[0].lparam), 1);
    EXPECT_EQ(got[1].hwnd, canvas);
    EXPECT_EQ(LOWORD(got[1].lparam), 0);
}

TEST_F(WintabDriver, FullQueueDropsOldest_OverlapChoosesTheReceiver)
{
    HWND a = make_window(RECT{0, 0, 100, 100});
    HWND b = make_window(RECT{0, 200, 100, 300});
    HCTX first = open_context(a);
    // This replaces the length of 32 set by open_context. The moves to 1, 2 and 3 give X values of
    // 8, 16 and 24, and the packet with 8 is the one dropped.
    ASSERT_TRUE(wt.queue_size_set(first, 2));
    platform::surface_id s = platform::window_surface_id(a);
    for (int x = 1; x <= 3; ++x)
        screen.pen(input_kind::mouse_move, s, x, 0, 0.5);
    drain();
    std::vector<PACKET> kept = take(first);
    ASSERT_EQ(kept.size(), 2u);
    EXPECT_EQ(kept[0].pkX, 16);
    EXPECT_EQ(kept[1].pkX, 24);

    // The newer context lies on top; WTOverlap brings the first back.
    HCTX second = open_context(b);
    log.clear();
    // The pen stays over the first window, so the packet reaching the second shows that the order
    // of the contexts decides, not the position.
    screen.pen(input_kind::mouse_move, s, 4, 0, 0.5);
    drain();
    EXPECT_TRUE(take(first).empty());
    EXPECT_EQ(take(second).size(), 1u);
    ASSERT_EQ(of(WT_PACKET).size(), 1u);
    EXPECT_EQ(of(WT_PACKET)[0].hwnd, b);
    EXPECT_TRUE(wt.overlap(first, TRUE));
    screen.pen(input_kind::mouse_move, s, 5, 0, 0.5);
    drain();
    EXPECT_EQ(take(first).size(), 1u);
    EXPECT_TRUE(take(second).empty());
    EXPECT_TRUE(wt.close(first));
    // A closed handle is no longer known, so a second close reports failure.
    EXPECT_FALSE(wt.close(first));
}

TEST_F(WintabDriver, Information_AnswersTheAskedCategories)
{
    // The rectangle gives its edges, not its size: 1920 + 1280 is 3200 wide and 1080 + 100 is 1180
    // high.
    screen.set_virtual_screen(platform::rect_i{-1280, -100, 1920, 1080});
    EXPECT_EQ(GetSystemMetrics(SM_XVIRTUALSCREEN), -1280);
    EXPECT_EQ(GetSystemMetrics(SM_YVIRTUALSCREEN), -100);
    EXPECT_EQ(GetSystemMetrics(SM_CXVIRTUALSCREEN), 3200);
    EXPECT_EQ(GetSystemMetrics(SM_CYVIRTUALSCREEN), 1180);
    LOGCONTEXTA c;
    // A null buffer asks just for the size, which lets a caller allocate before the real call.
    ASSERT_EQ(wt.info(WTI_DEFSYSCTX, 0, nullptr), sizeof c);
    ASSERT_EQ(wt.info(WTI_DEFSYSCTX, 0, &c), sizeof c);
    EXPECT_EQ(c.lcMsgBase, WT_DEFBASE);
    EXPECT_EQ(c.lcOutOrgX, -1280);
    EXPECT_EQ(c.lcOutExtX, 3200);
    EXPECT_EQ(c.lcOutExtY, -1180);
    platform::wintab::set_pressure_maximum(1023);
    AXIS axis;
    ASSERT_EQ(wt.info(WTI_DEVICES, DVC_NPRESSURE, &axis), sizeof axis);
    EXPECT_EQ(axis.axMin, 0);
    EXPECT_EQ(axis.axMax, 1023);
    UINT tag = 0;
    // A size of 0 says there is no extension at this index, which is where a program searching the
    // extensions stops.
    EXPECT_EQ(wt.info(WTI_EXTENSIONS + 0, EXT_TAG, &tag), 0u);
    // A pen with a serial number gives it as its physical id.
    HWND w = make_window(RECT{0, 0, 100, 100});
    // The event is built by hand because the pen calls used elsewhere here pass no tool id.
    platform::input_event e;
    e.kind = input_kind::mouse_move;
    e.surface = platform::window_surface_id(w);
    e.pen.present = true;
    e.pen.tool_id = 0x1234;
    screen.inject(e);
    drain();
    DWORD id = 0;
    ASSERT_EQ(wt.info(WTI_CURSORS + 1, CSR_PHYSID, &id), sizeof id);
    EXPECT_EQ(id, 0x1234u);
}

TEST_F(WintabDriver, Absent_EveryEntryGivesZero)
{
    HWND w = make_window(RECT{0, 0, 100, 100});
    // The context is opened while the driver is present, so the zeros below come from its absence
    // and not from a bad handle. The entries bound in SetUp stay callable afterwards.
    HCTX h = open_context(w);
    platform::wintab::set_driver_present(false);
    EXPECT_EQ(LoadLibraryA("Wintab32.dll"), nullptr);
    LOGCONTEXTA c;
    AXIS axis;
    EXPECT_EQ(wt.info(WTI_DEFSYSCTX, 0, &c), 0u);
    EXPECT_EQ(wt.info(WTI_DEVICES, DVC_NPRESSURE, &axis), 0u);
    EXPECT_EQ(wt.open(w, &c, TRUE), nullptr);
    EXPECT_EQ(wt.queue_size_set(h, 32), FALSE);
    EXPECT_EQ(wt.overlap(h, TRUE), FALSE);
    screen.pen(input_kind::mouse_move, platform::window_surface_id(w), 1, 1, 0.5);
    drain();
    PACKET buffer[4];
    EXPECT_EQ(wt.packets_get(h, 4, buffer), 0);
    EXPECT_EQ(wt.close(h), FALSE);
    EXPECT_TRUE(of(WT_PACKET).empty());
}

TEST(DynamicLibrary, BuiltInByNameAndOrdinal_OthersThroughTheSystem)
{
    // SetErrorMode serves as a function with a known address; the lookups compare that address and
    // do not call it.
    platform::register_builtin_library("Sample.DLL", {{"one", 7, reinterpret_cast<FARPROC>(&SetErrorMode)}});
    HMODULE m = LoadLibraryA("sample.dll");
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(LoadLibraryA("SAMPLE.DLL"), m);
    EXPECT_EQ(GetProcAddress(m, "one"), reinterpret_cast<FARPROC>(&SetErrorMode));
    EXPECT_EQ(GetProcAddress(m, MAKEINTRESOURCEA(7)), reinterpret_cast<FARPROC>(&SetErrorMode));
    EXPECT_EQ(GetProcAddress(m, MAKEINTRESOURCEA(8)), nullptr);
    // Export names are matched by case, unlike the library names above.
    EXPECT_EQ(GetProcAddress(m, "One"), nullptr);
    EXPECT_EQ(LoadLibraryA("no-such-library.so"), nullptr);
    // SetErrorMode returns the mode it replaces, so the second call both restores the old mode and
    // shows that the first took effect.
    UINT before = SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
    EXPECT_EQ(SetErrorMode(before), SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
}

}  // namespace
