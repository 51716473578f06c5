/*
 * Keeps the program's brushes, tip and texture sources and brush sets for the life of one manager,
 * and carries changes from tools, panels and files to the listeners. Folder scans fill the source
 * lists first, because the tool brushes take a tip from them and stored brushes name their tips
 * and textures. Tools then switch a raw current pointer among the owned brushes, each switch
 * informing listeners and handing the tip to the engine. Edits by id go through set_param, which
 * writes the brush and sends a notice. Stored forms are read into a temporary brush before the
 * current one is touched, and destruction writes the tool brushes and user sets back.
 */
#include "brush/brush_mgr.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "brush/brush_text_form.h"
#include "brush/engine/brush_engine.h"
#include "foundation/services.h"
#include "foundation/settings/config_file.h"
#include "foundation/settings/setting_values.h"
#include "foundation/streams/file_names.h"
#include "foundation/string_list.h"
#include "foundation/tool_kinds.h"
#include "platform/core/debug_output.h"
#include "platform/core/exception.h"
#include "platform/core/file_functions.h"

namespace paint {

namespace {

c_brush_mgr* the_brush_mgr = nullptr;

// A double truncated toward zero as a 64-bit integer; values beyond its range
// stop at the ends and NaN gives 0, so the casts below are always defined.
std::int64_t truncate(double value)
{
    // NaN has to be caught first, because it compares false with both limits and would reach the
    // cast at the end.
    if (std::isnan(value))
        return 0;
    // The limit lies a little below 2^63, about 9.223e18, so whatever passes both tests fits;
    // casting a double outside the 64-bit range is undefined behaviour.
    if (value >= 9.2e18)
        return std::numeric_limits<std::int64_t>::max();
    if (value <= -9.2e18)
        return std::numeric_limits<std::int64_t>::min();
    // The cast drops the fraction, so 3.9 gives 3 and -3.9 gives -3.
    return static_cast<std::int64_t>(value);
}

// Searches twice, so an exact match of name and folder wins over an earlier entry that shares only
// the name. The second pass lets a brush stored without a folder, or whose image moved to another
// folder, still find its source. The result stays owned by the list.
template <class Source>
Source* find_source(const std::vector<std::unique_ptr<Source>>& sources, const AnsiString& file_name,
                    const AnsiString& folder)
{
    for (const std::unique_ptr<Source>& source : sources)
        if (source->name == file_name && source->folder == folder)
            return source.get();
    for (const std::unique_ptr<Source>& source : sources)
        if (source->name == file_name)
            return source.get();
    return nullptr;
}

// Appends without looking for duplicates; of two entries with the same name and folder,
// find_source returns the one added first, so the order of scanning decides. The folder list takes
// each folder name once, by way of the early return in the loop.
template <class Source>
void add_source(std::vector<std::unique_ptr<Source>>& sources, c_string_list& folders, const AnsiString& file_name,
                const AnsiString& path, const AnsiString& folder)
{
    auto source = std::make_unique<Source>();
    source->name = file_name;
    source->path = path;
    source->folder = folder;
    sources.push_back(std::move(source));
    for (int i = 0; i < folders.count(); ++i)
        if (folders.get_line(i) == folder)
            return;
    folders.add(folder);
}

// The argument must begin with a slash, since nothing is put between it and the program folder.
AnsiString app_path(const char* rest) { return services().app_dir() + rest; }

// The zero belongs to the fixed part and is no padding: index 3 gives brushset03.cfg and index 12
// gives brushset012.cfg.
AnsiString user_set_path(int i) { return app_path("/config/brushset0") + AnsiString(i) + ".cfg"; }

// Lines of a brush text: CR (with a following LF), LF and "|" end a line,
// the last line needs no end, empty lines are skipped. The text is UTF-8, in
// which no byte of a multi-byte character is one of these.
std::vector<AnsiString> brush_text_lines(const std::string& text)
{
    std::vector<AnsiString> lines;
    std::string line;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '\r' || c == '\n' || c == '|') {
            // Steps over the LF of a CR LF pair so that the two count as one line end. For example
            // "x=1", CR, LF, "y=2|z=3" gives the three lines x=1, y=2 and z=3.
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
            if (!line.empty())
                lines.emplace_back(line);
            line.clear();
        } else {
            line += c;
        }
    }
    // Text after the last separator is still waiting here, so a text without a final line end
    // keeps its last line.
    if (!line.empty())
        lines.emplace_back(line);
    return lines;
}

