// Key presets through the key routing on the virtual clock, and their file.
#include <filesystem>
#include <fstream>

#include "app/app_registry.h"
#include "app/key_presets.h"
#include "app_fixture.h"
#include "brush/brush.h"
#include "brush/brush_mgr.h"
#include "brush/color_mgr.h"
#include "brush/params/brush_param_table.h"
#include "image/layer/layer_ops.h"
#include "support/debug_capture.h"
#include "tools/tool_data.h"

namespace key_preset_tests {

using namespace app_test;
using paint::c_key_cmd2;

// Sends key presses and releases through the application's routing, on a clock that moves when a
// test advances it, and checks the colour, brush, layer or tool that results. The file tests rely
// on stop() writing key2.dat and start() reading it, so presets are edited while the application
// runs and bytes are changed while it is stopped. Offsets in them follow from a 4-byte head and
// five tables of 256 records, each 94 bytes long as long as its texts are empty: 4 + 5 * 256 * 94
// = 120324.
constexpr int shift_key = 16, ctrl_key = 17, alt_key = 18;
const char* const damaged_message = "confit\\key2.dat 読み込みエラー";

std::string select_rgb()
{
    const Rgb c = paint::get_select_color_bytes();
    return std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b);
}

class KeyPresets : public picture_app_fixture {
protected:
    void SetUp() override
    {
        picture_app_fixture::SetUp();
        advance(10000);
        // Black is the starting colour, so a later "0,0,0" means that no preset has set one.
        paint::set_select_color(0x000000);
    }
    c_key_cmd2& preset(int table, int key) { return app()->key_presets[std::size_t(table)][std::size_t(key)]; }
    // Returns the record so that a caller can change one more flag in the same statement, such as
    // temporary = 1 or enabled = 0.
    c_key_cmd2& colour_preset(int table, int key, unsigned char r, unsigned char g, unsigned char b)
    {
        c_key_cmd2& p = preset(table, key);
        p.enabled = 1;
        p.apply_color = 1;
        p.color[0] = r, p.color[1] = g, p.color[2] = b;
        return p;
    }
    void press(int key) { paint::route_key_down(key, 0); }
    void release(int key) { paint::route_key_up(key, 0); }
    // The clock moves between press and release, so the routing sees the key as held for held_ms.
    void tap(int key, std::uint32_t held_ms = 50)
    {
        press(key);
        advance(held_ms);
        release(key);
    }
    std::string file_bytes() { return test::read_file(folder.config("key2.dat")); }
};

TEST_F(KeyPresets, TheDefaultFileHoldsFiveTablesOfBareRecords)
{
    stop();
    const std::string bytes = file_bytes();
    ASSERT_EQ(bytes.size(), 120324u);
    // The byte at offset 9 of a record is 0 for these nine keys of the plain table and 1
    // everywhere else. For C, key 67, it lies at 4 + 67 * 94 + 9 = 6311.
    const std::string off_keys = "CDEFGRTVW";
    for (int record = 0; record < 5 * 256; ++record) {
        const int key = record % 256;
        const bool off = record < 256 && off_keys.find(char(key)) != std::string::npos;
        EXPECT_EQ(bytes[std::size_t(4 + record * 94 + 9)], off ? 0 : 1) << "record " << record;
    }
}

