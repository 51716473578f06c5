/* A general plug-in for the tests, written against the plug-in header as a
 * plug-in author would. It names itself "sample", logs every call it gets,
 * scrolls the view with the hand tool, and runs small probes of the
 * program's tables on request. The variant FP_SAMPLE_INIT_ONLY exports
 * init_dll alone.
 *
 * Test-only exports, reached by dlopen of the same file: sample_calls (the
 * log, one call a line) and sample_probe (runs a named probe and answers
 * its findings as text). */
#include <stdarg.h>
#include <stdio.h>
#include <string.h>

#include "script/fpplugin.h"

/* The host and the test find these functions by name with dlsym, so they need default visibility
   even where the library is built with hidden symbols. */
#define TEST_EXPORT __attribute__((visibility("default")))

/* Static storage starts zeroed, so the log reads as an empty string before the first call. Each
   append ends it with a zero again. */
static char call_log[16384];
/* These three are set once by init_dll and used by the later calls, which therefore must not run
   before it. */
static const fp_entry* app_table;
static const fp_entry* plugin_table;
static void* plugin_object;

/* The attribute lets the compiler check the arguments from the second on against the format
   string. */
static void log_call(const char* format, ...) __attribute__((format(printf, 1, 2)));

/* Offset of the terminating zero, which is where the next line starts. */
static size_t log_used;

/* Appends one line; a full log keeps its lines and drops the rest. */
static void log_call(const char* format, ...)
{
    char line[256];
    va_list args;
    va_start(args, format);
    int length = vsnprintf(line, sizeof line, format, args);
    va_end(args);
    /* vsnprintf returns the length it wanted, so 256 or more means the line was cut and is dropped
       whole. The 2 covers the newline and the zero: "init" needs 4 + 2 bytes, so it still fits at
       offset 16378 but not at 16379. */
    if (length < 0 || (size_t)length >= sizeof line || log_used + (size_t)length + 2 > sizeof call_log)
        return;
    memcpy(call_log + log_used, line, (size_t)length);
    log_used += (size_t)length;
    call_log[log_used++] = '\n';
    call_log[log_used] = 0;
}

/* Hands out the live buffer, not a copy; later calls append to it, so a caller that compares two
   states must copy the text first. */
TEST_EXPORT const char* sample_calls(void) { return call_log; }

/* Keeps the tables before anything else, since naming the plug-in at the end already goes through
   plugin_table. Each table entry is cast to the function type of its slot before the call. */
FP_PLUGIN_EXPORT void init_dll(const fp_entry* plugins, void* plugin, const fp_entry* app)
{
    plugin_table = plugins;
    plugin_object = plugin;
    app_table = app;
    /* The pointers are logged as 0 or 1 because addresses differ between runs; three non-null
       arguments give "init_dll 1 1 1". */
    log_call("init_dll %d %d %d", plugins != 0, plugin != 0, app != 0);
    ((fp_plugin_text_fn)plugin_table[FP_PLUGIN_SET_NAME])(plugin_table, plugin_object, "sample");
}

#ifndef FP_SAMPLE_INIT_ONLY

/* Shared by all probes, so an answer holds only until the next sample_probe call. */
static char probe_answer[512];
/* Outlives the probe that fills it, so that a later probe can ask about the layer after another
   picture has become active. */
static fp_pair remembered_layer;
/* Where the pointer was at the last press or drag, in the coordinates the host passes; tool_lbdrag
   takes its step from here. */
static double last_x, last_y;

/* The table function returns its pair through a pointer passed as first argument. The object may
   be null, which the tool hooks test before using it. */
static fp_pair active_view(void)
{
    fp_pair view;
    ((fp_app_pair_fn)app_table[FP_APP_ACTIVE_VIEW])(&view);
    return view;
}

static fp_pair active_image(void)
{
    fp_pair image;
    ((fp_app_pair_fn)app_table[FP_APP_ACTIVE_IMAGE])(&image);
    return image;
}

FP_PLUGIN_EXPORT void init(void) { log_call("init"); }

/* Sets the starting point for the first drag and opens an update on the view that tool_lbup
   closes, so the two must stay paired. */
FP_PLUGIN_EXPORT void tool_lbdown(const char* tool, double x, double y, int32_t extra)
{
    log_call("tool_lbdown %s %g %g %d", tool, x, y, (int)extra);
    last_x = x;
    last_y = y;
    fp_pair view = active_view();
    if (view.object)
        ((fp_view_fn)view.table[FP_VIEW_BEGIN_UPDATE])(view.table, view.object);
}

