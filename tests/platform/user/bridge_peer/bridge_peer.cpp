// Another program on the bridge, started by the bridge tests as a second
// process: bridge_peer FOLDER MODE [TITLE].
//   recorder: shows a window "FuboPaintRecorder" and answers 0x9B03 (after
//             writing "9B03" to its output) with 0x5A; 0x9B04 never returns;
//             0x9B05 sends 0x9B06 back to the window titled TITLE and
//             answers its result + 1.
//   sender:   finds the window titled TITLE, sends it 0x9B01 and a 3 × 2
//             image block by WM_COPYDATA; exits 0 when both answered 1.
// It writes "ready" once its socket listens and ends with its parent.
#include <sys/prctl.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/user/message_queue.h"
#include "platform/user/program_bridge.h"

namespace {

std::string wanted;
HWND found = nullptr;

BOOL find_title(HWND h, LPARAM)
{
    char title[256];
    GetWindowTextA(h, title, sizeof title);
    if (wanted == title)
        found = h;
    return TRUE;
}

HWND find_window(const std::string& title)
{
    wanted = title;
    found = nullptr;
    EnumWindows(find_title, 0);
    return found;
}

void say(const char* text) { (void)!::write(1, text, std::strlen(text)); }

}  // namespace

int main(int argc, char** argv)
{
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (argc < 3 || !platform::open_program_bridge(argv[1]))
        return 2;
    std::string mode = argv[2];
    std::string other = argc > 3 ? argv[3] : "";
    if (mode == "sender") {
        HWND target = find_window(other);
        if (!target)
            return 3;
        LRESULT on = SendMessageA(target, 0x9B01, 0, 0);
        std::vector<unsigned char> block(272 + 3 * 2 * 4);
        std::int32_t width = 3, height = 2;
        std::memcpy(block.data() + 4, &width, 4);
        std::memcpy(block.data() + 8, &height, 4);
        for (std::size_t i = 272; i < block.size(); ++i)
            block[i] = static_cast<unsigned char>(i - 272);
        COPYDATASTRUCT cds;
        cds.dwData = 7;
        cds.cbData = DWORD(block.size());
        cds.lpData = block.data();
        LRESULT pasted = SendMessageA(target, WM_COPYDATA, 0, LPARAM(reinterpret_cast<std::intptr_t>(&cds)));
        platform::close_program_bridge();
        return on == 1 && pasted == 1 ? 0 : 4;
    }
    window_create c;
    c.bounds = RECT{0, 0, 10, 10};
    c.title = "FuboPaintRecorder";
    c.proc = [&](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
        switch (m) {
        case 0x9B03:
            say("9B03\n");
            return 0x5A;
        case 0x9B04:
            for (;;)
                ::pause();
        case 0x9B05:
            if (HWND back = find_window(other))
                return SendMessageA(back, 0x9B06, 0, 0) + 1;
            return 0;
        default:
            return DefWindowProcA(h, m, w, l);
        }
    };
    create_window(c);
    say("ready\n");
    for (;;)
        platform::wait_program_bridge(1000);
}
