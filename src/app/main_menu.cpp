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

constexpr int separator_tag = 0x8000;

// When a row is built: always, only outside notebook mode, only in it.
enum row_mode : unsigned char { always, no_notebook, notebook_only };

// One row of a menu table. A row without an English caption is a plain
// item; a row with caption "-" is a separator.
struct menu_row {
    int id;
    const char* ja;
    const char* en;
    row_mode mode = always;
};

const menu_row edit_rows[] = {
    {0x8301, "取り消し", "undo"},
    {0x8302, "やり直し", "redo"},
    {0, "-", nullptr},
    {0x8312, "カット(&T)", "cut(&T)"},
    {0x8311, "コピー(&C)", "copy(&C)"},
    {0x8326, "コピー(透明度付き)", "copy with alpha"},
    {0x8313, "ペースト(&P)", "paste(&P)"},
    {0x8325, "ペースト(透明度付き)", "paste with alpha"},
    {0x8314, "消去(&E)", "erase(&E)"},
    {0, "-", nullptr},
    {0x830A, "塗りつぶし(&L)", "fill(&f)"},
    {0, "-", nullptr},
    {0x8324, "変形 拡大縮小回転", "transform"},
    {0, "-", nullptr},
    {0x8303, "メモリ開放 Undo", "clear undo"},
};

const menu_row image_rows[] = {
    {0x8401, "キャンバスサイズ(&C)...", "canvas size(&C)..."},
    {0x8404, "選択範囲でキャンバスをトリミング", "canvas size select"},
    {0, "-", nullptr},
    {0x8402, "トーンカーブ(&V)...", "tone curve(&V)"},
    {0x8403, "トーンカーブ HSV...", "tone curve HSV"},
};

const menu_row layer_rows[] = {
    {0x8501, "新規ﾚｲﾔｰ(&N)", "new layer(&N)"},
    {0x8507, "新規ﾍﾞｸﾀﾚｲﾔｰ(test)", "new vector layer"},
    {0x8516, "レイヤー色変更", "change layer color"},
    {0x8513, "新規ﾚｲﾔｰ 1bit(test)", "new layer 1bit"},
    {0x8514, "新規ﾚｲﾔｰ 8bit(test)", "new layer 8bit"},
    {0x8539, "新規ｸﾞﾙｰﾌﾟ", "new "},
    {0x8502, "ﾚｲﾔｰを複製(&D)", "duplicate layer(&D)"},
    {0x8517, "フォルダを複製", "duplicate folder"},
    {0x8518, "フォルダを複製(表示レイヤーのみ)", "duplicate folder (visible layer only)"},
    {0x8503, "ﾚｲﾔｰを削除(&L)", "delete layer(&L)"},
    {0, "-", nullptr},
    {0x8504, "下のﾚｲﾔｰと結合(&E)", "merge down(&E)"},
    {0x8552, "乾燥", nullptr},
    {0, "-", nullptr},
    {0x8570, "編集 レイヤーマスク", "paint layer mask"},
    {0, "-", nullptr},
    {0x8537, "ﾚｲﾔｰを保存...", "save layer..."},
    {0x8540, "ﾍﾞｸﾀｰﾚｲﾔ読み込み...", "load vector layer..."},
    {0x8541, "ﾍﾞｸﾀｰﾚｲﾔ保存...", "save vector layer..."},
    {0, "-", nullptr},
    {0x8510, "線画抽出", "extract line"},
    {0x8511, "左右反転", nullptr},
    {0x8512, "上下反転", nullptr},
    {0x8538, "アクティブレイヤーのみ表示", "show active layer"},
};

const menu_row select_rows[] = {
    {0x8601, "すべて選択(&A)", "select all(&A)"},
    {0x8602, "選択解除(&D)", "deselect(&D)"},
    {0x8603, "選択範囲を反転(&I)", "invert select(&I)"},
    {0x8610, "選択範囲を拡張...", "modify expand..."},
    {0x8611, "選択範囲を縮小...", "modify contract..."},
    {0x8630, "選択範囲を拡張 1pixel", "modify expand 1pixel"},
    {0x8631, "選択範囲を縮小 1pixel", "modify contract 1pixel"},
    {0, "-", nullptr},
    {0x8613, "選択範囲表示", "show select"},
};

