/* The general plug-in interface: what "fpplugin/fpplugin.so" in the
 * program folder exports, and the six tables of functions through which it
 * reaches the program. Plain C, so a plug-in may be written in C or C++.
 *
 * Tables are arrays of function pointers; a plug-in casts an entry to the
 * type named beside its index and calls it. The application and plug-in
 * tables come with init_dll; the image, layer, colour and view tables come
 * in the pairs and pointers other entries return.
 *
 * Conventions:
 * - An interface value is a pair {table, object}. Entries of the plug-in,
 *   image, layer and view tables take the pair's two pointers as their first
 *   two arguments (table, then object). An image or layer pair whose object
 *   is null stands for "none".
 * - An entry that returns a record (a pair, an RGB triple, a view record)
 *   takes a pointer to the caller's record first, fills it and returns it.
 * - ints are 32-bit. Texts are zero-terminated UTF-8, the program's own
 *   text; a null text passed to the program counts as "". A text the
 *   program returns stays valid while the object keeps that text.
 * - Objects the program does not know (a stale or made-up pointer) are
 *   taken as null.
 */
#ifndef FP_PLUGIN_H
#define FP_PLUGIN_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef void (*fp_entry)(void);

typedef struct fp_pair {
    const fp_entry* table;
    void* object;
} fp_pair;

typedef struct fp_rgb_triple {
    int32_t r, g, b; /* 0..255 */
} fp_rgb_triple;

typedef struct fp_view_record {
    double centre_x, centre_y, zoom, angle; /* angle in radians */
} fp_view_record;

/* Application table (its entries take no table or object). */
enum {
    FP_APP_RUN_COMMAND,  /* void (int32_t value): runs command value + 0x8000 */
    FP_APP_OPEN,         /* void (void): the open command and its dialog */
    FP_APP_NEW_IMAGE,    /* void (int32_t width, int32_t height, double dpi, const char* name) */
    FP_APP_RESERVED,     /* void (int32_t, int32_t, int32_t): does nothing */
    FP_APP_COLOR_TABLE,  /* const fp_entry* (void): the colour table */
    FP_APP_ACTIVE_IMAGE, /* fp_pair* (fp_pair* result): {image table, active picture or null} */
    FP_APP_ACTIVE_VIEW,  /* fp_pair* (fp_pair* result): {view table, active canvas view or null} */
    FP_APP_TABLE_SIZE
};
typedef void (*fp_app_run_command_fn)(int32_t value);
typedef void (*fp_app_open_fn)(void);
typedef void (*fp_app_new_image_fn)(int32_t width, int32_t height, double dpi, const char* name);
typedef void (*fp_app_reserved_fn)(int32_t, int32_t, int32_t);
typedef const fp_entry* (*fp_app_color_table_fn)(void);
typedef fp_pair* (*fp_app_pair_fn)(fp_pair* result);

/* Plug-in table (object: the program's record of this plug-in). */
enum {
    FP_PLUGIN_SET_NAME,      /* void (table, object, const char* name): names the plug-in for tool routing */
    FP_PLUGIN_MESSAGE_BOX,   /* void (table, object, const char* text): an OK box; returns when closed */
    FP_PLUGIN_SET_INT_PARAM, /* void (table, object, int32_t value, const char* name): replaces an earlier one */
    FP_PLUGIN_TABLE_SIZE
};
typedef void (*fp_plugin_text_fn)(const fp_entry* table, void* object, const char* text);
typedef void (*fp_plugin_set_int_param_fn)(const fp_entry* table, void* object, int32_t value, const char* name);

/* Image table (object: a picture). */
enum {
    FP_IMAGE_GET_NAME,            /* const char* (table, object): "" for none */
    FP_IMAGE_GET_ACTIVE_LAYER,    /* fp_pair* (fp_pair* result, table, object): {layer table, layer or null} */
    FP_IMAGE_GET_SECONDARY_LAYER, /* fp_pair* (fp_pair* result, table, object) */
    FP_IMAGE_GET_LAYER_COUNT,     /* int32_t (table, object): 0 for none */
    FP_IMAGE_GET_LAYER,           /* fp_pair* (fp_pair* result, table, object, int32_t index): null past the list */
    FP_IMAGE_GET_WIDTH,           /* int32_t (table, object) */
    FP_IMAGE_GET_HEIGHT,          /* int32_t (table, object) */
    FP_IMAGE_GET_LAYER_INDEX,     /* int32_t (table, object, layer table, layer): -1 when not listed */
    FP_IMAGE_TABLE_SIZE
};
typedef const char* (*fp_text_fn)(const fp_entry* table, void* object);
typedef int32_t (*fp_int_fn)(const fp_entry* table, void* object);
typedef fp_pair* (*fp_pair_of_fn)(fp_pair* result, const fp_entry* table, void* object);
typedef fp_pair* (*fp_image_get_layer_fn)(fp_pair* result, const fp_entry* table, void* object, int32_t index);
typedef int32_t (*fp_image_get_layer_index_fn)(const fp_entry* table, void* object, const fp_entry* layer_table,
                                               void* layer);

