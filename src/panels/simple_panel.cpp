/*
 * Builds the simple brush panel from two constant tables that give each control's kind, parameter
 * id and bounds. The constructor creates the controls, stacks the sections and then loads the
 * current brush into them; the derived panel puts a colour section on top and stacks again.
 * Showing or hiding a section goes through relayout, so the visible ones close up. A host object
 * publishes its panel in app_simple_panel, and the section commands work through that pointer.
 */
#include "panels/simple_panel.h"

#include <initializer_list>

#include "brush/brush_mgr.h"
#include "foundation/command_ids.h"
#include "foundation/settings/config_file.h"
#include "panels/brush_check_box.h"
#include "panels/brush_option_lists.h"
#include "panels/color_sliders.h"
#include "panels/compact_slider.h"
#include "panels/hsv_picker.h"
#include "panels/panel_decorations.h"
#include "ui/hosted_panels.h"
#include "ui/panel_control_ids.h"
#include "ui/side_panels.h"

namespace {

// One control of the simple panel: its kind, parameter id and bounds.
// Kinds: 'b' blend mode, 't' brush type, 'm' mixing mode, 'r' rotation
// mode and 'p' pressure target lists; 's' compact slider; 'c' check box;
// 'g' a frame.
struct simple_control {
    char kind;
    int id;
    // In pixels, relative to the section panel or page sheet that holds the control, even for
    // controls drawn inside a frame.
    int left, top, width, height;
};

// Controls can share a row: slider 6 ends at 77 and check box 30 starts at 82. The lowest slider
// ends at 153 + 15 = 168, inside the section's height of 174.
const simple_control brush_section1_controls[] = {
    {'b', 8, 0, 3, 75, 18},     {'t', 22, 80, 3, 60, 18},   {'s', 1, 0, 25, 142, 15},
    {'s', 2, 0, 46, 142, 15},   {'s', 48, 0, 67, 142, 15},  {'s', 3, 0, 88, 142, 15},
    {'s', 6, 0, 109, 77, 15},   {'c', 30, 82, 111, 60, 15}, {'s', 16, 0, 130, 67, 15},
    {'c', 34, 72, 132, 70, 15}, {'s', 45, 0, 153, 142, 15},
};

struct simple_page {
    const char* caption;
    int tab_width;
    // An initializer_list does not own its elements. It can be stored here because the table is at
    // namespace scope and its elements last as long as it does.
    std::initializer_list<simple_control> controls;
};

// The order here is the order of the tabs, and the first page is the one opened at the start. The
// tab widths add up to 30 + 30 + 30 + 35 + 16 = 141, just under the section width of 142. Frames
// are siblings of the controls they surround and are listed before them.
const simple_page brush_section2_pages[] = {
    {"混色", 30,
        {{'g', 0, 0, 0, 142, 209}, {'m', 15, 3, 5, 80, 18}, {'s', 4, 3, 27, 135, 15}, {'s', 5, 3, 47, 135, 15},
            {'s', 13, 3, 67, 135, 15}, {'s', 14, 3, 87, 135, 15}, {'s', 18, 3, 109, 135, 15},
            {'s', 49, 3, 129, 135, 15}, {'s', 50, 3, 149, 135, 15}, {'s', 51, 3, 169, 135, 15},
            {'s', 52, 3, 189, 135, 15}}},
    {"回転", 30,
        {{'g', 0, 0, 0, 142, 87}, {'r', 25, 3, 5, 77, 18}, {'s', 31, 3, 27, 135, 15}, {'s', 32, 3, 47, 135, 15},
            {'s', 27, 3, 67, 135, 15}}},
    {"筆圧", 30, {{'p', 10, 0, 2, 80, 18}, {'s', 28, 0, 24, 87, 15}, {'s', 29, 0, 44, 87, 15}}},
    {"ﾗﾝﾀﾞﾑ", 35,
        {{'s', 26, 0, 2, 135, 15}, {'s', 24, 0, 22, 135, 15}, {'s', 53, 0, 42, 135, 15}, {'s', 54, 0, 62, 135, 15},
            {'s', 55, 0, 82, 135, 15}}},
    {"他", 16,
        {{'g', 0, 0, 0, 142, 45}, {'s', 35, 3, 5, 135, 15}, {'s', 36, 3, 25, 135, 15}, {'g', 0, 0, 49, 142, 45},
            {'s', 37, 3, 54, 135, 15}, {'s', 38, 3, 74, 135, 15}, {'c', 11, 0, 100, 75, 15},
            {'c', 23, 80, 100, 70, 15}, {'c', 12, 0, 120, 75, 15}, {'c', 33, 80, 120, 70, 15}}},
};

// 'p' is handled by the default case, so any unknown letter in the tables also yields a pressure
// target list and not an error.
paint::s_brush_menu_list* make_list(char kind, TComponent* owner)
{
    switch (kind) {
    case 'b': return new paint::s_brush_blend_mode_list(owner);
    case 't': return new paint::s_brush_type_list(owner);
    case 'm': return new paint::s_brush_mix_mode_list(owner);
    case 'r': return new paint::s_brush_rot_mode_list(owner);
    default: return new paint::s_brush_prs_mode_list(owner);
    }
}

// The application's simple panel: the main page of panel window 1.
TSimplePanel1* app_simple_panel = nullptr;

// Indexed by section number, so the order must match section().
const char* const visibility_keys[3] = {"panel1_color_visible", "panel1_brush1_visible", "panel1_brush2_visible"};

}  // namespace

