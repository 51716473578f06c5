#include "foundation/settings/config_file.h"

#include <algorithm>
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

// Entries are made in blocks of this many.
constexpr std::size_t block_items = 128;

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

bool has_prefix(const std::string& key, std::string_view prefix)
{
    return key.size() >= prefix.size() && (prefix.empty() || std::memcmp(key.data(), prefix.data(), prefix.size()) == 0);
}

// The key and value of a line, false for a comment or a line without "=".
bool split_line(std::string_view line, std::string_view& key, std::string_view& value)
{
    if (line.empty() || line[0] == '#')
        return false;
    const std::size_t eq = line.find('=');
    if (eq == std::string_view::npos)
        return false;
    // The key without the bytes up to the blank (control characters too)
    // around it; the value as it stands.
    key = line.substr(0, eq);
    while (!key.empty() && static_cast<unsigned char>(key.front()) <= ' ')
        key.remove_prefix(1);
    while (!key.empty() && static_cast<unsigned char>(key.back()) <= ' ')
        key.remove_suffix(1);
    value = line.substr(eq + 1);
    return true;
}

bool item_less(const c_config_file::Item* a, const c_config_file::Item* b) { return key_less(a->key.str(), b->key.str()); }

}  // namespace

bool config_key_less::operator()(const AnsiString& a, const AnsiString& b) const { return key_less(a.str(), b.str()); }

// Lines read together (a whole file): each new key's entry is made at once
// and the new entries join the index in one merge at the end, in one go
// when the lines come in key order, as saved files do. A batch that grows
// past the entries already there is merged early, so that a file of
// repeated keys keeps no more entries than it has keys.
class c_config_file::line_batch {
public:
    explicit line_batch(c_config_file& file) : file_(file) {}
    line_batch(const line_batch&) = delete;
    line_batch& operator=(const line_batch&) = delete;
    ~line_batch() { finish(); }

    void add(std::string_view line)
    {
        std::string_view key, value;
        if (!split_line(line, key, value))
            return;
        const std::string* last = !added_.empty()         ? &added_.back()->key.str()
                                  : !file_.index_.empty() ? &file_.index_.back()->key.str()
                                                          : nullptr;
        // In order, every new key comes after every key there and waiting;
        // out of order, a key may be there already.
        if (!in_order_ || (last && !key_less(*last, key))) {
            if (!added_.empty() && key == std::string_view(*last)) {
                added_.back()->value.str().assign(value.data(), value.size());  // the same key again
                return;
            }
            // A key the file already has takes the value at once (the index
            // changes only when the batch is merged, so no line of this key
            // waits in the batch); only new keys wait for the merge.
            const std::size_t at = file_.lower(key);
            if (at < file_.index_.size() && std::string_view(file_.index_[at]->key.str()) == key) {
                file_.index_[at]->value.str().assign(value.data(), value.size());
                return;
            }
            in_order_ = false;
        }
        Item* item = file_.new_item(key);
        item->value.str().assign(value.data(), value.size());
        added_.push_back(item);
        if (added_.size() >= std::max<std::size_t>(4096, file_.index_.size()))
            finish();
    }

    void finish()
    {
        if (added_.empty())
            return;
        std::vector<Item*>& index = file_.index_;
        if (in_order_) {
            index.insert(index.end(), added_.begin(), added_.end());
            added_.clear();
            return;
        }
        // Key order, lines of one key in their order; the last of them wins.
        std::stable_sort(added_.begin(), added_.end(), item_less);
        std::size_t kept = 0;
        for (std::size_t i = 0; i < added_.size(); ++i) {
            if (i + 1 < added_.size() && added_[i]->key == added_[i + 1]->key) {
                file_.give_back(added_[i]);
                continue;
            }
            added_[kept++] = added_[i];
        }
        added_.resize(kept);
        // Merged with the entries there: a key already there keeps its
        // entry and takes the new value.
        std::vector<Item*> merged;
        merged.reserve(index.size() + added_.size());
        std::size_t i = 0, j = 0;
        while (i < index.size() || j < added_.size()) {
            if (j == added_.size() || (i < index.size() && item_less(index[i], added_[j]))) {
                merged.push_back(index[i++]);
            } else if (i == index.size() || item_less(added_[j], index[i])) {
                merged.push_back(added_[j++]);
            } else {
                index[i]->value = std::move(added_[j]->value);
                file_.give_back(added_[j++]);
                merged.push_back(index[i++]);
            }
        }
        index = std::move(merged);
        added_.clear();
        in_order_ = true;
    }

private:
    c_config_file& file_;
    std::vector<Item*> added_;
    bool in_order_ = true;  // added_ strictly ascending, after every entry of the file
};

c_config_file::c_config_file(int) {}

c_config_file::~c_config_file() = default;

c_config_file::Item* c_config_file::new_item(std::string_view key)
{
    Item* item;
    if (!spare_.empty()) {
        item = spare_.back();
        spare_.pop_back();
    } else {
        if (blocks_.empty() || block_used_ == block_items) {
            blocks_.push_back(std::make_unique<Item[]>(block_items));
            block_used_ = 0;
        }
        item = &blocks_.back()[block_used_++];
    }
    item->key.str().assign(key.data(), key.size());
    return item;
}

void c_config_file::give_back(Item* item)
{
    item->key.str().clear();
    item->key.str().shrink_to_fit();
    item->value.str().clear();
    item->value.str().shrink_to_fit();
    spare_.push_back(item);
}

