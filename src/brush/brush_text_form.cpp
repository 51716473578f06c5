/*
 * Turns brushes into prefixed configuration entries and back, with one bulk call on the file per
 * brush. Both directions share a sorted table of key suffixes, built from the brush manager's
 * parameter lists and kept between calls; a value finds its key by a slot number in that table.
 * Saving gathers texts by slot and hands them over together, while loading looks up the items by
 * slot, then converts and limits the numbers. Without a brush manager there is no table, and only
 * the tip and texture names of a custom brush are moved.
 */
#include "brush/brush_text_form.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <span>
#include <utility>
#include <vector>

#include "brush/brush.h"
#include "brush/brush_mgr.h"
#include "foundation/settings/config_file.h"
#include "foundation/text_utils.h"
#include "platform/core/debug_output.h"
#include "platform/core/exception.h"

namespace paint {

namespace {

// An integer read from a file, limited to the range of its parameter.
std::int64_t clamped_int(int id, int value) { return static_cast<std::int64_t>(clamp_brush_param(id, value)); }

// The keys of a stored brush below its prefix (".n1", ".tool", ...): each
// distinct key once, in key order, so that the file finds or places all of
// them in one walk (a brush set reads and writes thirty brushes of some
// seventy keys each). The slots say which key each value of the brush uses.
struct entry_keys {
    // Copies of the lists the table was made from, held so that same_params can tell whether
    // another manager's lists still fit it.
    std::vector<c_brush_param_info> numeric_from;
    std::vector<c_brush_param_info_s> strings_from;
    // Sorted by config_key_less and without duplicates once the table is finished; every slot
    // below is an index into this list.
    std::vector<AnsiString> suffixes;
    // Runs parallel to the manager's params: numeric[i] is the slot of params[i]. The strings list
    // pairs with string_params in the same way.
    std::vector<std::size_t> numeric;  // per registered parameter
    std::vector<std::size_t> strings;  // per string parameter
    std::size_t tool = 0, layer = 0, color = 0, name = 0, size = 0, blend_mode = 0, pressure_target = 0, antialias = 0,
                mix_mode = 0, bitmap_file = 0, bitmap_folder = 0, texture_file = 0, texture_folder = 0;
};

// Items are compared position by position, because the slots are matched to parameters by
// position. The same ids in another order therefore count as different and lead to a new table.
bool same_params(const entry_keys& keys, const c_brush_mgr& manager)
{
    if (keys.numeric_from.size() != manager.params.size() || keys.strings_from.size() != manager.string_params.size())
        return false;
    for (std::size_t i = 0; i < manager.params.size(); ++i)
        if (keys.numeric_from[i].id != manager.params[i].id || keys.numeric_from[i].view != manager.params[i].view)
            return false;
    for (std::size_t i = 0; i < manager.string_params.size(); ++i)
        if (keys.strings_from[i].id != manager.string_params[i].id)
            return false;
    return true;
}

// The keys of the manager's parameters, made again only when they change.
// A manager fills its registry when it is made and keeps it, so lists
// seen before (the same storage and length) are taken as they are; others
// are compared item by item. A parameter id outside the slots raises the
// error before anything is read or written.
const entry_keys& keys_of(const c_brush_mgr& manager)
{
    // One table serves all callers, and they get a reference to it. A later call with different
    // parameter lists replaces the contents behind that reference, so use it before passing
    // another manager.
    static entry_keys keys;
    static bool made = false;
    static const void* seen_numeric = nullptr;
    static const void* seen_strings = nullptr;
    if (made && seen_numeric == manager.params.data() && seen_strings == manager.string_params.data() &&
        keys.numeric_from.size() == manager.params.size() && keys.strings_from.size() == manager.string_params.size())
        return keys;
    // Equal lists in other storage: the new addresses are remembered, so the next call with this
    // manager takes the short way above and skips the item by item comparison.
    if (made && same_params(keys, manager)) {
        seen_numeric = manager.params.data();
        seen_strings = manager.string_params.data();
        return keys;
    }
    // Stays false until the new table is complete. If the check below or an allocation raises, the
    // next call builds again and does not trust the old table.
    made = false;
    // write_params and read_entry index brush.slots with these ids and do no check of their own,
    // so this loop is what keeps those accesses in range.
    for (const c_brush_param_info& info : manager.params)
        if (info.id < 0 || info.id >= brush_slot_count)
            throw Exception("error", "brush_text.param_id_out_of_range");
    std::vector<AnsiString> order;
    // Returns the position in the order of adding, which is only a temporary slot. The same suffix
    // may be added twice; both positions are brought together further down.
    auto add = [&order](const AnsiString& suffix) {
        order.push_back(suffix);
        return order.size() - 1;
    };
    auto number = [](int id) { return ".n" + AnsiString(id); };
    entry_keys made_keys;
    made_keys.numeric_from = manager.params;
    made_keys.strings_from = manager.string_params;
    for (const c_brush_param_info& info : manager.params)
        made_keys.numeric.push_back(add(number(info.id)));
    for (const c_brush_param_info_s& info : manager.string_params)
        made_keys.strings.push_back(add(number(info.id)));
    made_keys.tool = add(".tool");
    made_keys.layer = add(".layer");
    made_keys.color = add(".color");
    // These ids may also stand among the registered parameters. The key is then in the list twice,
    // and both slots end at one place in the finished table.
    made_keys.name = add(number(bp_name));
    made_keys.size = add(number(bp_size));
    made_keys.blend_mode = add(number(bp_blend_mode));
    made_keys.pressure_target = add(number(bp_pressure_target));
    made_keys.antialias = add(number(bp_antialias));
    made_keys.mix_mode = add(number(bp_mix_mode));
    made_keys.bitmap_file = add(".bitmap_file");
    made_keys.bitmap_folder = add(".bitmap_folder");
    made_keys.texture_file = add(".texture_file");
    made_keys.texture_folder = add(".texture_folder");
    // Sorted and distinct; every slot then points at its key's place.
    made_keys.suffixes = order;
    // The sort, the search in place and the file's walk have to agree on one key order, so the
    // comparison comes from the configuration file's side.
    const config_key_less less;
    std::sort(made_keys.suffixes.begin(), made_keys.suffixes.end(), less);
    // std::unique drops only neighbouring duplicates, so it has to come after the sort.
    made_keys.suffixes.erase(std::unique(made_keys.suffixes.begin(), made_keys.suffixes.end()),
                             made_keys.suffixes.end());
    // Exchanges a position in order for the one in suffixes. If .tool, .layer, .tool were added
    // and .layer sorts first, the slots 0, 1, 2 become 1, 0, 1. It must run exactly once per slot:
    // a second run would take the new position for an old one and look up the wrong suffix.
    auto place = [&](std::size_t& slot) {
        slot = static_cast<std::size_t>(
            std::lower_bound(made_keys.suffixes.begin(), made_keys.suffixes.end(), order[slot], less) -
            made_keys.suffixes.begin());
    };
    for (std::size_t& slot : made_keys.numeric)
        place(slot);
    for (std::size_t& slot : made_keys.strings)
        place(slot);
    for (std::size_t* slot : {&made_keys.tool, &made_keys.layer, &made_keys.color, &made_keys.name, &made_keys.size,
                               &made_keys.blend_mode, &made_keys.pressure_target, &made_keys.antialias,
                               &made_keys.mix_mode, &made_keys.bitmap_file, &made_keys.bitmap_folder,
                               &made_keys.texture_file, &made_keys.texture_folder})
        place(*slot);
    keys = std::move(made_keys);
    made = true;
    // The addresses are those of the manager's own lists, not of the copies in keys, since the
    // next call compares them with a manager.
    seen_numeric = manager.params.data();
    seen_strings = manager.string_params.data();
    return keys;
}

// The values to write, one per key; a key written twice keeps the later
// value, as writing the keys one after another would. Some seventy keys:
// kept on the stack, as a set writes thirty entries.
class entry_writer {
public:
    // Up to 96 keys fit in the arrays inside the object; with 97 both vectors are sized instead.
    // values() and set() choose the vectors as soon as they are not empty, so the resizing has to
    // come before the first use of either.
    explicit entry_writer(const entry_keys& keys) : count_(keys.suffixes.size())
    {
        if (count_ > local_values_.size()) {
            heap_values_.resize(count_);
            heap_set_.resize(count_);
        }
        // The local pointer array starts uninitialised, so each place in use is set to null,
        // meaning no value for that key. The explicit this-> is needed because the variable hides
        // the method of the same name.
        AnsiString** set = this->set();
        std::fill(set, set + count_, nullptr);
    }
    // The pointers lead into the object's own strings; a copied writer would still point at the
    // strings of the first one.
    entry_writer(const entry_writer&) = delete;
    entry_writer& operator=(const entry_writer&) = delete;

