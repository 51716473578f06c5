// Every command identifier, named once. The value is what menus, the command
// table, key.txt, scripts and plug-ins store (scripts and plug-ins see it
// less 0x8000), so a value never changes; the caption is the command's row
// in the command table, else its menu item, where it has one. Commands are
// grouped by their high byte, which decides who executes them.
#pragma once

// X(name, identifier, caption)
#define FP_COMMAND_IDS(X) \
    /* file and notebook pages */ \
    X(new_image, 0x8201, "新規作成...") \
    X(open, 0x8202, "開く...") \
    X(save, 0x8203, "保存") \
    X(save_as, 0x8204, "名前を付けて保存...") \
    X(new_image_from_preset, 0x8205, "") \
    X(save_web_as, 0x8206, "web用に保存...") \
    X(duplicate_picture, 0x8207, "") \
    X(close, 0x8208, "閉じる") \
    X(recent_file, 0x8210, "") \
    X(preferences, 0x8211, "環境設定") \
    X(next_page, 0x8212, "次のページ") \
    X(prev_page, 0x8213, "前のページ") \
    X(save_from_help_menu, 0x8214, "保存") \
    X(exit, 0x8220, "終了(&X)") \
    /* edit */ \
    X(undo, 0x8301, "取り消し") \
    X(redo, 0x8302, "やり直し") \
    X(clear_undo, 0x8303, "メモリ開放 Undo") \
    X(fill, 0x830A, "塗りつぶし") \
    X(copy, 0x8311, "コピー") \
    X(cut, 0x8312, "切り取り") \
    X(paste, 0x8313, "貼り付け") \
    X(erase, 0x8314, "消去") \
    X(move_layer_up, 0x8316, "") \
    X(move_layer_down, 0x8317, "") \
    X(move_layer_left, 0x8318, "") \
    X(move_layer_right, 0x8319, "") \
    X(transform, 0x8324, "変形 拡大縮小回転") \
    X(paste_with_alpha, 0x8325, "貼り付け 透明度付き") \
    X(copy_with_alpha, 0x8326, "コピー 透明度付き") \
    /* image */ \
    X(canvas_size, 0x8401, "キャンバスサイズ(&C)...") \
    X(tone_curve, 0x8402, "色調補正 トーンカーブ") \
    X(tone_curve_hsv, 0x8403, "色調補正 トーンカーブ HSV") \
    X(crop_to_selection, 0x8404, "選択範囲でキャンバスをトリミング") \
    /* layer */ \
    X(new_layer, 0x8501, "新規レイヤー") \
    X(duplicate_layer, 0x8502, "レイヤーを複製") \
    X(delete_layer, 0x8503, "ﾚｲﾔｰを削除(&L)") \
    X(merge_down, 0x8504, "下のレイヤーと結合") \
    X(new_stroke_layer, 0x8505, "新規ﾍﾞｸﾀﾚｲﾔｰ(仮置き)") \
    X(new_vector_layer, 0x8507, "新規ﾍﾞｸﾀﾚｲﾔｰ(test)") \
    X(clear_layer, 0x850A, "レイヤー消去") \
    X(extract_line, 0x8510, "線画抽出") \
    X(mirror_layer_horizontally, 0x8511, "左右反転") \
    X(mirror_layer_vertically, 0x8512, "上下反転") \
    X(new_layer_1bit, 0x8513, "新規レイヤー(1bit)") \
    X(new_layer_8bit, 0x8514, "新規レイヤー(8bit)") \
    X(change_layer_color, 0x8516, "レイヤー色変更") \
    X(duplicate_folder, 0x8517, "フォルダを複製") \
    X(duplicate_folder_visible_only, 0x8518, "フォルダを複製(表示レイヤーのみ)") \
    X(clip_to_layer_below, 0x8520, "下のレイヤーとグループ化") \
    X(release_clipping, 0x8521, "グループ解除") \
    X(layer_visible, 0x8530, "") \
    X(layer_move, 0x8531, "") \
    X(layer_clipping, 0x8532, "") \
    X(layer_protect, 0x8533, "") \
    X(layer_opacity, 0x8534, "") \
    X(layer_blend, 0x8535, "") \
    X(layer_rename, 0x8536, "") \
    X(save_layer, 0x8537, "ﾚｲﾔｰを保存...") \
    X(show_current_layer_only, 0x8538, "現在のレイヤーのみ表示") \
    X(new_folder, 0x8539, "新規ｸﾞﾙｰﾌﾟ") \
    X(load_vector_layer, 0x8540, "ﾍﾞｸﾀｰﾚｲﾔ読み込み...") \
    X(save_vector_layer, 0x8541, "ﾍﾞｸﾀｰﾚｲﾔ保存...") \
    X(layer_below, 0x8550, "下のレイヤー") \
    X(layer_above, 0x8551, "上のレイヤー") \
    X(dry_layer, 0x8552, "乾燥") \
    X(paint_layer_mask, 0x8570, "編集 レイヤーマスク") \
    /* selection and alpha channels */ \
    X(select_all, 0x8601, "すべて選択") \
    X(deselect, 0x8602, "選択解除") \
    X(invert_selection, 0x8603, "選択範囲を反転") \
    X(expand_selection, 0x8610, "選択範囲を拡張") \
    X(contract_selection, 0x8611, "選択範囲を縮小") \
    X(layer_alpha_to_selection, 0x8612, "") \
    X(show_selection, 0x8613, "選択範囲表示") \
    X(channel_to_selection, 0x8614, "") \
    X(selection_to_channel, 0x8615, "") \
    X(new_channel, 0x8616, "") \
    X(delete_channel, 0x8617, "") \
    X(channel_rename, 0x8618, "") \
    X(listed_channel_to_selection, 0x8619, "") \
    X(add_channel_to_selection, 0x8620, "") \
    X(add_selection_to_channel, 0x8621, "") \
    X(expand_selection_1px, 0x8630, "選択範囲を拡張1pixel") \
    X(contract_selection_1px, 0x8631, "選択範囲を縮小1pixel") \
    /* paths */ \
    X(new_path, 0x8701, "") \
    X(delete_path, 0x8702, "") \
    X(stroke_path, 0x8703, "") \
    X(fill_path, 0x8704, "") \
    /* brush presets */ \
    X(sample_brush_weak_correction, 0x8901, "サンプル フボペン4 補正弱") \
    X(sample_brush, 0x8902, "サンプル フボペン4") \
    /* view */ \
    X(new_view, 0x8B01, "新規ﾋﾞｭｰ(&V)") \
    X(new_mirrored_view, 0x8B02, "左右反転ﾋﾞｭｰ") \
    X(new_tab, 0x8B03, "新規タブ") \
    X(new_view_without_window, 0x8B04, "") \
    X(new_tab2, 0x8B05, "新規タブ2") \
    X(reset_view, 0x8B11, "") \
    X(zoom_in, 0x8B12, "ズームイン") \
    X(zoom_out, 0x8B13, "ズームアウト") \
    X(actual_size, 0x8B14, "等倍") \
    X(fit_to_window, 0x8B15, "全体表示") \
    X(fit_to_window_unrotated, 0x8B16, "全体表示 0°") \
    X(reset_rotation, 0x8B17, "回転リセット") \
    X(zoom_in_at_cursor, 0x8B18, "カーソルを中心にズームイン") \
    X(zoom_out_at_cursor, 0x8B19, "カーソルを中心にズームアウト") \
    X(mirror_view, 0x8B20, "左右反転") \
    X(mirror_view_vertically, 0x8B21, "上下反転") \
    X(view_antialias, 0x8B22, "キャンバス アンチエイリアス ON/OFF") \
    X(next_view, 0x8B23, "次のビュー") \
    X(ruler, 0x8B24, "定規") \
    X(ruler_change_axis, 0x8B25, "定規 軸変更") \
    X(high_quality_a, 0x8B26, "キャンバス 高画質 ON/OFF") \
    X(high_quality_b, 0x8B27, "キャンバス 高画質2 ON/OFF") \
    X(mirror_view_at_cursor, 0x8B28, "カーソルを中心に左右反転") \
    X(mirror_view_vertically_at_cursor, 0x8B29, "カーソルを中心に上下反転") \
    X(scroll_left, 0x8B30, "スクロール ←") \
    X(scroll_right, 0x8B31, "スクロール →") \
    X(scroll_up, 0x8B32, "スクロール ↑") \
    X(scroll_down, 0x8B33, "スクロール ↓") \
    X(rotate_step_forward, 0x8B38, "") \
    X(rotate_step_back, 0x8B39, "") \
    X(rotate_cw, 0x8B40, "回転 CW") \
    X(rotate_ccw, 0x8B41, "回転 CCW") \
    X(rotate_large_cw, 0x8B42, "回転 大 CW") \
    X(rotate_large_ccw, 0x8B43, "回転 大 CCW") \
    X(rotate_cw_at_cursor, 0x8B44, "カーソルを中心に回転 CW") \
    X(rotate_ccw_at_cursor, 0x8B45, "カーソルを中心に回転 CCW") \
    X(rotate_large_cw_at_cursor, 0x8B46, "カーソルを中心に回転 大 CW") \
    X(rotate_large_ccw_at_cursor, 0x8B47, "カーソルを中心に回転 大 CCW") \
    X(rotate_180_at_cursor, 0x8B48, "カーソルを中心に180°回転") \
    X(rotational_symmetry, 0x8B50, "回転対称 中心") \
    X(mirror_symmetry, 0x8B51, "左右対称 軸") \
    X(rotational_symmetry_centre_at_cursor, 0x8B52, "カーソルの位置を回転対称の中心に設定") \
    X(mirror_symmetry_axis_at_cursor, 0x8B53, "カーソルの位置を左右対称の軸に設定") \
    X(load_vanishing_point1, 0x8B61, "読み込み 消失点1") \
    X(load_vanishing_point2, 0x8B62, "読み込み 消失点2") \
    X(load_vanishing_point3, 0x8B63, "読み込み 消失点3") \
    X(load_vanishing_point4, 0x8B64, "読み込み 消失点4") \
    X(load_vanishing_point5, 0x8B65, "読み込み 消失点5") \
    X(load_vanishing_point6, 0x8B66, "読み込み 消失点6") \
    X(save_vanishing_point1, 0x8B71, "保存 消失点1") \
    X(save_vanishing_point2, 0x8B72, "保存 消失点2") \
    X(save_vanishing_point3, 0x8B73, "保存 消失点3") \
    X(save_vanishing_point4, 0x8B74, "保存 消失点4") \
    X(save_vanishing_point5, 0x8B75, "保存 消失点5") \
    X(save_vanishing_point6, 0x8B76, "保存 消失点6") \
    /* tools and brush sub-modes */ \
    X(brush_tool, 0x8C01, "ブラシツール") \
    X(eraser_tool, 0x8C02, "消しゴムツール") \
    X(selection_brush_tool, 0x8C03, "選択ブラシツール") \
    X(selection_eraser_tool, 0x8C04, "選択消しゴムツール") \
    X(eyedropper_tool, 0x8C10, "スポイトツール") \
    X(bucket_tool, 0x8C20, "バケツツール") \
    X(magic_wand_tool, 0x8C21, "自動選択ツール") \
    X(lasso_tool, 0x8C22, "投げ縄ツール") \
    X(shape_tool, 0x8C23, "矩形選択ツール") \
    X(gradation_tool, 0x8C24, "グラデーションツール") \
    X(hand_tool, 0x8C30, "手のひらツール") \
    X(zoom_tool, 0x8C31, "ズームツール") \
    X(rotate_tool, 0x8C32, "回転ツール") \
    X(move_tool, 0x8C40, "移動ツール") \
    X(path_tool, 0x8C50, "") \
    X(vector_tool, 0x8C51, "") \
    X(panel_guide_tool, 0x8C60, "コマ割りガイドツール") \
    X(brush_freehand, 0x8CA1, "ブラシ フリーハンド") \
    X(brush_line, 0x8CA2, "ブラシ 直線") \
    X(brush_polyline, 0x8CA3, "ブラシ 連続直線") \
    X(brush_curve, 0x8CA4, "ブラシ 曲線") \
    X(brush_ellipse, 0x8CA5, "ブラシ 楕円") \
    X(brush_rectangle, 0x8CA6, "ブラシ 矩形") \
    X(brush_bezier, 0x8CA7, "") \
    /* tool windows, panels, layouts, pages */ \
    X(tool_window_submenu, 0x8D00, "パネル1") \
    X(brush_window, 0x8D01, "ブラシ表示切り替え") \
    X(layer_window, 0x8D02, "レイヤー表示切り替え") \
    X(color_window, 0x8D03, "色表示切り替え") \
    X(navigator_window, 0x8D04, "ナビゲーター表示切り替え") \
    X(window_nothing, 0x8D05, "") \
    X(toggle_ui, 0x8D06, "") \
    X(brush_set_window, 0x8D07, "ブラシセット表示切り替え") \
    X(tool_option_window, 0x8D08, "ﾂｰﾙｵﾌﾟｼｮﾝ") \
    X(toggle_all_tool_windows, 0x8D09, "") \
    X(custom_window1, 0x8D11, "custom1表示切り替え") \
    X(custom_window2, 0x8D12, "custom2表示切り替え") \
    X(custom_window3, 0x8D13, "custom3表示切り替え") \
    X(custom_window4, 0x8D14, "custom4表示切り替え") \
    X(vector_pressure_window, 0x8D1A, "ﾍﾞｸﾀｰ 筆圧") \
    X(panel_window1, 0x8D1B, "パネル1") \
    X(panel_window2, 0x8D1C, "パネル2") \
    X(create_custom_window, 0x8D20, "ｶｽﾀﾑ作成...") \
    X(key_window, 0x8D21, "key設定表示") \
    X(layer_view_window, 0x8D28, "ﾚｲﾔｰﾋﾞｭｰ") \
    X(mirror_layer_view, 0x8D29, "ﾚｲﾔビュー 左右反転") \
    X(save_layout_submenu, 0x8D30, "ﾚｲｱｳﾄ保存") \
    X(save_layout1, 0x8D31, "レイアウト保存1") \
    X(save_layout2, 0x8D32, "レイアウト保存2") \
    X(save_layout3, 0x8D33, "レイアウト保存3") \
    X(save_layout4, 0x8D34, "レイアウト保存4") \
    X(load_layout_submenu, 0x8D40, "ﾚｲｱｳﾄ読み込み") \
    X(load_layout1, 0x8D41, "レイアウト読み込み1") \
    X(load_layout2, 0x8D42, "レイアウト読み込み2") \
    X(load_layout3, 0x8D43, "レイアウト読み込み3") \
    X(load_layout4, 0x8D44, "レイアウト読み込み4") \
    X(tool_box_size, 0x8D60, "") \
    X(tool_box_color, 0x8D61, "") \
    X(tool_box_direction, 0x8D62, "") \
    X(panel_color_section, 0x8D70, "") \
    X(panel_brush1_section, 0x8D71, "") \
    X(panel_brush2_section, 0x8D72, "") \
    X(tab_strip, 0x8D7A, "タブ") \
    X(start_page, 0x8D80, "スタート") \
    X(layout_page, 0x8D81, "レイアウト") \
    /* help and event sounds */ \
    X(version_info, 0x8E10, "ﾊﾞｰｼﾞｮﾝ情報(&A)...") \
    X(help_nothing, 0x8E11, "") \
    X(sounds_off, 0x8E15, "") \
    X(sounds_on, 0x8E16, "") \
    /* options and brush toggles */ \
    X(brush_size_up, 0x9011, "ブラシサイズ 拡大") \
    X(brush_size_down, 0x9012, "ブラシサイズ 縮小") \
    X(hsv_picker_style, 0x9013, "hsvコントロール 切り替え") \
    X(eyedropper_back_screen, 0x9018, "スポイト 背景色 スクリーン") \
    X(eyedropper_back_layer, 0x9019, "スポイト 背景色 アクティブレイヤ") \
    X(swap_colors, 0x9021, "描画色・背景色切り替え") \
    X(eyedropper_screen, 0x9022, "スポイト スクリーン") \
    X(default_colors, 0x9023, "描画色を黒・背景色を白に変更") \
    /* what a reshaped or deleted pen stroke is undone as */ \
    X(transform_stroke, 0x9024, "") \
    X(remove_stroke, 0x9025, "") \
    X(tool_box_wider, 0x9026, "ツールボックス 幅 +1 +1") \
    X(tool_box_narrower, 0x9027, "ツールボックス 幅 -1 -1") \
    X(hsv_picker_invert, 0x9028, "hsvコントロール 反転") \
    X(eyedropper_layer, 0x9029, "スポイト アクティブレイヤ") \
    X(brush_opacity_10, 0x9031, "ブラシ濃度10%") \
    X(brush_opacity_20, 0x9032, "ブラシ濃度20%") \
    X(brush_opacity_30, 0x9033, "ブラシ濃度30%") \
    X(brush_opacity_40, 0x9034, "ブラシ濃度40%") \
    X(brush_opacity_50, 0x9035, "ブラシ濃度50%") \
    X(brush_opacity_60, 0x9036, "ブラシ濃度60%") \
    X(brush_opacity_70, 0x9037, "ブラシ濃度70%") \
    X(brush_opacity_80, 0x9038, "ブラシ濃度80%") \
    X(brush_opacity_90, 0x9039, "ブラシ濃度90%") \
    X(brush_opacity_100, 0x9040, "ブラシ濃度100%") \
    X(transparent_color, 0x9050, "透明色切り替え") \
    X(link_colors, 0x9051, "前景色 背景色 リンク") \
    X(link_hue, 0x9052, "") \
    X(link_saturation, 0x9053, "") \
    X(link_value, 0x9054, "") \
    X(multitouch_hand, 0x9055, "マルチタッチ風手のひらツール") \
    X(vector_auto_deselect, 0x905A, "ベクター 自動選択解除ON/OFF") \
    X(crop_to_division, 0x9060, "分割 切り抜き / div 切り抜き") \
    X(division_none, 0x9061, "") \
    X(division_2x2, 0x9062, "") \
    X(division_4x4, 0x9063, "") \
    X(division_4x4_b, 0x9064, "") \
    X(dress_up_export, 0x9068, "着せ替え書きだし") \
    X(correction_quality, 0x9070, "フボ補正 品質を有効") \
    X(correction_quality_low, 0x9071, "フボ補正 品質 低") \
    X(correction_quality_medium, 0x9075, "フボ補正 品質 中") \
    X(correction_quality_high, 0x907A, "フボ補正 品質 高") \
    X(choose_temp_dir, 0x9081, "temp dir(要再起動) / temp dir") \
    X(line_eraser, 0x9082, "線消しゴムを使用する") \
    X(stamp_brush, 0x9083, "ブラシをスタンプ風に利用する") \
    X(delete_panel_guides, 0x9085, "コマ割りガイド 削除") \
    X(save_brush, 0x9090, "ブラシ設定 保存...") \
    X(load_brush, 0x9091, "ブラシ設定 読み込み...") \
    X(paste_brush, 0x9092, "ブラシ設定を貼り付け") \
    X(copy_brush, 0x9093, "ブラシ設定をコピー") \
    X(pressure_jitter, 0x90A0, "ブラシ 筆圧 ジッター") \
    X(pressure_grid, 0x90A1, "ブラシ 筆圧 格子") \
    X(pressure_supplement, 0x90A2, "ブラシ 筆圧 補充") \
    X(pressure_spacing, 0x90A3, "ブラシ 筆圧 間隔") \
    X(layer_opacity_jitter, 0x90B0, "ブラシ レイヤー透明度 ジッター") \
    X(autosave_off, 0x90C0, "") \
    X(autosave_5min, 0x90C1, "") \
    X(autosave_10min, 0x90C2, "") \
    X(autosave_15min, 0x90C3, "") \
    X(autosave_20min, 0x90C4, "") \
    X(tool_switch_time_off, 0x90CA, "") \
    X(tool_switch_time_300, 0x90CB, "") \
    X(tool_switch_time_500, 0x90CC, "") \
    X(stabiliser_0, 0x90D0, "") \
    X(stabiliser_5, 0x90D1, "") \
    X(stabiliser_10, 0x90D2, "") \
    X(stabiliser_15, 0x90D3, "") \
    X(stabiliser_20, 0x90D4, "") \
    X(simd_none, 0x90E0, "SIMDを使用しない") \
    X(simd_sse2, 0x90E4, "SSE2を使用する") \
    X(replay_recorder, 0x90EC, "") \
    X(script_line, 0x90F0, "") \
    /* script menu */ \
    X(first_script_entry, 0x9100, "")

