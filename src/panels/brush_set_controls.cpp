/*
 * Draws and edits the user's brush sets in two linked controls: a list that picks a set and moves
 * it by dragging, and a panel that shows the set's entries and loads the clicked one into the
 * current brush. Rows hold bare pointers to sets and entries that the manager's lists own, so
 * those pointers are handed out again when the order changes. The list passes its selection on
 * through set_brush_set, which clears the panel's own selection. Edits change the sets in place
 * and are announced by broadcasts, while a moved set comes back to the list through its listener.
 */
#include "panels/brush_set_controls.h"

#include <algorithm>
#include <cstdlib>

#include "app/accessors.h"
#include "app/command_dispatch.h"
#include "app/option_dialog_hooks.h"
#include "app/paint_app.h"
#include "brush/brush_mgr.h"
#include "brush/color_mgr.h"
#include "foundation/command_ids.h"
#include "foundation/settings/settings_registry.h"
#include "foundation/settings/setting_values.h"
#include "image/document/pic.h"
#include "platform/core/screen_cursor.h"
#include "platform/vcl/buttons.h"
#include "ui/gdi_utils.h"

namespace paint {

// On failure rgb may already be partly written: "10,20,x" stores 10 and 20 before it returns
// false. Callers may read it just after a true result.
bool parse_entry_color(const AnsiString& text, int rgb[3])
{
    const std::string& s = text.str();
    std::size_t at = 0;
    for (int i = 0; i < 3; ++i) {
        // The first two numbers end at a comma, the last at the end of the text, so a fourth
        // number leaves a comma in the last part and fails the digit test. In "255,0,16" the ends
        // are 3, 5 and 8.
        const std::size_t end = i < 2 ? s.find(',', at) : s.size();
        if (end == std::string::npos)
            return false;
        const std::string part = s.substr(at, end - at);
        // Plain decimal digits only (no sign, blank or fraction), so every
        // accepted number lies in 0 .. 255 after the range check.
        if (part.empty() || part.size() > 3 || part.find_first_not_of("0123456789") != std::string::npos)
            return false;
        rgb[i] = std::atoi(part.c_str());
        if (rgb[i] > 255)
            return false;
        at = end + 1;
    }
    return true;
}

int tool_command_of_text(const AnsiString& text)
{
    struct tool_text {
        const char* text;
        int command;
    };
    // These texts are compared with the tool names stored in sets and entries; they are not
    // captions. Changing one would make stored sets that use it fall through to 0, for which
    // select_item runs no command.
    static const tool_text tools[] = {
        {"ブラシ", cmd::brush_tool}, {"消しゴム", cmd::eraser_tool}, {"選択ブラシ", cmd::selection_brush_tool}, {"選択消しゴム", cmd::selection_eraser_tool}};
    for (const tool_text& t : tools)
        if (text == t.text)
            return t.command;
    return 0;
}

TRect brush_set_row_rect(int width, int height, int count, int i)
{
    // The 2 pixels leave room for the frame, and the division drops the remainder. A height of 102
    // with 8 rows gives rows of 12: row 2 spans 25 to 37, and 4 pixels stay free below the last. A
    // count of 0 must not reach the division.
    const int row_height = count > 0 ? (height - 2) / count : 0;
    const int top = 1 + i * row_height;
    return TRect(1, top, 1 + width - 2, top + row_height);
}

}  // namespace paint

namespace {

const char* const caption_register = "登録";
const char* const caption_update = "更新";

void broadcast(const char* text, void* data)
{
    if (paint::c_paint_app* app = paint::get_app())
        app->broadcast(text, data, 0);
}

void paint_frame(TCanvas* canvas, int w, int h) { sgui::draw_sunken_frame(canvas, 0, 0, w, h); }

template <class Row>
void place_rows(TWinControl* parent, const ptrvector<Row>& rows)
{
    // Rows have no bounds of their own when made; they get them here, when the control is resized.
    for (int i = 0; i < rows.size(); ++i) {
        const TRect r = paint::brush_set_row_rect(parent->Width(), parent->Height(), rows.size(), i);
        rows[unsigned(i)]->SetBounds(r.Left, r.Top, r.Right - r.Left, r.Bottom - r.Top);
    }
}

void set_enabled(TSpeedButton* button, bool enabled)
{
    // The buttons stay null until set_buttons is called, so the panel also works without them.
    if (button)
        sgui::set_control_enabled(button, enabled);
}

}  // namespace