const menu_row view_rows[] = {
    {0x8B01, "新規ﾋﾞｭｰ(&V)", "new view(&V)", no_notebook},
    {0x8B03, "新規ﾀﾌﾞ", "new tab", no_notebook},
    {0x8B02, "左右反転ﾋﾞｭｰ", nullptr, no_notebook},
    {0, "-", nullptr, no_notebook},
    {0x8B12, "ズームイン(&I)", "zoom in(&I)"},
    {0x8B13, "ズームアウト(&O)", "zoom out(&O)"},
    {0x8B14, "等倍(&A)", "100%(&A)"},
    {0x8B16, "全体表示 0°", nullptr},
    {0x8B15, "全体表示", nullptr},
    {0x8B17, "回転リセット", nullptr},
    {0, "-", nullptr},
    {0x8B20, "左右反転", "mirror"},
    {0x8B21, "上下反転", "mirror vert"},
    {0, "-", nullptr},
    {0x8B22, "アンチエイリアス", "antialias"},
    {0x8B26, "高画質A(高速なPC向け)", "HQ A"},
    {0x8B27, "高画質B", "HQ B"},
    {0, "-", nullptr},
    {0x8B24, "定規", "ruler"},
    {0x8B25, "定規 軸変更", "ruler change axis"},
    {0x8B71, "保存 消失点1", nullptr},
    {0x8B72, "保存 消失点2", nullptr},
    {0x8B73, "保存 消失点3", nullptr},
    {0x8B74, "保存 消失点4", nullptr},
    {0x8B61, "読み込み 消失点1", nullptr},
    {0x8B62, "読み込み 消失点2", nullptr},
    {0x8B63, "読み込み 消失点3", nullptr},
    {0x8B64, "読み込み 消失点4", nullptr},
    {0, "-", nullptr},
    {0x8B51, "左右対称 軸", nullptr},
    {0x8B50, "回転対称 中心", nullptr},
    {0, "-", nullptr},
    {0x8B23, "次のﾋﾞｭｰ", nullptr},
};

const menu_row window_rows[] = {
    {0x8D07, "ﾌﾞﾗｼｾｯﾄ", "brushset"},
    {0x8D01, "ﾌﾞﾗｼ", "brush"},
    {0x8D03, "色", "color"},
    {0x8D02, "ﾚｲﾔｰ", "layer"},
    {0x8D04, "ﾅﾋﾞｹﾞｰﾀ", "navigator"},
    {0x8D28, "ﾚｲﾔｰﾋﾞｭｰ", "layer view"},
    {0x8D08, "ﾂｰﾙｵﾌﾟｼｮﾝ", "tool option"},
    {0, "-", nullptr},
    {0x8D1B, "パネル1", "panel 1"},
    {0x8D1C, "パネル2", "panel 2"},
    {0x8D21, "キー設定2", "key"},
    {0, "-", nullptr},
    {0x8D29, "ﾚｲﾔビュー 左右反転", "layer view reverse"},
    {0, "-", nullptr},
    {0x8D20, "ｶｽﾀﾑ作成...", "create custom window..."},
    {0x8D11, "custom1", nullptr},
    {0x8D12, "custom2", nullptr},
    {0x8D13, "custom3", nullptr},
    {0x8D14, "custom4", nullptr},
    {0, "-", nullptr},
};

const menu_row window_tail_rows[] = {
    {0, "-", nullptr},
    {0x8D1A, "ﾍﾞｸﾀｰ 筆圧", "vector prs"},
    {0, "-", nullptr},
};

