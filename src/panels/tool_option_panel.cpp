/*
 * Keeps two side panels in step with the current tool: one shows that tool's option control, the
 * other lays out the tool buttons. The option panel holds one entry per supported tool, and its
 * idle pass compares the current tool with the last one seen, hides the old control, then makes or
 * reuses the new one. The tool panel creates its buttons once in the constructor; later width
 * changes only move them and, when the size class changes, load other icons.
 */
#include "panels/tool_option_panel.h"

#include "app/app_registry.h"
#include "foundation/command_ids.h"
#include "foundation/settings/settings_registry.h"
#include "foundation/tool_kinds.h"
#include "panels/tool_button.h"
#include "panels/tool_option_ctrls.h"
#include "tools/tool_data.h"

namespace paint {

void c_tool_option_panel::create_control()
{
    // A second call keeps the existing control, so its child window is neither duplicated nor
    // lost.
    if (control)
        return;
    switch (tool) {
    case tool_brush:
    case tool_eraser:
    case tool_selection_brush:
    // The four brush-like tools share a control class, but each entry still makes its own
    // instance.
    case tool_selection_eraser: control = new TBrushOptionCtrl(); break;
    case tool_lasso: control = new TLassoOptionCtrl(); break;
    case tool_shape: control = new TShapeOptionCtrl(); break;
    case tool_gradation: control = new TGradOptionCtrl(); break;
    case tool_eyedropper: control = new TSpuitOptionCtrl(); break;
    case tool_magic_wand: control = new TMagicWandOptionCtrl(); break;
    case tool_bucket: control = new TBucketOptionCtrl(); break;
    // A tool without a case leaves control null, which on_idle checks for after the call.
    default: break;
    }
}

}  // namespace paint

TToolOptionPanel::TToolOptionPanel() : TWinControl2(nullptr)
{
    focus_on_click = false;
    // The order does not matter, because find_entry matches by number and no number occurs twice.
    for (short tool : {2, 3, 5, 6, 8, 13, 15, 17, 11, 7})
        add_entry(tool);
    paint::register_win_control(this);
}

// The option controls are children and go with the panel, each leaving the
// idle lists as it goes.
TToolOptionPanel::~TToolOptionPanel() { paint::unregister_win_control(this); }

void TToolOptionPanel::add_entry(short tool) { entries.push_back(new paint::c_tool_option_panel(tool)); }

paint::c_tool_option_panel* TToolOptionPanel::find_entry(short tool) const
{
    // A linear search; null means the tool has no options to show.
    for (paint::c_tool_option_panel* entry : entries)
        if (entry->tool == tool)
            return entry;
    return nullptr;
}

void TToolOptionPanel::on_idle()
{
    const short tool = paint::get_current_tool();
    if (tool == shown_tool)
        return;
    if (current && current->control)
        current->control->Hide();
    // Recorded before the lookup, so a tool without an entry or control is tried once per switch
    // and not on every idle pass.
    shown_tool = tool;
    current = find_entry(tool);
    if (!current)
        return;
    if (!current->control) {
        current->create_control();
        if (!current->control)
            return;
        // Parenting happens only on creation; later switches find the control already a child of
        // this panel.
        current->control->SetParent(this);
    }
    // Setting the bounds lays the control out.
    current->control->SetBounds(0, 0, Width(), Height());
    current->control->Show();
}

void TToolOptionPanel::fit_width(int width)
{
    SetBounds(Left(), Top(), width, get_ui_int("tool_option_panel_height", 200));
}

namespace {

// The icon of each tool button, by tool number.
const char* tool_icon(short tool)
{
    switch (tool) {
    case paint::tool_lasso: return "lasso.bmp";
    case paint::tool_shape: return "rect_sel.bmp";
    case paint::tool_hand: return "hand.bmp";
    case paint::tool_zoom: return "zoom.bmp";
    case paint::tool_rotate: return "rotate.bmp";
    case paint::tool_move: return "move.bmp";
    case paint::tool_magic_wand: return "magic_wand.bmp";
    case paint::tool_bucket: return "bucket.bmp";
    case paint::tool_selection_brush: return "sel_brush.bmp";
    case paint::tool_selection_eraser: return "sel_erase.bmp";
    case paint::tool_brush: return "brush.bmp";
    case paint::tool_eraser: return "erase.bmp";
    case paint::tool_eyedropper: return "spuit.bmp";
    case paint::tool_gradation: return "gradation.bmp";
    default: return "";
    }
}

}  // namespace

