// Two decorations of the panels: a separator bar that folds the section
// below it, and a captioned group label.
#pragma once

#include <cstdint>
#include <functional>

#include "ui/control_bases.h"

namespace sgui {

// A bar across the panel: a click flips it between open and folded and
// tells on_change, whose owner shows or hides the section below.
class TFPSeparator : public TGraphicControl2 {
public:
    explicit TFPSeparator(TComponent* owner);

    void on_left_down(int x, int y, int keys) override;
    void on_paint() override;
    void paint_at(TCanvas* canvas, int x, int y) override;

    std::uint8_t open = 1;
    std::function<void(TFPSeparator*)> on_change;
};

// A framed label: the caption over the background colour in a one-pixel
// dark frame.
class s_group : public TGraphicControl2 {
public:
    s_group();

    void on_paint() override;
    void paint_at(TCanvas* canvas, int x, int y) override;

    TColor background;
    AnsiString caption;
};

}  // namespace sgui
