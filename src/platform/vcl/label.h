// A label: one line of text drawn on its parent.
#pragma once

#include "platform/vcl/canvas.h"
#include "platform/vcl/controls.h"

class TLabel : public TGraphicControl {
public:
    explicit TLabel(TComponent* owner);
    // With AutoSize the label takes the size of its caption in its font.
    void SetCaption(const AnsiString& caption) override;
    bool AutoSize = true;

protected:
    // The caption at (0, 0) over the parent's background.
    void Paint() override;
};
