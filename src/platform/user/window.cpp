#include "platform/user/window.h"

#include <algorithm>
#include <cstring>
#include <unordered_set>

#include "platform/core/timeline_trace.h"
#include "platform/gdi/raster.h"
#include "platform/user/changed_span.h"
#include "platform/user/clipboard.h"
#include "platform/user/ime.h"
#include "platform/user/message_queue.h"
#include "platform/user/program_bridge.h"
#include "platform/user/window_impl.h"

const HWND HWND_TOP = nullptr;
const HWND HWND_BOTTOM = reinterpret_cast<HWND>(1);

namespace {

// The windows locked by LockWindowUpdate, the most recent last; a window
// appears once per lock it holds.
std::vector<HWND>& update_lock_stack()
{
    static std::vector<HWND> stack;
    return stack;
}

std::unordered_set<HWND>& live_windows()
{
    static auto* set = new std::unordered_set<HWND>;   // outlives every static destructor
    return *set;
}

std::vector<HWND>& top_levels()
{
    static auto* list = new std::vector<HWND>;
    return *list;
}

// large_pages for a window's own surface, which its first paint fills whole.
std::unique_ptr<gdi_bitmap> make_surface(int width, int height, bool large_pages = false)
{
    return std::make_unique<gdi_bitmap>(std::max(0, width), std::max(0, height), 32, true, large_pages);
}

// A see-through window's pixel that nothing has drawn: a colour no drawing
// makes with a fourth byte that drawing leaves alone (the GDI writes only
// the colour bytes), so any drawing turns the pixel solid.
constexpr std::uint32_t unpainted_pixel = 0xA5030201u;

void mark_unpainted(gdi_bitmap& surface, const RECT& area)
{
    const int left = std::max(0, int(area.left)), right = std::min(surface.width(), int(area.right));
    const int top = std::max(0, int(area.top)), bottom = std::min(surface.height(), int(area.bottom));
    for (int y = top; y < bottom; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(surface.row(y));
        std::fill(row + left, row + std::max(left, right), unpainted_pixel);
    }
}

// Resizes the surface keeping the pixels that stay inside; the contexts open
// on it follow.
void resize_surface(HWND hwnd)
{
    auto fresh = make_surface(hwnd->width(), hwnd->height(), true);
    if (hwnd->see_through)
        mark_unpainted(*fresh, RECT{0, 0, fresh->width(), fresh->height()});
    gdi_bitmap& old = *hwnd->surface;
    int w = std::min(old.width(), fresh->width()), h = std::min(old.height(), fresh->height());
    for (int y = 0; y < h; ++y)
        std::memcpy(fresh->row(y), old.row(y), std::size_t(w) * 4);
    for (HDC dc : hwnd->contexts)
        dc->bitmap = fresh.get();
    hwnd->surface = std::move(fresh);
}

void compose_into(HWND hwnd, gdi_bitmap& out, int ox, int oy, const RECT& clip)
{
    gdi_bitmap& s = *hwnd->surface;
    RECT area{ox, oy, ox + s.width(), oy + s.height()}, cut;
    if (!IntersectRect(&cut, &area, &clip)) {
        // A top level's children may still show in the strip above its
        // client (a menu bar drawing there alone).
        if (!hwnd->parent)
            for (HWND child : hwnd->children)
                if (child->visible)
                    compose_into(child, out, ox + child->rect.left, oy + child->rect.top, clip);
        return;
    }
    // A child that draws every pixel of its own covers the window's pixels.
    bool covered = false;
    for (HWND child : hwnd->children) {
        const int cx = ox + child->rect.left, cy = oy + child->rect.top;
        if (child->visible && !child->see_through && cx <= cut.left && cy <= cut.top &&
            cx + child->surface->width() >= cut.right && cy + child->surface->height() >= cut.bottom)
            covered = true;
    }
    if (covered) {
        // Nothing of its own shows.
    } else if (hwnd->see_through) {
        // What the parent put in out shows where the window drew nothing.
        for (int y = cut.top; y < cut.bottom; ++y) {
            auto* to = reinterpret_cast<std::uint32_t*>(out.row(y)) + cut.left;
            const auto* from = reinterpret_cast<const std::uint32_t*>(s.row(y - oy)) + (cut.left - ox);
            for (int x = 0; x < cut.right - cut.left; ++x)
                if (from[x] != unpainted_pixel)
                    to[x] = from[x];
        }
    } else {
        for (int y = cut.top; y < cut.bottom; ++y)
            std::memcpy(out.row(y) + std::size_t(cut.left) * 4, s.row(y - oy) + std::size_t(cut.left - ox) * 4,
                        std::size_t(cut.right - cut.left) * 4);
    }
    // A top level's children may show in the strip above its client.
    const RECT& inside = hwnd->parent ? cut : clip;
    for (HWND child : hwnd->children)
        if (child->visible)
            compose_into(child, out, ox + child->rect.left, oy + child->rect.top, inside);
}

void add_to_area(RECT& area, const RECT& r)
{
    if (IsRectEmpty(&r))
        return;
    if (IsRectEmpty(&area))
        area = r;
    else
        UnionRect(&area, &area, &r);
}

// The window whose own pixels alone make the part of a top level's
// composed image (as compose_into would compose it), and where the part's
// corner lies on its surface; null when more than one window shows there,
// a see-through one does, or the part reaches past a window's surface. A
// canvas drawing through its kept context is mostly one such window, whose
// rows the present then compares with the kept image as they stand.
HWND sole_window_over(HWND top, const RECT& part, POINT& corner)
{
    const auto within = [&](const RECT& area) {
        return area.left <= part.left && area.top <= part.top && area.right >= part.right &&
               area.bottom >= part.bottom;
    };
    HWND at = top;
    int ox = 0, oy = top->top_inset;
    for (;;) {
        const RECT own{ox, oy, ox + at->surface->width(), oy + at->surface->height()};
        if (!within(own))
            return nullptr;
        // The front-most shown child over the part must cover all of it:
        // one over some of it shares the part with what lies behind.
        HWND front = nullptr;
        for (auto it = at->children.rbegin(); it != at->children.rend() && !front; ++it) {
            HWND child = *it;
            const int cx = ox + child->rect.left, cy = oy + child->rect.top;
            const RECT area{cx, cy, cx + child->surface->width(), cy + child->surface->height()};
            RECT cut;
            if (!child->visible || !IntersectRect(&cut, &area, &part))
                continue;
            if (!within(area))
                return nullptr;
            front = child;
        }
        if (!front) {
            if (at->see_through)
                return nullptr;
            corner = POINT{part.left - ox, part.top - oy};
            return at;
        }
        ox += front->rect.left;
        oy += front->rect.top;
        at = front;
    }
}

// Copies into the kept image the changed span of each row where fresh rows
// differ from it; adds their bounds to changed.
template <typename FreshRow>
void take_changes(gdi_bitmap& kept, const RECT& part, int y0, int rows, FreshRow fresh_row, RECT& changed)
{
    const int w = part.right - part.left;
    // The changed spans' bounds, in the part's columns and the band's rows.
    int left = w, right = 0, first_row = -1, end_row = 0;
    for (int i = 0; i < rows; ++i) {
        auto* to = reinterpret_cast<std::uint32_t*>(kept.row(y0 + i)) + part.left;
        const std::uint32_t* from = fresh_row(i);
        const platform::pixel_span span = platform::changed_span(to, from, w);
        if (span.empty())
            continue;
        std::memcpy(to + span.first, from + span.first, std::size_t(span.end - span.first) * 4);
        if (first_row < 0)
            first_row = i;
        left = std::min(left, span.first);
        right = std::max(right, span.end);
        end_row = i + 1;
    }
    if (first_row >= 0)
        add_to_area(changed, RECT{part.left + left, y0 + first_row, part.left + right, y0 + end_row});
}

// Composes the part of a top level's kept image where contexts may have
// drawn again, a band of rows at a time into the top level's scratch image
// (small enough to stay in the processor's cache), and copies into the
// kept image only what differs; returns the bounds of the pixels that
// changed (empty when none did). Where one window alone shows over the
// part, its surface is compared as it is, without composing a copy.
RECT compose_changes(HWND top, const RECT& part)
{
    constexpr int band = 8;
    const int w = part.right - part.left;
    RECT changed{};
    if (w <= 0 || part.bottom <= part.top)
        return changed;
    POINT corner;
    if (HWND sole = sole_window_over(top, part, corner)) {
        gdi_bitmap& s = *sole->surface;
        take_changes(*top->composed, part, part.top, part.bottom - part.top, [&](int i) {
            return reinterpret_cast<const std::uint32_t*>(s.row(corner.y + i)) + corner.x;
        }, changed);
        return changed;
    }
    auto& scratch = top->compose_scratch;
    if (!scratch || scratch->width() < w)
        scratch = make_surface(w, band);
    gdi_bitmap& kept = *top->composed;
    for (int y0 = part.top; y0 < part.bottom; y0 += band) {
        const int rows = std::min(band, part.bottom - y0);
        compose_into(top, *scratch, -part.left, top->top_inset - y0, RECT{0, 0, w, rows});
        take_changes(kept, part, y0, rows, [&](int i) {
            return reinterpret_cast<const std::uint32_t*>(scratch->row(i));
        }, changed);
    }
    return changed;
}

std::unique_ptr<gdi_bitmap> compose(HWND top)
{
    auto out = make_surface(top->width(), top->height() + top->top_inset);
    RECT all{0, 0, out->width(), out->height()};
    compose_into(top, *out, 0, top->top_inset, all);
    return out;
}

void destroy_tree(HWND hwnd)
{
    hwnd->destroying = true;
    SendMessageA(hwnd, WM_DESTROY, 0, 0);
    // Children may have been destroyed by the handler; walk a copy.
    std::vector<HWND> children = hwnd->children;
    for (HWND child : children)
        if (IsWindow(child) && !child->destroying)
            destroy_tree(child);
}

void free_tree(HWND hwnd)
{
    std::vector<HWND> children = hwnd->children;
    for (HWND child : children)
        if (IsWindow(child))
            free_tree(child);
    platform::clipboard_owner_closing(hwnd);
    SendMessageA(hwnd, WM_NCDESTROY, 0, 0);
    platform::forget_window(hwnd);
    std::erase(update_lock_stack(), hwnd);
    for (HDC dc : hwnd->contexts)
        DeleteDC(dc);
    if (hwnd->surface_id)
        if (platform::backend* b = platform::current_backend())
            b->destroy_surface(hwnd->surface_id);
    live_windows().erase(hwnd);
    delete hwnd;
}

void invalidate_all(HWND hwnd, bool erase)
{
    RECT all{0, 0, hwnd->width(), hwnd->height()};
    InvalidateRect(hwnd, &all, erase);
}

void invalidate_tree(HWND hwnd)
{
    invalidate_all(hwnd, true);
    for (HWND child : hwnd->children)
        invalidate_tree(child);
}

}  // namespace