// ---- rows ----

TBrushSetRowBase::TBrushSetRowBase(TComponent* owner) : TGraphicControl2(owner)
{
    // Read once as the row is made, so a later change of the setting does not reach existing rows.
    font_size = get_ui_int("brush_set_item_font_size", 9);
    font_name = get_ui_string("brush_set_item_font_name", "MSゴシック");
}

void TBrushSetRowBase::paint_row(const AnsiString& text, TColor background, TColor text_color)
{
    TCanvas* canvas = Canvas();
    const int w = Width(), h = Height();
    canvas->Brush()->SetStyle(bsSolid);
    canvas->Brush()->SetColor(background);
    canvas->FillRect(TRect(0, 0, w, h));
    canvas->Pen()->SetWidth(1);
    canvas->Pen()->SetColor(TColor(RGB(128, 128, 128)));
    canvas->MoveTo(0, 0);
    canvas->LineTo(w, 0);
    canvas->Font()->SetName(font_name);
    canvas->Font()->SetSize(font_size);
    canvas->Font()->SetColor(text_color);
    // The background is already filled, so the text is drawn without a box of its own. It is
    // centred by height: a row of 20 with text 12 high puts it at y = 4.
    canvas->Brush()->SetStyle(bsClear);
    canvas->TextOut(1, (h - canvas->TextHeight(text)) / 2, text);
    canvas->Brush()->SetStyle(bsSolid);
}

// Paints the present look but never records it as shown. That is left to refresh, which paints the
// whole row itself.
void TBrushSetRowBase::on_paint()
{
    const brush_set_row_look now = look();
    paint_row(now.text, now.background, now.text_color);
    // A paint from the window may cover only part of the row: what the row
    // keeps stays true only when it painted the same.
    const TRect place(Left(), Top(), Left() + Width(), Top() + Height());
    if (!(now.text == shown_.text && now.background == shown_.background && now.text_color == shown_.text_color &&
          place == shown_place_))
        shown_known_ = false;
}

void TBrushSetRowBase::refresh()
{
    // Without a visible row and a parent window there is nothing to draw on. The record stays
    // unchanged, so the later window paint still notices the difference.
    if (!Visible() || !Parent() || !Parent()->HandleAllocated())
        return;
    brush_set_row_look now = look();
    const TRect place(Left(), Top(), Left() + Width(), Top() + Height());
    // The place counts as well as the look: a row that moved or changed size has other pixels
    // under it, even with the same text and colours.
    if (shown_known_ && now.text == shown_.text && now.background == shown_.background &&
        now.text_color == shown_.text_color && place == shown_place_)
        return;
    paint_row(now.text, now.background, now.text_color);
    // The look is moved into the record after painting, since paint_row still needs its text.
    shown_ = std::move(now);
    shown_place_ = place;
    shown_known_ = true;
}

// Rows are children of their control, not owned components: the control
// deletes them before its window goes, so their canvases let go of their
// drawing objects while the window still takes them back.
TBrushSetListItem::TBrushSetListItem(TBrushSetList* list) : TBrushSetRowBase(nullptr), list(list) { SetParent(list); }

void TBrushSetListItem::on_left_down(int, int y, int)
{
    down_y = y;
    dragging = false;
    // Selecting on the press also puts this set in the linked panel. on_sets_changed relies on
    // that to find the row of the set again once a drag has moved it.
    list->select_row(this);
}

void TBrushSetListItem::on_left_double_click(int, int, int)
{
    if (!brush_set || !paint::get_app())
        return;
    if (paint::show_brush_set_dialog(brush_set) != 1)
        return;
    broadcast("brush_set name changed", nullptr);
    paint_now();
}

void TBrushSetListItem::on_left_drag(int, int y, int)
{
    // The press has to travel more than 10 pixels before it shows as a drag: from y = 5, 15 is
    // still a click and 16 is not. The drag changes just the cursor; the set moves on release.
    if (!dragging && std::abs(y - down_y) > 10) {
        dragging = true;
        platform::set_screen_cursor(platform::cursor_drag);
    }
}

