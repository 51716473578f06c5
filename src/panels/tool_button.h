// The tool button: a command button that latches down while its tool is the
// current one, and runs its command already on the press.
#pragma once

#include "panels/speed_buttons.h"

class TFPToolButton : public TCommandButton {
public:
    explicit TFPToolButton(TComponent* owner);

    // Down exactly while the current tool is this button's tool; the enabled
    // state is left to whoever owns the button.
    void on_idle() override;

    int tool = 0;
};
