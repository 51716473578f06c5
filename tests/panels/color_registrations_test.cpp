// What the colour panels register: the colour controls by control id (the
// side panel's colour page builds from them, the lists load their files)
// and command cmd::hsv_picker_style, the picker's style switch.
#include <gtest/gtest.h>

#include "app/app_fixture.h"
#include "app/command_dispatch.h"
#include "app/dialog_registry.h"
#include "foundation/app_globals.h"
#include "foundation/command_ids.h"
#include "foundation/settings/setting_values.h"
#include "panels/color_lists.h"
#include "panels/color_sliders.h"
#include "panels/hsv_picker.h"
#include "panels/register_panels.h"
#include "panels/swatches.h"
#include "platform/vcl/forms.h"
#include "support/file_text.h"
#include "ui/side_panels.h"
#include "ui/panel_control_ids.h"

namespace {

// Starts the application, registers the colour panels and then reaches them by the generic routes,
// a side panel's layout and the command dispatcher. The fixture takes the control creators and
// dialogs out of their registries again before the application itself goes down. Each test builds
// on a host form of its own and deletes it at the end, together with the controls it owns.
class ColorRegistrations : public app_test::app_fixture {
protected:
    void SetUp() override
    {
        start();
        paint::register_color_panels();
    }
    void TearDown() override
    {
        for (int id : {ctrl::hsv_control, ctrl::color_list, ctrl::hsv_slider, ctrl::rgb_slider, ctrl::swatch,
                       ctrl::brush_sample, ctrl::brush_text})
            paint::unregister_control_creator(id);
        paint::clear_dialog_registry();
        app_fixture::TearDown();
    }
};

TEST_F(ColorRegistrations, ColourPageBuildsFromTheColourControls)
{
    // Written before the panel is built, so that the colour list finds it when it loads. Its
    // single line is the one child expected below.
    test::write_file(folder.config("col.txt"), "赤#FF0000\r\n");
    auto* host = new TForm(&harness.app());
    host->SetBounds(0, 0, 250, 800);
    host->Show();
    auto* panel = new paint::TFPPanel(host);
    panel->SetParent(host);
    panel->SetBounds(0, 0, 220, 780);
    panel->load_layout(get_layout_config(), 0);
    panel->sync_page_controls();
    paint::c_ctrl_list* page = panel->find_page(40);
    ASSERT_NE(page, nullptr);
    std::vector<TControl*> made;
    for (paint::c_ctrl_info* slot : page->slots)
        if (slot->control)
            made.push_back(slot->control);
    // The colour controls must be the last four made, in this order. Stopping here on a shorter
    // list keeps the unsigned made.size() - 4 from wrapping round.
    ASSERT_GE(made.size(), 4u);
    EXPECT_NE(dynamic_cast<THSVControl*>(made[made.size() - 4]), nullptr);
    EXPECT_NE(dynamic_cast<THSVSliders*>(made[made.size() - 3]), nullptr);
    EXPECT_NE(dynamic_cast<TRGBControl*>(made[made.size() - 2]), nullptr);
    auto* colours = dynamic_cast<TNamedColorList*>(made.back());
    ASSERT_NE(colours, nullptr);
    EXPECT_EQ(colours->children.size(), 1);
    delete host;
}

TEST_F(ColorRegistrations, CommandSwitchesThePickerStyle)
{
    const int style = paint::hsv_picker_style;
    auto* host = new TForm(&harness.app());
    host->Show();
    auto* picker = new THSVControl(host);
    picker->SetParent(host);
    paint::exec_cmd(cmd::hsv_picker_style);
    EXPECT_EQ(paint::hsv_picker_style, 1 - style);
    // Compares two booleans, so the picker must hold the ring for style 1 and something else for
    // style 0.
    EXPECT_EQ(dynamic_cast<v_hsv_ctrl2*>(picker->inner) != nullptr, paint::hsv_picker_style == 1);
    // The second switch also puts the global style back, which this fixture does not save.
    paint::exec_cmd(cmd::hsv_picker_style);
    EXPECT_EQ(paint::hsv_picker_style, style);
    delete host;
}

}  // namespace
