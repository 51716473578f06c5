/*
 * Loads the numbered settings from the configuration files, writes them back at exit and looks up
 * shortcuts. Each setting is a heap record in one of four lists, one list per kind, and it points
 * at the program variable it drives. Reading and writing walk these lists and go through that
 * pointer, so the records hold limits and defaults but no current values. Registration and file
 * loading must come before reading; the destructor runs the opposite path, from variables to the
 * file object to disk, before it frees anything. The two functions at the end reach the interface
 * metrics through the global registry.
 */
#include "foundation/settings/settings_registry.h"

#include <algorithm>
#include <cmath>

#include "foundation/app_globals.h"
#include "foundation/settings/config2.h"
#include "foundation/debug_print.h"
#include "foundation/services.h"
#include "foundation/settings/setting_ids.h"
#include "foundation/settings/setting_values.h"
#include "foundation/settings/shortcut.h"
#include "foundation/text_utils.h"
#include "platform/core/exception.h"
#include "platform/core/screen_size.h"

namespace paint {

namespace {

AnsiString config_path(const char* name) { return get_app_dir() + "/config/" + name; }

// Writes why an entry of a settings file was not taken as it stands.
void report_entry(const char* file, const AnsiString& key, const AnsiString& value, const char* what)
{
    debug_print(AnsiString(file) + ": " + key + "=" + value + " " + what);
}

// Linear search in registration order. If an id were registered twice, the first record would be
// found here, while the read and write loops would still visit both.
template <class T>
T* find_setting(const ptrvector<T>& list, int id)
{
    for (T* p : list)
        if (p->id == id)
            return p;
    return nullptr;
}

// The lists hold raw pointers, so the records are deleted one by one, and emptying the list
// afterwards leaves no dangling pointers in it.
template <class T>
void delete_all(ptrvector<T>& list)
{
    for (T* p : list)
        delete p;
    list.resize(0);
}

}  // namespace

c_config::c_config() = default;

c_config::~c_config()
{
    services().delete_command_table(command_table);
    command_table = nullptr;
    // This only fills main_config in memory. It has to run before fp.cfg is saved below and before
    // the setting records it walks are deleted.
    write_settings();
    // A destructor must not throw: a file that cannot be written loses this
    // run's changes to it, and the others are still saved.
    auto save = [](const char* name, auto&& write) {
        try {
            write();
        } catch (const Exception& e) {
            debug_print(AnsiString("saving the settings failed: ") + name + ": " + e.Message);
        }
    };
    if (layout_config && save_layout_config_flag)
        save("layout.cfg", [this] { layout_config->save(config_path("layout.cfg")); });
    if (main_config && save_main_config_flag)
        save("fp.cfg", [this] { main_config->save(config_path("fp.cfg")); });
    // config2 is a global, not a member, so the lambda captures nothing. Unlike the two files
    // above it has no save switch and is written whenever it exists.
    if (config2)
        save("config2.cfg", [] { config2->save(); });
    delete config2;
    config2 = nullptr;
    delete layout_config;
    delete main_config;
    delete ui_config;
    layout_config = main_config = ui_config = nullptr;
    delete_all(int_settings);
    delete_all(double_settings);
    delete_all(bool_settings);
    delete_all(string_settings);
}

void c_config::load()
{
    // Must come first: read_settings visits only registered records, and from here on every bound
    // variable holds its default.
    register_settings();

    main_config = new c_config_file;
    layout_config = new c_config_file;
    ui_config = new c_config_file;

    delete config2;
    config2 = new c_config2;
    config2->load();

    main_config->load(config_path("fp.cfg"));
    try {
        // Any nonzero number switches the mode on. A missing entry gives 0, and a malformed one
        // lands in the handler, so the flag is set on both paths.
        developer_mode_flag = main_config->get_int("dev_mode", 0) != 0;
    } catch (const EConvertError&) {
        developer_mode_flag = false;
        report_entry("fp.cfg", "dev_mode", main_config->get_string("dev_mode", ""), "is not a number; 0 is used");
    }

    layout_config->load(config_path("layout.cfg"));
    ui_config->load(config_path("ui.cfg"));

    // Without a layout of its own the program starts with the default layout
    // for the screen size; it is saved as layout.cfg at exit.
    if (!layout_config->loaded) {
        // A 1920×1080 screen passes the first test, while 1366×768 fails it on height and takes
        // the 1024 layout. Because the loaded flag is tested again, the 1024 layout also stands in
        // when the 1280 file could not be loaded. On smaller screens the layout stays unloaded.
        platform::screen_extent screen = platform::screen_size();
        if (screen.width > 1279 && screen.height > 1023)
            layout_config->load(config_path("layout1280.cfg"));
        if (!layout_config->loaded && screen.width > 1023 && screen.height > 767)
            layout_config->load(config_path("layout1024.cfg"));
    }

    // Needs main_config loaded and the settings registered; it replaces the defaults with the
    // values from the file.
    read_settings();

    command_table = services().create_command_table();
}

// The initialiser is positional: the second maximum fills display_maximum, so a control shows the
// plain value unless the caller changes that field through the returned record. The target must
// not be null and must outlive the registry, which still reads it in the destructor.
c_i_param* c_config::add_int_setting(int id, const AnsiString& name, int minimum, int maximum, int default_value,
                                     int* target)
{
    auto* p = new c_i_param{name, id, minimum, maximum, default_value, maximum, target};
    *target = default_value;
    int_settings.push_back(p);
    return p;
}

// Works as for int settings, including the display maximum that starts equal to the maximum.
c_d_param* c_config::add_double_setting(int id, const AnsiString& name, double minimum, double maximum,
                                        double default_value, double* target)
{
    auto* p = new c_d_param{name, id, minimum, maximum, default_value, maximum, target};
    *target = default_value;
    double_settings.push_back(p);
    return p;
}

c_b_param* c_config::add_bool_setting(int id, const AnsiString& name, bool default_value, bool* target)
{
    auto* p = new c_b_param{name, id, default_value, target};
    *target = default_value;
    bool_settings.push_back(p);
    return p;
}

c_s_param* c_config::add_string_setting(int id, const AnsiString& name, const AnsiString& default_value,
                                        AnsiString* target)
{
    auto* p = new c_s_param{name, id, default_value, target};
    *target = default_value;
    string_settings.push_back(p);
    return p;
}

void c_config::read_settings()
{
    const c_config_file* file = main_config;
    const platform::screen_extent screen = platform::screen_size();

    for (c_i_param* p : int_settings) {
        AnsiString key = numbered_key(p->id);
        int value = p->default_value;
        // Without a file or an entry the default stays in value and still passes through the
        // clamping below.
        if (const c_config_file::Item* item = file ? file->find_item(key) : nullptr) {
            try {
                value = str_to_int(item->value);
            } catch (const EConvertError&) {
                report_entry("fp.cfg", key, item->value, "is not a number; the default is used");
            }
        }
        // A hand-edited huge value must not make later code allocate
        // gigabytes. The undo count may be set up to 100 in the preferences
        // although its registration stops at 50 (10 for setting::saved_undo_count), and the
        // number of brush sets up to 30 (registered up to 20); the notebook
        // page defaults to the screen size, which may pass 2000.
        int low = p->minimum;
        int high = p->maximum;
        if (p->id == setting::saved_undo_count || p->id == setting::undo_count_setting) {
            // Both limits are replaced, not widened: an undo_count_setting entry of 80 is kept
            // although its record ends at 50, and an entry of 3 becomes 5.
            low = 5;
            high = 100;
        } else if (p->id == setting::brush_set_count) {
            high = 30;
        } else if (p->id == setting::swatch_cell_width || p->id == setting::swatch_cell_height) {
            high = 32;  // the swatch cell size: the colour window's option dialog allows 8 to 32
        } else if (p->id == setting::notebook_page_width) {
            // On a screen 2560 wide the bound becomes 2560, so the default survives the clamp; at
            // 1920 the registered 2000 stays.
            high = std::max(high, screen.width);
        } else if (p->id == setting::notebook_page_height) {
            high = std::max(high, screen.height);
        }
        // std::clamp requires low not to exceed high; the inner max guarantees that for whatever
        // limits a record carries.
        int clamped = std::clamp(value, low, std::max(low, high));
        if (clamped != value) {
            report_entry("fp.cfg", key, int_to_str(value), ("is out of range; " + int_to_str(clamped) + " is used").c_str());
            value = clamped;
        }
        *p->target = value;
    }

    for (c_d_param* p : double_settings) {
        AnsiString key = numbered_key(p->id);
        double value = p->default_value;
        if (const c_config_file::Item* item = file ? file->find_item(key) : nullptr) {
            try {
                double read = str_to_float(item->value);
                // NaN has to be caught before the clamp, since it compares false with both limits
                // and would pass through unchanged. Infinity would silently turn into the maximum.
                if (std::isfinite(read))
                    value = read;
                else
                    report_entry("fp.cfg", key, item->value, "is not a finite number; the default is used");
            } catch (const EConvertError&) {
                report_entry("fp.cfg", key, item->value, "is not a number; the default is used");
            }
        }
        double clamped = std::clamp(value, p->minimum, p->maximum);
        if (clamped != value) {
            report_entry("fp.cfg", key, float_to_str(value), ("is out of range; " + float_to_str(clamped) + " is used").c_str());
            value = clamped;
        }
        *p->target = value;
    }

    for (c_b_param* p : bool_settings) {
        AnsiString key = numbered_key(p->id);
        bool value = p->default_value;
        if (const c_config_file::Item* item = file ? file->find_item(key) : nullptr) {
            try {
                // Any nonzero number counts as true, so an entry of 5 reads as true and is stored
                // as 1 by write_settings.
                value = str_to_int(item->value) != 0;
            } catch (const EConvertError&) {
                report_entry("fp.cfg", key, item->value, "is not a number; the default is used");
            }
        }
        *p->target = value;
    }

    // Strings have no limits and need no parsing, so nothing is reported for them.
    for (c_s_param* p : string_settings)
        *p->target = config_get_string(file, numbered_key(p->id), p->default_value);

    // Runs last so that undo_count receives the clamped value. saved_undo_count does not feed it.
    if (c_i_param* p = find_int_setting(setting::undo_count_setting))
        undo_count = *p->target;
}

void c_config::write_settings()
{
    // undo_count is the source here: whatever the two bound variables held is overwritten, so a
    // change made only to undo_count_setting during the run does not last.
    for (int id : {setting::saved_undo_count, setting::undo_count_setting})
        if (c_i_param* p = find_int_setting(id))
            *p->target = undo_count;
    // main_config is null when the registry is destroyed without load having run.
    if (!main_config)
        return;
    // Every registered setting is stored, even one still at its default, so a later change of a
    // default does not affect a file that already has the entry. Values are not clamped here; one
    // out of range is cut when it is next read.
    for (c_i_param* p : int_settings)
        main_config->set_int(numbered_key(p->id), *p->target);
    for (c_d_param* p : double_settings)
        main_config->set_double(numbered_key(p->id), *p->target);
    for (c_b_param* p : bool_settings)
        main_config->set_int(numbered_key(p->id), *p->target ? 1 : 0);
    for (c_s_param* p : string_settings)
        main_config->set_string(numbered_key(p->id), *p->target);
}

c_i_param* c_config::find_int_setting(int id) const { return find_setting(int_settings, id); }
c_d_param* c_config::find_double_setting(int id) const { return find_setting(double_settings, id); }
c_b_param* c_config::find_bool_setting(int id) const { return find_setting(bool_settings, id); }
c_s_param* c_config::find_string_setting(int id) const { return find_setting(string_settings, id); }

void c_config::set_number_setting(int id, double value)
{
    // The double list is searched first, so an id present in both lists would set only the double.
    // The value is stored as it comes.
    if (c_d_param* p = find_double_setting(id)) {
        *p->target = value;
        return;
    }
    if (c_i_param* p = find_int_setting(id)) {
        // Truncation toward zero; values beyond int are cut to its range
        // rather than overflowing.
        double t = std::trunc(value);
        // NaN would pass through the clamp, and converting it to int is undefined, so it becomes
        // 0. For other values, 3.9 gives 3, -3.9 gives -3 and 1e12 gives 2147483647.
        if (std::isnan(t))
            t = 0;
        *p->target = static_cast<int>(std::clamp(t, -2147483648.0, 2147483647.0));
        return;
    }
    // The ids of bool and string settings end up here too.
    throw Exception("error", "settings.unknown_int_setting");
}

void c_config::set_bool_setting(int id, bool value)
{
    c_b_param* p = find_bool_setting(id);
    if (!p)
        throw Exception("error", "settings.unknown_bool_setting");
    *p->target = value;
}

int c_config::find_command_for_key(int key, bool ctrl, bool shift, bool alt) const
{
    // 0x8000 is the "no command" result, so callers must test for it before using the return value
    // as a command.
    if (key == 0 || !command_table)
        return 0x8000;
    // The constructor takes Alt, Shift, Ctrl, the reverse of this method's parameters. The flags
    // must be exactly 0 or 1 because they are packed into one number: Ctrl+Shift gives 0x10100.
    c_shortcut query(alt ? 1 : 0, shift ? 1 : 0, ctrl ? 1 : 0, key);
    return services().find_command_by_shortcut(command_table, query.packed_modifiers(), query.key);
}

}  // namespace paint

int get_ui_int(const AnsiString& key, int fallback)
{
    // Lets callers get their fallback while no registry exists.
    if (!settings_registry)
        return fallback;
    return config_get_int(settings_registry->ui_config, key, fallback);
}

AnsiString get_ui_string(const AnsiString& key, const AnsiString& fallback)
{
    if (!settings_registry)
        return fallback;
    return config_get_string(settings_registry->ui_config, key, fallback);
}
