/*
 * Shows a picture's layers as a scrolling list, highest index first, using only about as many row
 * controls as fit the view. layout_rows collects the listed layers and works out the sizes;
 * bind_rows then hands the layers in view to the rows, again after each scroll or change. A row's
 * parts keep no layer data: they read the row's layer when they paint, and a click changes the
 * picture, not the list. The changes come back through the picture listener, which mostly
 * refreshes the whole list, so sizes and listed layers must be current before rows are bound.
 */
#include "panels/layer_list.h"

#include <algorithm>
#include <climits>
#include <cstdint>

#include "app/accessors.h"
#include "app/app_registry.h"
#include "app/app_resource.h"
#include "app/option_dialog_hooks.h"
#include "app/paint_app.h"
#include "foundation/app_globals.h"
#include "foundation/command_ids.h"
#include "foundation/dib.h"
#include "foundation/key_state.h"
#include "foundation/settings/config_file.h"
#include "foundation/settings/settings_registry.h"
#include "image/document/layer_placement.h"
#include "image/document/pic.h"
#include "image/document/pic_thumbnails.h"
#include "image/layer/layer.h"
#include "image/layer/layer_ops.h"
#include "platform/user/window.h"
#include "ui/gdi_utils.h"

namespace {

const TColor current_row_color = TColor(RGB(130, 130, 190));
// Shared by the strip beside a clipping layer and by the thumbnail's frame and blank state.
const TColor strip_grey = TColor(RGB(128, 128, 128));

// Passes null through, so a handler on a row without a layer needs just one test.
paint::Pic* picture_of(paint::Layer* layer) { return layer ? layer->picture() : nullptr; }

}  // namespace

// ---- title ----

TLayerTitle::TLayerTitle(TLayerCtrl* row) : TGraphicControl2(nullptr), row(row)
{
    SetParent(row);
    font_name = get_ui_string("layer_name_font_name", "MSゴシック");
    font_size = get_ui_int("layer_name_font_size", 9);
    DragMode = dmAutomatic;
    // Marks the title being dragged, so that paint_at draws no drop line on it.
    OnStartDrag = [this](TObject*) { drag_source = 1; };
    OnEndDrag = [this](TObject*, TObject*, int, int) { drag_source = 0; };
    OnDragOver = [this](TObject*, TObject* source, int, int y, TDragState state, bool& accept) {
        drag_over(source, y, state, accept);
    };
    OnDragDrop = [this](TObject*, TObject* source, int, int y) { drag_drop(source, y); };
}

// Each prefix goes in front of the earlier ones: a 1-bit vector layer "ink" with a mask reads "v:
// 1: ink [LM]".
AnsiString TLayerTitle::title_text(paint::Layer* layer)
{
    AnsiString text = layer->name;
    if (layer->color_type == paint::layer_color_1bit)
        text = AnsiString("1: ") + text;
    if (layer->color_type == paint::layer_color_8bit)
        text = AnsiString("8: ") + text;
    if (layer->vector_flag)
        text = AnsiString("v: ") + text;
    if (layer->has_mask())
        text = text + " [LM]";
    return text;
}

// Nothing is repainted here; the list refreshes and scrolls to the layer in
// on_current_layer_changed.
void TLayerTitle::on_left_down(int, int, int)
{
    if (paint::Pic* pic = picture_of(row->layer))
        pic->set_current_layer(row->layer);
}

void TLayerTitle::on_left_double_click(int, int, int)
{
    if (row->layer && paint::layer_option_dialog)
        paint::layer_option_dialog(row->layer);
}

void TLayerTitle::drag_over(TObject* source, int y, TDragState state, bool& accept)
{
    accept = dynamic_cast<TLayerTitle*>(source) != nullptr;
    if (!accept)
        return;
    // -1 drops above this row, 1 below it, 0 clears the mark. At height 21, y = 9 gives -1 and y =
    // 10 gives 1.
    const int mark = state == dsDragLeave ? 0 : y < Height() / 2 ? -1 : 1;
    // Drag-over events come with every pointer move, so the body is repainted only when the mark
    // changes.
    if (mark == drop_mark)
        return;
    drop_mark = mark;
    row->list->repaint_body();
}

