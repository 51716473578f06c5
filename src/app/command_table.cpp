/*
 * Keeps the list of commands with their names and up to three shortcuts each, and answers lookups
 * by identifier or by key. Construction fills the list from a built-in table through set_command
 * and then calls load for the file path it was given; destruction can save the list again.
 * Position in the list matters as well as content, since shortcut lookup takes the first match.
 * The free functions at the end reach the shared list through the settings registry and cope with
 * it not being there yet.
 */
#include "app/command_table.h"

#include "foundation/app_globals.h"
#include "foundation/command_ids.h"
#include "foundation/settings/settings_registry.h"

namespace paint {

namespace {

// One built-in command as plain constant data, turned into a c_cmd_info by register_defaults. It
// has room for one shortcut only; the second and third slots of a built-in command start out
// empty.
struct default_row {
    int id;
    const char* name;
    // The first shortcut as the shortcut file writes it; empty for none.
    const char* shortcut;
};

// The built-in rows, in table order. This order decides which entry wins
// when two share a shortcut and is the order of the lines of key.txt. Rows
// without a name react to their keys but are never written to the file.
constexpr default_row default_rows[] = {
    {cmd::new_image, "新規作成...", "Ctrl + N"},
    {cmd::open, "開く...", "Ctrl + O"},
    {cmd::save, "保存", "Ctrl + S"},
    {cmd::save_as, "名前を付けて保存...", "Ctrl + Shift + S"},
    {cmd::next_page, "次のページ", "Ctrl + PageDown"},
    {cmd::prev_page, "前のページ", "Ctrl + PageUp"},
    {cmd::start_page, "スタート", ""},
    {cmd::layout_page, "レイアウト", ""},
    {cmd::preferences, "環境設定", "Ctrl + K"},
    {cmd::close, "閉じる", "Ctrl + W"},
    {cmd::undo, "取り消し", "Ctrl + Z"},
    {cmd::redo, "やり直し", "Ctrl + Shift + Z"},
    {cmd::cut, "切り取り", "Ctrl + X"},
    {cmd::copy, "コピー", "Ctrl + C"},
    {cmd::copy_with_alpha, "コピー 透明度付き", ""},
    {cmd::paste, "貼り付け", "Ctrl + V"},
    {cmd::paste_with_alpha, "貼り付け 透明度付き", ""},
    {cmd::erase, "消去", "Delete"},
    {cmd::transform, "変形 拡大縮小回転", ""},
    {cmd::select_all, "すべて選択", "Ctrl + A"},
    {cmd::deselect, "選択解除", "Ctrl + D"},
    {cmd::invert_selection, "選択範囲を反転", "Ctrl + Shift + I"},
    {cmd::fill, "塗りつぶし", "Ctrl + F"},
    {cmd::show_selection, "選択範囲表示", "Ctrl + H"},
    {cmd::expand_selection, "選択範囲を拡張", ""},
    {cmd::contract_selection, "選択範囲を縮小", ""},
    {cmd::expand_selection_1px, "選択範囲を拡張1pixel", ""},
    {cmd::contract_selection_1px, "選択範囲を縮小1pixel", ""},
    {cmd::brush_size_down, "ブラシサイズ 縮小", "["},
    {cmd::brush_size_up, "ブラシサイズ 拡大", "]"},
    {cmd::eyedropper_screen, "スポイト スクリーン", "@"},
    {cmd::eyedropper_layer, "スポイト アクティブレイヤ", "Ctrl + @"},
    {cmd::eyedropper_back_screen, "スポイト 背景色 スクリーン", ""},
    {cmd::eyedropper_back_layer, "スポイト 背景色 アクティブレイヤ", ""},
    {cmd::tone_curve, "色調補正 トーンカーブ", "Ctrl + M"},
    {cmd::tone_curve_hsv, "色調補正 トーンカーブ HSV", ""},
    {cmd::brush_set_window, "ブラシセット表示切り替え", "F4"},
    {cmd::brush_window, "ブラシ表示切り替え", "F5"},
    {cmd::color_window, "色表示切り替え", "F6"},
    {cmd::layer_window, "レイヤー表示切り替え", "F7"},
    {cmd::navigator_window, "ナビゲーター表示切り替え", "F8"},
    {cmd::toggle_ui, "", "Tab"},
    {cmd::custom_window1, "custom1表示切り替え", ""},
    {cmd::custom_window2, "custom2表示切り替え", ""},
    {cmd::custom_window3, "custom3表示切り替え", ""},
    {cmd::custom_window4, "custom4表示切り替え", ""},
    {cmd::key_window, "key設定表示", ""},
    {cmd::save_layout1, "レイアウト保存1", ""},
    {cmd::save_layout2, "レイアウト保存2", ""},
    {cmd::save_layout3, "レイアウト保存3", ""},
    {cmd::save_layout4, "レイアウト保存4", ""},
    {cmd::load_layout1, "レイアウト読み込み1", ""},
    {cmd::load_layout2, "レイアウト読み込み2", ""},
    {cmd::load_layout3, "レイアウト読み込み3", ""},
    {cmd::load_layout4, "レイアウト読み込み4", ""},
    {cmd::new_tab, "新規タブ", ""},
    {cmd::new_tab2, "新規タブ2", ""},
    {cmd::scroll_left, "スクロール ←", "←"},
    {cmd::scroll_right, "スクロール →", "→"},
    {cmd::scroll_up, "スクロール ↑", "↑"},
    {cmd::scroll_down, "スクロール ↓", "↓"},
    {cmd::move_layer_left, "", "Ctrl + ←"},
    {cmd::move_layer_right, "", "Ctrl + →"},
    {cmd::move_layer_up, "", "Ctrl + ↑"},
    {cmd::move_layer_down, "", "Ctrl + ↓"},
    {cmd::zoom_in, "ズームイン", "PageUp"},
    {cmd::zoom_out, "ズームアウト", "PageDown"},
    {cmd::zoom_in_at_cursor, "カーソルを中心にズームイン", ""},
    {cmd::zoom_out_at_cursor, "カーソルを中心にズームアウト", ""},
    {cmd::mirror_view_at_cursor, "カーソルを中心に左右反転", ""},
    {cmd::mirror_view_vertically_at_cursor, "カーソルを中心に上下反転", ""},
    {cmd::rotate_180_at_cursor, "カーソルを中心に180°回転", ""},
    {cmd::actual_size, "等倍", "num1"},
    {cmd::rotate_ccw, "回転 CCW", "/"},
    {cmd::rotate_cw, "回転 CW", "＼"},
    {cmd::rotate_large_ccw, "回転 大 CCW", "Shift + /"},
    {cmd::rotate_large_cw, "回転 大 CW", "Shift + ＼"},
    {cmd::rotate_ccw_at_cursor, "カーソルを中心に回転 CCW", ""},
    {cmd::rotate_cw_at_cursor, "カーソルを中心に回転 CW", ""},
    {cmd::rotate_large_ccw_at_cursor, "カーソルを中心に回転 大 CCW", ""},
    {cmd::rotate_large_cw_at_cursor, "カーソルを中心に回転 大 CW", ""},
    {cmd::fit_to_window, "全体表示", "Shift + Home"},
    {cmd::fit_to_window_unrotated, "全体表示 0°", "Home"},
    {cmd::reset_rotation, "回転リセット", ""},
    {cmd::ruler, "定規", "Ctrl + R"},
    {cmd::ruler_change_axis, "定規 軸変更", "S"},
    {cmd::save_vanishing_point1, "保存 消失点1", ""},
    {cmd::save_vanishing_point2, "保存 消失点2", ""},
    {cmd::save_vanishing_point3, "保存 消失点3", ""},
    {cmd::save_vanishing_point4, "保存 消失点4", ""},
    {cmd::save_vanishing_point5, "保存 消失点5", ""},
    {cmd::save_vanishing_point6, "保存 消失点6", ""},
    {cmd::load_vanishing_point1, "読み込み 消失点1", ""},
    {cmd::load_vanishing_point2, "読み込み 消失点2", ""},
    {cmd::load_vanishing_point3, "読み込み 消失点3", ""},
    {cmd::load_vanishing_point4, "読み込み 消失点4", ""},
    {cmd::load_vanishing_point5, "読み込み 消失点5", ""},
    {cmd::load_vanishing_point6, "読み込み 消失点6", ""},
    {cmd::new_layer, "新規レイヤー", "Ctrl + Shift + N"},
    {cmd::new_layer_1bit, "新規レイヤー(1bit)", ""},
    {cmd::new_layer_8bit, "新規レイヤー(8bit)", ""},
    {cmd::change_layer_color, "レイヤー色変更", ""},
    {cmd::clip_to_layer_below, "下のレイヤーとグループ化", "Ctrl + G"},
    {cmd::release_clipping, "グループ解除", "Ctrl + Shift + G"},
    {cmd::merge_down, "下のレイヤーと結合", "Ctrl + E"},
    {cmd::dry_layer, "乾燥", "A"},
    {cmd::duplicate_layer, "レイヤーを複製", "Ctrl + J"},
    {cmd::duplicate_folder, "フォルダを複製", ""},
    {cmd::duplicate_folder_visible_only, "フォルダを複製(表示レイヤーのみ)", ""},
    {cmd::show_current_layer_only, "現在のレイヤーのみ表示", "N"},
    {cmd::paint_layer_mask, "編集 レイヤーマスク", ""},
    {cmd::layer_above, "上のレイヤー", ""},
    {cmd::layer_below, "下のレイヤー", ""},
    {cmd::clear_layer, "レイヤー消去", "Backspace"},
    {cmd::brush_tool, "ブラシツール", "B"},
    {cmd::eraser_tool, "消しゴムツール", "E"},
    {cmd::selection_brush_tool, "選択ブラシツール", "C"},
    {cmd::selection_eraser_tool, "選択消しゴムツール", "Q"},
    {cmd::eyedropper_tool, "スポイトツール", "I"},
    {cmd::bucket_tool, "バケツツール", "K"},
    {cmd::magic_wand_tool, "自動選択ツール", "W"},
    {cmd::lasso_tool, "投げ縄ツール", "L"},
    {cmd::gradation_tool, "グラデーションツール", ""},
    {cmd::shape_tool, "矩形選択ツール", "M"},
    {cmd::brush_freehand, "ブラシ フリーハンド", "Shift + F"},
    {cmd::brush_line, "ブラシ 直線", "Shift + L"},
    {cmd::brush_polyline, "ブラシ 連続直線", ""},
    {cmd::brush_curve, "ブラシ 曲線", "Shift + C"},
    {cmd::brush_ellipse, "ブラシ 楕円", "Shift + E"},
    {cmd::brush_rectangle, "ブラシ 矩形", "Shift + R"},
    {cmd::hand_tool, "手のひらツール", ""},
    {cmd::zoom_tool, "ズームツール", ""},
    {cmd::rotate_tool, "回転ツール", "R"},
    {cmd::move_tool, "移動ツール", ""},
    {cmd::panel_guide_tool, "コマ割りガイドツール", ""},
    {cmd::swap_colors, "描画色・背景色切り替え", "X"},
    {cmd::default_colors, "描画色を黒・背景色を白に変更", "D"},
    {cmd::transparent_color, "透明色切り替え", ""},
    {cmd::link_colors, "前景色 背景色 リンク", ""},
    {cmd::mirror_view, "左右反転", "H"},
    {cmd::mirror_view_vertically, "上下反転", "V"},
    {cmd::view_antialias, "キャンバス アンチエイリアス ON/OFF", "Shift + A"},
    {cmd::high_quality_a, "キャンバス 高画質 ON/OFF", ""},
    {cmd::high_quality_b, "キャンバス 高画質2 ON/OFF", ""},
    {cmd::next_view, "次のビュー", ""},
    {cmd::rotational_symmetry, "回転対称 中心", ""},
    {cmd::mirror_symmetry, "左右対称 軸", ""},
    {cmd::rotational_symmetry_centre_at_cursor, "カーソルの位置を回転対称の中心に設定", ""},
    {cmd::mirror_symmetry_axis_at_cursor, "カーソルの位置を左右対称の軸に設定", ""},
    {cmd::brush_opacity_10, "ブラシ濃度10%", ""},
    {cmd::brush_opacity_20, "ブラシ濃度20%", ""},
    {cmd::brush_opacity_30, "ブラシ濃度30%", ""},
    {cmd::brush_opacity_40, "ブラシ濃度40%", ""},
    {cmd::brush_opacity_50, "ブラシ濃度50%", ""},
    {cmd::brush_opacity_60, "ブラシ濃度60%", ""},
    {cmd::brush_opacity_70, "ブラシ濃度70%", ""},
    {cmd::brush_opacity_80, "ブラシ濃度80%", ""},
    {cmd::brush_opacity_90, "ブラシ濃度90%", ""},
    {cmd::brush_opacity_100, "ブラシ濃度100%", ""},
    {cmd::vector_auto_deselect, "ベクター 自動選択解除ON/OFF", "Ctrl + Shift + V"},
};

// The modifiers must match exactly, not just include the wanted ones. Ctrl + Z and Ctrl + Shift +
// Z differ in shift alone, and that is what keeps undo and redo apart.
bool same_shortcut(const c_shortcut& a, const c_shortcut& b)
{
    return a.alt == b.alt && a.shift == b.shift && a.ctrl == b.ctrl && a.key == b.key;
}

}  // namespace

// Taken from the array itself, so adding a row needs no second edit. It counts the built-in rows,
// not the live list, which grows when set_command is given an identifier outside the table.
const int default_command_count = int(std::size(default_rows));

// Delegates with the standard location under the application directory; the other constructor does
// the work for any path.
c_cmd_info_list::c_cmd_info_list() : c_cmd_info_list(get_app_dir() + "/config/key.txt") {}

c_cmd_info_list::c_cmd_info_list(const AnsiString& file_path)
{
    // The defaults go in before load, so the built-in commands already hold their places in the
    // list when the file is read.
    register_defaults();
    // load takes no argument, so the path has to be stored before the call.
    path = file_path;
    load();
}

c_cmd_info_list::~c_cmd_info_list()
{
    // Saving has to come before delete_entries, because the entries are what there is to save.
    // With the flag off, changes made in memory are dropped.
    if (save_when_destroyed)
        save();
    delete_entries();
}

// Goes through set_command, so running it on a filled list resets the built-in commands in place
// instead of adding them twice. Each one gets its table name and first shortcut back and loses its
// second and third; entries outside the table are left alone.
void c_cmd_info_list::register_defaults()
{
    // The default shortcuts are read from their written form, so the table
    // and the file agree on every key name.
    for (const default_row& row : default_rows)
        set_command(row.id, row.name, parse_shortcut(row.shortcut), empty_shortcut, empty_shortcut);
}

// Updates the entry with this identifier or appends a new one. An existing entry keeps its
// position, and with it its precedence in find_by_shortcut. The name and all three shortcuts are
// overwritten, so a caller changing one slot must pass the present values of the others. Shortcuts
// already used by another command are accepted without a check.
void c_cmd_info_list::set_command(int id, const AnsiString& name, const c_shortcut& s1, const c_shortcut& s2,
                                  const c_shortcut& s3)
{
    c_cmd_info* info = find_by_id(id);
    if (!info) {
        auto made = std::make_unique<c_cmd_info>();
        made->id = id;
        // The plain pointer is taken before the move, which leaves made null. The object itself
        // stays where it is on the heap, so info remains good for the assignments below.
        info = made.get();
        entries.push_back(std::move(made));
    }
    info->name = name;
    info->shortcut1 = s1;
    info->shortcut2 = s2;
    info->shortcut3 = s3;
}

// Linear search, null when the identifier is unknown. set_command asks here before it appends,
// which keeps identifiers unique in the list. The entry still belongs to the list, and callers can
// modify it although the method is const.
c_cmd_info* c_cmd_info_list::find_by_id(int id) const
{
    for (c_cmd_info* info : entries)
        if (info->id == id)
            return info;
    return nullptr;
}

c_cmd_info* c_cmd_info_list::find_by_shortcut(const c_shortcut& shortcut) const
{
    // A shortcut without a key matches nothing. Otherwise a query with key 0 would equal the first
    // slot that also has key 0 and the same modifiers, and return an unrelated command.
    if (shortcut.key == 0)
        return nullptr;
    // All three slots of an entry are tried before the next entry, so an earlier command's third
    // shortcut beats a later command's first. If copy were given Ctrl + V as its third shortcut,
    // that key would find copy, whose row stands before paste.
    for (c_cmd_info* info : entries)
        if (same_shortcut(info->shortcut1, shortcut) || same_shortcut(info->shortcut2, shortcut) ||
            same_shortcut(info->shortcut3, shortcut))
            return info;
    return nullptr;
}

// The list owns its entries, so pointers obtained from either find method dangle after this call.
void c_cmd_info_list::delete_entries() { entries.clear(); }

// Null means either that the registry or its table does not exist or that the identifier is
// unknown; callers cannot tell these apart.
c_cmd_info* find_cmd_info(int id)
{
    if (!settings_registry || !settings_registry->command_table)
        return nullptr;
    return settings_registry->command_table->find_by_id(id);
}

// Identifier 0 gives an empty name without a lookup. A command that is found returns its stored
// name even when that is empty, as for toggle_ui; only an identifier that is not found falls back
// to its number as text.
AnsiString get_cmd_name(int id)
{
    if (id == 0)
        return AnsiString();
    if (const c_cmd_info* info = find_cmd_info(id))
        return info->name;
    return AnsiString(id);
}

}  // namespace paint
