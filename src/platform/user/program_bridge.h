// Messages between running programs: finding another program's top-level
// window by its title and sending it messages, WM_COPYDATA blocks included.
//
// Each program that opens the bridge listens on one Unix-domain stream
// socket, "<process id>.sock", in a folder of the user's own: "fubopaint"
// in XDG_RUNTIME_DIR, else "fubopaint-<user id>" in the system's temporary
// folder. The folder must be a real folder of this user with mode 0700;
// connections from another user are refused (peer credentials, both ways);
// a socket nobody answers on is skipped. Only programs on the bridge are
// seen: windows of other programs are not listed.
//
// EnumWindows lists this program's own top-level windows (creation order),
// then the stand-ins below, then every other program's top-level windows as
// that program reports them (sockets in name order). A window of another
// program is a handle of ours naming (program, window); IsWindow is false
// for it, GetWindowTextA reads the title it had when it was listed, and
// SendMessageA sends the message and waits for the result, dispatching
// messages that other programs send here meanwhile, so two programs sending
// to each other do not deadlock. A program that goes away ends the wait
// with 0; so does a handle whose window is gone. The receiver dispatches
// the message to the window procedure on its user-interface thread as a
// sent message, from its message loop (GetMessageA, PeekMessageA,
// WaitMessage); no thread is involved.
//
// Frame layout. Every connection carries one request and its answer, then
// the receiver closes it. Integers are little-endian. A frame is
//     u32 body length, u32 kind, then the body.
// A body longer than 1 GiB, a frame whose kind is unknown, whose fields do
// not fill its body exactly, or that ends before its length, closes the
// connection and delivers nothing. Kinds:
//   1 list request: empty body. Answered with kind 2.
//   2 window list:  u32 count, then per window: u64 window, u32 title
//                   length, the title's bytes (UTF-8, no terminating zero).
//   3 send:         u64 window, u32 message, u32 zero, u64 wParam,
//                   u64 lParam, u64 dwData, u32 cbData, then cbData bytes.
//                   dwData and the bytes are WM_COPYDATA's block: for any
//                   other message cbData is 0 and dwData 0. The receiver
//                   passes WM_COPYDATA a COPYDATASTRUCT of those bytes
//                   (lpData null when cbData is 0) and wParam 0. Answered
//                   with kind 4.
//   4 result:       i64 the window procedure's result (0 for a window that
//                   is gone).
// A recorder or an image sender written in another language speaks this:
// connect, send kind 1, read kind 2, connect again, send kind 3, read kind 4.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/user/window.h"

using WNDENUMPROC = BOOL (*)(HWND, LPARAM);
// Calls proc for every top-level window (see above) until it returns FALSE.
BOOL EnumWindows(WNDENUMPROC proc, LPARAM lparam);

namespace platform {

// Opens this program's socket in the folder (empty: the user's folder as
// above). False, with a debug line, when the folder is not safe or the
// socket cannot be made; the program then works alone.
bool open_program_bridge(const std::string& folder = {});
// Closes the socket and removes it.
void close_program_bridge();
// The path of this program's socket; empty while the bridge is closed.
std::string program_bridge_socket();
// The default folder of the bridge's sockets.
std::string default_bridge_folder();
// Dispatches what other programs sent, without waiting; true when a
// message reached a window. The message loop calls it.
bool service_program_bridge();
// Waits up to ms real milliseconds for other programs' messages and
// dispatches them; true when a message reached a window.
bool wait_program_bridge(int ms);
// Asks the backend to wake its pump when another program's bytes arrive.
void watch_program_bridge();

// A window of another program or a stand-in.
bool is_foreign_window(HWND hwnd);
// SendMessageA's path for those handles; 0 for any other handle.
LRESULT send_foreign_message(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
// GetWindowTextA's path for those handles.
int foreign_window_text(HWND hwnd, char* buffer, int size);

// Stand-ins for other programs' windows (tests): a top-level window of
// "another program" with the title, listed by EnumWindows after our own
// windows, whose messages go to proc (WM_COPYDATA with its COPYDATASTRUCT).
HWND external_window(const std::string& title, window_proc proc);
// The stand-in's program ends: it is no longer listed, and messages sent to
// its handle are lost (the send returns 0).
void close_external_window(HWND hwnd);
// Closes every stand-in.
void reset_external_windows();
// Sends the window WM_COPYDATA with the block, as another program does;
// returns the window procedure's result.
LRESULT copy_data(HWND target, std::uintptr_t tag, const void* data, std::size_t size);

}  // namespace platform