// Splits the title at the same half height as drag_over, so the layer lands on the side the red
// line showed. The move sits between the two begin_command calls, and the one with 0 has to follow
// it.
void TLayerTitle::drag_drop(TObject* source, int y)
{
    auto* from = dynamic_cast<TLayerTitle*>(source);
    if (!from)
        return;
    from->drag_source = 0;
    paint::Layer* moved = from->row->layer;
    paint::Pic* pic = picture_of(moved);
    if (!pic)
        return;
    pic->begin_command(cmd::layer_move, nullptr);
    if (y < Height() / 2)
        paint::move_layer_above(moved, row->layer);
    else
        paint::move_layer_below(moved, row->layer);
    pic->begin_command(0, nullptr);
}

void TLayerTitle::on_right_down(int, int, int)
{
    paint::Pic* pic = picture_of(row->layer);
    if (!pic)
        return;
    // A second right click on the same layer clears the secondary layer again.
    pic->set_secondary_layer(pic->secondary_layer() == row->layer ? nullptr : row->layer);
}

void TLayerTitle::paint_at(TCanvas* canvas, int x, int y)
{
    paint::Layer* layer = row->layer;
    if (!layer)
        return;
    paint::Pic* pic = layer->picture();
    const int w = Width(), h = Height();
    TRect back(x, y, x + w, y + h);
    canvas->Brush()->SetStyle(bsSolid);
    // The secondary layer gets a red border 2 pixels wide: the full area is filled red and the
    // normal background then covers the inside.
    if (pic && pic->secondary_layer() == layer) {
        canvas->Brush()->SetColor(TColor(RGB(255, 0, 0)));
        canvas->FillRect(back);
        back = TRect(x + 2, y + 2, x + w - 2, y + h - 2);
    }
    canvas->Brush()->SetColor(pic && pic->current_layer() == layer ? current_row_color : TColor(clWhite));
    canvas->FillRect(back);
    const AnsiString text = title_text(layer);
    canvas->Font()->SetSize(font_size);
    canvas->Font()->SetName(font_name);
    // A clear brush keeps TextOut from painting a box behind the text; it is set back to solid for
    // the fill below.
    canvas->Brush()->SetStyle(bsClear);
    canvas->TextOut(x + 3, y + (h - canvas->TextHeight(text)) / 2, text);
    canvas->Brush()->SetStyle(bsSolid);
    if (!drag_source && drop_mark != 0) {
        canvas->Brush()->SetColor(TColor(RGB(255, 0, 0)));
        // The line is 2 pixels high. At height 21 the lower one starts at 18 and covers 18 and 19,
        // leaving the last pixel row free.
        const int top = drop_mark < 0 ? 0 : h - 3;
        canvas->FillRect(TRect(x, y + top, x + w, y + top + 2));
    }
}

// ---- eye ----

TVisibleButton::TVisibleButton(TLayerCtrl* row) : TGraphicControl2(nullptr), row(row)
{
    SetParent(row);
    // Read once, when the row is made; layout_parts afterwards takes the size from the control's
    // width.
    const int side = get_ui_int("layer_visible_button_size", 16);
    SetBounds(0, 0, side, side);
}

void TVisibleButton::on_left_down(int, int, int)
{
    paint::Layer* layer = row->layer;
    paint::Pic* pic = picture_of(layer);
    if (!pic)
        return;
    pic->begin_command(cmd::layer_visible, nullptr);
    // Without layer operations nothing is switched, but the command is still closed below.
    if (paint::c_layer_ops* ops = paint::get_layer_ops(pic))
        ops->set_layer_visible(layer, layer->visible ? 0 : 1);
    pic->begin_command(0, nullptr);
}

void TVisibleButton::on_paint() { paint_at(Canvas(), 0, 0); }

