#include "brush/brush_text_form.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "brush/brush.h"
#include "brush/brush_mgr.h"
#include "brush_test_support.h"
#include "foundation/settings/config_file.h"
#include "foundation/settings/setting_values.h"
#include "platform/core/exception.h"
#include "support/debug_capture.h"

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
    if (info.view == view_double)  // a fraction the 15-digit text form keeps exactly
        return std::round((record->minimum + span * 0.4375) * 64) / 64;
    return record->minimum + (record->maximum - record->minimum > 1 ? 1 + info.id % 3 : (record->default_value > 0 ? 0 : 1));
}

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
    live.size = 19.2195434088947;
    live.set_blend_mode("乗算", false);
    live.set_mix_mode(3, false);
    live.pressure_target = 2;
    live.antialias = 0;
    live.tip = f.manager.tip_sources[1].get();
    live.texture = f.manager.textures[0].get();

    c_custom_brush stored;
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
    load_brush_params(file, "b", brush);
    EXPECT_EQ(brush.uparam(bp_opacity), 77u);
    EXPECT_EQ(brush.blend_mode, "スクリーン");
    EXPECT_EQ(brush.kernel, dab_kernel_id::dab_normal);  // callers re-pick it
    EXPECT_EQ(brush.name, "named");
}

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

}  // namespace
}  // namespace paint
