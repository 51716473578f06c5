/*
 * Builds a window's main menu bar from the row tables and a few hand-written lists, and turns
 * clicks into commands. Items are made by add_item, which keeps the command id in Tag and sends
 * clicks to on_item_click. Menus that show changing state get a refresh handler instead; it runs
 * when the menu opens, updates check marks or entries, then calls on_item_click to set the
 * children's enabled states and shortcuts. A click on a leaf ends in exec_cmd with its tag, except
 * for exit, recent files and preset sizes. build has to run first, because the refresh handlers
 * use the item pointers it stores.
 */
#include "app/main_menu.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <string>

#include "app/accessors.h"
#include "app/app_chain.h"
#include "app/command_dispatch.h"
#include "app/command_table.h"
#include "app/documents.h"
#include "app/paint_app.h"
#include "app/root_form.h"
#include "app/script_registry.h"
#include "app/window_commands.h"
#include "brush/brush.h"
#include "brush/brush_mgr.h"
#include "brush/color_mgr.h"
#include "foundation/app_globals.h"
#include "foundation/command_ids.h"
#include "foundation/services.h"
#include "foundation/settings/setting_values.h"
#include "image/document/pic.h"
#include "platform/core/string_list.h"
#include "platform/user/message_queue.h"
#include "platform/user/messages.h"
#include "ui/preset_size.h"
#include "ui/window_manager.h"
#include "views/canvas_view.h"
#include "views/pic_view.h"

