// Messages between programs: stand-ins in the enumeration, and the socket
// bridge with a peer program run as a second process.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "platform/backend/headless/headless_backend.h"
#include "platform/user/message_queue.h"
#include "platform/user/program_bridge.h"
#include "support/temp_dir.h"

extern char** environ;

namespace {

// Shared between collect and all_windows, since the callback gets no other place to store handles.
// It is cleared before each enumeration, so results of an earlier call don't leak into the next.
std::vector<HWND> enumerated;
BOOL collect(HWND h, LPARAM)
{
    // Returning TRUE keeps EnumWindows going; FALSE would end the list at the first window.
    enumerated.push_back(h);
    return TRUE;
}

std::vector<HWND> all_windows()
{
    enumerated.clear();
    EnumWindows(collect, 0);
    return enumerated;
}

std::string title_of(HWND h)
{
    char buffer[256];
    // The count leaves out the terminator, so a 256-byte buffer yields at most 255 characters, and
    // a count of 0 gives an empty string.
    int n = GetWindowTextA(h, buffer, sizeof buffer);
    return std::string(buffer, std::size_t(n));
}

// Scans the whole enumeration and keeps the last match, so with duplicate titles the later window
// wins. Returns null when no title matches.
HWND find_titled(const std::string& title)
{
    HWND last = nullptr;
    for (HWND h : all_windows())
        if (title_of(h) == title)
            last = h;
    return last;
}

// One logged delivery. For WM_COPYDATA the tag is dwData and data is a copy of the block, taken
// because the log is read after the handler has returned. Private messages leave tag 0 and data
// empty.
struct received {
    UINT message;
    std::uintptr_t tag;
    std::vector<unsigned char> data;
    bool has_pointer;
};

class BridgeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        screen.install();
        platform::reset_message_queue();
    }
    // Runs while the fixture's members still exist, which matters because the window procedures
    // capture this and write to log. The bridge closes first, so no peer can reach a window that
    // is about to be destroyed.
    void TearDown() override
    {
        platform::close_program_bridge();
        platform::reset_external_windows();
        for (HWND w : platform::top_level_windows())
            DestroyWindow(w);
        platform::reset_message_queue();
    }

    // A top-level window of this program that logs private messages and
    // WM_COPYDATA blocks and answers them with 1 (0x9B06 with 41).
    HWND make_window(const std::string& title)
    {
        window_create c;
        c.bounds = RECT{0, 0, 50, 50};
        c.title = title;
        c.proc = [this](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
            if (m == WM_COPYDATA) {
                auto* block = reinterpret_cast<const COPYDATASTRUCT*>(l);
                // A null lpData with cbData 0 forms an empty range, so an empty block logs no
                // bytes. has_pointer then records whether the pointer itself was null.
                const auto* p = static_cast<const unsigned char*>(block->lpData);
                log.push_back(received{m, block->dwData, std::vector<unsigned char>(p, p + block->cbData),
                                       block->lpData != nullptr});
                return 1;
            }
            // Covers 0x9B00 to 0x9BFF. Other messages fall through to DefWindowProcA and leave no
            // log entry, so tests can compare exact log sizes.
            if (m >= 0x9B00 && m < 0x9C00) {
                log.push_back(received{m, 0, {}, false});
                return m == 0x9B06 ? 41 : 1;
            }
            return DefWindowProcA(h, m, w, l);
        };
        return create_window(c);
    }

    platform::headless_backend screen;
    std::vector<received> log;
};

TEST_F(BridgeTest, StandIns_FollowOwnWindowsAndTakeMessagesUntilClosed)
{
    HWND own = make_window("own");
    std::vector<std::pair<UINT, LRESULT>> got;
    auto stand_in = [&](const std::string& title, LRESULT answer) {
        return platform::external_window(title, [&got, answer](HWND, UINT m, WPARAM, LPARAM) -> LRESULT {
            got.emplace_back(m, answer);
            return answer;
        });
    };
    HWND first = stand_in("first", 5);
    HWND second = stand_in(std::string(300, 'x'), 6);
    EXPECT_EQ(all_windows(), (std::vector<HWND>{own, first, second}));
    EXPECT_FALSE(IsWindow(first));
    EXPECT_TRUE(platform::is_foreign_window(first));
    EXPECT_EQ(title_of(first), "first");
    EXPECT_EQ(title_of(second), std::string(255, 'x'));  // cut to the buffer

    EXPECT_EQ(SendMessageA(second, 0x9B03, 0, 0), 6);
    platform::close_external_window(second);
    EXPECT_EQ(SendMessageA(second, 0x9B03, 0, 0), 0);  // lost
    EXPECT_EQ(all_windows(), (std::vector<HWND>{own, first}));
    EXPECT_EQ(got, (std::vector<std::pair<UINT, LRESULT>>{{0x9B03, 6}}));
}