TEST_F(KeyPresets, EveryFieldOfEveryTableComesBack)
{
    for (int t = 0; t < paint::key_preset_table_count; ++t) {
        // Each table uses a different key, A in table 0, B in table 1 and so on, so swapped tables
        // or shifted records would be noticed.
        c_key_cmd2& p = preset(t, 'A' + t);
        p.enabled = p.temporary = p.apply_color = p.apply_back_color = p.apply_brush = p.apply_layer = 1;
        p.reserved_flags[0] = p.reserved_flags[2] = 1;
        p.flag9 = 0;
        p.reserved_doubles[0] = 1.5, p.reserved_doubles[3] = -2.25 * t;
        p.reserved_bytes[1] = 1;
        p.reserved_doubles2[0] = 1e300, p.reserved_doubles2[1] = t;
        p.reserved_short = std::int16_t(-300 - t);
        p.color[0] = std::uint8_t(10 + t), p.color[2] = 255;
        p.back_color[1] = std::uint8_t(20 + t);
        p.brush_text = "size=12\r\nopacity=" + std::to_string(t);
        p.layer_name = t == 1 ? "画材🎨" : "レイヤー" + std::to_string(t);  // the first has no CP932 form
        p.reserved_text1 = "r1";
        // The length is given because the text begins with a zero byte; reading it back whole
        // shows that texts are not cut at the first zero.
        p.reserved_text2 = std::string("\0z", 2);
        p.reserved_int1 = -7 - t, p.reserved_int2 = 0x7FFFFFFF;
    }
    // These are copies, because the records compared later are the ones loaded by start(), not the
    // ones edited here.
    std::vector<c_key_cmd2> before;
    for (int t = 0; t < paint::key_preset_table_count; ++t)
        before.push_back(preset(t, 'A' + t));
    stop();
    // CP932 where it fits.
    EXPECT_NE(file_bytes().find("\x83\x8C\x83\x43\x83\x84\x81\x5B" "0"), std::string::npos);
    start();
    for (int t = 0; t < paint::key_preset_table_count; ++t)
        EXPECT_TRUE(preset(t, 'A' + t) == before[std::size_t(t)]) << "table " << t;
    EXPECT_EQ(preset(1, 'B').layer_name, "画材🎨");
    // Only A was edited in table 0, so its neighbour B must still equal a fresh record.
    EXPECT_EQ(preset(0, 'B'), c_key_cmd2());
}

TEST_F(KeyPresets, TheFileKeepsTheTablesInTheOrderPlainShiftCtrlUnusedAlt)
{
    stop();
    const std::string defaults = file_bytes();
    // The second and third tables in the file are tables 2 and 1 in memory; the other positions
    // match.
    const int table_of_position[] = {0, 2, 1, 3, 4};
    for (int position = 0; position < 5; ++position) {
        std::string bytes = defaults;
        // The enabled flag is the first byte of a record. For position 1 and K, key 75, that is 4
        // + (256 + 75) * 94 = 31118. Starting from the defaults on each pass leaves just one mark
        // in the file.
        bytes[std::size_t(4 + (position * 256 + 'K') * 94)] = 1;  // enabled
        // The unnamed stream closes at the end of this statement, so the bytes are on disk before
        // start() reads them.
        std::ofstream(folder.config("key2.dat"), std::ios::binary) << bytes;
        start();
        for (int t = 0; t < 5; ++t)
            EXPECT_EQ(preset(t, 'K').enabled, t == table_of_position[position] ? 1 : 0) << position << " " << t;
        stop();
    }
}

TEST_F(KeyPresets, TheHeldModifiersChooseTheTable)
{
    colour_preset(paint::key_table_plain, 'A', 1, 0, 0);
    colour_preset(paint::key_table_ctrl, 'A', 2, 0, 0);
    colour_preset(paint::key_table_shift, 'A', 3, 0, 0);
    // No combination below expects this colour, so a lookup that strayed into the unused table
    // would show up.
    colour_preset(paint::key_table_unused, 'A', 9, 9, 9);
    colour_preset(paint::key_table_alt, 'A', 4, 0, 0);
    struct table_case {
        std::vector<int> modifiers;
        const char* colour;
    };
    // With two modifiers held, Alt wins over Shift and Shift wins over Ctrl. The key preset window
    // orders them differently and puts Ctrl before Shift.
    const table_case cases[] = {
        {{}, "1,0,0"},
        {{shift_key}, "3,0,0"},
        {{alt_key, shift_key}, "4,0,0"},
        {{ctrl_key}, "2,0,0"},
        {{ctrl_key, shift_key}, "3,0,0"},
    };
    for (const table_case& c : cases) {
        // Clears the colour left by the previous case, which could otherwise hide a preset that
        // did not run.
        paint::set_select_color(0);
        for (int m : c.modifiers)
            press(m);
        tap('A');
        for (int m : c.modifiers)
            release(m);
        advance(1000);
        EXPECT_EQ(select_rgb(), c.colour) << c.modifiers.size();
    }
}

