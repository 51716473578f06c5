// The one way the application reaches the scripting layer. The script
// library fills the registry before the application starts; left empty,
// the program runs without scripts (no host, an empty script menu, script
// menu commands run nothing).
#pragma once

#include "platform/core/ansi_string.h"
#include "platform/user/window.h"

namespace paint {

struct script_registry {
    // Makes the script host (the last start-up step); may raise, which
    // fails the start.
    void (*create_host)() = nullptr;
    // Deletes it (the first teardown step); harmless without a host.
    void (*delete_host)() = nullptr;
    // A command of group 0x91 from the script menu.
    void (*run_menu_script_command)(int id) = nullptr;
    // A script waiting for mouse input goes on.
    void (*resume_script)() = nullptr;
    // The script menu's entries: their number and each one's menu path
    // ("/" between submenu levels). Entry i runs as command cmd::first_script_entry + i.
    int (*menu_script_count)() = nullptr;
    AnsiString (*menu_script_path)(int index) = nullptr;
    // The general plug-in: its manager is made just before the host and
    // deleted first at teardown. It hears every command (its answer does
    // not stop the command) and may claim tools by their plug-in names; a
    // claimed tool's press (phase 0), drag (1) and release (2) go to it.
    void (*create_plugin_mgr)() = nullptr;
    void (*delete_plugin_mgr)() = nullptr;
    bool (*plugin_on_command)(int id) = nullptr;
    AnsiString (*plugin_tool_name)(int tool) = nullptr;
    AnsiString (*find_tool_plugin_name)(const AnsiString& tool_name) = nullptr;
    void (*plugin_tool_left)(int phase, const AnsiString& tool_name, double x, double y, int extra) = nullptr;
    // The window is the script console or one of its controls: its keys
    // go to its focused control, never to the image windows' key routing.
    bool (*is_console_window)(HWND window) = nullptr;
};

void set_script_registry(const script_registry& registry);
const script_registry& installed_script_registry();

void create_script_host();
void delete_script_host();
void run_menu_script_command(int id);
void resume_script();
int menu_script_count();
AnsiString menu_script_path(int index);
void create_plugin_mgr();
void delete_plugin_mgr();
// False without a plug-in manager.
bool notify_plugin_of_command(int id);
// "" without a plug-in manager.
AnsiString registry_plugin_tool_name(int tool);
AnsiString registry_find_tool_plugin_name(const AnsiString& tool_name);
void registry_plugin_tool_left(int phase, const AnsiString& tool_name, double x, double y, int extra);
// False without a script host or console.
bool is_script_console_window(HWND window);

}  // namespace paint
