/*
 * Keeps the drawing state of each context and counts which objects are in use. Contexts start with
 * stock objects, and SelectObject() swaps others in, raising the count of the new object and
 * lowering that of the old; SaveDC() and RestoreDC() move whole states on and off a stack under
 * the same counts. DeleteObject() relies on these counts through is_selected_anywhere(), so code
 * that changes a pen, brush, font or bitmap slot must keep them in step. The origin converts
 * logical to device coordinates, while the clip is stored in device pixels.
 */
#include "platform/gdi/device_context.h"

#include <algorithm>
#include <memory_resource>
#include <unordered_map>

bool IntersectRect(RECT* out, const RECT* a, const RECT* b)
{
    // Built apart from *out, so out may be one of the inputs, as in IntersectClipRect(). Right and
    // bottom are exclusive: a rectangle ending at 10 does not meet one starting at 10.
    RECT r{std::max(a->left, b->left), std::max(a->top, b->top), std::min(a->right, b->right),
           std::min(a->bottom, b->bottom)};
    if (r.right <= r.left || r.bottom <= r.top) {
        *out = RECT{};
        return false;
    }
    *out = r;
    return true;
}

bool UnionRect(RECT* out, const RECT* a, const RECT* b)
{
    // An empty input is left out rather than merged, since its coordinates would otherwise stretch
    // the result.
    if (IsRectEmpty(a)) {
        *out = IsRectEmpty(b) ? RECT{} : *b;
        return !IsRectEmpty(out);
    }
    if (IsRectEmpty(b)) {
        *out = *a;
        return true;
    }
    *out = RECT{std::min(a->left, b->left), std::min(a->top, b->top), std::max(a->right, b->right),
                std::max(a->bottom, b->bottom)};
    return true;
}

namespace {

// How many contexts hold each selected object. Every drawing call of a
// canvas selects and deselects its pen, brush and font, so the map's nodes
// come from a pool that keeps the blocks it is given back: selecting costs
// no heap allocation once the pool has as many nodes as were ever selected
// at one time.
std::pmr::unordered_map<HGDIOBJ, int>& selections()
{
    // Both outlive every static destructor.
    static auto* pool = new std::pmr::unsynchronized_pool_resource;
    // Neither the pool nor the map is locked, so calls that select, save, restore or delete must
    // not run on two threads at once.
    static auto* map = new std::pmr::unordered_map<HGDIOBJ, int>(pool);
    return *map;
}

void hold(HGDIOBJ o)
{
    // A missing entry starts at 0, so the first hold makes it 1. Stock objects are not counted
    // here or in let_go(), which keeps the two balanced.
    if (o && !is_stock_object(o))
        ++selections()[o];
}

void let_go(HGDIOBJ o)
{
    if (!o || is_stock_object(o))
        return;
    auto& map = selections();
    auto it = map.find(o);
    // The entry goes with its last holder, because is_selected_anywhere() tests only whether an
    // entry exists.
    if (it != map.end() && --it->second <= 0)
        map.erase(it);
}

}  // namespace

bool is_selected_anywhere(HGDIOBJ object)
{
    return selections().count(object) != 0;
}

device_context::device_context()
    : pen(static_cast<HPEN>(GetStockObject(BLACK_PEN))), brush(static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH))),
      font(static_cast<HFONT>(GetStockObject(SYSTEM_FONT)))
{
}

device_context::~device_context()
{
    let_go(pen);
    let_go(brush);
    let_go(font);
    // Only a memory context owns a default bitmap and counts the one selected into it; a window
    // context's bitmap belongs to the caller and was never counted.
    if (memory) {
        if (bitmap != default_bitmap)
            let_go(bitmap);
        delete default_bitmap;
    }
}

RECT device_context::device_clip() const
{
    // With no bitmap the area is empty, so nothing can be drawn or noted.
    RECT whole{0, 0, bitmap ? bitmap->width() : 0, bitmap ? bitmap->height() : 0};
    if (!clipped)
        return whole;
    RECT r;
    IntersectRect(&r, &whole, &clip);
    return r;
}

HDC CreateCompatibleDC(HDC)
{
    HDC dc = new device_context;
    dc->memory = true;
    dc->default_bitmap = new gdi_bitmap(1, 1, 1, true);
    // Entry 0 stays black from its initial zeros, which makes a set bit white and a clear one
    // black.
    dc->default_bitmap->palette[1] = RGBQUAD{255, 255, 255, 0};
    dc->bitmap = dc->default_bitmap;
    return dc;
}