namespace platform {

namespace {

// The rectangle of a window's client area in its top level's composed
// image (which starts with the strip above the client), clipped to each
// parent on the way; the top level, or null when nothing is left.
HWND composed_rect(HWND hwnd, const RECT& client_rect, RECT& r)
{
    r = client_rect;
    HWND w = hwnd;
    while (w && w->parent) {
        RECT inside{0, 0, w->width(), w->height()};
        if (!IntersectRect(&r, &r, &inside))
            return nullptr;
        OffsetRect(&r, w->rect.left, w->rect.top);
        w = w->parent;
    }
    if (!w)
        return nullptr;
    RECT inside{0, -w->top_inset, w->width(), w->height()};
    if (!IntersectRect(&r, &r, &inside))
        return nullptr;
    OffsetRect(&r, 0, w->top_inset);
    return w;
}

void add_to(bool& marked, RECT& bounds, const RECT& r)
{
    if (marked)
        UnionRect(&bounds, &bounds, &r);
    else
        bounds = r;
    marked = true;
}

}  // namespace

void mark_dirty(HWND hwnd, const RECT& client_rect)
{
    RECT r;
    if (HWND top = composed_rect(hwnd, client_rect, r))
        add_to(top->dirty, top->dirty_rect, r);
}

void mark_dirty(HWND hwnd)
{
    if (hwnd)
        mark_dirty(hwnd, RECT{0, 0, hwnd->width(), hwnd->height()});
}

void mark_drawn(HWND hwnd, const RECT& client_rect)
{
    RECT r;
    if (hwnd && !IsRectEmpty(&client_rect))
        if (HWND top = composed_rect(hwnd, client_rect, r))
            top->drawn.add(r);
}

POINT screen_origin(HWND hwnd)
{
    POINT p;
    for (HWND w = hwnd; w; w = w->parent) {
        p.x += w->rect.left;
        p.y += w->rect.top;
    }
    return p;
}

POINT surface_to_client(HWND top, int x, int y) { return POINT{x, y - (IsWindow(top) ? top->top_inset : 0)}; }

HWND hit_test(HWND top, int x, int y)
{
    if (!top || !top->visible || !top->enabled || x < 0 || y < -top->top_inset || x >= top->width() ||
        y >= top->height())
        return nullptr;
    HWND at = top;
    for (;;) {
        HWND next = nullptr;
        for (auto it = at->children.rbegin(); it != at->children.rend(); ++it) {
            HWND c = *it;
            if (c->visible && x >= c->rect.left && x < c->rect.right && y >= c->rect.top && y < c->rect.bottom) {
                if (c->enabled)
                    next = c;
                break;
            }
        }
        if (!next)
            return at;
        x -= next->rect.left;
        y -= next->rect.top;
        at = next;
    }
}

surface_id window_surface_id(HWND hwnd) { return IsWindow(hwnd) ? hwnd->surface_id : 0; }

HWND window_of_surface(surface_id id)
{
    if (!id)
        return nullptr;
    for (HWND w : top_levels())
        if (w->surface_id == id)
            return w;
    return nullptr;
}

namespace {

// Contexts taken with GetDC (a control canvas keeps its own until the
// program is idle, so a busy drag may never let it go) draw outside any
// paint message: each records where it drew on its window, and the present
// composes again that part only, showing what changed there. A hidden
// window keeps its record until it shows.
void mark_windows_drawn_through_contexts(HWND w)
{
    if (!w->visible)
        return;
    for (const RECT& r : w->context_drawn.rects())
        mark_drawn(w, r);
    w->context_drawn.clear();
    for (HWND child : w->children)
        mark_windows_drawn_through_contexts(child);
}

}  // namespace

void present_windows()
{
    backend* b = current_backend();
    for (HWND top : top_levels())
        mark_windows_drawn_through_contexts(top);
    for (HWND top : top_levels()) {
        if ((!top->dirty && top->drawn.empty()) || !top->visible)
            continue;
        const bool dirty = top->dirty, drawn = !top->drawn.empty();
        drawn_area drawn_parts;
        std::swap(drawn_parts, top->drawn);
        top->dirty = false;
        if (!b || !top->surface_id)
            continue;
        // Only the dirty part is composed again into the kept image, and only
        // that part is presented; where contexts may have drawn, only what
        // changed is presented.
        RECT area = dirty ? top->dirty_rect : RECT{};
        const int full_height = top->height() + top->top_inset;
        if (!top->composed || top->composed->width() != top->width() || top->composed->height() != full_height) {
            top->composed = compose(top);
            area = RECT{0, 0, top->width(), full_height};
        } else {
            if (dirty)
                compose_into(top, *top->composed, 0, top->top_inset, area);
            if (drawn && top->see_through) {
                // Its unpainted pixels keep what the kept image had: no
                // comparing against a fresh composition.
                for (const RECT& part : drawn_parts.rects())
                    compose_into(top, *top->composed, 0, top->top_inset, part);
                add_to_area(area, drawn_parts.bounds());
            } else if (drawn) {
                // Drawn parts may overlap; a pixel composed again the
                // second time has not changed.
                for (const RECT& part : drawn_parts.rects())
                    add_to_area(area, compose_changes(top, part));
            }
        }
        if (area.right <= area.left || area.bottom <= area.top)
            continue;
        gdi_bitmap& image = *top->composed;
        std::vector<rect_i> dirty_rects{rect_i{area.left, area.top, area.right, area.bottom}};
        timeline_note("present", area.right - area.left, area.bottom - area.top);
        b->present(top->surface_id, reinterpret_cast<const std::uint32_t*>(image.bits()), image.width(),
                   image.height(), image.stride(), dirty_rects);
    }
}

void present_screen_point(int x, int y)
{
    // Contexts kept open draw without marking their windows: the point is
    // composed again from what every window holds now.
    for (HWND top : top_levels()) {
        if (!top->visible)
            continue;
        const POINT o = screen_origin(top);
        const int cx = x - o.x, cy = y - o.y;
        if (cx >= 0 && cy >= -top->top_inset && cx < top->width() && cy < top->height())
            mark_dirty(top, RECT{cx, cy, cx + 1, cy + 1});
    }
    present_windows();
}

COLORREF read_window_pixel(HWND hwnd, int x, int y)
{
    if (!IsWindow(hwnd) || x < 0 || y < -hwnd->top_inset || x >= hwnd->width() || y >= hwnd->height())
        return 0xFFFFFFFF;
    // Walk down from this window to the front-most shown child at the point.
    HWND at = hwnd;
    for (bool found = true; found;) {
        found = false;
        for (auto it = at->children.rbegin(); it != at->children.rend(); ++it) {
            HWND c = *it;
            if (c->visible && x >= c->rect.left && x < c->rect.right && y >= c->rect.top && y < c->rect.bottom) {
                x -= c->rect.left;
                y -= c->rect.top;
                at = c;
                found = true;
                break;
            }
        }
    }
    if (y < 0)
        return 0xFFFFFFFF;   // the strip where no child lies: nothing is drawn there
    const BYTE* p = at->surface->row(y) + std::size_t(x) * 4;
    return RGB(p[2], p[1], p[0]);
}

const gdi_bitmap* window_surface(HWND hwnd) { return IsWindow(hwnd) ? hwnd->surface.get() : nullptr; }

std::vector<HWND> top_level_windows() { return top_levels(); }

int window_top_inset(HWND hwnd) { return IsWindow(hwnd) ? hwnd->top_inset : 0; }

void set_window_top_inset(HWND hwnd, int inset)
{
    if (!IsWindow(hwnd) || hwnd->parent)
        return;
    inset = std::max(0, inset);
    if (inset == hwnd->top_inset)
        return;
    hwnd->top_inset = inset;
    hwnd->composed.reset();
    if (hwnd->surface_id)
        if (backend* b = current_backend()) {
            const RECT r = hwnd->outer();
            b->move_surface(hwnd->surface_id, rect_i{r.left, r.top, r.right, r.bottom});
        }
    mark_dirty(hwnd, RECT{0, -inset, hwnd->width(), hwnd->height()});
}

}  // namespace platform

