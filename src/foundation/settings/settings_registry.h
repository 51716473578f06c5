// paint::c_config: the one registry of numbered settings. Every setting has
// an identifier, a kind, a name in the interface language, limits and a
// default, and is bound to a program variable (setting_values.h). The
// registry loads those variables from config/fp.cfg at start-up and writes
// them back at exit; it also owns the main settings, layout and interface
// metrics files, the second settings object and the command table.
#pragma once

#include "foundation/settings/config_file.h"
#include "foundation/ptrvector.h"
#include "platform/core/ansi_string.h"

namespace paint {

class c_cmd_info_list;

// A bound control shows value × display_maximum / maximum, so opacities
// 0..256 with display maximum 100 read 0..100.
struct c_i_param {
    AnsiString name;
    int id = 0;
    int minimum = 0;
    int maximum = 0;
    int default_value = 0;
    int display_maximum = 0;
    int* target = nullptr;
};

struct c_d_param {
    AnsiString name;
    int id = 0;
    double minimum = 0;
    double maximum = 0;
    double default_value = 0;
    double display_maximum = 0;
    double* target = nullptr;
};

struct c_b_param {
    AnsiString name;
    int id = 0;
    bool default_value = false;
    bool* target = nullptr;
};

struct c_s_param {
    AnsiString name;
    int id = 0;
    AnsiString default_value;
    AnsiString* target = nullptr;
};

class c_config {
public:
    c_config();
    // The exit sequence: deletes the command table, writes every setting
    // into fp.cfg, saves layout.cfg and fp.cfg (when their save switches are
    // on) and config2.cfg, and frees the files and setting records. Errors
    // while saving are written to the debug output, never thrown.
    virtual ~c_config();
    c_config(const c_config&) = delete;
    c_config& operator=(const c_config&) = delete;

    // The start-up sequence: registers the settings, loads config2.cfg,
    // fp.cfg ("dev_mode" too), layout.cfg (or the default for the screen
    // size), ui.cfg, reads the settings and creates the command table.
    void load();

    // Registers the settings table in its order (every target then holds its
    // default).
    void register_settings();
    c_i_param* add_int_setting(int id, const AnsiString& name, int minimum, int maximum, int default_value, int* target);
    c_d_param* add_double_setting(int id, const AnsiString& name, double minimum, double maximum, double default_value,
                                  double* target);
    c_b_param* add_bool_setting(int id, const AnsiString& name, bool default_value, bool* target);
    c_s_param* add_string_setting(int id, const AnsiString& name, const AnsiString& default_value, AnsiString* target);

    // Every target := its "n" + id entry of fp.cfg, the default when absent.
    // A malformed number keeps the default and writes a debug line naming
    // the key. Numbers are clamped to their registered range, except the
    // undo counts saved_undo_count and undo_count_setting (5..100, the range
    // the preferences offer) and the notebook page size notebook_page_width
    // and notebook_page_height (10 up to the larger of 2000 and the screen
    // size, which is their default). Finally undo_count :=
    // undo_count_setting.
    void read_settings();
    // saved_undo_count and undo_count_setting := undo_count; then every
    // target is stored under "n" + id in fp.cfg (booleans as 0 or 1).
    void write_settings();

    c_i_param* find_int_setting(int id) const;
    c_d_param* find_double_setting(int id) const;
    c_b_param* find_bool_setting(int id) const;
    c_s_param* find_string_setting(int id) const;

    // A double setting takes the value, else an int setting takes it
    // truncated toward zero; no clamping. An unknown id throws "error".
    void set_number_setting(int id, double value);
    // An id that no bool setting has throws "error".
    void set_bool_setting(int id, bool value);

    // The command whose first, second or third shortcut has exactly these
    // modifier states and this key; 0x8000 when none matches, when the key
    // is 0 or when there is no command table.
    int find_command_for_key(int key, bool ctrl, bool shift, bool alt) const;

    c_cmd_info_list* command_table = nullptr;
    c_config_file* main_config = nullptr;    // config/fp.cfg
    c_config_file* layout_config = nullptr;  // config/layout.cfg
    c_config_file* ui_config = nullptr;      // config/ui.cfg, read only

    ptrvector<c_i_param> int_settings;
    ptrvector<c_d_param> double_settings;
    ptrvector<c_b_param> bool_settings;
    ptrvector<c_s_param> string_settings;
};

}  // namespace paint

// Keys of config/ui.cfg; the default when there is no registry, no such
// file or no such key.
int get_ui_int(const AnsiString& key, int fallback);
AnsiString get_ui_string(const AnsiString& key, const AnsiString& fallback);