TEST_F(KeyPresets, OnlyADisabledPresetLetsItsKeyRunTheCommand)
{
    // "E" selects the eraser.
    colour_preset(paint::key_table_plain, 'E', 7, 7, 7).enabled = 0;
    tap('E');
    EXPECT_EQ(paint::get_current_tool(), 3);
    EXPECT_EQ(select_rgb(), "0,0,0");

    // Leaves the eraser first, so that tool 2 after the tap proves the enabled preset kept the key
    // from running its command.
    paint::get_app()->select_tool(2);
    advance(1000);
    preset(paint::key_table_plain, 'E').enabled = 1;
    tap('E');
    EXPECT_EQ(paint::get_current_tool(), 2);
    EXPECT_EQ(select_rgb(), "7,7,7");
}

TEST_F(KeyPresets, ATemporaryColourHoldsWhileTheKeyIsDownUnlessPressedTwiceQuickly)
{
    colour_preset(paint::key_table_plain, 'A', 255, 0, 0).temporary = 1;
    paint::set_select_color(0x332211);
    press('A');
    EXPECT_EQ(select_rgb(), "255,0,0");
    advance(500);
    release('A');
    EXPECT_EQ(select_rgb(), "17,34,51");

    // The next press comes 1500 ms after the last one and counts as a first press, so its colour
    // goes away on release.
    advance(1000);
    tap('A', 100);
    EXPECT_EQ(select_rgb(), "17,34,51");
    advance(100);  // 200 ms after the first press
    // This press comes 200 ms after the first, which makes the temporary colour stay after
    // release. The exact limit is not fixed here, only that 200 ms is quick and 1500 ms is not.
    tap('A', 100);
    EXPECT_EQ(select_rgb(), "255,0,0");
}

TEST_F(KeyPresets, ATemporaryBrushGivesTheFormerParametersBack)
{
    paint::c_brush_mgr* brushes = paint::get_brush_mgr();
    paint::c_brush* brush = brushes->current_brush();
    ASSERT_NE(brush, nullptr);
    brushes->set_param(brush, paint::bp_size, 77);
    const AnsiString wide = paint::current_brush_as_text();
    brushes->set_param(brush, paint::bp_size, 3);
    const AnsiString narrow = paint::current_brush_as_text();
    // If both sizes gave the same text, the comparisons below could not tell the preset's brush
    // from the former one.
    ASSERT_NE(wide, narrow);

    c_key_cmd2& p = preset(paint::key_table_plain, 'B');
    p.enabled = p.temporary = p.apply_brush = 1;
    p.brush_text = wide;
    press('B');
    EXPECT_EQ(paint::current_brush_as_text(), wide);
    advance(400);
    release('B');
    EXPECT_EQ(paint::current_brush_as_text(), narrow);
}

TEST_F(KeyPresets, LayerPresets)
{
    paint::Layer* second = picture->new_layer(1, "線画");
    picture->set_current_layer(layer);
    c_key_cmd2& p = preset(paint::key_table_plain, 'L');
    p.enabled = p.apply_layer = 1;

    p.layer_name = "ない";
    tap('L');
    EXPECT_EQ(picture->current_layer(), layer) << "no layer of that name: nothing changes";

    advance(1000);
    p.layer_name = "線画";
    tap('L');
    EXPECT_EQ(picture->current_layer(), second);

    // Temporary: the former layer comes back on release...
    advance(1000);
    // The tap before left the second layer current, so the former layer has to be set again before
    // the temporary press.
    picture->set_current_layer(layer);
    p.temporary = 1;
    press('L');
    EXPECT_EQ(picture->current_layer(), second);
    advance(500);
    release('L');
    EXPECT_EQ(picture->current_layer(), layer);

    // ...but not when it was deleted while the key was held,
    advance(1000);
    paint::Layer* third = picture->new_layer(2, "三");
    picture->set_current_layer(third);
    press('L');
    picture->layer_ops->delete_layer(third);
    // Taken after the deletion, since the release must keep whichever layer the picture has by
    // then and not go back to the deleted one.
    paint::Layer* after_delete = picture->current_layer();
    advance(500);
    release('L');
    EXPECT_EQ(picture->current_layer(), after_delete);

    // ...nor when another picture became active meanwhile.
    advance(1000);
    picture->set_current_layer(layer);
    press('L');
    auto* other = new paint::Pic(paint::get_tile_mgr(), 64, 64);
    paint::Layer* other_layer = other->new_layer(0, "他");
    other->set_current_layer(other_layer);
    auto* other_view = new fake_view(other);
    app()->open_pictures.push_back(other);
    app()->open_views.push_back(other_view);
    // The switch falls between press and release, so the layer remembered at the press belongs to
    // a picture that is no longer active. The release must change the layer of neither picture.
    app()->set_active_view(other_view);
    advance(500);
    release('L');
    EXPECT_EQ(other->current_layer(), other_layer);
    EXPECT_EQ(picture->current_layer(), second);
}

