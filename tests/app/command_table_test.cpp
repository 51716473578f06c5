// The command table and its shortcut file: the default rows, lookups by
// shortcut, lines of key.txt as read and written back, and the table as
// the settings registry makes and saves it.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/command_table.h"
#include "app_fixture.h"
#include "foundation/app_globals.h"
#include "foundation/command_ids.h"
#include "foundation/settings/settings_registry.h"
#include "support/file_text.h"
#include "support/temp_dir.h"

namespace app_test {
namespace {

using paint::c_cmd_info_list;
using paint::parse_shortcut;

// Splits at CR LF pairs. A trailing pair adds no empty last line, so the size of the result equals
// the number of lines written, while an empty line in the middle is kept as an empty string:
// "a\r\n\r\nb\r\n" gives "a", "" and "b".
std::vector<std::string> lines_of(const std::string& text)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find("\r\n", start);
        // When no further pair is found, end is npos and the count becomes huge; substr cuts it to
        // what is left, so an unterminated last line is still returned.
        lines.push_back(text.substr(start, end - start));
        if (end == std::string::npos)
            break;
        start = end + 2;
    }
    return lines;
}

// A table reading key.txt from a temporary folder.
class CommandTable : public ::testing::Test {
protected:
    std::string key_path() const { return dir.path() + "/key.txt"; }
    // Writes the file, builds the table on it, destroys it (which writes
    // the file back) and returns the lines written.
    std::vector<std::string> round_trip(const std::string& file, c_cmd_info_list** keep = nullptr)
    {
        // The file has to be there before the table is built, because the constructor reads it.
        test::write_file(key_path(), file);
        auto* table = new c_cmd_info_list(key_path().c_str());
        // With keep set, the table stays alive and nothing has been written back yet, so the
        // result is empty. The caller then owns the table and must delete it.
        if (keep) {
            *keep = table;
            return {};
        }
        delete table;
        return lines_of(test::read_file(key_path()));
    }
    // The folder outlives tables local to a test body, so their destructors still have a place to
    // write key.txt.
    test::temp_dir dir;
};

// Returns the first line that starts with the number and a space. The space keeps 513 from
// matching a line for 5130. The text "(none)" stands for no such line, so a case can expect a row
// to be absent.
std::string line_for(const std::vector<std::string>& lines, const std::string& number)
{
    for (const std::string& line : lines)
        if (line.rfind(number + " ", 0) == 0)
            return line;
    return "(none)";
}

TEST_F(CommandTable, DefaultRowsKeepTheirOrderAndAreWrittenWhenNamed)
{
    c_cmd_info_list table(key_path().c_str());
    ASSERT_EQ(table.entries.size(), 160);
    EXPECT_EQ(paint::default_command_count, 160);
    // Names and shortcuts are independent: row 6 has a name and no shortcut, rows 41 and 61 a
    // shortcut and no name.
    const struct {
        int index, id;
        const char* name;
        const char* shortcut;
    } rows[] = {
        {0, cmd::new_image, "新規作成...", "Ctrl + N"},   {6, cmd::start_page, "スタート", ""},
        {10, cmd::undo, "取り消し", "Ctrl + Z"},     {28, cmd::brush_size_down, "ブラシサイズ 縮小", "["},
        {30, cmd::eyedropper_screen, "スポイト スクリーン", "@"}, {41, cmd::toggle_ui, "", "Tab"},
        {61, cmd::move_layer_left, "", "Ctrl + ←"},             {74, cmd::rotate_cw, "回転 CW", "＼"},
        {72, cmd::actual_size, "等倍", "num1"},             {159, cmd::vector_auto_deselect, "ベクター 自動選択解除ON/OFF", "Ctrl + Shift + V"},
    };
    for (const auto& row : rows) {
        const paint::c_cmd_info* info = table.entries[unsigned(row.index)];
        EXPECT_EQ(info->id, row.id) << row.index;
        EXPECT_EQ(info->name, row.name) << row.index;
        EXPECT_EQ(paint::shortcut_text(info->shortcut1), row.shortcut) << row.index;
        EXPECT_FALSE(info->shortcut2.present());
        EXPECT_FALSE(info->shortcut3.present());
    }
    // Every default shortcut reads back from its written form.
    for (const paint::c_cmd_info* info : table.entries) {
        // Rows without a default go through this too: their empty text has to parse back to key 0
        // with no modifiers.
        const c_shortcut again = parse_shortcut(paint::shortcut_text(info->shortcut1));
        EXPECT_EQ(again.packed_modifiers(), info->shortcut1.packed_modifiers()) << info->id;
        EXPECT_EQ(again.key, info->shortcut1.key) << info->id;
    }
}

