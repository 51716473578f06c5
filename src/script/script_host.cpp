/*
 * Keeps the one script host and runs the files in the program's script folder. The constructor
 * sets the file-level host pointer, reads the menu lists, registers the script API and builds the
 * start-up script; the callbacks put into the registry reach the host through that same pointer. A
 * menu command becomes an index into menu_scripts, whose entry names a file and a function; the
 * file is built into a module once, then the function is run by name. Printed lines are kept, so a
 * console made later can still show them.
 */
#include "script/script_host.h"

#include "foundation/app_globals.h"
#include "foundation/command_ids.h"
#include "foundation/debug_print.h"
#include "foundation/string_list.h"
#include "app/script_registry.h"
#include "platform/core/exception.h"
#include "platform/core/file_functions.h"
#include "script/canvas_api.h"
#include "script/plugin_host.h"
#include "script/script_api.h"
#include "script/script_console.h"
#include "script/utility_api.h"
#include "views/canvas_view.h"
#include "script/script_types.h"

using namespace AngelScript;

namespace paint::fas {

namespace {

f_angel_script* host = nullptr;

// Ends in a slash, so callers append a file name or "menu/..." directly.
AnsiString script_folder() { return get_app_dir() + "/script/"; }

bool is_name_char(char c, bool dot)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || (dot && c == '.');
}

// Every entry runs in a module of its file's own, so entries of different
// files never share (or lose) functions and no file is compiled twice.
AnsiString module_of_entry(const c_menu_script& entry)
{
    // An entry without a module name gets one from its file: "fill.fas" runs in "menu:fill.fas",
    // shared by the entries that name this file.
    return entry.module_name.IsEmpty() ? "menu:" + entry.file_name : entry.module_name;
}

}  // namespace

// Reads left to right with one position that never moves back. "fill.fas main #Tools/Fill" gives
// the file "fill.fas", the function "main" and the path "Tools/Fill". A part that is not there
// stays empty.
menu_line split_menu_line(const AnsiString& line)
{
    const std::string text = to_script(line);
    std::size_t at = 0;
    menu_line parts;
    while (at < text.size() && is_name_char(text[at], true))
        ++at;
    parts.file = AnsiString(text.c_str(), int(at));
    while (at < text.size() && (text[at] == ' ' || text[at] == '\t'))
        ++at;
    const std::size_t function_start = at;
    while (at < text.size() && is_name_char(text[at], false))
        ++at;
    parts.function = AnsiString(text.c_str() + function_start, int(at - function_start));
    // The search starts behind the function name, and whatever stands between that name and the
    // "#" is dropped. Later "#" characters belong to the path.
    const std::size_t hash = text.find('#', at);
    if (hash != std::string::npos)
        parts.path = AnsiString(text.c_str() + hash + 1, int(text.size() - hash - 1));
    return parts;
}

f_angel_script::f_angel_script()
{
    // Set before anything else, because the start-up script's initialisers can call API functions
    // that ask script_host() for the host.
    host = this;
    try {
        load_menu_scripts();
        // The types come before the functions, whose declarations name them, and all registrations
        // come before the start-up script is built, since it may use any of them.
        register_value_types(engine);
        register_image_api(*this);
        register_canvas_api(*this);
        register_utility_api(*this);
        register_command_enum(engine);
        c_module* module = get_module("fp", true);
        const AnsiString startup = script_folder() + "fp.fas";
        if (FileExists(startup)) {
            c_string_list list;
            list.load(startup);
            module->add_section("test.fas", list.get_text());
            // Building runs the script's global initialisers; no function of
            // it is started by the program. They run before any window can
            // take a key, so Escape is looked at while they run: an
            // initialiser that never returns must not keep the program from
            // starting at every start.
            if (build_without_initialising(module) >= 0) {
                // An empty answer means the initialisers ran to their end; otherwise the text
                // tells why they were stopped and goes into the printed message.
                const AnsiString stopped = initialise_globals(module);
                if (!stopped.IsEmpty())
                    print("[中断] " + startup + ": 起動スクリプトの初期化を止めました; " + stopped);
            }
        }
        create_context();
    } catch (...) {
        // A constructor that throws gets no destructor call, so the pointer must be cleared here
        // or script_host() would go on answering a destroyed object.
        host = nullptr;
        throw;
    }
}

f_angel_script::~f_angel_script()
{
    delete console;
    console = nullptr;
    if (host == this)
        host = nullptr;
}

void f_angel_script::print(const AnsiString& text)
{
    // Kept before the console is looked at: when there is none, show_console makes it and fills it
    // from this list, the new line included. An existing console gets the line directly, so either
    // way it appears once.
    printed.push_back(text);
    debug_print(text);
    if (console)
        console->append_output(text);
    show_console();
}

void f_angel_script::show_console()
{
    if (!console) {
        console = new TScriptForm();
        for (const AnsiString& line : printed)
            console->append_output(line);
    }
    console->Show();
}