// The current brush stored under "b" in a new file.
std::unique_ptr<c_config_file> stored_current_brush(const c_brush* current)
{
    // A c_custom_brush is needed in between because it holds tip and texture by name, while a live
    // brush only points to them. The key "b" must stay the same as in read_brush_text and
    // load_brush_file.
    c_custom_brush stored;
    stored.store_brush(current);
    auto file = std::make_unique<c_config_file>();
    save_custom_brush_config(*file, "b", stored);
    return file;
}

}  // namespace

// Loads the tip on first use, so scanning a folder full of images does not have to read them. With
// no source, no engine or a tip that is still null after loading, the engine is not called and
// keeps what it had. The engine gets a plain pointer; the source remains the owner.
void hand_tip_to_engine(BrushBitmapSource* source)
{
    if (!source)
        return;
    if (!source->tip)
        source->load_tip();
    if (BrushEngine* engine = get_brush_engine())
        if (source->tip)
            engine->set_tip_source(source->tip.get());
}

c_brush_mgr* get_brush_mgr() { return the_brush_mgr; }

c_brush* get_current_brush() { return the_brush_mgr ? the_brush_mgr->current : nullptr; }

c_brush_mgr::c_brush_mgr()
{
    // The tables are copied into the manager's own vectors, which find_param_info and
    // find_string_param search.
    std::span<const c_brush_param_info> numeric = brush_numeric_params();
    params.assign(numeric.begin(), numeric.end());
    std::span<const c_brush_param_info_s> strings = brush_string_params();
    string_params.assign(strings.begin(), strings.end());
    // A manager made while another is registered works on its own but does not replace it.
    if (!the_brush_mgr)
        the_brush_mgr = this;
}

// An existing tool_brush_file marks a manager that was started; without one nothing is written.
// Both saves must come before the brushes are cleared, since save_tool_brushes reads them and
// their tips.
c_brush_mgr::~c_brush_mgr()
{
    if (tool_brush_file) {
        // Exit must go on when a file cannot be written; say so and carry on.
        try {
            // Each save has its own try block, so a failure with brush.cfg does not keep the brush
            // sets from being written. An exception leaving a destructor would end the program.
            save_tool_brushes();
        } catch (const std::exception& e) {
            OutputDebugStringA((AnsiString("brush.cfg not saved: ") + e.what()).c_str());
        }
        tool_brush_file.reset();
        try {
            save_brush_sets();
        } catch (const std::exception& e) {
            OutputDebugStringA((AnsiString("brush sets not saved: ") + e.what()).c_str());
        }
        services().remove_app_listener(&app_listener);
    }
    // The brushes go while this is still the program's manager.
    tool_brushes.clear();
    // Only the registered manager clears the pointer; a second one going away leaves the first in
    // place.
    if (the_brush_mgr == this)
        the_brush_mgr = nullptr;
}

// The order matters: create_tool_brushes takes the first scanned tip, and load_tool_brushes fills
// brushes that must already exist and names images that must already be listed.
void c_brush_mgr::init()
{
    scan_sources(app_path("/brush_bitmap"), &c_brush_mgr::add_brush_bitmap_source);
    scan_sources(app_path("/texture"), &c_brush_mgr::add_texture);
    create_tool_brushes();
    services().add_app_listener(&app_listener);
    load_brush_sets();
    tool_brush_file = std::make_unique<c_config_file>(900);
    load_tool_brushes();
}

