/*
 * Carries window messages between processes, one request frame and one answer frame per
 * connection. A send goes from send_foreign_message through send_remote to request; at the other
 * end service_ready accepts, collects bytes and gives a whole frame to answer, which calls
 * SendMessageA. Both directions meet in wait_for: while it waits for a peer it keeps running
 * service_ready, so window procedures can run in the middle of a send and service_ready can
 * re-enter itself. Everything shares one bridge_state without a lock, so the calls belong on one
 * thread. Receiving, and finding other programs, needs open_program_bridge to have succeeded
 * first.
 */
#include "platform/user/program_bridge.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <map>
#include <memory>
#include <vector>

#include "platform/core/debug_output.h"
#include "platform/core/file_functions.h"
#include "platform/user/ime.h"
#include "platform/user/message_queue.h"
#include "platform/user/window_impl.h"

static_assert(std::endian::native == std::endian::little, "the bridge's frames are written in memory order");

namespace {

constexpr std::uint32_t frame_list = 1, frame_windows = 2, frame_send = 3, frame_result = 4;
// The u32 body length and the u32 kind. The length field counts the body alone, not these 8 bytes.
constexpr std::size_t header_bytes = 8;
// No block a paint program hands another comes near this; a larger length
// is a broken or hostile peer.
constexpr std::uint32_t max_body = 1u << 30;
// The part of a send body before its data: window, message, zero, wParam, lParam, dwData and
// cbData, 44 bytes in all. send_remote takes it off max_body so that the whole body stays within
// what check_frame accepts.
constexpr std::size_t send_fixed = 8 + 4 + 4 + 8 + 8 + 8 + 4;
// A program that does not list its windows within this time is skipped.
constexpr int list_timeout_ms = 1000;

using bytes = std::vector<unsigned char>;

struct foreign_window {
    bool stand_in = false;
    bool open = true;
    std::string title;
    window_proc proc;           // stand-ins
    std::string socket;         // other programs: their socket and window
    // The handle's value in the other process. It is only sent back there, never used as a pointer
    // here.
    std::uint64_t remote = 0;
};

// An accepted connection with the bytes of its one request so far. It is shared because
// service_ready walks a copy of the list while a nested call may drop entries from the original.
struct connection {
    int fd = -1;
    bytes in;
    bool busy = false;          // its request is being dispatched
    // Keeps a second drop_connection from closing the descriptor number again, which by then may
    // belong to another file.
    bool closed = false;
};

// listen_fd is -1 and path empty while the bridge is closed. Closing resets only these two and
// incoming; the handle tables stay, so handles given out earlier keep their meaning.
struct bridge_state {
    int listen_fd = -1;
    std::string path;
    std::vector<std::shared_ptr<connection>> incoming;
    std::map<HWND, foreign_window> foreign;
    std::vector<HWND> stand_ins;                          // creation order
    // Leads from (socket path, remote handle) back to our handle, so listing the same window twice
    // gives the same HWND.
    std::map<std::pair<std::string, std::uint64_t>, HWND> by_remote;
};

bridge_state& br()
{
    static auto* state = new bridge_state;  // handles stay valid to the end
    return *state;
}

void debug(const std::string& text) { OutputDebugStringA(("program bridge: " + text).c_str()); }

// --- frames ---------------------------------------------------------------

// Grows the buffer, then copies into the new room: g++ 12 at -O3 takes an
// insert of a few bytes after reserve() for an overflow of the old block.
void put(bytes& b, const void* value, std::size_t n)
{
    const std::size_t at = b.size();
    b.resize(at + n);
    std::memcpy(b.data() + at, value, n);
}
void put32(bytes& b, std::uint32_t v) { put(b, &v, 4); }
void put64(bytes& b, std::uint64_t v) { put(b, &v, 8); }

// A list request has an empty body and so becomes 8 bytes: length 0, then kind 1.
bytes frame(std::uint32_t kind, const bytes& body)
{
    bytes f;
    f.reserve(header_bytes + body.size());
    put32(f, std::uint32_t(body.size()));
    put32(f, kind);
    f.insert(f.end(), body.begin(), body.end());
    return f;
}

// Reads fields from a body, never past its end.
class reader {
public:
    // Keeps a pointer into the caller's buffer, which must outlive the reader and the pointers
    // span hands out.
    reader(const unsigned char* data, std::size_t size) : p_(data), left_(size) {}
    bool u32(std::uint32_t& v) { return take(&v, 4); }
    bool u64(std::uint64_t& v) { return take(&v, 8); }
    bool span(std::size_t n, const unsigned char*& at)
    {
        // Compares with what is left instead of adding n to the pointer first, so a huge length
        // from the peer cannot overflow it. On failure the position does not move.
        if (n > left_)
            return false;
        at = p_;
        p_ += n;
        left_ -= n;
        return true;
    }
    std::size_t left() const { return left_; }

private:
    bool take(void* v, std::size_t n)
    {
        const unsigned char* at = nullptr;
        if (!span(n, at))
            return false;
        // Fields may be misaligned: in a window list the first u64 starts at body offset 4. A
        // memcpy reads it all the same.
        std::memcpy(v, at, n);
        return true;
    }
    const unsigned char* p_;
    std::size_t left_;
};

enum class frame_state { partial, complete, bad };

// Whether the buffer holds one whole frame; a length over the limit is bad
// as soon as the header is in, before anything is allocated for it.
frame_state check_frame(const bytes& b, std::uint32_t& kind, std::uint32_t& length)
{
    if (b.size() < header_bytes)
        return frame_state::partial;
    std::memcpy(&length, b.data(), 4);
    std::memcpy(&kind, b.data() + 4, 4);
    if (length > max_body)
        return frame_state::bad;
    // With a length of 44 the frame is complete at 52 bytes and still partial at 51.
    return b.size() < header_bytes + length ? frame_state::partial : frame_state::complete;
}

// How many bytes the frame in the buffer still lacks (never reads past it).
std::size_t still_needed(const bytes& b)
{
    // The header is asked for first, since the length is unknown until it is in. With 3 bytes held
    // this gives 5; with a length of 10 and 12 bytes held the function gives 8 + 10 - 12 = 6. The
    // subtraction cannot wrap, because read_some takes no more than it is told here.
    if (b.size() < header_bytes)
        return header_bytes - b.size();
    std::uint32_t length = 0;
    std::memcpy(&length, b.data(), 4);
    return header_bytes + length - b.size();
}

// Reads what is there of the frame without blocking. False when the peer
// closed the connection or it failed.
bool read_some(int fd, bytes& b)
{
    for (;;) {
        // At most 64 KiB a turn, so the buffer grows with the bytes that arrive and not at once to
        // the length the header claims.
        std::size_t want = std::min<std::size_t>(still_needed(b), 1 << 16);
        // The frame is whole. Stopping here leaves later bytes in the socket, so b holds one frame
        // at most and request can take the rest after the header as the body.
        if (want == 0)
            return true;
        std::size_t old = b.size();
        b.resize(old + want);
        ssize_t n = ::recv(fd, b.data() + old, want, MSG_DONTWAIT);
        // Cuts off the room that was not filled; an error's -1 counts as 0 bytes.
        b.resize(old + std::size_t(std::max<ssize_t>(n, 0)));
        if (n > 0)
            continue;
        // Nothing more to read for now is not a failure: the partial frame stays in b and the next
        // call goes on from there.
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR))
            return true;
        return false;
    }
}

