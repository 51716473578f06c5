/*
 * Checks that a blend name and a mix mode lead to the expected dab kernel id. Both tests walk a
 * table of names with their expected ids and pass each name to dab_kernel_for_name or
 * dab_kernel_for_mode. Together they pin two rules: an unknown name falls back to the normal
 * kernel, and mix mode 5 swaps in the wet kernels.
 */
#include "brush/kernels/dab_kernel_table.h"

#include <gtest/gtest.h>

namespace paint {
namespace {

using k = dab_kernel_id;

// A name has to match exactly, letter case and trailing spaces included: "Normal" and "multiply "
// miss the table and come back as dab_normal. Several spellings may share one kernel.
TEST(DabKernelTable, EveryNameFindsItsKernel)
{
    struct name_case {
        const char* name;
        dab_kernel_id kernel;
    };
    const name_case cases[] = {
        {"通常", k::dab_normal},
        {"normal", k::dab_normal},
        {"乗算", k::dab_multiply},
        {"multiply", k::dab_multiply},
        {"multi", k::dab_multiply},
        {"スクリーン", k::dab_screen},
        {"screen", k::dab_screen},
        {"焼き込み(リニア)", k::dab_linear_burn},
        {"linear burn", k::dab_linear_burn},
        {"darken", k::dab_darken},
        {"lighten", k::dab_lighten},
        {"diff", k::dab_difference},
        {"linearlight", k::dab_linear_light},
        {"add", k::dab_add},
        {"overlay", k::dab_overlay},
        {"hardlight", k::dab_hard_light},
        {"pinlight", k::dab_pin_light},
        {"hsv", k::dab_hsv},
        {"ベタ", k::dab_flat},
        {"beta", k::dab_flat},
        {"境界", k::dab_border},
        {"border", k::dab_border},
        {"none", k::dab_none},
        {"なし", k::dab_none},
        {"加算", k::dab_add},
        {"erase", k::dab_erase},
        {"消去", k::dab_erase},
        {"α加算", k::dab_alpha_add},
        {"add α", k::dab_alpha_add},
        {"オーバーレイ", k::dab_overlay},
        {"ハードライト", k::dab_hard_light},
        {"リニアライト", k::dab_linear_light},
        {"ピンライト", k::dab_pin_light},
        {"比較(暗)", k::dab_darken},
        {"比較(明)", k::dab_lighten},
        {"差の絶対値", k::dab_difference},
        // Unknown names, including other spellings, draw as normal.
        {"Normal", k::dab_normal},
        {"", k::dab_normal},
        {"multiply ", k::dab_normal},
        {"dissolve", k::dab_normal},
    };
    for (const name_case& c : cases) {
        EXPECT_EQ(dab_kernel_for_name(c.name), c.kernel) << c.name;
        // Every mix mode but 5 uses the same table.
        for (int mode : {1, 2, 3, 4, 6, 0, -1})
            EXPECT_EQ(dab_kernel_for_mode(c.name, mode), c.kernel) << c.name << " " << mode;
    }
}

// Multiply and screen have wet kernels of their own, under each of their spellings; the other
// names tried here, such as hsv, share dab_wet_normal.
TEST(DabKernelTable, MixModeFive_PicksTheWetKernels)
{
    struct wet_case {
        const char* name;
        dab_kernel_id kernel;
    };
    const wet_case cases[] = {
        {"通常", k::dab_wet_normal},     {"normal", k::dab_wet_normal},   {"乗算", k::dab_wet_multiply},
        {"multiply", k::dab_wet_multiply}, {"multi", k::dab_wet_multiply}, {"スクリーン", k::dab_wet_screen},
        {"screen", k::dab_wet_screen},   {"ベタ", k::dab_wet_normal},     {"hsv", k::dab_wet_normal},
        {"境界", k::dab_wet_normal},
    };
    for (const wet_case& c : cases)
        EXPECT_EQ(dab_kernel_for_mode(c.name, 5), c.kernel) << c.name;
    // The same name still gives dab_flat at mix mode 1, so it is the mode that turned it wet
    // above.
    EXPECT_EQ(dab_kernel_for_mode("ベタ", 1), k::dab_flat);
}

}  // namespace
}  // namespace paint