TEST_F(KeyPresets, KeyCodesUpTo255HavePresets)
{
    colour_preset(paint::key_table_plain, 255, 5, 5, 5);
    tap(255);
    EXPECT_EQ(select_rgb(), "5,5,5");
    // 255 is the last valid key code; codes outside 0 to 255 give null or false instead of reading
    // past the table.
    EXPECT_EQ(paint::get_key_preset(256), nullptr);
    EXPECT_FALSE(paint::activate_key_preset(256));
    EXPECT_FALSE(paint::activate_key_preset(-1));
}

// A file whose first three plain records are enabled, damaged in the fourth.
class KeyPresetFileDamage : public app_fixture, public ::testing::WithParamInterface<const char*> {};

TEST_P(KeyPresetFileDamage, ShowsTheMessageOnceAndKeepsTheRecordsBefore)
{
    start();
    for (int key = 0; key < 4; ++key) {
        c_key_cmd2& p = app()->key_presets[0][std::size_t(key)];
        p.enabled = 1;
        p.reserved_int1 = 100 + key;
    }
    stop();
    std::string bytes = test::read_file(folder.config("key2.dat"));
    // The fourth record starts at 4 + 3 * 94 = 286, so the cut file ends 50 bytes into it and the
    // length is overwritten at byte 356.
    const std::size_t fourth = 4 + 3 * 94;
    if (std::string(GetParam()) == "cut")
        bytes.resize(fourth + 50);
    else
        bytes.replace(fourth + 70, 4, "\xF0\xFF\xFF\x7F");  // the brush text's length: 0x7FFFFFF0
    std::ofstream(folder.config("key2.dat"), std::ios::binary | std::ios::trunc) << bytes;

    // Has to be set up before start(), because the file is read and the message shown during it.
    harness.screen().expect_message_box(damaged_message, IDOK);
    start();
    EXPECT_EQ(harness.screen().expectations_left(), 0u);
    for (int key = 0; key < 3; ++key)
        EXPECT_EQ(app()->key_presets[0][std::size_t(key)].reserved_int1, 100 + key);
    // The fourth record was saved as enabled with reserved_int1 = 103; being damaged, it must come
    // back as a fresh record, not half filled.
    EXPECT_EQ(app()->key_presets[0][3], c_key_cmd2());
    // Reading stops in the first table, yet the last one must still have its 256 entries for the
    // key lookup.
    EXPECT_EQ(app()->key_presets[4].size(), 256u);
}

// The test compares its parameter with "cut" alone, so a new name added here would run the length
// damage unless it gets its own branch.
INSTANTIATE_TEST_SUITE_P(Faults, KeyPresetFileDamage, ::testing::Values("cut", "huge_text_length"));

class KeyPresetSave : public app_fixture {};

TEST_F(KeyPresetSave, AFailedWriteKeepsTheOldFileAndTheTeardownGoesOn)
{
    start();
    stop();
    const std::string old_bytes = test::read_file(folder.config("key2.dat"));
    start();
    // Makes the new contents differ from the old file, so a write that went through would be
    // noticed.
    app()->key_presets[0]['Q'].enabled = 1;
    // A directory with the working file's name blocks its creation.
    std::filesystem::create_directory(folder.config("key2.dat.fptmp"));  // the working file cannot be made
    // Removed so that finding it again after stop() proves the teardown wrote it despite the
    // failed preset save.
    std::filesystem::remove(folder.config("fp.cfg"));
    test::debug_capture debug;
    stop();
    EXPECT_EQ(test::read_file(folder.config("key2.dat")), old_bytes);
    EXPECT_TRUE(std::filesystem::exists(folder.config("fp.cfg")));
    EXPECT_TRUE(debug.contains("key2.dat"));
}

}  // namespace key_preset_tests
