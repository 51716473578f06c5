// The swatch control: a row of five tab buttons, each showing a miniature
// of its colours, above a grid of cells for the current tab. A click picks
// a cell's colour into the colour manager (Shift: select and back from two
// neighbouring cells, Alt: the back colour); Ctrl+click stores the select
// colour into the cell. The colours live in the program-wide swatch table
// (panels/swatch_file.h), read from the files by the first control of a run
// and written back whenever a control is destroyed.
#pragma once

#include <memory>

#include "foundation/dib.h"
#include "foundation/ptrvector.h"
#include "panels/swatch_file.h"
#include "ui/control_bases.h"

class TSwatchControl;
class TSwatchTabs;

class TSwatchTab : public sgui::TGraphicControl2 {
public:
    TSwatchTab(TSwatchTabs* row, c_color* entries);

    void on_left_down(int x, int y, int keys) override;
    void on_paint() override;
    void paint_at(TCanvas* canvas, int x, int y) override;

    c_color* entries;
    TSwatchTabs* row;
    std::unique_ptr<c_dib24> miniature;
};

class TSwatchTabs : public sgui::TWinControl2 {
public:
    explicit TSwatchTabs(TSwatchControl* control);
    // Tab i at (c i, 0), c x h, with c = columns + 6 and h = rows + 6.
    virtual void apply_layout();

    ptrvector<TSwatchTab> tabs;  // children, not owned here
    int current = 0;
    TSwatchControl* control;
};

class TSwatchBody : public sgui::TGraphicControl2 {
public:
    explicit TSwatchBody(TComponent* owner);

    // Columns, rows and cell size from setting::swatch_columns to setting::swatch_cell_height.
    void read_settings();
    // The entry index of the cell at (x, y), clamped to the grid and to 255.
    int cell_at(int x, int y) const;

    void on_left_down(int x, int y, int keys) override;
    void on_paint() override;
    void paint_at(TCanvas* canvas, int x, int y) override;

    int columns = 16, rows = 16, cell_width = 12, cell_height = 12;
    int selected = -1;
    c_color* entries = nullptr;
};

class TSwatchControl : public sgui::TWinControl2 {
public:
    explicit TSwatchControl(TComponent* owner);
    // Writes the five tabs to their files.
    ~TSwatchControl() override;

    // The body re-reads the grid settings, the tabs are placed, the body
    // goes under them and the control takes both sizes.
    virtual void apply_layout();
    // The current tab to or from any file of the swatch format; loading
    // needs an existing file. False when nothing was done.
    bool save_tab_to(const AnsiString& path);
    bool load_tab_from(const AnsiString& path);
    // Repaints the body and the tabs ("swatch changed").
    void repaint_all();
    void show_tab(int index);

    void on_paint() override;

    TSwatchTabs* tab_row = nullptr;
    TSwatchBody* body = nullptr;
};

namespace paint {

// Tells every tool window that the tab's entries changed.
void broadcast_swatch_changed(c_color* entries);

}  // namespace paint
