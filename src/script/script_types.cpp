/*
 * Describes to the script engine the plain records that scripts and native code exchange, and
 * turns handles into objects and back. A handle is only a number; each lookup resolves it again,
 * so a script holding one after its object is gone gets null instead of a stale pointer.
 * Registration runs in a fixed order, types before their properties and the enumeration before its
 * values, and takes the field offsets and command numbers from two tables.
 */
#include "script/script_types.h"

#include <cstddef>
#include <new>

#include "app/app_registry.h"
#include "image/document/pic.h"
#include "image/layer/layer.h"
#include "platform/core/exception.h"

using namespace AngelScript;

namespace paint::fas {

namespace {

// Scripts copy these byte for byte; the class kind tells the engine how the
// native side passes them by value.
constexpr asDWORD value_type_flags = asOBJ_VALUE | asOBJ_POD | asOBJ_APP_CLASS;  // 266

// The engine passes the variable's raw memory as the last argument, here the only one, and the
// object is built in place. Without this a fresh handle would hold whatever bytes were there,
// perhaps the number of a live object.
template <class T>
void construct_no_object(void* memory)
{
    new (memory) T{-1};
}

// The engine reports a refusal as a negative code. Raised as an exception, it leaves the host's
// constructor, so no host goes on with half of its types.
void check(int result)
{
    if (result < 0)
        throw Exception("error", "script.register_type");
}

// The size and the kind must fit the native struct: the engine copies sizeof(T) bytes, 8 for
// fp_size and 16 for fp_point, and on some platforms the kind decides whether a small struct
// travels in integer or floating-point registers. A wrong kind would garble values without an
// error.
template <class T>
void register_type(asIScriptEngine* engine, const char* name, asDWORD kind)
{
    check(engine->RegisterObjectType(name, sizeof(T), value_type_flags | kind));
}

template <class T>
void register_handle_type(asIScriptEngine* engine, const char* name)
{
    register_type<T>(engine, name, asOBJ_APP_CLASS_ALLINTS);
    // A handle variable the script never set names no object.
    check(engine->RegisterObjectBehaviour(name, asBEHAVE_CONSTRUCT, "void f()", asFUNCTION(construct_no_object<T>),
                                          asCALL_CDECL_OBJLAST));
}

}  // namespace

// The number is resolved to the base class first, then narrowed. The dynamic_cast answers null for
// a null entry and also for a picture that is not a Pic, so callers need only one test.
Pic* pic_of_handle(fp_image image)
{
    return dynamic_cast<Pic*>(static_cast<CPicture*>(resolve_pic_handle(image.handle)));
}

// Works as pic_of_handle does: a layer object of another class than Layer also comes back as null.
Layer* layer_of_handle(fp_layer layer)
{
    return dynamic_cast<Layer*>(static_cast<CLayer*>(resolve_layer_handle(layer.handle)));
}

void* canvas_of_handle(fp_canvas canvas) { return resolve_canvas_handle(canvas.handle); }

// The object carries its own number, so no table is searched. Null becomes −1, which pic_of_handle
// turns back into null.
fp_image handle_of_pic(const CPicture* picture) { return fp_image{picture ? picture->script_handle : -1}; }

fp_layer handle_of_layer(const CLayer* layer) { return fp_layer{layer ? layer->script_handle : -1}; }

namespace {

// The records' fields as scripts see them, at their native offsets.
struct type_property {
    // Must be spelled as in register_value_types, since the engine finds the type by this name.
    const char* type;
    const char* declaration;
    // In bytes from the start of the record: b in fp_rgb follows two 4-byte integers and lies at
    // 8.
    std::size_t offset;
};

// A new field in one of the records needs a row here before scripts can use it. The handle types
// have no rows, so this table gives scripts no way to read or change the number inside a handle.
const type_property type_properties[] = {
    {"fp_point", "double x", offsetof(fp_point, x)},   {"fp_point", "double y", offsetof(fp_point, y)},
    {"fp_rgb", "int r", offsetof(fp_rgb, r)},          {"fp_rgb", "int g", offsetof(fp_rgb, g)},
    {"fp_rgb", "int b", offsetof(fp_rgb, b)},          {"fp_hsv", "int h", offsetof(fp_hsv, h)},
    {"fp_hsv", "int s", offsetof(fp_hsv, s)},          {"fp_hsv", "int v", offsetof(fp_hsv, v)},
    {"fp_time", "int year", offsetof(fp_time, year)},  {"fp_time", "int month", offsetof(fp_time, month)},
    {"fp_time", "int day", offsetof(fp_time, day)},    {"fp_time", "int hour", offsetof(fp_time, hour)},
    {"fp_time", "int minute", offsetof(fp_time, minute)}, {"fp_time", "int second", offsetof(fp_time, second)},
    {"fp_size", "int width", offsetof(fp_size, width)}, {"fp_size", "int height", offsetof(fp_size, height)},
};

}  // namespace

void register_value_types(asIScriptEngine* engine)
{
    register_handle_type<fp_image>(engine, "fp_image");
    register_handle_type<fp_layer>(engine, "fp_layer");
    register_handle_type<fp_canvas>(engine, "fp_canvas");
    // The one record made of doubles, hence the one registered with the floating-point kind.
    register_type<fp_point>(engine, "fp_point", asOBJ_APP_CLASS_ALLFLOATS);
    register_type<fp_rgb>(engine, "fp_rgb", asOBJ_APP_CLASS_ALLINTS);
    register_type<fp_hsv>(engine, "fp_hsv", asOBJ_APP_CLASS_ALLINTS);
    register_type<fp_time>(engine, "fp_time", asOBJ_APP_CLASS_ALLINTS);
    register_type<fp_size>(engine, "fp_size", asOBJ_APP_CLASS_ALLINTS);
    // Runs after all the types, because a property can be added only to a type the engine already
    // knows.
    for (const type_property& p : type_properties)
        check(engine->RegisterObjectProperty(p.type, p.declaration, int(p.offset)));
}

// Scripts are written against these names, so a renamed or removed row stops scripts that use it
// from compiling. The rows are not sorted by number: 806 stands between 785 and 786. FP_NEW is
// 513, and fp_cmd adds 0x8000 (32768), which gives command 33281.
const command_name command_names[] = {
    {"FP_NEW", 513},
    {"FP_OPEN", 514},
    {"FP_SAVE", 515},
    {"FP_SAVE_AS", 516},
    {"FP_SAVE_WEB_AS", 518},
    {"FP_CLOSE", 520},
    {"FP_OPTION", 529},
    {"FP_UNDO", 769},
    {"FP_REDO", 770},
    {"FP_CLEAR_UNDO", 771},
    {"FP_FILL", 778},
    {"FP_COPY_CLIPBOARD", 785},
    {"FP_COPY_CLIPBOARD_WITH_ALPHA", 806},
    {"FP_CUT", 786},
    {"FP_PASTE_CLIPBOARD", 787},
    {"FP_PASTE_CLIPBOARD_WITH_ALPHA", 805},
    {"FP_ERASE", 788},
    {"FP_MOVE_UP1", 790},
    {"FP_MOVE_DOWN1", 791},
    {"FP_MOVE_LEFT1", 792},
    {"FP_MOVE_RIGHT1", 793},
    {"FP_CANVAS_SIZE", 1025},
    {"FP_TONE_CURVE", 1026},
    {"FP_TONE_CURVE_HSV", 1027},
    {"FP_CANVAS_SIZE_SELECT", 1028},
    {"FP_NEW_LAYER", 1281},
    {"FP_DUPLICATE_LAYER", 1282},
    {"FP_DUPLICATE_FOLDER", 1303},
    {"FP_DUPLICATE_FOLDER_VISIBLE_ONLY", 1304},
    {"FP_DELETE_LAYER", 1283},
    {"FP_MERGE_DOWN_LAYER", 1284},
    {"FP_CLEAR_LAYER", 1290},
    {"FP_EXTRACT_LINE", 1296},
    {"FP_HREVERSE_LAYER", 1297},
    {"FP_VREVERSE_LAYER", 1298},
    {"FP_NEW_GROUP", 1337},
    {"FP_DRY_LAYER", 1362},
    {"FP_SELECT_ALL", 1537},
    {"FP_DESELECT", 1538},
    {"FP_SELECT_INVERSE", 1539},
    {"FP_SELECT_MODIFY_EXPAND", 1552},
    {"FP_SELECT_MODIFY_CONTRACT", 1553},
    {"FP_SELECT_MODIFY_EXPAND_1px", 1584},
    {"FP_SELECT_MODIFY_CONTRACT_1px", 1585},
    {"FP_NEW_VIEW", 2817},
    {"FP_NEW_TAB", 2819},
    {"FP_NEW_VIEW2", 2820},
    {"FP_NEW_TAB2", 2821},
    {"FP_VIEW_RESET", 2833},
    {"FP_ZOOMIN", 2834},
    {"FP_ZOOMOUT", 2835},
    {"FP_ZOOM_RESET", 2836},
    {"FP_VIEW_WHOLE", 2837},
    {"FP_VIEW_WHOLE_ROT0", 2838},
    {"FP_VIEW_ROT0", 2839},
    {"FP_HREVERSE", 2848},
    {"FP_VREVERSE", 2849},
    {"FP_SAVE_LAYOUT1", 3377},
    {"FP_SAVE_LAYOUT2", 3378},
    {"FP_SAVE_LAYOUT3", 3379},
    {"FP_SAVE_LAYOUT4", 3380},
    {"FP_LOAD_LAYOUT1", 3393},
    {"FP_LOAD_LAYOUT2", 3394},
    {"FP_LOAD_LAYOUT3", 3395},
    {"FP_LOAD_LAYOUT4", 3396},
};
// Counted here because other files see the array only as extern without a size and cannot apply
// sizeof to it.
const int command_name_count = int(sizeof(command_names) / sizeof(command_names[0]));

void register_command_enum(asIScriptEngine* engine)
{
    // The results are not examined: a refused name leaves the others.
    engine->RegisterEnum("fp_command_id");
    // Enumeration values convert to int in scripts, so fp_cmd(FP_UNDO) passes 769.
    for (const command_name& command : command_names)
        engine->RegisterEnumValue("fp_command_id", command.name, command.value);
}

}  // namespace paint::fas
