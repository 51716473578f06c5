/*
 * Turns a blend-mode name, together with a mix mode, into the identity of a dab kernel. Two
 * constant tables pair names with identities, one for the ordinary kernels and one for the wet
 * ones, and a shared linear search reads whichever the mix mode selects. The caller of that search
 * supplies the result for a miss, so a lookup has no failure value to check. Nothing here changes
 * state, so calls can come in any order.
 */
#include "brush/kernels/dab_kernel_table.h"

#include <string_view>

#include "brush/params/brush_param_table.h"

namespace paint {

namespace {

struct name_entry {
    // Matched exactly, case included: "Multiply" misses "multiply" and ends at the fallback.
    // Incoming names must use the encoding these literals compile to.
    std::string_view name;
    dab_kernel_id kernel;
};

// Searched in order; the first match wins.
constexpr name_entry kernel_names[] = {
    {"通常", dab_kernel_id::dab_normal},
    {"normal", dab_kernel_id::dab_normal},
    {"乗算", dab_kernel_id::dab_multiply},
    {"multiply", dab_kernel_id::dab_multiply},
    {"multi", dab_kernel_id::dab_multiply},
    {"スクリーン", dab_kernel_id::dab_screen},
    {"screen", dab_kernel_id::dab_screen},
    {"焼き込み(リニア)", dab_kernel_id::dab_linear_burn},
    {"linear burn", dab_kernel_id::dab_linear_burn},
    {"darken", dab_kernel_id::dab_darken},
    {"lighten", dab_kernel_id::dab_lighten},
    {"diff", dab_kernel_id::dab_difference},
    {"linearlight", dab_kernel_id::dab_linear_light},
    {"add", dab_kernel_id::dab_add},
    {"overlay", dab_kernel_id::dab_overlay},
    {"hardlight", dab_kernel_id::dab_hard_light},
    {"pinlight", dab_kernel_id::dab_pin_light},
    {"hsv", dab_kernel_id::dab_hsv},
    {"ベタ", dab_kernel_id::dab_flat},
    {"beta", dab_kernel_id::dab_flat},
    {"境界", dab_kernel_id::dab_border},
    {"border", dab_kernel_id::dab_border},
    {"none", dab_kernel_id::dab_none},
    {"なし", dab_kernel_id::dab_none},
    {"加算", dab_kernel_id::dab_add},
    {"erase", dab_kernel_id::dab_erase},
    {"消去", dab_kernel_id::dab_erase},
    {"α加算", dab_kernel_id::dab_alpha_add},
    {"add α", dab_kernel_id::dab_alpha_add},
    {"オーバーレイ", dab_kernel_id::dab_overlay},
    {"ハードライト", dab_kernel_id::dab_hard_light},
    {"リニアライト", dab_kernel_id::dab_linear_light},
    {"ピンライト", dab_kernel_id::dab_pin_light},
    {"比較(暗)", dab_kernel_id::dab_darken},
    {"比較(明)", dab_kernel_id::dab_lighten},
    {"差の絶対値", dab_kernel_id::dab_difference},
};

// A name missing here is not retried in kernel_names: under mix_mode_fine2 "overlay" gives
// dab_wet_normal, although kernel_names has a row for it.
constexpr name_entry wet_kernel_names[] = {
    {"通常", dab_kernel_id::dab_wet_normal},
    {"normal", dab_kernel_id::dab_wet_normal},
    {"乗算", dab_kernel_id::dab_wet_multiply},
    {"multiply", dab_kernel_id::dab_wet_multiply},
    {"multi", dab_kernel_id::dab_wet_multiply},
    {"スクリーン", dab_kernel_id::dab_wet_screen},
    {"screen", dab_kernel_id::dab_wet_screen},
};

// N is deduced from the array, so tables of different lengths share this loop and a new row needs
// no count updated.
template <std::size_t N>
dab_kernel_id look_up(const name_entry (&table)[N], std::string_view name, dab_kernel_id fallback)
{
    for (const name_entry& entry : table)
        if (entry.name == name)
            return entry.kernel;
    return fallback;
}

}  // namespace

dab_kernel_id dab_kernel_for_name(const AnsiString& name)
{
    return look_up(kernel_names, name.str(), dab_kernel_id::dab_normal);
}

dab_kernel_id dab_kernel_for_mode(const AnsiString& name, int mix_mode)
{
    if (mix_mode == mix_mode_fine2)
        return look_up(wet_kernel_names, name.str(), dab_kernel_id::dab_wet_normal);
    return dab_kernel_for_name(name);
}

}  // namespace paint