const menu_row brush_rows[] = {
    {0x9070, "フボ補正 品質を有効", nullptr},
    {0x9071, "フボ補正 品質 低", nullptr},
    {0x9075, "フボ補正 品質 中", nullptr},
    {0x907A, "フボ補正 品質 高", nullptr},
    {0, "-", nullptr},
    {0x90A3, "ブラシ 筆圧 間隔", nullptr},
    {0x90A2, "ブラシ 筆圧 補充", nullptr},
    {0x90A0, "ブラシ 筆圧 ジッター", nullptr},
    {0x90A1, "ブラシ 筆圧 格子", nullptr},
    {0, "-", nullptr},
    {0x90B0, "ブラシ レイヤー透明度 ジッター", nullptr},
    {0, "-", nullptr},
    {0x9091, "ブラシ設定 読み込み...", nullptr},
    {0x9090, "ブラシ設定 保存...", nullptr},
    {0, "-", nullptr},
    {0x9093, "ブラシ設定をコピー", nullptr},
    {0x9092, "ブラシ設定を貼り付け", nullptr},
    {0, "-", nullptr},
    {0x8901, "サンプル フボペン4 補正弱", nullptr},
    {0x8902, "サンプル フボペン4", nullptr},
};

const menu_row help_rows[] = {
    {0x8E10, "ﾊﾞｰｼﾞｮﾝ情報(&A)...", "version info(&A)..."},
    {0x8214, "保存", "save"},
    {0x8505, "新規ﾍﾞｸﾀﾚｲﾔｰ(仮置き)", ""},
};

bool row_applies(row_mode mode)
{
    return mode == always || (mode == notebook_only) == notebook_mode_flag;
}

// The child of parent carrying the tag (the first one), or null.
TMenuItem* child_with_tag(TMenuItem* parent, int tag)
{
    for (int i = 0; i < parent->Count(); ++i)
        if (parent->Items(i)->Tag == tag)
            return parent->Items(i);
    return nullptr;
}

// The brush menu's check marks, from the current brush.
void apply_brush_check(TMenuItem* item)
{
    c_brush* brush = get_current_brush();
    auto param = [brush](int id) { return brush ? brush->iparam(id) : 0; };
    switch (item->Tag) {
    case 0x9071: item->Checked = param(44) == 1; break;
    case 0x9075: item->Checked = param(44) == 5; break;
    case 0x907A: item->Checked = param(44) == 10; break;
    case 0x9070: item->Checked = correction_quality_enabled; break;
    case 0x90A0: item->Checked = param(39) != 0; break;
    case 0x90A1: item->Checked = param(40) != 0; break;
    case 0x90A2: item->Checked = param(41) != 0; break;
    case 0x90A3: item->Checked = param(42) != 0; break;
    case 0x90B0: item->Checked = param(46) != 0; break;
    default: break;
    }
}

int menu_shortcut_of(int id)
{
    const c_cmd_info* info = find_cmd_info(id);
    if (!info || info->shortcut1.key == 0)
        return 0;
    const c_shortcut& s = info->shortcut1;
    return (s.key & 0xFF) | (s.shift ? scShift : 0) | (s.ctrl ? scCtrl : 0) | (s.alt ? scAlt : 0);
}

PicView* active_pic_view() { return active_canvas_view(); }

}  // namespace

AnsiString menu_shortcut_text(int shortcut)
{
    if (shortcut == 0)
        return "";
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
    if (full.size() <= 50)
        return path;
    const std::size_t last = full.rfind('/');
    const std::size_t first = full.find('/', full[0] == '/' ? 1 : 0);
    if (last == std::string::npos || first == std::string::npos || first >= last)
        return path;
    const std::string shortened = full.substr(0, first) + "/.../" + full.substr(last + 1);
    return shortened.size() < full.size() ? AnsiString(shortened.c_str()) : path;
}

TMenuItem* TFuboMenu::add_item(TMenuItem* parent, int id, const char* ja, const char* en)
{
    const bool separator = std::strcmp(ja, "-") == 0;
    TMenuItem* item = new TMenuItem(nullptr);
    item->Caption = !separator && english_ui_flag != 0 && en ? en : ja;
    item->Tag = separator ? separator_tag : id;
    item->OnClick = [this](TObject* sender) { on_item_click(sender); };
    parent->Add(item);
    return item;
}