void c_brush_mgr::scan_sources(const AnsiString& folder,
                               void (c_brush_mgr::*add)(const AnsiString&, const AnsiString&, const AnsiString&))
{
    // The name is stored without its extension, so soft.bmp and soft.png in one folder both become
    // "soft". The bmp mask runs first, which makes the bmp the one a search by name finds.
    auto scan = [&](const AnsiString& dir, const AnsiString& folder_name) {
        for (const char* mask : {"/*.bmp", "/*.png"}) {
            c_string_list files;
            find_files(dir + mask, nullptr, &files);
            for (int i = 0; i < files.count(); ++i) {
                AnsiString file = files.get_line(i);
                (this->*add)(ChangeFileExt(file, ""), dir + "/" + file, folder_name);
            }
        }
    };
    // The top folder goes before the sub-folders, so its images come first in the list and win
    // when only the name matches.
    scan(folder, "/");
    c_string_list sub_folders;
    find_files(folder + "/*", &sub_folders, nullptr);
    for (int i = 0; i < sub_folders.count(); ++i)
        scan(folder + "/" + sub_folders.get_line(i), sub_folders.get_line(i));
}

// Appends to tool_brushes, so it is meant to run once per manager. The position in the list is the
// tool_brush_index and also the number in the brush.cfg keys, so reordering would mix up saved
// brushes.
void c_brush_mgr::create_tool_brushes()
{
    BrushBitmapSource* first_tip = tip_sources.empty() ? nullptr : tip_sources[0].get();
    for (int i = 0; i < tool_brush_count; ++i) {
        auto brush = std::make_unique<c_brush>();
        // The eraser starts with its own size and opacity. These lines write a single view of each
        // slot, unlike set_param, which fills all three.
        if (i == tool_brush_eraser) {
            brush->size = 20.0;
            brush->slots[bp_opacity].u = 50;
            brush->slots[bp_fubo_correct].i = 0;
            brush->slots[bp_correct].i = 1;
        }
        brush->tip = first_tip;
        tool_brushes.push_back(std::move(brush));
    }
    // Set directly instead of through set_current_brush, so no tip goes to the engine here. The
    // brushes live on the heap, so the pointer stays good when the vector grows.
    current = tool_brushes[tool_brush_brush].get();
}

void c_brush_mgr::add_listener(c_brush_ui* listener) { listeners.push_back(listener); }

void c_brush_mgr::remove_listener(c_brush_ui* listener) { listeners.remove(listener); }

// current is replaced before the listeners are told, so one that asks for the current brush
// already gets the new one. The old brush passed to them is null when there was none.
void c_brush_mgr::set_current_brush(c_brush* brush, bool notify)
{
    if (!brush || brush == current)
        return;
    c_brush* old_brush = current;
    current = brush;
    if (notify) {
        // A listener may unregister itself while told; walk a copy.
        ptrvector<c_brush_ui> told = listeners;
        for (c_brush_ui* listener : told)
            listener->on_current_brush_changed(brush, old_brush);
    }
    // Done even when notify is false, because the engine needs the new brush's tip either way.
    hand_tip_to_engine(brush->tip);
}

// Called through app_listener whenever the application selects a tool. Choosing the tool whose
// brush is already current has no effect, as set_current_brush returns early.
void c_brush_mgr::select_tool_brush(int tool)
{
    int index;
    switch (tool) {
    case tool_brush:
        index = tool_brush_brush;
        break;
    case tool_eraser:
        index = tool_brush_eraser;
        break;
    case tool_selection_brush:
        index = tool_brush_selection;
        break;
    case tool_selection_eraser:
        index = tool_brush_selection_eraser;
        break;
    default:
        return;
    }
    // The list is empty until create_tool_brushes has run, so the index is checked before use.
    if (index < static_cast<int>(tool_brushes.size()))
        set_current_brush(tool_brushes[static_cast<std::size_t>(index)].get(), true);
}

void c_brush_mgr::notify_param_changed(c_brush* brush, int code)
{
    ptrvector<c_brush_ui> told = listeners;
    for (c_brush_ui* listener : told)
        listener->on_param_changed(brush, code);
}

BrushBitmapSource* c_brush_mgr::find_brush_bitmap(const AnsiString& file_name, const AnsiString& folder) const
{
    return find_source(tip_sources, file_name, folder);
}

