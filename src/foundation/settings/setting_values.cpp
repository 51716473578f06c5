/*
 * Gives the settings their storage and the values they hold until other code assigns them. They
 * are plain mutable globals with no change notice. Mind the namespace: paint::wand_size is the
 * value, here 30, while setting::wand_size is the identifier, 10105, stored under the key n10105.
 */
#include "foundation/settings/setting_values.h"

namespace paint {

// Separate from saved_undo_count and undo_count_setting below, which have identifiers (30002 and
// 30003); this one has none in the setting tables.
int undo_count = 10;

bool wand_use_all_layers = true;
bool wand_antialias = true;
bool wand_use_size = false;
bool wand_contiguous = true;
bool wand_use_selection = false;
int wand_expand = 0;
int wand_tolerance = 32;
int wand_size = 30;
int wand_target = 0;

bool close_gaps = false;
int close_gap_size = 10;

bool bucket_use_all_layers = true;
bool bucket_antialias = true;
bool bucket_contiguous = true;
bool bucket_use_size = false;
bool bucket_use_selection = false;
int bucket_expand = 0;
int bucket_tolerance = 32;
int bucket_size = 30;
int bucket_target = 0;
// Starts at 256, not 255, so an unsigned byte cannot hold it: the value would wrap to 0.
int bucket_opacity = 256;

int new_image_width = 800;
int new_image_height = 800;
double new_image_resolution = 72;
double spare_resolution = 600;

double notebook_html_scale = 50;
// The registry sets these to the screen size.
int notebook_page_width = 1920;
int notebook_page_height = 1080;

int saved_undo_count = 10;
int undo_count_setting = 20;

bool tool_cursor_on_hidden_layer = false;
bool use_tablet_coordinates = true;
bool spare_flag = false;
// One array here, but four entries in the identifier table, spare_value1 to spare_value4 (30011 to
// 30014).
int spare_values[4] = {0, 0, 0, 0};

int lasso_fill_opacity = 256;
int lasso_erase_opacity = 256;
bool lasso_antialias = true;
bool lasso_add_mode = false;

bool shape_antialias = true;
int shape_pressure = 50;
bool mirror_symmetry = false;
int rotational_symmetry = 1;
bool correction_quality_enabled = false;
int shape_opacity = 256;
int shape_erase_opacity = 256;

int swatch_columns = 16;
int swatch_rows = 16;
int swatch_cell_width = 12;
int swatch_cell_height = 12;
int hsv_control_size = 150;
int hsv_picker_style = 1;
bool hsv_control_inverted = false;

int gradation_opacity = 256;
int gradation_spare_opacity = 256;
int gradation_color_index = 1;
int gradation_blend_index = 1;

// Each component has its own identifier, 30404 to 30406, so a colour takes three entries in the
// settings file.
int stored_color[3] = {200, 20, 30};
int view_background1[3] = {0, 0, 200};
int view_background2[3] = {0, 0, 0};

int perspective_divisions1 = 4;
int perspective_divisions2 = 4;
int ruler_type = 1;

bool selection_outline_shown = true;
bool menu_in_image_windows = true;
bool layer_view_mirrored = false;
bool navigator_zoom = true;
bool navigator_rotate = false;
bool multitouch_hand_tool = false;

bool compress_active_layer = false;
bool compress_other_layers = false;
bool compress_undo = true;
bool use_cache = true;

bool use_line_eraser = true;
bool letter_brush_repeat = true;
double max_brush_size = 400;
int brush_set_count = 10;
int spare_brush_set_count = 10;
bool vector_auto_deselect = true;

// The registry sets 0 when the processor lacks SSE2.
int simd_level = 4;

int stroke_correction_strength = 15;
int autosave_minutes = 0;
// In milliseconds this is 1000 seconds, nearly 17 minutes.
int temp_tool_switch_ms = 1000000;
AnsiString sound_folder;
int undo_command_count = 0;

}  // namespace paint
