/*
 * Draws and edits a grid of colours with a row of miniature tabs above it. The body and the tabs
 * hold pointers into the shared table, and show_tab switches by pointing the body at another tab's
 * entries. Clicks in the body pass colours to or from the colour manager, and a changed cell is
 * announced through broadcast_swatch_changed. The tabs take their size from the grid settings held
 * by the body, so the body must exist and have read them before the tabs are laid out.
 */
#include "panels/swatches.h"

#include <algorithm>

#include "app/accessors.h"
#include "app/paint_app.h"
#include "brush/color_mgr.h"
#include "foundation/key_state.h"
#include "foundation/settings/setting_values.h"
#include "platform/core/file_functions.h"
#include "platform/core/ui_colors.h"
#include "platform/user/messages.h"
#include "platform/vcl/canvas.h"
#include "ui/gdi_utils.h"

namespace {

COLORREF face_colorref() { return ColorToRGB(clBtnFace); }

COLORREF colorref_of(const c_color& c) { return RGB(c.rgb.r, c.rgb.g, c.rgb.b); }

void fill(TCanvas* canvas, int left, int top, int right, int bottom, COLORREF colour)
{
    canvas->Brush()->SetStyle(bsSolid);
    canvas->Brush()->SetColor(TColor(colour));
    canvas->FillRect(TRect(left, top, right, bottom));
}

}  // namespace

namespace paint {

void broadcast_swatch_changed(c_color* entries)
{
    if (c_paint_app* app = get_app())
        app->broadcast("swatch changed", entries, 0);
}

}  // namespace paint

// ---- tabs ----

TSwatchTab::TSwatchTab(TSwatchTabs* row, c_color* entries) : sgui::TGraphicControl2(row), entries(entries), row(row)
{
    // 22 is the default 16 columns or rows plus the 6 that apply_layout adds.
    SetBounds(Left(), Top(), 22, 22);
    miniature = std::make_unique<c_dib24>();
    miniature->create(16, 16);
}

void TSwatchTab::on_left_down(int, int, int)
{
    const int index = row->tabs.index_of(this);
    if (index >= 0 && index != row->current)
        row->control->show_tab(index);
}

void TSwatchTab::on_paint() { paint_at(Canvas(), 0, 0); }

void TSwatchTab::paint_at(TCanvas* canvas, int x, int y)
{
    const TSwatchBody* body = row->control->body;
    const int columns = std::max(body->columns, 1), rows = std::max(body->rows, 1);
    fill(canvas, x, y, x + Width(), y + Height(), face_colorref());
    // The miniature has one pixel per cell and is rebuilt when the grid settings no longer match
    // its size.
    if (!miniature || miniature->width != columns || miniature->height != rows) {
        miniature = std::make_unique<c_dib24>();
        if (!miniature->create(columns, rows))
            return;
    }
    const COLORREF face = face_colorref();
    for (int j = 0; j < rows; ++j)
        for (int i = 0; i < columns; ++i) {
            const int index = i + j * columns;
            // A grid may have more cells than a tab has entries: 20 by 16 is 320 cells, and those
            // from 256 on show the face colour.
            const COLORREF c = index < paint::swatch_tab_entries ? colorref_of(entries[index]) : face;
            BYTE* p = miniature->pixel_ptr(i, j);
            p[0] = GetBValue(c);
            p[1] = GetGValue(c);
            p[2] = GetRValue(c);
        }
    const bool current = row->tabs.index_of(this) == row->current;
    // The current tab's image sits 2 pixels further in. With 16 columns its frame ends at 4 + 16 +
    // 1 = 21, within the 22 that apply_layout gives the tab.
    const int at = current ? 4 : 2;
    sgui::blit_dib_to_canvas(canvas, miniature.get(), x + at, y + at);
    if (current)
        sgui::draw_sunken_frame(canvas, x + at - 1, y + at - 1, x + at + columns + 1, y + at + rows + 1);
    else
        sgui::draw_raised_frame(canvas, x + at - 1, y + at - 1, x + at + columns + 1, y + at + rows + 1);
}

TSwatchTabs::TSwatchTabs(TSwatchControl* control) : sgui::TWinControl2(control), control(control)
{
    focus_on_click = false;
    SetBounds(0, 0, 110, 22);
}

void TSwatchTabs::apply_layout()
{
    const int c = control->body->columns + 6, h = control->body->rows + 6;
    for (int i = 0; i < tabs.size(); ++i) tabs[i]->SetBounds(c * i, 0, c, h);
    SetBounds(Left(), Top(), c * tabs.size(), h);
}

// ---- body ----

TSwatchBody::TSwatchBody(TComponent* owner) : sgui::TGraphicControl2(owner) { read_settings(); }

void TSwatchBody::read_settings()
{
    // At least 1 each, since cell_at clamps to columns - 1 and paint_at divides by columns.
    columns = std::max(paint::swatch_columns, 1);
    rows = std::max(paint::swatch_rows, 1);
    cell_width = std::max(paint::swatch_cell_width, 1);
    cell_height = std::max(paint::swatch_cell_height, 1);
}

int TSwatchBody::cell_at(int x, int y) const
{
    const int w = std::max(Width(), 1), h = std::max(Height(), 1);
    // Scales by the body's real size: with 16 columns in 193 pixels, x = 100 gives 1600 / 193 = 8
    // and x = 192 gives 15. The clamp catches points outside the body.
    const int column = std::clamp(x * columns / w, 0, columns - 1);
    const int row = std::clamp(y * rows / h, 0, rows - 1);
    return std::clamp(column + row * columns, 0, paint::swatch_tab_entries - 1);
}

