/*
 * Tests for the registry that ties numbered settings to global variables and to the files in the
 * config folder. Registering sets each variable to its default, load() then overwrites them from
 * fp.cfg, and deleting the registry writes the current values back. Most tests follow that cycle:
 * write a file, start(), look at or change the variables, stop(), read the file again. The
 * registry is reached through the global settings_registry, which the free accessor functions use
 * as well. The last tests cover setting values by identifier, those accessors, and the command
 * table obtained from the application services.
 */
#include "foundation/settings/settings_registry.h"

#include <filesystem>
#include <memory>
#include <set>

#include <gtest/gtest.h>

#include "foundation/app_globals.h"
#include "foundation/command_ids.h"
#include "foundation/settings/config2.h"
#include "foundation/services.h"
#include "foundation/settings/setting_ids.h"
#include "foundation/settings/setting_values.h"
#include "platform/core/cpu.h"
#include "platform/core/exception.h"
#include "platform/core/file_functions.h"
#include "platform/core/screen_size.h"
#include "support/debug_capture.h"
#include "support/file_text.h"
#include "support/named_ids.h"
#include "support/program_folder_scope.h"
#include "support/test_services.h"
#include "support/throw_reason.h"

namespace {

using paint::c_config;
using paint::c_config_file;

// Each test gets its own program folder and a fixed screen size, because some defaults and limits,
// such as the notebook page and the layout file, are taken from the screen.
class SettingsRegistry : public ::testing::Test {
protected:
    void SetUp() override
    {
        platform::set_screen_size(1280, 1024);
        english_ui_flag = 0;
        developer_mode_flag = false;
    }
    void TearDown() override
    {
        // Tests may end without stop(), so the registry is deleted here; after stop() the pointer
        // is null and this does nothing. The delete writes files, which works because the folder
        // member outlives TearDown.
        delete settings_registry;
        settings_registry = nullptr;
        platform::set_screen_size(0, 0);
        english_ui_flag = 0;
    }

    // Start-up: create and load the registry, as the application does.
    c_config& start()
    {
        // Stored in the global before load(), so TearDown still deletes the registry if loading
        // throws.
        settings_registry = new c_config;
        settings_registry->load();
        return *settings_registry;
    }
    // Exit: delete the registry, which writes its files.
    void stop()
    {
        delete settings_registry;
        settings_registry = nullptr;
    }

    // fp.cfg as written at exit, read back.
    std::unique_ptr<c_config_file> saved_main_config()
    {
        // A separate object, so the tests see what reached the disk and not what the registry
        // holds in memory. If the file is missing it stays empty and lookups give their fallback.
        auto file = std::make_unique<c_config_file>();
        file->load(folder.config("fp.cfg").c_str());
        return file;
    }