HWND create_window(const window_create& create)
{
    if (create.parent && !IsWindow(create.parent))
        return nullptr;
    HWND w = new window;
    w->parent = create.parent;
    w->rect = create.bounds;
    if (w->rect.right < w->rect.left)
        w->rect.right = w->rect.left;
    if (w->rect.bottom < w->rect.top)
        w->rect.bottom = w->rect.top;
    w->class_name = create.class_name;
    w->text = create.title;
    w->proc = create.proc;
    w->double_clicks = create.double_clicks;
    w->has_background = create.has_background;
    w->background = create.background;
    w->style = create.style;
    w->user_data = create.user_data;
    w->top_inset = create.parent ? 0 : std::max(0, create.top_inset);
    w->surface = make_surface(w->width(), w->height(), true);
    live_windows().insert(w);
    if (w->parent) {
        w->parent->children.push_back(w);
    } else {
        top_levels().push_back(w);
        if (platform::backend* b = platform::current_backend()) {
            const RECT o = w->outer();
            platform::rect_i r{o.left, o.top, o.right, o.bottom};
            w->surface_id = b->create_surface(r, w->style, w->text);
        }
    }
    SendMessageA(w, WM_CREATE, 0, 0);
    if (!IsWindow(w))
        return nullptr;
    if (create.visible)
        ShowWindow(w, SW_SHOW);
    return w;
}

