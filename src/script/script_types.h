// The value types scripts see, the handle lookups every script function
// starts with, and the command enumeration for fp_cmd. A script never holds
// a pointer: pictures, layers and canvas views reach it as handles, indices
// into the application's tables that a deleted object leaves dead.
#pragma once

#include <cstdint>

#include <angelscript.h>

namespace paint {
class CPicture;
class CLayer;
class Pic;
class Layer;
}  // namespace paint

namespace paint::fas {

// The handles: −1 is "no object" both ways, also in a script variable that
// was never given one.
struct fp_image {
    std::int32_t handle;
};
struct fp_layer {
    std::int32_t handle;
};
struct fp_canvas {
    std::int32_t handle;
};
struct fp_point {
    double x;
    double y;
};
struct fp_rgb {
    std::int32_t r;
    std::int32_t g;
    std::int32_t b;
};
struct fp_hsv {
    std::int32_t h;
    std::int32_t s;
    std::int32_t v;
};
struct fp_time {
    std::int32_t year;
    std::int32_t month;
    std::int32_t day;
    std::int32_t hour;
    std::int32_t minute;
    std::int32_t second;
};
struct fp_size {
    std::int32_t width;
    std::int32_t height;
};

// Null for −1, a number outside the table or a dead entry.
Pic* pic_of_handle(fp_image image);
Layer* layer_of_handle(fp_layer layer);
void* canvas_of_handle(fp_canvas canvas);
// The object's own handle; −1 for null.
fp_image handle_of_pic(const CPicture* picture);
fp_layer handle_of_layer(const CLayer* layer);

// The eight value types in their order, with their properties.
void register_value_types(AngelScript::asIScriptEngine* engine);

struct command_name {
    const char* name;
    int value;  // the command identifier − 0x8000
};
// fp_command_id's names in registration order.
extern const command_name command_names[];
extern const int command_name_count;
void register_command_enum(AngelScript::asIScriptEngine* engine);

}  // namespace paint::fas
