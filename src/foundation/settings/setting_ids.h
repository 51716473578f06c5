// Every numbered setting, named once, in the order the registry registers
// them. fp.cfg stores a setting under "n" followed by its identifier, and
// scripts and tool options reach settings by identifier, so a value never
// changes. The caption is the setting's name in the interface: the English
// one when the interface is in English and there is one, else the Japanese
// one; many settings have none.
#pragma once

// X(name, identifier, English caption, Japanese caption)
#define FP_SETTING_IDS(X) \
    X(wand_use_all_layers, 10101, "use all layer", "すべてのﾚｲﾔｰを使用") \
    X(wand_antialias, 10102, "aa", "ｱﾝﾁｴｲﾘｱｽ") \
    X(wand_use_size, 10106, "use size", "サイズ指定") \
    X(wand_contiguous, 10107, "contiguous", "隣接") \
    X(close_gaps, 10109, "", "隙間を閉じる") \
    X(wand_use_selection, 10111, "", "選択範囲を使用") \
    X(close_gap_size, 10110, "", "隙間を閉じる") \
    X(wand_expand, 10103, "expand", "拡張") \
    X(wand_tolerance, 10104, "tolerance", "色の範囲") \
    X(wand_size, 10105, "size", "サイズ") \
    X(wand_target, 10112, "target", "ターゲット") \
    X(bucket_use_all_layers, 10201, "use all layer", "すべてのﾚｲﾔｰを使用") \
    X(bucket_antialias, 10202, "aa", "ｱﾝﾁｴｲﾘｱｽ") \
    X(bucket_contiguous, 10206, "contiguous", "隣接") \
    X(bucket_use_size, 10208, "use size", "サイズ指定") \
    X(bucket_use_selection, 10210, "use select", "選択範囲を使用") \
    X(bucket_expand, 10203, "expand", "拡張") \
    X(bucket_tolerance, 10204, "tolerance", "色の範囲") \
    X(bucket_size, 10207, "size", "サイズ") \
    X(bucket_target, 10211, "target", "ターゲット") \
    X(bucket_opacity, 10205, "opacity", "不透明度") \
    X(new_image_width, 20001, "", "幅") \
    X(new_image_height, 20002, "", "高さ") \
    X(new_image_resolution, 20003, "", "解像度") \
    X(spare_resolution, 20004, "", "解像度") \
    X(notebook_html_scale, 30409, "", "html保存倍率") \
    X(notebook_page_width, 30410, "width", "幅") \
    X(notebook_page_height, 30411, "height", "高さ") \
    X(saved_undo_count, 30002, "", "取り消し回数") \
    X(undo_count_setting, 30003, "", "取り消し回数") \
    X(tool_cursor_on_hidden_layer, 30004, "", "") \
    X(use_tablet_coordinates, 30005, "", "") \
    X(spare_flag, 30010, "", "") \
    X(spare_value1, 30011, "", "") \
    X(spare_value2, 30012, "", "") \
    X(spare_value3, 30013, "", "") \
    X(spare_value4, 30014, "", "") \
    X(lasso_fill_opacity, 10301, "fill opacity", "塗りつぶし 濃度") \
    X(lasso_erase_opacity, 10302, "erase opacity", "削除 濃度") \
    X(lasso_antialias, 10303, "aa", "ｱﾝﾁｴｲﾘｱｽ") \
    X(shape_antialias, 10602, "aa", "ｱﾝﾁｴｲﾘｱｽ") \
    X(lasso_add_mode, 10305, "add", "追加") \
    X(shape_pressure, 10501, "shape prs", "図形 筆圧") \
    X(mirror_symmetry, 10502, "symmetry", "左右対称") \
    X(rotational_symmetry, 10503, "rot symmetry", "回転対称") \
    X(correction_quality_enabled, 10504, "", "") \
    X(shape_opacity, 10601, "opacity", "不透明度") \
    X(shape_erase_opacity, 10605, "erase opacity", "削除 濃度") \
    X(swatch_columns, 30301, "", "") \
    X(swatch_rows, 30302, "", "") \
    X(swatch_cell_width, 30303, "", "") \
    X(swatch_cell_height, 30304, "", "") \
    X(hsv_control_size, 30305, "", "") \
    X(gradation_opacity, 10701, "opacity", "不透明度") \
    X(gradation_spare_opacity, 10702, "", "") \
    X(gradation_color_index, 10703, "", "") \
    X(gradation_blend_index, 10704, "", "") \
    X(stored_color_red, 30404, "", "") \
    X(stored_color_green, 30405, "", "") \
    X(stored_color_blue, 30406, "", "") \
    X(view_background1_red, 30412, "", "") \
    X(view_background1_green, 30413, "", "") \
    X(view_background1_blue, 30414, "", "") \
    X(view_background2_red, 30415, "", "") \
    X(view_background2_green, 30416, "", "") \
    X(view_background2_blue, 30417, "", "") \
    X(perspective_divisions1, 30502, "", "分割1") \
    X(perspective_divisions2, 30503, "", "分割2") \
    X(hsv_control_inverted, 30480, "", "") \
    X(ruler_type, 30501, "", "") \
    X(selection_outline_shown, 30403, "", "") \
    X(menu_in_image_windows, 30580, "", "") \
    X(layer_view_mirrored, 30581, "", "") \
    X(navigator_zoom, 30570, "", "") \
    X(navigator_rotate, 30571, "", "") \
    X(multitouch_hand_tool, 30550, "", "マルチタッチ風てのひらツール") \
    X(compress_active_layer, 30531, "", "圧縮 ｱｸﾃｨﾌﾞﾚｲﾔｰ") \
    X(compress_other_layers, 30530, "", "圧縮 ﾚｲﾔｰ") \
    X(compress_undo, 30532, "", "圧縮 Undo") \
    X(use_line_eraser, 30560, "", "線消しゴム") \
    X(letter_brush_repeat, 30510, "", "繰り返し") \
    X(max_brush_size, 30520, "", "最大ブラシサイズ(要再起動効)") \
    X(use_cache, 30407, "", "") \
    X(brush_set_count, 30540, "", "") \
    X(spare_brush_set_count, 30541, "", "") \
    X(vector_auto_deselect, 30590, "", "ベクター　自動選択解除") \
    X(simd_level, 30600, "", "") \
    X(hsv_picker_style, 30306, "", "") \
    X(stroke_correction_strength, 30612, "", "補正S") \
    X(autosave_minutes, 30610, "", "自動保存") \
    X(temp_tool_switch_ms, 30613, "", "ツール切り替え") \
    X(sound_folder, 30440, "", "wav dir") \
    X(undo_command_count, 30430, "", "アンドゥ回数")


