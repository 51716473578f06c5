// Speed buttons: flat-faced graphic buttons with a glyph bitmap (one to four
// images side by side: up, disabled, pressed, down), optional caption and
// grouping (buttons of one GroupIndex stay down one at a time).
#pragma once

#include "platform/vcl/bitmap.h"
#include "platform/vcl/controls.h"

class TSpeedButton : public TGraphicControl {
public:
    explicit TSpeedButton(TComponent* owner);
    ~TSpeedButton() override;

    TBitmap* Glyph() { return &glyph_; }
    int NumGlyphs() const { return num_glyphs_; }
    void SetNumGlyphs(int count);
    bool Down() const { return down_; }
    void SetDown(bool down);
    int GroupIndex = 0;
    bool AllowAllUp = false;
    bool Flat = false;
    void Click() override;

protected:
    void Paint() override;
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseMove(TShiftState shift, int x, int y) override;
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
    void Dispatch(TMessage& message) override;

private:
    void release_group();
    TBitmap glyph_;
    int num_glyphs_ = 1;
    bool down_ = false;
    bool tracking_ = false;
    bool pressed_ = false;
};
