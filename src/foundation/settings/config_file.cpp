#include "foundation/settings/config_file.h"

#include <cerrno>
#include <cstring>
#include <iterator>
#include <string>

#include "foundation/app_globals.h"
#include "foundation/string_list.h"
#include "foundation/text_utils.h"
#include "platform/core/exception.h"
#include "platform/core/file_functions.h"
#include "platform/core/keyboard_state.h"
#include "platform/core/text_encoding.h"

namespace paint {

namespace {
constexpr int vk_shift = 16;

// config_key_less on texts.
bool key_less(std::string_view a, std::string_view b)
{
    const std::size_t n = a.size() < b.size() ? a.size() : b.size();
    const int c = n ? std::memcmp(a.data(), b.data(), n) : 0;  // memcmp compares unsigned bytes
    return c != 0 ? c < 0 : a.size() < b.size();
}

// Where key stands to prefix + suffix in key order (config_key_less),
// for a key that begins with prefix.
int compare_remainder(const std::string& key, std::size_t prefix_length, const std::string& suffix)
{
    const std::size_t rest = key.size() - prefix_length;
    const std::size_t n = rest < suffix.size() ? rest : suffix.size();
    const int c = n ? std::memcmp(key.data() + prefix_length, suffix.data(), n) : 0;
    if (c != 0)
        return c;
    return rest < suffix.size() ? -1 : rest > suffix.size() ? 1 : 0;
}

bool has_prefix(const std::string& key, const std::string& prefix)
{
    return key.size() >= prefix.size() && std::memcmp(key.data(), prefix.data(), prefix.size()) == 0;
}

// An entry's value is not part of its order, so it may change in place.
c_config_file::Item& changeable(const c_config_file::Item& item) { return const_cast<c_config_file::Item&>(item); }

}  // namespace

bool config_key_less::operator()(const AnsiString& a, const AnsiString& b) const { return key_less(a.str(), b.str()); }

bool c_config_file::item_order::operator()(const Item& a, const Item& b) const { return key_less(a.key.str(), b.key.str()); }
bool c_config_file::item_order::operator()(const Item& a, std::string_view b) const { return key_less(a.key.str(), b); }
bool c_config_file::item_order::operator()(std::string_view a, const Item& b) const { return key_less(a, b.key.str()); }

c_config_file::c_config_file(int) {}

c_config_file::~c_config_file() = default;

bool c_config_file::load(const AnsiString& path)
{
    if (!FileExists(path))
        return false;
    std::string bytes;
    if (!platform::read_whole_file(path, bytes))
        return false;  // there but unreadable: as if missing
    platform::for_each_text_line(bytes, [this](std::string_view line) { parse_line(line); });
    loaded = 1;
    return true;
}

void c_config_file::save(const AnsiString& path, bool legacy_text) const
{
    std::size_t size = 0;
    for (const Item& item : items_)
        size += item.key.str().size() + item.value.str().size() + 3;
    std::string text;
    text.reserve(size);
    for (const Item& item : items_) {
        text += item.key.str();
        text += '=';
        text += item.value.str();
        text += "\r\n";
    }
    if (!legacy_text) {
        if (!platform::write_whole_file(path, text))
            throw EFCreateError("Cannot create file \"" + path + "\". " + std::strerror(errno));
        return;
    }
    if (!platform::write_whole_file(path, platform::encode_legacy_text(text)))
        throw EFCreateError("Cannot create file \"" + path + "\". " + std::strerror(errno), "config_file.create");
}

void c_config_file::parse_line(std::string_view line)
{
    if (line.empty() || line[0] == '#')
        return;
    const std::size_t eq = line.find('=');
    if (eq == std::string_view::npos)
        return;
    // The key without the bytes up to the blank (control characters too)
    // around it; the value as it stands.
    std::string_view key = line.substr(0, eq);
    while (!key.empty() && static_cast<unsigned char>(key.front()) <= ' ')
        key.remove_prefix(1);
    while (!key.empty() && static_cast<unsigned char>(key.back()) <= ' ')
        key.remove_suffix(1);
    put(key, line.substr(eq + 1));
}

c_config_file::entry_set::iterator c_config_file::place_of(std::string_view key, bool& found)
{
    // Files are saved in key order, so reading one adds each key after the
    // last: that place is tried first, then one search finds the key or
    // where it goes.
    auto at = items_.end();
    if (!items_.empty() && !key_less(std::prev(at)->key.str(), key))
        at = items_.lower_bound(key);
    found = at != items_.end() && !key_less(key, at->key.str());
    return at;
}

void c_config_file::put(std::string_view key, std::string_view value)
{
    bool found = false;
    auto at = place_of(key, found);
    if (found)
        changeable(*at).value = AnsiString(value);
    else
        items_.emplace_hint(at, Item{AnsiString(key), AnsiString(value)});
}

c_config_file::Item* c_config_file::find_item(const AnsiString& key) const
{
    // Entries are handed out for changing their value even from a const
    // file, as callers of the settings expect.
    auto it = items_.find(std::string_view(key.str()));
    return it == items_.end() ? nullptr : &changeable(*it);
}

void c_config_file::set_value(const AnsiString& key, AnsiString value)
{
    bool found = false;
    auto at = place_of(key.str(), found);
    if (found)
        changeable(*at).value = std::move(value);
    else
        items_.emplace_hint(at, Item{key, std::move(value)});
}

void c_config_file::find_items(const AnsiString& prefix, std::span<const AnsiString> suffixes,
                               std::span<Item*> found) const
{
    // The keys that begin with the prefix follow one another from the
    // prefix's own place, in the order of their remainders.
    const std::string& head = prefix.str();
    auto at = items_.lower_bound(std::string_view(head));
    for (std::size_t i = 0; i < suffixes.size() && i < found.size(); ++i) {
        found[i] = nullptr;
        while (at != items_.end() && has_prefix(at->key.str(), head)) {
            const int c = compare_remainder(at->key.str(), head.size(), suffixes[i].str());
            if (c > 0)
                break;
            if (c == 0) {
                found[i] = &changeable(*at);
                ++at;
                break;
            }
            ++at;
        }
    }
}

void c_config_file::set_values(const AnsiString& prefix, std::span<const AnsiString> suffixes,
                               std::span<const AnsiString* const> values)
{
    const std::string& head = prefix.str();
    auto at = items_.lower_bound(std::string_view(head));
    std::string key = head;
    for (std::size_t i = 0; i < suffixes.size() && i < values.size(); ++i) {
        if (!values[i])
            continue;
        int c = 1;
        while (at != items_.end() && has_prefix(at->key.str(), head)) {
            c = compare_remainder(at->key.str(), head.size(), suffixes[i].str());
            if (c >= 0)
                break;
            ++at;
        }
        if (at != items_.end() && has_prefix(at->key.str(), head) && c == 0) {
            changeable(*at).value = *values[i];
            ++at;
            continue;
        }
        // Every key from here on is greater, so the new entry goes just
        // before this place.
        key.resize(head.size());
        key += suffixes[i].str();
        items_.emplace_hint(at, Item{AnsiString(std::string_view(key)), *values[i]});
    }
}

int c_config_file::get_int(const AnsiString& key, int fallback) const
{
    const Item* item = find_item(key);
    return item ? str_to_int(item->value) : fallback;
}

double c_config_file::get_double(const AnsiString& key, double fallback) const
{
    const Item* item = find_item(key);
    return item ? str_to_float(item->value) : fallback;
}

AnsiString c_config_file::get_string(const AnsiString& key, const AnsiString& fallback) const
{
    const Item* item = find_item(key);
    return item ? item->value : fallback;
}

bool c_config_file::get_bool(const AnsiString& key, bool fallback) const { return get_int(key, fallback ? 1 : 0) != 0; }

void c_config_file::set_int(const AnsiString& key, int value) { set_value(key, int_to_str(value)); }
void c_config_file::set_double(const AnsiString& key, double value) { set_value(key, float_to_str(value)); }
void c_config_file::set_string(const AnsiString& key, const AnsiString& value) { set_value(key, value); }
void c_config_file::set_bool(const AnsiString& key, bool value) { set_int(key, value ? 1 : 0); }

void c_config_file::exchange_int(const AnsiString& key, int& value)
{
    if (write_direction)
        set_int(key, value);
    else
        value = get_int(key, value);
}

AnsiString c_config_file::to_display_text() const
{
    c_string_list lines;
    AnsiString line;
    AnsiString separator;
    int wrapped = 0;
    auto close_line = [&] {
        if (GetKeyState(vk_shift) < 0) {
            line = (wrapped == 0 ? "\"" : "\"|") + line + "\"";
            ++wrapped;
        }
        lines.add(line);
        line = AnsiString();
        separator = AnsiString();
    };
    int n = 0;
    for (const Item& item : items_) {
        line += separator + item.key + "=" + item.value;
        separator = "|";
        ++n;
        if (n % 5 == 1)  // after entries 1, 6, 11, ...
            close_line();
    }
    if (!line.IsEmpty())
        close_line();
    return lines.get_text();
}

}  // namespace paint