TEST_F(BridgeTest, CopyData_DeliversTheBlockAsSent)
{
    HWND own = make_window("own");
    const unsigned char bytes[] = {1, 2, 3, 4, 5};
    EXPECT_EQ(platform::copy_data(own, 9, bytes, sizeof bytes), 1);
    EXPECT_EQ(platform::copy_data(own, 0, nullptr, 0), 1);
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].tag, 9u);
    EXPECT_EQ(log[0].data, std::vector<unsigned char>(bytes, bytes + 5));
    EXPECT_TRUE(log[0].has_pointer);
    EXPECT_TRUE(log[1].data.empty());
    EXPECT_FALSE(log[1].has_pointer);
}

TEST_F(BridgeTest, Folder_MustBeThisUsersOwnAndPrivate)
{
    test::temp_dir dir;
    ::mkdir(dir.file("open").c_str(), 0755);
    ::mkdir(dir.file("real").c_str(), 0700);
    ::symlink(dir.file("real").c_str(), dir.file("link").c_str());
    ::mkdir(dir.file("others").c_str(), 0700);
    // Changing the owner normally needs privilege. Where it fails, the folder still belongs to
    // this user and must open, hence the !can_chown expectation in the table below.
    bool can_chown = ::chown(dir.file("others").c_str(), 65534, 65534) == 0;
    struct {
        const char* name;
        // "new" does not exist yet and has to be created, and "open" starts at 0755 and must end
        // up 0700. "link" is refused although the folder it points to would be acceptable on its
        // own.
        bool opens;
    } cases[] = {{"new", true}, {"open", true}, {"link", false}, {"others", !can_chown}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string folder = dir.file(c.name);
        EXPECT_EQ(platform::open_program_bridge(folder), c.opens);
        if (!c.opens)
            continue;
        struct stat st{};
        ASSERT_EQ(::stat(folder.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0700u);
        EXPECT_EQ(platform::program_bridge_socket(), folder + "/" + std::to_string(::getpid()) + ".sock");
        platform::close_program_bridge();
        // Closing must also remove the socket file, which is named after the process id.
        EXPECT_NE(::access((folder + "/" + std::to_string(::getpid()) + ".sock").c_str(), F_OK), 0);
    }
}

// A peer program on the bridge, ended with the test.
class peer {
public:
    peer(const std::string& folder, const std::string& mode, const std::string& title)
    {
        int fds[2];
        // Close-on-exec keeps both pipe ends out of the peer, apart from the copy that adddup2
        // places on its standard output. If the pipe fails, pid_ and out_ stay -1 and line()
        // returns empty, as poll ignores a negative descriptor.
        if (::pipe2(fds, O_CLOEXEC) != 0)
            return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
        std::vector<std::string> args{FP_BRIDGE_PEER, folder, mode, title};
        std::vector<char*> argv;
        // The pointers refer into the strings of args, which must therefore stay alive and
        // unchanged until posix_spawn returns.
        for (std::string& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        if (posix_spawn(&pid_, FP_BRIDGE_PEER, &actions, nullptr, argv.data(), environ) != 0)
            pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        ::close(fds[1]);
        out_ = fds[0];
    }
    ~peer()
    {
        // The guard matters: kill with -1 would signal every process this user may signal. After
        // SIGKILL the waitpid reaps the child, so no zombie outlasts the test.
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        if (out_ >= 0)
            ::close(out_);
    }
    pid_t pid() const { return pid_; }
    // Waits up to ms for a line of its output; empty when none came.
    std::string line(int ms = 5000)
    {
        std::string text;
        char c = 0;
        pollfd p{out_, POLLIN, 0};
        // The limit applies to the wait for each byte, and end of file stops the loop too. With ms
        // 0 only output already in the pipe is taken, which lets a test prove that a line was
        // written earlier.
        while (::poll(&p, 1, ms) == 1 && ::read(out_, &c, 1) == 1 && c != '\n')
            text += c;
        return text;
    }
    // Its exit status once it ended by itself within ms; -1 otherwise.
    int wait_exit(int ms)
    {
        auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (std::chrono::steady_clock::now() < end) {
            int status = 0;
            if (::waitpid(pid_, &status, WNOHANG) == pid_) {
                // The child is reaped here, so its id may be reused; clearing it stops the
                // destructor from signalling an unrelated process.
                pid_ = -1;
                return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            }
            // Serves the bridge between checks instead of just sleeping, since the peer may be
            // waiting for our window to answer before it can exit.
            platform::wait_program_bridge(20);
        }
        return -1;
    }

private:
    pid_t pid_ = -1;
    int out_ = -1;
};

class PeerTest : public BridgeTest {
protected:
    void SetUp() override
    {
        BridgeTest::SetUp();
        ASSERT_TRUE(platform::open_program_bridge(dir.path() + "/bridge"));
    }
    test::temp_dir dir;
};

TEST_F(PeerTest, Recorder_FoundByTitleAndSendReturnsAfterItHandledTheMessage)
{
    HWND own = make_window("bridge test");
    peer recorder(dir.path() + "/bridge", "recorder", "bridge test");
    ASSERT_EQ(recorder.line(), "ready");
    HWND found = find_titled("FuboPaintRecorder");
    ASSERT_NE(found, nullptr);
    EXPECT_TRUE(platform::is_foreign_window(found));
    EXPECT_EQ(all_windows().front(), own);

    EXPECT_EQ(SendMessageA(found, 0x9B03, 0, 0), 0x5A);
    EXPECT_EQ(recorder.line(0), "9B03");  // already written when the send returned

    // The peer sends back while we wait for it: no deadlock.
    EXPECT_EQ(SendMessageA(found, 0x9B05, 0, 0), 42);
    // The log is checked directly after the send, so our window handled 0x9B06 while SendMessageA
    // was still waiting for its own answer.
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].message, 0x9B06u);
}