TEST_F(CommandTable, FindsCommandsByExactShortcut)
{
    c_cmd_info_list table(key_path().c_str());
    // In a c_shortcut the second value is Shift, the third Ctrl and the last the key code. All
    // modifiers must agree: Ctrl + Shift + S finds save_as, but the same key with the first flag
    // in place of Shift finds nothing.
    const struct {
        c_shortcut shortcut;
        int id;  // 0: no entry
    } cases[] = {
        {{0, 0, 1, 'Z'}, cmd::undo},
        {{0, 1, 1, 'Z'}, cmd::redo},
        {{0, 0, 1, 'M'}, cmd::tone_curve},
        {{0, 0, 0, 9}, cmd::toggle_ui},
        {{0, 0, 1, 38}, cmd::move_layer_up},
        {{0, 0, 0, 219}, cmd::brush_size_down},
        {{0, 0, 0, 192}, cmd::eyedropper_screen},
        {{0, 1, 0, 226}, cmd::rotate_large_cw},
        {{0, 0, 0, 97}, cmd::actual_size},
        {{0, 1, 1, 'S'}, cmd::save_as},
        {{1, 0, 1, 'S'}, 0},
        {{0, 1, 1, 'K'}, 0},
        // Rows without a default hold the empty shortcut; key 0 matches none.
        {{0, 0, 0, 0}, 0},
        {{0, 0, 1, 0}, 0},
    };
    for (const auto& c : cases) {
        // A failed lookup gives null, which is turned into 0 to compare with the cases that expect
        // no entry.
        const paint::c_cmd_info* info = table.find_by_shortcut(c.shortcut);
        EXPECT_EQ(info ? info->id : 0, c.id) << paint::shortcut_text(c.shortcut).c_str();
    }
}

TEST_F(CommandTable, EarlierEntryWinsAndReRegisteringKeepsThePlace)
{
    c_cmd_info_list table(key_path().c_str());
    const c_shortcut ctrl_z{0, 0, 1, 'Z'};
    // An id not yet in the table is appended, so this row comes after undo at index 10 and loses
    // the shared Ctrl + Z to it.
    table.set_command(0x9999, "後から", ctrl_z, {}, {});
    EXPECT_EQ(table.find_by_shortcut(ctrl_z)->id, cmd::undo);
    EXPECT_EQ(table.entries.back()->id, 0x9999);
    // Replacing undo's row moves nothing and merges nothing.
    table.set_command(cmd::undo, "元に戻す", {}, {0, 0, 0, 'U'}, {});
    EXPECT_EQ(table.entries[10]->id, cmd::undo);
    EXPECT_EQ(table.entries[10]->name, "元に戻す");
    EXPECT_FALSE(table.entries[10]->shortcut1.present());
    // The replacement took Ctrl + Z away from undo, so the search now runs on to the appended row.
    EXPECT_EQ(table.find_by_shortcut(ctrl_z)->id, 0x9999);
    EXPECT_EQ(table.find_by_shortcut({0, 0, 0, 'U'})->id, cmd::undo);
    EXPECT_EQ(table.entries.size(), 161);
}