// The kernel supplies the peer's user id, so the peer cannot choose it. A failed query counts as
// another user.
bool same_user(int fd)
{
    ucred cred{};
    socklen_t size = sizeof cred;
    return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &size) == 0 && cred.uid == ::geteuid();
}

// --- the receiving side -----------------------------------------------------

bytes window_list()
{
    bytes body;
    std::vector<HWND> tops = platform::top_level_windows();
    put32(body, std::uint32_t(tops.size()));
    for (HWND top : tops) {
        // The handle travels as a plain number; a send frame brings it back as its target.
        put64(body, std::uint64_t(reinterpret_cast<std::uintptr_t>(top)));
        put32(body, std::uint32_t(top->text.size()));
        body.insert(body.end(), top->text.begin(), top->text.end());
    }
    return body;
}

// Declared early because the functions form a circle: answer replies through send_all, which may
// wait in wait_for, which runs service_ready and so answer again.
bool send_all(int fd, const bytes& b);

// Runs one whole request; false when it is malformed.
bool answer(connection& c, std::uint32_t kind, const unsigned char* body, std::size_t size, bool& delivered)
{
    if (kind == frame_list) {
        if (size != 0)
            return false;
        send_all(c.fd, frame(frame_windows, window_list()));
        return true;
    }
    // Kinds 2 and 4 are answers, so as requests they are refused like an unknown kind.
    if (kind != frame_send)
        return false;
    reader r(body, size);
    std::uint64_t window = 0, wparam = 0, lparam = 0, tag = 0;
    std::uint32_t message = 0, zero = 0, count = 0;
    const unsigned char* data = nullptr;
    // The data must fill the body exactly: a body of 47 bytes passes with count 3 (44 + 3) and
    // fails with 2 or 4. All of this is checked before any window sees the message.
    if (!r.u64(window) || !r.u32(message) || !r.u32(zero) || !r.u64(wparam) || !r.u64(lparam) || !r.u64(tag) ||
        !r.u32(count) || r.left() != count || !r.span(count, data))
        return false;
    if (message != WM_COPYDATA && (count != 0 || tag != 0))
        return false;
    HWND target = reinterpret_cast<HWND>(std::uintptr_t(window));
    LRESULT result = 0;
    // Only a living top-level window gets the message. Otherwise result stays 0 and the reply
    // still goes out, so the sender is not left waiting.
    if (IsWindow(target) && !GetParent(target)) {
        delivered = true;
        if (message == WM_COPYDATA) {
            COPYDATASTRUCT block;
            block.dwData = std::uintptr_t(tag);
            block.cbData = count;
            // Points into the request's buffer, which service_ready frees after the answer; a
            // window procedure that needs the bytes later must copy them.
            block.lpData = count ? const_cast<unsigned char*>(data) : nullptr;
            result = SendMessageA(target, WM_COPYDATA, 0, LPARAM(reinterpret_cast<std::intptr_t>(&block)));
        } else {
            result = SendMessageA(target, message, WPARAM(wparam), LPARAM(lparam));
        }
    }
    bytes reply;
    put64(reply, std::uint64_t(result));
    send_all(c.fd, frame(frame_result, reply));
    return true;
}

