// Key=value configuration files: fp.cfg, layout.cfg, ui.cfg, config2.cfg,
// brush.cfg, brush files and saved layouts. One file is held in memory as a
// map from key to value text; numbers are converted at each access.
//
// Syntax, one entry per line (CR LF, LF or CR line ends):
//   - a line whose first character is "#" is a comment (only column 0);
//   - otherwise the key is the text before the first "=", with bytes <= 32
//     trimmed on both sides, and the value is everything after that "=",
//     untouched (it may hold "=" and leading blanks);
//   - a line without "=" is ignored; a key seen again replaces its value.
// Saving writes key=value lines in key order with CR LF; comments, blank
// lines and duplicates are not kept.
#pragma once

#include <memory_resource>
#include <set>
#include <span>
#include <string_view>

#include "platform/core/ansi_string.h"

namespace paint {

// Plain byte order of keys: case-sensitive, unsigned bytes, a prefix before
// its extensions ("A" < "B" < "a").
struct config_key_less {
    bool operator()(const AnsiString& a, const AnsiString& b) const;
};

class c_config_file {
public:
    struct Item {
        AnsiString key;
        AnsiString value;
    };
    // The entries in key order, found by an entry or by a key's text. An
    // entry's value may change in place; its key orders it.
    struct item_order {
        using is_transparent = void;
        bool operator()(const Item& a, const Item& b) const;
        bool operator()(const Item& a, std::string_view b) const;
        bool operator()(std::string_view a, const Item& b) const;
    };
    // Each entry lives in its set node, and the nodes come in blocks from
    // the file's own pool: a brush set holds some two thousand keys, and a
    // heap allocation for each was most of the time to read or write one.
    using entry_set = std::pmr::set<Item, item_order>;

    // The tag names the file's owner for the reader of the code; it has no
    // effect.
    explicit c_config_file(int tag = 0);
    virtual ~c_config_file();
    c_config_file(const c_config_file&) = delete;
    c_config_file& operator=(const c_config_file&) = delete;

    // When the file exists: parses every line into the entries (added to
    // what is there), sets the loaded flag and returns true; otherwise
    // returns false and changes nothing.
    bool load(const AnsiString& path);
    // Writes every entry as UTF-8; a failure raises the file error
    // (EFCreateError). With legacy_text the file is written as CP932 when
    // every character has a CP932 form (brush files, which older programs
    // read), else as UTF-8.
    void save(const AnsiString& path, bool legacy_text = false) const;
    void parse_line(std::string_view line);

    Item* find_item(const AnsiString& key) const;
    void set_value(const AnsiString& key, AnsiString value);

    // Many keys under one prefix at once (the entries of a stored brush
    // under "brush[3]"): suffixes are the keys' remainders after the prefix,
    // distinct and in key order (config_key_less), so one walk through the
    // entries that begin with the prefix finds or places them all, where a
    // key at a time would search the whole file for each.
    // found[i] is the entry of prefix + suffixes[i], or null, as find_item.
    void find_items(const AnsiString& prefix, std::span<const AnsiString> suffixes, std::span<Item*> found) const;
    // Sets prefix + suffixes[i] to *values[i] for each value that is not
    // null, as set_value does.
    void set_values(const AnsiString& prefix, std::span<const AnsiString> suffixes,
                    std::span<const AnsiString* const> values);

    // The default when the key is absent; a value that is not a number
    // raises EConvertError and changes nothing.
    int get_int(const AnsiString& key, int fallback) const;
    double get_double(const AnsiString& key, double fallback) const;
    AnsiString get_string(const AnsiString& key, const AnsiString& fallback) const;
    // get_int != 0.
    bool get_bool(const AnsiString& key, bool fallback) const;

    void set_int(const AnsiString& key, int value);
    // General format, up to 15 significant digits, "." as separator.
    void set_double(const AnsiString& key, double value);
    void set_string(const AnsiString& key, const AnsiString& value);
    // Stores 1 or 0.
    void set_bool(const AnsiString& key, bool value);

    // With the direction flag set stores the variable; clear, reads it with
    // its current value as default.
    void exchange_int(const AnsiString& key, int& value);

    // The entries as text for pasting: "key=value" joined by "|"; the first
    // entry on a line of its own, then five entries a line; every line ends
    // with CR LF. A line closed while Shift is held is wrapped in double
    // quotes ("|" in front of the later ones) for pasting as adjacent quoted
    // literals.
    AnsiString to_display_text() const;

    const entry_set& items() const { return items_; }
    int count() const { return static_cast<int>(items_.size()); }

    // Direction of the exchange operations: true stores into the file.
    unsigned char write_direction = 0;
    // Set by a successful load.
    unsigned char loaded = 0;

private:
    // The entry of the key (found), or where it would go.
    entry_set::iterator place_of(std::string_view key, bool& found);
    // Adds the entry, or gives an existing one the value.
    void put(std::string_view key, std::string_view value);

    // Blocks of at most 256 nodes: larger ones would come from the system
    // afresh for every file read, and cost page faults on first touch.
    std::pmr::unsynchronized_pool_resource pool_{std::pmr::pool_options{256, 512}};  // before the set, which gives its nodes back first
    entry_set items_{&pool_};
};

}  // namespace paint

// Null-safe forms: for a null file the getters give the default and the
// setters do nothing.
int config_get_int(const paint::c_config_file* file, const AnsiString& key, int fallback);
double config_get_double(const paint::c_config_file* file, const AnsiString& key, double fallback);
AnsiString config_get_string(const paint::c_config_file* file, const AnsiString& key, const AnsiString& fallback);
void config_set_int(paint::c_config_file* file, const AnsiString& key, int value);
void config_set_double(paint::c_config_file* file, const AnsiString& key, double value);
void config_set_string(paint::c_config_file* file, const AnsiString& key, const AnsiString& value);

// Numbered entries of the main settings file: setting id has the key "n"
// followed by the decimal id (n30430). Without a main settings file the
// getter gives the default, the finder null and the setter does nothing.
AnsiString numbered_key(int id);
AnsiString get_numbered_string(int id, const AnsiString& fallback);
paint::c_config_file::Item* find_numbered_item(int id);
void set_numbered_string(int id, const AnsiString& text);
