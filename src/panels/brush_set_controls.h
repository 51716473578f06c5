// The brush-set list (one row per user brush set of the brush manager) and
// the brush-set panel (one row per entry of the shown set). A click on a
// list row shows its set in the linked panel; dragging a row moves its set
// before or after another; a double click renames it. A click on a panel
// row applies the entry (tool, colour, layer, then the stored brush); the
// panel object's four buttons register, clear and move entries.
//
// Edits change the sets in memory; the brush manager writes them, in its
// list order, at exit.
#pragma once

#include "brush/brush_set.h"
#include "foundation/ptrvector.h"
#include "ui/control_bases.h"

class TSpeedButton;
class TBrushSet;
class TBrushSetList;

namespace paint {
class c_brush_set;
class c_custom_brush;
}  // namespace paint

// What a row shows: its text and colours.
struct brush_set_row_look {
    AnsiString text;
    TColor background;
    TColor text_color;
};

// Rows of both controls: the item font from ui.cfg.
class TBrushSetRowBase : public sgui::TGraphicControl2 {
public:
    explicit TBrushSetRowBase(TComponent* owner);
    // Background, grey top line, the text at x = 1 vertically centred.
    void paint_row(const AnsiString& text, TColor background, TColor text_color);
    // Shows the row's state at once, as paint_now does, unless the row
    // already shows it: a row painted here keeps what it painted, and is
    // painted again only when its text, colours or place differ. Changes
    // of a whole list (a set shown, the sets moved) touch a few rows, and
    // the others keep their pixels.
    void refresh();
    void on_paint() override;
    int font_size;
    AnsiString font_name;

protected:
    virtual brush_set_row_look look() const = 0;

private:
    brush_set_row_look shown_{AnsiString(), clWhite, clBlack};
    TRect shown_place_;
    bool shown_known_ = false;
};

class TBrushSetListItem : public TBrushSetRowBase {
public:
    explicit TBrushSetListItem(TBrushSetList* list);
    void on_left_down(int x, int y, int keys) override;
    void on_left_double_click(int x, int y, int keys) override;
    void on_left_drag(int x, int y, int keys) override;
    void on_left_up(int x, int y, int keys) override;

    paint::c_brush_set* brush_set = nullptr;
    TBrushSetList* list;
    int down_y = 0;
    bool dragging = false;

protected:
    brush_set_row_look look() const override;
};

class TBrushSetList : public sgui::TWinControl2 {
public:
    explicit TBrushSetList(TComponent* owner);
    ~TBrushSetList() override;

    // Links the panel and shows the selected row's set in it.
    void set_brush_set_panel(TBrushSet* panel);
    void select_row(TBrushSetListItem* row);
    // The sets moved: rows take the manager's sets in order, the selection
    // follows the set the panel shows.
    void on_sets_changed();
    // Every row shows its set again (a set was renamed).
    void repaint_rows();
    // The row under a point of the list, or null.
    TBrushSetListItem* row_at(int y) const;

    void on_paint() override;
    void on_resized() override;

    class c_brush_set_ui2 : public paint::c_brush_set_ui {
    public:
        explicit c_brush_set_ui2(TBrushSetList* list) : list(list) {}
        void on_brush_sets_changed() override { list->on_sets_changed(); }
        TBrushSetList* list;
    };

    ptrvector<TBrushSetListItem> rows;
    TBrushSetListItem* selected = nullptr;
    TBrushSet* panel = nullptr;
    c_brush_set_ui2 set_ui{this};
};

class TBrushSetItem : public TBrushSetRowBase {
public:
    explicit TBrushSetItem(TBrushSet* panel);
    void on_left_down(int x, int y, int keys) override;
    void on_left_double_click(int x, int y, int keys) override;
    void on_left_up(int, int, int) override {}

    TBrushSet* panel;
    paint::c_custom_brush* entry = nullptr;

protected:
    brush_set_row_look look() const override;
};

class TBrushSet : public sgui::TWinControl2 {
public:
    explicit TBrushSet(TComponent* owner);

    void set_brush_set(paint::c_brush_set* set);
    // Only for the shown set: rows take its entries again.
    void refresh_items(paint::c_brush_set* set);
    // Applies the row's entry (a click).
    void select_item(TBrushSetItem* row);
    void register_entry();
    void update_register_button();
    void detach_current_brush();
    void move_item_up();
    void move_item_down();
    void set_buttons(TSpeedButton* set, TSpeedButton* del, TSpeedButton* up, TSpeedButton* down);

    void on_paint() override;
    void on_resized() override;

    ptrvector<TBrushSetItem> rows;
    paint::c_brush_set* brush_set = nullptr;
    TBrushSetItem* selected = nullptr;
    TSpeedButton* set_button = nullptr;
    TSpeedButton* delete_button = nullptr;
    TSpeedButton* up_button = nullptr;
    TSpeedButton* down_button = nullptr;

private:
    void assign_entries();
    void update_move_buttons();
    // "登録" without delete for an unnamed entry, "更新" with it otherwise.
    void caption_register_button(const paint::c_custom_brush* entry);
    void move_item(int delta);
    void broadcast_changed();
    int selected_index() const;
};

namespace paint {

// The select colour a colour text names: three decimal numbers 0 to 255
// joined by commas; false for anything else.
bool parse_entry_color(const AnsiString& text, int rgb[3]);
// The tool command of a tool text ("ブラシ" cmd::brush_tool .. "選択消しゴム"
// cmd::selection_eraser_tool), 0 for any other text.
int tool_command_of_text(const AnsiString& text);
// Rows of the list and the panel: (height - 2) / n high, (width - 2) wide,
// at x = 1 and y = 1 + i × row height.
TRect brush_set_row_rect(int width, int height, int count, int i);

}  // namespace paint
