// paint::fas::f_angel_script: the program's one script host. It reads the
// script menu lists, registers the script API, builds the start-up script
// "fp.fas" and then runs script menu entries and resumes a waiting script.
#pragma once

#include <vector>

#include "script/angel_script.h"

namespace paint::fas {

class TScriptForm;

class f_angel_script : public c_angel_script {
public:
    // Raises "error" when the engine refuses a registration.
    f_angel_script();
    ~f_angel_script() override;

    // Keeps the line, writes it to the debug output and appends it to the
    // console, which is made and shown when it is not yet.
    void print(const AnsiString& text) override;
    // Makes the console when there is none (with every line printed so far
    // as its first output), shows it and brings it to the front.
    void show_console();

    // user_list.txt, then list.txt, then test01.fas .. test09.fas up to the
    // first missing one.
    void load_menu_scripts();
    void parse_menu_line(const AnsiString& line);
    void add_menu_script(const AnsiString& file, const AnsiString& function, const AnsiString& path);
    // Raises "error" for an index outside the list, and the file error for
    // a script file that is missing.
    void run_menu_script(int index);

    // Every printed line, oldest first.
    std::vector<AnsiString> printed;
    // The console window; null until something needs it.
    TScriptForm* console = nullptr;
    // The canvas whose click the waiting script expects; −1 when none.
    int waiting_canvas = -1;

protected:
    // A run resumes the waiting script: the canvas it waited on stops
    // waiting, with status 0, so its next press goes to the tools.
    void before_run_resumes() override;
    // A stroke the script left open ends with the run or the wait.
    void after_execute() override;
};

// Splits a menu list line: file name (letters, digits, "_", "."), blanks,
// function name (letters, digits, "_"), and the menu path after the first
// "#".
struct menu_line {
    AnsiString file;
    AnsiString function;
    AnsiString path;
};
menu_line split_menu_line(const AnsiString& line);

// The host, or null.
f_angel_script* script_host();

// The script menu shows this many entries: their commands
// cmd::first_script_entry and the 254 after it are the ones the dispatcher
// routes here.
constexpr int max_menu_items = 255;

// Fills the application's scripting registry.
void install_script_registry();

}  // namespace paint::fas