// c must not be an element of incoming itself, since the erase moves those; the callers walk a
// copy of the list. A second call for the same connection finds nothing to erase and stops at
// closed.
void drop_connection(const std::shared_ptr<connection>& c)
{
    auto& in = br().incoming;
    in.erase(std::remove(in.begin(), in.end(), c), in.end());
    if (c->closed)
        return;
    c->closed = true;
    // The backend lets go of the descriptor before it is closed, as its number can be reused at
    // once.
    if (platform::backend* b = platform::current_backend())
        b->watch_descriptor(c->fd, false);
    ::close(c->fd);
}

void accept_new()
{
    bridge_state& s = br();
    // Empties the queue of pending connections. The listening socket is non-blocking, so accept4
    // fails instead of waiting when none is left.
    for (;;) {
        int fd = ::accept4(s.listen_fd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0)
            return;
        if (!same_user(fd)) {
            debug("refused a connection from another user");
            ::close(fd);
            continue;
        }
        auto c = std::make_shared<connection>();
        c->fd = fd;
        // The backend does not watch the new descriptor yet; the next watch_program_bridge adds
        // it.
        s.incoming.push_back(c);
    }
}

// Reads and answers what is ready; true when a window got a message.
bool service_ready()
{
    bridge_state& s = br();
    if (s.listen_fd < 0)
        return false;
    accept_new();
    bool delivered = false;
    // A request's window procedure may send to other programs and so come
    // back here: iterate over a copy and skip connections being answered.
    auto list = s.incoming;
    for (const auto& c : list) {
        if (c->busy || c->closed)
            continue;
        bool open = read_some(c->fd, c->in);
        std::uint32_t kind = 0, length = 0;
        frame_state state = check_frame(c->in, kind, length);
        if (state == frame_state::complete) {
            // Set before the dispatch, so that a nested service_ready passes over this connection.
            c->busy = true;
            bytes request;
            // The request moves to a local buffer, which stays in place for as long as the window
            // procedure runs.
            request.swap(c->in);
            if (!answer(*c, kind, request.data() + header_bytes, length, delivered))
                debug("closed a connection with a malformed frame");
            drop_connection(c);
        } else if (state == frame_state::bad || !open) {
            // A peer that connects and leaves without sending a byte is dropped without a debug
            // line. A partial frame on an open connection reaches neither branch and waits for the
            // next call.
            if (state == frame_state::bad || !c->in.empty())
                debug("closed a connection with a malformed frame");
            drop_connection(c);
        }
    }
    return delivered;
}

