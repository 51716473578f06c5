// The dab kernels by identity, and the lookup from a blend-mode name (and the
// brush's mix mode) to the kernel that draws its dabs.
//
// A brush keeps the identity of its kernel; the brush types and the fills
// compare identities (the border kernel triggers the inner dab, multiply and
// screen fall back to normal below full stroke opacity), and the row code
// runs the kernel that an identity names.
#pragma once

#include <cstdint>

#include "platform/core/ansi_string.h"

namespace paint {

enum class dab_kernel_id : std::uint8_t {
    // Kernels a blend-mode name can select.
    dab_normal,
    dab_multiply,
    dab_screen,
    dab_linear_burn,
    dab_darken,
    dab_lighten,
    dab_difference,
    dab_linear_light,
    dab_add,
    dab_overlay,
    dab_hard_light,
    dab_pin_light,
    dab_hsv,
    dab_flat,
    dab_border,
    dab_none,
    dab_erase,
    dab_alpha_add,
    // The wet kernels of mix mode 5.
    dab_wet_normal,
    dab_wet_multiply,
    dab_wet_screen,
    // Kernels the brush types chain after the main one.
    dab_inner_coverage,
    dab_selection_add,
    dab_selection_subtract,
    dab_stroke_tag,
    dab_line_erase,
    dab_alpha_average,
    dab_pressure_erase,
};

// The kernel of a blend-mode name (Japanese or English, compared byte for
// byte); names the table does not know draw as normal.
dab_kernel_id dab_kernel_for_name(const AnsiString& name);

// The kernel of a blend-mode name under a mix mode: mix mode 5 maps the name
// to one of the three wet kernels, every other mode to dab_kernel_for_name.
dab_kernel_id dab_kernel_for_mode(const AnsiString& name, int mix_mode);

}  // namespace paint