    test::program_folder_scope folder;
    test::debug_capture debug;
};

TEST_F(SettingsRegistry, RegistersTheWholeTable)
{
    c_config registry;
    registry.register_settings();
    // 48 single rows plus 4 and 3 from the loops make 55.
    EXPECT_EQ(registry.int_settings.size(), 55);  // 50 rows, two of them loops over 4 and 3 ids
    EXPECT_EQ(registry.bool_settings.size(), 33);
    EXPECT_EQ(registry.double_settings.size(), 4);
    EXPECT_EQ(registry.string_settings.size(), 1);

    // Registration sets every variable to its default.
    EXPECT_EQ(paint::notebook_page_width, 1280);
    // The page defaults are the screen size given in SetUp.
    EXPECT_EQ(paint::notebook_page_height, 1024);
    EXPECT_EQ(paint::simd_level, sse2_available() ? 4 : 0);
    EXPECT_EQ(paint::undo_count_setting, 20);
    EXPECT_DOUBLE_EQ(paint::max_brush_size, 400);

    const paint::c_i_param* opacity = registry.find_int_setting(setting::bucket_opacity);
    ASSERT_NE(opacity, nullptr);
    EXPECT_EQ(opacity->display_maximum, 100);
    // A setting points at the variable itself, so code changes the variable directly and the
    // registry finds the new value when it saves.
    EXPECT_EQ(opacity->target, &paint::bucket_opacity);
    EXPECT_EQ(registry.find_int_setting(setting::shape_opacity)->display_maximum, 256);
    // Colours are registered one channel at a time, each aimed at one array element: green at
    // index 1, blue at index 2.
    EXPECT_EQ(registry.find_int_setting(setting::view_background1_green)->target, &paint::view_background1[1]);
    EXPECT_EQ(registry.find_int_setting(setting::view_background2_blue)->target, &paint::view_background2[2]);
    EXPECT_EQ(registry.find_int_setting(setting::spare_value4)->minimum, -60000);
    // Each kind has its own list, so the identifier of an integer setting is not found among the
    // bool ones.
    EXPECT_EQ(registry.find_bool_setting(setting::wand_tolerance), nullptr);
    EXPECT_EQ(registry.find_double_setting(setting::new_image_resolution)->maximum, 2400);
    EXPECT_EQ(registry.find_string_setting(setting::sound_folder)->target, &paint::sound_folder);
}

TEST_F(SettingsRegistry, NamesFollowTheLanguageAtRegistration)
{
    c_config japanese;
    japanese.register_settings();
    // Changed between the two registrations. The first registry keeps its Japanese names, since a
    // name is picked when register_settings() runs and not when it is read.
    english_ui_flag = 1;
    c_config english;
    english.register_settings();
    struct {
        int id;
        const char* ja;
        const char* en;
    } cases[] = {
        {setting::wand_tolerance, "色の範囲", "tolerance"},
        {setting::close_gap_size, "隙間を閉じる", "隙間を閉じる"},  // one text for both
        {setting::swatch_columns, "", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(japanese.find_int_setting(c.id)->name, c.ja);
        EXPECT_EQ(english.find_int_setting(c.id)->name, c.en);
    }
    EXPECT_EQ(japanese.find_bool_setting(setting::wand_use_all_layers)->name, "すべてのﾚｲﾔｰを使用");
    EXPECT_EQ(english.find_bool_setting(setting::bucket_use_selection)->name, "use select");
}

// fp.cfg, scripts and tool options know settings by identifier: the id
// tables name each once, and the registry's table names exactly the
// settings registered.
TEST_F(SettingsRegistry, TheIdTableNamesEveryRegisteredSettingOnce)
{
    const std::set<int> named = test::values_named_once(setting::all);
    for (int id : test::values_named_once(setting::direct)) EXPECT_FALSE(named.count(id)) << id << " named twice";
    c_config registry;
    registry.register_settings();
    std::set<int> registered;
    // Generic because the four lists hold different types. All of them insert into one set, so an
    // identifier used by two kinds of setting is caught as well as one repeated within a list.
    const auto add = [&registered](const auto& list) {
        for (const auto* p : list) EXPECT_TRUE(registered.insert(p->id).second) << p->id << " registered twice";
    };
    add(registry.int_settings);
    add(registry.double_settings);
    add(registry.bool_settings);
    add(registry.string_settings);
    // Equality works both ways: it fails for a setting missing from the table and for a table
    // entry that nothing registers.
    EXPECT_EQ(registered, named);
}

TEST_F(SettingsRegistry, FreshStartWritesEveryKeyWithItsDefault)
{
    start();
    stop();

    auto saved = saved_main_config();
    // 55 integer, 33 bool, 4 floating-point and 1 string settings make 93.
    EXPECT_EQ(saved->count(), 93);  // every setting, nothing else
    for (const auto* item : saved->items())
        EXPECT_EQ(item->key.str()[0], 'n') << item->key.str();
    struct {
        const char* key;
        const char* text;
    } cases[] = {
        {"n10101", "1"},      {"n10106", "0"},        {"n10205", "256"},   {"n20001", "800"},
        {"n20003", "72"},     {"n20004", "600"},      {"n30409", "50"},    {"n30410", "1280"},
        {"n30411", "1024"},   {"n30002", "20"},       {"n30003", "20"},    {"n30011", "0"},
        {"n30414", "200"},    {"n30520", "400"},      {"n30613", "1000000"}, {"n30440", ""},
        {"n30430", "0"},
    };
    // The fallback differs from every expected text, so a key that was not written fails here.
    for (const auto& c : cases)
        EXPECT_EQ(saved->get_string(c.key, "<absent>"), c.text) << c.key;

    // layout.cfg (empty, nothing chosen) and config2.cfg are written too.
    EXPECT_EQ(test::read_file(folder.config("layout.cfg")), "");
    EXPECT_EQ(test::read_file(folder.config("config2.cfg")), "layer_opacity_display=0\r\n");
}

TEST_F(SettingsRegistry, FailedSaveAtExitIsReportedNotThrown)
{
    start();
    // With the folder gone after loading, each of the three writes at exit fails.
    std::filesystem::remove_all(folder.path() + "/config");
    // The saving happens in a destructor, and an exception leaving one would end the program. The
    // failures are logged instead, and one failed file does not keep the others from being tried.
    EXPECT_NO_THROW(stop());
    for (const char* name : {"layout.cfg", "fp.cfg", "config2.cfg"})
        EXPECT_TRUE(debug.contains(std::string("saving the settings failed: ") + name)) << name;
}

TEST_F(SettingsRegistry, ValuesAreReadAndWrittenBack)
{
    test::write_file(folder.config("fp.cfg"),
                     "n10104=100\r\nn20003=350.5\r\nn10101=0\r\nn30440=sound\r\nunrelated=keep\r\n");
    start();
    EXPECT_EQ(paint::wand_tolerance, 100);
    EXPECT_DOUBLE_EQ(paint::new_image_resolution, 350.5);
    EXPECT_FALSE(paint::wand_use_all_layers);
    EXPECT_EQ(paint::sound_folder, "sound");
    // No setting has this key, but the entry stays in the loaded file object and so is written out
    // again at exit.
    EXPECT_EQ(get_main_config()->get_string("unrelated", ""), "keep");
    // Assigned directly, with no call to the registry: the values are collected from the variables
    // at exit.
    paint::wand_tolerance = 7;
    paint::max_brush_size = 512.25;
    stop();
    auto saved = saved_main_config();
    EXPECT_EQ(saved->get_string("n10104", ""), "7");
    EXPECT_EQ(saved->get_string("n30520", ""), "512.25");
    EXPECT_EQ(saved->get_string("unrelated", ""), "keep");
}

TEST_F(SettingsRegistry, UndoCountComesFrom30003AndGoesBackToBoth)
{
    test::write_file(folder.config("fp.cfg"), "n30003=45\r\n");
    start();
    // Only n30003 is in the file. At exit the live count is written to both n30002 and n30003.
    EXPECT_EQ(paint::undo_count, 45);
    stop();
    auto saved = saved_main_config();
    EXPECT_EQ(saved->get_string("n30002", ""), "45");  // above setting::saved_undo_count's maximum of 10
    EXPECT_EQ(saved->get_string("n30003", ""), "45");

    // The preferences may set up to 100; that survives a restart.
    start();
    paint::undo_count = 80;
    stop();
    start();
    EXPECT_EQ(paint::undo_count, 80);
    EXPECT_EQ(paint::saved_undo_count, 80);
}

TEST_F(SettingsRegistry, ValuesAreClampedToTheirRange)
{
    struct {
        const char* line;
        int id;
        // A double, so that one table serves both the integer and the floating-point settings.
        double expected;
        int screen_width;
    } cases[] = {
        {"n10104=999", setting::wand_tolerance, 255, 1280},
        {"n10105=-5", setting::wand_size, 1, 1280},
        {"n20001=100000000", setting::new_image_width, 30000, 1280},
        {"n30613=2000000000", setting::temp_tool_switch_ms, 1000000, 1280},
        {"n30003=500", setting::undo_count_setting, 100, 1280},   // the undo count: 5..100
        {"n30003=80", setting::undo_count_setting, 80, 1280},
        {"n30003=2", setting::undo_count_setting, 5, 1280},
        {"n30002=80", setting::saved_undo_count, 80, 1280},
        {"n30410=1800", setting::notebook_page_width, 1800, 1280},  // notebook page: up to 2000 ...
        {"n30410=99999", setting::notebook_page_width, 2000, 1280},
        {"n30410=2560", setting::notebook_page_width, 2560, 2560},  // ... or the screen when larger
        {"n30410=99999", setting::notebook_page_width, 2560, 2560},
        {"n30410=3", setting::notebook_page_width, 10, 1280},
        {"n20003=1e9", setting::new_image_resolution, 2400, 1280},
        {"n30520=100", setting::max_brush_size, 400, 1280},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        // Set before start(), since the upper limit of the notebook page depends on it: 99999
        // becomes 2000 on a screen 1280 wide but 2560 on one 2560 wide.
        platform::set_screen_size(c.screen_width, 1440);
        test::write_file(folder.config("fp.cfg"), std::string(c.line) + "\r\n");
        c_config& registry = start();
        // Null means the identifier is not an integer setting, so it is looked up among the
        // floating-point ones.
        if (const paint::c_i_param* p = registry.find_int_setting(c.id))
            EXPECT_EQ(*p->target, c.expected);
        else
            EXPECT_DOUBLE_EQ(*registry.find_double_setting(c.id)->target, c.expected);
        // This writes fp.cfg with the clamped value; the next case replaces the file before it
        // starts.
        delete settings_registry;
        settings_registry = nullptr;
    }
    // The report quotes the entry as it stood in the file, not the clamped 255.
    EXPECT_TRUE(debug.contains("n10104=999"));
}

TEST_F(SettingsRegistry, MalformedNumbersKeepTheDefaultAndAreReported)
{
    test::write_file(folder.config("fp.cfg"),
                     "n10104=abc\r\nn20003=1,5\r\nn10101=yes\r\nn20002=nan\r\ndev_mode=on\r\nn10105=40\r\n");
    test::write_file(folder.config("config2.cfg"), "layer_opacity_display=x\r\n");
    // The typed getters of the config file raise on such text, so loading has to catch that entry
    // by entry; otherwise the good n10105 at the end would be lost.
    ASSERT_NO_THROW(start());
    EXPECT_EQ(paint::wand_tolerance, 32);
    EXPECT_DOUBLE_EQ(paint::new_image_resolution, 72);
    EXPECT_TRUE(paint::wand_use_all_layers);
    EXPECT_EQ(paint::new_image_height, 800);
    EXPECT_FALSE(developer_mode_flag);
    EXPECT_EQ(paint::config2->layer_opacity_display, 0);
    EXPECT_EQ(paint::wand_size, 40);  // the good entries are still read
    for (const char* key : {"n10104", "n20003", "n10101", "n20002", "dev_mode", "layer_opacity_display"})
        EXPECT_TRUE(debug.contains(key)) << key;
    // The variable still holds its default of 32, and that replaces "abc" in the file.
    stop();
    // The next exit writes proper numbers.
    EXPECT_EQ(saved_main_config()->get_string("n10104", ""), "32");
}

TEST_F(SettingsRegistry, DeveloperModeAndSecondSettingsFile)
{
    test::write_file(folder.config("fp.cfg"), "dev_mode=2\r\n");
    test::write_file(folder.config("config2.cfg"), "layer_opacity_display=1\r\nother=5\r\n");
    start();
    EXPECT_TRUE(developer_mode_flag);
    // config2 exists only between start() and stop(); afterwards the pointer is null again.
    ASSERT_NE(paint::config2, nullptr);
    EXPECT_EQ(paint::config2->layer_opacity_display, 1);
    paint::config2->layer_opacity_display = 3;
    stop();
    EXPECT_EQ(paint::config2, nullptr);
    // The line other=5 is gone: this file is written from its known fields, unlike fp.cfg, which
    // keeps entries it does not know.
    EXPECT_EQ(test::read_file(folder.config("config2.cfg")), "layer_opacity_display=3\r\n");
}

TEST_F(SettingsRegistry, LayoutDefaultIsChosenByScreenSize)
{
    // Width and height must both reach a layout's size. 1280 x 1023 is one line short of the large
    // layout and gets the 1024 one; 1024 x 767 gets none.
    struct {
        int width, height;
        const char* layout;
    } cases[] = {
        {1280, 1024, "1280"},
        {1279, 1024, "1024"},
        {1280, 1023, "1024"},
        {1024, 768, "1024"},
        {1023, 768, "none"},
        {1024, 767, "none"},
    };
    test::write_file(folder.config("layout1280.cfg"), "which=1280\r\n");
    test::write_file(folder.config("layout1024.cfg"), "which=1024\r\n");
    // With its save switch off layout.cfg is not written, so every case
    // starts without one.
    save_layout_config_flag = false;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.width);
        platform::set_screen_size(c.width, c.height);
        start();
        EXPECT_EQ(get_layout_config()->get_string("which", "none"), c.layout);
        stop();
        // A leftover layout.cfg would be loaded by the next case in place of the default for its
        // screen.
        ASSERT_FALSE(FileExists(folder.config("layout.cfg").c_str()));
    }
    // The fixture does not reset this flag, and the part below needs layout.cfg to be written.
    save_layout_config_flag = true;

