/*
 * Ties the colour controls and the picker style command to the program's registries. Nothing is
 * built here: the registries receive lambdas that make a fresh object per call. The controls are
 * created without an owner, so their lifetime is up to whoever asks for them.
 */
#include "panels/register_panels.h"

#include <memory>

#include "app/dialog_registry.h"
#include "foundation/app_globals.h"
#include "foundation/command_ids.h"
#include "panels/color_lists.h"
#include "panels/color_sliders.h"
#include "panels/hsv_picker.h"
#include "panels/swatches.h"
#include "ui/panel_control_ids.h"
#include "ui/side_panels.h"

namespace paint {

namespace {

// Command cmd::hsv_picker_style switches every HSV picker between its two styles.
class hsv_style_switch : public dialog_set {
public:
    // The command number can be ignored because the set is registered for a single command.
    void execute(int) override { toggle_hsv_picker_style(); }
};

}  // namespace

void register_color_panels()
{
    register_dialog_set({cmd::hsv_picker_style}, [] { return std::unique_ptr<dialog_set>(new hsv_style_switch); });
    register_control_creator(ctrl::hsv_control, [] { return new THSVControl(nullptr); });
    // The file is read inside the creator, so a list made later shows the file as it is then.
    register_control_creator(ctrl::color_list, [] {
        auto* list = new TNamedColorList(nullptr);
        list->load_file(get_app_dir() + "/config/col.txt");
        return list;
    });
    register_control_creator(ctrl::hsv_slider, [] { return new THSVSliders(nullptr); });
    register_control_creator(ctrl::rgb_slider, [] { return new TRGBControl(nullptr); });
    register_control_creator(ctrl::swatch, [] {
        auto* swatches = new TSwatchControl(nullptr);
        swatches->apply_layout();
        return swatches;
    });
    register_control_creator(ctrl::brush_sample, [] { return new TBrushSampleList(nullptr); });
    register_control_creator(ctrl::brush_text, [] {
        auto* list = new TBrushTextList(nullptr);
        list->load_file(get_app_dir() + "/config/brushtext.txt");
        return list;
    });
}

}  // namespace paint