// Waits until fd shows one of the events (or it fails), dispatching what
// other programs send meanwhile. timeout_ms < 0 waits without end. Returns
// fd's events, 0 when the time ran out.
short wait_for(int fd, short events, int timeout_ms)
{
    using clock = std::chrono::steady_clock;
    // For a negative timeout this is simply now; the checks below look at timeout_ms first and
    // then do not use it.
    auto end = clock::now() + std::chrono::milliseconds(std::max(timeout_ms, 0));
    for (;;) {
        bridge_state& s = br();
        // Built anew each round, because service_ready adds and drops connections. fd goes in
        // first, so fds[0] is its entry.
        std::vector<pollfd> fds;
        fds.push_back(pollfd{fd, events, 0});
        if (s.listen_fd >= 0)
            fds.push_back(pollfd{s.listen_fd, POLLIN, 0});
        // A busy connection would be reported as readable once its peer closes, yet service_ready
        // skips it, so polling it would make this loop spin.
        for (const auto& c : s.incoming)
            if (!c->busy)
                fds.push_back(pollfd{c->fd, POLLIN, 0});
        int wait = -1;
        // Only the time still left, so serving other programs does not push the deadline back.
        if (timeout_ms >= 0)
            wait = int(std::max<long long>(
                0, std::chrono::duration_cast<std::chrono::milliseconds>(end - clock::now()).count()));
        int n = ::poll(fds.data(), fds.size(), wait);
        if (n < 0 && errno != EINTR)
            return POLLERR;
        // fd's own events come first; whatever else is ready stays pending for a later call.
        if (fds[0].revents)
            return fds[0].revents;
        bool others = std::any_of(fds.begin() + 1, fds.end(), [](const pollfd& p) { return p.revents != 0; });
        if (others)
            service_ready();
        else if (n == 0 && timeout_ms >= 0 && clock::now() >= end)
            return 0;
    }
}

bool send_all(int fd, const bytes& b)
{
    std::size_t done = 0;
    while (done < b.size()) {
        // MSG_NOSIGNAL turns a vanished peer into an error return; without it the SIGPIPE could
        // end the program.
        ssize_t n = ::send(fd, b.data() + done, b.size() - done, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0) {
            done += std::size_t(n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            // The receiver is busy, perhaps sending to us: answer it meanwhile.
            short ev = wait_for(fd, POLLOUT, -1);
            if (ev & (POLLERR | POLLHUP | POLLNVAL))
                return false;
            continue;
        }
        return false;
    }
    return true;
}

// --- the sending side -------------------------------------------------------

int connect_to(const std::string& path)
{
    sockaddr_un addr{};
    // The path needs room for its terminating zero as well: with Linux's 108-byte sun_path the
    // longest that passes is 107 bytes.
    if (path.size() >= sizeof addr.sun_path)
        return -1;
    addr.sun_family = AF_UNIX;
    std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        if (errno == ECONNREFUSED)
            ::unlink(path.c_str());  // nobody listens: a program that crashed
        ::close(fd);
        return -1;
    }
    // Checked before anything is sent, so no message content reaches another user's process.
    if (!same_user(fd)) {
        debug("skipped a socket of another user: " + path);
        ::close(fd);
        return -1;
    }
    return fd;
}