namespace cmd {

// The command groups by their high byte: a group's identifiers run from
// 0xNN00 up to, but not including, 0xNNFF.
enum class group : int {
    // The values are the high bytes of the identifiers in the list above, so a command joins a
    // group by its number alone, not by the heading it stands under. The high byte of every named
    // command appears here. 0x88, 0x8A and 0x8F are left out and no row uses them, so a command
    // given such a number would belong to no group.
    file = 0x82,
    // Also takes in move_layer_up to move_layer_right (0x8316 to 0x8319). They act on layers by
    // name, but with the high byte 0x83 they test as edit and not as layer.
    edit = 0x83,
    image = 0x84,
    // Loading and saving a single layer belong here and not to file: save_layer is 0x8537,
    // load_vector_layer 0x8540 and save_vector_layer 0x8541.
    layer = 0x85,
    // Covers the alpha channels as well as the selection, because commands such as new_channel
    // (0x8616) share the high byte 0x86.
    select = 0x86,
    paths = 0x87,
    brush_presets = 0x89,
    // The six vanishing points are numbered without a gap, loading at 0x8B61 to 0x8B66 and saving
    // at 0x8B71 to 0x8B76. Point n therefore loads at 0x8B60 + n and saves 0x10 higher; point 3
    // gives 0x8B63 and 0x8B73.
    view = 0x8B,
    // Holds both the tools (0x8C01 to 0x8C60) and the brush sub-modes (0x8CA1 to 0x8CA7). Passing
    // the test for this group does not prove that an identifier names a tool: brush_line, 0x8CA2,
    // passes as well.
    tools = 0x8C,
    // tool_window_submenu is 0x8D00, the lowest number the group can hold, so the range test has
    // to include its first value.
    windows = 0x8D,  // windows, panels and layouts
    // Not help alone: sounds_off (0x8E15) and sounds_on (0x8E16) fall in this group too.
    help = 0x8E,
    // Numbers in this group are not a running count. brush_opacity_90 is 0x9039, but
    // brush_opacity_100 is 0x9040 and not 0x903A. Working out the percentage from the distance to
    // brush_opacity_10 (0x9031) would take 0x9040 for step 16 instead of step 10, so compare with
    // the named constants.
    options = 0x90,
    // Only the first identifier, 0x9100, has a name in the list. The group's range has room for
    // 255 identifiers, 0x9100 to 0x91FE; 0x91FF would already fail the test.
    script_menu = 0x91,
    // No named command has the high byte 0x9B, 0x9F or 0xA0, so a search of the table at the end
    // of this namespace finds no row for an identifier of these last three groups.
    reserved = 0x9B,         // always enabled, running nothing
    always_enabled = 0x9F,
    // A separate enumerator because in_group compares with one high byte at a time; code that
    // means both always-enabled ranges has to ask twice. The two ranges do not touch, since 0x9FFF
    // lies in neither.
    always_enabled_a0 = 0xA0,
};

// Expects the full identifier. One taken from a script or plug-in lacks 0x8000 and must have it
// added back first: undo arrives there as 0x0301, which is in no group, while 0x8301 is in edit.
// Numbers that are no command at all, such as 0 or a negative value, simply give false. A true
// result says only that the number lies in the range, not that a command with that number exists.
inline constexpr bool in_group(int id, group g)
{
    // Multiplying by 256 moves the group's value into the high byte: windows is 0x8D, or 141, and
    // 141 * 256 is 36096, which is 0x8D00. The cast is needed because a scoped enum does not
    // convert to int by itself.
    const int first = int(g) * 256;
    // The upper bound is exclusive, so each group holds 255 numbers and not 256. For windows,
    // first + 0xFF is 0x8DFF: tab_strip at 0x8D7A passes, 0x8DFE would be the last to pass, and
    // 0x8DFF itself fails. A new command must not be given a number ending in FF, or it would
    // belong to no group.
    return id >= first && id < first + 0xFF;
}

// The semicolon belongs to the macro because the rows of the list follow one another with nothing
// between them. The caption is not used here, but the parameter must stay since every row passes
// three arguments.
#define FP_COMMAND_CONSTANT(name, id, caption) inline constexpr int name = id;
// Turns each row into a constant such as cmd::undo. The namespace keeps short names like open,
// close and exit apart from library functions of the same name. Using a name twice in the list
// stops the build, but using a number twice does not, so whoever adds a row has to check that its
// number is free. A command also cannot be called all or in_group, as both names are taken in this
// namespace.
FP_COMMAND_IDS(FP_COMMAND_CONSTANT)
#undef FP_COMMAND_CONSTANT

// One row per named command, in the order above.
struct named_command {
    // The same full value as the constant of that name, with 0x8000 still included.
    int id;
    // The constant's own spelling, "undo" for cmd::undo, so renaming a command in the list changes
    // this text as well. Code or data that looks commands up by name would have to follow.
    const char* name;
    // An empty caption is an empty string and never null in the rows built below, so test its
    // first character and not the pointer. Some captions carry menu markup, such as the & before
    // the access key in the one for exit, and are not plain text for display elsewhere.
    const char* caption;  // empty where the command has none
};

// #name makes a string of the identifier as it is written in the list, so the constant and its
// text cannot drift apart. The comma at the end separates the rows, and the one left after the
// last row is allowed in an initializer list.
#define FP_COMMAND_ROW(name, id, caption) named_command{id, #name, caption},
// The array takes its length from the list, so a new row needs no change here. An index is only a
// position in the list and has no relation to the identifier: new_image is at index 0 with id
// 0x8201. Find a command by comparing id, and do not store an index, because a row inserted
// earlier in the list shifts those after it.
inline constexpr named_command all[] = {FP_COMMAND_IDS(FP_COMMAND_ROW)};
#undef FP_COMMAND_ROW

}  // namespace cmd