// Draws at an offset, so the row can paint the eye into a canvas that is not the eye's own.
void TVisibleButton::paint_at(TCanvas* canvas, int x, int y)
{
    paint::Layer* layer = row->layer;
    if (!layer)
        return;
    canvas->Brush()->SetStyle(bsSolid);
    canvas->Brush()->SetColor(clWhite);
    canvas->FillRect(TRect(x, y, x + Width(), y + Height()));
    const c_dib24* icon = paint::get_ui_icon(layer->visible ? 1 : 0);
    if (icon && icon->bits) {
        // A DIB's height is negative when its rows are stored top-down, hence the absolute value.
        const int iw = icon->width, ih = std::abs(icon->height);
        sgui::blit_dib_to_canvas(canvas, icon, x + (Width() - iw) / 2, y + (Height() - ih) / 2);
        return;
    }
    // No icon loaded: a text mark stands in for it.
    canvas->Brush()->SetStyle(bsClear);
    canvas->Font()->SetColor(clBlack);
    canvas->TextOut(x, y, layer->visible ? "○" : "_");
    canvas->Brush()->SetStyle(bsSolid);
}

// ---- thumbnail ----

TLayerThumbnail::TLayerThumbnail(TLayerCtrl* row) : TGraphicControl2(nullptr), row(row) { SetParent(row); }

void TLayerThumbnail::on_left_down(int, int, int)
{
    paint::Layer* layer = row->layer;
    paint::Pic* pic = picture_of(layer);
    // A plain click does nothing; Alt or Ctrl is needed, and Shift is only passed on as a flag.
    if (!pic || (!key_state[key_state_alt] && !key_state[key_state_ctrl]))
        return;
    // The scope object lives until the handler returns, so the selection is made while it exists.
    paint::c_pic_set_cmd scope(cmd::layer_alpha_to_selection, pic);
    pic->select_from_layer_alpha(layer, key_state[key_state_shift] != 0);
}

void TLayerThumbnail::paint_at(TCanvas* canvas, int x, int y)
{
    const int w = Width(), h = Height();
    canvas->Brush()->SetStyle(bsSolid);
    canvas->Brush()->SetColor(strip_grey);
    paint::Layer* layer = row->layer;
    const c_dib24* bitmap = layer ? paint::get_layer_thumbnail(layer) : nullptr;
    // Until a thumbnail exists the area is plain grey.
    if (!bitmap || !bitmap->bits || !layer->picture()) {
        canvas->FillRect(TRect(x, y, x + w, y + h));
        return;
    }
    canvas->FrameRect(TRect(x, y, x + w, y + h));
    // Leaves out the 1 pixel frame. bind_rows makes the control 2 pixels larger than the
    // thumbnail, so a 40 x 19 thumbnail in a 42 x 21 control fills exactly 40 x 19.
    const RECT dest{x + 1, y + 1, x + w - 1, y + h - 1};
    const RECT source{0, 0, bitmap->width, std::abs(bitmap->height)};
    sgui::stretch_dib_to_dc(canvas->Handle(), dest, source, bitmap);
}

// ---- folder button ----

TLayerFolderButton::TLayerFolderButton(TLayerCtrl* row) : TGraphicControl2(nullptr), row(row)
{
    SetParent(row);
    const int side = get_ui_int("layer_folder_button_size", 20);
    SetBounds(0, 0, side, side);
}

// Opens a closed folder and closes an open one. on_layer_kind_changed then refreshes the list, as
// the folder's contents enter or leave it.
void TLayerFolderButton::on_left_down(int, int, int)
{
    paint::Layer* layer = row->layer;
    paint::Pic* pic = picture_of(layer);
    if (!pic || !layer->is_folder())
        return;
    pic->set_layer_kind(layer, layer->is_closed_folder() ? paint::layer_kind_open_folder
                                                         : paint::layer_kind_closed_folder);
}

void TLayerFolderButton::paint_at(TCanvas* canvas, int x, int y)
{
    paint::Layer* layer = row->layer;
    paint::c_paint_app* app = paint::get_app();
    if (!layer || !app)
        return;
    TBitmap* bitmap = layer->is_open_folder() ? app->folder_open_bitmap : app->folder_close_bitmap;
    if (bitmap)
        canvas->Draw(x + (Width() - bitmap->Width()) / 2, y + (Height() - bitmap->Height()) / 2, bitmap);
}

