/*
 * Shows the brush manager's tips and textures as thumbnail grids under a folder menu, and turns a
 * click on a thumbnail into a change of the current brush. Cells hold an index, not a pointer, and
 * look their source up in the manager at each use, so a missing manager or entry reads as null.
 * The grid listens to the manager and repaints, or changes folder, when the current brush changes.
 * A folder chosen in the menu is stored in the application, broadcast, and comes back to the
 * picker through its host. Cells are made in the grid constructors, so the manager's lists must be
 * filled before a picker is created.
 */
#include "panels/brush_pickers.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "app/accessors.h"
#include "app/paint_app.h"
#include "brush/sources/tip_sources.h"
#include "foundation/dib.h"
#include "platform/vcl/panel.h"
#include "ui/gdi_utils.h"
#include "ui/hosted_panels.h"

namespace {

paint::c_brush_mgr* manager() { return paint::get_brush_mgr(); }

}  // namespace

// ---- cells ----

// Cells belong to the grid as its children, not as owned components: the
// grid deletes them before its window goes, so their canvases let go of
// their drawing objects while the window still takes them back.
TPickerItem::TPickerItem(TPickerGrid* grid, int index) : TGraphicControl2(nullptr), grid(grid), index(index)
{
    SetParent(grid);
    SetBounds(0, 0, grid->cell_size, grid->cell_size);
}

void TPickerItem::on_paint() { paint_at(Canvas(), 0, 0); }

void TPickerItem::paint_at(TCanvas* canvas, int x, int y)
{
    // A source whose image is missing or damaged has no thumbnail: the
    // cell stays empty (with its frame when current).
    if (c_dib24* image = thumbnail())
        sgui::blit_dib_to_canvas(canvas, image, x, y);
    if (!is_current())
        return;
    // With a clear brush Rectangle draws just its outline; a solid one would fill over the
    // thumbnail drawn above. The solid style is put back for later drawing on the same canvas.
    canvas->Brush()->SetStyle(bsClear);
    canvas->Pen()->SetWidth(1);
    canvas->Pen()->SetColor(TColor(RGB(255, 0, 0)));
    canvas->Rectangle(x, y, x + Width(), y + Height());
    canvas->Brush()->SetStyle(bsSolid);
}

namespace {

// The manager's source at index, null without a manager or out of range.
template <class Source>
Source* source_at(std::vector<std::unique_ptr<Source>> paint::c_brush_mgr::*list, int index)
{
    paint::c_brush_mgr* m = manager();
    // The negative test has to come before the cast to size_t below, where -1 would turn into a
    // huge position.
    if (!m || index < 0 || index >= int((m->*list).size()))
        return nullptr;
    return (m->*list)[std::size_t(index)].get();
}

template <class Source>
c_dib24* thumbnail_of(Source* source)
{
    return source ? source->get_thumbnail() : nullptr;
}

template <class Source>
AnsiString folder_of(Source* source)
{
    // A cell without a source has an empty folder name, so relayout shows it just under "all" or
    // while no folder name has been set.
    return source ? source->folder : AnsiString();
}

}  // namespace

paint::BrushBitmapSource* TBrushBitmapItem::source() const
{
    return source_at(&paint::c_brush_mgr::tip_sources, index);
}

c_dib24* TBrushBitmapItem::thumbnail() { return thumbnail_of(source()); }

AnsiString TBrushBitmapItem::folder() const { return folder_of(source()); }

bool TBrushBitmapItem::is_current() const
{
    paint::c_brush* brush = paint::get_current_brush();
    // Tips are matched by pointer. The test of source() keeps a brush without a tip from matching
    // a cell without a source, since two nulls compare equal.
    return brush && source() && brush->tip == source();
}

void TBrushBitmapItem::on_left_down(int, int, int)
{
    paint::c_brush* brush = paint::get_current_brush();
    if (paint::BrushBitmapSource* s = source(); brush && s)
        brush->set_brush_bitmap_by_name(s->name, s->folder, true);
}

paint::c_texture_bitmap* TTextureItem::texture() const { return source_at(&paint::c_brush_mgr::textures, index); }

c_dib24* TTextureItem::thumbnail() { return thumbnail_of(texture()); }

AnsiString TTextureItem::folder() const { return folder_of(texture()); }

bool TTextureItem::is_current() const
{
    paint::c_brush* brush = paint::get_current_brush();
    return brush && texture() && brush->texture == texture();
}