BOOL IsWindow(HWND hwnd) { return hwnd && live_windows().count(hwnd) != 0; }

BOOL DestroyWindow(HWND hwnd)
{
    if (!IsWindow(hwnd) || hwnd->destroying)
        return FALSE;
    bool was_visible = IsWindowVisible(hwnd);
    HWND parent = hwnd->parent;
    // Like hiding it, destroying the active window gives the activation back.
    platform::hand_back_activation(hwnd);
    if (!IsWindow(hwnd) || hwnd->destroying)
        return FALSE;
    if (was_visible && parent) {
        RECT r = hwnd->rect;
        InvalidateRect(parent, &r, TRUE);
    }
    destroy_tree(hwnd);
    if (parent && IsWindow(parent)) {
        auto& siblings = parent->children;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), hwnd), siblings.end());
        platform::mark_dirty(parent);
    } else {
        auto& tops = top_levels();
        tops.erase(std::remove(tops.begin(), tops.end(), hwnd), tops.end());
    }
    free_tree(hwnd);
    return TRUE;
}

BOOL ShowWindow(HWND hwnd, int command)
{
    if (!IsWindow(hwnd))
        return FALSE;
    bool was = hwnd->visible;
    bool show = command != SW_HIDE;
    if (was == show)
        return was;
    SendMessageA(hwnd, WM_SHOWWINDOW, show, 0);
    if (!IsWindow(hwnd))
        return was;
    hwnd->visible = show;
    if (hwnd->parent) {
        RECT r = hwnd->rect;
        if (!show)
            InvalidateRect(hwnd->parent, &r, TRUE);
        platform::mark_dirty(hwnd);
    } else if (platform::backend* b = platform::current_backend(); b && hwnd->surface_id) {
        b->show_surface(hwnd->surface_id, show);
    }
    if (show)
        invalidate_all(hwnd, true);
    else if (GetFocus() && (GetFocus() == hwnd || get_top_level(GetFocus()) == hwnd)) {
        // Hiding the focus leaves no focus behind in this window.
        SetFocus(nullptr);
    }
    if (!show)
        platform::hand_back_activation(hwnd);
    SendMessageA(hwnd, WM_WINDOWPOSCHANGED, 0, 0);
    if (show && !hwnd->parent && command != SW_SHOWNA && command != SW_SHOWNOACTIVATE)
        SetActiveWindow(hwnd);
    return was;
}