TEST_F(CommandTable, LinesOfTheFileAreReadAndWrittenBack)
{
    // Each shortcut is written with a space on both sides of its braces, hence two spaces between
    // neighbours and one at the end. Modifiers come out in a fixed order whatever the input order,
    // a fourth shortcut is dropped, an unclosed brace is accepted, and an unknown key leaves just
    // its modifiers. The bytes 83 7B are one Shift-JIS character whose second byte equals an
    // opening brace, so the reader must not start a shortcut there.
    const struct {
        const char* line;    // one line of key.txt
        const char* number;  // the line written back for that number
        const char* written;
    } cases[] = {
        {"513 新規作成... {Ctrl + N} ", "513", "513 新規作成... {Ctrl + N} "},
        {"770 やり直し {ctrl + y} {Ctrl + Shift + Z}", "770", "770 やり直し {Ctrl + Y}  {Ctrl + Shift + Z} "},
        {"769 取り消し", "769", "769 取り消し"},
        {"2836 等倍 {Shift+num1}", "2836", "2836 等倍 {Shift + num1} "},
        {"  x1026 トーン {Ctrl + T}", "1026", "1026 トーン {Ctrl + T} "},
        {"3073 ブラシ {S + Ctrl} {Alt + F1} {Enter} {Tab}", "3073", "3073 ブラシ {Ctrl + S}  {Alt + F1}  {Enter} "},
        {"1362 乾燥 {Ctrl + Pause}", "1362", "1362 乾燥 {Ctrl} "},
        {"788 消去 {Delete", "788", "788 消去 {Delete} "},
        {"4114 小 {numplus}{num-} {@} {;}", "4114", "4114 小 {numplus}  {num-}  {@} "},
        {"4130 \x83\x7B {Ctrl + M}", "4130", "4130 ボ {Ctrl + M} "},
        {"4000 新しい {Ctrl + Alt + ＼}", "4000", "4000 新しい {Ctrl + Alt + ＼} "},
        {"529 {Ctrl + K}", "529", "(none)"},
        // No number, or one that does not fit: skipped.
        {"新規作成 {Ctrl + Q}", "513", "513 新規作成... {Ctrl + N} "},
        {"32768 大きい {Ctrl + Q}", "32768", "(none)"},
        {"99999999999999999999 大きい {Ctrl + Q}", "513", "513 新規作成... {Ctrl + N} "},
    };
    for (const auto& c : cases) {
        // Each case overwrites key.txt and builds a new table, so no row carries over from the
        // case before. Where the input line is skipped, the default row for 513 is expected
        // unchanged.
        const std::vector<std::string> lines = round_trip(std::string(c.line) + "\r\n");
        EXPECT_EQ(line_for(lines, c.number), c.written) << c.line;
    }
}

TEST_F(CommandTable, ReadsShortcutsTheFileGives)
{
    c_cmd_info_list* table = nullptr;
    // The lines end variously in CR LF, LF alone and CR alone, and all three must separate
    // entries. The blank line and the one starting with # have no number and add nothing.
    round_trip("770 やり直し {ctrl + y} {Ctrl + Shift + Z}\r\n"
               "2836 等倍 {Shift+num1}\n"
               "1362 乾燥 {Ctrl + Pause}\r"
               "1026 一回目 {Ctrl + 1}\r\n"
               "\r\n"
               "# comment\r\n"
               "1026 二回目 {Ctrl + 2}\r\n"
               "4130 \x83\x7B {Ctrl + M}\r\n"
               "529\r\n",
               &table);
    EXPECT_EQ(table->find_by_shortcut({0, 0, 1, 'Y'})->id, cmd::redo);
    EXPECT_EQ(table->find_by_shortcut({0, 1, 1, 'Z'})->id, cmd::redo);
    EXPECT_EQ(table->find_by_shortcut({0, 1, 0, 97})->id, cmd::actual_size);
    const paint::c_cmd_info* dry = table->find_by_id(cmd::dry_layer);
    // Pause is not a known key, so the Ctrl bit stays set while the key is 0.
    EXPECT_EQ(dry->shortcut1.packed_modifiers(), 0x10000u);
    EXPECT_EQ(dry->shortcut1.key, 0);
    // The later line wins; the entry stays where it was first registered.
    EXPECT_EQ(table->find_by_id(cmd::tone_curve)->name, "二回目");
    EXPECT_EQ(table->entries[34]->id, cmd::tone_curve);
    EXPECT_EQ(table->find_by_shortcut({0, 0, 1, '2'})->id, cmd::tone_curve);
    // The second line for 1026 replaces the shortcuts of the first instead of adding to them, so
    // Ctrl + 1 is free again.
    EXPECT_EQ(table->find_by_shortcut({0, 0, 1, '1'}), nullptr);
    EXPECT_EQ(table->find_by_id(cmd::eyedropper_screen)->name, "ボ");
    // An emptied name keeps no shortcut and no line.
    EXPECT_EQ(table->find_by_id(cmd::preferences)->name, "");
    EXPECT_EQ(table->find_by_shortcut({0, 0, 1, 'K'}), nullptr);
    // The destructor writes key.txt, so the delete must come before the file is read.
    delete table;
    const std::vector<std::string> lines = lines_of(test::read_file(key_path()));
    // An untouched table writes 155 lines; the emptied row 529 takes one away, and the repeated
    // 1026 adds none.
    EXPECT_EQ(lines.size(), 154u);
    EXPECT_EQ(lines[0], "513 新規作成... {Ctrl + N} ");
}

