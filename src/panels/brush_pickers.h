// The brush-bitmap and texture pickers: a folder menu on top and a grid of
// thumbnails below, one cell per tip source (or texture) the brush manager
// knew when the picker was made. A click on a cell gives the current brush
// that tip or texture; the cell of the current brush's one wears a red frame.
//
// Choosing a folder in the menu only stores it as the application's folder
// of that kind and broadcasts the folder event; every picker of the kind
// (this one included) then follows through select_file.
#pragma once

#include "brush/brush_mgr.h"
#include "foundation/ptrvector.h"
#include "ui/control_bases.h"
#include "ui/menu_list.h"
#include "ui/plain_panels.h"

class TPanel;

class c_dib24;

namespace paint {
class BrushBitmapSource;
class c_texture_bitmap;
}  // namespace paint

class TPickerGrid;

// One thumbnail cell; index is its source's place in the manager's list.
class TPickerItem : public sgui::TGraphicControl2 {
public:
    TPickerItem(TPickerGrid* grid, int index);
    void on_paint() override;
    void paint_at(TCanvas* canvas, int x, int y) override;

    virtual c_dib24* thumbnail() = 0;
    virtual AnsiString folder() const = 0;
    virtual bool is_current() const = 0;

    TPickerGrid* grid;
    int index;
};

// The grid both pickers share: cells placed in rows of the parent's width.
class TPickerGrid : public TScrollBox2 {
public:
    TPickerGrid(TComponent* owner, int cell_size);
    ~TPickerGrid() override;

    // Places the cells of the shown folder ("all": every cell) row by row
    // from (0, 0), as many per row as fit the parent's client width (at
    // least one); the others are hidden. Rows scrolled past by the wheel
    // sit above the top.
    virtual void relayout();
    // Bound to the resize event.
    virtual void on_resize_event() { relayout(); }
    // When name differs from the shown folder: shows it and relayouts.
    virtual void set_folder(const AnsiString& name);
    // Repaints the visible cells.
    void repaint_cells();
    // Scrolls the rows by pixels (positive: down the list), kept between
    // the top and the last row at the bottom.
    void scroll_by(int pixels);
    // The wheel scrolls a cell's height per notch.
    void WndProc(TMessage& message) override;

    // The brush changes the grid follows.
    virtual void brush_changed(int code) = 0;

    class c_brush_ctrl_ui : public paint::c_brush_ui {
    public:
        explicit c_brush_ctrl_ui(TPickerGrid* grid) : grid(grid) {}
        void on_current_brush_changed(paint::c_brush*, paint::c_brush*) override { grid->brush_changed(-1); }
        void on_param_changed(paint::c_brush* brush, int code) override;
        TPickerGrid* grid;
    };

    ptrvector<TPickerItem> cells;
    AnsiString shown_folder;
    const int cell_size;
    int scroll_y = 0;
    int content_height = 0;
    c_brush_ctrl_ui brush_ui{this};
};

class TBrushBitmapItem : public TPickerItem {
public:
    using TPickerItem::TPickerItem;
    paint::BrushBitmapSource* source() const;
    c_dib24* thumbnail() override;
    AnsiString folder() const override;
    bool is_current() const override;
    // The current brush takes this cell's tip: its file name in its own
    // folder, so a namesake elsewhere is never taken instead.
    void on_left_down(int x, int y, int keys) override;
};

class TTextureItem : public TPickerItem {
public:
    using TPickerItem::TPickerItem;
    paint::c_texture_bitmap* texture() const;
    c_dib24* thumbnail() override;
    AnsiString folder() const override;
    bool is_current() const override;
    void on_left_down(int x, int y, int keys) override;
};

class TBrushBitmapCtrl : public TPickerGrid {
public:
    explicit TBrushBitmapCtrl(TComponent* owner);
    // Repaints on a new current brush or a tip change.
    void brush_changed(int code) override;
};

class TTextureCtrl : public TPickerGrid {
public:
    explicit TTextureCtrl(TComponent* owner);
    // On a new current brush, a texture change or every parameter: shows
    // the folder of the current brush's texture (when it has one), then
    // repaints.
    void brush_changed(int code) override;
};

// The picker: the folder menu in a 20-pixel panel on top, the grid below.
class TPickerPanel : public sgui::TWinControl2 {
public:
    TPickerPanel(TComponent* owner, TPickerGrid* grid, bool textures);
    // Shows the folder in the grid and selects its menu item.
    void select_file(const AnsiString& name);
    // The application's folder of this kind.
    AnsiString app_folder() const;
    // The event the menu broadcasts: "bitmap_folder_changed" or
    // "texture_folder_changed".
    const char* folder_event() const;

    TPanel* top_panel;
    sgui::TMenuList* menu_list;
    TPickerGrid* grid;
    const bool textures;

private:
    void folder_chosen();
};

class TBrushBitmapCtrl2 : public TPickerPanel {
public:
    explicit TBrushBitmapCtrl2(TComponent* owner);
};

class TTextureCtrl2 : public TPickerPanel {
public:
    explicit TTextureCtrl2(TComponent* owner);
};

namespace paint {

// The hosted kinds "brush_bitmap" and "texture_bitmap".
void register_brush_pickers();

}  // namespace paint