    // The chosen default is saved as layout.cfg, which wins from then on.
    platform::set_screen_size(1280, 1024);
    start();
    stop();
    // This size alone would pick layout1024.cfg, so reading 1280 below shows that the saved file
    // was used.
    platform::set_screen_size(1024, 768);
    start();
    EXPECT_EQ(get_layout_config()->get_string("which", "none"), "1280");
}

TEST_F(SettingsRegistry, SettersByIdentifier)
{
    c_config& registry = start();
    registry.set_number_setting(setting::wand_tolerance, 2.9);
    EXPECT_EQ(paint::wand_tolerance, 2);
    // The fraction is dropped towards zero, giving -2 where rounding down would give -3.
    registry.set_number_setting(setting::wand_tolerance, -2.9);
    EXPECT_EQ(paint::wand_tolerance, -2);  // no clamping
    // Too large for an int, and a plain conversion would be undefined in C++, so the setter stops
    // at the largest int.
    registry.set_number_setting(setting::wand_tolerance, 1e12);
    EXPECT_EQ(paint::wand_tolerance, 2147483647);
    // The same setter also finds floating-point settings, and there the fraction is kept.
    registry.set_number_setting(setting::new_image_resolution, 2.9);
    EXPECT_DOUBLE_EQ(paint::new_image_resolution, 2.9);
    registry.set_bool_setting(setting::wand_use_all_layers, false);
    EXPECT_FALSE(paint::wand_use_all_layers);
    // A call that must be refused and the reason it must give. The lambdas capture nothing, so
    // they convert to plain function pointers.
    struct refused {
        void (*set)(c_config&);
        const char* reason;
    } refusals[] = {
        {[](c_config& r) { r.set_number_setting(setting::wand_use_all_layers, 1); }, "settings.unknown_int_setting"},
        {[](c_config& r) { r.set_number_setting(99999, 1); }, "settings.unknown_int_setting"},
        {[](c_config& r) { r.set_bool_setting(setting::wand_tolerance, true); }, "settings.unknown_bool_setting"},
    };
    // A setting of the wrong kind is refused in the same way as an identifier that does not exist.
    for (const refused& bad : refusals)
        EXPECT_THROW_REASON(bad.set(registry), "error", bad.reason);
}