FP_PLUGIN_EXPORT void tool_lbdrag(const char* tool, double x, double y, int32_t extra)
{
    log_call("tool_lbdrag %s %g %g %d", tool, x, y, (int)extra);
    fp_pair view = active_view();
    /* Only the hand tool scrolls; drags of other tools are just logged. A press at 100,100
       followed by a drag to 140,120 scrolls by 40,20. */
    if (view.object && strcmp(tool, "hand") == 0)
        ((fp_view_scroll_fn)view.table[FP_VIEW_SCROLL])(view.table, view.object, x - last_x, y - last_y);
    /* Stored after the scroll, so that each drag passes only the distance since the one before and
       not the whole way from the press. */
    last_x = x;
    last_y = y;
}

/* Closes the update begun at the press. It does not scroll, so a release away from the last drag
   position adds no movement. */
FP_PLUGIN_EXPORT void tool_lbup(const char* tool, double x, double y, int32_t extra)
{
    log_call("tool_lbup %s %g %g %d", tool, x, y, (int)extra);
    fp_pair view = active_view();
    if (view.object)
        ((fp_view_fn)view.table[FP_VIEW_END_UPDATE])(view.table, view.object);
}

FP_PLUGIN_EXPORT int32_t on_cmd_exec(int32_t command)
{
    /* FP_NEW_LAYER: the notice comes before the layer, and answering 1
     * does not stop it. */
    if (command == 1281) {
        /* The count is taken during the notice: a picture with one layer logs "layers 1", which
           shows that the new layer is not there yet. */
        fp_pair image = active_image();
        log_call("on_cmd_exec %d layers %d", (int)command,
                 (int)((fp_int_fn)image.table[FP_IMAGE_GET_LAYER_COUNT])(image.table, image.object));
        return 1;
    }
    log_call("on_cmd_exec %d", (int)command);
    return 0;
}

FP_PLUGIN_EXPORT void cleanup(void) { log_call("cleanup"); }

FP_PLUGIN_EXPORT void cleanup_dll(void) { log_call("cleanup_dll"); }

/* Picks the probe by name; an unknown name answers an empty string. The active image is fetched
   for every probe and may have a null object, in which case its table is still used. */
