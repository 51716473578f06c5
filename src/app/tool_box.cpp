/*
 * Builds the tool box window from a table of buttons, arranges it and keeps its arrangement in the
 * layout settings. The constructor makes the buttons, binds those with a command and lays them
 * out, then applies the stored layout; the destructor stores it again. A click goes out as a
 * command, while press_tool() and refresh() bring the program's state back to the buttons. Size
 * and direction changes all end in lay_out(), which reads the direction flag and the colour pair's
 * visibility, so both must be set before it runs.
 */
#include "app/tool_box.h"

#include <climits>

#include "app/app_registry.h"
#include "app/command_table.h"
#include "app/tool_button_icons.h"
#include "app/commands.h"
#include "foundation/app_globals.h"
#include "foundation/command_ids.h"
#include "foundation/services.h"
#include "foundation/settings/config_file.h"
#include "platform/core/file_functions.h"
#include "platform/vcl/panel.h"
#include "ui/color_pair.h"

namespace paint {

namespace {

// The buttons in set-up order: icon name, command and tool. The last two
// are hidden: path (in the radio group, so pressing it releases the
// visible ones) and vector (in no group, so it never stays down).
struct tool_button_row {
    const char* name;
    // 0 means no command: the button is not bound, gets no hint and is passed over by refresh().
    int command;
    short tool;
};

// The constructor fills buttons_ in this order and button_named() relies on equal indexes, so the
// two must stay in step.
const tool_button_row tool_button_rows[] = {
    {"lasso", cmd::lasso_tool, 13},     {"shape", cmd::shape_tool, 15},      {"hand", cmd::hand_tool, 1},
    {"zoom", cmd::zoom_tool, 9},       {"rotate", cmd::rotate_tool, 10},     {"move", cmd::move_tool, 4},
    {"magic_wand", cmd::magic_wand_tool, 7}, {"bucket", cmd::bucket_tool, 8},      {"sel_brush", cmd::selection_brush_tool, 5},
    {"sel_erase", cmd::selection_eraser_tool, 6},  {"brush", cmd::brush_tool, 2},       {"erase", cmd::eraser_tool, 3},
    {"spuit", cmd::eyedropper_tool, 11},     {"gradation", cmd::gradation_tool, 17},  {"path", 0, 12},
    {"vector", 0, 16},
};

// The seven pairs in layout order (first, second); the names are the icon
// files' names without ".bmp".
const char* const tool_button_pairs[7][2] = {
    {"lasso", "rect_sel"}, {"erase", "brush"}, {"sel_erase", "sel_brush"}, {"bucket", "magic_wand"},
    {"gradation", "spuit"}, {"rotate", "move"}, {"hand", "zoom"},
};

// The rectangle selection's icon belongs to the shape button.
const char* button_of_icon(const char* icon) { return AnsiString(icon) == "rect_sel" ? "shape" : icon; }

// A missing file keeps the glyph the button already has, at first the built-in one.
void load_button_icon(TSpeedButton* button, const AnsiString& folder, const AnsiString& file)
{
    const AnsiString path = get_app_dir() + "/icon/" + folder + "/" + file;
    if (!FileExists(path))
        return;
    try {
        button->Glyph()->LoadFromFile(path);
        button->Invalidate();
    } catch (const Exception&) {
        // A damaged icon leaves the button's picture as it was.
    }
}

// Here a runs across the two columns and b along them; a horizontal box swaps them. For the brush
// at normal size, a = 25 and b = 27 give the position (25, 27) when vertical and (27, 25) when
// horizontal. A name without a dot gets ".bmp".
void place_tool_button(TSpeedButton* button, const char* folder, int edge, const AnsiString& name, int a, int b,
                       bool vertical)
{
    load_button_icon(button, folder, name.Pos(".") ? name : name + ".bmp");
    if (vertical)
        button->SetBounds(a, b, edge, edge);
    else
        button->SetBounds(b, a, edge, edge);
}

}  // namespace

// The order of the steps matters: lay_out() needs every button and the colour pair to exist, and
// the stored layout is applied after it, as a change to the normal, vertical arrangement.
TToolBoxForm::TToolBoxForm(TComponent* owner) : TForm(owner)
{
    SetCaption("");
    FormStyle = fsStayOnTop;
    BorderStyle = bsToolWindow;
    SetBounds(13, 118, 67, 275);
    panel = new TPanel(this);
    panel->SetParent(this);
    panel->SetBevelOuter(bvNone);
    panel->SetBounds(0, 0, 67, 205);
    panel->OnMouseDown = [this](TObject*, TMouseButton, TShiftState shift, int, int) { on_mouse_down(shift); };
    OnMouseDown = [this](TObject*, TMouseButton, TShiftState shift, int, int) { on_mouse_down(shift); };
    SetBounds(Left(), Top(), 60, panel->Height() + 70);
    for (const tool_button_row& row : tool_button_rows) {
        auto* button = new TSpeedButton(this);
        button->SetParent(panel);
        button->SetBounds(0, 0, 25, 25);
        const unsigned char* glyph = nullptr;
        std::size_t glyph_size = 0;
        if (default_tool_icon(AnsiString(row.name) == "shape" ? "rect_sel" : row.name, glyph, glyph_size))
            button->Glyph()->LoadFromMemory(glyph, glyph_size);
        buttons_.push_back({button, row.command, row.tool});
        if (row.command)
            bind_button(button, row.command);
    }
    // Without a command there is no bind_button() call, so path joins the radio group here.
    button_named("path")->GroupIndex = 1;
    button_named("path")->Hide();
    button_named("vector")->Hide();
    button_named("brush")->SetDown(true);
    color_control = new TFBColorControl(this);
    color_control->SetParent(this);
    color_control->SetBounds(6, panel->Top() + panel->Height() + 2, color_control->Width(), color_control->Height());
    controls.push_back(color_control);
    lay_out(normal_size);
    load_tool_box_layout(this, get_layout_config());
    // The zoom button lies in the last row and second column, so its right edge marks the least
    // client width in either direction: 25 + 25 + 2 = 52 for a vertical box at normal size.
    TSpeedButton* zoom = button_named("zoom");
    if (ClientWidth() < zoom->Left() + zoom->Width() + 2)
        SetClientWidth(zoom->Left() + zoom->Width() + 2);
    KeyPreview = true;
    OnKeyDown = [](TObject*, WORD& key, TShiftState shift) { route_key_down(key, shift.bits()); };
    OnKeyUp = [](TObject*, WORD& key, TShiftState shift) { route_key_up(key, shift.bits()); };
}

// The base class answers first; the flags are then added to its result and cannot be overwritten
// by it.
void TToolBoxForm::WndProc(TMessage& message)
{
    TForm::WndProc(message);
    if (message.Msg == WM_GETDLGCODE)
        message.Result |= DLGC_WANTARROWS | DLGC_WANTTAB;
}

// The body runs before the base class destructor, so the child controls can still be asked. The
// layout settings must still exist or be null; with null nothing is saved.
TToolBoxForm::~TToolBoxForm() { save_tool_box_layout(this, get_layout_config()); }

// The hint is put together once, from the first shortcut only: a command named "Brush" with Ctrl
// and key 66 gives "Brush(Ctrl + B)". The command table therefore has to hold its names and
// shortcuts before the box is made. A command that the table lacks leaves the button without a
// hint.
void TToolBoxForm::bind_button(TSpeedButton* button, int command)
{
    button->GroupIndex = 1;
    button->Tag = command;
    button->OnClick = [command](TObject*) { services().exec_cmd(command); };
    if (const c_cmd_info* info = find_cmd_info(command)) {
        const AnsiString keys = shortcut_text(info->shortcut1);
        button->Hint = keys.IsEmpty() ? info->name : info->name + "(" + keys + ")";
        button->ShowHint = true;
    }
    button->SetLeft(button->Left() + 2);
    controls.push_back(button);
}

TSpeedButton* TToolBoxForm::button_of_tool(short tool) const
{
    for (const button_slot& slot : buttons_)
        if (slot.tool == tool)
            return slot.button;
    return nullptr;
}

// Knows only the names in the rows: "rect_sel" gives null and has to pass through button_of_icon()
// first.
TSpeedButton* TToolBoxForm::button_named(const char* name) const
{
    for (std::size_t i = 0; i < buttons_.size(); ++i)
        if (AnsiString(tool_button_rows[i].name) == name)
            return buttons_[i].button;
    return nullptr;
}

// Tool 12 finds the hidden path button, and putting that down releases the visible button of the
// same group.
void TToolBoxForm::press_tool(short tool)
{
    if (TSpeedButton* button = button_of_tool(tool))
        button->SetDown(true);
}

void TToolBoxForm::refresh()
{
    if (is_left_button_held_on_current_view())
        return;
    for (const button_slot& slot : buttons_)
        if (slot.command)
            slot.button->SetEnabled(services().is_cmd_enabled(slot.command));
}

// Serves both the panel and the bare form, so an Alt click beside the buttons shows or hides the
// colour pair.
void TToolBoxForm::on_mouse_down(TShiftState shift)
{
    // Mouse messages carry no Alt flag: the keyboard's state tells.
    if (shift.Contains(ssAlt) || keyboard_shift_state().Contains(ssAlt))
        toggle_color_control();
}

bool TToolBoxForm::color_control_visible() const { return color_control && color_control->Visible(); }

// Resizes the window only along its length, without moving a button: with a pair 40 pixels high, a
// vertical box gains or loses 46 pixels of client height. The vertical flag must match the
// arrangement on screen, or the wrong side changes.
void TToolBoxForm::toggle_color_control()
{
    const bool shown = color_control->Visible();
    color_control->SetVisible(!shown);
    const int change = shown ? -(color_control->Height() + 6) : color_control->Height() + 6;
    if (vertical)
        SetClientHeight(ClientHeight() + change);
    else
        SetClientWidth(ClientWidth() + change);
}

void TToolBoxForm::toggle_size() { lay_out(size_mode == small_size ? normal_size : small_size); }

// The flag turns first because lay_out() reads it.
void TToolBoxForm::toggle_direction()
{
    vertical = !vertical;
    lay_out(size_mode);
}

// Any size other than small_size counts as normal. The window keeps its top left corner, but its
// width and height are set anew, so an earlier width is lost.
void TToolBoxForm::lay_out(int size)
{
    size_mode = size == small_size ? small_size : normal_size;
    const int e = size_mode == small_size ? 18 : 25;
    const int pair = size_mode == small_size ? 28 : 40;
    const char* folder = size_mode == small_size ? "small" : "normal";
    // Two pairs share a group; groups are 2 pixels apart.
    const int r2 = e + 2, r3 = r2 + e, r4 = r3 + e + 2, r5 = r4 + e, r6 = r5 + e + 2, r7 = r6 + e;
    // The first pair stands alone and the other six form three groups. At normal size the rows
    // start at 0, 27, 52, 79, 104, 131 and 156, and end is 183.
    const int rows[7] = {0, r2, r3, r4, r5, r6, r7};
    const int end = r7 + e + 2;
    for (int i = 0; i < 7; ++i)
        for (int column = 0; column < 2; ++column) {
            const char* icon = tool_button_pairs[i][column];
            place_tool_button(button_named(button_of_icon(icon)), folder, e, AnsiString(icon) + ".bmp", column * e,
                              rows[i], vertical);
        }
    color_control->set_size(pair);
    const int across = 2 * e + 2;
    // A hidden pair takes no room. With the pair shown, a vertical box at normal size becomes 52
    // wide and 183 + 45 = 228 high; at small size it is 38 by 134 + 33 = 167.
    const int pair_extra = color_control->Visible() ? pair + 5 : 0;
    if (vertical) {
        panel->SetBounds(0, 0, across, end);
        color_control->SetBounds(6, end + 2, pair, pair);
        SetBounds(Left(), Top(), across, end + pair_extra);
    } else {
        panel->SetBounds(0, 0, end, across);
        color_control->SetBounds(end + 2, 6, pair, pair);
        SetBounds(Left(), Top(), end + pair_extra, across);
    }
}

// ---- layout keys ----

void save_tool_box_layout(TToolBoxForm* box, c_config_file* file)
{
    if (!box || !file)
        return;
    file->set_int("tool_box_form.form_left", box->Left());
    file->set_int("tool_box_form.form_top", box->Top());
    file->set_int("tool_box_form.form_width", box->Width());
    file->set_int("tbcol_visible", box->color_control_visible() ? 1 : 0);
    file->set_int("tool_box_form.size", box->size_mode);
    file->set_int("tool_box_form.vert", box->vertical ? 1 : 0);
}

void load_tool_box_layout(TToolBoxForm* box, c_config_file* file)
{
    if (!box || !file)
        return;
    // INT_MIN stands for a missing key, so a stored left edge of any real value counts as a place.
    // A flag that is already set stays set.
    box->has_place = box->has_place || config_get_int(file, "tool_box_form.form_left", INT_MIN) != INT_MIN;
    const int left = config_get_int(file, "tool_box_form.form_left", box->Left());
    const int top = config_get_int(file, "tool_box_form.form_top", box->Top());
    const int width = config_get_int(file, "tool_box_form.form_width", box->Width());
    // The height is not stored; it follows from the arrangement. The width read here lasts only if
    // lay_out() is not called below.
    box->SetBounds(left, top, width, box->Height());
    const bool was_vertical = box->vertical;
    box->vertical = config_get_int(file, "tool_box_form.vert", box->vertical ? 1 : 0) != 0;
    const bool pair_shown = config_get_int(file, "tbcol_visible", 1) != 0;
    if (pair_shown != box->color_control_visible()) {
        // The pair's room follows the arrangement the buttons have now.
        const bool vertical = box->vertical;
        // For a box standing vertically with a stored direction of 0, the toggle must change the
        // height; with the new flag it would change the width while the buttons still stand in
        // columns.
        box->vertical = was_vertical;
        box->toggle_color_control();
        box->vertical = vertical;
    }
    const int size = config_get_int(file, "tool_box_form.size", box->size_mode);
    // A stored size or direction other than the current arrangement lays the
    // buttons out again, so the flags and the buttons always agree.
    if (!box->vertical || size != box->size_mode || box->vertical != was_vertical)
        box->lay_out(size == TToolBoxForm::small_size ? TToolBoxForm::small_size : TToolBoxForm::normal_size);
}

// Both of these keep the current direction and, unlike saving and loading, need a box that is not
// null.
void lay_out_tool_box_small(TToolBoxForm* box) { box->lay_out(TToolBoxForm::small_size); }
void lay_out_tool_box_normal(TToolBoxForm* box) { box->lay_out(TToolBoxForm::normal_size); }

// The edge of 18 and the folder match what lay_out() uses for the small size, as 25 and "normal"
// do below, so a panel's buttons come out as large as the tool box's own.
void place_small_tool_button(TSpeedButton* button, const AnsiString& name, int a, int b, bool vertical)
{
    place_tool_button(button, "small", 18, name, a, b, vertical);
}

void place_normal_tool_button(TSpeedButton* button, const AnsiString& name, int a, int b, bool vertical)
{
    place_tool_button(button, "normal", 25, name, a, b, vertical);
}

}  // namespace paint