namespace paint {

namespace {

// Replaces the row's id 0 on separators, so that on_item_click can tell them from commands; it
// ignores this tag and 0 alike.
constexpr int separator_tag = 0x8000;

// When a row is built: always, only outside notebook mode, only in it.
enum row_mode : unsigned char { always, no_notebook, notebook_only };

// One row of a menu table. A row without an English caption is a plain
// item; a row with caption "-" is a separator.
struct menu_row {
    // Becomes the item's Tag and later the argument of exec_cmd. Separator rows carry 0, which
    // add_item does not use.
    int id;
    const char* ja;
    // When null, add_item falls back to the Japanese caption even in the English UI, so a row may
    // leave it out.
    const char* en;
    row_mode mode = always;
};

// The table order is the order on screen. An ampersand in a caption marks the following letter as
// the menu's access key.
const menu_row edit_rows[] = {
    {cmd::undo, "取り消し", "undo"},
    {cmd::redo, "やり直し", "redo"},
    {0, "-", nullptr},
    {cmd::cut, "カット(&T)", "cut(&T)"},
    {cmd::copy, "コピー(&C)", "copy(&C)"},
    {cmd::copy_with_alpha, "コピー(透明度付き)", "copy with alpha"},
    {cmd::paste, "ペースト(&P)", "paste(&P)"},
    {cmd::paste_with_alpha, "ペースト(透明度付き)", "paste with alpha"},
    {cmd::erase, "消去(&E)", "erase(&E)"},
    {0, "-", nullptr},
    {cmd::fill, "塗りつぶし(&L)", "fill(&f)"},
    {0, "-", nullptr},
    {cmd::transform, "変形 拡大縮小回転", "transform"},
    {0, "-", nullptr},
    {cmd::clear_undo, "メモリ開放 Undo", "clear undo"},
};

const menu_row image_rows[] = {
    {cmd::canvas_size, "キャンバスサイズ(&C)...", "canvas size(&C)..."},
    {cmd::crop_to_selection, "選択範囲でキャンバスをトリミング", "canvas size select"},
    {0, "-", nullptr},
    {cmd::tone_curve, "トーンカーブ(&V)...", "tone curve(&V)"},
    {cmd::tone_curve_hsv, "トーンカーブ HSV...", "tone curve HSV"},
};

// The rows for paint_layer_mask and show_current_layer_only must stay here with mode always: build
// looks them up by tag, and refresh_layer_menu uses the pointers without testing them.
const menu_row layer_rows[] = {
    {cmd::new_layer, "新規ﾚｲﾔｰ(&N)", "new layer(&N)"},
    {cmd::new_vector_layer, "新規ﾍﾞｸﾀﾚｲﾔｰ(test)", "new vector layer"},
    {cmd::change_layer_color, "レイヤー色変更", "change layer color"},
    {cmd::new_layer_1bit, "新規ﾚｲﾔｰ 1bit(test)", "new layer 1bit"},
    {cmd::new_layer_8bit, "新規ﾚｲﾔｰ 8bit(test)", "new layer 8bit"},
    {cmd::new_folder, "新規ｸﾞﾙｰﾌﾟ", "new "},
    {cmd::duplicate_layer, "ﾚｲﾔｰを複製(&D)", "duplicate layer(&D)"},
    {cmd::duplicate_folder, "フォルダを複製", "duplicate folder"},
    {cmd::duplicate_folder_visible_only, "フォルダを複製(表示レイヤーのみ)", "duplicate folder (visible layer only)"},
    {cmd::delete_layer, "ﾚｲﾔｰを削除(&L)", "delete layer(&L)"},
    {0, "-", nullptr},
    {cmd::merge_down, "下のﾚｲﾔｰと結合(&E)", "merge down(&E)"},
    {cmd::dry_layer, "乾燥", nullptr},
    {0, "-", nullptr},
    {cmd::paint_layer_mask, "編集 レイヤーマスク", "paint layer mask"},
    {0, "-", nullptr},
    {cmd::save_layer, "ﾚｲﾔｰを保存...", "save layer..."},
    {cmd::load_vector_layer, "ﾍﾞｸﾀｰﾚｲﾔ読み込み...", "load vector layer..."},
    {cmd::save_vector_layer, "ﾍﾞｸﾀｰﾚｲﾔ保存...", "save vector layer..."},
    {0, "-", nullptr},
    {cmd::extract_line, "線画抽出", "extract line"},
    {cmd::mirror_layer_horizontally, "左右反転", nullptr},
    {cmd::mirror_layer_vertically, "上下反転", nullptr},
    {cmd::show_current_layer_only, "アクティブレイヤーのみ表示", "show active layer"},
};

// build looks up show_selection in this menu by its tag, so that row has to remain for
// refresh_select_menu to mark.
const menu_row select_rows[] = {
    {cmd::select_all, "すべて選択(&A)", "select all(&A)"},
    {cmd::deselect, "選択解除(&D)", "deselect(&D)"},
    {cmd::invert_selection, "選択範囲を反転(&I)", "invert select(&I)"},
    {cmd::expand_selection, "選択範囲を拡張...", "modify expand..."},
    {cmd::contract_selection, "選択範囲を縮小...", "modify contract..."},
    {cmd::expand_selection_1px, "選択範囲を拡張 1pixel", "modify expand 1pixel"},
    {cmd::contract_selection_1px, "選択範囲を縮小 1pixel", "modify contract 1pixel"},
    {0, "-", nullptr},
    {cmd::show_selection, "選択範囲表示", "show select"},
};

// The first separator is no_notebook like the three rows above it, so in notebook mode the whole
// group disappears and the menu starts with zoom in. The mirror, antialias, quality and ruler rows
// are looked up by tag in build and must be present in both modes.
const menu_row view_rows[] = {
    {cmd::new_view, "新規ﾋﾞｭｰ(&V)", "new view(&V)", no_notebook},
    {cmd::new_tab, "新規ﾀﾌﾞ", "new tab", no_notebook},
    {cmd::new_mirrored_view, "左右反転ﾋﾞｭｰ", nullptr, no_notebook},
    {0, "-", nullptr, no_notebook},
    {cmd::zoom_in, "ズームイン(&I)", "zoom in(&I)"},
    {cmd::zoom_out, "ズームアウト(&O)", "zoom out(&O)"},
    {cmd::actual_size, "等倍(&A)", "100%(&A)"},
    {cmd::fit_to_window_unrotated, "全体表示 0°", nullptr},
    {cmd::fit_to_window, "全体表示", nullptr},
    {cmd::reset_rotation, "回転リセット", nullptr},
    {0, "-", nullptr},
    {cmd::mirror_view, "左右反転", "mirror"},
    {cmd::mirror_view_vertically, "上下反転", "mirror vert"},
    {0, "-", nullptr},
    {cmd::view_antialias, "アンチエイリアス", "antialias"},
    {cmd::high_quality_a, "高画質A(高速なPC向け)", "HQ A"},
    {cmd::high_quality_b, "高画質B", "HQ B"},
    {0, "-", nullptr},
    {cmd::ruler, "定規", "ruler"},
    {cmd::ruler_change_axis, "定規 軸変更", "ruler change axis"},
    {cmd::save_vanishing_point1, "保存 消失点1", nullptr},
    {cmd::save_vanishing_point2, "保存 消失点2", nullptr},
    {cmd::save_vanishing_point3, "保存 消失点3", nullptr},
    {cmd::save_vanishing_point4, "保存 消失点4", nullptr},
    {cmd::load_vanishing_point1, "読み込み 消失点1", nullptr},
    {cmd::load_vanishing_point2, "読み込み 消失点2", nullptr},
    {cmd::load_vanishing_point3, "読み込み 消失点3", nullptr},
    {cmd::load_vanishing_point4, "読み込み 消失点4", nullptr},
    {0, "-", nullptr},
    {cmd::mirror_symmetry, "左右対称 軸", nullptr},
    {cmd::rotational_symmetry, "回転対称 中心", nullptr},
    {0, "-", nullptr},
    {cmd::next_view, "次のﾋﾞｭｰ", nullptr},
};

const menu_row window_rows[] = {
    {cmd::brush_set_window, "ﾌﾞﾗｼｾｯﾄ", "brushset"},
    {cmd::brush_window, "ﾌﾞﾗｼ", "brush"},
    {cmd::color_window, "色", "color"},
    {cmd::layer_window, "ﾚｲﾔｰ", "layer"},
    {cmd::navigator_window, "ﾅﾋﾞｹﾞｰﾀ", "navigator"},
    {cmd::layer_view_window, "ﾚｲﾔｰﾋﾞｭｰ", "layer view"},
    {cmd::tool_option_window, "ﾂｰﾙｵﾌﾟｼｮﾝ", "tool option"},
    {0, "-", nullptr},
    {cmd::panel_window1, "パネル1", "panel 1"},
    {cmd::panel_window2, "パネル2", "panel 2"},
    {cmd::key_window, "キー設定2", "key"},
    {0, "-", nullptr},
    {cmd::mirror_layer_view, "ﾚｲﾔビュー 左右反転", "layer view reverse"},
    {0, "-", nullptr},
    {cmd::create_custom_window, "ｶｽﾀﾑ作成...", "create custom window..."},
    {cmd::custom_window1, "custom1", nullptr},
    {cmd::custom_window2, "custom2", nullptr},
    {cmd::custom_window3, "custom3", nullptr},
    {cmd::custom_window4, "custom4", nullptr},
    {0, "-", nullptr},
};

// Kept apart from window_rows because build puts the two layout submenus between the tables; the
// first separator here closes that group.
const menu_row window_tail_rows[] = {
    {0, "-", nullptr},
    {cmd::vector_pressure_window, "ﾍﾞｸﾀｰ 筆圧", "vector prs"},
    {0, "-", nullptr},
};

// The check marks of the correction, pressure and jitter rows come from apply_brush_check, which
// matches them by id. A new checkable row needs a case there as well.
const menu_row brush_rows[] = {
    {cmd::correction_quality, "フボ補正 品質を有効", nullptr},
    {cmd::correction_quality_low, "フボ補正 品質 低", nullptr},
    {cmd::correction_quality_medium, "フボ補正 品質 中", nullptr},
    {cmd::correction_quality_high, "フボ補正 品質 高", nullptr},
    {0, "-", nullptr},
    {cmd::pressure_spacing, "ブラシ 筆圧 間隔", nullptr},
    {cmd::pressure_supplement, "ブラシ 筆圧 補充", nullptr},
    {cmd::pressure_jitter, "ブラシ 筆圧 ジッター", nullptr},
    {cmd::pressure_grid, "ブラシ 筆圧 格子", nullptr},
    {0, "-", nullptr},
    {cmd::layer_opacity_jitter, "ブラシ レイヤー透明度 ジッター", nullptr},
    {0, "-", nullptr},
    {cmd::load_brush, "ブラシ設定 読み込み...", nullptr},
    {cmd::save_brush, "ブラシ設定 保存...", nullptr},
    {0, "-", nullptr},
    {cmd::copy_brush, "ブラシ設定をコピー", nullptr},
    {cmd::paste_brush, "ブラシ設定を貼り付け", nullptr},
    {0, "-", nullptr},
    {cmd::sample_brush_weak_correction, "サンプル フボペン4 補正弱", nullptr},
    {cmd::sample_brush, "サンプル フボペン4", nullptr},
};

const menu_row help_rows[] = {
    {cmd::version_info, "ﾊﾞｰｼﾞｮﾝ情報(&A)...", "version info(&A)..."},
    {cmd::save_from_help_menu, "保存", "save"},
    {cmd::new_stroke_layer, "新規ﾍﾞｸﾀﾚｲﾔｰ(仮置き)", ""},
};

// Outside notebook mode a no_notebook row gives false == false and is built, while a notebook_only
// row gives true == false and is skipped. The flag is read while the menu is being built, so a
// later change of mode does not alter rows already made.
bool row_applies(row_mode mode)
{
    return mode == always || (mode == notebook_only) == notebook_mode_flag;
}

// The child of parent carrying the tag (the first one), or null.
TMenuItem* child_with_tag(TMenuItem* parent, int tag)
{
    // Looks at direct children only; an item inside a submenu is not found.
    for (int i = 0; i < parent->Count(); ++i)
        if (parent->Items(i)->Tag == tag)
            return parent->Items(i);
    return nullptr;
}

// The brush menu's check marks, from the current brush.
void apply_brush_check(TMenuItem* item)
{
    // on_item_click runs this for each child of an opened menu, whichever menu it is. Tags without
    // a case keep the mark they have, which is what preserves the marks set by the refresh
    // handlers just before.
    c_brush* brush = get_current_brush();
    // Without a current brush each parameter reads as 0, so the three quality levels and the
    // pressure and jitter items are all shown unchecked.
    auto param = [brush](int id) { return brush ? brush->iparam(id) : 0; };
    switch (item->Tag) {
    case cmd::correction_quality_low: item->Checked = param(44) == 1; break;
    case cmd::correction_quality_medium: item->Checked = param(44) == 5; break;
    case cmd::correction_quality_high: item->Checked = param(44) == 10; break;
    // Unlike its neighbours this mark comes from a global setting, so it does not change with the
    // brush.
    case cmd::correction_quality: item->Checked = correction_quality_enabled; break;
    case cmd::pressure_jitter: item->Checked = param(39) != 0; break;
    case cmd::pressure_grid: item->Checked = param(40) != 0; break;
    case cmd::pressure_supplement: item->Checked = param(41) != 0; break;
    case cmd::pressure_spacing: item->Checked = param(42) != 0; break;
    case cmd::layer_opacity_jitter: item->Checked = param(46) != 0; break;
    default: break;
    }
}

int menu_shortcut_of(int id)
{
    // Only the first shortcut of a command is shown in the menu. A command that is unknown, or
    // whose first shortcut has no key, gives 0, which menu_shortcut_text turns into an empty text.
    const c_cmd_info* info = find_cmd_info(id);
    if (!info || info->shortcut1.key == 0)
        return 0;
    const c_shortcut& s = info->shortcut1;
    // Packs the key into the low byte and the modifiers into the flag bits above it, the form
    // menu_shortcut_text takes apart again.
    return (s.key & 0xFF) | (s.shift ? scShift : 0) | (s.ctrl ? scCtrl : 0) | (s.alt ? scAlt : 0);
}

PicView* active_pic_view() { return active_canvas_view(); }

}  // namespace

AnsiString menu_shortcut_text(int shortcut)
{
    if (shortcut == 0)
        return "";
    // The modifiers are tested in a fixed order, so a key with all three reads Ctrl+Alt+Shift+
    // followed by the key name.
    AnsiString text;
    if (shortcut & scCtrl)
        text += "Ctrl+";
    if (shortcut & scAlt)
        text += "Alt+";
    if (shortcut & scShift)
        text += "Shift+";
    return text + key_name(shortcut & 0xFF);
}

AnsiString recent_file_caption(const AnsiString& path)
{
    const std::string full = path.c_str();
    // The length is counted in bytes, not characters, so a path with multibyte names reaches the
    // limit with fewer visible characters. An empty path also returns here, before full[0] is
    // read.
    if (full.size() <= 50)
        return path;
    const std::size_t last = full.rfind('/');
    // For an absolute path the search starts behind the leading slash, so the first folder is kept
    // as well: "/home/user/pictures/projects/2020/sketches/final/cover.png" becomes
    // "/home/.../cover.png".
    const std::size_t first = full.find('/', full[0] == '/' ? 1 : 0);
    // With no slash, or only one after the root, there is no folder in the middle to leave out,
    // and the path stays whole.
    if (last == std::string::npos || first == std::string::npos || first >= last)
        return path;
    const std::string shortened = full.substr(0, first) + "/.../" + full.substr(last + 1);
    // The dots take three characters, so replacing a middle part of three or fewer would gain
    // nothing; the full path is then kept.
    return shortened.size() < full.size() ? AnsiString(shortened.c_str()) : path;
}

TMenuItem* TFuboMenu::add_item(TMenuItem* parent, int id, const char* ja, const char* en)
{
    // The test is on the Japanese caption, so a caption of exactly "-" makes a separator whatever
    // id was passed.
    const bool separator = std::strcmp(ja, "-") == 0;
    // The item has no owner and is held by its parent once added. make_size_items therefore has to
    // detach and delete its items itself.
    TMenuItem* item = new TMenuItem(nullptr);
    item->Caption = !separator && english_ui_flag != 0 && en ? en : ja;
    item->Tag = separator ? separator_tag : id;
    // The handler captures this object, so the TFuboMenu must live as long as its items can be
    // clicked. build replaces the handler on menus that need a refresh first.
    item->OnClick = [this](TObject* sender) { on_item_click(sender); };
    parent->Add(item);
    return item;
}

void TFuboMenu::build(TForm* owner, TMainMenu* menu, int index)
{
    form = owner;
    // The script menu made below starts without entries, so the next click on it has to fill it
    // again.
    script_menu_filled = 0;
    // The namer is shared by the whole platform layer and captures nothing, so setting it again
    // for each window changes nothing and it does not depend on this object's lifetime.
    platform::menu_shortcut_namer = [](int shortcut) { return std::string(menu_shortcut_text(shortcut).c_str()); };
    TMenuItem* bar = menu->Items;
    auto add = [this](TMenuItem* parent, int id, const char* ja, const char* en) { return add_item(parent, id, ja, en); };
    auto add_rows = [&](TMenuItem* parent, const auto& rows) {
        for (const menu_row& row : rows)
            if (row_applies(row.mode))
                add(parent, row.id, row.ja, row.en);
    };
    auto top = [&](const char* ja, const char* en) { return add(bar, 0, ja, en); };

    file_menu = top("ﾌｧｲﾙ(&F)", "file(&F)");
    build_file_menu(file_menu);
    // Set after top, which has already installed on_item_click; the assignment replaces it, and
    // the refresh handler calls on_item_click itself at its end.
    file_menu->OnClick = [this](TObject* sender) { refresh_file_menu(sender); };

    // The edit, image, brush and help menus keep the plain on_item_click from add_item: opening
    // them needs only the enabled states, shortcuts and brush marks that it sets.
    edit_menu = top("編集(&E)", "edit(&E)");
    add_rows(edit_menu, edit_rows);
    image_menu = top("ｲﾒｰｼﾞ(&I)", "image(&I)");
    add_rows(image_menu, image_rows);

    layer_menu = top("ﾚｲﾔｰ(&L)", "layer(&L)");
    add_rows(layer_menu, layer_rows);
    // Kept for the check marks that refresh_layer_menu sets. The lookup has to follow add_rows,
    // since before it the menu has no children and the result would be null.
    layer_mask_item = child_with_tag(layer_menu, cmd::paint_layer_mask);
    show_active_layer_item = child_with_tag(layer_menu, cmd::show_current_layer_only);
    layer_menu->OnClick = [this](TObject* sender) { refresh_layer_menu(sender); };

    select_menu = top("選択範囲(&S)", "select(&S)");
    add_rows(select_menu, select_rows);
    show_select_item = child_with_tag(select_menu, cmd::show_selection);
    select_menu->OnClick = [this](TObject* sender) { refresh_select_menu(sender); };

    view_menu = top("ﾋﾞｭｰ(&V)", "view(&V)");
    add_rows(view_menu, view_rows);
    mirror_item = child_with_tag(view_menu, cmd::mirror_view);
    mirror_vert_item = child_with_tag(view_menu, cmd::mirror_view_vertically);
    antialias_item = child_with_tag(view_menu, cmd::view_antialias);
    hq_a_item = child_with_tag(view_menu, cmd::high_quality_a);
    hq_b_item = child_with_tag(view_menu, cmd::high_quality_b);
    ruler_item = child_with_tag(view_menu, cmd::ruler);
    view_menu->OnClick = [this](TObject* sender) { refresh_view_menu(sender); };

    // Only window 0 gets the window, script and brush menus here and the alpha menu below. In
    // other windows build leaves those pointers unset, and no handler that uses them is installed.
    if (index == 0) {
        window_menu = top("ｳｨﾝﾄﾞｳ(&W)", "window(&W)");
        add_rows(window_menu, window_rows);
        TMenuItem* save_layout = add(window_menu, cmd::save_layout_submenu, "ﾚｲｱｳﾄ保存", "save layout");
        load_layout_menu = add(window_menu, cmd::load_layout_submenu, "ﾚｲｱｳﾄ読み込み", "load layout");
        static const char* const numbers[] = {"1", "2", "3", "4"};
        for (int i = 0; i < 4; ++i) {
            // The ids of the four layouts must be consecutive in both groups, as the loop counts
            // up from the first: i = 2 is the item "3" with save_layout1 + 2.
            add(save_layout, cmd::save_layout1 + i, numbers[i], nullptr);
            add(load_layout_menu, cmd::load_layout1 + i, numbers[i], nullptr);
        }
        add_rows(window_menu, window_tail_rows);
        TMenuItem* tool_box = add(window_menu, cmd::tool_window_submenu, "ツールボックス", nullptr);
        add(tool_box, cmd::tool_box_size, "サイズ", "size");
        add(tool_box, cmd::tool_box_color, "色", "color");
        add(tool_box, cmd::tool_box_direction, "方向", "direction");
        TMenuItem* panel = add(window_menu, cmd::tool_window_submenu, "パネル1", nullptr);
        add(panel, cmd::panel_color_section, "色", "color");
        add(panel, cmd::panel_brush1_section, "ブラシ1", "brush1");
        add(panel, cmd::panel_brush2_section, "ブラシ2", "brush2");
        // The two submenus get the handler too, because opening one sends a click with that
        // submenu as sender, and only the children of the sender are brought up to date.
        for (TMenuItem* item : {window_menu, tool_box, panel})
            item->OnClick = [this](TObject* sender) { refresh_window_menu(sender); };

        script_menu = top("ｽｸﾘﾌﾟﾄ", "script");
        // Gives the menu a child from the start so that it opens as a drop-down; the scripts are
        // added below this line at the first click that finds any.
        add(script_menu, 0, "-", nullptr);
        script_menu->OnClick = [this](TObject* sender) { on_script_menu_click(sender); };

        brush_menu = top("ブラシ", "brush");
        add_rows(brush_menu, brush_rows);
    }

    help_menu = top("ﾍﾙﾌﾟ(&H)", "help(&H)");
    add_rows(help_menu, help_rows);

    if (index == 0) {
        alpha_menu = top("α", "α");
        build_alpha_menu(alpha_menu);
        alpha_menu->OnClick = [this](TObject* sender) { refresh_alpha_menu(sender); };
    }
}

void TFuboMenu::build_file_menu(TMenuItem* menu)
{
    auto add = [this, menu](int id, const char* ja, const char* en) { return add_item(menu, id, ja, en); };
    const bool notebook = notebook_mode_flag;
    const menu_row head_rows[] = {
        {cmd::new_image, "新規(&N)...", "new(&N)...", no_notebook},
        {cmd::open, "開く(&O)...", "open(&O)...", no_notebook},
        {0, "-", nullptr},
        {cmd::close, "閉じる(&C)", "close(&C)", no_notebook},
        {cmd::save, "保存(&S)", "save(&S)", no_notebook},
        {cmd::save_as, "別名で保存(&A)...", "save as(&A)...", no_notebook},
        {cmd::prev_page, "前のページ", "prev page", notebook_only},
        {cmd::next_page, "次のページ", "next page", notebook_only},
        {cmd::save_web_as, "web用に保存...", "save web as..."},
        {0, "-", nullptr},
    };
    for (const menu_row& row : head_rows)
        if (row_applies(row.mode))
            add(row.id, row.ja, row.en);

    size_parent = menu;
    // Forgets pointers from an earlier build without deleting the items. An empty list also tells
    // make_size_items to append at the current end of the menu, so the call must stay between the
    // head rows and the recent files.
    size_items.clear();
    make_size_items();

    recent_items.clear();
    recent_separator = nullptr;
    if (!notebook) {
        const int count = recent_file_count();
        if (count != 0)
            add(0, "-", nullptr);
        // The number of recent-file items is fixed here, and they start without captions.
        // refresh_file_menu fills them at each opening and hides those without a file; files
        // beyond this number are not listed until the menu is built again.
        for (int i = 0; i < count; ++i)
            recent_items.push_back(add(cmd::recent_file, "", nullptr));
        recent_separator = add(0, "-", nullptr);
    }
    add(cmd::start_page, "スタート", "start");
    add(cmd::layout_page, "レイアウト", "layout");
    add(cmd::tab_strip, "タブ", "tab");
    add(0, "-", nullptr);
    add(cmd::preferences, "環境設定(&F)", "preference(&F)");
    add(0, "-", nullptr);
    // on_item_click recognises exit by this pointer and not by its tag, so exit never reaches
    // exec_cmd from this menu.
    exit_item = add(cmd::exit, "終了(&X)", "exit(&X)");
}

void TFuboMenu::build_alpha_menu(TMenuItem* menu)
{
    auto add = [this](TMenuItem* parent, int id, const char* ja, const char* en) { return add_item(parent, id, ja, en); };
    line_eraser_item = add(menu, cmd::line_eraser, "線消しゴムを使用する", nullptr);
    stamp_item = add(menu, cmd::stamp_brush, "ブラシをスタンプ風に利用する", nullptr);
    link_item = add(menu, cmd::link_colors, "前景色、背景色 連動", nullptr);
    link_h_item = add(menu, cmd::link_hue, "連動 H", nullptr);
    link_s_item = add(menu, cmd::link_saturation, "連動 S", nullptr);
    link_v_item = add(menu, cmd::link_value, "連動 V", nullptr);
    add(menu, 0, "-", nullptr);
    add(menu, cmd::panel_guide_tool, "コマ割りガイドツール", nullptr);
    add(menu, cmd::delete_panel_guides, "コマ割りガイド 削除", nullptr);
    add(menu, 0, "-", nullptr);
    TMenuItem* autosave = add(menu, 0, "自動保存", "auto save");
    const char* const autosave_ja[] = {"なし", "5分", "10分", "15分", "20分"};
    const char* const autosave_en[] = {"none", "5min", "10min", "15min", "20min"};
    TMenuItem* correct = add(menu, 0, "補正S", "Correct S");
    const char* const strengths[] = {"0", "5", "10", "15", "20"};
    // The captions, the ids counted up from the first one and the steps table in
    // refresh_alpha_menu must keep the same order, since all are matched by index.
    for (int i = 0; i < 5; ++i) {
        autosave_items[i] = add(autosave, cmd::autosave_off + i, autosave_ja[i], autosave_en[i]);
        correct_s_items[i] = add(correct, cmd::stabiliser_0 + i, strengths[i], nullptr);
    }
    TMenuItem* temp_tool = add(menu, 0, "ツール一時切り替え", "temp tool change");
    temp_tool_items[0] = add(temp_tool, cmd::tool_switch_time_off, "なし", "none");
    temp_tool_items[1] = add(temp_tool, cmd::tool_switch_time_300, "300", nullptr);
    temp_tool_items[2] = add(temp_tool, cmd::tool_switch_time_500, "500", nullptr);
    // These submenus open with their own click, so each needs the refresh handler for its marks
    // and its children's enabled states. The handler updates all marks of the alpha menu whichever
    // sender it gets.
    for (TMenuItem* sub : {autosave, correct, temp_tool})
        sub->OnClick = [this](TObject* sender) { refresh_alpha_menu(sender); };
    add(menu, 0, "-", nullptr);
    add(menu, cmd::division_none, "分割 なし", "div none");
    add(menu, cmd::division_2x2, "分割 2x2", "div 2x2");
    add(menu, cmd::division_4x4, "分割 4x4", "div 4x4");
    add(menu, cmd::division_4x4_b, "分割 4x4 B", "div 4x4B");
    add(menu, cmd::crop_to_division, "分割 切り抜き", "div 切り抜き");
    add(menu, cmd::dress_up_export, "着せ替え書きだし", nullptr);
    add(menu, 0, "-", nullptr);
    add(menu, cmd::choose_temp_dir, "temp dir(要再起動)", "temp dir");
    add(menu, 0, "-", nullptr);
    add(menu, cmd::tool_box_wider, "ツールボックス 幅 +1", "tool box width +1");
    add(menu, cmd::tool_box_narrower, "ツールボックス 幅 -1", "tool box width -1");
    add(menu, 0, "-", nullptr);
    add(menu, cmd::hsv_picker_invert, "hsvコントロール 反転", nullptr);
    add(menu, cmd::hsv_picker_style, "hsvコントロール 切り替え", nullptr);
    add(menu, cmd::layer_above, "上のレイヤー", nullptr);
    add(menu, cmd::layer_below, "下のレイヤー", nullptr);
    add(menu, 0, "-", nullptr);
    simd_none_item = add(menu, cmd::simd_none, "SIMDを使用しない", nullptr);
    sse2_item = add(menu, cmd::simd_sse2, "SSE2を使用する", nullptr);
    add(menu, 0, "-", nullptr);
    multitouch_item = add(menu, cmd::multitouch_hand, "マルチタッチ風手のひらツール", nullptr);
}

void TFuboMenu::on_item_click(TObject* sender)
{
    // Serves two kinds of sender: a menu being opened, whose children are updated, and a leaf
    // being chosen, whose command is run.
    TMenuItem* clicked = dynamic_cast<TMenuItem*>(sender);
    if (!clicked)
        return;
    if (clicked == exit_item) {
        // Exit ends the program from any window: window 0's close asks
        // about every picture and closes the rest.
        TForm* target = form;
        // Falls back to this menu's own form when that is already window 0, when there is no
        // window manager, or when window 0 is not found.
        if (auto* window = dynamic_cast<c_image_window*>(form); window && window->index != 0 && ui_mgr)
            if (c_image_window* first = ui_mgr->find_window(0))
                target = first;
        if (target)
            PostMessageA(target->Handle(), WM_CLOSE, 0, 0);
        return;
    }
    // A leaf has no children, so the loop does nothing for it. Enabled states and shortcuts are
    // read anew at each opening, so a changed key assignment shows without rebuilding the menu.
    for (int i = 0; i < clicked->Count(); ++i) {
        TMenuItem* child = clicked->Items(i);
        child->Enabled = is_cmd_enabled(int(child->Tag));
        apply_brush_check(child);
        child->ShortCut = menu_shortcut_of(int(child->Tag));
    }
    const int tag = int(clicked->Tag);
    if (tag == cmd::recent_file) {
        // All recent-file items share one tag, so the clicked one is found by pointer, and its
        // position selects the path. The caption cannot serve for this, as it may have been
        // shortened.
        for (std::size_t i = 0; i < recent_items.size(); ++i)
            if (recent_items[i] == clicked) {
                if (main_form && main_form->recent_paths && int(i) < main_form->recent_paths->Count())
                    get_app()->open_file(main_form->recent_paths->Strings(int(i)));
                return;
            }
        return;
    }
    if (tag == cmd::new_image_from_preset) {
        // Size items share one tag as well; the size is read back from the caption. Parsing works
        // on local copies, so a caption that is not a size leaves the stored preset values
        // untouched.
        int width = preset_image_width, height = preset_image_height;
        int resolution = int(alternate_mode_flag ? spare_resolution : new_image_resolution);
        if (!parse_preset_size(clicked->Caption, width, height, resolution))
            return;
        // exec_cmd is given only the id, so the size has to be in these globals before the call.
        preset_image_width = width;
        preset_image_height = height;
        preset_image_resolution = resolution;
        exec_cmd(cmd::new_image_from_preset);
        return;
    }
    // Excludes items without a command, separators and items with children. A submenu such as save
    // layout has a tag of its own, but a click on it only opens it.
    if (tag != 0 && tag != separator_tag && clicked->Count() == 0)
        exec_cmd(tag);
}

void TFuboMenu::make_size_items()
{
    // A size made in the new-image dialog, or a line added to the file, shows
    // at the next opening; a size is listed once.
    int at = size_items.empty() ? size_parent->Count() : size_parent->IndexOf(size_items.front());
    for (TMenuItem* item : size_items) {
        size_parent->Remove(item);
        delete item;
    }
    size_items.clear();
    // The current new-image size always comes first, so the list is never empty after a call and
    // the next call can find its place by the first item. If the file cannot be opened, this size
    // is the only entry.
    std::vector<std::string> captions{std::to_string(new_image_width) + " x " + std::to_string(new_image_height)};
    std::ifstream sizes((get_app_dir() + "/config/preset_sizes.txt").c_str());
    for (std::string line; std::getline(sizes, line);) {
        // Lines are read up to the line feed, so a file with Windows line ends leaves a carriage
        // return, which would make equal sizes compare as different.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        // Equality is by text: a line is dropped only if it is written exactly like an earlier
        // one, including the spaces around the x.
        if (std::find(captions.begin(), captions.end(), line) == captions.end())
            captions.push_back(line);
    }
    for (const std::string& caption : captions) {
        TMenuItem* item = add_item(size_parent, cmd::new_image_from_preset, caption.c_str(), nullptr);
        // add_item can only append, so the new item is taken off the end and inserted at its place
        // in the size block.
        size_parent->Remove(item);
        size_parent->Insert(at++, item);
        size_items.push_back(item);
    }
}

void TFuboMenu::refresh_file_menu(TObject* sender)
{
    // Safe to replace the items at this moment because the sender is the file menu and not one of
    // the sizes. It comes before on_item_click so that the new items also get their enabled state.
    make_size_items();
    TStringList* files = get_app() ? get_app()->recent_files : nullptr;
    const int listed = files ? files->Count() : 0;
    if (main_form && main_form->recent_paths)
        main_form->recent_paths->Clear();
    for (std::size_t i = 0; i < recent_items.size(); ++i) {
        TMenuItem* item = recent_items[i];
        // The list is shown from its end: with 3 files, item 0 takes entry 2, item 2 takes entry
        // 0, and item 3 gets -1 and is hidden.
        const int source = listed - 1 - int(i);
        item->Visible = source >= 0;
        if (source < 0)
            continue;
        const AnsiString path = files->Strings(source);
        item->Caption = recent_file_caption(path);
        // Adds the full path in item order. The hidden items all come last, so entry i belongs to
        // item i, which on_item_click relies on.
        if (main_form && main_form->recent_paths)
            main_form->recent_paths->Add(path);
    }
    // In notebook mode this pointer is null, as build_file_menu makes no recent-file block there.
    if (recent_separator)
        recent_separator->Visible = listed > 0 && !recent_items.empty();
    on_item_click(sender);
    file_menu->Enabled = true;
}

void TFuboMenu::refresh_layer_menu(TObject* sender)
{
    // The cast gives null for no picture and for one of another type; the item is then unchecked.
    const auto* picture = dynamic_cast<const Pic*>(get_active_picture());
    show_active_layer_item->Checked = picture && picture->show_current_only != 0;
    layer_mask_item->Checked = services().layer_mask_edit_flag() != 0;
    on_item_click(sender);
}

void TFuboMenu::refresh_select_menu(TObject* sender)
{
    show_select_item->Checked = selection_outline_shown;
    on_item_click(sender);
}

void TFuboMenu::refresh_view_menu(TObject* sender)
{
    // Without an active view the five view marks are cleared, and without a picture the ruler mark
    // is.
    const PicView* view = active_pic_view();
    const auto* picture = dynamic_cast<const Pic*>(get_active_picture());
    mirror_item->Checked = view && view->mirror_h != 0;
    mirror_vert_item->Checked = view && view->mirror_v != 0;
    antialias_item->Checked = view && view->smooth != 0;
    hq_a_item->Checked = view && view->supersample != 0;
    hq_b_item->Checked = view && view->refine != 0;
    ruler_item->Checked = picture && picture->ruler_shown != 0;
    on_item_click(sender);
}

void TFuboMenu::refresh_window_menu(TObject* sender)
{
    // Each tool window's item is marked while the window shows.
    paint::refresh_window_menu(dynamic_cast<TMenuItem*>(sender));
    on_item_click(sender);
}

void TFuboMenu::refresh_alpha_menu(TObject* sender)
{
    simd_none_item->Checked = simd_level == 0;
    // Levels 1 to 3 mark neither of the two SIMD items.
    sse2_item->Checked = simd_level > 3;
    line_eraser_item->Checked = use_line_eraser;
    multitouch_item->Checked = multitouch_hand_tool;
    // Without a colour manager the four link marks stay as they were at the last opening.
    if (ColorMgr* colors = get_color_mgr()) {
        link_item->Checked = colors->hsv_link != 0;
        link_h_item->Checked = colors->link_hue != 0;
        link_s_item->Checked = colors->link_saturation != 0;
        link_v_item->Checked = colors->link_value != 0;
    }
    // Indexed like the items made in build_alpha_menu: 15 minutes marks autosave item 3, and a
    // value not in the table marks none.
    static const int steps[] = {0, 5, 10, 15, 20};
    for (int i = 0; i < 5; ++i) {
        autosave_items[i]->Checked = autosave_minutes == steps[i];
        correct_s_items[i]->Checked = stroke_correction_strength == steps[i];
    }
    // As its items set it: "none" is a time no key is held for.
    static const int temp_tool_times[] = {1000000, 300, 500};
    for (int i = 0; i < 3; ++i)
        temp_tool_items[i]->Checked = temp_tool_switch_ms == temp_tool_times[i];
    on_item_click(sender);
}

void TFuboMenu::on_script_menu_click(TObject*)
{
    // The scripts are added once per build, as a second pass would append every entry again. An
    // empty list returns before the flag is set, so the next opening tries again.
    if (script_menu_filled)
        return;
    const int count = menu_script_count();
    if (count <= 0)
        return;
    script_menu_filled = 1;
    // The offset from first_script_entry is the script's index in the menu list, so the order of
    // that list must match the ids given here.
    for (int i = 0; i < count; ++i)
        add_script_menu_item(menu_script_path(i), cmd::first_script_entry + i);
}

void TFuboMenu::add_script_menu_item(const AnsiString& path, int id)
{
    const std::string text = path.c_str();
    // Walks down from the script menu: "tools/lines/hatch" finds or makes the submenu "tools",
    // then "lines" inside it, and adds "hatch" there with the id. A path without a slash goes
    // directly into the script menu.
    TMenuItem* parent = script_menu;
    std::string prefix, component;
    // Script captions are plain: one caption in both languages.
    auto make = [this](TMenuItem* under, const std::string& caption, int tag) {
        return add_item(under, tag, caption.c_str(), caption.c_str());
    };
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c != '/') {
            component += c;
            continue;
        }
        prefix += component + "/";
        TMenuItem* found = nullptr;
        for (const auto& sub : script_submenus)
            if (sub->path.c_str() == prefix)
                found = sub->item;
        if (!found) {
            // Submenus get tag 0, so a click on one runs no command.
            found = make(parent, component, 0);
            auto record = std::make_unique<c_script_menu>();
            record->path = prefix.c_str();
            record->item = found;
            script_submenus.push_back(std::move(record));
        }
        parent = found;
        // The next folder or the script name starts empty; prefix is kept, as it has to grow into
        // the full key.
        component.clear();
    }
    // What follows the last slash is the script's own item, the only one on the path that carries
    // a command id.
    make(parent, component, id);
}

}  // namespace paint
