#include "app/command_table.h"

#include "foundation/app_globals.h"
#include "foundation/settings/settings_registry.h"

namespace paint {

namespace {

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
    {0x8201, "新規作成...", "Ctrl + N"},
    {0x8202, "開く...", "Ctrl + O"},
    {0x8203, "保存", "Ctrl + S"},
    {0x8204, "名前を付けて保存...", "Ctrl + Shift + S"},
    {0x8212, "次のページ", "Ctrl + PageDown"},
    {0x8213, "前のページ", "Ctrl + PageUp"},
    {0x8D80, "スタート", ""},
    {0x8D81, "レイアウト", ""},
    {0x8211, "環境設定", "Ctrl + K"},
    {0x8208, "閉じる", "Ctrl + W"},
    {0x8301, "取り消し", "Ctrl + Z"},
    {0x8302, "やり直し", "Ctrl + Shift + Z"},
    {0x8312, "切り取り", "Ctrl + X"},
    {0x8311, "コピー", "Ctrl + C"},
    {0x8326, "コピー 透明度付き", ""},
    {0x8313, "貼り付け", "Ctrl + V"},
    {0x8325, "貼り付け 透明度付き", ""},
    {0x8314, "消去", "Delete"},
    {0x8324, "変形 拡大縮小回転", ""},
    {0x8601, "すべて選択", "Ctrl + A"},
    {0x8602, "選択解除", "Ctrl + D"},
    {0x8603, "選択範囲を反転", "Ctrl + Shift + I"},
    {0x830A, "塗りつぶし", "Ctrl + F"},
    {0x8613, "選択範囲表示", "Ctrl + H"},
    {0x8610, "選択範囲を拡張", ""},
    {0x8611, "選択範囲を縮小", ""},
    {0x8630, "選択範囲を拡張1pixel", ""},
    {0x8631, "選択範囲を縮小1pixel", ""},
    {0x9012, "ブラシサイズ 縮小", "["},
    {0x9011, "ブラシサイズ 拡大", "]"},
    {0x9022, "スポイト スクリーン", "@"},
    {0x9029, "スポイト アクティブレイヤ", "Ctrl + @"},
    {0x9018, "スポイト 背景色 スクリーン", ""},
    {0x9019, "スポイト 背景色 アクティブレイヤ", ""},
    {0x8402, "色調補正 トーンカーブ", "Ctrl + M"},
    {0x8403, "色調補正 トーンカーブ HSV", ""},
    {0x8D07, "ブラシセット表示切り替え", "F4"},
    {0x8D01, "ブラシ表示切り替え", "F5"},
    {0x8D03, "色表示切り替え", "F6"},
    {0x8D02, "レイヤー表示切り替え", "F7"},
    {0x8D04, "ナビゲーター表示切り替え", "F8"},
    {0x8D06, "", "Tab"},
    {0x8D11, "custom1表示切り替え", ""},
    {0x8D12, "custom2表示切り替え", ""},
    {0x8D13, "custom3表示切り替え", ""},
    {0x8D14, "custom4表示切り替え", ""},
    {0x8D21, "key設定表示", ""},
    {0x8D31, "レイアウト保存1", ""},
    {0x8D32, "レイアウト保存2", ""},
    {0x8D33, "レイアウト保存3", ""},
    {0x8D34, "レイアウト保存4", ""},
    {0x8D41, "レイアウト読み込み1", ""},
    {0x8D42, "レイアウト読み込み2", ""},
    {0x8D43, "レイアウト読み込み3", ""},
    {0x8D44, "レイアウト読み込み4", ""},
    {0x8B03, "新規タブ", ""},
    {0x8B05, "新規タブ2", ""},
    {0x8B30, "スクロール ←", "←"},
    {0x8B31, "スクロール →", "→"},
    {0x8B32, "スクロール ↑", "↑"},
    {0x8B33, "スクロール ↓", "↓"},
    {0x8318, "", "Ctrl + ←"},
    {0x8319, "", "Ctrl + →"},
    {0x8316, "", "Ctrl + ↑"},
    {0x8317, "", "Ctrl + ↓"},
    {0x8B12, "ズームイン", "PageUp"},
    {0x8B13, "ズームアウト", "PageDown"},
    {0x8B18, "カーソルを中心にズームイン", ""},
    {0x8B19, "カーソルを中心にズームアウト", ""},
    {0x8B28, "カーソルを中心に左右反転", ""},
    {0x8B29, "カーソルを中心に上下反転", ""},
    {0x8B48, "カーソルを中心に180°回転", ""},
    {0x8B14, "等倍", "num1"},
    {0x8B41, "回転 CCW", "/"},
    {0x8B40, "回転 CW", "＼"},
    {0x8B43, "回転 大 CCW", "Shift + /"},
    {0x8B42, "回転 大 CW", "Shift + ＼"},
    {0x8B45, "カーソルを中心に回転 CCW", ""},
    {0x8B44, "カーソルを中心に回転 CW", ""},
    {0x8B47, "カーソルを中心に回転 大 CCW", ""},
    {0x8B46, "カーソルを中心に回転 大 CW", ""},
    {0x8B15, "全体表示", "Shift + Home"},
    {0x8B16, "全体表示 0°", "Home"},
    {0x8B17, "回転リセット", ""},
    {0x8B24, "定規", "Ctrl + R"},
    {0x8B25, "定規 軸変更", "S"},
    {0x8B71, "保存 消失点1", ""},
    {0x8B72, "保存 消失点2", ""},
    {0x8B73, "保存 消失点3", ""},
    {0x8B74, "保存 消失点4", ""},
    {0x8B75, "保存 消失点5", ""},
    {0x8B76, "保存 消失点6", ""},
    {0x8B61, "読み込み 消失点1", ""},
    {0x8B62, "読み込み 消失点2", ""},
    {0x8B63, "読み込み 消失点3", ""},
    {0x8B64, "読み込み 消失点4", ""},
    {0x8B65, "読み込み 消失点5", ""},
    {0x8B66, "読み込み 消失点6", ""},
    {0x8501, "新規レイヤー", "Ctrl + Shift + N"},
    {0x8513, "新規レイヤー(1bit)", ""},
    {0x8514, "新規レイヤー(8bit)", ""},
    {0x8516, "レイヤー色変更", ""},
    {0x8520, "下のレイヤーとグループ化", "Ctrl + G"},
    {0x8521, "グループ解除", "Ctrl + Shift + G"},
    {0x8504, "下のレイヤーと結合", "Ctrl + E"},
    {0x8552, "乾燥", "A"},
    {0x8502, "レイヤーを複製", "Ctrl + J"},
    {0x8517, "フォルダを複製", ""},
    {0x8518, "フォルダを複製(表示レイヤーのみ)", ""},
    {0x8538, "現在のレイヤーのみ表示", "N"},
    {0x8570, "編集 レイヤーマスク", ""},
    {0x8551, "上のレイヤー", ""},
    {0x8550, "下のレイヤー", ""},
    {0x850A, "レイヤー消去", "Backspace"},
    {0x8C01, "ブラシツール", "B"},
    {0x8C02, "消しゴムツール", "E"},
    {0x8C03, "選択ブラシツール", "C"},
    {0x8C04, "選択消しゴムツール", "Q"},
    {0x8C10, "スポイトツール", "I"},
    {0x8C20, "バケツツール", "K"},
    {0x8C21, "自動選択ツール", "W"},
    {0x8C22, "投げ縄ツール", "L"},
    {0x8C24, "グラデーションツール", ""},
    {0x8C23, "矩形選択ツール", "M"},
    {0x8CA1, "ブラシ フリーハンド", "Shift + F"},
    {0x8CA2, "ブラシ 直線", "Shift + L"},
    {0x8CA3, "ブラシ 連続直線", ""},
    {0x8CA4, "ブラシ 曲線", "Shift + C"},
    {0x8CA5, "ブラシ 楕円", "Shift + E"},
    {0x8CA6, "ブラシ 矩形", "Shift + R"},
    {0x8C30, "手のひらツール", ""},
    {0x8C31, "ズームツール", ""},
    {0x8C32, "回転ツール", "R"},
    {0x8C40, "移動ツール", ""},
    {0x8C60, "コマ割りガイドツール", ""},
    {0x9021, "描画色・背景色切り替え", "X"},
    {0x9023, "描画色を黒・背景色を白に変更", "D"},
    {0x9050, "透明色切り替え", ""},
    {0x9051, "前景色 背景色 リンク", ""},
    {0x8B20, "左右反転", "H"},
    {0x8B21, "上下反転", "V"},
    {0x8B22, "キャンバス アンチエイリアス ON/OFF", "Shift + A"},
    {0x8B26, "キャンバス 高画質 ON/OFF", ""},
    {0x8B27, "キャンバス 高画質2 ON/OFF", ""},
    {0x8B23, "次のビュー", ""},
    {0x8B50, "回転対称 中心", ""},
    {0x8B51, "左右対称 軸", ""},
    {0x8B52, "カーソルの位置を回転対称の中心に設定", ""},
    {0x8B53, "カーソルの位置を左右対称の軸に設定", ""},
    {0x9031, "ブラシ濃度10%", ""},
    {0x9032, "ブラシ濃度20%", ""},
    {0x9033, "ブラシ濃度30%", ""},
    {0x9034, "ブラシ濃度40%", ""},
    {0x9035, "ブラシ濃度50%", ""},
    {0x9036, "ブラシ濃度60%", ""},
    {0x9037, "ブラシ濃度70%", ""},
    {0x9038, "ブラシ濃度80%", ""},
    {0x9039, "ブラシ濃度90%", ""},
    {0x9040, "ブラシ濃度100%", ""},
    {0x905A, "ベクター 自動選択解除ON/OFF", "Ctrl + Shift + V"},
};

bool same_shortcut(const c_shortcut& a, const c_shortcut& b)
{
    return a.alt == b.alt && a.shift == b.shift && a.ctrl == b.ctrl && a.key == b.key;
}

}  // namespace