void TBrushSetListItem::on_left_up(int, int y, int)
{
    const bool was_dragging = dragging;
    dragging = false;
    if (was_dragging)
        platform::set_screen_cursor(platform::cursor_default);
    // y is relative to this row and may lie outside it; adding Top() gives the list coordinate
    // row_at expects. A row at 37 released at y = -20 gives 17, which is inside the row spanning
    // 13 to 25.
    const int list_y = Top() + y;
    TBrushSetListItem* target = list->row_at(list_y);
    paint::c_brush_mgr* manager = paint::get_brush_mgr();
    if (!target || target == this || !manager || !brush_set || !target->brush_set)
        return;
    // The upper half of the target means before it, the lower half after it. At 17 over a row with
    // top 13 and height 12, 4 is less than 6, so the set goes before.
    if (list_y - target->Top() < target->Height() / 2)
        manager->move_brush_set_before(brush_set, target->brush_set);
    else
        manager->move_brush_set_after(brush_set, target->brush_set);
}

brush_set_row_look TBrushSetListItem::look() const
{
    const AnsiString name = brush_set ? brush_set->name : AnsiString();
    if (list->selected == this)
        return {name, TColor(RGB(70, 70, 170)), clWhite};
    return {name, clWhite, clBlack};
}

TBrushSetItem::TBrushSetItem(TBrushSet* panel) : TBrushSetRowBase(nullptr), panel(panel) { SetParent(panel); }

void TBrushSetItem::on_left_down(int, int, int) { panel->select_item(this); }

void TBrushSetItem::on_left_double_click(int, int, int) { panel->register_entry(); }

brush_set_row_look TBrushSetItem::look() const
{
    const AnsiString name = entry ? entry->name : AnsiString();
    if (panel->selected != this)
        return {name, clWhite, clBlack};
    // A selected slot without a name, or a row without an entry, is light grey instead of blue, so
    // it reads as selected but empty.
    if (name.IsEmpty())
        return {name, TColor(RGB(230, 230, 230)), clBlack};
    return {name, TColor(RGB(70, 70, 170)), clWhite};
}

// ---- the list ----

TBrushSetList::TBrushSetList(TComponent* owner) : TWinControl2(owner)
{
    focus_on_click = false;
    paint::c_brush_mgr* manager = paint::get_brush_mgr();
    if (!manager)
        return;
    // One row per set is made here and kept for the life of the list; on_sets_changed gives the
    // same rows other sets.
    for (const auto& set : manager->user_sets) {
        auto* row = new TBrushSetListItem(this);
        row->brush_set = set.get();
        rows.push_back(row);
    }
    // No panel is linked yet, so the first row is selected directly. set_brush_set_panel shows its
    // set later.
    if (!rows.empty())
        selected = rows[0];
    manager->brush_set_listeners.push_back(&set_ui);
}

TBrushSetList::~TBrushSetList()
{
    // The listener is a member of this list, so the manager must forget its address before the
    // list is gone.
    if (paint::c_brush_mgr* manager = paint::get_brush_mgr())
        manager->brush_set_listeners.remove(&set_ui);
}

void TBrushSetList::set_brush_set_panel(TBrushSet* linked)
{
    panel = linked;
    if (panel)
        panel->set_brush_set(selected ? selected->brush_set : nullptr);
}

void TBrushSetList::select_row(TBrushSetListItem* row)
{
    // A second click on the selected row stops here and so keeps the panel's selected entry, which
    // set_brush_set would clear.
    if (row == selected)
        return;
    TBrushSetListItem* old = selected;
    // The selection changes before either row is refreshed, because look() compares the row with
    // it.
    selected = row;
    if (old)
        old->refresh();
    if (row)
        row->refresh();
    if (panel)
        panel->set_brush_set(row ? row->brush_set : nullptr);
}

void TBrushSetList::on_sets_changed()
{
    paint::c_brush_mgr* manager = paint::get_brush_mgr();
    if (!manager)
        return;
    // The smaller count bounds the loop, so neither the rows nor the sets are read past their end.
    const int n = std::min(rows.size(), int(manager->user_sets.size()));
    for (int i = 0; i < n; ++i)
        rows[unsigned(i)]->brush_set = manager->user_sets[std::size_t(i)].get();
    // The selection follows the set, not the position. If C of A, B, C is shown and moves to the
    // front, the rows become C, A, B and row 0 is selected. The panel needs no call, as it still
    // shows the same set.
    selected = nullptr;
    if (panel)
        for (TBrushSetListItem* row : rows)
            if (row->brush_set && row->brush_set == panel->brush_set)
                selected = row;
    repaint_rows();
}

