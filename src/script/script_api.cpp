/*
 * Implements the functions that scripts call to work on images, layers, colours and the clipboard,
 * and registers them with the script engine. Scripts hold small handles instead of pointers; each
 * call turns its handle into a live object and gives a fixed answer or does nothing when that
 * fails. Most layer setters also require the layer to be in its picture's list and go through the
 * picture's layer operations, while the getters read the layer directly. register_image_api ties
 * it together by pairing every function with its script declaration.
 */
#include "script/script_api.h"

#include <cstdint>

#include "app/accessors.h"
#include "app/clipboard.h"
#include "app/command_dispatch.h"
#include "app/paint_app.h"
#include "foundation/app_globals.h"
#include "image/document/pic.h"
#include "image/layer/layer.h"
#include "image/layer/layer_ops.h"
#include "image/tiles/tile.h"
#include "image/tiles/tile_info.h"
#include "script/angel_script.h"
#include "ui/window_manager.h"

using namespace AngelScript;

namespace paint::fas {

namespace {

// A layer the setters may change: alive and in its picture's list.
Layer* listed_layer(fp_layer handle)
{
    Layer* layer = layer_of_handle(handle);
    if (!layer)
        return nullptr;
    // A layer can be alive without a picture, or be missing from its picture's list. Both count as
    // not listed, so the setters leave it alone.
    Pic* picture = layer->picture();
    return picture && picture->layer_index(layer) >= 0 ? layer : nullptr;
}

// The layer should come from listed_layer, which has made sure that it has a picture.
c_layer_ops* ops_of(Layer* layer) { return get_layer_ops(layer->picture()); }

// The key is four characters plus the terminator, with short ones padded by a space, as in "mul ".
// key_value reads exactly four.
struct blend_name {
    const char key[5];
    const char* english;
    const char* japanese;
};

constexpr blend_name blend_names[] = {
    {"norm", "normal", "通常"},
    {"mul ", "multiply", "乗算"},
    {"scrn", "screen", "スクリーン"},
    {"lddg", "add", "加算"},
    {"over", "overlay", "オーバーレイ"},
    {"hLit", "hard light", "ハードライト"},
    {"lLit", "linear light", "リニアライト"},
    {"pLit", "pin light", "ピンライト"},
    {"lbrn", "linear burn", "焼き込み（リニア)"},
    {"dark", "darken", "比較(暗)"},
    {"lite", "lighten", "比較(明)"},
    {"diff", "difference", "差の絶対値"},
};

// The key's four characters, lowest byte first.
int key_value(const char* key)
{
    // Starting from the last character leaves the first in the lowest byte: "norm" gives
    // 0x6D726F6E. The cast to an unsigned byte keeps a character above 127 from spreading its sign
    // into the higher bytes.
    std::uint32_t value = 0;
    for (int i = 3; i >= 0; --i)
        value = (value << 8) | std::uint8_t(key[i]);
    return int(value);
}

}  // namespace

bool fp_clipboard_image_exists() { return clipboard_has_image(); }

fp_size fp_clipboard_image_size()
{
    const clip_image_size size = get_clipboard_image_size();
    return fp_size{size.width, size.height};
}

void fp_cmd(int value)
{
    // Scripts count commands from 0, so 5 runs 0x8005. The 64-bit sum cannot overflow, and values
    // outside 0 to 0x7FFF are ignored.
    const std::int64_t id = std::int64_t(value) + 0x8000;
    if (id < 0x8000 || id > 0xFFFF)
        return;
    exec_cmd(int(id));
}

fp_image get_active_image() { return handle_of_pic(get_active_picture()); }

fp_image open_image(std::string path)
{
    c_paint_app* app = get_app();
    return app ? handle_of_pic(app->open_file(to_ansi(path))) : fp_image{-1};
}

fp_image open_image_in(std::string path, int window)
{
    // The window is passed through a global and not as an argument, so it has to be set before the
    // open starts.
    next_view_window = window;
    return open_image(std::move(path));
}

fp_image new_image(int width, int height, int dpi)
{
    c_paint_app* app = get_app();
    // A handle of -1 stands for no image, here because there is no application object yet.
    return app ? handle_of_pic(app->new_image(width, height, double(dpi), "")) : fp_image{-1};
}

fp_image new_image_sized(fp_size size, int dpi) { return new_image(size.width, size.height, dpi); }

fp_layer paste(fp_image image, bool with_alpha)
{
    Pic* picture = pic_of_handle(image);
    c_paint_app* app = get_app();
    if (!picture || !app)
        return fp_layer{-1};
    return handle_of_layer(paste_clipboard(*app, picture, with_alpha));
}

fp_layer get_active_layer(fp_image image)
{
    Pic* picture = pic_of_handle(image);
    return picture ? handle_of_layer(picture->current_layer()) : fp_layer{-1};
}

void set_active_layer(fp_image image, fp_layer handle)
{
    Pic* picture = pic_of_handle(image);
    Layer* layer = layer_of_handle(handle);
    // The layer must belong to this very picture; a live layer of another image is refused and the
    // current layer stays as it was.
    if (picture && layer && picture->layer_index(layer) >= 0)
        picture->set_current_layer(layer);
}

int get_layer_count(fp_image image)
{
    Pic* picture = pic_of_handle(image);
    return picture ? picture->layer_count() : 0;
}

fp_layer get_layer(fp_image image, int index)
{
    Pic* picture = pic_of_handle(image);
    // The bounds are tested here, so layer_at only sees 0 to layer_count() - 1.
    if (!picture || index < 0 || index >= picture->layer_count())
        return fp_layer{-1};
    return handle_of_layer(picture->layer_at(index));
}

int get_width(fp_image image)
{
    Pic* picture = pic_of_handle(image);
    return picture ? picture->width : 0;
}

int get_height(fp_image image)
{
    Pic* picture = pic_of_handle(image);
    return picture ? picture->height : 0;
}

// False means either an unknown image or that resize_canvas itself refused.
bool add_size(fp_image image, int left, int top, int right, int bottom)
{
    Pic* picture = pic_of_handle(image);
    return picture && picture->resize_canvas(left, top, right, bottom);
}

fp_rgb get_color(fp_image image, int x, int y)
{
    Pic* picture = pic_of_handle(image);
    // An unknown image and a point outside the canvas both read as white, so a script cannot tell
    // them from a white pixel.
    if (!picture || !picture->contains(x, y))
        return fp_rgb{255, 255, 255};
    // Only strokes recomposite at once; other changes wait until a view
    // shows the tile, so a stale tile is brought up to date here.
    const int column = x / tile_edge;
    const int row = y / tile_edge;
    // Bit 0 of change_bits marks the tile as out of date. Only then is it recomposited, so reading
    // many pixels of a current tile does not repeat that work.
    if (const c_pic_tile_info* info = picture->tile_info(column, row); info && (info->change_bits & 1))
        picture->recomposite_tile(column, row, 1);
    // White is set beforehand, so it is what the script gets if composite_color_at writes nothing.
    std::uint8_t rgb[3] = {255, 255, 255};
    picture->composite_color_at(x, y, rgb);
    return fp_rgb{rgb[0], rgb[1], rgb[2]};
}

std::string get_image_name(fp_image image)
{
    Pic* picture = pic_of_handle(image);
    return picture ? to_script(picture->file_name) : std::string();
}

void set_image_name(fp_image image, std::string name)
{
    // This changes only the name held by the picture; no file on disk is renamed or written here.
    if (Pic* picture = pic_of_handle(image))
        picture->file_name = to_ansi(name);
}

void set_confirm_save_changes(fp_image image, bool confirm)
{
    if (Pic* picture = pic_of_handle(image))
        picture->confirm_save_changes = confirm ? 1 : 0;
}

void set_visible(fp_layer handle, bool visible)
{
    // The change goes through the layer operations and not straight into the field, as with
    // opacity, name and blend mode below.
    if (Layer* layer = listed_layer(handle))
        ops_of(layer)->set_layer_visible(layer, visible ? 1 : 0);
}

bool get_visible(fp_layer handle)
{
    const Layer* layer = layer_of_handle(handle);
    return layer && layer->visible != 0;
}

// Values wrap and are not clamped: 255 stays 255, 256 becomes 0 and -1 becomes 255.
void set_opacity(fp_layer handle, int opacity)
{
    // The layer keeps the low eight bits, as its byte would.
    if (Layer* layer = listed_layer(handle))
        ops_of(layer)->set_layer_opacity(layer, opacity & 0xFF);
}

int get_opacity(fp_layer handle)
{
    const Layer* layer = layer_of_handle(handle);
    // 0 is also a valid opacity, so this answer alone does not show whether the handle is still
    // good.
    return layer ? layer->opacity : 0;
}

void set_layer_name(fp_layer handle, std::string name)
{
    if (Layer* layer = listed_layer(handle))
        ops_of(layer)->set_layer_name(layer, to_ansi(name));
}

std::string get_layer_name(fp_layer handle)
{
    const Layer* layer = layer_of_handle(handle);
    return layer ? to_script(layer->name) : std::string();
}

void set_blend_mode(fp_layer handle, int key)
{
    // The key is a number as built by key_value, such as 0x6D726F6E for "norm". It is passed on
    // without a check against blend_names.
    if (Layer* layer = listed_layer(handle))
        ops_of(layer)->set_layer_blend_mode(layer, key, nullptr);
}

int get_blend_mode(fp_layer handle)
{
    const Layer* layer = layer_of_handle(handle);
    return layer ? layer->blend_key : 0;
}

std::string get_blend_mode_name(int key)
{
    // Each table key is turned into its number for the comparison. 0x6D726F6E finds "norm" and
    // gives its English or Japanese name by the interface language; a key not in the table gives
    // "?".
    for (const blend_name& name : blend_names)
        if (key_value(name.key) == key)
            return english_ui_flag ? name.english : name.japanese;
    return "?";
}

int get_level(fp_layer handle)
{
    const Layer* layer = layer_of_handle(handle);
    // Depth is never reported as 0 for an unknown layer; -1 keeps that case apart from a layer at
    // depth 0.
    return layer ? layer->depth : -1;
}

bool is_folder(fp_layer handle)
{
    const Layer* layer = layer_of_handle(handle);
    // Open and closed folders are two separate layer kinds, so both must be tested; the next two
    // functions each test one.
    return layer && (layer->kind == layer_kind_open_folder || layer->kind == layer_kind_closed_folder);
}

bool is_open_folder(fp_layer handle)
{
    const Layer* layer = layer_of_handle(handle);
    return layer && layer->kind == layer_kind_open_folder;
}

bool is_close_folder(fp_layer handle)
{
    const Layer* layer = layer_of_handle(handle);
    return layer && layer->kind == layer_kind_closed_folder;
}

bool is_group(fp_layer handle)
{
    const Layer* layer = layer_of_handle(handle);
    // The answer comes from the layer's clipping field and has nothing to do with folders, which
    // is_folder reports.
    return layer && layer->clipping != 0;
}

int get_id(fp_layer handle)
{
    const Layer* layer = layer_of_handle(handle);
    return layer ? layer->serial_id : -1;
}

// The types used in the declarations, such as fp_image, fp_layer and string, must be known to the
// script engine before this runs, or it cannot parse them.
void register_image_api(c_angel_script& script)
{
    struct entry {
        const char* declaration;
        asSFuncPtr function;
    };
    // Each declaration must agree with its C++ function in parameters and result, since asFUNCTION
    // drops the type. Scripts see overloads such as the two open_image forms, while the C++ names
    // differ because asFUNCTION needs a name that means one function.
    const entry entries[] = {
        {"bool fp_clipboard_image_exists()", asFUNCTION(fp_clipboard_image_exists)},
        {"fp_size fp_clipboard_image_size()", asFUNCTION(fp_clipboard_image_size)},
        {"void fp_cmd(int)", asFUNCTION(fp_cmd)},
        {"fp_image get_active_image()", asFUNCTION(get_active_image)},
        {"fp_image open_image(string)", asFUNCTION(open_image)},
        {"fp_image open_image(string,int)", asFUNCTION(open_image_in)},
        {"fp_image new_image(int,int,int)", asFUNCTION(new_image)},
        {"fp_image new_image(fp_size,int)", asFUNCTION(new_image_sized)},
        {"fp_layer paste(fp_image,bool)", asFUNCTION(paste)},
        {"fp_layer get_active_layer(fp_image)", asFUNCTION(get_active_layer)},
        {"void set_active_layer(fp_image,fp_layer)", asFUNCTION(set_active_layer)},
        {"int get_layer_count(fp_image)", asFUNCTION(get_layer_count)},
        {"fp_layer get_layer(fp_image,int)", asFUNCTION(get_layer)},
        {"int get_width(fp_image)", asFUNCTION(get_width)},
        {"int get_height(fp_image)", asFUNCTION(get_height)},
        {"bool add_size(fp_image,int,int,int,int)", asFUNCTION(add_size)},
        {"fp_rgb get_color(fp_image,int,int)", asFUNCTION(get_color)},
        {"string get_name(fp_image)", asFUNCTION(get_image_name)},
        {"void set_name(fp_image,string)", asFUNCTION(set_image_name)},
        {"void set_confirm_save_changes(fp_image,bool)", asFUNCTION(set_confirm_save_changes)},
        {"void set_visible(fp_layer,bool)", asFUNCTION(set_visible)},
        {"bool get_visible(fp_layer)", asFUNCTION(get_visible)},
        {"void set_opacity(fp_layer,int)", asFUNCTION(set_opacity)},
        {"int get_opacity(fp_layer)", asFUNCTION(get_opacity)},
        {"void set_name(fp_layer,string)", asFUNCTION(set_layer_name)},
        {"string get_name(fp_layer)", asFUNCTION(get_layer_name)},
        {"void set_blend_mode(fp_layer,int)", asFUNCTION(set_blend_mode)},
        {"int get_blend_mode(fp_layer)", asFUNCTION(get_blend_mode)},
        {"string get_blend_mode_name(int)", asFUNCTION(get_blend_mode_name)},
        {"int get_level(fp_layer)", asFUNCTION(get_level)},
        {"bool is_folder(fp_layer)", asFUNCTION(is_folder)},
        {"bool is_open_folder(fp_layer)", asFUNCTION(is_open_folder)},
        {"bool is_close_folder(fp_layer)", asFUNCTION(is_close_folder)},
        {"bool is_group(fp_layer)", asFUNCTION(is_group)},
        {"int get_id(fp_layer)", asFUNCTION(get_id)},
    };
    for (const entry& e : entries)
        script.register_function(e.declaration, e.function);
}

}  // namespace paint::fas