// One request and its answer; false when the program is gone, does not
// answer in time or answers nonsense.
bool request(const std::string& path, std::uint32_t kind, const bytes& body, std::uint32_t answer_kind, bytes& answer,
             int timeout_ms)
{
    int fd = connect_to(path);
    if (fd < 0)
        return false;
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    // If this fails the loop is skipped, state stays partial and the request fails below.
    bool ok = send_all(fd, frame(kind, body));
    bytes in;
    std::uint32_t got_kind = 0, length = 0;
    frame_state state = frame_state::partial;
    while (ok) {
        // The limit holds for each wait, not for the whole exchange: with 1000 ms, a program that
        // sends a piece every 900 ms is still heard to the end.
        short ev = wait_for(fd, POLLIN, timeout_ms);
        if (ev == 0)
            break;
        ok = read_some(fd, in);
        state = check_frame(in, got_kind, length);
        if (state != frame_state::partial)
            break;
        // POLLHUP is not an error here. The receiver closes right after its answer, so bytes may
        // still be waiting, and read_some reports the end once they are used up.
        if (ev & (POLLERR | POLLNVAL))
            ok = false;
    }
    ::close(fd);
    if (state != frame_state::complete || got_kind != answer_kind)
        return false;
    answer.assign(in.begin() + header_bytes, in.end());
    return true;
}

std::vector<std::string> other_sockets()
{
    std::vector<std::string> found;
    bridge_state& s = br();
    if (s.path.empty())
        return found;
    std::string folder = s.path.substr(0, s.path.rfind('/'));
    if (DIR* d = ::opendir(folder.c_str())) {
        while (dirent* e = ::readdir(d)) {
            std::string name = e->d_name;
            // Our own socket is left out because EnumWindows adds this program's windows directly.
            // A file named just ".sock" fails the size test.
            if (name.size() > 5 && name.compare(name.size() - 5, 5, ".sock") == 0 && folder + "/" + name != s.path)
                found.push_back(folder + "/" + name);
        }
        ::closedir(d);
    }
    // readdir promises no order; sorting keeps the order of EnumWindows repeatable.
    std::sort(found.begin(), found.end(), file_name_less);
    return found;
}

HWND remote_handle(const std::string& socket, std::uint64_t remote, std::string title)
{
    bridge_state& s = br();
    auto key = std::make_pair(socket, remote);
    auto it = s.by_remote.find(key);
    HWND h = nullptr;
    if (it != s.by_remote.end()) {
        h = it->second;
    } else {
        // The new object serves as a unique address to hand out as a handle; the title and target
        // are kept in foreign.
        h = new window;
        s.by_remote[key] = h;
        foreign_window& f = s.foreign[h];
        f.socket = socket;
        f.remote = remote;
    }
    // Also runs for a known handle, so each listing refreshes the title that foreign_window_text
    // returns.
    s.foreign[h].title = std::move(title);
    return h;
}

void list_remote(const std::string& socket, std::vector<HWND>& out)
{
    bytes body;
    if (!request(socket, frame_list, {}, frame_windows, body, list_timeout_ms))
        return;
    reader r(body.data(), body.size());
    std::uint32_t count = 0;
    if (!r.u32(count))
        return;
    // Gathered apart from out, so that damage in a later entry leaves out untouched. The count is
    // not used to reserve memory: one that is too high just ends at the first failed read.
    std::vector<HWND> listed;
    for (std::uint32_t i = 0; i < count; ++i) {
        std::uint64_t window = 0;
        std::uint32_t length = 0;
        const unsigned char* title = nullptr;
        if (!r.u64(window) || !r.u32(length) || !r.span(length, title))
            return;  // a damaged list adds nothing
        listed.push_back(remote_handle(socket, window, std::string(reinterpret_cast<const char*>(title), length)));
    }
    out.insert(out.end(), listed.begin(), listed.end());
}

