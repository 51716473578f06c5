// paint::c_plugin_mgr: the general plug-in "fpplugin/fpplugin.so" below the
// program folder. It is loaded at start with the interface tables, hears of
// every command before it runs, and may take the left button of the hand,
// zoom and rotate tools on the canvas; it is unloaded first at exit.
#pragma once

#include <map>

#include "app/script_registry.h"
#include "foundation/ptrvector.h"
#include "platform/core/ansi_string.h"
#include "platform/core/dynamic_library.h"
#include "script/fpplugin.h"

namespace paint {

// One library, loaded or not.
class c_plugin {
public:
    // Logs the path, loads the library, hands it the tables through
    // "init_dll", runs "init" and looks up the tool hooks.
    explicit c_plugin(const AnsiString& path);
    // "cleanup", then "cleanup_dll", then the library goes.
    virtual ~c_plugin();
    c_plugin(const c_plugin&) = delete;
    c_plugin& operator=(const c_plugin&) = delete;

    // Asks "on_cmd_exec" (looked up at every call); false without it.
    bool notify_command(int value);
    bool loaded() const { return module != nullptr; }

    AnsiString name;  // set by the library; routes the tools
    AnsiString path;
    HMODULE module = nullptr;
    fp_tool_fn tool_lbdown = nullptr;
    fp_tool_fn tool_lbdrag = nullptr;
    fp_tool_fn tool_lbup = nullptr;
    std::map<AnsiString, int> parameters;  // kept for the library, read by nobody

private:
    void call_void(const char* export_name);
};

class c_plugin_mgr {
public:
    // Fills the tables and loads the one library; when it loaded, the hand,
    // zoom and rotate tools go to the plug-in named "sample".
    c_plugin_mgr();
    virtual ~c_plugin_mgr();
    c_plugin_mgr(const c_plugin_mgr&) = delete;
    c_plugin_mgr& operator=(const c_plugin_mgr&) = delete;

    // The first plug-in of that name ("" matches one that never named itself).
    c_plugin* find_plugin(const AnsiString& name) const;
    // The plug-in name the tool is routed to; "" when none.
    AnsiString plugin_name_for_tool(const AnsiString& tool_name) const;
    // True from the first plug-in that answers true.
    bool notify_command(int value);

    owned_ptrvector<c_plugin> plugins;
    std::map<AnsiString, AnsiString> tool_map;
};

// The application's manager; null before start and after teardown.
c_plugin_mgr* plugin_mgr();

// "hand" for 1, "zoom" for 9, "rotate" for 10, else "unknown".
AnsiString plugin_tool_name(int tool);
AnsiString find_tool_plugin_name(const AnsiString& tool_name);
// A routed press (phase 0), drag (1) or release (2) to the plug-in that
// claims the tool, when it exports the hook.
void plugin_tool_left(int phase, const AnsiString& tool_name, double x, double y, int extra);

// Fills the application's registry entries of the plug-in.
void install_plugin_registry(script_registry& registry);

}  // namespace paint
