/*
 * Latches a button down while its tool is current, repainting in the idle pass only on a change.
 */
#include "panels/tool_button.h"

#include "tools/tool_data.h"

TFPToolButton::TFPToolButton(TComponent* owner) : TCommandButton(owner) { fire_on_press = true; }

void TFPToolButton::on_idle()
{
    const bool now = paint::get_current_tool() == tool;
    if (now != down) {
        down = now;
        Invalidate();
    }
}