TEST_F(SettingsRegistry, UiMetricsAndAccessorsWithoutRegistry)
{
    // Before start() the global registry is null. The accessors must then return null or the
    // caller's fallback, and the setter must do nothing.
    EXPECT_EQ(get_main_config(), nullptr);
    EXPECT_EQ(get_layout_config(), nullptr);
    EXPECT_EQ(get_ui_int("button_size", 18), 18);
    EXPECT_EQ(get_numbered_string(setting::wand_pattern, "なし"), "なし");
    EXPECT_EQ(find_numbered_item(setting::wand_pattern), nullptr);
    set_numbered_string(setting::wand_pattern, "x");  // nothing to write into

    test::write_file(folder.config("ui.cfg"), "button_size=25\r\nfont=ＭＳ Ｐゴシック\r\n");
    start();
    EXPECT_EQ(get_ui_int("button_size", 18), 25);
    EXPECT_EQ(get_ui_string("font", ""), "ＭＳ Ｐゴシック");
    set_numbered_string(setting::wand_pattern, "円");
    EXPECT_EQ(get_numbered_string(setting::wand_pattern, "なし"), "円");
    paint::c_config_file::Item* item = find_numbered_item(setting::wand_pattern);
    ASSERT_NE(item, nullptr);
    // The key is the letter n followed by the setting's number, here 10108.
    EXPECT_EQ(item->key, "n10108");
    stop();
    EXPECT_EQ(saved_main_config()->get_string("n10108", ""), "円");
    // ui.cfg is never written.
    EXPECT_EQ(test::read_file(folder.config("ui.cfg")), "button_size=25\r\nfont=ＭＳ Ｐゴシック\r\n");
}