int config_get_int(const paint::c_config_file* file, const AnsiString& key, int fallback)
{
    return file ? file->get_int(key, fallback) : fallback;
}

double config_get_double(const paint::c_config_file* file, const AnsiString& key, double fallback)
{
    return file ? file->get_double(key, fallback) : fallback;
}

AnsiString config_get_string(const paint::c_config_file* file, const AnsiString& key, const AnsiString& fallback)
{
    return file ? file->get_string(key, fallback) : fallback;
}

void config_set_int(paint::c_config_file* file, const AnsiString& key, int value)
{
    if (file)
        file->set_int(key, value);
}

void config_set_double(paint::c_config_file* file, const AnsiString& key, double value)
{
    if (file)
        file->set_double(key, value);
}

void config_set_string(paint::c_config_file* file, const AnsiString& key, const AnsiString& value)
{
    if (file)
        file->set_string(key, value);
}

AnsiString numbered_key(int id) { return "n" + int_to_str(id); }

AnsiString get_numbered_string(int id, const AnsiString& fallback)
{
    return config_get_string(get_main_config(), numbered_key(id), fallback);
}

paint::c_config_file::Item* find_numbered_item(int id)
{
    paint::c_config_file* file = get_main_config();
    return file ? file->find_item(numbered_key(id)) : nullptr;
}

void set_numbered_string(int id, const AnsiString& text) { config_set_string(get_main_config(), numbered_key(id), text); }