TEST_F(PeerTest, Recorder_KilledWhileWeWaitEndsTheWaitWithZero)
{
    peer recorder(dir.path() + "/bridge", "recorder", "");
    ASSERT_EQ(recorder.line(), "ready");
    HWND found = find_titled("FuboPaintRecorder");
    ASSERT_NE(found, nullptr);
    // The pid is copied into the thread, and the 200 ms give the main thread time to be inside the
    // send when the peer dies. The killed child remains unreaped until the peer object is
    // destroyed, so its id cannot be reused meanwhile.
    std::thread killer([pid = recorder.pid()] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        ::kill(pid, SIGKILL);
    });
    EXPECT_EQ(SendMessageA(found, 0x9B04, 0, 0), 0);
    // Must be reached before killer goes out of scope, because destroying a joinable std::thread
    // terminates the program.
    killer.join();
    EXPECT_EQ(SendMessageA(found, 0x9B03, 0, 0), 0);  // the handle is stale now
    EXPECT_EQ(find_titled("FuboPaintRecorder"), nullptr);
}

TEST_F(PeerTest, Sender_MessageAndImageBlockReachOurWindow)
{
    make_window("bridge test");
    peer sender(dir.path() + "/bridge", "sender", "bridge test");
    EXPECT_EQ(sender.wait_exit(5000), 0);
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].message, 0x9B01u);
    EXPECT_EQ(log[1].message, WM_COPYDATA);
    EXPECT_EQ(log[1].tag, 7u);
    // A 272-byte lead, then 3 by 2 pixels of 4 bytes, 24 in all, which makes 296. The pixel bytes
    // count up from 0 to 23, so the loop below notices lost or reordered data.
    ASSERT_EQ(log[1].data.size(), 272u + 3 * 2 * 4);
    std::int32_t width = 0, height = 0;
    std::memcpy(&width, log[1].data.data() + 4, 4);
    std::memcpy(&height, log[1].data.data() + 8, 4);
    EXPECT_EQ(width, 3);
    EXPECT_EQ(height, 2);
    for (std::size_t i = 272; i < log[1].data.size(); ++i)
        EXPECT_EQ(log[1].data[i], i - 272);
}

// A connection from another user is closed unanswered (end of file or a
// reset), even where the
// folder and socket would let that user in.
TEST_F(PeerTest, AnotherUsersConnectionIsRefused)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to act as another user";
    make_window("bridge test");
    std::string path = platform::program_bridge_socket();
    ::chmod(dir.path().c_str(), 0711);
    ::chmod((dir.path() + "/bridge").c_str(), 0711);
    ::chmod(path.c_str(), 0777);
    // The child leaves through _exit on every path, so it never runs the test framework's or the
    // fixture's cleanup. Codes 10, 11 and 12 tell apart a failed identity change, a failed
    // connect, and an answer or timeout. The group is changed first, as that is no longer
    // permitted once root is given up.
    pid_t child = ::fork();
    if (child == 0) {
        // As nobody: ask for the window list; exit 0 when no byte comes back.
        if (::setgid(65534) != 0 || ::setuid(65534) != 0)
            ::_exit(10);
        int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
        if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0)
            ::_exit(11);
        // A bare header: body length 0, then kind 1, the window list.
        const std::uint32_t list[2] = {0, 1};
        (void)!::send(fd, list, sizeof list, MSG_NOSIGNAL);  // may meet a closed socket
        char answer[64];
        pollfd p{fd, POLLIN, 0};
        ::_exit(::poll(&p, 1, 3000) == 1 && ::read(fd, answer, sizeof answer) <= 0 ? 0 : 12);
    }
    int status = -1;
    // Five seconds outlast the child's own 3-second poll, so a child that gets no reaction can
    // still report 12 itself.
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (::waitpid(child, &status, WNOHANG) == 0 && std::chrono::steady_clock::now() < end)
        platform::wait_program_bridge(20);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_TRUE(log.empty());
}

