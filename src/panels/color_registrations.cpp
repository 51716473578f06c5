#include "panels/register_panels.h"

#include <memory>

#include "app/dialog_registry.h"
#include "panels/hsv_picker.h"

namespace paint {

namespace {

// Command 0x9013 switches every HSV picker between its two styles.
class hsv_style_switch : public dialog_set {
public:
    void execute(int) override { toggle_hsv_picker_style(); }
};

}  // namespace

void register_color_panels()
{
    register_dialog_set({0x9013}, [] { return std::unique_ptr<dialog_set>(new hsv_style_switch); });
}

}  // namespace paint