void TFuboMenu::build(TForm* owner, TMainMenu* menu, int index)
{
    form = owner;
    script_menu_filled = 0;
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
    file_menu->OnClick = [this](TObject* sender) { refresh_file_menu(sender); };

    edit_menu = top("編集(&E)", "edit(&E)");
    add_rows(edit_menu, edit_rows);
    image_menu = top("ｲﾒｰｼﾞ(&I)", "image(&I)");
    add_rows(image_menu, image_rows);

    layer_menu = top("ﾚｲﾔｰ(&L)", "layer(&L)");
    add_rows(layer_menu, layer_rows);
    layer_mask_item = child_with_tag(layer_menu, 0x8570);
    show_active_layer_item = child_with_tag(layer_menu, 0x8538);
    layer_menu->OnClick = [this](TObject* sender) { refresh_layer_menu(sender); };

    select_menu = top("選択範囲(&S)", "select(&S)");
    add_rows(select_menu, select_rows);
    show_select_item = child_with_tag(select_menu, 0x8613);
    select_menu->OnClick = [this](TObject* sender) { refresh_select_menu(sender); };

    view_menu = top("ﾋﾞｭｰ(&V)", "view(&V)");
    add_rows(view_menu, view_rows);
    mirror_item = child_with_tag(view_menu, 0x8B20);
    mirror_vert_item = child_with_tag(view_menu, 0x8B21);
    antialias_item = child_with_tag(view_menu, 0x8B22);
    hq_a_item = child_with_tag(view_menu, 0x8B26);
    hq_b_item = child_with_tag(view_menu, 0x8B27);
    ruler_item = child_with_tag(view_menu, 0x8B24);
    view_menu->OnClick = [this](TObject* sender) { refresh_view_menu(sender); };

    if (index == 0) {
        window_menu = top("ｳｨﾝﾄﾞｳ(&W)", "window(&W)");
        add_rows(window_menu, window_rows);
        TMenuItem* save_layout = add(window_menu, 0x8D30, "ﾚｲｱｳﾄ保存", "save layout");
        load_layout_menu = add(window_menu, 0x8D40, "ﾚｲｱｳﾄ読み込み", "load layout");
        static const char* const numbers[] = {"1", "2", "3", "4"};
        for (int i = 0; i < 4; ++i) {
            add(save_layout, 0x8D31 + i, numbers[i], nullptr);
            add(load_layout_menu, 0x8D41 + i, numbers[i], nullptr);
        }
        add_rows(window_menu, window_tail_rows);
        TMenuItem* tool_box = add(window_menu, 0x8D00, "ツールボックス", nullptr);
        add(tool_box, 0x8D60, "サイズ", "size");
        add(tool_box, 0x8D61, "色", "color");
        add(tool_box, 0x8D62, "方向", "direction");
        TMenuItem* panel = add(window_menu, 0x8D00, "パネル1", nullptr);
        add(panel, 0x8D70, "色", "color");
        add(panel, 0x8D71, "ブラシ1", "brush1");
        add(panel, 0x8D72, "ブラシ2", "brush2");
        for (TMenuItem* item : {window_menu, tool_box, panel})
            item->OnClick = [this](TObject* sender) { refresh_window_menu(sender); };

        script_menu = top("ｽｸﾘﾌﾟﾄ", "script");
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
        {0x8201, "新規(&N)...", "new(&N)...", no_notebook},
        {0x8202, "開く(&O)...", "open(&O)...", no_notebook},
        {0, "-", nullptr},
        {0x8208, "閉じる(&C)", "close(&C)", no_notebook},
        {0x8203, "保存(&S)", "save(&S)", no_notebook},
        {0x8204, "別名で保存(&A)...", "save as(&A)...", no_notebook},
        {0x8213, "前のページ", "prev page", notebook_only},
        {0x8212, "次のページ", "next page", notebook_only},
        {0x8206, "web用に保存...", "save web as..."},
        {0, "-", nullptr},
    };
    for (const menu_row& row : head_rows)
        if (row_applies(row.mode))
            add(row.id, row.ja, row.en);

    size_parent = menu;
    size_items.clear();
    make_size_items();

    recent_items.clear();
    recent_separator = nullptr;
    if (!notebook) {
        const int count = recent_file_count();
        if (count != 0)
            add(0, "-", nullptr);
        for (int i = 0; i < count; ++i)
            recent_items.push_back(add(0x8210, "", nullptr));
        recent_separator = add(0, "-", nullptr);
    }
    add(0x8D80, "スタート", "start");
    add(0x8D81, "レイアウト", "layout");
    add(0x8D7A, "タブ", "tab");
    add(0, "-", nullptr);
    add(0x8211, "環境設定(&F)", "preference(&F)");
    add(0, "-", nullptr);
    exit_item = add(0x8220, "終了(&X)", "exit(&X)");
}