// The numbered entries that the program reads and writes itself, outside
// the registry, under the same "n" + identifier keys: the tool selected at
// exit, each fill tool's pattern, the eyedropper's target, the view's display
// options, the tools' modes and the folded sections of the brush panel.
// X(name, identifier)
#define FP_DIRECT_SETTING_IDS(X) \
    X(selected_tool, 10001) \
    X(wand_pattern, 10108) \
    X(bucket_pattern, 10209) \
    X(lasso_pattern, 10304) \
    X(eyedropper_target, 10401) \
    X(shape_pattern, 10604) \
    X(view_smooth, 30006) \
    X(view_supersample, 30007) \
    X(view_refine, 30008) \
    X(brush_texture_section, 30102) \
    X(brush_mix_section, 30103) \
    X(brush_pressure_section, 30104) \
    X(brush_rotation_section, 30105) \
    X(brush_lattice_section, 30106) \
    X(brush_sub_mode, 30201) \
    X(lasso_mode, 30202) \
    X(shape_mode, 30203) \
    X(vector_mode, 30204) \
    X(gradation_mode, 30205)

namespace setting {

#define FP_SETTING_CONSTANT(name, id, english, japanese) inline constexpr int name = id;
FP_SETTING_IDS(FP_SETTING_CONSTANT)
#undef FP_SETTING_CONSTANT
#define FP_DIRECT_SETTING_CONSTANT(name, id) inline constexpr int name = id;
FP_DIRECT_SETTING_IDS(FP_DIRECT_SETTING_CONSTANT)
#undef FP_DIRECT_SETTING_CONSTANT

// One row per setting, in registration order.
struct named_setting {
    int id;
    const char* name;
    const char* english;  // empty where the caption is the same in both languages
    const char* japanese;
};

#define FP_SETTING_ROW(name, id, english, japanese) named_setting{id, #name, english, japanese},
inline constexpr named_setting all[] = {FP_SETTING_IDS(FP_SETTING_ROW)};
#undef FP_SETTING_ROW

// One row per entry outside the registry (no captions).
#define FP_DIRECT_SETTING_ROW(name, id) named_setting{id, #name, "", ""},
inline constexpr named_setting direct[] = {FP_DIRECT_SETTING_IDS(FP_DIRECT_SETTING_ROW)};
#undef FP_DIRECT_SETTING_ROW

}  // namespace setting