TEST_EXPORT const char* sample_probe(const char* name)
{
    probe_answer[0] = 0;
    fp_pair image = active_image();
    if (strcmp(name, "image") == 0) {
        int count = ((fp_int_fn)image.table[FP_IMAGE_GET_LAYER_COUNT])(image.table, image.object);
        const char* text = ((fp_text_fn)image.table[FP_IMAGE_GET_NAME])(image.table, image.object);
        /* With one layer this asks for index 6. The answer should be a pair with a null object but
           the same table as a real layer. */
        fp_pair past;
        ((fp_image_get_layer_fn)image.table[FP_IMAGE_GET_LAYER])(&past, image.table, image.object, count + 5);
        fp_pair active;
        ((fp_pair_of_fn)image.table[FP_IMAGE_GET_ACTIVE_LAYER])(&active, image.table, image.object);
        snprintf(probe_answer, sizeof probe_answer, "%s count %d name '%s' past end %s %s",
                 image.object ? "image" : "null", count, text, past.table == active.table ? "layer table" : "?",
                 past.object ? "object" : "null");
    } else if (strcmp(name, "remember layer") == 0) {
        ((fp_pair_of_fn)image.table[FP_IMAGE_GET_ACTIVE_LAYER])(&remembered_layer, image.table, image.object);
        int index = ((fp_image_get_layer_index_fn)image.table[FP_IMAGE_GET_LAYER_INDEX])(
            image.table, image.object, remembered_layer.table, remembered_layer.object);
        const char* layer_name =
            ((fp_text_fn)remembered_layer.table[FP_LAYER_GET_NAME])(remembered_layer.table, remembered_layer.object);
        int opacity =
            ((fp_int_fn)remembered_layer.table[FP_LAYER_GET_OPACITY])(remembered_layer.table, remembered_layer.object);
        fp_pair owner;
        ((fp_pair_of_fn)remembered_layer.table[FP_LAYER_GET_IMAGE])(&owner, remembered_layer.table,
                                                                    remembered_layer.object);
        /* Ownership is shown by comparing object pointers; the last figure is 1 when the unused
           slot of the layer table is null. */
        snprintf(probe_answer, sizeof probe_answer, "index %d name %s opacity %d own image %d null entry %d", index,
                 layer_name, opacity, owner.object == image.object, remembered_layer.table[FP_LAYER_UNUSED] == 0);
    } else if (strcmp(name, "remembered layer index") == 0) {
        /* Needs an earlier "remember layer", because the static pair has a null table until then.
           The index is asked of the picture active now, so a layer of another picture gives -1. */
        int index = ((fp_image_get_layer_index_fn)image.table[FP_IMAGE_GET_LAYER_INDEX])(
            image.table, image.object, remembered_layer.table, remembered_layer.object);
        snprintf(probe_answer, sizeof probe_answer, "%d", index);
    } else if (strcmp(name, "colours") == 0) {
        const fp_entry* colours = ((fp_app_color_table_fn)app_table[FP_APP_COLOR_TABLE])();
        ((fp_color_set_fn)colours[FP_COLOR_SET_SELECT])(colours, 300, 0, 0);
        ((fp_color_set_fn)colours[FP_COLOR_SET_BACK])(colours, 1, 2, 258);
        /* The values set above lie partly outside a byte. The test expects the low byte back: 300
           - 256 = 44 and 258 - 256 = 2. */
        fp_rgb_triple select, back;
        ((fp_color_get_fn)colours[FP_COLOR_GET_SELECT])(&select, colours);
        ((fp_color_get_fn)colours[FP_COLOR_GET_BACK])(&back, colours);
        snprintf(probe_answer, sizeof probe_answer, "%d %d %d / %d %d %d", select.r, select.g, select.b, back.r,
                 back.g, back.b);
    } else if (strcmp(name, "view") == 0) {
        fp_pair view = active_view();
        ((fp_view_set_view_fn)view.table[FP_VIEW_SET_VIEW])(view.table, view.object, 100, 80, 40, 0.5);
        /* Read back to see what the view made of the request: the test expects the zoom of 40 to
           come back as 16 and the rest unchanged. */
        fp_view_record record;
        ((fp_view_get_view_fn)view.table[FP_VIEW_GET_VIEW])(&record, view.table, view.object);
        int width = ((fp_int_fn)view.table[FP_VIEW_GET_WIDTH])(view.table, view.object);
        fp_pair shown;
        ((fp_pair_of_fn)view.table[FP_VIEW_GET_IMAGE])(&shown, view.table, view.object);
        snprintf(probe_answer, sizeof probe_answer, "%g %g %g %g width %d same image %d", record.centre_x,
                 record.centre_y, record.zoom, record.angle, width, shown.object == image.object);
    } else if (strcmp(name, "no view") == 0) {
        fp_pair view = active_view();
        /* Filled with non-zero values so that the expected "0 0 0 0" proves the getter wrote the
           record for a null view. The table comes from the active view, only the object is passed
           as 0. */
        fp_view_record record = {1, 2, 3, 4};
        ((fp_view_fn)view.table[FP_VIEW_BEGIN_UPDATE])(view.table, 0);
        ((fp_view_scroll_fn)view.table[FP_VIEW_SCROLL])(view.table, 0, 5, 5);
        ((fp_view_fn)view.table[FP_VIEW_END_UPDATE2])(view.table, 0);
        ((fp_view_set_view_fn)view.table[FP_VIEW_SET_VIEW])(view.table, 0, 1, 1, 1, 1);
        ((fp_view_get_view_fn)view.table[FP_VIEW_GET_VIEW])(&record, view.table, 0);
        snprintf(probe_answer, sizeof probe_answer, "%g %g %g %g", record.centre_x, record.centre_y, record.zoom,
                 record.angle);
    } else if (strcmp(name, "parameters") == 0) {
        ((fp_plugin_set_int_param_fn)plugin_table[FP_PLUGIN_SET_INT_PARAM])(plugin_table, plugin_object, 5, "k");
        ((fp_plugin_set_int_param_fn)plugin_table[FP_PLUGIN_SET_INT_PARAM])(plugin_table, plugin_object, 7, "k");
        ((fp_plugin_set_int_param_fn)plugin_table[FP_PLUGIN_SET_INT_PARAM])(plugin_table, plugin_object, 1, 0);
        /* The second value for "k" replaces the first, leaving 7, and the null name is stored
           under the empty key with the value 1. */
        snprintf(probe_answer, sizeof probe_answer, "done");
    } else if (strcmp(name, "new layer") == 0) {
        ((fp_app_run_command_fn)app_table[FP_APP_RUN_COMMAND])(1281);
        snprintf(probe_answer, sizeof probe_answer, "done");
    }
    return probe_answer;
}

#endif