// ---- the colour pages ----

namespace paint {

s_page_ctrl_col::s_page_ctrl_col(TComponent* owner) : s_page_ctrl(owner)
{
    add_color_pages(this);
    if (!tabs.empty())
        select_tab(this, tabs[0]);
}

void s_page_ctrl_col::add_color_pages(s_page_ctrl* pages)
{
    auto* picker = new THSVControl(nullptr);
    // The margin lies on both sides of the inner area, so it is taken off twice: a margin of 4
    // would give 112 inside and 120 overall.
    picker->resize_inner(120 - 2 * picker->margin);
    add_page(pages, "hsv", picker, 25);
    add_page(pages, "hsv s", new THSVSliders(nullptr), 30);
    add_page(pages, "rgb", new TRGBControl(nullptr), 25);
}

// Only the width follows the caller; the height is fixed at color_height and the position is kept.
// The tabs are laid out last because they depend on the new bounds.
void s_page_ctrl_col::fit_width(int width)
{
    SetBounds(Left(), Top(), width, TSimplePanel1B::color_height);
    layout_tabs(this);
}

}  // namespace paint

// ---- the simple panel ----

TSimplePanel1B::TSimplePanel1B(TComponent* owner) : TWinControl2(owner)
{
    focus_on_click = false;
    // Makes one control from a table row and, unless it is a frame, records it in the vector for
    // its type, from which the constructor later refreshes it. The row's id is bound to sliders
    // and check boxes only; a list is refreshed by the param_id it carries itself.
    auto place = [this](const simple_control& c, TWinControl* parent) {
        TControl* control = nullptr;
        switch (c.kind) {
        case 's': {
            auto* slider = new paint::s_brush_slider(nullptr);
            paint::s_brush_slider::bind_param(slider, c.id);
            sliders.push_back(slider);
            control = slider;
            break;
        }
        case 'c': {
            auto* box = new paint::s_brush_check_box(nullptr);
            paint::s_brush_check_box::bind_param(box, c.id);
            check_boxes.push_back(box);
            control = box;
            break;
        }
        case 'g': control = new sgui::s_group(); break;
        default: {
            paint::s_brush_menu_list* list = make_list(c.kind, nullptr);
            menu_lists.push_back(list);
            control = list;
            break;
        }
        }
        control->SetParent(parent);
        control->SetBounds(c.left, c.top, c.width, c.height);
    };
    brush_section1 = new paint::TPanel2(nullptr);
    brush_section1->SetParent(this);
    brush_section1->SetBounds(0, 0, section_width, 174);
    for (const simple_control& c : brush_section1_controls)
        place(c, brush_section1);
    // The sheets are filled first and kept in table order, so that the same index later joins each
    // sheet to its caption and tab width.
    std::vector<paint::TPanel2*> pages;
    for (const simple_page& page : brush_section2_pages) {
        auto* sheet = new paint::TPanel2(nullptr);
        for (const simple_control& c : page.controls)
            place(c, sheet);
        pages.push_back(sheet);
    }
    brush_section2 = new paint::s_page_ctrl(nullptr);
    brush_section2->SetParent(this);
    for (std::size_t i = 0; i < pages.size(); ++i)
        paint::s_page_ctrl::add_page(brush_section2, brush_section2_pages[i].caption, pages[i],
                                     brush_section2_pages[i].tab_width);
    // Must follow the creation of both brush sections, which stack() uses without a null check.
    // The colour section is still null here and is skipped.
    relayout();
    // Loads the values at once, so the controls start with the current brush's settings.
    paint::c_brush* brush = paint::get_current_brush();
    for (paint::s_brush_slider* slider : sliders)
        slider->refresh_param(brush, slider->param_id);
    for (paint::s_brush_check_box* box : check_boxes)
        box->refresh_param(brush, box->param_id);
    for (paint::s_brush_menu_list* list : menu_lists)
        list->refresh_param(brush, list->param_id);
    if (!brush_section2->tabs.empty())
        paint::s_page_ctrl::select_tab(brush_section2, brush_section2->tabs[0]);
}

// Null covers both an index outside 0 to 2 and a colour section this panel was built without; the
// callers rely on that to ignore such sections.
TControl* TSimplePanel1B::section(int index) const
{
    switch (index) {
    case 0: return color_section;
    case 1: return brush_section1;
    case 2: return brush_section2;
    default: return nullptr;
    }
}

bool TSimplePanel1B::section_visible(int index) const
{
    TControl* s = section(index);
    return s && s->Visible();
}

void TSimplePanel1B::set_section_visible(int index, bool visible)
{
    if (TControl* s = section(index)) {
        s->SetVisible(visible);
        relayout();
    }
}