/* Layer table (object: a layer). Entry 2 is null: never call it. */
enum {
    FP_LAYER_GET_NAME,    /* const char* (table, object) */
    FP_LAYER_GET_OPACITY, /* int32_t (table, object): 0..255 */
    FP_LAYER_UNUSED,      /* null */
    FP_LAYER_GET_IMAGE,   /* fp_pair* (fp_pair* result, table, object): {image table, its picture} */
    FP_LAYER_TABLE_SIZE
};

/* Colour table (entries take the colour table first, after a result). */
enum {
    FP_COLOR_GET_SELECT, /* fp_rgb_triple* (fp_rgb_triple* result, table): black without colours */
    FP_COLOR_GET_BACK,   /* fp_rgb_triple* (fp_rgb_triple* result, table) */
    FP_COLOR_SET_SELECT, /* void (table, int32_t r, int32_t g, int32_t b): the low bytes */
    FP_COLOR_SET_BACK,   /* void (table, int32_t r, int32_t g, int32_t b) */
    FP_COLOR_TABLE_SIZE
};
typedef fp_rgb_triple* (*fp_color_get_fn)(fp_rgb_triple* result, const fp_entry* table);
typedef void (*fp_color_set_fn)(const fp_entry* table, int32_t r, int32_t g, int32_t b);

/* View table (object: a canvas view). With a null view, entries 3 to 9 do
 * nothing and entry 9 writes zeros. */
enum {
    FP_VIEW_GET_WIDTH,     /* int32_t (table, object): client width, 0 for none */
    FP_VIEW_GET_HEIGHT,    /* int32_t (table, object) */
    FP_VIEW_GET_IMAGE,     /* fp_pair* (fp_pair* result, table, object): {image table, picture} */
    FP_VIEW_BEGIN_UPDATE,  /* void (table, object): quick drawing while it moves */
    FP_VIEW_SCROLL,        /* void (table, object, double dx, double dy) */
    FP_VIEW_END_UPDATE,    /* void (table, object): full drawing again, repainted */
    FP_VIEW_BEGIN_UPDATE2, /* as FP_VIEW_BEGIN_UPDATE */
    FP_VIEW_END_UPDATE2,   /* as FP_VIEW_END_UPDATE */
    FP_VIEW_SET_VIEW,      /* void (table, object, double x, double y, double zoom, double angle) */
    FP_VIEW_GET_VIEW,      /* fp_view_record* (fp_view_record* result, table, object) */
    FP_VIEW_TABLE_SIZE
};
typedef void (*fp_view_fn)(const fp_entry* table, void* object);
typedef void (*fp_view_scroll_fn)(const fp_entry* table, void* object, double dx, double dy);
typedef void (*fp_view_set_view_fn)(const fp_entry* table, void* object, double x, double y, double zoom,
                                    double angle);
typedef fp_view_record* (*fp_view_get_view_fn)(fp_view_record* result, const fp_entry* table, void* object);

/* The library's exports, looked up by these names. */
typedef void (*fp_init_dll_fn)(const fp_entry* plugin_table, void* plugin, const fp_entry* app_table);
typedef void (*fp_void_fn)(void); /* init, cleanup, cleanup_dll */
/* tool_lbdown, tool_lbdrag, tool_lbup: the tool's name ("hand", "zoom",
 * "rotate"), the pointer in the canvas's pixels, and 0. */
typedef void (*fp_tool_fn)(const char* tool, double x, double y, int32_t extra);
/* Before every command the program runs: its identifier - 0x8000. The
 * command runs whatever the answer. */
typedef int32_t (*fp_on_cmd_exec_fn)(int32_t command);

#ifdef FP_PLUGIN_BUILD
#define FP_PLUGIN_EXPORT __attribute__((visibility("default")))
FP_PLUGIN_EXPORT void init_dll(const fp_entry* plugin_table, void* plugin, const fp_entry* app_table);
FP_PLUGIN_EXPORT void init(void);
FP_PLUGIN_EXPORT void tool_lbdown(const char* tool, double x, double y, int32_t extra);
FP_PLUGIN_EXPORT void tool_lbdrag(const char* tool, double x, double y, int32_t extra);
FP_PLUGIN_EXPORT void tool_lbup(const char* tool, double x, double y, int32_t extra);
FP_PLUGIN_EXPORT int32_t on_cmd_exec(int32_t command);
FP_PLUGIN_EXPORT void cleanup(void);
FP_PLUGIN_EXPORT void cleanup_dll(void);
#endif

#ifdef __cplusplus
}
#endif

#endif /* FP_PLUGIN_H */