void TFuboMenu::build_alpha_menu(TMenuItem* menu)
{
    auto add = [this](TMenuItem* parent, int id, const char* ja, const char* en) { return add_item(parent, id, ja, en); };
    line_eraser_item = add(menu, 0x9082, "線消しゴムを使用する", nullptr);
    stamp_item = add(menu, 0x9083, "ブラシをスタンプ風に利用する", nullptr);
    link_item = add(menu, 0x9051, "前景色、背景色 連動", nullptr);
    link_h_item = add(menu, 0x9052, "連動 H", nullptr);
    link_s_item = add(menu, 0x9053, "連動 S", nullptr);
    link_v_item = add(menu, 0x9054, "連動 V", nullptr);
    add(menu, 0, "-", nullptr);
    add(menu, 0x8C60, "コマ割りガイドツール", nullptr);
    add(menu, 0x9085, "コマ割りガイド 削除", nullptr);
    add(menu, 0, "-", nullptr);
    TMenuItem* autosave = add(menu, 0, "自動保存", "auto save");
    const char* const autosave_ja[] = {"なし", "5分", "10分", "15分", "20分"};
    const char* const autosave_en[] = {"none", "5min", "10min", "15min", "20min"};
    TMenuItem* correct = add(menu, 0, "補正S", "Correct S");
    const char* const strengths[] = {"0", "5", "10", "15", "20"};
    for (int i = 0; i < 5; ++i) {
        autosave_items[i] = add(autosave, 0x90C0 + i, autosave_ja[i], autosave_en[i]);
        correct_s_items[i] = add(correct, 0x90D0 + i, strengths[i], nullptr);
    }
    TMenuItem* temp_tool = add(menu, 0, "ツール一時切り替え", "temp tool change");
    temp_tool_items[0] = add(temp_tool, 0x90CA, "なし", "none");
    temp_tool_items[1] = add(temp_tool, 0x90CB, "300", nullptr);
    temp_tool_items[2] = add(temp_tool, 0x90CC, "500", nullptr);
    for (TMenuItem* sub : {autosave, correct, temp_tool})
        sub->OnClick = [this](TObject* sender) { refresh_alpha_menu(sender); };
    add(menu, 0, "-", nullptr);
    add(menu, 0x9061, "分割 なし", "div none");
    add(menu, 0x9062, "分割 2x2", "div 2x2");
    add(menu, 0x9063, "分割 4x4", "div 4x4");
    add(menu, 0x9064, "分割 4x4 B", "div 4x4B");
    add(menu, 0x9060, "分割 切り抜き", "div 切り抜き");
    add(menu, 0x9068, "着せ替え書きだし", nullptr);
    add(menu, 0, "-", nullptr);
    add(menu, 0x9081, "temp dir(要再起動)", "temp dir");
    add(menu, 0, "-", nullptr);
    add(menu, 0x9026, "ツールボックス 幅 +1", "tool box width +1");
    add(menu, 0x9027, "ツールボックス 幅 -1", "tool box width -1");
    add(menu, 0, "-", nullptr);
    add(menu, 0x9028, "hsvコントロール 反転", nullptr);
    add(menu, 0x9013, "hsvコントロール 切り替え", nullptr);
    add(menu, 0x8551, "上のレイヤー", nullptr);
    add(menu, 0x8550, "下のレイヤー", nullptr);
    add(menu, 0, "-", nullptr);
    simd_none_item = add(menu, 0x90E0, "SIMDを使用しない", nullptr);
    sse2_item = add(menu, 0x90E4, "SSE2を使用する", nullptr);
    add(menu, 0, "-", nullptr);
    multitouch_item = add(menu, 0x9055, "マルチタッチ風手のひらツール", nullptr);
}