BOOL IsWindowVisible(HWND hwnd)
{
    if (!IsWindow(hwnd))
        return FALSE;
    for (HWND w = hwnd; w; w = w->parent)
        if (!w->visible)
            return FALSE;
    return TRUE;
}

BOOL EnableWindow(HWND hwnd, BOOL enable)
{
    if (!IsWindow(hwnd))
        return FALSE;
    bool was_disabled = !hwnd->enabled;
    if (hwnd->enabled != bool(enable)) {
        hwnd->enabled = enable;
        if (!enable) {
            if (GetCapture() == hwnd)
                ReleaseCapture();
            if (GetFocus() == hwnd)
                SetFocus(nullptr);
        }
        SendMessageA(hwnd, WM_ENABLE, enable, 0);
    }
    return was_disabled;
}

BOOL IsWindowEnabled(HWND hwnd) { return IsWindow(hwnd) && hwnd->enabled; }

BOOL SetWindowPos(HWND hwnd, HWND insert_after, int x, int y, int width, int height, UINT flags)
{
    if (!IsWindow(hwnd))
        return FALSE;
    RECT old = hwnd->rect;
    RECT r = old;
    if (!(flags & SWP_NOMOVE)) {
        r.right = x + (r.right - r.left);
        r.bottom = y + (r.bottom - r.top);
        r.left = x;
        r.top = y;
    }
    if (!(flags & SWP_NOSIZE)) {
        r.right = r.left + std::max(0, width);
        r.bottom = r.top + std::max(0, height);
    }
    bool moved = r.left != old.left || r.top != old.top;
    bool sized = (r.right - r.left) != (old.right - old.left) || (r.bottom - r.top) != (old.bottom - old.top);
    bool restacked = false;
    if (!(flags & SWP_NOZORDER)) {
        auto& list = hwnd->parent ? hwnd->parent->children : top_levels();
        auto it = std::find(list.begin(), list.end(), hwnd);
        if (it != list.end()) {
            std::size_t before = std::size_t(it - list.begin());
            list.erase(it);
            if (insert_after == HWND_BOTTOM)
                list.insert(list.begin(), hwnd);
            else if (insert_after == HWND_TOP || !IsWindow(insert_after))
                list.push_back(hwnd);
            else {
                auto at = std::find(list.begin(), list.end(), insert_after);
                list.insert(at == list.end() ? list.end() : at + 1, hwnd);
            }
            restacked = std::size_t(std::find(list.begin(), list.end(), hwnd) - list.begin()) != before;
        }
    }
    hwnd->rect = r;
    if (sized)
        resize_surface(hwnd);
    if (hwnd->parent && hwnd->visible && (moved || sized || restacked)) {
        InvalidateRect(hwnd->parent, &old, TRUE);
        platform::mark_dirty(hwnd);
    }
    if (!hwnd->parent && (moved || sized) && hwnd->surface_id)
        if (platform::backend* b = platform::current_backend()) {
            const RECT o = hwnd->outer();
            b->move_surface(hwnd->surface_id, platform::rect_i{o.left, o.top, o.right, o.bottom});
        }
    if (sized && !(flags & SWP_NOREDRAW))
        invalidate_all(hwnd, true);
    if (flags & SWP_SHOWWINDOW)
        ShowWindow(hwnd, SW_SHOWNA);
    if (flags & SWP_HIDEWINDOW)
        ShowWindow(hwnd, SW_HIDE);
    if (moved || sized || restacked) {
        SendMessageA(hwnd, WM_WINDOWPOSCHANGED, 0, 0);
        if (moved && IsWindow(hwnd))
            SendMessageA(hwnd, WM_MOVE, 0, MAKELPARAM(r.left, r.top));
        if (sized && IsWindow(hwnd))
            SendMessageA(hwnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(r.right - r.left, r.bottom - r.top));
    }
    return TRUE;
}

BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint)
{
    return SetWindowPos(hwnd, nullptr, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0 : SWP_NOREDRAW));
}

BOOL BringWindowToTop(HWND hwnd) { return SetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE); }

BOOL GetClientRect(HWND hwnd, RECT* rect)
{
    if (!IsWindow(hwnd) || !rect)
        return FALSE;
    *rect = RECT{0, 0, hwnd->width(), hwnd->height()};
    return TRUE;
}

BOOL GetWindowRect(HWND hwnd, RECT* rect)
{
    if (!IsWindow(hwnd) || !rect)
        return FALSE;
    POINT o = platform::screen_origin(hwnd);
    *rect = RECT{o.x, o.y - hwnd->top_inset, o.x + hwnd->width(), o.y + hwnd->height()};
    return TRUE;
}

BOOL ClientToScreen(HWND hwnd, POINT* point)
{
    if (!IsWindow(hwnd) || !point)
        return FALSE;
    POINT o = platform::screen_origin(hwnd);
    point->x += o.x;
    point->y += o.y;
    return TRUE;
}

BOOL ScreenToClient(HWND hwnd, POINT* point)
{
    if (!IsWindow(hwnd) || !point)
        return FALSE;
    POINT o = platform::screen_origin(hwnd);
    point->x -= o.x;
    point->y -= o.y;
    return TRUE;
}

HWND GetParent(HWND hwnd) { return IsWindow(hwnd) ? hwnd->parent : nullptr; }

HWND SetParent(HWND hwnd, HWND parent)
{
    if (!IsWindow(hwnd) || (parent && !IsWindow(parent)) || parent == hwnd)
        return nullptr;
    for (HWND p = parent; p; p = p->parent)
        if (p == hwnd)
            return nullptr;
    HWND old = hwnd->parent;
    if (old == parent)
        return old;
    if (old) {
        auto& list = old->children;
        list.erase(std::remove(list.begin(), list.end(), hwnd), list.end());
        if (hwnd->visible)
            InvalidateRect(old, &hwnd->rect, TRUE);
    } else {
        auto& tops = top_levels();
        tops.erase(std::remove(tops.begin(), tops.end(), hwnd), tops.end());
        if (hwnd->surface_id)
            if (platform::backend* b = platform::current_backend())
                b->destroy_surface(hwnd->surface_id);
        hwnd->surface_id = 0;
    }
    hwnd->parent = parent;
    if (parent) {
        hwnd->top_inset = 0;
        parent->children.push_back(hwnd);
    } else {
        top_levels().push_back(hwnd);
        if (platform::backend* b = platform::current_backend()) {
            const RECT o = hwnd->outer();
            platform::rect_i r{o.left, o.top, o.right, o.bottom};
            hwnd->surface_id = b->create_surface(r, hwnd->style, hwnd->text);
            if (hwnd->visible)
                b->show_surface(hwnd->surface_id, true);
        }
    }
    if (hwnd->visible)
        invalidate_all(hwnd, true);
    platform::mark_dirty(hwnd);
    return old;
}

