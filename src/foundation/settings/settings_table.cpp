// The table of numbered settings, in registration order.
#include "foundation/app_globals.h"
#include "foundation/settings/setting_ids.h"
#include "foundation/settings/setting_values.h"
#include "foundation/settings/settings_registry.h"
#include "platform/core/cpu.h"
#include "platform/core/screen_size.h"

namespace paint {

namespace {

// The setting's caption from the id table: the English one when the
// interface is in English and the setting has one, else the Japanese one.
AnsiString caption(int id)
{
    // The test on the first character makes an empty English caption fall back to the Japanese
    // one; the english pointer itself must not be null. An id that is not in the table gets an
    // empty caption.
    for (const setting::named_setting& s : setting::all)
        if (s.id == id) return english_ui_flag && *s.english ? s.english : s.japanese;
    return "";
}

}  // namespace

// The numbers after an id are minimum, maximum and default, in that order. Registration stores the
// limits but does not check the default against them; read_settings does the clamping, with wider
// limits for a few ids. Captions are picked while this runs, so english_ui_flag must be set
// beforehand, and changing it later does not rename the records. Entries in fp.cfg are keyed by
// id, so moving a line here changes only the list order, not which entry belongs to which
// variable.
void c_config::register_settings()
{
    // The notebook page defaults to the size of the screen.
    const platform::screen_extent screen = platform::screen_size();
    const auto add_bool = [this](int id, bool value, bool* target) {
        return add_bool_setting(id, caption(id), value, target);
    };
    // The record is returned so that a line below can still adjust it, as the opacities do with
    // display_maximum.
    const auto add_int = [this](int id, int minimum, int maximum, int value, int* target) {
        return add_int_setting(id, caption(id), minimum, maximum, value, target);
    };
    const auto add_double = [this](int id, double minimum, double maximum, double value, double* target) {
        return add_double_setting(id, caption(id), minimum, maximum, value, target);
    };
    const auto add_string = [this](int id, const AnsiString& value, AnsiString* target) {
        return add_string_setting(id, caption(id), value, target);
    };

    // The wand settings. close_gaps and close_gap_size are registered among them but are shared
    // with the bucket, whose own group below has the same limits and defaults.
    add_bool(setting::wand_use_all_layers, true, &wand_use_all_layers);
    add_bool(setting::wand_antialias, true, &wand_antialias);
    add_bool(setting::wand_use_size, false, &wand_use_size);
    add_bool(setting::wand_contiguous, true, &wand_contiguous);
    add_bool(setting::close_gaps, false, &close_gaps);
    add_bool(setting::wand_use_selection, false, &wand_use_selection);
    add_int(setting::close_gap_size, 1, 20, 10, &close_gap_size);
    add_int(setting::wand_expand, 0, 16, 0, &wand_expand);
    add_int(setting::wand_tolerance, 0, 255, 32, &wand_tolerance);
    add_int(setting::wand_size, 1, 3600, 30, &wand_size);
    add_int(setting::wand_target, 0, 10000, 0, &wand_target);
    add_bool(setting::bucket_use_all_layers, true, &bucket_use_all_layers);
    add_bool(setting::bucket_antialias, true, &bucket_antialias);
    add_bool(setting::bucket_contiguous, true, &bucket_contiguous);
    add_bool(setting::bucket_use_size, false, &bucket_use_size);
    add_bool(setting::bucket_use_selection, false, &bucket_use_selection);
    add_int(setting::bucket_expand, 0, 16, 0, &bucket_expand);
    add_int(setting::bucket_tolerance, 0, 255, 32, &bucket_tolerance);
    add_int(setting::bucket_size, 1, 3600, 30, &bucket_size);
    add_int(setting::bucket_target, 0, 10000, 0, &bucket_target);
    // The variable keeps 0..256 while a bound control shows 0..100: 256 reads 100 and 128 reads
    // 50. Without this override the control would show the stored number.
    add_int(setting::bucket_opacity, 0, 256, 256, &bucket_opacity)->display_maximum = 100;
    add_int(setting::new_image_width, 1, 30000, 800, &new_image_width);
    add_int(setting::new_image_height, 1, 30000, 800, &new_image_height);
    add_double(setting::new_image_resolution, 1, 2400, 72, &new_image_resolution);
    add_double(setting::spare_resolution, 1, 2400, 600, &spare_resolution);
    add_double(setting::notebook_html_scale, 10, 100, 50, &notebook_html_scale);
    // The default may lie above the maximum given here, for example 2560 against 2000.
    // read_settings raises the bound to the screen size for these two ids, but the record itself
    // keeps 2000.
    add_int(setting::notebook_page_width, 10, 2000, screen.width, &notebook_page_width);
    add_int(setting::notebook_page_height, 10, 2000, screen.height, &notebook_page_height);
    // read_settings ignores the limits of these two records and accepts 5..100. With no entry in
    // fp.cfg, undo_count becomes 20 from the second one, and at exit both receive undo_count.
    add_int(setting::saved_undo_count, 5, 10, 10, &saved_undo_count);
    add_int(setting::undo_count_setting, 5, 50, 20, &undo_count_setting);
    add_bool(setting::tool_cursor_on_hidden_layer, false, &tool_cursor_on_hidden_layer);
    add_bool(setting::use_tablet_coordinates, true, &use_tablet_coordinates);
    add_bool(setting::spare_flag, false, &spare_flag);
    // The ids count from 1 and the array from 0, so spare_value1 belongs to element 0.
    add_int(setting::spare_value1, -60000, 60000, 0, &spare_values[0]);
    add_int(setting::spare_value2, -60000, 60000, 0, &spare_values[1]);
    add_int(setting::spare_value3, -60000, 60000, 0, &spare_values[2]);
    add_int(setting::spare_value4, -60000, 60000, 0, &spare_values[3]);
    add_int(setting::lasso_fill_opacity, 0, 256, 256, &lasso_fill_opacity)->display_maximum = 100;
    add_int(setting::lasso_erase_opacity, 0, 256, 256, &lasso_erase_opacity)->display_maximum = 100;
    add_bool(setting::lasso_antialias, true, &lasso_antialias);
    add_bool(setting::shape_antialias, true, &shape_antialias);
    add_bool(setting::lasso_add_mode, false, &lasso_add_mode);
    // Here the display maximum equals the registered maximum, so a control shows the stored value
    // itself: 50 reads 50.
    add_int(setting::shape_pressure, 1, 100, 50, &shape_pressure)->display_maximum = 100;
    add_bool(setting::mirror_symmetry, false, &mirror_symmetry);
    // The minimum of 1 keeps the number of copies from ever being read as 0.
    add_int(setting::rotational_symmetry, 1, 60, 1, &rotational_symmetry);
    add_bool(setting::correction_quality_enabled, false, &correction_quality_enabled);
    add_int(setting::shape_opacity, 0, 256, 256, &shape_opacity);
    add_int(setting::shape_erase_opacity, 0, 256, 256, &shape_erase_opacity)->display_maximum = 100;
    add_int(setting::swatch_columns, 8, 24, 16, &swatch_columns);
    add_int(setting::swatch_rows, 8, 24, 16, &swatch_rows);
    // For the cell size read_settings accepts up to 32, so the 24 in these two records does not
    // limit what fp.cfg may hold.
    add_int(setting::swatch_cell_width, 8, 24, 12, &swatch_cell_width);
    add_int(setting::swatch_cell_height, 8, 24, 12, &swatch_cell_height);
    add_int(setting::hsv_control_size, 120, 360, 150, &hsv_control_size);
    add_int(setting::gradation_opacity, 0, 256, 256, &gradation_opacity);
    add_int(setting::gradation_spare_opacity, 0, 256, 256, &gradation_spare_opacity);
    add_int(setting::gradation_color_index, 0, 255, 1, &gradation_color_index);
    add_int(setting::gradation_blend_index, 0, 255, 1, &gradation_blend_index);
    // Each colour is three separate settings, one per array element in the order red, green, blue.
    // They are read and clamped independently, so a malformed red entry puts only red back to its
    // default of 200.
    add_int(setting::stored_color_red, 0, 255, 200, &stored_color[0]);
    add_int(setting::stored_color_green, 0, 255, 20, &stored_color[1]);
    add_int(setting::stored_color_blue, 0, 255, 30, &stored_color[2]);
    // With no entries in fp.cfg the first view background is a dark blue (0, 0, 200) and the
    // second is black.
    add_int(setting::view_background1_red, 0, 255, 0, &view_background1[0]);
    add_int(setting::view_background1_green, 0, 255, 0, &view_background1[1]);
    add_int(setting::view_background1_blue, 0, 255, 200, &view_background1[2]);
    add_int(setting::view_background2_red, 0, 255, 0, &view_background2[0]);
    add_int(setting::view_background2_green, 0, 255, 0, &view_background2[1]);
    add_int(setting::view_background2_blue, 0, 255, 0, &view_background2[2]);
    add_int(setting::perspective_divisions1, 1, 100, 4, &perspective_divisions1);
    add_int(setting::perspective_divisions2, 1, 100, 4, &perspective_divisions2);
    add_bool(setting::hsv_control_inverted, false, &hsv_control_inverted);
    add_int(setting::ruler_type, 0, 255, 1, &ruler_type);
    add_bool(setting::selection_outline_shown, true, &selection_outline_shown);
    add_bool(setting::menu_in_image_windows, true, &menu_in_image_windows);
    add_bool(setting::layer_view_mirrored, false, &layer_view_mirrored);
    add_bool(setting::navigator_zoom, true, &navigator_zoom);
    add_bool(setting::navigator_rotate, false, &navigator_rotate);
    add_bool(setting::multitouch_hand_tool, false, &multitouch_hand_tool);
    add_bool(setting::compress_active_layer, false, &compress_active_layer);
    add_bool(setting::compress_other_layers, false, &compress_other_layers);
    add_bool(setting::compress_undo, true, &compress_undo);
    add_bool(setting::use_line_eraser, true, &use_line_eraser);
    add_bool(setting::letter_brush_repeat, true, &letter_brush_repeat);
    // The default is also the minimum, so a smaller entry such as 100 is raised to 400.
    add_double(setting::max_brush_size, 400, 800, 400, &max_brush_size);
    add_bool(setting::use_cache, true, &use_cache);
    // An entry of up to 30 is accepted for this id when reading; the spare count below keeps its
    // limit of 20.
    add_int(setting::brush_set_count, 10, 20, 10, &brush_set_count);
    add_int(setting::spare_brush_set_count, 10, 20, 10, &spare_brush_set_count);
    add_bool(setting::vector_auto_deselect, true, &vector_auto_deselect);
    // The processor check only chooses the default: 4, the level from which the SSE2 kernels run,
    // or 0 without SSE2. An entry in fp.cfg takes precedence over it, and since write_settings
    // stores every setting, a saved file holds the level from then on.
    add_int(setting::simd_level, 0, 10, sse2_available() ? 4 : 0, &simd_level);
    add_int(setting::hsv_picker_style, 0, 1, 1, &hsv_picker_style);
    add_int(setting::stroke_correction_strength, 0, 20, 15, &stroke_correction_strength);
    add_int(setting::autosave_minutes, 0, 60, 0, &autosave_minutes);
    // The default is the maximum, and that same number means "never", so raising the limit would
    // separate the two.
    add_int(setting::temp_tool_switch_ms, 0, 1000000, 1000000, &temp_tool_switch_ms);
    add_string(setting::sound_folder, "", &sound_folder);
    // A running counter rather than a preference. The limit leaves room below the largest int,
    // 2147483647, and a larger stored count is cut to 1000000000 at the next read.
    add_int(setting::undo_command_count, 0, 1000000000, 0, &undo_command_count);
}

}  // namespace paint