std::size_t c_config_file::lower(std::string_view key) const
{
    auto at = std::lower_bound(index_.begin(), index_.end(), key,
                               [](const Item* item, std::string_view k) { return key_less(item->key.str(), k); });
    return static_cast<std::size_t>(at - index_.begin());
}

std::size_t c_config_file::prefix_end(std::string_view prefix, std::size_t from) const
{
    // The keys with the prefix follow one another from its place.
    auto at = std::partition_point(index_.begin() + static_cast<std::ptrdiff_t>(from), index_.end(),
                                   [prefix](const Item* item) { return has_prefix(item->key.str(), prefix); });
    return static_cast<std::size_t>(at - index_.begin());
}

bool c_config_file::load(const AnsiString& path)
{
    if (!FileExists(path))
        return false;
    std::string bytes;
    if (!platform::read_whole_file(path, bytes))
        return false;  // there but unreadable: as if missing
    line_batch batch(*this);
    platform::for_each_text_line(bytes, [&batch](std::string_view line) { batch.add(line); });
    batch.finish();
    loaded = 1;
    return true;
}

void c_config_file::save(const AnsiString& path, bool legacy_text) const
{
    std::size_t size = 0;
    for (const Item* item : index_)
        size += item->key.str().size() + item->value.str().size() + 3;
    std::string text(size, '\0');
    char* out = text.data();
    for (const Item* item : index_) {
        const std::string& key = item->key.str();
        const std::string& value = item->value.str();
        std::memcpy(out, key.data(), key.size());
        out += key.size();
        *out++ = '=';
        std::memcpy(out, value.data(), value.size());
        out += value.size();
        *out++ = '\r';
        *out++ = '\n';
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
    std::string_view key, value;
    if (split_line(line, key, value))
        put(key, value);
}

void c_config_file::parse_lines(std::span<const AnsiString> lines)
{
    line_batch batch(*this);
    for (const AnsiString& line : lines)
        batch.add(line.str());
    batch.finish();
}

c_config_file::Item& c_config_file::entry(std::string_view key)
{
    // A key after the last goes at the end (files are read in key order);
    // otherwise one search finds it or where it goes.
    std::size_t at = index_.size();
    if (!index_.empty() && !key_less(index_.back()->key.str(), key))
        at = lower(key);
    if (at < index_.size() && std::string_view(index_[at]->key.str()) == key)
        return *index_[at];
    Item* item = new_item(key);
    index_.insert(index_.begin() + static_cast<std::ptrdiff_t>(at), item);
    return *item;
}

void c_config_file::put(std::string_view key, std::string_view value)
{
    entry(key).value.str().assign(value.data(), value.size());
}

c_config_file::Item* c_config_file::find_item(const AnsiString& key) const
{
    // Entries are handed out for changing their value even from a const
    // file, as callers of the settings expect.
    const std::size_t at = lower(key.str());
    return at < index_.size() && index_[at]->key == key ? index_[at] : nullptr;
}

void c_config_file::set_value(const AnsiString& key, AnsiString value) { entry(key.str()).value = std::move(value); }

void c_config_file::find_items(const AnsiString& prefix, std::span<const AnsiString> suffixes,
                               std::span<Item*> found) const
{
    // The keys that begin with the prefix follow one another from the
    // prefix's own place, in the order of their remainders.
    const std::string& head = prefix.str();
    std::size_t at = lower(head);
    const std::size_t end = prefix_end(head, at);
    for (std::size_t i = 0; i < suffixes.size() && i < found.size(); ++i) {
        found[i] = nullptr;
        while (at < end) {
            const int c = compare_remainder(index_[at]->key.str(), head.size(), suffixes[i].str());
            if (c > 0)
                break;
            ++at;
            if (c == 0) {
                found[i] = index_[at - 1];
                break;
            }
        }
    }
}

void c_config_file::set_values(const AnsiString& prefix, std::span<const AnsiString> suffixes,
                               std::span<AnsiString* const> values)
{
    const std::string& head = prefix.str();
    const std::size_t begin = lower(head);
    const std::size_t end = prefix_end(head, begin);
    // New entries with the index place each goes before, in key order.
    std::vector<std::pair<std::size_t, Item*>> added;
    added.reserve(suffixes.size());
    std::size_t at = begin;
    for (std::size_t i = 0; i < suffixes.size() && i < values.size(); ++i) {
        if (!values[i])
            continue;
        int c = 1;
        while (at < end) {
            c = compare_remainder(index_[at]->key.str(), head.size(), suffixes[i].str());
            if (c >= 0)
                break;
            ++at;
        }
        if (at < end && c == 0) {
            index_[at++]->value = std::move(*values[i]);
            continue;
        }
        Item* item = new_item(head);
        item->key.str().append(suffixes[i].str());
        item->value = std::move(*values[i]);
        added.emplace_back(at, item);
    }
    if (added.empty())
        return;
    // The entries after the prefix's range move once, in one block; the
    // new ones then go between the old ones of the range, from the back.
    index_.insert(index_.begin() + static_cast<std::ptrdiff_t>(end), added.size(), nullptr);
    std::size_t to = end + added.size();
    std::size_t from = end;
    for (std::size_t k = added.size(); k-- > 0;) {
        while (from > added[k].first)
            index_[--to] = index_[--from];
        index_[--to] = added[k].second;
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
    for (const Item* item : index_) {
        line += separator + item->key + "=" + item->value;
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