// ---- row ----

TLayerCtrl::TLayerCtrl(TLayerCtrls* list) : TWinControl2(list), list(list)
{
    // paint_to fills the row's whole area itself, so no background erase is needed.
    erase_background = false;
    focus_on_click = false;
    mouse_enabled = false;
    SetParent(list->body);
    title = new TLayerTitle(this);
    eye = new TVisibleButton(this);
    thumbnail = new TLayerThumbnail(this);
    folder_button = new TLayerFolderButton(this);
}

// Places the parts from left to right: eye, then thumbnail or folder button, then the title in
// what is left. With width 200, height 23, a 16 pixel eye and a 42 pixel thumbnail, x runs 1, 17,
// 59 and the title gets 141 x 21. The thumbnail must have its size before this runs.
void TLayerCtrl::layout_parts()
{
    const int h = content_height, w = content_width;
    // A clipping layer starts 6 pixels further right; paint_to fills that space with the grey
    // strip.
    int x = layer && layer->clipping ? 7 : 1;
    const int e = eye->Width();
    eye->SetBounds(x, (h - e) / 2, e, e);
    x += e;
    if (layer && layer->is_folder()) {
        thumbnail->Hide();
        folder_button->Show();
        folder_button->SetBounds(x, (h - folder_button->Height()) / 2, folder_button->Width(), folder_button->Height());
        x += folder_button->Width();
    } else {
        folder_button->Hide();
        thumbnail->Show();
        thumbnail->SetBounds(x, (h - thumbnail->Height()) / 2, thumbnail->Width(), thumbnail->Height());
        x += thumbnail->Width();
    }
    title->SetBounds(x, 1, w - x, h - 2);
}

void TLayerCtrl::CreateHandle()
{
    TWinControl2::CreateHandle();
    // Needs the window handle, so it follows the base call and runs again whenever the handle is
    // made anew.
    set_window_see_through(Handle(), true);
}

void TLayerCtrl::paint_to(TCanvas* canvas, int x, int y)
{
    const int w = Width(), h = Height();
    canvas->Brush()->SetStyle(bsSolid);
    canvas->Brush()->SetColor(clWhite);
    canvas->FillRect(TRect(x, y, x + w, y + h));
    if (layer && layer->clipping) {
        canvas->Brush()->SetColor(strip_grey);
        canvas->FillRect(TRect(x, y, x + eye->Left(), y + h));
    }
    canvas->Pen()->SetWidth(1);
    canvas->Pen()->SetColor(TColor(RGB(20, 20, 20)));
    // Dark left and top edges, light right and bottom ones, drawn as one path. LineTo leaves out
    // its end point, so the bottom left pixel stays dark.
    canvas->MoveTo(x, y + h - 1);
    canvas->LineTo(x, y);
    canvas->LineTo(x + w - 1, y);
    canvas->Pen()->SetColor(TColor(RGB(240, 240, 240)));
    canvas->LineTo(x + w - 1, y + h - 1);
    canvas->LineTo(x, y + h - 1);
    thumbnail->paint_to(canvas, x, y);
    folder_button->paint_to(canvas, x, y);
    title->paint_to(canvas, x, y);
    eye->paint_to(canvas, x, y);
}

// ---- list ----

TLayerCtrls::TLayerCtrls(TComponent* owner) : TFPScrollBox(owner)
{
    erase_background = false;
    paint::register_win_control(this);
    paint::add_app_listener(&app_ui);
}

// Undoes the constructor's registrations and leaves the picture, so that neither calls into a
// deleted list. The listeners' handlers test list for null first.
TLayerCtrls::~TLayerCtrls()
{
    paint::unregister_win_control(this);
    paint::remove_app_listener(&app_ui);
    if (pic_ui.picture)
        pic_ui.picture->remove_listener(&pic_ui);
    pic_ui.picture = nullptr;
    pic_ui.list = nullptr;
    app_ui.list = nullptr;
}