LRESULT send_remote(const foreign_window& f, UINT message, WPARAM wparam, LPARAM lparam)
{
    bytes body;
    put64(body, f.remote);
    put32(body, message);
    put32(body, 0);
    const COPYDATASTRUCT* block = nullptr;
    // For WM_COPYDATA lparam is an address in this process and means nothing in the other, so the
    // block's contents travel and both parameters go as 0. For other messages the parameters are
    // plain numbers, and a pointer in them does not carry over.
    if (message == WM_COPYDATA)
        block = reinterpret_cast<const COPYDATASTRUCT*>(lparam);
    put64(body, message == WM_COPYDATA ? 0 : std::uint64_t(wparam));
    put64(body, message == WM_COPYDATA ? 0 : std::uint64_t(lparam));
    put64(body, block ? std::uint64_t(block->dwData) : 0);
    std::uint32_t count = block && block->lpData ? block->cbData : 0;
    // The largest block is 1073741824 - 44 = 1073741780 bytes; a larger one is not sent.
    if (count > max_body - send_fixed)
        return 0;
    put32(body, count);
    if (count) {
        const auto* data = static_cast<const unsigned char*>(block->lpData);
        body.insert(body.end(), data, data + count);
    }
    bytes answer;
    std::uint64_t result = 0;
    // No time limit, since the other window procedure may take as long as it needs. A failure
    // gives 0, which the caller cannot tell from a real result of 0.
    if (!request(f.socket, frame_send, body, frame_result, answer, -1) || answer.size() != 8)
        return 0;
    std::memcpy(&result, answer.data(), 8);
    return LRESULT(result);
}

bool safe_folder(const std::string& folder)
{
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
        debug("cannot make the folder " + folder);
        return false;
    }
    struct stat st{};
    // lstat does not follow a symbolic link, so a link in the folder's place fails the directory
    // test.
    if (::lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid()) {
        debug("the folder " + folder + " is not this user's own");
        return false;
    }
    // Narrows a folder that was already there: 0755 has the bits 055 set for group and others and
    // becomes 0700.
    if ((st.st_mode & 077) != 0 && ::chmod(folder.c_str(), 0700) != 0)
        return false;
    return true;
}

}  // namespace

BOOL EnumWindows(WNDENUMPROC proc, LPARAM lparam)
{
    if (!proc)
        return FALSE;
    // All handles are gathered before the first call of proc, so proc may open or close windows
    // without upsetting the loop. A window it closes can still be passed to it afterwards.
    std::vector<HWND> all = platform::top_level_windows();
    for (HWND h : br().stand_ins)
        if (br().foreign[h].open)
            all.push_back(h);
    // Asking other programs goes through wait_for, so messages may reach our own windows before
    // proc is first called.
    for (const std::string& socket : other_sockets())
        list_remote(socket, all);
    for (HWND h : all)
        if (!proc(h, lparam))
            break;
    return TRUE;
}

namespace platform {

std::string default_bridge_folder()
{
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    struct stat st{};
    if (runtime && *runtime == '/' && ::stat(runtime, &st) == 0 && S_ISDIR(st.st_mode))
        return std::string(runtime) + "/fubopaint";
    const char* tmp = std::getenv("TMPDIR");
    // The temporary folder may be shared between users, so the user id goes into the name.
    // Programs find each other only if they arrive at the same folder.
    std::string base = tmp && *tmp == '/' ? tmp : "/tmp";
    return base + "/fubopaint-" + std::to_string(::geteuid());
}

bool open_program_bridge(const std::string& folder_in)
{
    // Opening again starts from a closed bridge, so there is one listening socket at most. If a
    // later step fails, the earlier socket is gone too.
    close_program_bridge();
    std::string folder = folder_in.empty() ? default_bridge_folder() : folder_in;
    if (!safe_folder(folder))
        return false;
    std::string path = folder + "/" + std::to_string(::getpid()) + ".sock";
    sockaddr_un addr{};
    if (path.size() >= sizeof addr.sun_path) {
        debug("the socket path is too long: " + path);
        return false;
    }
    addr.sun_family = AF_UNIX;
    std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    ::unlink(path.c_str());  // left by an earlier program with our process id
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(fd, 16) != 0) {
        debug("cannot listen on " + path);
        ::close(fd);
        return false;
    }
    // Stored only once listen has succeeded, so a listen_fd of 0 or more goes with a valid path.
    br().listen_fd = fd;
    br().path = path;
    return true;
}

