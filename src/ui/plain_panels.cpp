/*
 * Switches both panel bevels off at construction and overrides the scroll box's painting with
 * nothing.
 */
#include "ui/plain_panels.h"

namespace paint {

TPanel2::TPanel2(TComponent* owner) : TPanel(owner)
{
    SetBevelInner(bvNone);
    SetBevelOuter(bvNone);
}

}  // namespace paint

TScrollBox2::TScrollBox2(TComponent* owner) : TScrollBox(owner) {}

void TScrollBox2::PaintWindow(HDC) {}