HDC create_bitmap_dc(HBITMAP target, void* window)
{
    HDC dc = new device_context;
    dc->bitmap = target;
    dc->window = window;
    return dc;
}

void note_drawn(HDC dc, const RECT& device_rect)
{
    if (!dc->drawn)
        return;
    RECT r;
    // Cut to the clip first, so pixels the clip kept from changing are not recorded.
    const RECT clip = dc->device_clip();
    if (!IntersectRect(&r, &device_rect, &clip))
        return;
    dc->drawn->add(r);
}

BOOL DeleteDC(HDC dc)
{
    if (!dc)
        return FALSE;
    delete dc;
    return TRUE;
}

HGDIOBJ SelectObject(HDC dc, HGDIOBJ object)
{
    if (!dc || !object)
        return nullptr;
    auto swap = [&](auto*& slot, auto* value) -> HGDIOBJ {
        auto* previous = slot;
        // Selecting the same object again must not change its count. A pen selected into two
        // contexts counts 2 and cannot be deleted until both have let it go.
        if (value == previous)
            return previous;
        hold(value);
        let_go(previous);
        slot = value;
        return previous;
    };
    // The casts below are unchecked and rely on object_type() matching the object's class.
    switch (object->object_type()) {
    case OBJ_PEN: return swap(dc->pen, static_cast<gdi_pen*>(object));
    case OBJ_BRUSH: return swap(dc->brush, static_cast<gdi_brush*>(object));
    case OBJ_FONT: return swap(dc->font, static_cast<gdi_font*>(object));
    case OBJ_BITMAP: {
        auto* bitmap = static_cast<gdi_bitmap*>(object);
        // A bitmap goes into one memory context at a time.
        if (!dc->memory || (bitmap != dc->bitmap && is_selected_anywhere(bitmap)))
            return nullptr;
        HBITMAP previous = dc->bitmap;
        if (bitmap == previous)
            return previous;
        // The context's own default bitmap is never counted, here or in the destructor.
        if (bitmap != dc->default_bitmap)
            hold(bitmap);
        if (previous != dc->default_bitmap)
            let_go(previous);
        dc->bitmap = bitmap;
        return previous;
    }
    default: return nullptr;
    }
}

// Hands out the selected object without counting it, so the pointer is good only as long as the
// object is kept.
HGDIOBJ GetCurrentObject(HDC dc, UINT kind)
{
    if (!dc)
        return nullptr;
    switch (kind) {
    case OBJ_PEN: return dc->pen;
    case OBJ_BRUSH: return dc->brush;
    case OBJ_FONT: return dc->font;
    case OBJ_BITMAP: return dc->bitmap;
    default: return nullptr;
    }
}

int SaveDC(HDC dc)
{
    if (!dc)
        return 0;
    dc->saved.push_back({dc->origin, dc->clipped, dc->clip, dc->pen, dc->brush, dc->font, dc->text_color,
                         dc->bk_color, dc->bk_mode, dc->rop2, dc->text_align, dc->position});
    // The saved state is a holder of its own: a pen replaced after SaveDC() still cannot be
    // deleted, so the restore finds it alive. The level returned counts from 1 and can be given to
    // RestoreDC().
    hold(dc->pen);
    hold(dc->brush);
    hold(dc->font);
    return int(dc->saved.size());
}

BOOL RestoreDC(HDC dc, int which)
{
    if (!dc)
        return FALSE;
    int count = int(dc->saved.size());
    // Positive values name a level, negative ones count back from the newest. With 3 saved states,
    // 1 gives index 0 and -1 gives index 2; 0 gives -1 and is refused.
    int index = which < 0 ? count + which : which - 1;
    if (index < 0 || index >= count)
        return FALSE;
    // Saved states after the one restored are dropped with it.
    while (int(dc->saved.size()) > index + 1) {
        auto& s = dc->saved.back();
        let_go(s.pen);
        let_go(s.brush);
        let_go(s.font);
        dc->saved.pop_back();
    }
    device_context::saved_state s = dc->saved.back();
    dc->saved.pop_back();
    // The counts held by the saved state pass to the context along with its objects, so only the
    // replaced ones are let go and no new hold is taken. A pen unchanged since SaveDC() drops from
    // 2 to 1.
    let_go(dc->pen);
    let_go(dc->brush);
    let_go(dc->font);
    dc->origin = s.origin;
    dc->clipped = s.clipped;
    dc->clip = s.clip;
    dc->pen = s.pen;
    dc->brush = s.brush;
    dc->font = s.font;
    dc->text_color = s.text_color;
    dc->bk_color = s.bk_color;
    dc->bk_mode = s.bk_mode;
    dc->rop2 = s.rop2;
    dc->text_align = s.text_align;
    dc->position = s.position;
    return TRUE;
}