void TLayerCtrls::set_picture(paint::Pic* pic)
{
    // refresh calls this with the same picture, so the listener moves only on a real change and is
    // never added twice.
    if (pic != pic_ui.picture) {
        if (pic_ui.picture)
            pic_ui.picture->remove_listener(&pic_ui);
        pic_ui.picture = pic;
        if (pic)
            pic->add_listener(&pic_ui);
    }
    picture = pic;
    // Without a picture no row is wanted, so place_children makes bind_rows hide the rows and drop
    // their layer pointers.
    if (!pic) {
        listed.clear();
        deepest = 0;
        rebind_all = true;
        place_children();
        update_extent();
        return;
    }
    layout_rows();
}

// An owner named "tools" gives "tools.layer_thumbnail_size", so each named owner keeps its own
// size.
AnsiString TLayerCtrls::thumbnail_size_key() const
{
    return owner_name.IsEmpty() ? AnsiString("layer_thumbnail_size") : owner_name + ".layer_thumbnail_size";
}

// Falls back to 40 without a config or when reading throws; the clamp also limits a stored value
// that is out of range.
int TLayerCtrls::thumbnail_size() const
{
    int size = 40;
    if (paint::c_config_file* config = get_layout_config()) {
        try {
            size = config->get_int(thumbnail_size_key(), 40);
        } catch (const Exception&) {
            size = 40;
        }
    }
    return std::clamp(size, layer_thumbnail_min, layer_thumbnail_max);
}

void TLayerCtrls::layout_rows()
{
    if (!picture)
        return;
    // The picture builds its layer tree again whenever its layers change
    // shape, so the depths are current; the list needs the listed flags,
    // which follow the folders' open state. Building the tree here would
    // mark every layer's tiles for compositing on each refresh, a press on
    // a title included.
    if (!picture->tree)
        picture->rebuild_tree();
    else
        picture->update_listed_flags();
    const int s = thumbnail_size();
    // A picture side of 0 counts as 1, which keeps the divisions below valid.
    const long double pw = picture->width > 0 ? picture->width : 1, ph = picture->height > 0 ? picture->height : 1;
    // Divide, then multiply, in extended precision: 148 x 74 at 40 gives
    // 19.999..., so 19, as users of saved layouts have always seen.
    if (ph < pw) {
        // The longer side gets the full size and the other is scaled: 400 x 100 at 40 gives 40 x
        // 10. A square picture takes the other branch.
        thumb_width = s;
        thumb_height = int((static_cast<long double>(s) / pw) * ph);
    } else {
        thumb_height = s;
        thumb_width = int((static_cast<long double>(s) / ph) * pw);
    }
    // 2 pixels above and below the thumbnail, but at least 20: a height of 19 gives 23, a height
    // of 10 gives 20.
    row_height = std::max(20, thumb_height + 4);
    const int count = picture->layer_count();
    listed.clear();
    deepest = 0;
    for (int index = count - 1; index >= 0; --index) {
        paint::Layer* layer = picture->layer_at(index);
        if (!layer || !layer->listed)
            continue;
        listed.push_back(layer);
        deepest = std::max(deepest, int(layer->depth));
    }
    // The sizes may have changed even where a row keeps its layer, so bind_rows must not skip any
    // row.
    rebind_all = true;
    // A list that got shorter than where it was scrolled shows its end.
    const std::int64_t end = std::int64_t(listed.size()) * row_height - body->Height();
    // Ten rows of 44 in a view of 300 end at 140, so a scroll of 200 becomes 140. A list shorter
    // than the view gives 0.
    scroll_y = int(std::min<std::int64_t>(scroll_y, std::max<std::int64_t>(0, end)));
    // The extent, then the rows bound to what is in view.
    update_extent();
    place_children();
}