void TTextureItem::on_left_down(int, int, int)
{
    // Nothing is repainted here: the red frame moves when the grid's brush_changed runs.
    paint::c_brush* brush = paint::get_current_brush();
    if (paint::c_texture_bitmap* t = texture(); brush && t)
        brush->set_texture(t, true);
}

// ---- grids ----

TPickerGrid::TPickerGrid(TComponent* owner, int cell_size) : TScrollBox2(owner), cell_size(cell_size)
{
    BorderStyle = bsNone;
    OnResize = [this](TObject*) { on_resize_event(); };
    if (paint::c_brush_mgr* m = manager())
        m->add_listener(&brush_ui);
}

TPickerGrid::~TPickerGrid()
{
    // The manager was given the address of a member of this grid, so it has to drop it before the
    // grid is gone. The manager is fetched again because it may no longer exist by now.
    if (paint::c_brush_mgr* m = manager())
        m->remove_listener(&brush_ui);
}

void TPickerGrid::c_brush_ctrl_ui::on_param_changed(paint::c_brush* brush, int code)
{
    // The red frames depend on the current brush alone, so changes to other brushes are ignored.
    if (brush == paint::get_current_brush())
        grid->brush_changed(code);
}

void TPickerGrid::relayout()
{
    // The derived constructors call this before the grid has a parent; its own width serves until
    // then.
    const int parent_width = Parent() ? Parent()->ClientWidth() : Width();
    // A parent 170 wide with cells of 50 gives 3 columns. One narrower than a cell would give 0,
    // and the minimum of 1 keeps the division below valid.
    const int columns = std::max(1, parent_width / cell_size);
    const bool all = shown_folder == "all";
    int shown = 0;
    for (TPickerItem* cell : cells)
        shown += all || cell->folder() == shown_folder;
    // Rounds up to whole rows: 7 shown cells in 3 columns give (7 + 2) / 3 = 3 rows, 150 pixels
    // for cells of 50. The cells are counted first because the scroll limit must be known before
    // any cell is placed.
    content_height = (shown + columns - 1) / columns * cell_size;
    // With 150 pixels of rows in a view of 100, scroll_y stays in 0 .. 50. The inner max matters
    // when the rows are shorter than the view: std::clamp needs an upper bound not below the lower
    // one.
    scroll_y = std::clamp(scroll_y, 0, std::max(0, content_height - ClientHeight()));
    int column = 0, row = 0;
    for (TPickerItem* cell : cells) {
        // Hidden cells do not advance the column, so the shown ones close up without gaps.
        if (!all && cell->folder() != shown_folder) {
            cell->SetVisible(false);
            continue;
        }
        cell->SetBounds(column * cell_size, row * cell_size - scroll_y, cell_size, cell_size);
        cell->SetVisible(true);
        if (++column == columns) {
            column = 0;
            ++row;
        }
    }
    Invalidate();
}

void TPickerGrid::scroll_by(int pixels)
{
    const int before = scroll_y;
    scroll_y += pixels;
    relayout();
    // relayout clamps scroll_y, so this comparison tells whether the rows really moved; at either
    // end the cells are not painted again.
    if (scroll_y != before)
        repaint_cells();
}

void TPickerGrid::WndProc(TMessage& message)
{
    if (message.Msg == WM_MOUSEWHEEL) {
        // The wheel delta is a signed value in the high word. Read unsigned, one notch towards the
        // user would be 65416; the cast makes it -120, and the negation below turns that into one
        // cell height down the list.
        const int delta = std::int16_t(HIWORD(std::uintptr_t(message.WParam)));
        scroll_by(-delta / 120 * cell_size);
        message.Result = 0;
        return;
    }
    TScrollBox2::WndProc(message);
}

void TPickerGrid::set_folder(const AnsiString& name)
{
    // Returning here also keeps the scroll position when the shown folder is chosen again; a
    // different folder starts at its top.
    if (name == shown_folder)
        return;
    shown_folder = name;
    scroll_y = 0;
    relayout();
}

void TPickerGrid::repaint_cells()
{
    for (TPickerItem* cell : cells)
        if (cell->Visible())
            cell->paint_now();
}

TBrushBitmapCtrl::TBrushBitmapCtrl(TComponent* owner) : TPickerGrid(owner, paint::tip_thumbnail_size)
{
    if (paint::c_brush_mgr* m = manager())
        for (std::size_t i = 0; i < m->tip_sources.size(); ++i)
            cells.push_back(new TBrushBitmapItem(this, int(i)));
    relayout();
}

void TBrushBitmapCtrl::brush_changed(int code)
{
    // -1 is what the grid's listener passes when another brush becomes current.
    if (code == -1 || code == paint::bp_tip)
        repaint_cells();
}

