#include "platform/user/clipboard.h"

#include <cstring>
#include <map>
#include <string>

#include "platform/backend/backend.h"
#include "platform/imaging/cx_image.h"
#include "platform/user/clipboard_images.h"
#include "platform/user/message_queue.h"

namespace {

struct clipboard_state {
    bool open = false;
    HWND opener = nullptr;
    HWND owner = nullptr;
    std::map<UINT, HGLOBAL> formats;   // null: delayed
    std::map<std::string, UINT> registered;
    // Emptied during the current opening: closing offers the new contents
    // to the desktop.
    bool emptied = false;
    // Our contents are the desktop's clipboard.
    bool published = false;
    // The formats hold a copy of another program's offer, made at this
    // count of owner changes.
    bool foreign_copy = false;
    unsigned foreign_change = 0;
};

clipboard_state& cb()
{
    static auto* state = new clipboard_state;   // outlives every static destructor
    return *state;
}

platform::system_clipboard* desktop_clipboard()
{
    platform::backend* b = platform::current_backend();
    return b ? b->clipboard() : nullptr;
}

void free_all()
{
    for (auto& [format, block] : cb().formats)
        if (block)
            GlobalFree(block);
    cb().formats.clear();
    cb().foreign_copy = false;
}

// Follows the desktop: when another program took the clipboard from us,
// our contents go and their owner hears of it, as when another program
// empties the clipboard; a copy of a foreign offer goes when the owner
// changes again.
void follow_desktop()
{
    clipboard_state& s = cb();
    platform::system_clipboard* desk = desktop_clipboard();
    if (!desk || s.open)
        return;
    if (s.published && !desk->owned()) {
        s.published = false;
        HWND previous = s.owner;
        free_all();
        s.owner = nullptr;
        if (previous && IsWindow(previous))
            SendMessageA(previous, WM_DESTROYCLIPBOARD, 0, 0);
    }
    if (s.foreign_copy && desk->change_count() != s.foreign_change)
        free_all();
}

bool desktop_offers_image(platform::system_clipboard* desk)
{
    for (const std::string& type : desk->offered_types())
        if (type == "image/png" || type == "image/bmp" || type == "image/jpeg")
            return true;
    return false;
}

// Another program's image as a DIB block in the formats; null when none
// decodes.
HGLOBAL fetch_foreign_dib(platform::system_clipboard* desk)
{
    static const std::pair<const char*, DWORD> types[] = {
        {"image/png", CXIMAGE_FORMAT_PNG},
        {"image/bmp", CXIMAGE_FORMAT_BMP},
        {"image/jpeg", CXIMAGE_FORMAT_JPG},
    };
    const unsigned change = desk->change_count();
    const std::vector<std::string> offered = desk->offered_types();
    for (const auto& [type, kind] : types) {
        bool listed = false;
        for (const std::string& t : offered)
            listed = listed || t == type;
        std::string bytes;
        if (!listed || !desk->read(type, bytes))
            continue;
        std::vector<unsigned char> dib = platform::image_file_to_dib(bytes.data(), bytes.size(), kind);
        if (dib.empty())
            continue;
        HGLOBAL block = GlobalAlloc(GHND, dib.size());
        void* data = GlobalLock(block);
        if (!data) {
            GlobalFree(block);
            return nullptr;
        }
        std::memcpy(data, dib.data(), dib.size());
        GlobalUnlock(block);
        clipboard_state& s = cb();
        s.formats[CF_DIB] = block;
        s.foreign_copy = true;
        s.foreign_change = change;
        return block;
    }
    return nullptr;
}

// Offers our DIB to the desktop as PNG (with a 32-bit DIB's alpha) and BMP.
void publish_to_desktop(platform::system_clipboard* desk)
{
    clipboard_state& s = cb();
    std::vector<std::pair<std::string, std::string>> offers;
    auto it = s.formats.find(CF_DIB);
    if (it != s.formats.end() && !it->second && IsWindow(s.owner))
        SendMessageA(s.owner, WM_RENDERFORMAT, CF_DIB, 0);
    it = s.formats.find(CF_DIB);
    if (it != s.formats.end() && it->second) {
        const void* data = GlobalLock(it->second);
        const std::size_t size = GlobalSize(it->second);
        std::string png, bmp;
        if (data && platform::dib_to_png(data, size, png))
            offers.emplace_back("image/png", std::move(png));
        if (data && platform::dib_to_bmp_file(data, size, bmp))
            offers.emplace_back("image/bmp", std::move(bmp));
        if (data)
            GlobalUnlock(it->second);
    }
    desk->publish(offers);
    s.published = !offers.empty();
}

}  // namespace

BOOL OpenClipboard(HWND owner)
{
    follow_desktop();
    clipboard_state& s = cb();
    if (s.open)
        return FALSE;
    s.open = true;
    s.opener = owner;
    s.emptied = false;
    return TRUE;
}

BOOL CloseClipboard()
{
    clipboard_state& s = cb();
    if (!s.open)
        return FALSE;
    s.open = false;
    s.opener = nullptr;
    if (s.emptied)
        if (platform::system_clipboard* desk = desktop_clipboard())
            publish_to_desktop(desk);
    s.emptied = false;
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
    s.emptied = true;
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
    if (it == s.formats.end()) {
        platform::system_clipboard* desk = desktop_clipboard();
        if (format == CF_DIB && desk && !s.published && s.formats.empty())
            return fetch_foreign_dib(desk);
        return nullptr;
    }
    if (!it->second && IsWindow(s.owner)) {
        SendMessageA(s.owner, WM_RENDERFORMAT, format, 0);
        it = s.formats.find(format);
        if (it == s.formats.end())
            return nullptr;
    }
    return it->second;
}

BOOL IsClipboardFormatAvailable(UINT format)
{
    follow_desktop();
    clipboard_state& s = cb();
    if (s.formats.count(format))
        return TRUE;
    platform::system_clipboard* desk = desktop_clipboard();
    return format == CF_DIB && desk && !s.published && s.formats.empty() && desktop_offers_image(desk);
}

HWND GetClipboardOwner()
{
    follow_desktop();
    return IsWindow(cb().owner) ? cb().owner : nullptr;
}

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
    s.emptied = false;
    s.published = false;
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
    // What the desktop has of ours goes to its clipboard manager, so a copy
    // outlives the program.
    if (s.published)
        if (system_clipboard* desk = desktop_clipboard())
            desk->store();
}

}  // namespace platform
