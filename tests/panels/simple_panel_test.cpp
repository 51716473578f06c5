// The simple brush panel: its controls show and follow the current brush,
// the sections stack by visibility, the side-panel fit (with section 2 tall
// enough to reach the "混色" page's lowest slider), the visibility keys, the
// colour page control and the section commands on panel window 1.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/app_fixture.h"
#include "app/command_dispatch.h"
#include "brush/brush_mgr.h"
#include "foundation/command_ids.h"
#include "foundation/settings/config_file.h"
#include "panels/brush_check_box.h"
#include "panels/brush_option_lists.h"
#include "panels/compact_slider.h"
#include "panels/simple_panel.h"
#include "platform/user/window.h"
#include "platform/vcl/forms.h"
#include "ui/hosted_panels.h"
#include "ui/side_panels.h"
#include "ui/panel_control_ids.h"

namespace {

class SimplePanel : public app_test::app_fixture {
protected:
    // The application has to be running before the form is made, because the form takes it as its
    // owner.
    void SetUp() override
    {
        start();
        host = new TForm(&harness.app());
        host->SetBounds(0, 0, 300, 700);
        host->Show();
    }
    void TearDown() override
    {
        // Deleting the form also destroys the panels it owns, ahead of the base class teardown.
        // The registrations are cleared afterwards because they would otherwise outlast this test
        // and reach the next one.
        delete host;
        app_fixture::TearDown();
        paint::register_hosted_panel("simple_panel", {});
        paint::unregister_control_creator(ctrl::simple_color);
        paint::unregister_control_creator(ctrl::simple_brush);
    }
    template <class Panel>
    Panel* make()
    {
        // The host is both owner and parent, so tests must not delete the panel themselves.
        // Pending messages are run before returning, so callers get a panel that has handled its
        // creation and resizing.
        auto* panel = new Panel(host);
        panel->SetParent(host);
        panel->SetBounds(0, 0, 200, 650);
        harness.run_pending();
        return panel;
    }
    // Every brush-bound control against the brush; "" when all agree.
    static std::string disagreements(TSimplePanel1B* panel, paint::c_brush* brush)
    {
        paint::c_brush_mgr* m = paint::get_brush_mgr();
        // Collects every mismatch instead of stopping at the first, so a failed comparison with ""
        // prints the parameter ids concerned.
        std::string out;
        for (paint::s_brush_slider* s : panel->sliders)
            if (s->value != m->get_param(brush, std::int16_t(s->param_id)))
                out += "slider " + std::to_string(s->param_id) + " ";
        // A parameter is a number and a box has two states, so any non-zero value counts as
        // ticked.
        for (paint::s_brush_check_box* c : panel->check_boxes)
            if (c->is_checked() != (m->get_param(brush, std::int16_t(c->param_id)) != 0))
                out += "check " + std::to_string(c->param_id) + " ";
        for (paint::s_brush_menu_list* l : panel->menu_lists) {
            // The blend mode is compared by its text, as the brush stores it that way. The
            // pressure target is left out of the comparison, and the remaining lists compare their
            // numeric value.
            if (l->param_id == paint::bp_blend_mode) {
                if (l->text != brush->blend_mode)
                    out += "blend ";
            } else if (l->param_id != paint::bp_pressure_target &&
                       l->value != int(m->get_param(brush, l->param_id))) {
                out += "list " + std::to_string(l->param_id) + " ";
            }
        }
        return out;
    }
    TForm* host = nullptr;
};

TEST_F(SimplePanel, ControlsShowTheCurrentBrushAndFollowAnother)
{
    paint::c_brush_mgr* m = paint::get_brush_mgr();
    paint::c_brush* eraser = m->tool_brushes[paint::tool_brush_eraser].get();
    // The eraser is altered before it is selected, while the panel is built on another brush. The
    // values 2 and 77 can then reach the controls only through the switch.
    m->set_param(eraser, paint::bp_mix_mode, 2);
    m->set_param(eraser, 52, 77);
    auto* panel = make<TSimplePanel1>();
    // The counts matter because disagreements() would return "" for empty lists as well.
    EXPECT_EQ(panel->sliders.size(), 30);
    EXPECT_EQ(panel->check_boxes.size(), 6);
    EXPECT_EQ(panel->menu_lists.size(), 5);
    EXPECT_EQ(disagreements(panel, m->current_brush()), "");
    m->select_tool_brush(3);
    ASSERT_EQ(m->current_brush(), eraser);
    // No messages are run after the selection, so the controls must follow the brush within the
    // select call itself.
    EXPECT_EQ(disagreements(panel, eraser), "");
}

TEST_F(SimplePanel, CheckBoxesRedrawnByTheBrushLookAsWhenFirstPainted)
{
    auto* panel = make<TSimplePanel1B>();
    paint::s_brush_check_box* box = nullptr;
    // There is no break, so the last enabled box in the first section is taken.
    for (paint::s_brush_check_box* c : panel->check_boxes)
        if (c->Parent() == panel->brush_section1 && c->Enabled())
            box = c;
    ASSERT_NE(box, nullptr);
    harness.run_pending();
    const HWND parent = box->Parent()->Handle();
    // The pixels are read from the parent's window, which is why the box's own offset is added to
    // each coordinate. Rows are collected top to bottom, so equal indexes mean the same pixel
    // while the box keeps its size.
    const auto pixels = [&] {
        TControlCanvas::free_all();
        std::vector<COLORREF> out;
        for (int y = 0; y < box->Height(); ++y)
            for (int x = 0; x < box->Width(); ++x)
                out.push_back(platform::read_window_pixel(parent, box->Left() + x, box->Top() + y));
        return out;
    };
    const std::vector<COLORREF> first = pixels();
    // Another caption and back, the tick on and off again: every repaint
    // starts from the panel's background, so nothing of the other caption
    // stays and the smoothed edges of the caption do not thicken.
    const AnsiString caption = box->caption;
    box->set_caption("WWWWWW");
    harness.run_pending();
    const std::vector<COLORREF> other = pixels();
    // Proves that the readback sees repainting at all; without it, the final comparison could pass
    // on a box that never redrew.
    EXPECT_NE(other, first) << "the other caption did not show";
    box->set_caption(caption);
    const bool ticked = box->is_checked();
    // Four round trips give eight state changes and end on the original tick. Any colour building
    // up on the caption edges would add up over them and show as a difference.
    for (int i = 0; i < 4; ++i) {
        box->set_checked(!ticked);
        box->set_checked(ticked);
    }
    harness.run_pending();
    const std::vector<COLORREF> again = pixels();
    int differing = 0;
    // Each comparison adds 0 or 1, so the total is the number of pixels that changed.
    for (std::size_t i = 0; i < first.size(); ++i)
        differing += again[i] != first[i];
    EXPECT_EQ(differing, 0);
}

TEST_F(SimplePanel, RelayoutStacksTheVisibleSections)
{
    // A top of -1 marks a hidden section whose position is not checked.
    struct stack_case {
        bool colour, brush1, brush2;
        int brush1_top, brush2_top;
    };
    auto* panel = make<TSimplePanel1>();
    // The stack starts at 3. The colour section is 170 high, which puts the next one at 3 + 170 =
    // 173; the first brush section takes 174, giving 173 + 174 = 347, or 3 + 174 = 177 without the
    // colour section. The rows share one panel, so sections are shown again as well as hidden.
    const stack_case cases[] = {
        {true, true, true, 173, 347},
        {true, false, true, -1, 173},
        {false, true, true, 3, 177},
        {false, false, true, -1, 3},
    };
    for (const stack_case& c : cases) {
        SCOPED_TRACE(std::to_string(c.colour) + std::to_string(c.brush1));
        // Section indexes are 0 for colour, 1 and 2 for the two brush sections. All three are set
        // in every row, so nothing carries over from the row before.
        panel->set_section_visible(0, c.colour);
        panel->set_section_visible(1, c.brush1);
        panel->set_section_visible(2, c.brush2);
        if (c.colour) {
            const TControl* colour = panel->color_section;
            EXPECT_EQ(colour->Left(), 0);
            EXPECT_EQ(colour->Top(), 3);
            EXPECT_EQ(colour->Width(), 142);
            EXPECT_EQ(colour->Height(), 170);
        }
        if (c.brush1_top >= 0) {
            EXPECT_EQ(panel->brush_section1->Top(), c.brush1_top);
        }
        EXPECT_EQ(panel->brush_section2->Top(), c.brush2_top);
        EXPECT_EQ(panel->brush_section2->Height(), 230);
        EXPECT_EQ(panel->brush_section2->Width(), 142);
    }
    // Stacking gives the sections a width of 142 but must leave the panel at the 200 it was
    // created with.
    EXPECT_EQ(panel->Width(), 200);
}

TEST_F(SimplePanel, SidePanelFitReachesTheLowestMixingSlider)
{
    auto* panel = make<TSimplePanel1B>();
    // This panel type has no colour section: the pointer is null, and asking for section 0 must
    // answer false rather than fail.
    EXPECT_EQ(panel->color_section, nullptr);
    EXPECT_FALSE(panel->section_visible(0));
    // Unlike plain stacking, the fit stretches the sections to the given width and sets the
    // panel's height to the end of the last one: 177 + 230 = 407.
    panel->fit_width(200);
    EXPECT_EQ(panel->brush_section1->Top(), 3);
    const TControl* s2 = panel->brush_section2;
    EXPECT_EQ((std::vector<int>{s2->Left(), s2->Top(), s2->Width(), s2->Height()}),
              (std::vector<int>{0, 177, 200, 230}));
    EXPECT_EQ(panel->Width(), 200);
    EXPECT_EQ(panel->Height(), 407);
    paint::s_brush_slider* mixing52 = nullptr;
    for (paint::s_brush_slider* s : panel->sliders)
        if (s->param_id == 52)
            mixing52 = s;
    ASSERT_NE(mixing52, nullptr);
    paint::c_brush_mgr* m = paint::get_brush_mgr();
    paint::c_brush* brush = m->current_brush();
    const double before = m->get_param(brush, 52);
    harness.run_pending();
    // Presses two pixels inside the right end of the slider. The press must reach it through the
    // layout above, and the brush must not already hold the value that position gives.
    harness.down(mixing52, mixing52->Width() - 2, 7);
    harness.up(mixing52, mixing52->Width() - 2, 7);
    harness.run_pending();
    EXPECT_NE(m->get_param(brush, 52), before);
}

TEST_F(SimplePanel, VisibilityKeysAndTheColourPages)
{
    auto* panel = make<TSimplePanel1>();
    paint::c_config_file file;
    // Hidden first, so that loading from an empty file shows a missing key means visible and
    // overrides the current state.
    panel->set_section_visible(1, false);
    TSimplePanel1::load_visibility(panel, &file);
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(panel->section_visible(i)) << i;
    file.set_int("panel1_brush2_visible", 0);
    TSimplePanel1::load_visibility(panel, &file);
    EXPECT_FALSE(panel->section_visible(2));
    paint::c_config_file saved;
    TSimplePanel1::save_visibility(panel, &saved);
    // The default of -1 tells a key that was never written from one stored as 0.
    EXPECT_EQ(saved.get_int("panel1_color_visible", -1), 1);
    EXPECT_EQ(saved.get_int("panel1_brush2_visible", -1), 0);
    auto* plain = make<TSimplePanel1B>();
    paint::c_config_file plain_saved;
    TSimplePanel1::save_visibility(plain, &plain_saved);
    // A panel without a colour section writes no colour key at all, rather than a 0 that a later
    // load would read as hidden.
    EXPECT_EQ(plain_saved.find_item("panel1_color_visible"), nullptr);
    EXPECT_EQ(plain_saved.get_int("panel1_brush1_visible", -1), 1);
    auto* pages = make<paint::s_page_ctrl_col>();
    pages->fit_width(180);
    EXPECT_EQ(pages->Width(), 180);
    EXPECT_EQ(pages->Height(), 170);
    // An assertion, not an expectation, because the next line indexes the tabs.
    ASSERT_EQ(pages->tabs.size(), 3);
    EXPECT_EQ(pages->tabs[1]->caption, "hsv s");
}

TEST_F(SimplePanel, SectionCommandsReachPanelWindowOnesMainPage)
{
    // No application panel exists yet, so the query must answer false and the toggle must do
    // nothing.
    EXPECT_FALSE(paint::is_simple_panel_section_visible(cmd::panel_brush1_section));
    paint::toggle_simple_panel_section(cmd::panel_brush1_section, false);
    // Registered before the restart, so that the new run can create the panel when the command
    // asks for panel window 1.
    paint::register_simple_panels();
    stop();
    start();
    paint::exec_cmd(cmd::panel_window1);
    TSimplePanel1* panel = paint::application_simple_panel();
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(paint::is_simple_panel_section_visible(cmd::panel_brush1_section));
    paint::exec_cmd(cmd::panel_brush1_section);
    EXPECT_FALSE(panel->section_visible(1));
    // With the first brush section hidden, the second moves up to directly below the colour
    // section, at 3 + 170.
    EXPECT_EQ(panel->brush_section2->Top(), 173);
    // An id that belongs to no section must answer false even while the panel exists.
    EXPECT_FALSE(paint::is_simple_panel_section_visible(0x8D99));
    // Stopping saves the hidden state to the layout file and destroys the panel. The local pointer
    // must not be used after this, and the application's own pointer must read null.
    stop();
    EXPECT_NE(config_text("layout.cfg").find("panel1_brush1_visible=0"), std::string::npos);
    EXPECT_EQ(paint::application_simple_panel(), nullptr);
}

}  // namespace