TTextureCtrl::TTextureCtrl(TComponent* owner) : TPickerGrid(owner, paint::texture_thumbnail_size)
{
    if (paint::c_brush_mgr* m = manager())
        for (std::size_t i = 0; i < m->textures.size(); ++i)
            cells.push_back(new TTextureItem(this, int(i)));
    relayout();
}

void TTextureCtrl::brush_changed(int code)
{
    if (code != -1 && code != paint::bp_texture && code != paint::all_params_changed)
        return;
    // The folder is switched before the repaint because repaint_cells skips hidden cells. A brush
    // without a texture leaves the shown folder as it is.
    if (paint::c_brush* brush = paint::get_current_brush(); brush && brush->texture)
        set_folder(brush->texture->folder);
    repaint_cells();
}

// ---- the panels ----

TPickerPanel::TPickerPanel(TComponent* owner, TPickerGrid* grid, bool textures)
    : TWinControl2(owner), grid(grid), textures(textures)
{
    focus_on_click = false;
    top_panel = new TPanel(this);
    top_panel->SetParent(this);
    top_panel->SetBevelInner(bvNone);
    top_panel->SetBevelOuter(bvNone);
    top_panel->SetAlign(alTop);
    top_panel->SetHeight(20);
    menu_list = new sgui::TMenuList(top_panel);
    menu_list->SetParent(top_panel);
    menu_list->SetBounds(1, 1, 100, 18);
    if (paint::c_brush_mgr* m = manager()) {
        const c_string_list& folders = textures ? m->texture_folders : m->tip_folders;
        for (int i = 0; i < folders.count(); ++i)
            menu_list->add_item(folders.get_line(i), i);
    }
    menu_list->on_change = [this](sgui::TMenuList*) { folder_chosen(); };
    // The grid arrives without owner or parent, so becoming a child of this panel is what ties its
    // lifetime to the panel. It fills the space the top panel leaves.
    grid->SetParent(this);
    grid->SetAlign(alClient);
}

void TPickerPanel::select_file(const AnsiString& name)
{
    grid->set_folder(name);
    menu_list->set_text(name);
}

AnsiString TPickerPanel::app_folder() const
{
    paint::c_paint_app* app = paint::get_app();
    if (!app)
        return AnsiString();
    return textures ? app->texture_folder : app->bitmap_folder;
}

const char* TPickerPanel::folder_event() const
{
    return textures ? "texture_folder_changed" : "bitmap_folder_changed";
}

void TPickerPanel::folder_chosen()
{
    paint::c_paint_app* app = paint::get_app();
    if (!app)
        return;
    (textures ? app->texture_folder : app->bitmap_folder) = menu_list->text;
    // The event carries no folder name: receivers read it back through app_folder, so the
    // assignment above must come first.
    app->broadcast(folder_event(), nullptr, 0);
}

// The last argument must agree with the kind of grid: it selects the folder list, the
// application's folder and the event name.
TBrushBitmapCtrl2::TBrushBitmapCtrl2(TComponent* owner) : TPickerPanel(owner, new TBrushBitmapCtrl(nullptr), false) {}

TTextureCtrl2::TTextureCtrl2(TComponent* owner) : TPickerPanel(owner, new TTextureCtrl(nullptr), true) {}

namespace paint {

namespace {

// A picker in a tool window: it starts at the top folder and follows the
// folder event of its kind.
class picker_host : public i_hosted_panel {
public:
    picker_host(TWinControl* parent, TPickerPanel* picker) : picker(picker)
    {
        picker->SetParent(parent);
        picker->select_file("/");
    }
    // The picker is made without an owner, so the host must delete it; its grid goes with it and
    // leaves the manager's listeners.
    ~picker_host() override { delete picker; }
    TControl* root_control() override { return picker; }
    void on_notify(const AnsiString& text, void*, int) override
    {
        // Each kind has its own event name, so a tip picker ignores texture folder changes and the
        // other way round.
        if (text == picker->folder_event())
            picker->select_file(picker->app_folder());
    }
    TPickerPanel* picker;
};

}  // namespace

void register_brush_pickers()
{
    register_hosted_panel("brush_bitmap", [](TWinControl* parent, const AnsiString&) -> i_hosted_panel* {
        return new picker_host(parent, new TBrushBitmapCtrl2(nullptr));
    });
    register_hosted_panel("texture_bitmap", [](TWinControl* parent, const AnsiString&) -> i_hosted_panel* {
        return new picker_host(parent, new TTextureCtrl2(nullptr));
    });
}

}  // namespace paint