void f_angel_script::before_run_resumes()
{
    // With no canvas waiting the handle is −1, which finds no view, so an ordinary resume ends at
    // the null check. The handle is forgotten even when its view has been closed in the meantime.
    CanvasView* view = canvas_view_of(fp_canvas{waiting_canvas});
    waiting_canvas = -1;
    if (!view)
        return;
    view->mouse_input_mode = 0;
    view->mouse_input_prompt = "";
    view->mouse_input_status = 0;
}

void f_angel_script::after_execute()
{
    end_open_stroke();
    // A suspended script may still be waiting for its click, so the canvas is kept for
    // before_run_resumes. After a run that ended, nobody would answer that click.
    if (!is_suspended())
        waiting_canvas = -1;
}

void f_angel_script::load_menu_scripts()
{
    for (const char* name : {"menu/user_list.txt", "menu/list.txt"}) {
        const AnsiString path = script_folder() + name;
        if (!FileExists(path))
            continue;
        c_string_list list;
        list.load(path);
        for (int i = 0; i < list.count(); ++i)
            parse_menu_line(list.get_line(i));
    }
    // The files are test01.fas to test09.fas, each entered with the function "test" and a menu
    // path such as "test3". The first gap ends the search: without test03.fas, test04.fas is not
    // entered.
    for (int n = 1; n <= 9; ++n) {
        const AnsiString file = "test0" + AnsiString(n) + ".fas";
        if (!FileExists(script_folder() + "menu/" + file))
            break;
        add_menu_script(file, "test", "test" + AnsiString(n));
    }
    // Only the first entries have command identifiers the dispatcher
    // routes here.
    for (int i = max_menu_items; i < menu_scripts.size(); ++i)
        debug_print("script menu: no item for entry " + AnsiString(i) + " (" + menu_scripts[unsigned(i)]->menu_path +
                    "), past the first " + AnsiString(max_menu_items));
}

void f_angel_script::parse_menu_line(const AnsiString& line)
{
    // Each line adds an entry, whatever it holds, so the order of the lines decides the index and
    // with it the command that runs the entry.
    const menu_line parts = split_menu_line(line);
    add_menu_script(parts.file, parts.function, parts.path);
}

void f_angel_script::add_menu_script(const AnsiString& file, const AnsiString& function, const AnsiString& path)
{
    auto entry = std::make_unique<c_menu_script>();
    entry->file_name = file;
    entry->function_name = function;
    entry->menu_path = path;
    menu_scripts.push_back(std::move(entry));
}

void f_angel_script::run_menu_script(int index)
{
    if (index < 0 || index >= menu_scripts.size())
        throw Exception("error", "script.menu_index");
    const c_menu_script& entry = *menu_scripts[unsigned(index)];
    const AnsiString module_name = module_of_entry(entry);
    // A file is read and built on its entries' first run only; a waiting or
    // running script's module is never built again under it.
    if (!find_module(module_name) && !is_suspended()) {
        // Loaded before the module is made: if the file cannot be read, the error leaves no empty
        // module behind, and the next run tries the file again.
        c_string_list list;
        list.load(script_folder() + "menu/" + entry.file_name);
        c_module* module = get_module(module_name, true);
        module->add_section(entry.file_name, list.get_text());
        module->built = false;
    }
    run(module_name, "void " + entry.function_name + "()");
}

f_angel_script* script_host() { return host; }

// The callbacks capture nothing and read the host pointer at each call, so they can be installed
// before a host exists and stay usable after it is deleted.
void install_script_registry()
{
    script_registry registry;
    registry.create_host = [] {
        if (!host)
            new f_angel_script();
    };
    // The destructor clears the pointer, so a second call deletes null and does nothing.
    registry.delete_host = [] { delete host; };
    registry.run_menu_script_command = [](int id) {
        if (host)
            host->run_menu_script(id - cmd::first_script_entry);
    };
    registry.resume_script = [] {
        if (host)
            host->resume();
    };
    registry.menu_script_count = [] {
        if (!host)
            return 0;
        // Capped to the entries that have commands: 300 entries answer 255, and the other 45 get
        // no menu item.
        const int count = host->menu_scripts.size();
        return count < max_menu_items ? count : max_menu_items;
    };
    registry.menu_script_path = [](int index) {
        if (!host || index < 0 || index >= host->menu_scripts.size())
            return AnsiString();
        return host->menu_scripts[unsigned(index)]->menu_path;
    };
    registry.is_console_window = [](HWND window) {
        // HandleAllocated is asked first because in the VCL reading Handle creates a window that
        // does not exist yet. Comparing the top-level window makes the memos and the button count
        // as the console too.
        return host && host->console && host->console->HandleAllocated() &&
               get_top_level(window) == host->console->Handle();
    };
    install_plugin_registry(registry);
    set_script_registry(registry);
}

}  // namespace paint::fas
