// The script functions for colours, the current brush, output, files, time,
// the Escape key, numbers as text and random numbers.
#pragma once

#include <cstdint>
#include <string>

#include "script/script_types.h"

namespace paint::fas {

class c_angel_script;

// Registers every function below with its script declaration (the two
// brush readers with the generic convention, the clocks as standard calls).
void register_utility_api(c_angel_script& script);

fp_rgb to_rgb(fp_hsv hsv);
fp_hsv to_hsv(fp_rgb rgb);
fp_rgb get_select_color();
fp_rgb get_back_color();
void set_select_color(fp_rgb rgb);
void set_select_color_parts(int r, int g, int b);
void set_back_color(fp_rgb rgb);
void set_back_color_parts(int r, int g, int b);

// Values outside a parameter's range are held to it.
void set_brush_size(double size);
void set_brush_dparam(int id, double value);

// Only into a console that exists.
void puts_text(std::string text);
void puts_number(double value);
void puts_text_number(std::string text, double value);
void fp_dputs(std::string text);
void message_box_ok(std::string text);
void show_script_window();
void set_window_title(std::string text);

std::string get_fp_dir();
std::string get_open_file_name();
fp_time get_current_time();
// Year − 2000, then month, day, "_", hour and minute in two digits each.
std::string get_current_time_string1();
bool is_esc_pressed();
std::string int_to_s(int value);
std::string double_to_s(double value);
// The C run-time generator: one state for the program.
int script_rand();
void script_srand(std::uint32_t seed);
std::uint32_t script_time_get_time();
int time_get_time();
float testf(float);

}  // namespace paint::fas