c_texture_bitmap* c_brush_mgr::find_texture(const AnsiString& file_name, const AnsiString& folder) const
{
    return find_source(textures, file_name, folder);
}

void c_brush_mgr::add_brush_bitmap_source(const AnsiString& file_name, const AnsiString& path,
                                          const AnsiString& folder)
{
    add_source(tip_sources, tip_folders, file_name, path, folder);
}

void c_brush_mgr::add_texture(const AnsiString& file_name, const AnsiString& path, const AnsiString& folder)
{
    add_source(textures, texture_folders, file_name, path, folder);
}

// A linear search that returns a pointer into params, valid only while that vector is not changed.
// Null means the id is not registered.
const c_brush_param_info* c_brush_mgr::find_param_info(int id) const
{
    for (const c_brush_param_info& info : params)
        if (info.id == id)
            return &info;
    return nullptr;
}

const c_brush_param_info_s* c_brush_mgr::find_string_param(int id) const
{
    for (const c_brush_param_info_s& info : string_params)
        if (info.id == id)
            return &info;
    return nullptr;
}

// Some ids have a field of their own on the brush, which is set first; the common end then stores
// the value in the numbered slot and sends the notice, provided the id is within the slot range. A
// null brush is ignored.
void c_brush_mgr::set_param(c_brush* brush, std::int16_t id, double value)
{
    if (!brush)
        return;
    if (id == bp_size) {
        brush->size = value;
    } else if (id == bp_mix_mode) {
        brush->mix_mode = static_cast<std::int32_t>(static_cast<std::uint32_t>(truncate(value)));
        // The kernel is chosen from blend mode and mix mode together, so it has to be picked again
        // when either changes.
        brush->kernel = dab_kernel_for_mode(brush->blend_mode, brush->mix_mode);
        notify_param_changed(brush, bp_mix_mode);
    } else if (id == bp_antialias) {
        // Tests the value before truncation, so 0.5 switches antialias on.
        brush->antialias = value != 0 ? 1 : 0;
    } else if (id == bp_pressure_size) {
        if (value != 0)
            brush->pressure_target |= pressure_size_bit;
        else
            brush->pressure_target &= ~pressure_size_bit;
    } else if (id == bp_pressure_opacity) {
        if (value != 0)
            brush->pressure_target |= pressure_opacity_bit;
        else
            brush->pressure_target &= ~pressure_opacity_bit;
        // Leaves at once: only the pressure bit changes, with no slot written and no listener
        // told.
        return;
    }
    // 99 is out of the slot range, so it ends here without a notice too.
    if (id < 0 || id >= brush_slot_count)
        return;
    brush_slot& slot = brush->slots[static_cast<std::size_t>(id)];
    // All three views are filled from one value. 2.7 gives d 2.7, u 2 and i 2; -1 gives d -1, u
    // 4294967295 and i -1. Going through 64 bits makes larger values wrap modulo 2^32 instead of
    // being undefined.
    std::int64_t whole = truncate(value);
    slot.d = value;
    slot.u = static_cast<std::uint32_t>(whole);
    slot.i = static_cast<std::int32_t>(slot.u);
    notify_param_changed(brush, id);
}

// Ids with a field of their own are answered from that field, which is right even if code set the
// field directly, as create_tool_brushes does with the eraser size. A null brush gives 0 before
// the id is looked at.
double c_brush_mgr::get_param(const c_brush* brush, std::int16_t id) const
{
    if (!brush)
        return 0;
    switch (id) {
    case bp_size:
        return brush->size;
    case bp_antialias:
        return brush->antialias ? 1.0 : 0.0;
    case bp_mix_mode:
        return brush->mix_mode;
    case bp_pressure_size:
        return (brush->pressure_target & pressure_size_bit) ? 1 : 0;
    case bp_pressure_opacity:
        // Gives 2 rather than 1 when on, so callers should test for non-zero.
        return (brush->pressure_target & pressure_opacity_bit) ? 2 : 0;
    default:
        break;
    }
    const c_brush_param_info* info = find_param_info(id);
    if (!info || info->id < 0 || info->id >= brush_slot_count)
        throw Exception("error", "brush_mgr.unknown_param");
    const brush_slot& slot = brush->slots[static_cast<std::size_t>(id)];
    // The registry's view decides the result: a slot written with -1 reads as -1 when signed and
    // as 4294967295 when unsigned, and 2.7 keeps its fraction only in the double view.
    switch (info->view) {
    case view_double:
        return slot.d;
    case view_signed:
        return slot.i;
    case view_unsigned:
        return slot.u;
    default:
        throw Exception("error", "brush_mgr.unknown_view");
    }
}