BOOL SetViewportOrgEx(HDC dc, int x, int y, POINT* previous)
{
    if (!dc)
        return FALSE;
    if (previous)
        *previous = dc->origin;
    dc->origin = POINT{x, y};
    return TRUE;
}

BOOL GetViewportOrgEx(HDC dc, POINT* origin)
{
    if (!dc || !origin)
        return FALSE;
    *origin = dc->origin;
    return TRUE;
}

BOOL OffsetViewportOrgEx(HDC dc, int dx, int dy, POINT* previous)
{
    if (!dc)
        return FALSE;
    return SetViewportOrgEx(dc, dc->origin.x + dx, dc->origin.y + dy, previous);
}

int IntersectClipRect(HDC dc, int left, int top, int right, int bottom)
{
    if (!dc)
        return ERROR_REGION;
    // Converted to device pixels at once, so a later change of origin does not move the clip. With
    // the origin at (10, 5), the rectangle 0, 0, 20, 20 becomes 10, 5, 30, 25.
    RECT r{left + dc->origin.x, top + dc->origin.y, right + dc->origin.x, bottom + dc->origin.y};
    if (dc->clipped)
        IntersectRect(&dc->clip, &dc->clip, &r);
    else
        dc->clip = IsRectEmpty(&r) ? RECT{} : r;
    // Set even when the result is empty: an empty clip hides everything, whereas an unclipped
    // context shows its whole bitmap.
    dc->clipped = true;
    return IsRectEmpty(&dc->clip) ? NULLREGION : SIMPLEREGION;
}

int GetClipBox(HDC dc, RECT* box)
{
    if (!dc || !box)
        return ERROR_REGION;
    RECT r = dc->device_clip();
    // Back to logical coordinates, the reverse of IntersectClipRect().
    OffsetRect(&r, -dc->origin.x, -dc->origin.y);
    *box = r;
    return IsRectEmpty(&r) ? NULLREGION : SIMPLEREGION;
}

int SetROP2(HDC dc, int mode)
{
    // Valid modes run from 1 to 16, so a return of 0 can only mean failure.
    if (!dc || mode < R2_BLACK || mode > R2_WHITE)
        return 0;
    int previous = dc->rop2;
    dc->rop2 = mode;
    return previous;
}

int GetROP2(HDC dc) { return dc ? dc->rop2 : 0; }

COLORREF SetTextColor(HDC dc, COLORREF color)
{
    if (!dc)
        return 0xFFFFFFFF;
    COLORREF previous = dc->text_color;
    // Only the 24 colour bits are kept, so the failure value 0xFFFFFFFF cannot be mistaken for a
    // colour set here.
    dc->text_color = color & 0xFFFFFF;
    return previous;
}

COLORREF GetTextColor(HDC dc) { return dc ? dc->text_color : 0; }

COLORREF SetBkColor(HDC dc, COLORREF color)
{
    if (!dc)
        return 0xFFFFFFFF;
    COLORREF previous = dc->bk_color;
    dc->bk_color = color & 0xFFFFFF;
    return previous;
}

COLORREF GetBkColor(HDC dc) { return dc ? dc->bk_color : 0; }

int SetBkMode(HDC dc, int mode)
{
    if (!dc || (mode != TRANSPARENT && mode != OPAQUE))
        return 0;
    int previous = dc->bk_mode;
    dc->bk_mode = mode;
    return previous;
}

int GetBkMode(HDC dc) { return dc ? dc->bk_mode : 0; }

UINT SetTextAlign(HDC dc, UINT align)
{
    if (!dc)
        return 0xFFFFFFFF;
    UINT previous = dc->text_align;
    // The flags replace the former alignment as a whole: TA_RIGHT | TA_BOTTOM is stored as 10.
    dc->text_align = align;
    return previous;
}

int SetStretchBltMode(HDC dc, int mode)
{
    if (!dc)
        return 0;
    int previous = dc->stretch_mode;
    dc->stretch_mode = mode;
    return previous;
}