// Raw frames written to our own socket, as a program in another language
// would write them.
struct frame_bytes {
    std::vector<unsigned char> b;
    frame_bytes& u32(std::uint32_t v) { return put(&v, 4); }
    frame_bytes& u64(std::uint64_t v) { return put(&v, 8); }
    frame_bytes& raw(std::size_t n, unsigned char value)
    {
        b.insert(b.end(), n, value);
        return *this;
    }
    // Appends the value's bytes as they lie in memory, so integers go out in host byte order.
    // Returning the object lets a frame be written as one chain of fields.
    frame_bytes& put(const void* p, std::size_t n)
    {
        const auto* c = static_cast<const unsigned char*>(p);
        b.insert(b.end(), c, c + n);
        return *this;
    }
};

// Builds a kind 3 frame: a header of length and kind, then 44 fixed bytes and the data. Four data
// bytes give a body of 48 and a frame of 56. The count is separate from data_bytes so that a test
// can make the two disagree, while the header length stays true to the body.
frame_bytes send_frame(HWND target, UINT message, std::uint64_t tag, std::uint32_t count, std::size_t data_bytes)
{
    frame_bytes body;
    body.u64(std::uint64_t(reinterpret_cast<std::uintptr_t>(target))).u32(message).u32(0).u64(0).u64(0).u64(tag);
    body.u32(count).raw(data_bytes, 0xAB);
    frame_bytes f;
    f.u32(std::uint32_t(body.b.size())).u32(3).put(body.b.data(), body.b.size());
    return f;
}

TEST_F(PeerTest, RawFrames_OnlyWholeWellFormedFramesDeliver)
{
    HWND own = make_window("bridge test");
    frame_bytes cut = send_frame(own, 0x9B01, 0, 0, 0);
    // The header still says 44 but only 40 body bytes follow.
    cut.b.resize(cut.b.size() - 4);  // the length promises more than follows
    frame_bytes huge;
    huge.u32(0x40000001u).u32(3);
    frame_bytes unknown;
    unknown.u32(0).u32(9);
    frame_bytes short_list;
    short_list.u32(1).u32(1).raw(1, 0);
    struct {
        const char* name;
        frame_bytes frame;
        bool delivers;
    } cases[] = {
        {"well-formed block", send_frame(own, WM_COPYDATA, 3, 4, 4), true},
        {"length beyond what follows", cut, false},
        {"length over the limit", huge, false},
        {"unknown kind", unknown, false},
        {"list with a body", short_list, false},
        {"block count short of the bytes", send_frame(own, WM_COPYDATA, 0, 3, 4), false},
        {"block count beyond the bytes", send_frame(own, WM_COPYDATA, 0, 5, 4), false},
        {"data on a private message", send_frame(own, 0x9B01, 0, 2, 2), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        log.clear();
        int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        std::string path = platform::program_bridge_socket();
        std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
        ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
        ASSERT_EQ(::write(fd, c.frame.b.data(), c.frame.b.size()), ssize_t(c.frame.b.size()));
        // Frames of 8 bytes are a header alone and keep the connection open for writing, so the
        // bridge has to refuse them on length or kind without waiting for a body or end of file.
        if (c.frame.b.size() > 8 && !c.delivers)
            ::shutdown(fd, SHUT_WR);  // the sender is done: what is missing never comes
        // Ten turns let the bridge accept the connection, read the frame and answer before the log
        // is checked; a refused frame needs them as well, to show that nothing arrives late.
        for (int i = 0; i < 10; ++i)
            platform::wait_program_bridge(20);
        EXPECT_EQ(log.size(), c.delivers ? 1u : 0u);
        // The bridge answers a good frame and closes the connection either way.
        std::vector<unsigned char> answer(64);
        pollfd p{fd, POLLIN, 0};
        ASSERT_EQ(::poll(&p, 1, 2000), 1);
        ssize_t n = ::read(fd, answer.data(), answer.size());
        // A good frame is answered with an 8-byte header and an 8-byte result. For a refused one,
        // 0 means end of file with no answer before it.
        EXPECT_EQ(n, c.delivers ? 16 : 0);
        if (c.delivers) {
            // Byte 4 begins the kind field and byte 8 the result; checking a single byte of each
            // relies on little-endian order.
            EXPECT_EQ(answer[4], 4);  // a result frame
            EXPECT_EQ(answer[8], 1);  // what the window answered
            EXPECT_EQ(log[0].data, std::vector<unsigned char>(4, 0xAB));
        }
        ::close(fd);
    }
}

}  // namespace