void c_brush_mgr::set_string_param(c_brush* brush, int id, const AnsiString& text)
{
    if (!brush)
        return;
    brush->set_string_param(id, text);
    // Sent on each call, without comparing the new text with the old.
    notify_param_changed(brush, id);
}

AnsiString c_brush_mgr::get_string_param(const c_brush* brush, int id) const
{
    return brush ? brush->get_string_param(id) : AnsiString();
}

void c_brush_mgr::load_brush_sets()
{
    // The count comes from the settings, so it is limited to 0 to 100 before it drives the loop.
    const int count = std::clamp(brush_set_count, 0, 100);
    for (int i = 0; i < count; ++i) {
        // The set joins the list before its file is read, so one that fails to load still takes
        // its place and the sets after it keep the index that matches their file number.
        user_sets.push_back(std::make_unique<c_brush_set>());
        c_brush_set* set = user_sets.back().get();
        try {
            set->load(user_set_path(i), true);
        } catch (const std::exception& e) {
            OutputDebugStringA(("brush set " + user_set_path(i) + " not read: " + e.what()).c_str());
        }
    }
    std::vector<AnsiString> samples;
    if (FileExists(app_path("/config/samplebs00.cfg")))
        samples.push_back(app_path("/config/samplebs00.cfg"));
    c_string_list files;
    find_files(app_path("/brush_set/*.cfg"), nullptr, &files);
    for (int i = 0; i < files.count(); ++i)
        samples.push_back(app_path("/brush_set/") + files.get_line(i));
    for (const AnsiString& path : samples) {
        // A file that has vanished since it was listed gets no entry, unlike a user set, which
        // keeps its place.
        if (!FileExists(path))
            continue;
        sample_sets.push_back(std::make_unique<c_brush_set>());
        c_brush_set* set = sample_sets.back().get();
        try {
            set->load(path, true);
        } catch (const std::exception& e) {
            OutputDebugStringA(("brush set " + path + " not read: " + e.what()).c_str());
        }
    }
}

void c_brush_mgr::save_brush_sets()
{
    // File names follow the position in the list, not the file a set came from: a set moved to the
    // front is written to brushset00.cfg.
    for (std::size_t k = 0; k < user_sets.size(); ++k)
        user_sets[k]->save(user_set_path(static_cast<int>(k)));
}

void c_brush_mgr::move_brush_set(c_brush_set* set, c_brush_set* target, int offset)
{
    auto holds = [set](const std::unique_ptr<c_brush_set>& held) { return held.get() == set; };
    auto is_target = [target](const std::unique_ptr<c_brush_set>& held) { return held.get() == target; };
    auto from = std::find_if(user_sets.begin(), user_sets.end(), holds);
    // All checks come before the list is touched. Null pointers and sample sets are not found
    // among the user sets, so they end here.
    if (set == target || from == user_sets.end() ||
        std::find_if(user_sets.begin(), user_sets.end(), is_target) == user_sets.end())
        return;
    // The target's place is looked up after the set left the list.
    std::unique_ptr<c_brush_set> moved = std::move(*from);
    user_sets.erase(from);
    // Erasing shifts the later sets, so an earlier position would be off. With A B C D, moving A
    // after C leaves B C D, finds C at 1, adds 1 and inserts at 2, giving B C A D. Only ownership
    // moves, so pointers to the set stay valid.
    auto at = std::find_if(user_sets.begin(), user_sets.end(), is_target) + offset;
    user_sets.insert(at, std::move(moved));
    ptrvector<c_brush_set_ui> told = brush_set_listeners;
    for (c_brush_set_ui* listener : told)
        listener->on_brush_sets_changed();
}

