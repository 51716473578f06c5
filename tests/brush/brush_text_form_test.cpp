/*
 * Checks the text form of a brush, where a numbered parameter has a key made of a prefix, .n and
 * its id, such as b.n2. The first tests send brushes through a configuration file and check keys,
 * clamping, missing keys and bad numbers. The later ones give the same text to the program's load
 * and save and to a plain key-by-key reference, then compare the results as text: parse_lines
 * fills the files, describe prints the brush and entries the file. Loading and saving need the
 * parameter table of the global manager, so one has to be alive.
 */
#include "brush/brush_text_form.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "brush/brush.h"
#include "brush/brush_mgr.h"
#include "brush_test_support.h"
#include "foundation/settings/config_file.h"
#include "foundation/settings/setting_values.h"
#include "platform/core/exception.h"
#include "support/debug_capture.h"
#include "support/file_text.h"

namespace paint {
namespace {

using test_support::manager_fixture;
using codes = std::vector<int>;

// Feeds a brush text to a configuration file item by item, as the paste
// command does: items end at CR, LF or "|".
void parse_text(c_config_file& file, const AnsiString& text)
{
    std::string line;
    for (char c : text.str()) {
        if (c == '\r' || c == '\n' || c == '|') {
            // With CR LF the CR ends the item and the LF finds an empty one, which is skipped.
            if (!line.empty())
                file.parse_line(AnsiString(line));
            line.clear();
        } else {
            line += c;
        }
    }
    if (!line.empty())
        file.parse_line(AnsiString(line));
}

// A value inside id's range that differs from the default.
double sample_value(const c_brush_param_info& info)
{
    const brush_param_record* record = find_brush_param_record(info.id);
    double span = record->maximum - record->minimum;
    // Takes 7/16 of the range and rounds to a 64th: a range of 0 to 10 gives 4.375, which is
    // 280/64.
    if (info.view == view_double)  // a fraction the 15-digit text form keeps exactly
        return std::round((record->minimum + span * 0.4375) * 64) / 64;
    // A range wider than 1 gives the minimum plus 1 to 3, depending on the id; id 2 gives the
    // minimum plus 3. A narrower one gives the minimum when the default is above 0 and the next
    // value otherwise, so a switch that is on gets turned off.
    return record->minimum + (record->maximum - record->minimum > 1 ? 1 + info.id % 3 : (record->default_value > 0 ? 0 : 1));
}

// The path is live brush, custom brush, configuration, display text and back again. Values are set
// on one brush of the manager and end on another, so a value lost on the way shows up as the
// target's own default.
TEST(BrushTextForm, RoundTrip_ThroughTheDisplayTextRestoresEveryParameter)
{
    manager_fixture f;
    f.manager.add_brush_bitmap_source("円", "p", "/");
    f.manager.add_brush_bitmap_source("円", "q", "自然");
    f.manager.add_texture("紙", "t", "/");

    c_brush& live = *f.manager.tool_brushes[tool_brush_selection];
    for (const c_brush_param_info& info : brush_numeric_params())
        f.manager.set_param(&live, info.id, sample_value(info));
    for (int id = 201; id <= 205; ++id)
        live.set_string_param(id, AnsiString("0 0 4096 ") + AnsiString(id * 10));
    // Fifteen significant digits, as many as the text form keeps, so the number read back equals
    // this one exactly.
    live.size = 19.2195434088947;
    live.set_blend_mode("乗算", false);
    live.set_mix_mode(3, false);
    live.pressure_target = 2;
    live.antialias = 0;
    live.tip = f.manager.tip_sources[1].get();
    live.texture = f.manager.textures[0].get();

    c_custom_brush stored;
    // Both tips are called 円, and this folder is what leads the assign to the second one.
    stored.bitmap_folder = "自然";
    stored.store_brush(&live);
    stored.tool = "tool text";
    stored.color = "color text";
    c_config_file out;
    save_custom_brush_config(out, "b", stored);
    AnsiString text = out.to_display_text();
    EXPECT_GT(text.Pos("b.n8=乗算"), 0);

    c_config_file in;
    parse_text(in, text);
    EXPECT_EQ(in.count(), out.count());
    c_custom_brush loaded;
    load_custom_brush_config(in, "b", loaded);

    c_brush& target = *f.manager.current_brush();
    // Setting up the other brush may have left notices, which must not count against the assign.
    f.listener.codes.clear();
    target.assign_from_custom(loaded);
    EXPECT_EQ(f.listener.codes, (codes{999}));

    for (const c_brush_param_info& info : brush_numeric_params())
        EXPECT_EQ(f.manager.get_param(&target, info.id), f.manager.get_param(&live, info.id)) << info.id;
    for (int id : {1, 11, 15, 98, 99})
        EXPECT_EQ(f.manager.get_param(&target, static_cast<std::int16_t>(id)),
                  f.manager.get_param(&live, static_cast<std::int16_t>(id)))
            << id;
    for (int id = 201; id <= 205; ++id)
        EXPECT_EQ(target.get_string_param(id), live.get_string_param(id)) << id;
    EXPECT_EQ(target.blend_mode, "乗算");
    EXPECT_EQ(target.kernel, dab_kernel_id::dab_multiply);
    EXPECT_EQ(target.tip, f.manager.tip_sources[1].get());
    EXPECT_EQ(target.texture, f.manager.textures[0].get());
    // The custom brush carries the free texts and the name; assigning does
    // not copy them.
    EXPECT_EQ(loaded.tool, "tool text");
    EXPECT_EQ(loaded.color, "color text");
    EXPECT_EQ(loaded.bitmap_folder, "自然");
    EXPECT_EQ(loaded.texture_file, "紙");
    EXPECT_EQ(target.tool, "");
}

TEST(BrushTextForm, Save_WritesTheKeysOfThePart)
{
    manager_fixture f;
    c_custom_brush brush;
    brush.slots[bp_opacity].u = 133;
    brush.slots[bp_spacing].d = 19.2195434088947;
    brush.size = 4.06349684895228;
    c_config_file file;
    save_custom_brush_config(file, "b", brush);
    struct key_case {
        const char* key;
        const char* value;
    };
    const key_case cases[] = {
        {"b.n2", "133"},         {"b.n48", "256"},    {"b.n3", "19.2195434088947"}, {"b.n201", ""},
        {"b.n204", "0 0 4096 0"}, {"b.n100", ""},     {"b.n1", "4.06349684895228"}, {"b.n8", "通常"},
        {"b.n10", "1"},          {"b.n11", "1"},      {"b.n15", "1"},               {"b.n25", "0"},
        {"b.bitmap_file", ""},   {"b.bitmap_folder", ""}, {"b.texture_file", ""},  {"b.texture_folder", ""},
        {"b.tool", ""},          {"b.layer", ""},     {"b.color", ""},
    };
    for (const key_case& c : cases) {
        ASSERT_NE(file.find_item(c.key), nullptr) << c.key;
        EXPECT_EQ(file.find_item(c.key)->value, c.value) << c.key;
    }
    // 49 numbered parameters, 5 curves, 3 texts, the name, 5 own fields and
    // the 4 tip and texture names.
    EXPECT_EQ(file.count(), 49 + 5 + 3 + 1 + 5 + 4);
}

TEST(BrushTextForm, Load_ClampsValuesToTheirRange)
{
    manager_fixture f;
    c_config_file file;
    // Values are cut at both ends of their ranges: n2=999 becomes 256 and n3=0 becomes 0.7, while
    // n36=2.5 becomes 1 and n10=12 becomes 3, both pressure bits.
    parse_text(file,
               "b.n1=5000|b.n2=999|b.n3=0|b.n16=-4|b.n25=77|b.n15=9|b.n10=12|b.n11=5|b.n56=100|"
               "b.n50=-3|b.n44=1000|b.n36=2.5\r\nb.n45=9");
    c_custom_brush brush;
    load_custom_brush_config(file, "b", brush);
    EXPECT_EQ(brush.size, max_brush_size);
    EXPECT_EQ(brush.uparam(bp_opacity), 256u);
    EXPECT_EQ(brush.dparam(bp_spacing), 0.7);
    EXPECT_EQ(brush.iparam(bp_correct), 1);
    EXPECT_EQ(brush.iparam(bp_rotation_mode), 4);
    EXPECT_EQ(brush.mix_mode, 5);
    EXPECT_EQ(brush.pressure_target, 3u);
    EXPECT_EQ(brush.antialias, 1);
    EXPECT_DOUBLE_EQ(brush.dparam(bp_rotation_sin), 3.141592653589793);
    EXPECT_EQ(brush.iparam(bp_mix_a2), 0);
    EXPECT_EQ(brush.iparam(bp_correct_quality), 10);
    EXPECT_EQ(brush.dparam(bp_lattice_snap), 1.0);
    EXPECT_EQ(brush.iparam(bp_correct_strength), 8);

    c_config_file tiny;
    tiny.parse_line("b.n1=0.001");
    load_brush_params(tiny, "b", brush);
    EXPECT_EQ(brush.size, 0.1);
}

TEST(BrushTextForm, Load_KeepsCurrentValuesForMissingKeysAndLeavesTheKernel)
{
    manager_fixture f;
    c_brush brush;
    brush.slots[bp_opacity].u = 77;
    brush.name = "kept";
    c_config_file file;
    file.parse_line("b.n8=スクリーン");
    file.parse_line("b.n100=named");
    // Loading fills in the blend text but not the kernel, so the two disagree until a caller
    // re-picks the kernel, as assign_from_custom does in the round trip above.
    load_brush_params(file, "b", brush);
    EXPECT_EQ(brush.uparam(bp_opacity), 77u);
    EXPECT_EQ(brush.blend_mode, "スクリーン");
    EXPECT_EQ(brush.kernel, dab_kernel_id::dab_normal);  // callers re-pick it
    EXPECT_EQ(brush.name, "named");
}

// Without a handler for bad numbers the exception leaves the load. The text is read into a custom
// brush and would be assigned only afterwards, so a failed load does not reach the live brush.
TEST(BrushTextForm, Load_NonNumberRaisesAndTheLiveBrushStays)
{
    manager_fixture f;
    c_config_file file;
    file.parse_line("b.n2=lots");
    c_custom_brush stored;
    EXPECT_THROW(load_custom_brush_config(file, "b", stored), EConvertError);
    EXPECT_EQ(f.manager.current_brush()->uparam(bp_opacity), 32u);
}

TEST(BrushTextForm, WithoutManager_WritesTheErrorAndChangesNothing)
{
    test::debug_capture debug;
    c_brush brush;
    c_config_file file;
    save_brush_params(file, "b", brush);
    EXPECT_EQ(file.count(), 0);
    // The file now holds a good value, so the 32 after the load shows that the load gave up, not
    // that the key was missing.
    file.parse_line("b.n2=5");
    load_brush_params(file, "b", brush);
    EXPECT_EQ(brush.uparam(bp_opacity), 32u);
    c_custom_brush custom;
    brush.assign_from_custom(custom);
    custom.store_brush(&brush);
    EXPECT_TRUE(debug.contains("save brush error"));
    EXPECT_TRUE(debug.contains("load brush error"));
    EXPECT_TRUE(debug.contains("set param error"));
}


// ---- the brush's keys read and written in one walk of the file ----
//
// The reference below reads and writes the keys one at a time, each by its
// whole name, as the program did before it walked the file once per brush;
// the program must read and write exactly what it does.

AnsiString reference_key(const AnsiString& prefix, int id) { return prefix + ".n" + AnsiString(id); }

// Order is part of what is compared: a strict load that raises leaves a half-filled brush, and a
// lenient one lists its bad keys in the order it met them. Moving one of these reads can make the
// comparison fail although the values are right.
void reference_load(c_config_file& file, const AnsiString& prefix, c_custom_brush& brush,
                    const bad_number_handler& bad_number)
{
    // Reads one number through the given getter, int or double, and returns the type of the
    // fallback. With no handler the conversion error passes to the caller; with one, the key is
    // reported and the fallback, the brush's present value, is kept.
    auto number = [&](auto read, const AnsiString& key, auto fallback) -> decltype(fallback) {
        if (!bad_number)
            return read(key, fallback);
        try {
            return read(key, fallback);
        } catch (const EConvertError&) {
            bad_number(key);
            return fallback;
        }
    };
    auto get_int = [&](const AnsiString& key, int fallback) {
        return number([&file](const AnsiString& k, int f) { return file.get_int(k, f); }, key, fallback);
    };
    auto get_double = [&](const AnsiString& key, double fallback) {
        return number([&file](const AnsiString& k, double f) { return file.get_double(k, f); }, key, fallback);
    };
    // Integers go through the same clamp as doubles and are held in 64 bits before being narrowed
    // to their field; 999 for id 2 comes back as 256.
    auto clamped = [](int id, int value) { return static_cast<std::int64_t>(clamp_brush_param(id, value)); };
    for (const c_brush_param_info& info : get_brush_mgr()->params) {
        brush_slot& slot = brush.slots[static_cast<std::size_t>(info.id)];
        const AnsiString key = reference_key(prefix, info.id);
        // The fallback passes through the clamp too, so a present value outside the range is
        // brought into it even when the key is missing.
        if (info.view == view_unsigned)
            slot.u = static_cast<std::uint32_t>(clamped(info.id, get_int(key, static_cast<int>(slot.u))));
        else if (info.view == view_signed)
            slot.i = static_cast<std::int32_t>(clamped(info.id, get_int(key, slot.i)));
        else if (info.view == view_double)
            slot.d = clamp_brush_param(info.id, get_double(key, slot.d));
    }
    // The distance of an id from the first curve id is the index into curves, so 201 goes to 0 and
    // 205 to 4.
    for (const c_brush_param_info_s& info : get_brush_mgr()->string_params)
        brush.curves[static_cast<std::size_t>(info.id - bp_curve_size)] =
            file.get_string(reference_key(prefix, info.id), brush.get_string_param(info.id));
    brush.tool = file.get_string(prefix + ".tool", brush.tool);
    brush.layer = file.get_string(prefix + ".layer", brush.layer);
    brush.color = file.get_string(prefix + ".color", brush.color);
    brush.name = file.get_string(reference_key(prefix, bp_name), brush.name);
    brush.size = clamp_brush_param(bp_size, get_double(reference_key(prefix, bp_size), brush.size));
    brush.blend_mode = file.get_string(reference_key(prefix, bp_blend_mode), brush.blend_mode);
    brush.pressure_target = static_cast<std::uint32_t>(clamped(
        bp_pressure_target, get_int(reference_key(prefix, bp_pressure_target), static_cast<int>(brush.pressure_target))));
    brush.antialias =
        static_cast<std::uint8_t>(clamped(bp_antialias, get_int(reference_key(prefix, bp_antialias), brush.antialias)));
    brush.mix_mode =
        static_cast<std::int32_t>(clamped(bp_mix_mode, get_int(reference_key(prefix, bp_mix_mode), brush.mix_mode)));
    brush.bitmap_file = file.get_string(prefix + ".bitmap_file", brush.bitmap_file);
    brush.bitmap_folder = file.get_string(prefix + ".bitmap_folder", brush.bitmap_folder);
    brush.texture_file = file.get_string(prefix + ".texture_file", brush.texture_file);
    brush.texture_folder = file.get_string(prefix + ".texture_folder", brush.texture_folder);
}

void reference_save(c_config_file& file, const AnsiString& prefix, const c_custom_brush& brush)
{
    // Keep these writes in the order of the program's save: entries lists items as the file holds
    // them, and a swapped pair could show as a difference.
    for (const c_brush_param_info& info : get_brush_mgr()->params) {
        const brush_slot& slot = brush.slots[static_cast<std::size_t>(info.id)];
        const AnsiString key = reference_key(prefix, info.id);
        if (info.view == view_unsigned)
            file.set_int(key, static_cast<int>(slot.u));
        else if (info.view == view_signed)
            file.set_int(key, slot.i);
        else if (info.view == view_double)
            file.set_double(key, slot.d);
    }
    for (const c_brush_param_info_s& info : get_brush_mgr()->string_params)
        file.set_string(reference_key(prefix, info.id), brush.get_string_param(info.id));
    file.set_string(prefix + ".tool", brush.tool);
    file.set_string(prefix + ".layer", brush.layer);
    file.set_string(prefix + ".color", brush.color);
    file.set_string(reference_key(prefix, bp_name), brush.name);
    file.set_double(reference_key(prefix, bp_size), brush.size);
    file.set_string(reference_key(prefix, bp_blend_mode), brush.blend_mode);
    file.set_int(reference_key(prefix, bp_pressure_target), static_cast<int>(brush.pressure_target));
    file.set_int(reference_key(prefix, bp_antialias), brush.antialias);
    file.set_int(reference_key(prefix, bp_mix_mode), brush.mix_mode);
    file.set_string(prefix + ".bitmap_file", brush.bitmap_file);
    file.set_string(prefix + ".bitmap_folder", brush.bitmap_folder);
    file.set_string(prefix + ".texture_file", brush.texture_file);
    file.set_string(prefix + ".texture_folder", brush.texture_folder);
}

// Everything a stored brush holds, as text.
std::string describe(const c_custom_brush& brush)
{
    std::string out;
    for (const brush_slot& slot : brush.slots) {
        char bytes[64];
        // Prints the three views of a slot, so a write to the wrong view shows. 17 digits tell two
        // different doubles apart, and NaN values can match as text, which they would not as
        // numbers. The longest output, 48 characters, fits the buffer.
        std::snprintf(bytes, sizeof bytes, "%u/%d/%.17g ", slot.u, slot.i, slot.d);
        out += bytes;
    }
    char own[96];
    std::snprintf(own, sizeof own, "\nsize %.17g target %u aa %d mix %d\n", brush.size, brush.pressure_target,
                  brush.antialias, brush.mix_mode);
    out += own;
    // The brackets keep the borders between texts visible: ab followed by an empty text gives
    // [ab][], which differs from [a][b].
    for (const AnsiString* text : {&brush.blend_mode, &brush.name, &brush.tool, &brush.layer, &brush.color,
                                   &brush.curves[0], &brush.curves[1], &brush.curves[2], &brush.curves[3],
                                   &brush.curves[4], &brush.bitmap_file, &brush.bitmap_folder,
                                   &brush.texture_file, &brush.texture_folder})
        out += "[" + text->str() + "]";
    return out;
}

std::string entries(const c_config_file& file)
{
    std::string out;
    // Items are listed in the file's own order, so two files with the same keys in another order
    // count as different.
    for (const auto* item : file.items())
        out += item->key.str() + "=" + item->value.str() + "\n";
    return out;
}

void parse_lines(c_config_file& file, const std::string& text)
{
    std::string line;
    // Only a line feed ends a line here: "|" and CR stay in the line and empty lines reach the
    // parser, unlike in parse_text. The added line feed flushes the last line.
    for (char c : text + "\n") {
        if (c == '\n') {
            file.parse_line(AnsiString(line));
            line.clear();
        } else {
            line += c;
        }
    }
}

// A brush-set file of random entries: keys of the brushes (some missing),
// keys near them that are not theirs, and values in range, out of range,
// not numbers, empty or text.
std::string random_set_text(std::mt19937& random)
{
    // Saving a default brush gives the real key endings without a second list to keep up to date;
    // brush[0].n2 leaves .n2.
    c_config_file keys;
    reference_save(keys, "brush[0]", c_custom_brush());
    std::vector<std::string> suffixes;
    for (const auto* item : keys.items())
        suffixes.push_back(item->key.str().substr(std::strlen("brush[0]")));
    // Behind brush[1] these give keys such as brush[1].n02 and brush[1]0.n2, which a loose
    // comparison of prefix or number could take for real ones.
    for (const char* near : {"", ".", ".n", ".n2x", ".N2", ".n02", ".tool ", ".zz", ".n999", "x.n2", "0.n2"})
        suffixes.push_back(near);
    const char* values[] = {"0", "1", "-1", "7", "256", "99999", "-99999", "2.5", "1e300", "-0", "0x10", "abc",
                            "", " 3", "3 ", "通常", "乗算", "0 0 4096 4096", "12345678901234567890", "nan"};
    // The generator's sequence is fixed by its seed, but the standard leaves the mapping of
    // uniform_int_distribution to the library, so the texts may differ between platforms.
    std::uniform_int_distribution<int> percent(0, 99);
    // Used twice, for the entry and for each of its keys: with 50, about half the entries appear,
    // each with about half its keys. 0 leaves only the two header lines.
    const int fill = percent(random);  // how full the set is
    std::string text = "name=set\ntool=t\n";
    for (int entry = 0; entry < 31; ++entry) {
        if (percent(random) >= fill)
            continue;
        for (const std::string& suffix : suffixes)
            if (percent(random) < fill)
                text += "brush[" + std::to_string(entry) + "]" + suffix + "=" +
                        values[std::size_t(percent(random)) % std::size(values)] + "\n";
    }
    return text;
}

struct read_result {
    std::string brush;
    std::vector<std::string> reported;
    bool raised = false;
};

// Runs one load over a newly parsed file. The name starts as "before", so a missing name key can
// be told from an empty one. The brush is described after an exception too, which compares what
// was filled in up to then.
template <class Load>
read_result read_with(const std::string& text, const AnsiString& prefix, bool lenient, Load load)
{
    c_config_file file;
    parse_lines(file, text);
    read_result result;
    c_custom_brush brush;
    brush.name = "before";
    bad_number_handler report;
    if (lenient)
        report = [&result](const AnsiString& key) { result.reported.push_back(key.str()); };
    try {
        load(file, prefix, brush, report);
    } catch (const EConvertError&) {
        result.raised = true;
    }
    result.brush = describe(brush);
    return result;
}

void expect_same_reads_and_writes(const std::string& text)
{
    // 1 and 10, like 3 and 30, share their leading digit, so a prefix matched without its closing
    // bracket would mix up their keys.
    for (int entry : {0, 1, 3, 10, 29, 30}) {
        const AnsiString prefix = "brush[" + AnsiString(entry) + "]";
        SCOPED_TRACE(prefix.str());
        for (bool lenient : {true, false}) {
            const read_result program = read_with(text, prefix, lenient, load_custom_brush_config);
            const read_result reference = read_with(text, prefix, lenient, reference_load);
            EXPECT_EQ(program.brush, reference.brush);
            EXPECT_EQ(program.reported, reference.reported);
            EXPECT_EQ(program.raised, reference.raised);
        }
        // Written over the same file, and into an empty one.
        c_custom_brush brush;
        c_config_file source;
        parse_lines(source, text);
        load_custom_brush_config(source, prefix, brush, [](const AnsiString&) {});
        brush.name = "名前";
        // A value with more digits than the text form keeps, so the rounding of the written number
        // is compared as well; entry 1 gives 0.4333 with the 3 repeating.
        brush.slots[bp_spacing].d = 0.1 * entry + 1.0 / 3;
        // The first base can hold old keys to be replaced and foreign ones to be left alone; in
        // the empty one each key has to be added.
        for (const std::string& base : {text, std::string()}) {
            c_config_file program, reference;
            parse_lines(program, base);
            parse_lines(reference, base);
            save_custom_brush_config(program, prefix, brush);
            reference_save(reference, prefix, brush);
            EXPECT_EQ(entries(program), entries(reference));
        }
    }
}

TEST(BrushTextForm, OneWalkPerBrush_ReadsAndWritesAsKeyByKeyOnTheFuzzSeeds)
{
    manager_fixture f;
    int files = 0;
    for (const char* target : {"brush_set_panel", "brush_set_roundtrip"})
        for (const auto& seed : std::filesystem::directory_iterator(std::string(FP_FUZZ_SEEDS) + "/" + target)) {
            SCOPED_TRACE(seed.path().string());
            // The program reads a file's lines after decoding them; the seeds
            // are text in either encoding, which the parser takes as bytes.
            expect_same_reads_and_writes(test::read_file(seed.path().string()));
            ++files;
        }
    // Without this an empty seed folder would let the test pass with nothing checked.
    EXPECT_GT(files, 0);
}

TEST(BrushTextForm, OneWalkPerBrush_ReadsAndWritesAsKeyByKeyOnRandomSets)
{
    manager_fixture f;
    // A single generator runs through the rounds, so each round goes on from where the last one
    // stopped, and a failing round is repeated by running from the start.
    std::mt19937 random(61);
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        expect_same_reads_and_writes(random_set_text(random));
    }
}

TEST(BrushTextForm, OneWalkPerBrush_ASetSavedAndReadBackIsTheSameAsKeyByKey)
{
    // Whole files through a brush set: what the program writes byte for
    // byte, and what it reads back.
    manager_fixture f;
    std::mt19937 random(7);
    for (int round = 0; round < 8; ++round) {
        SCOPED_TRACE(round);
        const std::string text = random_set_text(random);
        c_config_file program, reference;
        parse_lines(program, text);
        parse_lines(reference, text);
        // Each entry is saved before the next is read, so the walk has to find its keys in a file
        // that changes on the way.
        for (int entry = 0; entry < brush_set_size; ++entry) {
            const AnsiString prefix = "brush[" + AnsiString(entry) + "]";
            c_custom_brush a, b;
            load_custom_brush_config(program, prefix, a, [](const AnsiString&) {});
            reference_load(reference, prefix, b, [](const AnsiString&) {});
            // Stops at the first difference, since both brushes are written back next and would
            // carry it into the files compared at the end.
            ASSERT_EQ(describe(a), describe(b));
            save_custom_brush_config(program, prefix, a);
            reference_save(reference, prefix, b);
        }
        EXPECT_EQ(program.to_display_text(), reference.to_display_text());
        EXPECT_EQ(entries(program), entries(reference));
    }
}

}  // namespace
}  // namespace paint
