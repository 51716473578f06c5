// The command table: every user command that can carry keyboard shortcuts,
// with its name and up to three shortcuts. Built from the default rows, then
// overridden by config/key.txt, which is written back when the table goes.
// Key presses become command identifiers through find_by_shortcut.
#pragma once

#include "foundation/ptrvector.h"
#include "foundation/settings/shortcut.h"
#include "platform/core/ansi_string.h"

namespace paint {

class c_cmd_info {
public:
    virtual ~c_cmd_info() = default;

    int id = 0;
    AnsiString name;
    c_shortcut shortcut1;
    c_shortcut shortcut2;
    c_shortcut shortcut3;
};

class c_cmd_info_list {
public:
    // The default rows, then the shortcut file of the program folder.
    c_cmd_info_list();
    // The default rows and the shortcut file at path (tests name their own).
    explicit c_cmd_info_list(const AnsiString& path);
    // Writes the shortcut file (unless save_when_destroyed was cleared),
    // then deletes the entries.
    virtual ~c_cmd_info_list();
    c_cmd_info_list(const c_cmd_info_list&) = delete;
    c_cmd_info_list& operator=(const c_cmd_info_list&) = delete;

    // Replaces the entry of id (name and all three shortcuts); a new id is
    // appended, a known one keeps its place.
    void set_command(int id, const AnsiString& name, const c_shortcut& s1, const c_shortcut& s2,
                     const c_shortcut& s3);
    c_cmd_info* find_by_id(int id) const;
    // The first entry, in table order, one of whose shortcuts has exactly
    // these flags and key; null for key 0 or no match.
    c_cmd_info* find_by_shortcut(const c_shortcut& shortcut) const;
    void delete_entries();

    // The shortcut file (shortcut_file.cpp). load reads it when it exists;
    // save replaces it with one line per named entry and reports a failed
    // write on the debug output only.
    void load();
    void read_line(const AnsiString& line);
    void save() const;
    // The line save writes for an entry.
    static AnsiString line_of(const c_cmd_info& info);

    c_shortcut alt_only{1, 0, 0, 0};
    c_shortcut ctrl_only{0, 0, 1, 0};
    c_shortcut shift_only{0, 1, 0, 0};
    c_shortcut empty_shortcut;
    owned_ptrvector<c_cmd_info> entries;
    AnsiString path;
    // Cleared when the program's settings are not to be written (a failed
    // start-up).
    bool save_when_destroyed = true;

private:
    void register_defaults();
};

// The number of default rows the table starts with.
extern const int default_command_count;

// The entry of the settings registry's table; null without one.
c_cmd_info* find_cmd_info(int id);
// Empty for 0, the entry's name, or the identifier's decimal digits.
AnsiString get_cmd_name(int id);

// Key names and shortcut texts, as the shortcut file and the tool box
// write them. key_code takes an upper-case name and gives 0 for one it
// does not know; key_name of 0 is empty.
AnsiString key_name(int key);
int key_code(const AnsiString& upper_name);
AnsiString shortcut_text(const c_shortcut& shortcut);
c_shortcut parse_shortcut(const AnsiString& text);
// At a "{" reads up to the next "}" (or the end) as a shortcut and moves
// pos past it; elsewhere gives the empty shortcut and leaves pos. pos is a
// 0-based byte index into text.
c_shortcut read_braced_shortcut(const AnsiString& text, int& pos);

}  // namespace paint