TEST(KeyNames, NamesReadBackAsTheirCodes)
{
    const struct {
        int code;
        const char* name;
    } cases[] = {
        {112, "F1"},   {123, "F12"},  {38, "↑"},        {34, "PageDown"}, {8, "Backspace"}, {32, "Space"},
        {96, "num0"},  {107, "numplus"}, {111, "num/"}, {192, "@"},       {187, ";"},       {226, "＼"},
        {220, "\\"},   {189, "-"},    {'A', "A"},       {'7', "7"},       {0, ""},
    };
    for (const auto& c : cases) {
        // Code 0 and the empty name stand for each other. The full-width and the ASCII backslash
        // are separate keys, 226 and 220.
        EXPECT_EQ(paint::key_name(c.code), c.name) << c.code;
        // key_code knows names in upper case, so the name is folded first; "pageup" below gives 0
        // for that reason.
        EXPECT_EQ(paint::key_code(AnsiString(c.name).UpperCase()), c.code) << c.name;
    }
    EXPECT_EQ(paint::key_code("CTRL"), 17);
    EXPECT_EQ(paint::key_code("PAUSE"), 0);
    EXPECT_EQ(paint::key_code("pageup"), 0);
}

using CommandTableInApp = app_fixture;

TEST_F(CommandTableInApp, RegistryHoldsTheTableAndWritesKeyTxtAtExit)
{
    start();
    ASSERT_NE(settings_registry, nullptr);
    // The flags here are Ctrl, then Shift, the reverse of their order in c_shortcut.
    EXPECT_EQ(settings_registry->find_command_for_key('Z', true, false, false), cmd::undo);
    EXPECT_EQ(settings_registry->find_command_for_key('Z', true, true, false), cmd::redo);
    // No match is reported as 0x8000, not as 0.
    EXPECT_EQ(settings_registry->find_command_for_key(0, false, false, false), 0x8000);
    EXPECT_EQ(paint::get_cmd_name(0), "");
    EXPECT_EQ(paint::get_cmd_name(cmd::undo), "取り消し");
    // An id without a row is named by its decimal value, while a row with an empty name, such as
    // toggle_ui, gives the empty string.
    EXPECT_EQ(paint::get_cmd_name(0x8123), "33059");
    EXPECT_EQ(paint::get_cmd_name(cmd::toggle_ui), "");
    stop();
    // After stop the name lookup no longer finds the row and falls back to the decimal id. 33537
    // is 0x8000 + 769, and 769 is the number undo has in key.txt.
    EXPECT_EQ(paint::get_cmd_name(cmd::undo), "33537");
    const std::vector<std::string> lines = lines_of(config_text("key.txt"));
    // Rows with an empty name get no line, so the 160 default rows give 155 lines and the last
    // row, index 159, lands at index 154.
    ASSERT_EQ(lines.size(), 155u);
    EXPECT_EQ(lines[0], "513 新規作成... {Ctrl + N} ");
    EXPECT_EQ(lines[154], "4186 ベクター 自動選択解除ON/OFF {Ctrl + Shift + V} ");
}

TEST_F(CommandTableInApp, AFolderInPlaceOfKeyTxtStillSavesTheSettings)
{
    // The folder must exist before start, so that both loading and saving meet it. The default
    // shortcuts must still work, and fp.cfg must still be written at exit.
    std::filesystem::create_directories(folder.config("key.txt"));
    start();
    EXPECT_EQ(settings_registry->find_command_for_key('N', true, false, false), cmd::new_image);
    stop();
    EXPECT_TRUE(std::filesystem::is_directory(folder.config("key.txt")));
    EXPECT_TRUE(std::filesystem::is_regular_file(folder.config("fp.cfg")));
}

}  // namespace
}  // namespace app_test
