/*
 * Gives the scroll box its starting size and draws its border with two pens, dark along the left
 * and top, light along the right and bottom.
 */
#include "platform/vcl/scroll_box.h"

#include "platform/gdi/raster.h"
#include "platform/vcl/colors.h"

// ---- TScrollBox ----

TScrollBox::TScrollBox(TComponent* owner) : TWinControl(owner)
{
    class_name_ = "TScrollBox";
    width_ = 185;
    height_ = 41;
}

void TScrollBox::PaintWindow(HDC dc)
{
    if (BorderStyle == bsNone)
        return;
    // A sunken one-pixel border.
    HPEN dark = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNSHADOW));
    HPEN light = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNHIGHLIGHT));
    HGDIOBJ old = SelectObject(dc, dark);
    MoveToEx(dc, 0, height_ - 1, nullptr);
    LineTo(dc, 0, 0);
    LineTo(dc, width_ - 1, 0);
    SelectObject(dc, light);
    LineTo(dc, width_ - 1, height_ - 1);
    LineTo(dc, 0, height_ - 1);
    // The old pen goes back first, because a pen must not be deleted while selected.
    SelectObject(dc, old);
    DeleteObject(dark);
    DeleteObject(light);
}