void TBrushSetList::repaint_rows()
{
    for (TBrushSetListItem* row : rows)
        row->refresh();
}

TBrushSetListItem* TBrushSetList::row_at(int y) const
{
    for (TBrushSetListItem* row : rows)
        if (y >= row->Top() && y < row->Top() + row->Height())
            return row;
    return nullptr;
}

void TBrushSetList::on_paint() { paint_frame(Canvas(), Width(), Height()); }

void TBrushSetList::on_resized() { place_rows(this, rows); }

// ---- the panel ----

TBrushSet::TBrushSet(TComponent* owner) : TWinControl2(owner)
{
    focus_on_click = false;
    const int count = std::clamp(paint::brush_set_count, 1, paint::brush_set_size);
    for (int i = 0; i < count; ++i)
        rows.push_back(new TBrushSetItem(this));
}

void TBrushSet::set_buttons(TSpeedButton* set, TSpeedButton* del, TSpeedButton* up, TSpeedButton* down)
{
    set_button = set;
    delete_button = del;
    up_button = up;
    down_button = down;
}

void TBrushSet::assign_entries()
{
    // Rows beyond the set's entries get null: 5 rows and 3 entries leave rows 3 and 4 without one.
    // Without a set, n is 0 and every row is emptied.
    const int n = brush_set ? std::min(rows.size(), int(brush_set->brushes.size())) : 0;
    for (int i = 0; i < rows.size(); ++i) {
        rows[unsigned(i)]->entry = i < n ? brush_set->brushes[std::size_t(i)].get() : nullptr;
        rows[unsigned(i)]->refresh();
    }
}

void TBrushSet::set_brush_set(paint::c_brush_set* set)
{
    brush_set = set;
    // Cleared before the rows are refreshed, so none is drawn as selected in the new set. The
    // buttons stay off until a row is clicked.
    selected = nullptr;
    assign_entries();
    for (TSpeedButton* button : {set_button, delete_button, up_button, down_button})
        set_enabled(button, false);
}

void TBrushSet::refresh_items(paint::c_brush_set* set)
{
    // Unlike set_brush_set, this keeps the selected row and the state of the buttons.
    if (set && set == brush_set)
        assign_entries();
}

void TBrushSet::caption_register_button(const paint::c_custom_brush* entry)
{
    const bool named = entry && !entry->name.IsEmpty();
    if (set_button)
        set_button->SetCaption(named ? caption_update : caption_register);
    set_enabled(delete_button, named);
}

void TBrushSet::select_item(TBrushSetItem* row)
{
    TBrushSetItem* old = selected;
    selected = row;
    if (old && old != row)
        old->refresh();
    if (row)
        row->refresh();
    paint::c_custom_brush* entry = row ? row->entry : nullptr;
    if (!entry) {
        set_enabled(set_button, false);
        set_enabled(delete_button, false);
        return;
    }
    set_enabled(set_button, true);
    caption_register_button(entry);
    // An entry without a name is a free slot: it can be registered or moved, but a click on it
    // leaves tool, colour, layer and brush alone.
    if (!entry->name.IsEmpty()) {
        // The set's tool is the default and the entry's own tool overrides it. In a set for "ブラシ",
        // an entry with "消しゴム" selects the eraser, while an empty text or "なし" keeps the set's
        // tool.
        AnsiString tool = brush_set ? brush_set->tool : AnsiString();
        if (!entry->tool.IsEmpty() && entry->tool != "なし")
            tool = entry->tool;
        if (const int command = paint::tool_command_of_text(tool))
            paint::exec_cmd(command);
        int rgb[3];
        // rgb has no values until parse_entry_color succeeds, so the parse must stay last in this
        // condition.
        if (!entry->color.IsEmpty() && entry->color != "なし" && paint::parse_entry_color(entry->color, rgb))
            paint::set_select_color(RGB(rgb[0], rgb[1], rgb[2]));
        if (paint::Pic* pic = paint::get_active_pic())
            if (paint::Layer* layer = pic->find_layer_by_name(entry->layer))
                pic->set_current_layer(layer);
        // Fetched after the tool command has run, so the entry goes to the brush that is current
        // by then.
        if (paint::c_brush* brush = paint::get_current_brush()) {
            brush->assign_from_custom(*entry);
            // register_entry later passes this name to its dialog.
            brush->name = entry->name;
        }
    }
    update_move_buttons();
}

