// The named command identifiers: every value is named once, and the command
// table, the menus and the dispatcher's tables use only named identifiers,
// the command table with the caption its name gives.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "app/command_dispatch.h"
#include "app/command_table.h"
#include "app/main_menu.h"
#include "app/image_window.h"
#include "app_fixture.h"
#include "foundation/command_ids.h"
#include "platform/vcl/menu_bar.h"
#include "support/named_ids.h"
#include "support/temp_dir.h"
#include "ui/window_manager.h"

namespace app_test {
namespace {

const cmd::named_command* named(int id)
{
    for (const cmd::named_command& row : cmd::all)
        if (row.id == id)
            return &row;
    return nullptr;
}

TEST(CommandIds, EveryValueHasOneName) { test::values_named_once(cmd::all); }

TEST(CommandIds, TheCommandTableUsesTheNamesAndTheirCaptions)
{
    test::temp_dir dir;
    paint::c_cmd_info_list table((dir.path() + "/key.txt").c_str());
    ASSERT_EQ(table.entries.size(), paint::default_command_count);
    for (const paint::c_cmd_info* entry : table.entries) {
        const cmd::named_command* row = named(entry->id);
        ASSERT_NE(row, nullptr) << "unnamed " << std::hex << entry->id;
        EXPECT_EQ(entry->name, row->caption) << row->name;
    }
}

TEST(CommandIds, TheDispatcherTablesUseTheNames)
{
    for (int id = 0x8001; id < 0xA100; ++id) {
        const char* sound = paint::command_sound_name(id);
        const bool dispatched =
            (sound && *sound) || paint::tool_of_command(id) != 0 || paint::brush_mode_of_command(id) != 0;
        if (dispatched) {
            EXPECT_NE(named(id), nullptr) << "unnamed " << std::hex << id;
        }
    }
}

class CommandIdsInMenus : public picture_app_fixture {};

TEST_F(CommandIdsInMenus, EveryMenuItemCarriesANamedCommand)
{
    auto* window = dynamic_cast<paint::TFuboPaintForm*>(paint::ui_mgr->find_window(0));
    ASSERT_NE(window, nullptr);
    int items = 0;
    std::function<void(TMenuItem*)> walk = [&](TMenuItem* menu) {
        for (int i = 0; i < menu->Count(); ++i) {
            TMenuItem* item = menu->Items(i);
            const int id = item->Tag;
            // Separators, submenu headers and the script menu's own entries
            // (cmd::first_script_entry + entry index) carry no command of their own.
            const bool command = id != 0 && id != 0x8000 && (id < cmd::first_script_entry || id > 0x91FE);
            if (command) {
                ++items;
                EXPECT_NE(named(id), nullptr) << "unnamed " << std::hex << id;
            }
            walk(item);
        }
    };
    walk(window->main_menu->Items);
    EXPECT_GT(items, 100);
}

}  // namespace
}  // namespace app_test