void TSwatchBody::on_left_down(int x, int y, int keys)
{
    if (!entries)
        return;
    const int index = cell_at(x, y);
    selected = index;
    if (paint::ColorMgr* colors = paint::get_color_mgr()) {
        c_color& cell = entries[index];
        // Ctrl is tested first, so with Shift or Alt also held the cell is still overwritten.
        if (keys & MK_CONTROL) {
            cell = colors->get_select_color();
            paint::broadcast_swatch_changed(entries);
        } else if (key_state_matches("shift")) {
            // The last entry has no neighbour to the right, so index 255 uses itself for both
            // colours.
            const c_color& next = entries[std::min(index + 1, paint::swatch_tab_entries - 1)];
            colors->set_select_rgb_hsv(colorref_of(cell), cell.hsv);
            colors->set_back_rgb_hsv(colorref_of(next), next.hsv);
        } else if (key_state_matches("alt")) {
            colors->set_back_rgb_hsv(colorref_of(cell), cell.hsv);
        } else {
            colors->set_select_rgb_hsv(colorref_of(cell), cell.hsv);
        }
    }
    paint_now();
}

void TSwatchBody::on_paint() { paint_at(Canvas(), 0, 0); }

void TSwatchBody::paint_at(TCanvas* canvas, int x, int y)
{
    const COLORREF face = face_colorref();
    for (int j = 0; j < rows; ++j)
        for (int i = 0; i < columns; ++i) {
            const int index = i + j * columns;
            const COLORREF c = entries && index < paint::swatch_tab_entries ? colorref_of(entries[index]) : face;
            fill(canvas, x + cell_width * i, y + cell_height * j, x + cell_width * (i + 1), y + cell_height * (j + 1), c);
        }
    const COLORREF grid = RGB(160, 160, 160);
    // One extra pixel makes room for the closing grid line: 16 cells of 12 take 193.
    const int width = cell_width * columns + 1, height = cell_height * rows + 1;
    for (int k = 0; k <= rows; ++k) fill(canvas, x, y + cell_height * k, x + width, y + cell_height * k + 1, grid);
    for (int k = 0; k <= columns; ++k) fill(canvas, x + cell_width * k, y, x + cell_width * k + 1, y + height, grid);
    if (selected >= 0) {
        // Cell 37 in 16 columns is column 5, row 2. The frame is drawn after the grid and covers
        // the grid lines on all four sides of the cell.
        const int i = selected % columns, j = selected / columns;
        canvas->Brush()->SetColor(TColor(RGB(255, 0, 0)));
        canvas->FrameRect(TRect(x + cell_width * i, y + cell_height * j, x + cell_width * (i + 1) + 1,
                                y + cell_height * (j + 1) + 1));
    }
}

// ---- the control ----

TSwatchControl::TSwatchControl(TComponent* owner) : sgui::TWinControl2(owner)
{
    focus_on_click = false;
    SetHeight(208);
    // The body comes before the tab row because the tabs read their grid size through
    // control->body.
    body = new TSwatchBody(this);
    tab_row = new TSwatchTabs(this);
    tab_row->SetParent(this);
    for (int i = 0; i < paint::swatch_tab_count; ++i) {
        auto* tab = new TSwatchTab(tab_row, paint::swatch_tab(i));
        tab->SetParent(tab_row);
        tab_row->tabs.push_back(tab);
    }
    // Only the control that triggers the load announces the tabs; later ones find the table filled
    // and leave its edits alone.
    if (paint::load_swatch_files_once())
        for (int i = 0; i < paint::swatch_tab_count; ++i) paint::broadcast_swatch_changed(paint::swatch_tab(i));
    body->entries = paint::swatch_tab(0);
    body->SetParent(this);
    apply_layout();
}

TSwatchControl::~TSwatchControl() { paint::save_swatch_files(); }

void TSwatchControl::apply_layout()
{
    // Order matters: the tabs size themselves from the settings the body has just read, and the
    // body is placed at the tab row's new height. A 16 by 16 grid of 12 pixel cells ends up 22 +
    // 193 = 215 high.
    body->read_settings();
    tab_row->apply_layout();
    const int w = body->cell_width * body->columns + 1, h = body->cell_height * body->rows + 1;
    body->SetBounds(0, tab_row->Height(), w, h);
    SetBounds(Left(), Top(), std::max(w, tab_row->Width()), tab_row->Height() + h);
}

bool TSwatchControl::save_tab_to(const AnsiString& path)
{
    return body->entries && paint::write_swatch_file(path, body->entries);
}

bool TSwatchControl::load_tab_from(const AnsiString& path)
{
    // A missing file is refused here because read_swatch_file would turn the tab white.
    if (!body->entries || !FileExists(path))
        return false;
    paint::read_swatch_file(path, body->entries);
    paint::broadcast_swatch_changed(body->entries);
    body->paint_now();
    return true;
}

void TSwatchControl::repaint_all()
{
    body->Invalidate();
    for (TSwatchTab* tab : tab_row->tabs) tab->Invalidate();
}

void TSwatchControl::show_tab(int index)
{
    if (index < 0 || index >= tab_row->tabs.size() || index == tab_row->current)
        return;
    // Taken before current changes, because the old and the new tab both need repainting: their
    // frames and image offsets swap.
    TSwatchTab* previous = tab_row->tabs[tab_row->current];
    body->entries = tab_row->tabs[index]->entries;
    // The selection belonged to the old tab's cells, so it is dropped.
    body->selected = -1;
    body->Invalidate();
    tab_row->current = index;
    previous->Invalidate();
    tab_row->tabs[index]->Invalidate();
}

void TSwatchControl::on_paint()
{
    TCanvas* canvas = Canvas();
    fill(canvas, 0, 0, Width(), Height(), face_colorref());
}