void c_brush_mgr::move_brush_set_before(c_brush_set* set, c_brush_set* target) { move_brush_set(set, target, 0); }

void c_brush_mgr::move_brush_set_after(c_brush_set* set, c_brush_set* target) { move_brush_set(set, target, 1); }

void c_brush_mgr::load_tool_brushes()
{
    // Lets the method work without init having made the file object.
    if (!tool_brush_file)
        tool_brush_file = std::make_unique<c_config_file>(900);
    tool_brush_file->load(app_path("/config/brush.cfg"));
    for (std::size_t i = 0; i < tool_brushes.size(); ++i)
        load_tool_brush_entry(*tool_brush_file, "brush[" + AnsiString(static_cast<int>(i)) + "]", *tool_brushes[i]);
}

void c_brush_mgr::save_tool_brushes()
{
    if (!tool_brush_file)
        return;
    for (std::size_t i = 0; i < tool_brushes.size(); ++i)
        save_tool_brush_entry(*tool_brush_file, "brush[" + AnsiString(static_cast<int>(i)) + "]", *tool_brushes[i]);
    tool_brush_file->save(app_path("/config/brush.cfg"));
}

void c_brush_mgr::load_tool_brush_entry(c_config_file& file, const AnsiString& prefix, c_brush& brush)
{
    load_brush_params(file, prefix, brush);
    AnsiString bitmap_file = file.get_string(prefix + ".bitmap_file", "");
    AnsiString bitmap_folder = file.get_string(prefix + ".bitmap_folder", "");
    AnsiString texture_file = file.get_string(prefix + ".texture_file", "");
    AnsiString texture_folder = file.get_string(prefix + ".texture_folder", "");
    // An empty name leaves the tip as it is, which after create_tool_brushes is the first scanned
    // one.
    if (!bitmap_file.IsEmpty())
        brush.set_brush_bitmap_by_name(bitmap_file, bitmap_folder, false);
    if (!texture_file.IsEmpty())
        brush.set_texture_by_name(texture_file, texture_folder, false);
    // The two lookups above pass false and this call passes true, so listeners are told once tip
    // and texture are in place.
    brush.set_blend_mode(brush.blend_mode, true);
}

void c_brush_mgr::save_tool_brush_entry(c_config_file& file, const AnsiString& prefix, const c_brush& brush)
{
    save_brush_params(file, prefix, brush);
    // A missing tip or texture is written as an empty name, which load_tool_brush_entry takes as
    // nothing to set.
    file.set_string(prefix + ".bitmap_file", brush.tip ? brush.tip->name : AnsiString());
    file.set_string(prefix + ".texture_file", brush.texture ? brush.texture->name : AnsiString());
}

AnsiString c_brush_mgr::write_brush_text() const { return stored_current_brush(current)->to_display_text(); }

void c_brush_mgr::save_brush_file(const AnsiString& path) const
{
    stored_current_brush(current)->save(path, true);
}

void c_brush_mgr::apply_read_brush(const c_custom_brush& read)
{
    if (!current)
        return;
    // Writes into the existing brush object instead of replacing it, so pointers to it stay valid.
    // If it is a tool brush, save_tool_brushes later stores what was read here.
    current->assign_from_custom(read);
    current->name = read.name;
}

void c_brush_mgr::read_brush_text(const AnsiString& text)
{
    c_config_file file;
    // Since "|" also ends a line, a brush text written on a single line parses like one spread
    // over several.
    file.parse_lines(brush_text_lines(text.str()));
    c_custom_brush read;
    load_custom_brush_config(file, "b", read);
    apply_read_brush(read);
}

void c_brush_mgr::load_brush_file(const AnsiString& path)
{
    c_config_file file;
    // Differs from read_brush_text only in where the keys come from; the file object does its own
    // reading, and the steps after it are the same.
    file.load(path);
    c_custom_brush read;
    load_custom_brush_config(file, "b", read);
    apply_read_brush(read);
}

}  // namespace paint
