/*
 * Holds the presentation data of the brush parameters in one static table and answers queries
 * about it by id. Lookups go through an index with a fallback row, so an unknown id gets harmless
 * defaults instead of failing. Whether a control is usable depends on the brush as well: the row
 * names a rule, and is_brush_param_enabled tests it against the brush's fields or other
 * parameters. Writing a value takes a separate path, in which the size is treated differently from
 * the other ids.
 */
#include "panels/brush_param_info.h"

#include <array>
#include <numbers>

#include "app/accessors.h"
#include "brush/kernels/dab_kernel_table.h"
#include "foundation/app_globals.h"
#include "foundation/settings/setting_values.h"
#include "ui/gdi_utils.h"
#include "views/canvas_view.h"

namespace paint {

namespace {

// When a parameter's control is usable.
enum class enabled_rule : std::uint8_t {
    // Each rule needs its own case in is_brush_param_enabled; without one the control counts as
    // enabled.
    always,
    has_texture,
    rotation_on,     // rotation mode (25) is not 0
    pressure_size,   // the pressure target has the size bit
    pressure_opacity,
    correct_on,      // parameter 34 is not 0
    mix_a2_on,       // parameter 50 is not 0
    supplement_on,   // parameter 41 is not 0
    border_mode,     // the dab kernel is the border kernel
};

// Both markers are negative so that they cannot collide with a real maximum. They are resolved at
// each query, so a changed size setting takes effect without rebuilding the table.
constexpr double max_size_marker = -1;  // stands for the maximum-brush-size setting
constexpr double raw_max_marker = -2;   // display maximum equal to the raw maximum

// Rows are filled by position, so one that needs a rule must also spell out the display maximum,
// decimal flag and colour before it. A row with captions only, such as 11, gets 0 to 256, shown as
// 256 at its maximum, and is always enabled.
struct param_row {
    int id;
    const char* english;
    const char* japanese;
    double min = 0;
    double max = 256;
    double display_max = raw_max_marker;
    bool decimal = true;
    brush_param_rgb color = {180, 180, 255};
    enabled_rule rule = enabled_rule::always;
};

constexpr brush_param_rgb angle_colour = {240, 180, 120};
constexpr double pi = std::numbers::pi;

using R = enabled_rule;
// Ids have to be unique and lie between 0 and 255, because row_of uses them unchecked as positions
// in a 256-entry array. Of two rows with the same id, the later would win.
const param_row rows[] = {
    {1, "size", "ｻｲｽﾞ", 0.5, max_size_marker, max_size_marker},
    {2, "opacity", "濃度", 0, 256, 100, true, {220, 180, 180}},
    {3, "spacing", "間隔", 0.7, 512, 200, true, {180, 220, 180}},
    {4, "mix", "混色", 0, 256, 100, true, {120, 230, 230}},
    {5, "supplement", "補充", 0, 256, 100, true, {120, 230, 120}},
    {6, "texture", "ﾃｸｽﾁｬ", 0, 256, 100, true, {180, 180, 255}, R::has_texture},
    {11, "aa", "aa"},
    {12, "曲線補間", "曲線補間"},
    {13, "mix s", "混色 S", 0, 256, 100, true, {150, 240, 240}},
    {14, "supplement s", "補充 S", 0, 256, 100, true, {120, 240, 120}},
    {15, "mix_mode", "混色モード"},
    {16, "correct", "補正", 1, 15, 15},
    {17, "blur", "ぼかし"},
    {18, "blur", "ぼかし", 0, 256, 100},
    {21, "", "", 0, 256, raw_max_marker, true, {180, 180, 255}, R::has_texture},
    {23, "ｽﾌﾟﾚｰ", "ｽﾌﾟﾚｰ"},
    {24, "jitter", "ｼﾞｯﾀｰ", 0, 50, 50},
    {25, "rot mode", "回転モード"},
    {26, "rand min size", "ﾗﾝﾀﾞﾑ 最小ｻｲｽﾞ", 0, 100, 100},
    {27, "rot R", "回転 ﾗﾝﾀﾞﾑ", 0, 360, 360, false, angle_colour, R::rotation_on},
    {28, "min size", "最小ｻｲｽﾞ", 0, 100, 100, true, {180, 180, 255}, R::pressure_size},
    {29, "min opacity", "最小濃度", 0, 100, 100, true, {180, 180, 255}, R::pressure_opacity},
    {30, "T 反転", "T 反転", 0, 256, raw_max_marker, true, {180, 180, 255}, R::has_texture},
    {31, "rot", "回転", 0, 360, 360, false, angle_colour, R::rotation_on},
    {32, "rot P", "回転 ﾎﾟｲﾝﾄ", 0, 360, 360, false, angle_colour, R::rotation_on},
    {33, "brush circle", "ﾌﾞﾗｼ円"},
    {34, "フボ式補正", "フボ式補正"},
    {35, "lattice", "格子 間隔", 0, 100, 100},
    {36, "格子 吸着", "格子 吸着", 0, 1, 100},
    {37, "border", "境界 幅", 1, 100, 100, true, {180, 180, 255}, R::border_mode},
    {38, "border", "境界 濃度", 0, 256, 100, true, {180, 180, 255}, R::border_mode},
    {39, "prs jitter", "筆圧 ジッター"},
    {40, "prs lattice", "筆圧 格子"},
    {41, "prs supplement", "筆圧 補充"},
    {42, "prs spacing", "筆圧 間隔"},
    {43, "prs border width", "筆圧 境界サイズ"},
    {45, "correct strength", "フボ補正強度", 0, 8, 8, true, {180, 180, 255}, R::correct_on},
    {48, "ps opacity", "ps 不透明度", 0, 256, 100},
    {49, "mix a1", "混α1", 0, 256, raw_max_marker, true, {180, 180, 255}, R::mix_a2_on},
    {50, "mix a2", "混α2", 0, 1024},
    {51, "erase", "消去", 0, 256},
    {52, "mix layer", "混色 ﾚｲﾔｰ", 0, 256, 100, true, {160, 250, 250}},
    {53, "jitter h", "ｼﾞｯﾀｰ H"},
    {54, "jitter s", "ｼﾞｯﾀｰ S"},
    {55, "jitter v", "ｼﾞｯﾀｰ V"},
    {56, "rot sin", "回転 sin", 0, pi, pi},
    {57, "rot sin amp", "回転 sin 振幅", 0, 10, 10},
    {58, "rot cos", "回転 cos", 0, pi, pi},
    {59, "rot cos amp", "回転 cos 振幅", 0, 10, 10},
    {98, "prs opacity", "筆圧 濃度"},
    {99, "prs size", "筆圧 サイズ"},
    {201, "prs curve size", "筆圧曲線 サイズ", 0, 256, raw_max_marker, true, {180, 180, 255}, R::pressure_size},
    {202, "prs curve opacity", "筆圧曲線 濃度", 0, 256, raw_max_marker, true, {180, 180, 255}, R::pressure_opacity},
    {203, "prs curve supplement", "筆圧曲線 補充", 0, 256, raw_max_marker, true, {180, 180, 255}, R::supplement_on},
    {204, "prs curve supplement back", "筆圧曲線 補充 背景色"},
    {205, "prs curve erase", "筆圧曲線 消去"},
};

// Ids without a row take the defaults of a row with no caption.
const param_row& row_of(int id)
{
    // Both statics are built on the first call and live until the program ends, so the returned
    // reference stays valid.
    static const param_row fallback{0, "", ""};
    static const std::array<const param_row*, 256> index = [] {
        std::array<const param_row*, 256> table{};
        for (const param_row& row : rows)
            table[std::size_t(row.id)] = &row;
        return table;
    }();
    // The range test comes first and guards the array access: -1 and 300 get the fallback, as does
    // an id in range whose slot is null, such as 7.
    return id >= 0 && id < 256 && index[std::size_t(id)] ? *index[std::size_t(id)] : fallback;
}

// Only the size marker is replaced here. raw_max_marker would pass through as -2, so
// get_brush_param_display_max deals with it beforehand.
double resolve(double value)
{
    return value == max_size_marker ? max_brush_size : value;
}

int int_param(const c_brush* brush, int id)
{
    c_brush_mgr* manager = get_brush_mgr();
    // The cast drops the fraction, so a value of 0.5 counts as 0, and a rule that tests for "not
    // 0" treats it as off. Without a manager the result is also 0.
    return manager ? static_cast<int>(manager->get_param(brush, static_cast<std::int16_t>(id))) : 0;
}

}  // namespace

AnsiString get_brush_param_name(int id)
{
    const param_row& row = row_of(id);
    return english_ui_flag ? row.english : row.japanese;
}

double get_brush_param_min(int id) { return row_of(id).min; }

double get_brush_param_max(int id) { return resolve(row_of(id).max); }

double get_brush_param_display_max(int id)
{
    const param_row& row = row_of(id);
    // Three cases arise: texture (6) gives its own 100, id 30 has the raw marker and gives its
    // maximum of 256, and the size (1) gives the maximum-brush-size setting.
    return row.display_max == raw_max_marker ? resolve(row.max) : resolve(row.display_max);
}

bool brush_param_shows_decimal(int id) { return row_of(id).decimal; }

brush_param_rgb get_brush_param_color(int id) { return row_of(id).color; }

int get_brush_param_color_rgb(int id)
{
    const brush_param_rgb c = get_brush_param_color(id);
    // Red is the lowest byte. The default colour {180, 180, 255} gives 180 + 46080 + 16711680 =
    // 16757940.
    return c.r + c.g * 256 + c.b * 65536;
}

bool is_brush_param_enabled(const c_brush* brush, int id)
{
    if (!brush)
        return true;
    switch (row_of(id).rule) {
    case R::always: return true;
    case R::has_texture: return brush->texture != nullptr;
    case R::rotation_on: return int_param(brush, bp_rotation_mode) != 0;
    // The target is a set of bits, so a brush whose pressure drives both size and opacity enables
    // the controls of both rules.
    case R::pressure_size: return (brush->pressure_target & pressure_size_bit) != 0;
    case R::pressure_opacity: return (brush->pressure_target & pressure_opacity_bit) != 0;
    case R::correct_on: return int_param(brush, bp_fubo_correct) != 0;
    case R::mix_a2_on: return int_param(brush, bp_mix_a2) != 0;
    case R::supplement_on: return int_param(brush, bp_pressure_supplement) != 0;
    case R::border_mode: {
        // The kernel is looked up by name once, at the first query of this rule, and the id is
        // kept from then on. The name has to match the kernel table's entry exactly.
        static const dab_kernel_id border = dab_kernel_for_name("境界");
        return brush->kernel == border;
    }
    }
    // Every current rule returns inside the switch; this line covers a value without a case.
    return true;
}

void set_brush_param(int id, double value, bool dragging)
{
    c_brush_mgr* manager = get_brush_mgr();
    c_brush* brush = manager ? manager->current_brush() : nullptr;
    if (!brush)
        return;
    // Other ids end here, and the dragging flag has no effect on them.
    if (id != bp_size) {
        manager->set_param(brush, static_cast<std::int16_t>(id), value);
        return;
    }
    brush->set_size(value, true);
    // The circle is given the brush's size as it stands after set_size, not the requested value,
    // so this must follow that call. Without an active view the size is still changed.
    if (CanvasView* view = active_canvas_view())
        CanvasView::show_brush_size_indicator(view, brush->size, dragging);
}

void refresh_brush_param_enabled(TControl* control, int id)
{
    // With no current brush the rule test gets null and answers true, so the control is enabled.
    sgui::set_control_enabled(control, is_brush_param_enabled(get_current_brush(), id));
}

}  // namespace paint
