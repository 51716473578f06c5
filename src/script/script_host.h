// paint::fas::f_angel_script: the program's one script host. It reads the
// script menu lists, registers the script API, builds the start-up script
// "fp.fas" and then runs script menu entries and resumes a waiting script.
#pragma once

#include <vector>

#include "script/angel_script.h"

namespace paint::fas {

class f_angel_script : public c_angel_script {
public:
    // Raises "error" when the engine refuses a registration.
    f_angel_script();
    ~f_angel_script() override;

    // Keeps the line in order for the console and writes it to the debug
    // output.
    void print(const AnsiString& text) override;
    // TODO: opens the script console once it exists; nothing before.
    void show_console() {}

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

// The script menu shows this many entries: their commands 0x9100..0x91FE
// are the ones the dispatcher routes here.
constexpr int max_menu_items = 255;

// Fills the application's scripting registry.
void install_script_registry();

}  // namespace paint::fas
