/*
 * Answers questions about the running application from three globals: the application object, its
 * live counterpart and the active view. Engine objects and step lists come through live_app, while
 * picture and canvas queries start at active_view and narrow by dynamic_cast, so null passes down
 * the chain as null. The zoom and brush-size searches are written over a plain list, and the
 * application's versions pass in its own lists. Since a list pointer may be null, the searches
 * test it and fall back to a fixed result.
 */
#include "app/accessors.h"

#include <cmath>

#include "app/paint_app.h"
#include "brush/color_mgr.h"
#include "brush/engine/brush_engine.h"
#include "foundation/app_globals.h"
#include "foundation/settings/config_file.h"
#include "image/document/pic.h"
#include "image/layer/clayer.h"
#include "platform/core/conversions.h"
#include "platform/core/file_functions.h"
#include "platform/core/string_list.h"
#include "ui/window_manager.h"
#include "views/canvas_view.h"
#include "views/pic_view.h"
#include "views/view_holder.h"

namespace paint {

c_paint_app* the_application = nullptr;
c_app1* live_app = nullptr;
i_document_view* active_view = nullptr;
AnsiString temp_dir_setting;

c_paint_app* get_app() { return the_application; }
TileMgr* get_tile_mgr() { return live_app ? live_app->tile_mgr : nullptr; }
ScTileMgr* get_sc_tile_mgr() { return live_app ? live_app->sc_tile_mgr : nullptr; }
c_temp_files* get_temp_files() { return live_app ? live_app->temp_files : nullptr; }
BrushEngine* get_app_brush_engine() { return get_brush_engine(); }
c_app_tool_state* get_tool_data() { return live_app ? live_app->tool_state : nullptr; }
TStringList* get_zoom_list() { return live_app ? live_app->zoom_list : nullptr; }
TStringList* get_brush_sizes() { return live_app ? live_app->brush_sizes : nullptr; }

i_view_canvas* canvas_of(i_document_view* view) { return dynamic_cast<i_view_canvas*>(view); }

PicView* picture_view_of(i_document_view* view)
{
    // A holder is tried first and its answer is final: if it gives no canvas view, null is
    // returned without trying the second cast.
    if (auto* holder = dynamic_cast<c_view*>(view))
        return c_view::get_canvas_view(holder);
    return dynamic_cast<PicView*>(view);
}

i_view_canvas* get_active_canvas_view() { return canvas_of(active_view); }

CPicture* get_active_picture() { return active_view ? active_view->picture() : nullptr; }

// The cast gives null both when no view is active and when the active picture is not a Pic.
Pic* get_active_pic() { return dynamic_cast<Pic*>(get_active_picture()); }

Layer* get_current_layer_of(CPicture* picture) { return picture ? picture->current_layer() : nullptr; }

void current_fore_color(unsigned char rgb[3])
{
    const Rgb c = get_select_color_bytes();
    rgb[0] = c.r;
    rgb[1] = c.g;
    rgb[2] = c.b;
}

void current_back_color(unsigned char rgb[3])
{
    const Rgb c = get_back_color_bytes();
    rgb[0] = c.r;
    rgb[1] = c.g;
    rgb[2] = c.b;
}

AnsiString get_temp_dir() { return temp_dir_setting.IsEmpty() ? get_app_dir() : temp_dir_setting; }

void choose_temp_dir()
{
    c_fp_open_dialog dialog("");
    dialog.set_filter("すべてのﾌｧｲﾙ|*.*;");
    // Cancelling the dialog or having no main config changes nothing. Only the config entry is
    // written, so get_temp_dir keeps its present answer.
    if (dialog.execute())
        if (c_config_file* config = get_main_config())
            config->set_string("temp_dir", ExtractFileDir(dialog.get_file_name()));
}

void set_layer_blend_key(CLayer* layer, const char key[4])
{
    if (!layer)
        return;
    // Exactly four bytes are taken, so the key needs no terminating zero.
    const AnsiString text(std::string(key, 4));
    if (c_blend_func_data* f = live_app ? live_app->find_blend_func_by_key(text) : nullptr) {
        // The layer's key no longer tells which plug-in function was found; only blend_func does.
        layer->blend_key = std::int32_t('q' | 'a' << 8 | 's' << 16 | std::uint32_t('s') << 24);
        layer->blend_func = f;
        return;
    }
    // Each byte unsigned: a sign-extended byte of 0x80 or more would fill
    // the higher bytes with ones.
    const auto byte = [&](int i) { return std::uint32_t(static_cast<unsigned char>(key[i])); };
    // For example "norm" is stored as 0x6D726F6E.
    layer->blend_key = std::int32_t(byte(0) | byte(1) << 8 | byte(2) << 16 | byte(3) << 24);
}

// Every view up to the match is dereferenced, so the list must hold no null entries.
bool views_show_picture(const ptrvector<i_document_view>& views, CPicture* picture)
{
    for (i_document_view* view : views)
        if (view->picture() == picture)
            return true;
    return false;
}

void select_next_tab()
{
    if (ui_mgr)
        ui_mgr->next_tab();
}

namespace {

// The product is cut toward zero, so 0.33334 and 0.33339 both become 3333 and count as the same
// zoom.
long long ten_thousandths(double value) { return static_cast<long long>(value * 10000.0); }

// Must be tested before step, so that an empty line is never converted to a number.
bool has_step(const TStringList* list, int i) { return !(*list)[i].IsEmpty(); }

double step(const TStringList* list, int i) { return StrToFloat((*list)[i]); }

}  // namespace

// Returns the first larger step in list order, which is the nearest one only if the list ascends.
double next_zoom_in(const TStringList* list, double zoom)
{
    if (list)
        for (int i = 0; i < list->Count(); ++i)
            if (has_step(list, i) && ten_thousandths(zoom) < ten_thousandths(step(list, i)))
                return step(list, i);
    return zoom;
}

double prev_zoom_in(const TStringList* list, double zoom)
{
    if (list)
        for (int i = list->Count() - 1; i >= 0; --i)
            if (has_step(list, i) && ten_thousandths(step(list, i)) < ten_thousandths(zoom))
                return step(list, i);
    return zoom;
}

// Takes the last line that is not empty without comparing values, so this too relies on ascending
// order.
double max_zoom_in(const TStringList* list)
{
    if (list)
        for (int i = list->Count() - 1; i >= 0; --i)
            if (has_step(list, i))
                return step(list, i);
    return 8.0;
}

double min_zoom_in(const TStringList* list)
{
    if (list)
        for (int i = 0; i < list->Count(); ++i)
            if (has_step(list, i))
                return step(list, i);
    return 0.0625;
}

// The margin keeps a size that is almost on a step from stopping at it: with steps 5 and 6, a size
// of 4.9995 goes to 6.
double next_brush_size_in(const TStringList* list, double size)
{
    if (list)
        for (int i = 0; i < list->Count(); ++i)
            if (has_step(list, i) && step(list, i) > size + 0.001)
                return step(list, i);
    return size;
}

double prev_brush_size_in(const TStringList* list, double size)
{
    if (list)
        for (int i = list->Count() - 1; i >= 0; --i)
            if (has_step(list, i) && step(list, i) < size - 0.001)
                return step(list, i);
    return size;
}

double get_next_zoom(double zoom) { return next_zoom_in(get_zoom_list(), zoom); }
double get_prev_zoom(double zoom) { return prev_zoom_in(get_zoom_list(), zoom); }
double get_max_zoom() { return max_zoom_in(get_zoom_list()); }
double get_min_zoom() { return min_zoom_in(get_zoom_list()); }
double get_next_brush_size(double size) { return next_brush_size_in(get_brush_sizes(), size); }
double get_prev_brush_size(double size) { return prev_brush_size_in(get_brush_sizes(), size); }

}  // namespace paint
