// Panels: controls with bevels and a caption.
#pragma once

#include "platform/vcl/canvas.h"
#include "platform/vcl/controls.h"

enum TBevelCut { bvNone, bvLowered, bvRaised, bvSpace };
enum TAlignment { taLeftJustify, taRightJustify, taCenter };

// A control with raised or lowered bevels and a centred caption.
class TPanel : public TCustomControl {
public:
    explicit TPanel(TComponent* owner);

    TBevelCut BevelInner() const { return bevel_inner_; }
    void SetBevelInner(TBevelCut cut);
    TBevelCut BevelOuter() const { return bevel_outer_; }
    void SetBevelOuter(TBevelCut cut);
    int BevelWidth() const { return bevel_width_; }
    void SetBevelWidth(int width);
    TAlignment Alignment = taCenter;

protected:
    void Paint() override;

private:
    TBevelCut bevel_inner_ = bvNone;
    TBevelCut bevel_outer_ = bvRaised;
    int bevel_width_ = 1;
};
