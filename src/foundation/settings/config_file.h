// Key=value configuration files: fp.cfg, layout.cfg, ui.cfg, config2.cfg,
// brush.cfg, brush files and saved layouts. One file is held in memory as its
// entries (key and value text) in key order; numbers are converted at each
// access.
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

#include <memory>
#include <span>
#include <string_view>
#include <vector>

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
    // The entries in key order.
    using map_type = std::vector<Item*>;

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
    // One line; a key before the last one costs a move of the entries
    // after it.
    void parse_line(std::string_view line);
    // Many lines, as parse_line on each in turn: the new keys are put in
    // order together, so that lines in any order cost n log n.
    void parse_lines(std::span<const AnsiString> lines);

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
    // null, as set_value does; the values are moved into the entries.
    void set_values(const AnsiString& prefix, std::span<const AnsiString> suffixes,
                    std::span<AnsiString* const> values);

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

    const map_type& items() const { return index_; }
    int count() const { return static_cast<int>(index_.size()); }

    // Direction of the exchange operations: true stores into the file.
    unsigned char write_direction = 0;
    // Set by a successful load.
    unsigned char loaded = 0;

private:
    class line_batch;

    // A new entry with the key, not yet in the index.
    Item* new_item(std::string_view key);
    // The first entry whose key is not before key (count() when none).
    std::size_t lower(std::string_view key) const;
    // The end of the entries from lower(prefix) = from whose keys begin
    // with prefix.
    std::size_t prefix_end(std::string_view prefix, std::size_t from) const;
    // Empties an entry a batch made twice and keeps it for the next one.
    void give_back(Item* item);
    // The entry of the key, made (with an empty value) when there is none.
    Item& entry(std::string_view key);
    // Adds the entry, or gives an existing one the value.
    void put(std::string_view key, std::string_view value);

    // A brush set holds some two thousand entries, read, written and
    // looked up by the thousand: they live in blocks that never move (an
    // entry handed out stays valid for the file's life), made as needed,
    // and the index keeps them in key order for binary searches and for
    // merging many new keys at once. Entries are never removed; those a
    // batch of lines made twice go back to the spare list.
    std::vector<std::unique_ptr<Item[]>> blocks_;
    std::size_t block_used_ = 0;
    std::vector<Item*> spare_;
    map_type index_;
};

using c_config_map = c_config_file::map_type;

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