const int default_command_count = int(std::size(default_rows));

c_cmd_info_list::c_cmd_info_list() : c_cmd_info_list(get_app_dir() + "/config/key.txt") {}

c_cmd_info_list::c_cmd_info_list(const AnsiString& file_path)
{
    register_defaults();
    path = file_path;
    load();
}

c_cmd_info_list::~c_cmd_info_list()
{
    if (save_when_destroyed)
        save();
    delete_entries();
}

void c_cmd_info_list::register_defaults()
{
    // The default shortcuts are read from their written form, so the table
    // and the file agree on every key name.
    for (const default_row& row : default_rows)
        set_command(row.id, row.name, parse_shortcut(row.shortcut), empty_shortcut, empty_shortcut);
}

void c_cmd_info_list::set_command(int id, const AnsiString& name, const c_shortcut& s1, const c_shortcut& s2,
                                  const c_shortcut& s3)
{
    c_cmd_info* info = find_by_id(id);
    if (!info) {
        auto made = std::make_unique<c_cmd_info>();
        made->id = id;
        info = made.get();
        entries.push_back(std::move(made));
    }
    info->name = name;
    info->shortcut1 = s1;
    info->shortcut2 = s2;
    info->shortcut3 = s3;
}

c_cmd_info* c_cmd_info_list::find_by_id(int id) const
{
    for (c_cmd_info* info : entries)
        if (info->id == id)
            return info;
    return nullptr;
}

c_cmd_info* c_cmd_info_list::find_by_shortcut(const c_shortcut& shortcut) const
{
    if (shortcut.key == 0)
        return nullptr;
    for (c_cmd_info* info : entries)
        if (same_shortcut(info->shortcut1, shortcut) || same_shortcut(info->shortcut2, shortcut) ||
            same_shortcut(info->shortcut3, shortcut))
            return info;
    return nullptr;
}

void c_cmd_info_list::delete_entries() { entries.clear(); }

c_cmd_info* find_cmd_info(int id)
{
    if (!settings_registry || !settings_registry->command_table)
        return nullptr;
    return settings_registry->command_table->find_by_id(id);
}

AnsiString get_cmd_name(int id)
{
    if (id == 0)
        return AnsiString();
    if (const c_cmd_info* info = find_cmd_info(id))
        return info->name;
    return AnsiString(id);
}

}  // namespace paint