HWND get_top_level(HWND hwnd)
{
    if (!IsWindow(hwnd))
        return nullptr;
    while (hwnd->parent)
        hwnd = hwnd->parent;
    return hwnd;
}

HWND WindowFromPoint(POINT screen)
{
    auto& tops = top_levels();
    for (auto it = tops.rbegin(); it != tops.rend(); ++it) {
        HWND top = *it;
        if (!top->visible)
            continue;
        int x = screen.x - top->rect.left, y = screen.y - top->rect.top;
        if (x >= 0 && y >= 0 && x < top->width() && y < top->height())
            return top->enabled ? platform::hit_test(top, x, y) : top;
    }
    return nullptr;
}

HWND FindWindowA(const char* class_name, const char* title)
{
    for (HWND top : top_levels())
        if ((!class_name || top->class_name == class_name) && (!title || top->text == title))
            return top;
    return nullptr;
}

BOOL SetWindowTextA(HWND hwnd, const char* text)
{
    if (!IsWindow(hwnd))
        return FALSE;
    hwnd->text = text ? text : "";
    if (!hwnd->parent && hwnd->surface_id)
        if (platform::backend* b = platform::current_backend())
            b->set_title(hwnd->surface_id, hwnd->text);
    return TRUE;
}

int GetWindowTextA(HWND hwnd, char* buffer, int size)
{
    if (platform::is_foreign_window(hwnd))
        return platform::foreign_window_text(hwnd, buffer, size);
    if (!IsWindow(hwnd) || !buffer || size <= 0)
        return 0;
    int n = std::min(int(hwnd->text.size()), size - 1);
    std::memcpy(buffer, hwnd->text.data(), std::size_t(n));
    buffer[n] = 0;
    return n;
}

std::string get_window_text(HWND hwnd) { return IsWindow(hwnd) ? hwnd->text : std::string(); }
std::string get_class_name(HWND hwnd) { return IsWindow(hwnd) ? hwnd->class_name : std::string(); }
void* get_window_user_data(HWND hwnd) { return IsWindow(hwnd) ? hwnd->user_data : nullptr; }

void set_window_user_data(HWND hwnd, void* data)
{
    if (IsWindow(hwnd))
        hwnd->user_data = data;
}

void set_window_proc(HWND hwnd, window_proc proc)
{
    if (IsWindow(hwnd))
        hwnd->proc = std::move(proc);
}

void set_window_see_through(HWND hwnd, bool see_through)
{
    if (!IsWindow(hwnd) || hwnd->see_through == see_through)
        return;
    hwnd->see_through = see_through;
    if (see_through)
        mark_unpainted(*hwnd->surface, RECT{0, 0, hwnd->width(), hwnd->height()});
    platform::mark_dirty(hwnd);
}

void set_window_background(HWND hwnd, bool has_background, COLORREF color)
{
    if (!IsWindow(hwnd))
        return;
    hwnd->has_background = has_background;
    hwnd->background = color & 0xFFFFFF;
}

BOOL InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase)
{
    if (!IsWindow(hwnd))
        return FALSE;
    RECT all{0, 0, hwnd->width(), hwnd->height()};
    RECT r = all;
    if (rect && !IntersectRect(&r, rect, &all))
        return TRUE;
    if (IsRectEmpty(&r))
        return TRUE;
    UnionRect(&hwnd->update, &hwnd->update, &r);
    if (erase)
        hwnd->erase = true;
    ++hwnd->paint_generation;
    return TRUE;
}

BOOL ValidateRect(HWND hwnd, const RECT* rect)
{
    if (!IsWindow(hwnd))
        return FALSE;
    // The update area is kept as one box: validating part of it keeps the
    // box unless the part covers it.
    if (!rect) {
        hwnd->update = RECT{};
        hwnd->erase = false;
    } else {
        RECT& u = hwnd->update;
        if (rect->left <= u.left && rect->top <= u.top && rect->right >= u.right && rect->bottom >= u.bottom) {
            u = RECT{};
            hwnd->erase = false;
        }
    }
    ++hwnd->paint_generation;
    return TRUE;
}

BOOL GetUpdateRect(HWND hwnd, RECT* rect, BOOL erase)
{
    if (!IsWindow(hwnd))
        return FALSE;
    if (rect)
        *rect = hwnd->update;
    bool pending = !IsRectEmpty(&hwnd->update);
    if (pending && erase && hwnd->erase) {
        HDC dc = GetDC(hwnd);
        hwnd->erase = false;
        SendMessageA(hwnd, WM_ERASEBKGND, WPARAM(dc), 0);
        ReleaseDC(hwnd, dc);
    }
    return pending;
}

BOOL LockWindowUpdate(HWND hwnd)
{
    auto& stack = update_lock_stack();
    if (hwnd) {
        if (!IsWindow(hwnd))
            return FALSE;
        ++hwnd->update_locks;
        stack.push_back(hwnd);
        return TRUE;
    }
    if (stack.empty())
        return FALSE;
    HWND last = stack.back();
    stack.pop_back();
    if (--last->update_locks == 0)
        invalidate_tree(last);
    return TRUE;
}

