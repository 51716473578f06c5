#include "platform/user/clipboard.h"

#include <map>
#include <string>

#include "platform/user/message_queue.h"

namespace {

struct clipboard_state {
    bool open = false;
    HWND opener = nullptr;
    HWND owner = nullptr;
    std::map<UINT, HGLOBAL> formats;   // null: delayed
    std::map<std::string, UINT> registered;
};

clipboard_state& cb()
{
    static auto* state = new clipboard_state;   // outlives every static destructor
    return *state;
}

void free_all()
{
    for (auto& [format, block] : cb().formats)
        if (block)
            GlobalFree(block);
    cb().formats.clear();
}

}  // namespace

BOOL OpenClipboard(HWND owner)
{
    clipboard_state& s = cb();
    if (s.open)
        return FALSE;
    s.open = true;
    s.opener = owner;
    return TRUE;
}

BOOL CloseClipboard()
{
    clipboard_state& s = cb();
    if (!s.open)
        return FALSE;
    s.open = false;
    s.opener = nullptr;
    return TRUE;
}

BOOL EmptyClipboard()
{
    clipboard_state& s = cb();
    if (!s.open)
        return FALSE;
    HWND previous = s.owner;
    free_all();
    s.owner = s.opener;
    if (previous && IsWindow(previous))
        SendMessageA(previous, WM_DESTROYCLIPBOARD, 0, 0);
    return TRUE;
}

HANDLE SetClipboardData(UINT format, HANDLE data)
{
    clipboard_state& s = cb();
    // The owner rendering a delayed format may set data without opening.
    if (!s.open && !data)
        return nullptr;
    auto* block = static_cast<HGLOBAL>(data);
    auto it = s.formats.find(format);
    if (it != s.formats.end() && it->second && it->second != block)
        GlobalFree(it->second);
    s.formats[format] = block;
    return data;
}

HANDLE GetClipboardData(UINT format)
{
    clipboard_state& s = cb();
    if (!s.open)
        return nullptr;
    auto it = s.formats.find(format);
    if (it == s.formats.end())
        return nullptr;
    if (!it->second && IsWindow(s.owner)) {
        SendMessageA(s.owner, WM_RENDERFORMAT, format, 0);
        it = s.formats.find(format);
        if (it == s.formats.end())
            return nullptr;
    }
    return it->second;
}

BOOL IsClipboardFormatAvailable(UINT format) { return cb().formats.count(format) != 0; }

HWND GetClipboardOwner() { return IsWindow(cb().owner) ? cb().owner : nullptr; }

UINT RegisterClipboardFormatA(const char* name)
{
    if (!name || !*name)
        return 0;
    auto& reg = cb().registered;
    auto it = reg.find(name);
    if (it != reg.end())
        return it->second;
    UINT id = 0xC000 + UINT(reg.size());
    reg[name] = id;
    return id;
}

namespace platform {

void reset_clipboard()
{
    free_all();
    clipboard_state& s = cb();
    s.open = false;
    s.opener = nullptr;
    s.owner = nullptr;
}

void clipboard_owner_closing(HWND owner)
{
    clipboard_state& s = cb();
    if (s.owner != owner)
        return;
    bool owes = false;
    for (auto& [format, block] : s.formats)
        owes = owes || !block;
    if (owes)
        SendMessageA(owner, WM_RENDERALLFORMATS, 0, 0);
    // Whatever is still not rendered is gone with its owner.
    for (auto it = s.formats.begin(); it != s.formats.end();)
        it = it->second ? std::next(it) : s.formats.erase(it);
    s.owner = nullptr;
}

}  // namespace platform
