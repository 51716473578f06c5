// The program variables that numbered settings are bound to. The settings
// registry loads them from fp.cfg and writes them back; the code that uses a
// setting reads its variable here. They start at the registered defaults
// (the registry sets them again when it registers the settings). A
// variable's setting has the variable's name in setting_ids.h
// (setting::wand_size for wand_size; the colour arrays' elements add _red,
// _green and _blue, the spare values 1 to 4).
#pragma once

#include "platform/core/ansi_string.h"

namespace paint {

// The undo count in effect: 10 until the registry loads, then setting
// undo_count_setting; the preferences change it (5 to 100) and the registry
// writes it back into saved_undo_count and undo_count_setting at exit.
extern int undo_count;

// Magic wand.
extern bool wand_use_all_layers;
extern bool wand_antialias;
extern bool wand_use_size;
extern bool wand_contiguous;
extern bool wand_use_selection;
extern int wand_expand;               // pixels
extern int wand_tolerance;
extern int wand_size;
extern int wand_target;

// Magic wand and bucket.
extern bool close_gaps;
extern int close_gap_size;

// Bucket.
extern bool bucket_use_all_layers;
extern bool bucket_antialias;
extern bool bucket_contiguous;
extern bool bucket_use_size;
extern bool bucket_use_selection;
extern int bucket_expand;             // pixels
extern int bucket_tolerance;
extern int bucket_size;
extern int bucket_target;
extern int bucket_opacity;            // 0..256

// New image.
extern int new_image_width;
extern int new_image_height;
extern double new_image_resolution;   // dpi
extern double spare_resolution;       // stored only

// Notebook.
extern double notebook_html_scale;    // percent of the saved HTML page images
extern int notebook_page_width;       // the screen width by default
extern int notebook_page_height;      // the screen height by default

// Undo count settings (see undo_count).
extern int saved_undo_count;          // receives undo_count at exit; read by nothing else
extern int undo_count_setting;

// Views and input.
extern bool tool_cursor_on_hidden_layer;  // off shows the no-entry cursor for layer-changing tools on a hidden layer
extern bool use_tablet_coordinates;
extern bool spare_flag;               // stored only
extern int spare_values[4];           // stored only

// Lasso.
extern int lasso_fill_opacity;        // 0..256
extern int lasso_erase_opacity;       // 0..256
extern bool lasso_antialias;
extern bool lasso_add_mode;

// Shapes and curves, symmetry.
extern bool shape_antialias;
extern int shape_pressure;            // 1..100
extern bool mirror_symmetry;
extern int rotational_symmetry;       // number of copies
extern bool correction_quality_enabled;  // the stroke correction's quality; off passes quality 0
extern int shape_opacity;             // 0..256
extern int shape_erase_opacity;       // 0..256

// Colour window.
extern int swatch_columns;
extern int swatch_rows;
extern int swatch_cell_width;
extern int swatch_cell_height;
extern int hsv_control_size;
extern int hsv_picker_style;
extern bool hsv_control_inverted;

// Gradation.
extern int gradation_opacity;         // 0..256
extern int gradation_spare_opacity;   // stored only
extern int gradation_color_index;     // index in the gradation colour list
extern int gradation_blend_index;     // index in the gradation blend-mode list

// Colours.
extern int stored_color[3];           // red, green, blue of a drawing colour the colour panel can set
extern int view_background1[3];       // red, green, blue of the first view background
extern int view_background2[3];       // red, green, blue of the second view background

// Rulers.
extern int perspective_divisions1;
extern int perspective_divisions2;
extern int ruler_type;

// Windows and panels.
extern bool selection_outline_shown;
extern bool menu_in_image_windows;    // image windows carry the main menu; image window 0 opens at start
extern bool layer_view_mirrored;
extern bool navigator_zoom;
extern bool navigator_rotate;
extern bool multitouch_hand_tool;

// Memory.
extern bool compress_active_layer;
extern bool compress_other_layers;
extern bool compress_undo;            // pack undo data in idle time
extern bool use_cache;                // read by nothing else

// Brushes.
extern bool use_line_eraser;          // the line eraser on the Shift key
extern bool letter_brush_repeat;
extern double max_brush_size;         // applies after a restart
extern int brush_set_count;           // applies after a restart
extern int spare_brush_set_count;     // stored only
extern bool vector_auto_deselect;

// The pixel kernel level; SSE2 kernels run when it is 4 or more.
extern int simd_level;

// Input and application.
extern int stroke_correction_strength;
extern int autosave_minutes;          // 0 = off
extern int temp_tool_switch_ms;       // 1000000 = never
extern AnsiString sound_folder;       // below the program folder; empty = no sounds
extern int undo_command_count;        // undo commands performed so far

}  // namespace paint