void close_program_bridge()
{
    bridge_state& s = br();
    for (const auto& c : std::vector<std::shared_ptr<connection>>(s.incoming))
        drop_connection(c);
    if (s.listen_fd >= 0) {
        if (backend* b = current_backend())
            b->watch_descriptor(s.listen_fd, false);
        ::close(s.listen_fd);
        ::unlink(s.path.c_str());
    }
    s.listen_fd = -1;
    s.path.clear();
}

std::string program_bridge_socket() { return br().path; }

bool service_program_bridge() { return br().listen_fd >= 0 && service_ready(); }

bool wait_program_bridge(int ms)
{
    bridge_state& s = br();
    if (s.listen_fd < 0)
        return false;
    // One poll and no loop: a connection that brings only part of a frame also ends the wait
    // early, with false.
    std::vector<pollfd> fds{pollfd{s.listen_fd, POLLIN, 0}};
    for (const auto& c : s.incoming)
        if (!c->busy)
            fds.push_back(pollfd{c->fd, POLLIN, 0});
    ::poll(fds.data(), fds.size(), ms);
    return service_ready();
}

void watch_program_bridge()
{
    backend* b = current_backend();
    bridge_state& s = br();
    if (!b || s.listen_fd < 0)
        return;
    // Covers the connections there are now; those accepted later need another call.
    b->watch_descriptor(s.listen_fd, true);
    for (const auto& c : s.incoming)
        if (!c->busy)
            b->watch_descriptor(c->fd, true);
}

bool is_foreign_window(HWND hwnd) { return hwnd && br().foreign.count(hwnd) != 0; }

LRESULT send_foreign_message(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam)
{
    auto it = br().foreign.find(hwnd);
    if (it == br().foreign.end() || !it->second.open)
        return 0;
    if (it->second.stand_in) {
        window_proc proc = it->second.proc;  // the handler may close its window
        return proc ? proc(hwnd, message, wparam, lparam) : 0;
    }
    foreign_window copy = it->second;  // nested sends may add handles
    return send_remote(copy, message, wparam, lparam);
}

int foreign_window_text(HWND hwnd, char* buffer, int size)
{
    auto it = br().foreign.find(hwnd);
    if (it == br().foreign.end() || !buffer || size <= 0)
        return 0;
    const std::string& title = it->second.title;
    // size includes the terminating zero: the title "Paint" in a buffer of 4 gives "Pai" and
    // returns 3.
    int n = std::min(int(title.size()), size - 1);
    std::memcpy(buffer, title.data(), std::size_t(n));
    buffer[n] = 0;
    return n;
}

HWND external_window(const std::string& title, window_proc proc)
{
    HWND h = new window;
    foreign_window& f = br().foreign[h];
    f.stand_in = true;
    f.title = title;
    f.proc = std::move(proc);
    br().stand_ins.push_back(h);
    return h;
}

void close_external_window(HWND hwnd)
{
    auto it = br().foreign.find(hwnd);
    if (it != br().foreign.end() && it->second.stand_in) {
        // The handle stays in stand_ins, and EnumWindows skips it by this flag.
        it->second.open = false;
        it->second.proc = nullptr;
    }
}

void reset_external_windows()
{
    for (HWND h : br().stand_ins)
        close_external_window(h);
    br().stand_ins.clear();
}

LRESULT copy_data(HWND target, std::uintptr_t tag, const void* data, std::size_t size)
{
    COPYDATASTRUCT block;
    block.dwData = tag;
    // size has to fit in a DWORD, the type of cbData.
    block.cbData = DWORD(size);
    block.lpData = size ? const_cast<void*>(data) : nullptr;
    return SendMessageA(target, WM_COPYDATA, 0, LPARAM(reinterpret_cast<std::intptr_t>(&block)));
}

}  // namespace platform