// y runs down the panel and moves on only for visible sections; hidden ones keep their old bounds.
// With all three shown the result is 3 + 170 + 174 + 230 = 577, and without colour it is 407.
int TSimplePanel1B::stack(int w)
{
    int y = 3;
    if (color_section && color_section->Visible()) {
        color_section->SetBounds(0, 3, w, color_height);
        y = 3 + color_height;
    }
    if (brush_section1->Visible()) {
        // Only the top changes: this block has fixed control positions, so it keeps its width
        // whatever w is.
        brush_section1->SetBounds(brush_section1->Left(), y, brush_section1->Width(), brush_section1->Height());
        y += brush_section1->Height();
    }
    // Section 2 is as high here as in a side panel (fit_width): the page
    // control keeps its pages' layout, and the "混色" page's lowest sliders
    // end at 204 below the tabs.
    if (brush_section2->Visible()) {
        brush_section2->SetBounds(0, y, w, brush2_height);
        y += brush2_height;
    }
    return y;
}

void TSimplePanel1B::relayout() { stack(section_width); }

void TSimplePanel1B::fit_width(int width)
{
    const int height = stack(width);
    SetBounds(Left(), Top(), width, height);
}

// The base constructor has already stacked the brush sections from y = 3. The second relayout, now
// with a colour section, moves brush section 1 down to 173.
TSimplePanel1::TSimplePanel1(TComponent* owner) : TSimplePanel1B(owner)
{
    color_section = new paint::s_page_ctrl(nullptr);
    color_section->SetParent(this);
    paint::s_page_ctrl_col::add_color_pages(color_section);
    relayout();
    if (!color_section->tabs.empty())
        paint::s_page_ctrl::select_tab(color_section, color_section->tabs[0]);
}

void TSimplePanel1::load_visibility(TSimplePanel1B* panel, paint::c_config_file* file)
{
    if (!panel || !file)
        return;
    // Sets the flags directly and stacks once afterwards; set_section_visible would stack again
    // for each section.
    for (int i = 0; i < 3; ++i)
        if (TControl* s = panel->section(i))
            s->SetVisible(file->get_int(visibility_keys[i], 1) != 0);
    panel->relayout();
}

void TSimplePanel1::save_visibility(TSimplePanel1B* panel, paint::c_config_file* file)
{
    if (!panel || !file)
        return;
    // A section the panel lacks is passed over, so a value already in the file under its key is
    // not overwritten.
    for (int i = 0; i < 3; ++i)
        if (panel->section(i))
            file->set_int(visibility_keys[i], panel->section_visible(i) ? 1 : 0);
}

namespace paint {

TSimplePanel1* application_simple_panel() { return app_simple_panel; }

// The section index is the distance from panel_color_section, so the three command ids must be
// consecutive and in section order. Other commands fall outside 0 to 2 and give false.
bool is_simple_panel_section_visible(int command)
{
    const int index = command - cmd::panel_color_section;
    return app_simple_panel && index >= 0 && index <= 2 && app_simple_panel->section_visible(index);
}

// Sets the state it is given and does not flip the current one, so repeating a call changes
// nothing.
void toggle_simple_panel_section(int command, bool visible)
{
    const int index = command - cmd::panel_color_section;
    if (app_simple_panel && index >= 0 && index <= 2)
        app_simple_panel->set_section_visible(index, visible);
}

namespace {

// Panel window 1's main page.
class simple_panel_host : public i_hosted_panel {
public:
    // The newest host's panel becomes the application's simple panel, replacing any earlier one.
    explicit simple_panel_host(TWinControl* parent) : panel(new TSimplePanel1(nullptr))
    {
        panel->SetParent(parent);
        app_simple_panel = panel;
    }
    ~simple_panel_host() override
    {
        // Clears the pointer only if it still names this panel; if a newer host has taken over,
        // its panel stays published. This comes before the delete so that the pointer is not left
        // on a destroyed panel.
        if (app_simple_panel == panel)
            app_simple_panel = nullptr;
        delete panel;
    }
    TControl* root_control() override { return panel; }
    void load_layout(c_config_file* file, const AnsiString&) override { TSimplePanel1::load_visibility(panel, file); }
    void save_layout(c_config_file* file, const AnsiString&) override { TSimplePanel1::save_visibility(panel, file); }
    // Turns the section number into its command id, which the function called turns back into an
    // index, so the answer is about the published panel.
    bool section_visible(int section) override { return is_simple_panel_section_visible(cmd::panel_color_section + section); }
    void set_section_visible(int section, bool visible) override
    {
        toggle_simple_panel_section(cmd::panel_color_section + section, visible);
    }
    TSimplePanel1* panel;
};

}  // namespace

// Only the hosted kind publishes its panel. A panel made through ctrl::simple_brush is not reached
// by the section commands.
void register_simple_panels()
{
    register_hosted_panel("simple_panel", [](TWinControl* parent, const AnsiString&) -> i_hosted_panel* {
        return new simple_panel_host(parent);
    });
    register_control_creator(ctrl::simple_color, [] { return new s_page_ctrl_col(nullptr); });
    register_control_creator(ctrl::simple_brush, [] { return new TSimplePanel1B(nullptr); });
}

}  // namespace paint