// A command table of the application, as far as the registry sees it.
struct fake_command_table {
    unsigned modifiers = 0;
    int key = 0;
    // Counts the lookups, to show when the registry answers without asking.
    int asked = 0;
};

// Plays the application: hands out a command table, records the arguments of the last lookup and
// notes whether the table came back.
class fake_services : public test::test_services {
public:
    paint::c_cmd_info_list* create_command_table() override
    {
        created = true;
        // Not a real c_cmd_info_list, only an address to recognise. This works as long as the
        // pointer is just passed back to these services and never looked into.
        return reinterpret_cast<paint::c_cmd_info_list*>(&table);
    }
    void delete_command_table(paint::c_cmd_info_list* t) override
    {
        // The table is a member, so nothing is freed; the flag only tells whether the same pointer
        // was returned.
        deleted = t == reinterpret_cast<paint::c_cmd_info_list*>(&table);
    }
    int find_command_by_shortcut(paint::c_cmd_info_list*, unsigned modifiers, int key) override
    {
        ++table.asked;
        table.modifiers = modifiers;
        table.key = key;
        // Ctrl+Z is undo.
        return modifiers == 0x010000 && key == 'Z' ? cmd::undo : 0x8000;
    }

    fake_command_table table;
    bool created = false;
    bool deleted = false;
};

