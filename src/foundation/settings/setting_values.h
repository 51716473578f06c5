// The program variables that numbered settings are bound to. The settings
// registry loads them from fp.cfg and writes them back; the code that uses a
// setting reads its variable here. They start at the registered defaults
// (the registry sets them again when it registers the settings); the
// numbered comment is the setting's identifier, its key in fp.cfg being
// "n" followed by it.
#pragma once

#include "platform/core/ansi_string.h"

namespace paint {

// The undo count in effect: 10 until the registry loads, then setting 30003;
// the preferences change it (5 to 100) and the registry writes it back into
// settings 30002 and 30003 at exit.
extern int undo_count;

// Magic wand.
extern bool wand_use_all_layers;      // 10101
extern bool wand_antialias;           // 10102
extern bool wand_use_size;            // 10106
extern bool wand_contiguous;          // 10107
extern bool wand_use_selection;       // 10111
extern int wand_expand;               // 10103, pixels
extern int wand_tolerance;            // 10104
extern int wand_size;                 // 10105
extern int wand_target;               // 10112

// Magic wand and bucket.
extern bool close_gaps;               // 10109
extern int close_gap_size;            // 10110

// Bucket.
extern bool bucket_use_all_layers;    // 10201
extern bool bucket_antialias;         // 10202
extern bool bucket_contiguous;        // 10206
extern bool bucket_use_size;          // 10208
extern bool bucket_use_selection;     // 10210
extern int bucket_expand;             // 10203, pixels
extern int bucket_tolerance;          // 10204
extern int bucket_size;               // 10207
extern int bucket_target;             // 10211
extern int bucket_opacity;            // 10205, 0..256

// New image.
extern int new_image_width;           // 20001
extern int new_image_height;          // 20002
extern double new_image_resolution;   // 20003, dpi
extern double spare_resolution;       // 20004, stored only

// Notebook.
extern double notebook_html_scale;    // 30409, percent of the saved HTML page images
extern int notebook_page_width;       // 30410, the screen width by default
extern int notebook_page_height;      // 30411, the screen height by default

// Undo count settings (see undo_count).
extern int saved_undo_count;          // 30002, receives undo_count at exit; read by nothing else
extern int undo_count_setting;        // 30003

// Views and input.
extern bool tool_cursor_on_hidden_layer;  // 30004: off shows the no-entry cursor for layer-changing tools on a hidden layer
extern bool use_tablet_coordinates;   // 30005
extern bool spare_flag;               // 30010, stored only
extern int spare_values[4];           // 30011..30014, stored only

// Lasso.
extern int lasso_fill_opacity;        // 10301, 0..256
extern int lasso_erase_opacity;       // 10302, 0..256
extern bool lasso_antialias;          // 10303
extern bool lasso_add_mode;           // 10305

// Shapes and curves, symmetry.
extern bool shape_antialias;          // 10602
extern int shape_pressure;            // 10501, 1..100
extern bool mirror_symmetry;          // 10502
extern int rotational_symmetry;       // 10503, number of copies
extern bool correction_quality_enabled;  // 10504: the stroke correction's quality; off passes quality 0
extern int shape_opacity;             // 10601, 0..256
extern int shape_erase_opacity;       // 10605, 0..256

// Colour window.
extern int swatch_columns;            // 30301
extern int swatch_rows;               // 30302
extern int swatch_cell_width;         // 30303
extern int swatch_cell_height;        // 30304
extern int hsv_control_size;          // 30305
extern int hsv_picker_style;          // 30306
extern bool hsv_control_inverted;     // 30480

// Gradation.
extern int gradation_opacity;         // 10701, 0..256
extern int gradation_spare_opacity;   // 10702, stored only
extern int gradation_color_index;     // 10703, index in the gradation colour list
extern int gradation_blend_index;     // 10704, index in the gradation blend-mode list

// Colours.
extern int stored_color[3];           // 30404..30406: red, green, blue of a drawing colour the colour panel can set
extern int view_background1[3];       // 30412..30414: red, green, blue of the first view background
extern int view_background2[3];       // 30415..30417: red, green, blue of the second view background

// Rulers.
extern int perspective_divisions1;    // 30502
extern int perspective_divisions2;    // 30503
extern int ruler_type;                // 30501

// Windows and panels.
extern bool selection_outline_shown;  // 30403
extern bool menu_in_image_windows;    // 30580: image windows carry the main menu; image window 0 opens at start
extern bool layer_view_mirrored;      // 30581
extern bool navigator_zoom;           // 30570
extern bool navigator_rotate;         // 30571
extern bool multitouch_hand_tool;     // 30550

// Memory.
extern bool compress_active_layer;    // 30531
extern bool compress_other_layers;    // 30530
extern bool compress_undo;            // 30532: pack undo data in idle time
extern bool use_cache;                // 30407, read by nothing else

// Brushes.
extern bool use_line_eraser;          // 30560: the line eraser on the Shift key
extern bool letter_brush_repeat;      // 30510
extern double max_brush_size;         // 30520, applies after a restart
extern int brush_set_count;           // 30540, applies after a restart
extern int spare_brush_set_count;     // 30541, stored only
extern bool vector_auto_deselect;     // 30590

// 30600: pixel kernel level; SSE2 kernels run when it is 4 or more.
extern int simd_level;

// Input and application.
extern int stroke_correction_strength;  // 30612
extern int autosave_minutes;          // 30610, 0 = off
extern int temp_tool_switch_ms;       // 30613, 1000000 = never
extern AnsiString sound_folder;       // 30440, below the program folder; empty = no sounds
extern int undo_command_count;        // 30430, undo commands performed so far

}  // namespace paint
