/*
 * Gives scripts colours, brush settings, console output, dialogs, the clock, the Escape key and
 * random numbers. Most functions are thin: they fetch the program's manager or the script host at
 * each call, convert between script and native types, and do nothing or answer a fixed value when
 * that object is missing. Brush parameters are read through the engine's generic interface, so a
 * failure there can end the script. register_utility_api ties each function to its script
 * declaration and needs the value types to be registered already.
 */
#include "script/utility_api.h"

#include <cstdio>

#include "app/accessors.h"
#include "app/app_registry.h"
#include "app/paint_app.h"
#include "brush/brush_mgr.h"
#include "brush/color_mgr.h"
#include "brush/params/brush_param_table.h"
#include "foundation/app_globals.h"
#include "foundation/debug_print.h"
#include "foundation/geometry/color.h"
#include "foundation/text_utils.h"
#include "platform/core/clock.h"
#include "platform/core/exception.h"
#include "platform/user/async_key_state.h"
#include "platform/vcl/application.h"
#include "script/angel_script.h"
#include "script/script_console.h"
#include "script/script_host.h"
#include "ui/window_manager.h"

using namespace AngelScript;

namespace paint::fas {

namespace {

// The brush size when there is no brush to ask.
constexpr double default_brush_size = 5.0;
// The parameter number under which both the getter and the setter reach the size, so
// set_brush_size(8) is set_brush_dparam(1, 8).
constexpr int brush_size_id = 1;

// COLORREF keeps red in the lowest byte: 255, 128, 0 becomes 0x0080FF. Each part is cut to its low
// eight bits, not clamped, so 256 turns into 0 and −1 into 255; without the mask a large part
// would spill into its neighbour.
COLORREF packed(int r, int g, int b) { return COLORREF((r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16)); }

fp_rgb from_rgb(const Rgb& rgb) { return fp_rgb{rgb.r, rgb.g, rgb.b}; }

// The C run-time generator's state: 1 until seeded.
std::uint32_t random_state = 1;

// Writes only to a console that already exists and keeps no copy. Unlike the host's print, a line
// sent while there is no console is gone and does not show up in one made later.
void append_to_console(const AnsiString& text)
{
    f_angel_script* host = script_host();
    if (host && host->console)
        host->console->append_output(text);
}

// The current brush's parameter as a double: 5.0 without a brush. An id the
// brush does not know ends the run as a script exception.
void read_brush_param(asIScriptGeneric* generic, int id)
{
    c_brush_mgr* manager = get_brush_mgr();
    c_brush* brush = get_current_brush();
    if (!manager || !brush) {
        generic->SetReturnDouble(default_brush_size);
        return;
    }
    try {
        generic->SetReturnDouble(manager->get_param(brush, std::int16_t(id)));
    } catch (const Exception& e) {
        // The message is copied into the running script's context as its exception. No return
        // value is set on this path, since the script does not go on to use one.
        if (asIScriptContext* context = asGetActiveContext())
            context->SetException(e.Message.c_str());
    }
}

void get_brush_size_generic(asIScriptGeneric* generic) { read_brush_param(generic, brush_size_id); }

void get_brush_dparam_generic(asIScriptGeneric* generic)
{
    // The argument arrives as an unsigned 32-bit word; the cast gives a negative id its sign back.
    read_brush_param(generic, int(generic->GetArgDWord(0)));
}

// Pads with a zero, 7 to "07", and leaves longer numbers whole.
std::string two_digits(int value)
{
    char text[16];
    std::snprintf(text, sizeof text, "%02d", value);
    return text;
}

}  // namespace

// The hue goes through as a full integer, while saturation and value keep only their low eight
// bits: a saturation of 256 counts as 0.
fp_rgb to_rgb(fp_hsv hsv)
{
    Rgb rgb;
    hsv_to_rgb(rgb, c_hsv(hsv.h, BYTE(hsv.s & 0xFF), BYTE(hsv.v & 0xFF)));
    return from_rgb(rgb);
}

// The colour is packed first, so parts outside 0..255 wrap as described at packed.
fp_hsv to_hsv(fp_rgb rgb)
{
    c_hsv hsv;
    rgb_to_hsv(hsv, packed(rgb.r, rgb.g, rgb.b));
    return fp_hsv{hsv.h, hsv.s, hsv.v};
}

// Black when there is no colour manager, which a script cannot tell from black being selected.
fp_rgb get_select_color()
{
    const ColorMgr* colours = get_color_mgr();
    return colours ? from_rgb(colours->get_select_rgb()) : fp_rgb{0, 0, 0};
}

fp_rgb get_back_color()
{
    const ColorMgr* colours = get_color_mgr();
    return colours ? from_rgb(colours->get_back_rgb()) : fp_rgb{0, 0, 0};
}

void set_select_color(fp_rgb rgb) { set_select_color_parts(rgb.r, rgb.g, rgb.b); }

// The fp_rgb form ends up here as well, so both script overloads wrap their parts the same way.
void set_select_color_parts(int r, int g, int b)
{
    if (ColorMgr* colours = get_color_mgr())
        colours->set_select_rgb(packed(r, g, b));
}

void set_back_color(fp_rgb rgb) { set_back_color_parts(rgb.r, rgb.g, rgb.b); }

void set_back_color_parts(int r, int g, int b)
{
    if (ColorMgr* colours = get_color_mgr())
        colours->set_back_rgb(packed(r, g, b));
}

void set_brush_size(double size) { set_brush_dparam(brush_size_id, size); }

// The value is brought into the range of its parameter before it is stored, so reading it back can
// give another number than the one set. Without a brush the call does nothing.
void set_brush_dparam(int id, double value)
{
    c_brush_mgr* manager = get_brush_mgr();
    c_brush* brush = get_current_brush();
    if (manager && brush)
        manager->set_param(brush, std::int16_t(id), clamp_brush_param(id, value));
}

void puts_text(std::string text) { append_to_console(to_ansi(text)); }

void puts_number(double value) { append_to_console(float_to_str(value)); }

void puts_text_number(std::string text, double value) { append_to_console(to_ansi(text) + float_to_str(value)); }

void fp_dputs(std::string text) { debug_print(to_ansi(text)); }

void message_box_ok(std::string text) { show_message_box(to_ansi(text), MB_OK); }

// Makes the console if there is none, so a script that calls this first gets its later puts lines
// displayed.
void show_script_window()
{
    if (f_angel_script* host = script_host())
        host->show_console();
}

void set_window_title(std::string text) { set_active_window_caption(to_ansi(text)); }

std::string get_fp_dir() { return to_script(get_app_dir()); }

// An empty string stands for a cancelled dialog, so a script has to test for it before it opens
// the file.
std::string get_open_file_name()
{
    c_paint_app* app = get_app();
    if (!app || !app->open_dialog.execute())
        return std::string();
    return to_script(app->open_dialog.get_file_name());
}

fp_time get_current_time()
{
    const platform::local_date_time now = platform::local_now();
    return fp_time{now.year, now.month, now.day, now.hour, now.minute, now.second};
}

std::string get_current_time_string1()
{
    // The clock is read once, so the parts cannot come from two different minutes. 2031 gives
    // "31", month 3 gives "03" and hour 9 gives "09". Seconds are left out: two calls within one
    // minute answer the same text, which matters when it is used as a file name.
    const fp_time now = get_current_time();
    return std::to_string(now.year - 2000) + two_digits(now.month) + two_digits(now.day) + "_" +
           two_digits(now.hour) + two_digits(now.minute);
}

// The top bit of the 16-bit result means the key is down now, which makes the number negative. The
// state is read directly, not from the message queue, so it works inside a loop that handles no
// messages.
bool is_esc_pressed() { return GetAsyncKeyState(VK_ESCAPE) < 0; }

std::string int_to_s(int value) { return to_script(int_to_str(value)); }

std::string double_to_s(double value) { return to_script(float_to_str(value)); }

// The state wraps modulo 2^32, and bits 16 to 30 form the answer, 0 to 32767. From state 1 the
// next state is 22695478, whose upper half gives 346. The state is shared by all scripts and lasts
// from one run to the next.
int script_rand()
{
    random_state = random_state * 22695477u + 1u;
    return int((random_state >> 16) & 0x7FFF);
}

void script_srand(std::uint32_t seed)
{
    random_state = seed;
    // One number is drawn and dropped, so after srand(1) the first rand() answers 130, not 346.
    // Removing this would shift the sequence every seeded script gets.
    script_rand();
}

std::uint32_t script_time_get_time() { return timeGetTime(); }

// The same millisecond counter as timeGetTime() but signed: it turns negative past 2^31, after
// nearly 25 days. The unsigned form keeps differences right across its own wrap.
int time_get_time() { return int(timeGetTime()); }

float testf(float) { return 12.21f; }

void register_utility_api(c_angel_script& script)
{
    struct entry {
        const char* declaration;
        asSFuncPtr function;
    };
    // The engine cannot compare a declaration with the native function behind it, so both must be
    // changed together. Script overloads such as the three puts lead to native functions with
    // different names, because asFUNCTION cannot choose among overloads.
    const entry entries[] = {
        {"fp_rgb to_rgb(fp_hsv)", asFUNCTION(to_rgb)},
        {"fp_hsv to_hsv(fp_rgb)", asFUNCTION(to_hsv)},
        {"fp_rgb get_select_color()", asFUNCTION(get_select_color)},
        {"fp_rgb get_back_color()", asFUNCTION(get_back_color)},
        {"void set_select_color(fp_rgb)", asFUNCTION(set_select_color)},
        {"void set_select_color(int,int,int)", asFUNCTION(set_select_color_parts)},
        {"void set_back_color(fp_rgb)", asFUNCTION(set_back_color)},
        {"void set_back_color(int,int,int)", asFUNCTION(set_back_color_parts)},
        {"void set_brush_size(double)", asFUNCTION(set_brush_size)},
        {"void set_brush_dparam(int,double)", asFUNCTION(set_brush_dparam)},
        {"void puts(string)", asFUNCTION(puts_text)},
        {"void puts(double)", asFUNCTION(puts_number)},
        {"void puts(string,double)", asFUNCTION(puts_text_number)},
        {"void fp_dputs(string)", asFUNCTION(fp_dputs)},
        {"void message_box_ok(string)", asFUNCTION(message_box_ok)},
        {"void show_script_window()", asFUNCTION(show_script_window)},
        {"void set_window_title(string)", asFUNCTION(set_window_title)},
        {"string get_fp_dir()", asFUNCTION(get_fp_dir)},
        {"string get_open_file_name()", asFUNCTION(get_open_file_name)},
        {"fp_time get_current_time()", asFUNCTION(get_current_time)},
        {"string get_current_time_string1()", asFUNCTION(get_current_time_string1)},
        {"bool is_esc_pressed()", asFUNCTION(is_esc_pressed)},
        {"string to_s(int)", asFUNCTION(int_to_s)},
        {"string to_s(double)", asFUNCTION(double_to_s)},
        {"int rand()", asFUNCTION(script_rand)},
        {"void srand(uint32)", asFUNCTION(script_srand)},
    };
    for (const entry& e : entries)
        script.register_function(e.declaration, e.function);
    script.register_function_stdcall("uint32 timeGetTime()", asFUNCTION(script_time_get_time));
    script.register_function_stdcall("int time_get_time()", asFUNCTION(time_get_time));
    // Unchecked, as they always were.
    asIScriptEngine* engine = script.get_engine();
    engine->RegisterGlobalFunction("float testf(float)", asFUNCTION(testf), asCALL_CDECL);
    // The generic convention hands over the call object instead of plain arguments, which is why
    // the script signature appears only in this text.
    engine->RegisterGlobalFunction("double get_brush_size()", asFUNCTION(get_brush_size_generic), asCALL_GENERIC);
    engine->RegisterGlobalFunction("double get_brush_dparam(int)", asFUNCTION(get_brush_dparam_generic),
                                   asCALL_GENERIC);
}

}  // namespace paint::fas