    void set(std::size_t slot, AnsiString value)
    {
        // The address stays good until write, because neither vector is resized after the
        // constructor. Setting a slot again replaces the text under the same address.
        AnsiString& held = values()[slot];
        held = std::move(value);
        set()[slot] = &held;
    }
    // The values move into the file.
    void write(c_config_file& file, const AnsiString& prefix, const entry_keys& keys)
    {
        // Places still null are keys without a value: the four file and folder names when a plain
        // brush is saved, or a parameter with an unknown view. As the texts are moved out, a
        // writer serves for one write.
        file.set_values(prefix, keys.suffixes, std::span<AnsiString* const>(set(), count_));
    }

private:
    AnsiString* values() { return heap_values_.empty() ? local_values_.data() : heap_values_.data(); }
    AnsiString** set() { return heap_set_.empty() ? local_set_.data() : heap_set_.data(); }

    std::size_t count_;
    std::array<AnsiString, 96> local_values_;
    std::array<AnsiString*, 96> local_set_;
    std::vector<AnsiString> heap_values_;
    std::vector<AnsiString*> heap_set_;
};

// Registered parameters go first and the brush's own fields last, and the order matters. Where
// both use one key, the field's text replaces the slot's; if bp_size is registered, for example,
// the file gets brush.size.
void write_params(entry_writer& out, const entry_keys& keys, const c_brush_mgr& manager, const c_brush& brush)
{
    for (std::size_t i = 0; i < manager.params.size(); ++i) {
        const c_brush_param_info& info = manager.params[i];
        const brush_slot& slot = brush.slots[static_cast<std::size_t>(info.id)];
        switch (info.view) {
        case view_unsigned:
            out.set(keys.numeric[i], int_to_str(static_cast<int>(slot.u)));
            break;
        case view_signed:
            out.set(keys.numeric[i], int_to_str(slot.i));
            break;
        case view_double:
            out.set(keys.numeric[i], float_to_str(slot.d));
            break;
        // An unknown view names no member of the slot to read, so the key gets no value and the
        // remaining parameters are still written.
        default:
            OutputDebugStringA("save brush error");
            break;
        }
    }
    for (std::size_t i = 0; i < manager.string_params.size(); ++i)
        out.set(keys.strings[i], brush.get_string_param(manager.string_params[i].id));
    out.set(keys.tool, brush.tool);
    out.set(keys.layer, brush.layer);
    out.set(keys.color, brush.color);
    out.set(keys.name, brush.name);
    out.set(keys.size, float_to_str(brush.size));
    out.set(keys.blend_mode, brush.blend_mode);
    out.set(keys.pressure_target, int_to_str(static_cast<int>(brush.pressure_target)));
    out.set(keys.antialias, int_to_str(brush.antialias));
    out.set(keys.mix_mode, int_to_str(brush.mix_mode));
}

}  // namespace

// All texts are made before the file is touched, so an exception while making them leaves the
// file's entries as they were. Without a manager nothing is written.
void save_brush_params(c_config_file& file, const AnsiString& prefix, const c_brush& brush)
{
    c_brush_mgr* manager = get_brush_mgr();
    if (!manager) {
        OutputDebugStringA("save brush error");
        return;
    }
    const entry_keys& keys = keys_of(*manager);
    entry_writer out(keys);
    write_params(out, keys, *manager, brush);
    out.write(file, prefix, keys);
}

namespace {

// Reads a number from its entry (null: the fallback); with a handler, a
// text that does not convert keeps the fallback and is reported with its
// key instead of raised.
template <class T, class Convert>
T read_number(const c_config_file::Item* item, T fallback, const bad_number_handler& bad_number,
              const AnsiString& prefix, const AnsiString& suffix, Convert convert)
{
    // A missing key is not a bad number: the fallback is used and the handler hears nothing.
    if (!item)
        return fallback;
    // Without a handler the conversion error leaves the whole load. Values read before it are
    // already in the brush, which is then partly updated.
    if (!bad_number)
        return convert(item->value);
    // Only the conversion error is caught; other exceptions pass through even when a handler is
    // given.
    try {
        return convert(item->value);
    } catch (const EConvertError&) {
        // The handler gets the full key, such as brush[3].tool would be for prefix brush[3] and
        // suffix .tool, so a message can point to the entry.
        bad_number(prefix + suffix);
        return fallback;
    }
}

// A text from its entry; without one the text stays as it is.
void read_text(const c_config_file::Item* item, AnsiString& text)
{
    if (item)
        text = item->value;
}

// Reads every key of the brush (and with custom, the tip's and texture's
// names) from one walk through the file.
void read_entry(c_config_file& file, const AnsiString& prefix, c_brush& brush, c_custom_brush* custom,
                const bad_number_handler& bad_number, const c_brush_mgr& manager)
{
    const entry_keys& keys = keys_of(manager);
    // Some seventy keys: found on the stack, as a set reads thirty entries.
    std::array<c_config_file::Item*, 96> local;
    std::vector<c_config_file::Item*> heap;
    const std::size_t count = keys.suffixes.size();
    if (count > local.size())
        heap.resize(count);
    // found[k] belongs to suffixes[k], so the span is exactly as long as the key list. The local
    // array is not initialised: the readers below count on find_items filling every place, with
    // null for an absent key.
    const std::span<c_config_file::Item*> found(count > local.size() ? heap.data() : local.data(), count);
    file.find_items(prefix, keys.suffixes, found);
    // These helpers return the number as read; limiting it to the parameter's range is left to the
    // code that stores it.
    auto get_int = [&](std::size_t slot, int fallback) {
        return read_number(found[slot], fallback, bad_number, prefix, keys.suffixes[slot],
                           [](const AnsiString& text) { return str_to_int(text); });
    };
    auto get_double = [&](std::size_t slot, double fallback) {
        return read_number(found[slot], fallback, bad_number, prefix, keys.suffixes[slot],
                           [](const AnsiString& text) { return str_to_float(text); });
    };
    // A key shared by a registered parameter and a field further down is read into both, so the
    // slot and the field agree after loading.
    for (std::size_t i = 0; i < manager.params.size(); ++i) {
        const c_brush_param_info& info = manager.params[i];
        brush_slot& slot = brush.slots[static_cast<std::size_t>(info.id)];
        switch (info.view) {
        case view_unsigned:
            // The fallback goes through the limit as well. A brush value outside its range is
            // therefore brought into it even when the file lacks the key or its text is rejected.
            slot.u = static_cast<std::uint32_t>(clamped_int(info.id, get_int(keys.numeric[i], static_cast<int>(slot.u))));
            break;
        case view_signed:
            slot.i = static_cast<std::int32_t>(clamped_int(info.id, get_int(keys.numeric[i], slot.i)));
            break;
        case view_double:
            slot.d = clamp_brush_param(info.id, get_double(keys.numeric[i], slot.d));
            break;
        default:
            OutputDebugStringA("load brush error");
            break;
        }
    }
    for (std::size_t i = 0; i < manager.string_params.size(); ++i) {
        const int id = manager.string_params[i].id;
        // Curves are stored from bp_curve_size on: that id is curve 0, the next id curve 1. A
        // string parameter must therefore have an id within the curve range.
        read_text(found[keys.strings[i]], brush.curves[static_cast<std::size_t>(id - bp_curve_size)]);
    }
    read_text(found[keys.tool], brush.tool);
    read_text(found[keys.layer], brush.layer);
    read_text(found[keys.color], brush.color);
    read_text(found[keys.name], brush.name);
    brush.size = clamp_brush_param(bp_size, get_double(keys.size, brush.size));
    read_text(found[keys.blend_mode], brush.blend_mode);
    brush.pressure_target = static_cast<std::uint32_t>(clamped_int(
        bp_pressure_target, get_int(keys.pressure_target, static_cast<int>(brush.pressure_target))));
    // Limited while still a wide number and cut to a byte afterwards. The other way round, 300
    // would wrap to 44 and could pass as a proper value.
    brush.antialias =
        static_cast<std::uint8_t>(clamped_int(bp_antialias, get_int(keys.antialias, brush.antialias)));
    brush.mix_mode = static_cast<std::int32_t>(clamped_int(bp_mix_mode, get_int(keys.mix_mode, brush.mix_mode)));
    // Null for a plain brush, whose load ends here with the four name keys looked up but unused.
    if (!custom)
        return;
    read_text(found[keys.bitmap_file], custom->bitmap_file);
    read_text(found[keys.bitmap_folder], custom->bitmap_folder);
    read_text(found[keys.texture_file], custom->texture_file);
    read_text(found[keys.texture_folder], custom->texture_folder);
}

// The way without a manager, and so without a table: each name is asked for by its full key, with
// the brush's present text as the default.
void read_names(c_config_file& file, const AnsiString& prefix, c_custom_brush& brush)
{
    brush.bitmap_file = file.get_string(prefix + ".bitmap_file", brush.bitmap_file);
    brush.bitmap_folder = file.get_string(prefix + ".bitmap_folder", brush.bitmap_folder);
    brush.texture_file = file.get_string(prefix + ".texture_file", brush.texture_file);
    brush.texture_folder = file.get_string(prefix + ".texture_folder", brush.texture_folder);
}

}  // namespace

// Without a manager the brush is left unchanged, apart from a debug line; the registry is needed
// to know which numbered keys exist and how to read them.
void load_brush_params(c_config_file& file, const AnsiString& prefix, c_brush& brush,
                       const bad_number_handler& bad_number)
{
    c_brush_mgr* manager = get_brush_mgr();
    if (!manager) {
        OutputDebugStringA("load brush error");
        return;
    }
    read_entry(file, prefix, brush, nullptr, bad_number, *manager);
}

// The four names depend on no registered parameter, so they are written one by one even when there
// is no manager; the numbers, curves and other texts are then left out.
void save_custom_brush_config(c_config_file& file, const AnsiString& prefix, const c_custom_brush& brush)
{
    c_brush_mgr* manager = get_brush_mgr();
    if (!manager) {
        OutputDebugStringA("save brush error");
        file.set_string(prefix + ".bitmap_file", brush.bitmap_file);
        file.set_string(prefix + ".bitmap_folder", brush.bitmap_folder);
        file.set_string(prefix + ".texture_file", brush.texture_file);
        file.set_string(prefix + ".texture_folder", brush.texture_folder);
        return;
    }
    const entry_keys& keys = keys_of(*manager);
    entry_writer out(keys);
    write_params(out, keys, *manager, brush);
    out.set(keys.bitmap_file, brush.bitmap_file);
    out.set(keys.bitmap_folder, brush.bitmap_folder);
    out.set(keys.texture_file, brush.texture_file);
    out.set(keys.texture_folder, brush.texture_folder);
    out.write(file, prefix, keys);
}

void load_custom_brush_config(c_config_file& file, const AnsiString& prefix, c_custom_brush& brush,
                              const bad_number_handler& bad_number)
{
    c_brush_mgr* manager = get_brush_mgr();
    if (!manager) {
        OutputDebugStringA("load brush error");
        read_names(file, prefix, brush);
        return;
    }
    // The same object is passed twice, once as the plain brush for the shared parameters and once
    // as the custom brush, which switches on the reading of the four names.
    read_entry(file, prefix, brush, &brush, bad_number, *manager);
}

}  // namespace paint
