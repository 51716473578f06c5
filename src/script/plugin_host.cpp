/*
 * Loads a plug-in library, hands it the function tables, and passes it commands and left-button
 * tool events. The manager's constructor publishes itself in a file-level pointer, through which
 * the lookups and registry entries reach it; they answer with nothing while it is null. A plug-in
 * joins the manager's list only after its own constructor returns, so a second pointer covers the
 * calls the library makes back while it starts.
 */
#include "script/plugin_host.h"

#include "app/script_registry.h"
#include "foundation/app_globals.h"
#include "foundation/debug_print.h"
#include "platform/core/file_functions.h"
#include "script/plugin_tables.h"

namespace paint {

namespace {

c_plugin_mgr* manager = nullptr;
// The plug-in whose library is starting: it names itself from init_dll,
// before the manager lists it.
c_plugin* starting = nullptr;

template <class F>
F find_export(HMODULE module, const char* name)
{
    return reinterpret_cast<F>(GetProcAddress(module, name));
}

}  // namespace

c_plugin::c_plugin(const AnsiString& library_path) : path(library_path)
{
    debug_print(path);
    if (!FileExists(path))
        debug_print("error: " + path + " not found");
    // The load is tried even after the file check failed. Only module decides the outcome: when it
    // stays null, the three hooks stay null too.
    module = LoadLibraryA(path.c_str());
    if (!module) {
        debug_print("error: " + path + " cannot load");
        return;
    }
    // known_plugin accepts this record from here until init returns, so the library can set its
    // name and parameters in that time.
    starting = this;
    if (auto init_dll = find_export<fp_init_dll_fn>(module, "init_dll"))
        init_dll(plugin_plugin_table(), this, plugin_app_table());
    else
        debug_print("error: init_dll not found");
    call_void("init");
    starting = nullptr;
    tool_lbdown = find_export<fp_tool_fn>(module, "tool_lbdown");
    tool_lbdrag = find_export<fp_tool_fn>(module, "tool_lbdrag");
    tool_lbup = find_export<fp_tool_fn>(module, "tool_lbup");
}

c_plugin::~c_plugin()
{
    if (module) {
        call_void("cleanup");
        call_void("cleanup_dll");
        FreeLibrary(module);
    }
    module = nullptr;
}

void c_plugin::call_void(const char* export_name)
{
    if (auto function = find_export<fp_void_fn>(module, export_name))
        function();
}

bool c_plugin::notify_command(int value)
{
    if (!module)
        return false;
    auto on_cmd_exec = find_export<fp_on_cmd_exec_fn>(module, "on_cmd_exec");
    // Only the low byte of the answer counts: 0x100 reads as false, 0x101 as true.
    return on_cmd_exec && (on_cmd_exec(value) & 0xFF) != 0;
}

c_plugin_mgr::c_plugin_mgr()
{
    fill_plugin_tables();
    // Recorded before the library runs, so its calls find the manager.
    manager = this;
    plugins.push_back(std::make_unique<c_plugin>(get_app_dir() + "/fpplugin/fpplugin.so"));
    // A failed load leaves its record in the list but the tool map empty, so no tool is routed to
    // "sample".
    if (!plugins[0]->loaded())
        return;
    for (const char* tool : {"hand", "rotate", "zoom"})
        tool_map[tool] = "sample";
}

c_plugin_mgr::~c_plugin_mgr()
{
    // In list order; nothing reaches a library once its record is gone.
    plugins.clear();
    tool_map.clear();
    if (manager == this)
        manager = nullptr;
}

c_plugin* c_plugin_mgr::find_plugin(const AnsiString& name) const
{
    for (c_plugin* plugin : plugins)
        if (plugin->name == name)
            return plugin;
    return nullptr;
}

AnsiString c_plugin_mgr::plugin_name_for_tool(const AnsiString& tool_name) const
{
    const auto found = tool_map.find(tool_name);
    return found == tool_map.end() ? AnsiString() : found->second;
}

bool c_plugin_mgr::notify_command(int value)
{
    for (c_plugin* plugin : plugins)
        if (plugin->notify_command(value))
            return true;
    return false;
}

c_plugin_mgr* plugin_mgr() { return manager; }

// The pointer is only compared, never followed, so an address that no longer belongs to a plug-in
// gives null.
c_plugin* known_plugin(void* object)
{
    if (object && object == starting)
        return starting;
    if (!manager || !object)
        return nullptr;
    for (c_plugin* plugin : manager->plugins)
        if (plugin == object)
            return plugin;
    return nullptr;
}

AnsiString plugin_tool_name(int tool)
{
    switch (tool) {
    case 1:
        return "hand";
    case 9:
        return "zoom";
    case 10:
        return "rotate";
    default:
        return "unknown";
    }
}

AnsiString find_tool_plugin_name(const AnsiString& tool_name)
{
    return manager ? manager->plugin_name_for_tool(tool_name) : AnsiString();
}

void plugin_tool_left(int phase, const AnsiString& tool_name, double x, double y, int extra)
{
    if (!manager)
        return;
    // Two lookups: "zoom" gives "sample" in tool_map, then the list is searched for the plug-in
    // that named itself "sample".
    c_plugin* plugin = manager->find_plugin(find_tool_plugin_name(tool_name));
    if (!plugin)
        return;
    const fp_tool_fn hooks[] = {plugin->tool_lbdown, plugin->tool_lbdrag, plugin->tool_lbup};
    if (phase >= 0 && phase < 3 && hooks[phase])
        hooks[phase](tool_name.c_str(), x, y, extra);
}

void install_plugin_registry(script_registry& registry)
{
    registry.create_plugin_mgr = [] {
        // The new object is not stored here because its constructor sets manager. The test keeps a
        // second manager from taking the place of the first.
        if (!manager)
            new c_plugin_mgr();
    };
    registry.delete_plugin_mgr = [] { delete manager; };
    // Plug-ins see command numbers counted from 0x8000: id 0x8005 arrives as 5, the reverse of
    // app_run_command.
    registry.plugin_on_command = [](int id) { return manager && manager->notify_command(id - 0x8000); };
    registry.plugin_tool_name = plugin_tool_name;
    registry.find_tool_plugin_name = find_tool_plugin_name;
    registry.plugin_tool_left = plugin_tool_left;
}

}  // namespace paint