TEST_F(SettingsRegistry, KeysFindCommandsThroughTheCommandTable)
{
    // Without an application there is no table.
    c_config& plain = start();
    EXPECT_EQ(plain.command_table, nullptr);
    // 0x8000 is the answer for no command, given here even for Ctrl+Z because there is no table to
    // ask.
    EXPECT_EQ(plain.find_command_for_key('Z', true, false, false), 0x8000);
    stop();

    fake_services services;
    // Installed before start(), since the registry asks for its command table while starting.
    paint::app_services* previous = paint::install_services(&services);
    c_config& registry = start();
    EXPECT_TRUE(services.created);
    // The flags after the key are Ctrl, Shift and Alt, in that order.
    EXPECT_EQ(registry.find_command_for_key('Z', true, false, false), cmd::undo);
    // Modifiers must match exactly: with Shift added the value is 0x010100 instead of 0x010000,
    // and undo is not found.
    EXPECT_EQ(registry.find_command_for_key('Z', true, true, false), 0x8000);
    EXPECT_EQ(services.table.modifiers, 0x010100u);  // Shift in the second byte, Ctrl in the third
    registry.find_command_for_key('A', false, false, true);
    EXPECT_EQ(services.table.modifiers, 0x000001u);  // Alt in the low byte
    int asked = services.table.asked;
    EXPECT_EQ(registry.find_command_for_key(0, true, false, false), 0x8000);
    EXPECT_EQ(services.table.asked, asked);  // key 0 never reaches the table
    stop();
    EXPECT_TRUE(services.deleted);
    // Only after stop(), which hands the table back through these services, and before the local
    // object goes out of scope.
    paint::install_services(previous);
}

}  // namespace