// Gives row k the layer at first + k of the listed ones. Rows are added when the view needs more
// and are never deleted here; surplus ones are hidden. row_by_layer is rebuilt on each pass and so
// holds just the bound layers.
void TLayerCtrls::bind_rows()
{
    const int view = body->Height();
    // Two more than fit whole, because the view can cut a row at both ends: 300 / 44 gives 6, so 8
    // rows are bound.
    const int wanted = picture ? std::min(int(listed.size()), std::max(0, view) / row_height + 2) : 0;
    while (int(rows.size()) < wanted) {
        auto* row = new TLayerCtrl(this);
        children.push_back(row);
        rows.push_back(row);
        rebind_all = true;
    }
    const int first = std::max(0, scroll_y / row_height);
    const int width = body->ClientWidth();
    bool changed = false;
    row_by_layer.clear();
    for (int k = 0; k < int(rows.size()); ++k) {
        TLayerCtrl* row = rows[unsigned(k)];
        const int index = first + k;
        paint::Layer* layer = k < wanted && index < int(listed.size()) ? listed[unsigned(index)] : nullptr;
        if (!layer) {
            // Only a row still in use is hidden, so repeated passes over spare rows cause no
            // repaint.
            if (row->layer || row->Visible()) {
                row->layer = nullptr;
                row->title->drop_mark = 0;
                row->Hide();
                changed = true;
            }
            continue;
        }
        row_by_layer[layer] = row;
        const int top = index * row_height;
        // Scrolling within one row's height leaves first unchanged, so all bound rows end here.
        if (!rebind_all && row->layer == layer && row->content_top == top && row->Visible())
            continue;
        // The drop mark belongs to the layer shown, not to the control, and must not travel to the
        // next layer.
        if (row->layer != layer)
            row->title->drop_mark = 0;
        row->layer = layer;
        row->content_left = layer->depth * 10;
        row->content_top = top;
        row->content_width = width;
        row->content_height = row_height;
        // Two extra pixels for the frame. This goes before layout_parts, which centres the
        // thumbnail and places the title by this size.
        row->thumbnail->SetBounds(0, 0, thumb_width + 2, thumb_height + 2);
        row->layout_parts();
        row->Show();
        row->invalidate_no_erase();
        changed = true;
    }
    rebind_all = false;
    if (changed && body->HandleAllocated())
        body->invalidate_no_erase();
}

// Binding comes first, so the rows carry their new content positions when the base class places
// the children.
void TLayerCtrls::place_children()
{
    bind_rows();
    TFPScrollBox::place_children();
}

void TLayerCtrls::measure_content()
{
    if (listed.empty()) {
        content_width = content_height = 0;
        return;
    }
    // Every row is as wide as the client area and shifted by 10 pixels per depth: depth 3 in a
    // width of 200 needs 230.
    content_width = deepest * 10 + body->ClientWidth();
    content_height = int(std::min<std::int64_t>(std::int64_t(listed.size()) * row_height, INT_MAX));
}

// Paints at once instead of queuing an invalidation, so a drop mark follows the pointer during a
// drag.
void TLayerCtrls::repaint_body()
{
    if (body->HandleAllocated())
        body->on_paint();
}

void TLayerCtrls::refresh()
{
    set_picture(picture);
    update_extent();
    repaint_body();
}

// The refresh must come first: reveal looks the layer up in the listed ones and uses the row
// height.
void TLayerCtrls::refresh_and_reveal(paint::Layer* layer)
{
    refresh();
    reveal(layer);
}

// -1 for null and for a layer that is not listed, such as one inside a closed folder.
int TLayerCtrls::list_index(paint::Layer* layer) const
{
    const auto found = layer ? std::find(listed.begin(), listed.end(), layer) : listed.end();
    return found == listed.end() ? -1 : int(found - listed.begin());
}

// Scrolls no further than needed. With rows of 44 in a view of 300, index 9 ends at 440, so a
// scroll of 0 becomes 140; going back to index 1 then scrolls to 44.
void TLayerCtrls::reveal(paint::Layer* layer)
{
    const int index = list_index(layer);
    if (index < 0)
        return;
    const int top = index * row_height, view = body->Height();
    if (top < scroll_y)
        scroll_to_y(top);
    else if (top + row_height > scroll_y + view)
        scroll_to_y(top + row_height - view);
}

// Null also for a listed layer that no row is bound to at the moment, so callers must test the
// result.
TLayerCtrl* TLayerCtrls::row_of_layer(paint::Layer* layer) const
{
    const auto found = layer ? row_by_layer.find(layer) : row_by_layer.end();
    return found == row_by_layer.end() ? nullptr : found->second;
}

