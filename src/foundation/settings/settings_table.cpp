// The table of numbered settings, in registration order.
#include "foundation/app_globals.h"
#include "foundation/settings/setting_values.h"
#include "foundation/settings/settings_registry.h"
#include "platform/core/cpu.h"
#include "platform/core/screen_size.h"

namespace paint {

namespace {

// The English name when the interface is in English, else the Japanese one.
AnsiString name(const char* english, const char* japanese) { return english_ui_flag ? english : japanese; }

}  // namespace

void c_config::register_settings()
{
    // The notebook page defaults to the size of the screen.
    const platform::screen_extent screen = platform::screen_size();

    add_bool_setting(10101, name("use all layer", "すべてのﾚｲﾔｰを使用"), true, &wand_use_all_layers);
    add_bool_setting(10102, name("aa", "ｱﾝﾁｴｲﾘｱｽ"), true, &wand_antialias);
    add_bool_setting(10106, name("use size", "サイズ指定"), false, &wand_use_size);
    add_bool_setting(10107, name("contiguous", "隣接"), true, &wand_contiguous);
    add_bool_setting(10109, "隙間を閉じる", false, &close_gaps);
    add_bool_setting(10111, "選択範囲を使用", false, &wand_use_selection);
    add_int_setting(10110, "隙間を閉じる", 1, 20, 10, &close_gap_size);
    add_int_setting(10103, name("expand", "拡張"), 0, 16, 0, &wand_expand);
    add_int_setting(10104, name("tolerance", "色の範囲"), 0, 255, 32, &wand_tolerance);
    add_int_setting(10105, name("size", "サイズ"), 1, 3600, 30, &wand_size);
    add_int_setting(10112, name("target", "ターゲット"), 0, 10000, 0, &wand_target);
    add_bool_setting(10201, name("use all layer", "すべてのﾚｲﾔｰを使用"), true, &bucket_use_all_layers);
    add_bool_setting(10202, name("aa", "ｱﾝﾁｴｲﾘｱｽ"), true, &bucket_antialias);
    add_bool_setting(10206, name("contiguous", "隣接"), true, &bucket_contiguous);
    add_bool_setting(10208, name("use size", "サイズ指定"), false, &bucket_use_size);
    add_bool_setting(10210, name("use select", "選択範囲を使用"), false, &bucket_use_selection);
    add_int_setting(10203, name("expand", "拡張"), 0, 16, 0, &bucket_expand);
    add_int_setting(10204, name("tolerance", "色の範囲"), 0, 255, 32, &bucket_tolerance);
    add_int_setting(10207, name("size", "サイズ"), 1, 3600, 30, &bucket_size);
    add_int_setting(10211, name("target", "ターゲット"), 0, 10000, 0, &bucket_target);
    add_int_setting(10205, name("opacity", "不透明度"), 0, 256, 256, &bucket_opacity)->display_maximum = 100;
    add_int_setting(20001, "幅", 1, 30000, 800, &new_image_width);
    add_int_setting(20002, "高さ", 1, 30000, 800, &new_image_height);
    add_double_setting(20003, "解像度", 1, 2400, 72, &new_image_resolution);
    add_double_setting(20004, "解像度", 1, 2400, 600, &spare_resolution);
    add_double_setting(30409, "html保存倍率", 10, 100, 50, &notebook_html_scale);
    add_int_setting(30410, name("width", "幅"), 10, 2000, screen.width, &notebook_page_width);
    add_int_setting(30411, name("height", "高さ"), 10, 2000, screen.height, &notebook_page_height);
    add_int_setting(30002, "取り消し回数", 5, 10, 10, &saved_undo_count);
    add_int_setting(30003, "取り消し回数", 5, 50, 20, &undo_count_setting);
    add_bool_setting(30004, "", false, &tool_cursor_on_hidden_layer);
    add_bool_setting(30005, "", true, &use_tablet_coordinates);
    add_bool_setting(30010, "", false, &spare_flag);
    for (int i = 0; i < 4; ++i)
        add_int_setting(30011 + i, "", -60000, 60000, 0, &spare_values[i]);
    add_int_setting(10301, name("fill opacity", "塗りつぶし 濃度"), 0, 256, 256, &lasso_fill_opacity)->display_maximum = 100;
    add_int_setting(10302, name("erase opacity", "削除 濃度"), 0, 256, 256, &lasso_erase_opacity)->display_maximum = 100;
    add_bool_setting(10303, name("aa", "ｱﾝﾁｴｲﾘｱｽ"), true, &lasso_antialias);
    add_bool_setting(10602, name("aa", "ｱﾝﾁｴｲﾘｱｽ"), true, &shape_antialias);
    add_bool_setting(10305, name("add", "追加"), false, &lasso_add_mode);
    add_int_setting(10501, name("shape prs", "図形 筆圧"), 1, 100, 50, &shape_pressure)->display_maximum = 100;
    add_bool_setting(10502, name("symmetry", "左右対称"), false, &mirror_symmetry);
    add_int_setting(10503, name("rot symmetry", "回転対称"), 1, 60, 1, &rotational_symmetry);
    add_bool_setting(10504, "", false, &correction_quality_enabled);
    add_int_setting(10601, name("opacity", "不透明度"), 0, 256, 256, &shape_opacity);
    add_int_setting(10605, name("erase opacity", "削除 濃度"), 0, 256, 256, &shape_erase_opacity)->display_maximum = 100;
    add_int_setting(30301, "", 8, 24, 16, &swatch_columns);
    add_int_setting(30302, "", 8, 24, 16, &swatch_rows);
    add_int_setting(30303, "", 8, 24, 12, &swatch_cell_width);
    add_int_setting(30304, "", 8, 24, 12, &swatch_cell_height);
    add_int_setting(30305, "", 120, 360, 150, &hsv_control_size);
    add_int_setting(10701, name("opacity", "不透明度"), 0, 256, 256, &gradation_opacity);
    add_int_setting(10702, "", 0, 256, 256, &gradation_spare_opacity);
    add_int_setting(10703, "", 0, 255, 1, &gradation_color_index);
    add_int_setting(10704, "", 0, 255, 1, &gradation_blend_index);
    add_int_setting(30404, "", 0, 255, 200, &stored_color[0]);
    add_int_setting(30405, "", 0, 255, 20, &stored_color[1]);
    add_int_setting(30406, "", 0, 255, 30, &stored_color[2]);
    add_int_setting(30412, "", 0, 255, 0, &view_background1[0]);
    add_int_setting(30413, "", 0, 255, 0, &view_background1[1]);
    add_int_setting(30414, "", 0, 255, 200, &view_background1[2]);
    for (int i = 0; i < 3; ++i)
        add_int_setting(30415 + i, "", 0, 255, 0, &view_background2[i]);
    add_int_setting(30502, "分割1", 1, 100, 4, &perspective_divisions1);
    add_int_setting(30503, "分割2", 1, 100, 4, &perspective_divisions2);
    add_bool_setting(30480, "", false, &hsv_control_inverted);
    add_int_setting(30501, "", 0, 255, 1, &ruler_type);
    add_bool_setting(30403, "", true, &selection_outline_shown);
    add_bool_setting(30580, "", true, &menu_in_image_windows);
    add_bool_setting(30581, "", false, &layer_view_mirrored);
    add_bool_setting(30570, "", true, &navigator_zoom);
    add_bool_setting(30571, "", false, &navigator_rotate);
    add_bool_setting(30550, "マルチタッチ風てのひらツール", false, &multitouch_hand_tool);
    add_bool_setting(30531, "圧縮 ｱｸﾃｨﾌﾞﾚｲﾔｰ", false, &compress_active_layer);
    add_bool_setting(30530, "圧縮 ﾚｲﾔｰ", false, &compress_other_layers);
    add_bool_setting(30532, "圧縮 Undo", true, &compress_undo);
    add_bool_setting(30560, "線消しゴム", true, &use_line_eraser);
    add_bool_setting(30510, "繰り返し", true, &letter_brush_repeat);
    add_double_setting(30520, "最大ブラシサイズ(要再起動効)", 400, 800, 400, &max_brush_size);
    add_bool_setting(30407, "", true, &use_cache);
    add_int_setting(30540, "", 10, 20, 10, &brush_set_count);
    add_int_setting(30541, "", 10, 20, 10, &spare_brush_set_count);
    add_bool_setting(30590, "ベクター　自動選択解除", true, &vector_auto_deselect);
    add_int_setting(30600, "", 0, 10, sse2_available() ? 4 : 0, &simd_level);
    add_int_setting(30306, "", 0, 1, 1, &hsv_picker_style);
    add_int_setting(30612, "補正S", 0, 20, 15, &stroke_correction_strength);
    add_int_setting(30610, "自動保存", 0, 60, 0, &autosave_minutes);
    add_int_setting(30613, "ツール切り替え", 0, 1000000, 1000000, &temp_tool_switch_ms);
    add_string_setting(30440, "wav dir", "", &sound_folder);
    add_int_setting(30430, "アンドゥ回数", 0, 1000000000, 0, &undo_command_count);
}

}  // namespace paint