TToolPanel::TToolPanel() : TWinControl2(nullptr)
{
    focus_on_click = false;
    lasso = add_tool_button(paint::tool_lasso, cmd::lasso_tool);
    shape = add_tool_button(paint::tool_shape, cmd::shape_tool);
    hand = add_tool_button(paint::tool_hand, cmd::hand_tool);
    zoom = add_tool_button(paint::tool_zoom, cmd::zoom_tool);
    rotate = add_tool_button(paint::tool_rotate, cmd::rotate_tool);
    move = add_tool_button(paint::tool_move, cmd::move_tool);
    magic_wand = add_tool_button(paint::tool_magic_wand, cmd::magic_wand_tool);
    bucket = add_tool_button(paint::tool_bucket, cmd::bucket_tool);
    selection_brush = add_tool_button(paint::tool_selection_brush, cmd::selection_brush_tool);
    selection_eraser = add_tool_button(paint::tool_selection_eraser, cmd::selection_eraser_tool);
    brush = add_tool_button(paint::tool_brush, cmd::brush_tool);
    eraser = add_tool_button(paint::tool_eraser, cmd::eraser_tool);
    eyedropper = add_tool_button(paint::tool_eyedropper, cmd::eyedropper_tool);
    gradation = add_tool_button(paint::tool_gradation, cmd::gradation_tool);
}

TFPToolButton* TToolPanel::add_tool_button(short tool, int command)
{
    auto* button = new TFPToolButton(nullptr);
    button->tool = tool;
    button->command_id = command;
    button->SetParent(this);
    return button;
}

// The layout must run first: place() resets the height to two rows plus 2, and the 4 is added to
// that, so repeated calls do not grow the panel. With 18-pixel buttons the height goes 38, then
// 42.
void TToolPanel::fit_width(int width)
{
    if (get_ui_int("button_size", 18) > 23)
        layout_normal();
    else
        layout_small();
    SetBounds(Left(), Top(), width, Height() + 4);
}

void TToolPanel::layout_small()
{
    // Columns stand in pairs, with 2 spare pixels after each pair's first column: 0 + 18 + 2 = 20,
    // then 20 + 18 = 38.
    static const int lefts[7] = {0, 20, 38, 58, 76, 96, 114};
    place(18, lefts, "small/");
}

void TToolPanel::layout_normal()
{
    static const int lefts[7] = {0, 27, 52, 79, 104, 131, 156};
    place(25, lefts, "normal/");
}

void TToolPanel::place(int size, const int (&lefts)[7], const char* icon_folder)
{
    // Each pair is one column, upper button first. Every button is used without a null check, so
    // the constructor must have made all fourteen.
    TFPToolButton* const columns[7][2] = {{lasso, shape},          {eraser, brush}, {selection_eraser, selection_brush},
                                          {bucket, magic_wand},    {gradation, eyedropper},
                                          {rotate, move},          {hand, zoom}};
    // Compared before the member is overwritten; a resize within the same size class then moves
    // the buttons without reading the icon files again.
    const bool reload = icon_folder_ != icon_folder;
    icon_folder_ = icon_folder;
    for (int c = 0; c < 7; ++c)
        for (int r = 0; r < 2; ++r) {
            TFPToolButton* button = columns[c][r];
            button->SetBounds(lefts[c], r * size, size, size);
            // A missing icon leaves the button without a picture.
            if (reload)
                TFPSpeedButton::load_icon(button, AnsiString(icon_folder) + tool_icon(short(button->tool)));
        }
    // For 25-pixel buttons this gives 156 + 25 + 2 = 183 by 52; fit_width then replaces the width
    // with the one it was given.
    SetBounds(Left(), Top(), lefts[6] + size + 2, 2 * size + 2);
}
