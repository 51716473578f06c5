/*
 * Gives a plug-in library plain functions, reached by slot number, to run commands and to read or
 * change images, layers, colours and the view. Objects cross the border as pairs of a function
 * table and an untyped pointer, and the library passes both back on later calls. The image, layer
 * and view functions first look that pointer up among the live objects of the application, and
 * fall back to a neutral answer or do nothing when it is not found. The tables have to be filled
 * before the library receives them.
 */
#include "script/plugin_tables.h"

#include <cstdint>

#include "app/accessors.h"
#include "app/app_registry.h"
#include "app/command_dispatch.h"
#include "app/paint_app.h"
#include "brush/color_mgr.h"
#include "foundation/command_ids.h"
#include "image/document/pic.h"
#include "image/layer/layer.h"
#include "platform/vcl/application.h"
#include "script/plugin_host.h"
#include "views/canvas_view.h"

namespace paint {

namespace {

// Static storage starts these tables as null, so a slot that fill_plugin_tables does not set reads
// as a null function. Their addresses stay the same for the whole run, so the library may keep
// them.
fp_entry app_table[FP_APP_TABLE_SIZE];
fp_entry plugin_table[FP_PLUGIN_TABLE_SIZE];
fp_entry image_table[FP_IMAGE_TABLE_SIZE];
fp_entry layer_table[FP_LAYER_TABLE_SIZE];
fp_entry color_table[FP_COLOR_TABLE_SIZE];
fp_entry view_table[FP_VIEW_TABLE_SIZE];

// The cast drops the signature, so the compiler cannot check a slot against its function. The
// library must call each slot with exactly the parameters of the function stored there.
template <class F>
fp_entry entry(F function)
{
    return reinterpret_cast<fp_entry>(function);
}

AnsiString text_of(const char* text) { return text ? AnsiString(text) : AnsiString(); }

// The library hands back objects it was given; one the program no longer
// knows (or never gave) is taken as none, so a stale pointer is never
// followed. The script handle tables list every live object.
template <class T, class Base>
T* live_object(const std::vector<a_handle_entry>& entries, void* object)
{
    if (!object)
        return nullptr;
    // The search compares addresses and never follows the pointer that came in. The dynamic_cast
    // also rejects a live object of another kind, and the match is made on the address of its T
    // part, so pointers must have been handed out as T*.
    for (const a_handle_entry& e : entries)
        if (!e.dead && e.object)
            if (T* live = dynamic_cast<T*>(static_cast<Base*>(e.object)); live && live == object)
                return live;
    return nullptr;
}

Pic* pic_of(void* object)
{
    c_paint_app* app = get_app();
    // Before the application object exists there are no handle lists to search, so every pointer
    // counts as unknown.
    return app ? live_object<Pic, CPicture>(app->pic_handles, object) : nullptr;
}

Layer* layer_of(void* object)
{
    c_paint_app* app = get_app();
    return app ? live_object<Layer, CLayer>(app->layer_handles, object) : nullptr;
}

CanvasView* view_of(void* object)
{
    c_paint_app* app = get_app();
    return app ? live_object<CanvasView, PicView>(app->canvas_handles, object) : nullptr;
}

// The caller owns the storage and gets the same address back. The table is filled in even when the
// object is null, so the library has to test the object, not the table, to learn whether there is
// one.
fp_pair* make_pair(fp_pair* result, const fp_entry* table, void* object)
{
    if (result)
        *result = fp_pair{table, object};
    return result;
}

// ---- application ----

void app_run_command(std::int32_t value)
{
    // The sum is made in 64 bits so that a large value cannot overflow before the range test. 5
    // becomes 0x8005 and 0x7FFF becomes 0xFFFF; -1 gives 0x7FFF and 0x8000 gives 0x10000, and both
    // are dropped.
    const std::int64_t id = std::int64_t(value) + 0x8000;
    if (id >= 0x8000 && id <= 0xFFFF)
        exec_cmd(int(id));
}

void app_open() { exec_cmd(cmd::open); }

void app_new_image(std::int32_t width, std::int32_t height, double dpi, const char* name)
{
    if (c_paint_app* app = get_app())
        app->new_image(width, height, dpi, text_of(name));
}

// Does nothing, but keeps its slot callable, unlike FP_LAYER_UNUSED, which is null.
void app_reserved(std::int32_t, std::int32_t, std::int32_t) {}

// The colour table comes without an object, because its functions work on the program's one colour
// manager.
const fp_entry* app_color_table() { return color_table; }

fp_pair* app_active_image(fp_pair* result) { return make_pair(result, image_table, get_active_pic()); }

fp_pair* app_active_view(fp_pair* result)
{
    return make_pair(result, view_table, active_canvas_view());
}

// ---- plug-in ----

void plugin_set_name(const fp_entry*, void* object, const char* name)
{
    // This also works from inside init_dll, before the manager lists the plug-in. The name decides
    // whether tools are routed to it.
    if (c_plugin* plugin = known_plugin(object))
        plugin->name = text_of(name);
}

void plugin_message_box(const fp_entry*, void*, const char* text)
{
    if (Application)
        Application->MessageBox(text_of(text).c_str(), "", MB_OK);
}

void plugin_set_int_param(const fp_entry*, void* object, std::int32_t value, const char* name)
{
    // Setting the same name again overwrites the value; a null name is stored under the empty
    // string.
    if (c_plugin* plugin = known_plugin(object))
        plugin->parameters[text_of(name)] = value;
}

// ---- image ----

const char* image_get_name(const fp_entry*, void* object)
{
    const Pic* picture = pic_of(object);
    // The text belongs to the picture, so the pointer holds only while the picture lives and its
    // name is unchanged. A library that needs it longer must copy it.
    return picture ? picture->file_name.c_str() : "";
}

fp_pair* image_get_active_layer(fp_pair* result, const fp_entry*, void* object)
{
    const Pic* picture = pic_of(object);
    return make_pair(result, layer_table, picture ? picture->current_layer() : nullptr);
}

fp_pair* image_get_secondary_layer(fp_pair* result, const fp_entry*, void* object)
{
    const Pic* picture = pic_of(object);
    return make_pair(result, layer_table, picture ? picture->secondary_layer() : nullptr);
}

std::int32_t image_get_layer_count(const fp_entry*, void* object)
{
    const Pic* picture = pic_of(object);
    return picture ? picture->layer_count() : 0;
}

fp_pair* image_get_layer(fp_pair* result, const fp_entry*, void* object, std::int32_t index)
{
    const Pic* picture = pic_of(object);
    // The index runs from 0 to layer_count() - 1; anything else gives a pair with a null object
    // instead of reaching layer_at.
    Layer* layer = picture && index >= 0 && index < picture->layer_count() ? picture->layer_at(index) : nullptr;
    return make_pair(result, layer_table, layer);
}

std::int32_t image_get_width(const fp_entry*, void* object)
{
    const Pic* picture = pic_of(object);
    return picture ? picture->width : 0;
}

std::int32_t image_get_height(const fp_entry*, void* object)
{
    const Pic* picture = pic_of(object);
    return picture ? picture->height : 0;
}

// Takes two pairs, the image's and then the layer's, and ignores both tables. -1 means that one of
// the objects is unknown.
std::int32_t image_get_layer_index(const fp_entry*, void* object, const fp_entry*, void* layer_object)
{
    const Pic* picture = pic_of(object);
    const Layer* layer = layer_of(layer_object);
    return picture && layer ? picture->layer_index(layer) : -1;
}

// ---- layer ----

const char* layer_get_name(const fp_entry*, void* object)
{
    const Layer* layer = layer_of(object);
    return layer ? layer->name.c_str() : "";
}

std::int32_t layer_get_opacity(const fp_entry*, void* object)
{
    const Layer* layer = layer_of(object);
    return layer ? layer->opacity : 0;
}

fp_pair* layer_get_image(fp_pair* result, const fp_entry*, void* object)
{
    Layer* layer = layer_of(object);
    return make_pair(result, image_table, layer ? layer->picture() : nullptr);
}

// ---- colour ----

fp_rgb_triple* color_get(fp_rgb_triple* result, bool select)
{
    const ColorMgr* colours = get_color_mgr();
    Rgb rgb;
    if (colours)
        rgb = select ? colours->get_select_rgb() : colours->get_back_rgb();
    if (result)
        *result = fp_rgb_triple{rgb.r, rgb.g, rgb.b};
    return result;
}

fp_rgb_triple* color_get_select(fp_rgb_triple* result, const fp_entry*) { return color_get(result, true); }
fp_rgb_triple* color_get_back(fp_rgb_triple* result, const fp_entry*) { return color_get(result, false); }

// Red goes in the lowest byte: (255, 128, 0) gives 0x0080FF. Values are cut to eight bits, not
// clamped, so 300 becomes 44.
COLORREF packed(std::int32_t r, std::int32_t g, std::int32_t b)
{
    return COLORREF((r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16));
}

void color_set_select(const fp_entry*, std::int32_t r, std::int32_t g, std::int32_t b)
{
    if (ColorMgr* colours = get_color_mgr())
        colours->set_select_rgb(packed(r, g, b));
}

void color_set_back(const fp_entry*, std::int32_t r, std::int32_t g, std::int32_t b)
{
    if (ColorMgr* colours = get_color_mgr())
        colours->set_back_rgb(packed(r, g, b));
}

// ---- view ----

std::int32_t view_get_width(const fp_entry*, void* object)
{
    CanvasView* view = view_of(object);
    return view ? view->client_width() : 0;
}

std::int32_t view_get_height(const fp_entry*, void* object)
{
    CanvasView* view = view_of(object);
    return view ? view->client_height() : 0;
}

fp_pair* view_get_image(fp_pair* result, const fp_entry*, void* object)
{
    CanvasView* view = view_of(object);
    return make_pair(result, image_table, view ? view->pic : nullptr);
}

// fast_draw is a flag, not a counter: after two begins, the first end already switches it off.
void view_begin_update(const fp_entry*, void* object)
{
    if (CanvasView* view = view_of(object))
        view->fast_draw = 1;
}

void view_scroll(const fp_entry*, void* object, double dx, double dy)
{
    if (CanvasView* view = view_of(object))
        view->scroll_by(dx, dy);
}

void view_end_update(const fp_entry*, void* object)
{
    CanvasView* view = view_of(object);
    if (!view)
        return;
    // The flag is cleared before the repaint is requested, so the redraw no longer runs in fast
    // mode. Marking all tiles dirty makes it cover those drawn while the flag was set.
    view->fast_draw = 0;
    view->mark_all_tiles_dirty();
    view->invalidate();
    view->notify_view_changed();
}

void view_set_view(const fp_entry*, void* object, double x, double y, double zoom, double angle)
{
    if (CanvasView* view = view_of(object))
        view->set_view(x, y, zoom, angle);
}

fp_view_record* view_get_view(fp_view_record* result, const fp_entry*, void* object)
{
    CanvasView* view = view_of(object);
    // An unknown view gives a record of zeros, so the caller never reads leftover values from its
    // own storage.
    if (result)
        *result = view ? fp_view_record{view->center_x, view->center_y, view->zoom, view->angle}
                       : fp_view_record{0, 0, 0, 0};
    return result;
}

}  // namespace

// Each slot number and its function must match what the library expects, since entry() removes all
// type checks. Running this again writes the same values.
void fill_plugin_tables()
{
    app_table[FP_APP_RUN_COMMAND] = entry(app_run_command);
    app_table[FP_APP_OPEN] = entry(app_open);
    app_table[FP_APP_NEW_IMAGE] = entry(app_new_image);
    app_table[FP_APP_RESERVED] = entry(app_reserved);
    app_table[FP_APP_COLOR_TABLE] = entry(app_color_table);
    app_table[FP_APP_ACTIVE_IMAGE] = entry(app_active_image);
    app_table[FP_APP_ACTIVE_VIEW] = entry(app_active_view);

    plugin_table[FP_PLUGIN_SET_NAME] = entry(plugin_set_name);
    plugin_table[FP_PLUGIN_MESSAGE_BOX] = entry(plugin_message_box);
    plugin_table[FP_PLUGIN_SET_INT_PARAM] = entry(plugin_set_int_param);

    image_table[FP_IMAGE_GET_NAME] = entry(image_get_name);
    image_table[FP_IMAGE_GET_ACTIVE_LAYER] = entry(image_get_active_layer);
    image_table[FP_IMAGE_GET_SECONDARY_LAYER] = entry(image_get_secondary_layer);
    image_table[FP_IMAGE_GET_LAYER_COUNT] = entry(image_get_layer_count);
    image_table[FP_IMAGE_GET_LAYER] = entry(image_get_layer);
    image_table[FP_IMAGE_GET_WIDTH] = entry(image_get_width);
    image_table[FP_IMAGE_GET_HEIGHT] = entry(image_get_height);
    image_table[FP_IMAGE_GET_LAYER_INDEX] = entry(image_get_layer_index);

    layer_table[FP_LAYER_GET_NAME] = entry(layer_get_name);
    layer_table[FP_LAYER_GET_OPACITY] = entry(layer_get_opacity);
    layer_table[FP_LAYER_UNUSED] = nullptr;
    layer_table[FP_LAYER_GET_IMAGE] = entry(layer_get_image);

    color_table[FP_COLOR_GET_SELECT] = entry(color_get_select);
    color_table[FP_COLOR_GET_BACK] = entry(color_get_back);
    color_table[FP_COLOR_SET_SELECT] = entry(color_set_select);
    color_table[FP_COLOR_SET_BACK] = entry(color_set_back);

    view_table[FP_VIEW_GET_WIDTH] = entry(view_get_width);
    view_table[FP_VIEW_GET_HEIGHT] = entry(view_get_height);
    view_table[FP_VIEW_GET_IMAGE] = entry(view_get_image);
    view_table[FP_VIEW_BEGIN_UPDATE] = entry(view_begin_update);
    view_table[FP_VIEW_SCROLL] = entry(view_scroll);
    view_table[FP_VIEW_END_UPDATE] = entry(view_end_update);
    // The second pair of update slots shares its functions with the first, so a begin from one
    // pair can be closed by the end of the other.
    view_table[FP_VIEW_BEGIN_UPDATE2] = entry(view_begin_update);
    view_table[FP_VIEW_END_UPDATE2] = entry(view_end_update);
    view_table[FP_VIEW_SET_VIEW] = entry(view_set_view);
    view_table[FP_VIEW_GET_VIEW] = entry(view_get_view);
}

const fp_entry* plugin_app_table() { return app_table; }
const fp_entry* plugin_plugin_table() { return plugin_table; }
const fp_entry* plugin_image_table() { return image_table; }
const fp_entry* plugin_layer_table() { return layer_table; }
const fp_entry* plugin_color_table() { return color_table; }
const fp_entry* plugin_view_table() { return view_table; }

}  // namespace paint
