// The scroll box.
#pragma once

#include "platform/vcl/forms.h"

// A box for controls that scroll; the border is painted by PaintWindow,
// which subclasses may replace.
class TScrollBox : public TWinControl {
public:
    explicit TScrollBox(TComponent* owner);
    TFormBorderStyle BorderStyle = bsSingle;

protected:
    void PaintWindow(HDC dc) override;
};
