/*
 * Forwards the application's calls for scripts and plug-ins to function pointers held in one
 * shared table. set_script_registry() fills the table as a whole, and each forwarder looks up its
 * own pointer at the time of the call. A null pointer turns the call into nothing, or into 0,
 * false or an empty string, so callers need no check of their own.
 */
#include "app/script_registry.h"

namespace paint {

namespace {

// Its members start as null constants, so it is ready before other files' initialisers run.
script_registry installed;

}  // namespace

// Replaces every pointer: one left null in the new table also drops the earlier callback.
void set_script_registry(const script_registry& registry) { installed = registry; }

const script_registry& installed_script_registry() { return installed; }

void create_script_host()
{
    if (installed.create_host)
        installed.create_host();
}

void delete_script_host()
{
    if (installed.delete_host)
        installed.delete_host();
}

void run_menu_script_command(int id)
{
    if (installed.run_menu_script_command)
        installed.run_menu_script_command(id);
}

void resume_script()
{
    if (installed.resume_script)
        installed.resume_script();
}

int menu_script_count() { return installed.menu_script_count ? installed.menu_script_count() : 0; }

AnsiString menu_script_path(int index)
{
    return installed.menu_script_path ? installed.menu_script_path(index) : AnsiString();
}

void create_plugin_mgr()
{
    if (installed.create_plugin_mgr)
        installed.create_plugin_mgr();
}

void delete_plugin_mgr()
{
    if (installed.delete_plugin_mgr)
        installed.delete_plugin_mgr();
}

bool notify_plugin_of_command(int id) { return installed.plugin_on_command && installed.plugin_on_command(id); }

AnsiString registry_plugin_tool_name(int tool)
{
    return installed.plugin_tool_name ? installed.plugin_tool_name(tool) : AnsiString();
}

AnsiString registry_find_tool_plugin_name(const AnsiString& tool_name)
{
    return installed.find_tool_plugin_name ? installed.find_tool_plugin_name(tool_name) : AnsiString();
}

void registry_plugin_tool_left(int phase, const AnsiString& tool_name, double x, double y, int extra)
{
    if (installed.plugin_tool_left)
        installed.plugin_tool_left(phase, tool_name, x, y, extra);
}

bool is_script_console_window(HWND window)
{
    // The null window is sorted out first, so the callback never gets one.
    return window && installed.is_console_window && installed.is_console_window(window);
}

}  // namespace paint
