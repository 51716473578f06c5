/*
 * Holds the fixed data that describes each brush parameter, and answers lookups by id from it. An
 * index built at compile time turns an id into a position in the table, so a lookup is one bounds
 * test and one array read. Captions, maxima and clamping go through that lookup, with the size's
 * limits taken from elsewhere. Two separate lists give the order in which numeric and string
 * parameters are registered. Everything here is constant, so calls need no set-up and may come in
 * any order.
 */
#include "brush/params/brush_param_table.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <iterator>
#include <cmath>
#include <numbers>

#include "brush/params/brush_limits.h"

namespace paint {

namespace {

constexpr double pi = std::numbers::pi;

// Flags range over 0 .. 1; lists over their first .. last value. The size's
// maximum is the maximum brush size, looked up when it is needed.
constexpr brush_param_record table[] = {
    {1, "size", "ｻｲｽﾞ", view_own, 5.0, 0.5, 400},
    {2, "opacity", "濃度", view_unsigned, 32, 0, 256},
    {3, "spacing", "間隔", view_double, 20.0, 0.7, 512},
    {4, "mix", "混色", view_unsigned, 0, 0, 256},
    {5, "supplement", "補充", view_unsigned, 0, 0, 256},
    {6, "texture", "ﾃｸｽﾁｬ", view_unsigned, 0, 0, 256},
    {7, "", "", view_own, 0, 0, 0},
    {8, "", "", view_own, 0, 0, 0},
    {9, "", "", view_own, 0, 0, 0},
    {10, "", "", view_own, 1, 0, 3},
    {11, "aa", "aa", view_own, 1, 0, 1},
    {12, "曲線補間", "曲線補間", view_signed, 1, 0, 1},
    {13, "mix s", "混色 S", view_unsigned, 0, 0, 256},
    {14, "supplement s", "補充 S", view_unsigned, 256, 0, 256},
    {15, "mix_mode", "混色モード", view_own, 1, 1, 5},
    {16, "correct", "補正", view_signed, 4, 1, 15},
    {17, "blur", "ぼかし", view_signed, 0, 0, 256},
    {18, "blur", "ぼかし", view_signed, 0, 0, 256},
    {21, "", "", view_signed, 1, 0, 2},
    {22, "", "", view_signed, 1, 1, 206},
    {23, "ｽﾌﾟﾚｰ", "ｽﾌﾟﾚｰ", view_signed, 0, 0, 1},
    {24, "jitter", "ｼﾞｯﾀｰ", view_double, 0, 0, 50},
    // Rotation mode: 0 none, 1 and 2 along the stroke, 3 constant, 4 tilt.
    {25, "rot mode", "回転モード", view_signed, 0, 0, 4},
    {26, "rand min size", "ﾗﾝﾀﾞﾑ 最小ｻｲｽﾞ", view_double, 100, 0, 100},
    {27, "rot R", "回転 ﾗﾝﾀﾞﾑ", view_double, 0, 0, 360},
    {28, "min size", "最小ｻｲｽﾞ", view_double, 0, 0, 100},
    {29, "min opacity", "最小濃度", view_double, 0, 0, 100},
    {30, "T 反転", "T 反転", view_signed, 1, 0, 1},
    {31, "rot", "回転", view_double, 0, 0, 360},
    {32, "rot P", "回転 ﾎﾟｲﾝﾄ", view_double, 0, 0, 360},
    {33, "brush circle", "ﾌﾞﾗｼ円", view_signed, 0, 0, 1},
    {34, "フボ式補正", "フボ式補正", view_signed, 1, 0, 1},
    {35, "lattice", "格子 間隔", view_double, 0, 0, 100},
    {36, "格子 吸着", "格子 吸着", view_double, 1.0, 0, 1},
    {37, "border", "境界 幅", view_double, 4.0, 1, 100},
    {38, "border", "境界 濃度", view_signed, 140, 0, 256},
    {39, "prs jitter", "筆圧 ジッター", view_signed, 0, 0, 1},
    {40, "prs lattice", "筆圧 格子", view_signed, 0, 0, 1},
    {41, "prs supplement", "筆圧 補充", view_signed, 0, 0, 1},
    {42, "prs spacing", "筆圧 間隔", view_signed, 0, 0, 1},
    {43, "prs border width", "筆圧 境界サイズ", view_signed, 0, 0, 1},
    // Stabiliser redraw quality: 1 low, 5 middle, 10 high.
    {44, "", "", view_signed, 1, 1, 10},
    {45, "correct strength", "フボ補正強度", view_signed, 4, 0, 8},
    {46, "", "", view_signed, 0, 0, 1},
    {48, "ps opacity", "ps 不透明度", view_unsigned, 256, 0, 256},
    {49, "mix a1", "混α1", view_signed, 0, 0, 256},
    {50, "mix a2", "混α2", view_signed, 0, 0, 1024},
    {51, "erase", "消去", view_signed, 256, 0, 256},
    {52, "mix layer", "混色 ﾚｲﾔｰ", view_unsigned, 0, 0, 256},
    {53, "jitter h", "ｼﾞｯﾀｰ H", view_unsigned, 0, 0, 256},
    {54, "jitter s", "ｼﾞｯﾀｰ S", view_unsigned, 0, 0, 256},
    {55, "jitter v", "ｼﾞｯﾀｰ V", view_unsigned, 0, 0, 256},
    {56, "rot sin", "回転 sin", view_double, 0, 0, pi},
    {57, "rot sin amp", "回転 sin 振幅", view_double, 0, 0, 10},
    {58, "rot cos", "回転 cos", view_double, 0, 0, pi},
    {59, "rot cos amp", "回転 cos 振幅", view_double, 0, 0, 10},
    {98, "prs opacity", "筆圧 濃度", view_own, 0, 0, 1},
    {99, "prs size", "筆圧 サイズ", view_own, 1, 0, 1},
    {100, "", "", view_own, 0, 0, 0},
    {201, "prs curve size", "筆圧曲線 サイズ", view_own, 0, 0, 0},
    {202, "prs curve opacity", "筆圧曲線 濃度", view_own, 0, 0, 0},
    {203, "prs curve supplement", "筆圧曲線 補充", view_own, 0, 0, 0},
    {204, "prs curve supplement back", "筆圧曲線 補充 背景色", view_own, 0, 0, 0},
    {205, "prs curve erase", "筆圧曲線 消去", view_own, 0, 0, 0},
};

// The order is not id order (2, 48, 6, 4 ...), and copies and the text form follow it, so moving
// an entry changes both. Each view repeats the one in the id's table record; a change of view has
// to be made in both places. Ids whose record says view_own do not appear here.
constexpr c_brush_param_info numeric_params[] = {
    {view_unsigned, 2},  {view_unsigned, 48}, {view_unsigned, 6},  {view_unsigned, 4},  {view_unsigned, 13},
    {view_unsigned, 52}, {view_unsigned, 53}, {view_unsigned, 54}, {view_unsigned, 55}, {view_unsigned, 5},
    {view_unsigned, 14}, {view_signed, 49},   {view_signed, 50},   {view_signed, 51},   {view_signed, 18},
    {view_signed, 17},   {view_signed, 16},   {view_signed, 12},   {view_double, 3},    {view_signed, 21},
    {view_signed, 22},   {view_signed, 23},   {view_double, 24},   {view_signed, 25},   {view_double, 31},
    {view_double, 28},   {view_double, 26},   {view_double, 27},   {view_double, 29},   {view_signed, 30},
    {view_signed, 33},   {view_double, 32},   {view_signed, 34},   {view_double, 35},   {view_double, 36},
    {view_double, 37},   {view_signed, 38},   {view_signed, 39},   {view_signed, 40},   {view_signed, 41},
    {view_signed, 42},   {view_signed, 43},   {view_signed, 44},   {view_signed, 45},   {view_signed, 46},
    {view_double, 56},   {view_double, 57},   {view_double, 58},   {view_double, 59},
};

// The name, id 100, has a table record but is not in this list.
constexpr c_brush_param_info_s string_params[] = {{201}, {202}, {203}, {204}, {205}};

// Where each id's record stands in the table (-1: none): a brush reads
// and writes every parameter through its record, thousands of times for
// a brush set.
constexpr int record_index_limit = 256;
// Positions depend on the order of the table's rows and are worked out again at each build, so
// rows can be inserted without touching this.
constexpr auto record_index = [] {
    std::array<std::int16_t, record_index_limit> index{};
    // Position 0 is a real record (the size), so a gap needs a value of its own.
    index.fill(-1);
    // Ids 1 to 18 fill positions 0 to 17, so id 21 gets 18, while 19 and 20 keep -1.
    for (std::size_t i = 0; i < std::size(table); ++i)
        if (index[static_cast<std::size_t>(table[i].id)] < 0)  // the first record of an id, as a search finds
            index[static_cast<std::size_t>(table[i].id)] = static_cast<std::int16_t>(i);
    return index;
}();
// An id of 256 or more needs a larger record_index_limit first.
static_assert(std::all_of(std::begin(table), std::end(table),
                          [](const brush_param_record& r) { return r.id >= 0 && r.id < record_index_limit; }),
              "every parameter id has a place in the index");

}  // namespace

std::span<const brush_param_record> brush_param_table() { return table; }

// The pointer leads into the constant table, so it stays valid for the whole run and the caller
// must not free it.
const brush_param_record* find_brush_param_record(int id)
{
    // Keeps negative and large ids from reading outside the index; all_params_changed (999), for
    // example, ends here.
    if (id < 0 || id >= record_index_limit)
        return nullptr;
    const int at = record_index[static_cast<std::size_t>(id)];
    return at < 0 ? nullptr : &table[at];
}

std::span<const c_brush_param_info> brush_numeric_params() { return numeric_params; }

std::span<const c_brush_param_info_s> brush_string_params() { return string_params; }

// A caption does not identify a parameter: 17 and 18 share both of theirs, and 37 and 38 share the
// English one.
AnsiString brush_param_caption(int id, bool english)
{
    const brush_param_record* record = find_brush_param_record(id);
    if (!record)
        return AnsiString();
    return AnsiString(english ? record->caption_en : record->caption_ja);
}

// A result of 0 does not prove that the id is unknown, since the records of references and texts
// hold 0 too.
double brush_param_maximum(int id)
{
    // Tested before the lookup because the record's 400 is only a fixed figure, while the limit in
    // force is max_brush_size.
    if (id == bp_size)
        return max_brush_size;
    const brush_param_record* record = find_brush_param_record(id);
    return record ? record->maximum : 0;
}

// The order of the tests matters: the record is needed for the default, and NaN has to go before
// any clamp. An opacity of 300 becomes 256 and a jitter of -2 becomes 0.
double clamp_brush_param(int id, double value)
{
    const brush_param_record* record = find_brush_param_record(id);
    // This comes before the NaN test, so NaN for an id without a record is returned as NaN.
    if (!record)
        return value;
    // Comparisons with NaN are false, so std::clamp would hand it back unchanged. A NaN size
    // becomes 5.
    if (std::isnan(value))
        return record->default_value;
    // Neither end comes from the record, whose minimum is 0.5: a size of 0.2 stays 0.2.
    if (id == bp_size)
        return std::clamp(value, min_brush_size, max_brush_size);
    // Without this, a record with the range 0 .. 0 would turn each value into 0.
    if (record->minimum == record->maximum)  // references and texts: no range
        return value;
    // Limits only, without rounding: an opacity of 12.5 stays 12.5 although its view is an
    // integer.
    return std::clamp(value, record->minimum, record->maximum);
}

}  // namespace paint
