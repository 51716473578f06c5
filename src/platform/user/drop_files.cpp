/*
 * Turns dropped paths into a WM_DROPFILES message and keeps the record behind its handle until the
 * receiver frees it. Both entry points work out a screen point and end in post_drop, which picks
 * the receiver, fills and registers a record, and posts its pointer as wParam. The query calls
 * check the handle against that registry before reading it, and DragFinish removes and deletes it.
 */
#include "platform/user/drop_files.h"

#include <algorithm>
#include <cstring>
#include <unordered_set>

#include "platform/user/message_queue.h"
#include "platform/user/window_impl.h"

struct drop_record {
    std::vector<std::string> paths;
    POINT point;        // client coordinates of the receiving window
    bool inside = true;
};

namespace {

std::unordered_set<HDROP>& drops()
{
    static auto* all = new std::unordered_set<HDROP>;
    return *all;
}

// Looks the pointer value up without reading through it, so null and unregistered handles are
// turned away.
bool valid(HDROP drop) { return drop && drops().count(drop) != 0; }

HWND accepting(HWND hwnd)
{
    while (IsWindow(hwnd) && !hwnd->accept_files)
        hwnd = hwnd->parent;
    return IsWindow(hwnd) ? hwnd : nullptr;
}

bool post_drop(HWND target, POINT screen, const std::vector<std::string>& paths)
{
    HWND receiver = accepting(target);
    if (!receiver || paths.empty())
        return false;
    auto* drop = new drop_record;
    drop->paths = paths;
    drop->point = screen;
    ScreenToClient(receiver, &drop->point);
    // The right and bottom edges lie outside: in a client area 100 wide, x = 99 is inside and x =
    // 100 is not.
    drop->inside = drop->point.x >= 0 && drop->point.y >= 0 && drop->point.x < receiver->width() &&
                   drop->point.y < receiver->height();
    drops().insert(drop);
    PostMessageA(receiver, WM_DROPFILES, WPARAM(reinterpret_cast<std::uintptr_t>(drop)), 0);
    return true;
}

}  // namespace

void DragAcceptFiles(HWND hwnd, BOOL accept)
{
    if (IsWindow(hwnd))
        hwnd->accept_files = accept != FALSE;
}

UINT DragQueryFileA(HDROP drop, UINT index, char* buffer, UINT size)
{
    if (!valid(drop))
        return 0;
    if (index == 0xFFFFFFFFu)
        return UINT(drop->paths.size());
    if (index >= drop->paths.size())
        return 0;
    const std::string& path = drop->paths[index];
    if (!buffer)
        return UINT(path.size());
    if (size == 0)
        return 0;
    // The zero size was turned away above because size - 1 would wrap. With size 10, a 12-byte
    // path gives 9 bytes and the terminating zero at buffer[9].
    std::size_t n = std::min<std::size_t>(path.size(), size - 1);
    std::memcpy(buffer, path.data(), n);
    buffer[n] = 0;
    return UINT(n);
}

BOOL DragQueryPoint(HDROP drop, POINT* point)
{
    if (!valid(drop) || !point)
        return FALSE;
    *point = drop->point;
    // The point is filled in even when the answer is FALSE.
    return drop->inside ? TRUE : FALSE;
}

void DragFinish(HDROP drop)
{
    if (valid(drop)) {
        drops().erase(drop);
        delete drop;
    }
}

namespace platform {

bool drop_files_at(surface_id surface, int x, int y, const std::vector<std::string>& paths)
{
    HWND top = window_of_surface(surface);
    if (!top)
        return false;
    const POINT at = surface_to_client(top, x, y);
    HWND target = hit_test(top, at.x, at.y);
    POINT screen{top->rect.left + at.x, top->rect.top + at.y};
    return post_drop(target ? target : top, screen, paths);
}

bool drop_files(HWND hwnd, const std::vector<std::string>& paths, POINT client)
{
    if (!IsWindow(hwnd))
        return false;
    POINT screen = client;
    ClientToScreen(hwnd, &screen);
    return post_drop(hwnd, screen, paths);
}

int open_drops() { return int(drops().size()); }

}  // namespace platform