void TFuboMenu::on_item_click(TObject* sender)
{
    TMenuItem* clicked = dynamic_cast<TMenuItem*>(sender);
    if (!clicked)
        return;
    if (clicked == exit_item) {
        // Exit ends the program from any window: window 0's close asks
        // about every picture and closes the rest.
        TForm* target = form;
        if (auto* window = dynamic_cast<c_image_window*>(form); window && window->index != 0 && ui_mgr)
            if (c_image_window* first = ui_mgr->find_window(0))
                target = first;
        if (target)
            PostMessageA(target->Handle(), WM_CLOSE, 0, 0);
        return;
    }
    for (int i = 0; i < clicked->Count(); ++i) {
        TMenuItem* child = clicked->Items(i);
        child->Enabled = is_cmd_enabled(int(child->Tag));
        apply_brush_check(child);
        child->ShortCut = menu_shortcut_of(int(child->Tag));
    }
    const int tag = int(clicked->Tag);
    if (tag == 0x8210) {
        for (std::size_t i = 0; i < recent_items.size(); ++i)
            if (recent_items[i] == clicked) {
                if (main_form && main_form->recent_paths && int(i) < main_form->recent_paths->Count())
                    get_app()->open_file(main_form->recent_paths->Strings(int(i)));
                return;
            }
        return;
    }
    if (tag == 0x8205) {
        int width = preset_image_width, height = preset_image_height;
        int resolution = int(alternate_mode_flag ? spare_resolution : new_image_resolution);
        if (!parse_preset_size(clicked->Caption, width, height, resolution))
            return;
        preset_image_width = width;
        preset_image_height = height;
        preset_image_resolution = resolution;
        exec_cmd(0x8205);
        return;
    }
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
    std::vector<std::string> captions{std::to_string(new_image_width) + " x " + std::to_string(new_image_height)};
    std::ifstream sizes((get_app_dir() + "/config/preset_sizes.txt").c_str());
    for (std::string line; std::getline(sizes, line);) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (std::find(captions.begin(), captions.end(), line) == captions.end())
            captions.push_back(line);
    }
    for (const std::string& caption : captions) {
        TMenuItem* item = add_item(size_parent, 0x8205, caption.c_str(), nullptr);
        size_parent->Remove(item);
        size_parent->Insert(at++, item);
        size_items.push_back(item);
    }
}

void TFuboMenu::refresh_file_menu(TObject* sender)
{
    make_size_items();
    TStringList* files = get_app() ? get_app()->recent_files : nullptr;
    const int listed = files ? files->Count() : 0;
    if (main_form && main_form->recent_paths)
        main_form->recent_paths->Clear();
    for (std::size_t i = 0; i < recent_items.size(); ++i) {
        TMenuItem* item = recent_items[i];
        const int source = listed - 1 - int(i);
        item->Visible = source >= 0;
        if (source < 0)
            continue;
        const AnsiString path = files->Strings(source);
        item->Caption = recent_file_caption(path);
        if (main_form && main_form->recent_paths)
            main_form->recent_paths->Add(path);
    }
    if (recent_separator)
        recent_separator->Visible = listed > 0 && !recent_items.empty();
    on_item_click(sender);
    file_menu->Enabled = true;
}

void TFuboMenu::refresh_layer_menu(TObject* sender)
{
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
    sse2_item->Checked = simd_level > 3;
    line_eraser_item->Checked = use_line_eraser;
    multitouch_item->Checked = multitouch_hand_tool;
    if (ColorMgr* colors = get_color_mgr()) {
        link_item->Checked = colors->hsv_link != 0;
        link_h_item->Checked = colors->link_hue != 0;
        link_s_item->Checked = colors->link_saturation != 0;
        link_v_item->Checked = colors->link_value != 0;
    }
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
    if (script_menu_filled)
        return;
    const int count = menu_script_count();
    if (count <= 0)
        return;
    script_menu_filled = 1;
    for (int i = 0; i < count; ++i)
        add_script_menu_item(menu_script_path(i), 0x9100 + i);
}

void TFuboMenu::add_script_menu_item(const AnsiString& path, int id)
{
    const std::string text = path.c_str();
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
            found = make(parent, component, 0);
            auto record = std::make_unique<c_script_menu>();
            record->path = prefix.c_str();
            record->item = found;
            script_submenus.push_back(std::move(record));
        }
        parent = found;
        component.clear();
    }
    make(parent, component, id);
}

}  // namespace paint
