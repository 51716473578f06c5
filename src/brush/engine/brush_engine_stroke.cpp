// The parts of the stroke interface that set up the stroke state.
#include <algorithm>

#include "brush/brush.h"
#include "brush/brush_mgr.h"
#include "brush/color_mgr.h"
#include "brush/engine/brush_engine.h"
#include "brush/kernels/stroke_tags.h"
#include "foundation/key_state.h"
#include "foundation/settings/setting_values.h"
#include "foundation/tool_kinds.h"

namespace paint {

namespace {

// The fourth value of the stroke colour while painting.
constexpr std::uint16_t stroke_color_alpha = 65025;

}  // namespace

// Sets up the state a stroke paints with. begin_paint records vector strokes through it;
// draw_pen_path passes false for record_vector so that a replay is not recorded again, then puts
// the stroke's own brush and colour over the ones chosen here.
void BrushEngine::prepare_stroke(Pic* picture_arg, void* owner, std::int16_t tool, bool record_vector)
{
    (void)owner;
    first_segment = 1;
    picture = picture_arg;
    if (picture_arg) {
        pic_canvas.attach(picture_arg);
        canvas = &pic_canvas;
    }
    stroke_brush = get_current_brush();
    // Without a brush there is no type either, and the pen methods then return without painting.
    current_type = stroke_brush ? find_brush_type(stroke_brush->iparam(bp_brush_type)) : nullptr;

    if (stroke_brush && stroke_brush->uparam(bp_opacity) != 0) {
        alpha_average.p = stroke_brush->iparam(bp_mix_a1);
        alpha_average.q = stroke_brush->iparam(bp_mix_a2);
    }

    // The new colour is mixed in by supplement S: below 256 the previous
    // stroke's colour lingers.
    rgb16 fore = rgb_to_rgb16(get_select_color_bytes());
    // The cap at 256 keeps 256 - s from wrapping below zero. With s = 64, a fresh channel of 65280
    // over a former 0 gives 65280 * 64 / 256 = 16320.
    std::uint32_t s = stroke_brush ? std::min<std::uint32_t>(stroke_brush->uparam(bp_supplement_s), 256) : 256;
    const std::uint32_t fresh[3] = {fore.b, fore.g, fore.r};
    for (int k = 0; k < 3; ++k)
        stroke_color[k] = static_cast<std::uint16_t>((fresh[k] * s + stroke_color[k] * (256 - s)) / 256);
    stroke_color[3] = stroke_color_alpha;

    color_data.stroke_counter = stroke_counter;
    if (stroke_brush && stroke_brush->mix_mode == mix_mode_fine)
        color_data.begin(*get_stroke_brush(), fore);

    stroke_tagging_flag = use_line_eraser ? 1 : 0;
    // -2 means no line erase has been chosen in this stroke; get_stroke_kernel turns it into -1
    // the first time one is.
    line_erase_target = -2;
    // Tags run from 1 to 254 and then start again at 1, so 0 is never given to a stroke.
    if (++stroke_tag >= 255)
        stroke_tag = 1;

    update_pressure_tables();
    if (current_type) {
        if (record_vector)
            begin_vector_stroke(tool);
        // Comes last, since the type starts from the colour, tables and tag set above.
        current_type->begin_stroke();
    }
}

dab_kernel_id BrushEngine::get_stroke_kernel()
{
    ColorMgr* colours = get_color_mgr();
    // A transparent select colour erases just as the eraser tool does, and either way stroke
    // tagging is switched off.
    if (tool_id == tool_eraser || (colours && colours->transparent)) {
        stroke_tagging_flag = 0;
        if (key_state[key_state_shift] && use_line_eraser) {
            if (line_erase_target == -2)
                line_erase_target = -1;
            return dab_kernel_id::dab_line_erase;
        }
        return dab_kernel_id::dab_erase;
    }
    c_brush* brush = get_stroke_brush();
    if (!brush)
        return dab_kernel_id::dab_normal;
    // Below full stroke opacity, multiply and screen give way to the normal kernel; other kernels
    // stay as the brush has them.
    bool below_full = brush->uparam(bp_stroke_opacity) != 256;
    if (below_full && (brush->kernel == dab_kernel_id::dab_multiply || brush->kernel == dab_kernel_id::dab_screen))
        return dab_kernel_id::dab_normal;
    return brush->kernel;
}

}  // namespace paint