void TBrushSet::update_move_buttons()
{
    const int index = selected_index();
    // Without a selection the index is -1 and both buttons go off. With 4 rows, row 0 cannot go up
    // and row 3 cannot go down.
    set_enabled(up_button, index > 0);
    set_enabled(down_button, index >= 0 && index < rows.size() - 1);
}

int TBrushSet::selected_index() const { return selected ? rows.index_of(selected) : -1; }

void TBrushSet::register_entry()
{
    paint::c_custom_brush* entry = selected ? selected->entry : nullptr;
    if (!entry)
        return;
    if (paint::c_brush* brush = paint::get_current_brush()) {
        // The brush is stored only when the dialog returns 1 and the entry has a name afterwards;
        // a nameless entry would still count as a free slot.
        if (paint::show_custom_brush_dialog(entry, brush->name) == 1 && !entry->name.IsEmpty()) {
            entry->store_brush(brush);
            selected->refresh();
        }
        caption_register_button(entry);
    }
    broadcast_changed();
}

void TBrushSet::update_register_button()
{
    paint::c_custom_brush* entry = selected ? selected->entry : nullptr;
    if (!entry)
        return;
    // A free slot goes through the dialog to get its name. A named one is overwritten without
    // asking, and its row needs no repaint because it shows just the name.
    if (entry->name.IsEmpty())
        register_entry();
    else
        entry->store_brush(paint::get_current_brush());
}

// Frees the selected slot by emptying its name. The entry stays in the set and can be registered
// again, and the current brush is not touched.
void TBrushSet::detach_current_brush()
{
    paint::c_custom_brush* entry = selected ? selected->entry : nullptr;
    if (!entry)
        return;
    entry->name = AnsiString();
    selected->refresh();
    caption_register_button(entry);
    broadcast_changed();
}

void TBrushSet::move_item(int delta)
{
    const int index = selected_index();
    if (index < 0)
        return;
    const int other = index + delta;
    if (other >= 0 && other < rows.size()) {
        TBrushSetItem* from = rows[unsigned(index)];
        TBrushSetItem* to = rows[unsigned(other)];
        // The rows keep their places and exchange entries; the selection then moves to the other
        // row so that it stays with the moved entry.
        std::swap(from->entry, to->entry);
        selected = to;
        from->refresh();
        to->refresh();
        // The set's first entries take the rows' order; those past the
        // rows stay where they are.
        if (brush_set) {
            auto& brushes = brush_set->brushes;
            const int n = std::min(rows.size(), int(brushes.size()));
            for (int i = 0; i < n; ++i) {
                paint::c_custom_brush* wanted = rows[unsigned(i)]->entry;
                // Looks for the row's entry from i on, since the places before i are settled.
                // Moving A down in A, B, C makes the rows B, A, C: B is found at 1 and swapped to
                // 0, after which A is already in place. Swapping the owning pointers keeps the
                // entries alive, so the rows' pointers stay valid.
                for (int j = i; j < n; ++j)
                    if (brushes[std::size_t(j)].get() == wanted) {
                        std::swap(brushes[std::size_t(i)], brushes[std::size_t(j)]);
                        break;
                    }
            }
        }
    }
    update_move_buttons();
    broadcast_changed();
}

void TBrushSet::move_item_up() { move_item(-1); }

void TBrushSet::move_item_down() { move_item(1); }

// The set travels with the event, so a receiver can pass it to refresh_items, which acts just when
// that set is shown.
void TBrushSet::broadcast_changed() { broadcast("brush_set changed", brush_set); }

void TBrushSet::on_paint() { paint_frame(Canvas(), Width(), Height()); }

void TBrushSet::on_resized() { place_rows(this, rows); }