void TLayerCtrls::on_resized()
{
    TFPScrollBox::on_resized();
    // Rows keep the client width they were bound with, so a new width needs a full layout. A
    // change of height alone does not get past this test.
    if (picture && !rows.empty() && rows[0]->layer && rows[0]->content_width != body->ClientWidth())
        layout_rows();
}

void TLayerCtrls::on_idle()
{
    // Picks up the active picture for a list that has none yet, once its window exists.
    if (picture || !HandleAllocated())
        return;
    if (auto* active = dynamic_cast<paint::Pic*>(paint::get_active_picture()))
        set_picture(active);
}

// ---- listeners ----

void TLayerCtrls::c_layer_pic_ui::on_layer_changed(paint::Layer* layer, int code)
{
    if (!list)
        return;
    TLayerCtrl* row = list->row_of_layer(layer);
    switch (code) {
    case paint::layer_changed_visibility:
        if (row)
            row->invalidate_no_erase();
        break;
    case paint::layer_changed_clipping:
        // Clipping moves the eye and all parts after it, so the row is laid out again before the
        // repaint.
        if (row)
            row->layout_parts();
        list->repaint_body();
        break;
    case paint::layer_changed_name:
        list->repaint_body();
        break;
    default:
        break;
    }
}

void TLayerCtrls::c_layer_pic_ui::on_layer_kind_changed(paint::Layer*)
{
    if (list)
        list->refresh();
}
void TLayerCtrls::c_layer_pic_ui::on_layer_added(paint::Layer*)
{
    if (list)
        list->refresh();
}
void TLayerCtrls::c_layer_pic_ui::on_layer_deleted(paint::Layer*)
{
    if (list)
        list->refresh();
}
void TLayerCtrls::c_layer_pic_ui::on_layer_moved(paint::Layer*)
{
    if (list)
        list->refresh();
}
void TLayerCtrls::c_layer_pic_ui::on_secondary_layer_changed(paint::Layer*, paint::Layer*)
{
    if (list)
        list->refresh();
}
void TLayerCtrls::c_layer_pic_ui::on_layer_thumbnail(paint::Layer* layer)
{
    if (!list)
        return;
    // Only a row in view shows its thumbnail: the thumbnails of thousands
    // of layers out of view, made one by one while the program is idle,
    // repaint nothing.
    TLayerCtrl* row = list->row_of_layer(layer);
    // A null layer names no single row, so the body is repainted then too.
    if (!layer || (row && row->Height() > 0))
        list->repaint_body();
}
void TLayerCtrls::c_layer_pic_ui::on_current_layer_changed(paint::Layer* now, paint::Layer*)
{
    if (list)
        list->refresh_and_reveal(now);
}

void TLayerCtrls::c_layer_app_ui::on_active_picture_changed(paint::CPicture* picture)
{
    if (!list)
        return;
    // A picture of another class casts to null, which empties the list.
    auto* pic = dynamic_cast<paint::Pic*>(picture);
    list->set_picture(pic);
    list->refresh_and_reveal(pic ? pic->current_layer2() : nullptr);
}

// ---- option row check boxes ----

namespace {
// The check boxes call this once, in their constructors, so the flag has to be set before they are
// made.
AnsiString ui_text(const char* english, const char* japanese) { return english_ui_flag ? english : japanese; }
}  // namespace

TGroupPrevCheckBox::TGroupPrevCheckBox() : TFPCheckBox(nullptr)
{
    set_caption(ui_text("group", "ｸﾞﾙｰﾌﾟ化"));
    paint::register_graphic_control(this);
}
TGroupPrevCheckBox::~TGroupPrevCheckBox() { paint::unregister_graphic_control(this); }

TPreserveTransparencyCheckBox::TPreserveTransparencyCheckBox() : TFPCheckBox(nullptr)
{
    set_caption(ui_text("lock alpha", "透明保護"));
    paint::register_graphic_control(this);
}
TPreserveTransparencyCheckBox::~TPreserveTransparencyCheckBox() { paint::unregister_graphic_control(this); }