namespace platform {

bool update_locked(HWND hwnd)
{
    for (HWND w = hwnd; w; w = w->parent)
        if (w->update_locks > 0)
            return true;
    return false;
}

}  // namespace platform

BOOL UpdateWindow(HWND hwnd)
{
    if (!IsWindow(hwnd))
        return FALSE;
    if (!IsRectEmpty(&hwnd->update) && IsWindowVisible(hwnd) && !platform::update_locked(hwnd))
        SendMessageA(hwnd, WM_PAINT, 0, 0);
    return TRUE;
}

namespace {

// Opens a context on the window's surface; the window keeps a list of them
// so that they follow the surface when it is resized.
HDC open_window_dc(HWND hwnd)
{
    HDC dc = create_bitmap_dc(hwnd->surface.get(), hwnd);
    hwnd->contexts.push_back(dc);
    return dc;
}

// Closes a context of the window; false when the window does not own it.
bool close_window_dc(HWND hwnd, HDC dc)
{
    if (IsWindow(hwnd)) {
        auto& list = hwnd->contexts;
        auto it = std::find(list.begin(), list.end(), dc);
        if (it == list.end())
            return false;
        list.erase(it);
    }
    DeleteDC(dc);
    return true;
}

}  // namespace

HDC BeginPaint(HWND hwnd, PAINTSTRUCT* paint)
{
    if (!IsWindow(hwnd) || !paint)
        return nullptr;
    HDC dc = open_window_dc(hwnd);
    RECT update = hwnd->update;
    if (IsRectEmpty(&update))
        update = RECT{};
    dc->clipped = true;
    dc->clip = update;
    bool erase = hwnd->erase;
    // A see-through window starts its painting from nothing drawn.
    if (hwnd->see_through)
        mark_unpainted(*hwnd->surface, update);
    hwnd->update = RECT{};
    hwnd->erase = false;
    ++hwnd->paint_generation;
    paint->hdc = dc;
    paint->rcPaint = update;
    paint->fErase = TRUE;
    if (erase && !IsRectEmpty(&update))
        paint->fErase = SendMessageA(hwnd, WM_ERASEBKGND, WPARAM(dc), 0) ? FALSE : TRUE;
    return dc;
}

BOOL EndPaint(HWND hwnd, const PAINTSTRUCT* paint)
{
    if (!paint || !paint->hdc)
        return FALSE;
    // Drawing between BeginPaint and EndPaint is clipped to the update
    // rectangle, so only that part needs presenting.
    if (!close_window_dc(hwnd, paint->hdc))
        return FALSE;
    if (IsWindow(hwnd))
        platform::mark_dirty(hwnd, paint->rcPaint);
    return TRUE;
}

HDC GetDC(HWND hwnd)
{
    if (!IsWindow(hwnd))
        return nullptr;
    HDC dc = open_window_dc(hwnd);
    // What the context draws is recorded on the window; the next present
    // composes that part again and shows only the pixels that changed, so a
    // canvas drawing a dab at a time costs that dab's part of the window.
    dc->drawn = &hwnd->context_drawn;
    return dc;
}

int ReleaseDC(HWND hwnd, HDC dc)
{
    if (!dc || !close_window_dc(hwnd, dc))
        return 0;
    return 1;
}

LRESULT DefWindowProcA(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam)
{
    if (!IsWindow(hwnd))
        return 0;
    switch (message) {
    case WM_PAINT: {
        PAINTSTRUCT ps;
        BeginPaint(hwnd, &ps);
        EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_ERASEBKGND: {
        if (!hwnd->has_background)
            return 0;
        HDC dc = reinterpret_cast<HDC>(wparam);
        RECT all{0, 0, hwnd->width(), hwnd->height()};
        HBRUSH brush = CreateSolidBrush(hwnd->background);
        FillRect(dc, &all, brush);
        DeleteObject(brush);
        return 1;
    }
    case WM_CLOSE:
        DestroyWindow(hwnd);
        return 0;
    case WM_SYSCOMMAND:
        if ((wparam & 0xFFF0) == SC_MINIMIZE && !hwnd->parent && hwnd->surface_id)
            if (platform::backend* b = platform::current_backend())
                b->minimize_surface(hwnd->surface_id);
        return 0;
    case WM_MOUSEWHEEL:
        // The wheel climbs to the parents until someone takes it.
        if (hwnd->parent)
            return SendMessageA(hwnd->parent, message, wparam, lparam);
        return 0;
    case WM_IME_COMPOSITION:
        if (lparam & GCS_RESULTSTR) {
            // A window that does not read the result gets it as characters.
            std::string text = platform::ime_result_text(hwnd);
            for (char c : text)
                PostMessageA(hwnd, WM_CHAR, WPARAM(BYTE(c)), 1);
        }
        return 0;
    default:
        return 0;
    }
}
