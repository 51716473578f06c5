// The road of one freehand stroke from the canvas view's press, drags and
// release to the brush engine, the vector-mode freehand that fits cubic
// pieces to the track, and the airbrush timer of brush type 2.
#include "brush/brush.h"
#include "brush/brush_mgr.h"
#include "brush/engine/brush_engine.h"
#include "brush/params/brush_param_table.h"
#include "brush/tablet/stroke_stabiliser.h"
#include "foundation/key_state.h"
#include "foundation/settings/setting_values.h"
#include "foundation/tool_kinds.h"
#include "image/document/pic.h"
#include "platform/user/message_queue.h"
#include "tools/airbrush_timer.h"
#include "tools/canvas_ui.h"
#include "tools/conv_vec.h"
#include "tools/ctools.h"
#include "tools/pen_feed.h"
#include "tools/tool_data.h"

namespace paint {

namespace {

constexpr int airbrush_type = 2;
constexpr int mouse_pressure = 4095;

double current_brush_size()
{
    c_brush* brush = get_current_brush();
    return brush ? brush->size : 0.0;
}

}  // namespace

void c_ctools::freehand_down(int x, int y, int)
{
    BrushEngine* engine = get_brush_engine();
    if (!pic || !engine)
        return;
    // A stroke whose release never came (the mouse capture went elsewhere)
    // ends here, with its own undo record, before the new one starts.
    if (view->freehand_active_flag())
        freehand_up(int(view->pic_to_view(last_point.x, last_point.y).x),
                    int(view->pic_to_view(last_point.x, last_point.y).y), 0);
    const Pos2d p = view->view_to_pic(x, y);
    const short tool = short(view->stroke_tool_ref());
    c_last_stroke_end* end = get_last_stroke_end();
    if (!use_line_eraser && key_state[key_state_shift] && end && end->valid) {
        // Shift-click: one straight stroke from where the last one ended.
        pic->begin_command(command_freehand, nullptr);
        engine->begin_paint(pic, view->edit_owner(), tool);
        engine->draw_line(end->x, end->y, end->size, p.x, p.y, current_brush_size());
        engine->end_paint();
        *end = {p.x, p.y, current_brush_size(), 1};
        pic->begin_command(0, nullptr);
        return;
    }
    pic->begin_command(command_freehand, nullptr);
    c_brush* brush = get_current_brush();
    if (brush && brush->iparam(bp_brush_type) == airbrush_type)
        airbrush_timer = std::make_unique<c_airbrush_timer>(this);
    // The stabilised strokes' tails; the plain stabiliser's, drawn once the
    // pen rests, not with the airbrush, whose timer dabs between points.
    if (brush && (brush->iparam(bp_fubo_correct) ||
                  (brush->iparam(bp_correct) > 1 && brush->iparam(bp_brush_type) != airbrush_type)))
        tail_timer = std::make_unique<c_pen_tail_timer>(this);
    c_tablet* tablet = view->get_tablet();
    if (brush)
        tablet->configure(*brush);
    last_pressure = 0;
    reset_pen_feed();
    engine->begin_paint(pic, view->edit_owner(), tool);
    // The moves that came with the press keep their packets for their own
    // feed; begin below drops what was read.
    tablet->read_packets_through(std::uint32_t(GetMessageTime()));
    engine->pen_data1 = std::int32_t(tablet->current.status);
    tablet->begin();
    tablet->in_stroke = 1;
    view->freehand_active_flag() = 1;
    last_point = p;
    engine->pen_down(p.x, p.y, 0, GetMessageTime());
    if (!view->pen_in_proximity_flag()) {
        const POINT o = view->client_origin();
        tablet->add_mouse_point(x + o.x, y + o.y, 0);
    }
    start_pen_feed(tablet->packet_count());
}

void c_ctools::freehand_move(int x, int y, int)
{
    if (!view->freehand_active_flag())
        return;
    c_tablet* tablet = view->get_tablet();
    tablet->read_packets();
    if (!view->pen_in_proximity_flag()) {
        const POINT o = view->client_origin();
        tablet->add_mouse_point(x + o.x, y + o.y, mouse_pressure);
    }
    last_point = view->view_to_pic(x, y);
    view->feed_pen_points();
}

void c_ctools::freehand_merged_point(int x, int y)
{
    if (!view->freehand_active_flag() || view->pen_in_proximity_flag())
        return;
    const POINT o = view->client_origin();
    view->get_tablet()->add_mouse_point(x + o.x, y + o.y, mouse_pressure);
}

void c_ctools::freehand_up(int x, int y, int)
{
    BrushEngine* engine = get_brush_engine();
    if (!view->freehand_active_flag() || !engine)
        return;
    c_tablet* tablet = view->get_tablet();
    tablet->in_stroke = 0;
    tablet->read_packets();
    airbrush_timer.reset();
    tail_timer.reset();
    const Pos2d p = view->view_to_pic(x, y);
    // The last feed draws the stabiliser's remaining points as final.
    engine->stroke_ending = 1;
    if (view->pen_in_proximity_flag()) {
        view->feed_pen_points();
        engine->pen_up(p.x, p.y, 0, tablet->current.time);
    } else {
        const POINT o = view->client_origin();
        tablet->add_mouse_point(x + o.x, y + o.y, mouse_pressure);
        view->feed_pen_points();
        engine->pen_up(p.x, p.y, 0, GetMessageTime());
    }
    tablet->end();
    engine->restore_saved_tiles();
    engine->end_paint();
    view->freehand_active_flag() = 0;
    if (c_last_stroke_end* end = get_last_stroke_end())
        *end = {p.x, p.y, current_brush_size(), 1};
    if (pic)
        pic->begin_command(0, nullptr);
}

void c_ctools::vec_freehand_down(int x, int y, int)
{
    const Pos2d p = view->view_to_pic(x, y);
    c_tablet* tablet = view->get_tablet();
    if (c_brush* brush = get_current_brush()) {
        tablet->level = brush->iparam(bp_correct) - 1;
        tablet->strength = brush->iparam(bp_correct_strength);
    }
    last_pressure = 0;
    tablet->read_packets();
    tablet->begin();
    tablet->in_stroke = 1;
    view->freehand_active_flag() = 1;
    last_point = p;
}

void c_ctools::vec_freehand_move(int x, int y, int)
{
    view->get_tablet()->read_packets();
    if (view->pen_in_proximity_flag()) {
        vec_freehand_feed();
        return;
    }
    const Pos2d p = view->view_to_pic(x, y);
    converter->add_point(p.x, p.y, 4096);
}

void c_ctools::vec_freehand_feed()
{
    if (!view->freehand_active_flag())
        return;
    c_tablet* tablet = view->get_tablet();
    const POINT o = view->client_origin();
    while (tablet->next_packet()) {
        const int pressure = int(tablet->current.pressure);
        if (pressure <= 0)
            continue;
        const Pos2d p = view->view_to_pic(tablet->current.x - o.x, tablet->current.y - o.y);
        converter->add_point(p.x, p.y, pressure);
        last_point = p;
        last_pressure = pressure;
    }
}

void c_ctools::vec_freehand_up(int x, int y, int)
{
    c_tablet* tablet = view->get_tablet();
    tablet->in_stroke = 0;
    tablet->read_packets();
    if (view->pen_in_proximity_flag())
        vec_freehand_feed();
    const Pos2d p = view->view_to_pic(x, y);
    converter->add_point(p.x, p.y, 0);
    tablet->end();
    view->freehand_active_flag() = 0;
    BrushEngine* engine = get_brush_engine();
    // A click without movement leaves one point: nothing to paint, and no
    // empty undo record.
    if (!pic || !engine || converter->points.size() < 2) {
        converter->clear();
        return;
    }
    engine->begin_paint(pic, view->edit_owner(), tool_brush);
    pic->begin_command(command_freehand, nullptr);
    converter->convert();
    // The pieces are painted at full pressure: the brush's size and opacity
    // are what the user set, as for a mouse stroke.
    constexpr double full_pressure = 4096;
    for (const c_cv_bezier* piece : converter->result)
        draw_bezier(engine, piece->x[0] / 256.0, piece->y[0] / 256.0, piece->x[1] / 256.0, piece->y[1] / 256.0,
                    piece->x[2] / 256.0, piece->y[2] / 256.0, piece->x[3] / 256.0, piece->y[3] / 256.0,
                    full_pressure, full_pressure, 0, 0);
    engine->end_paint();
    converter->clear();
    pic->begin_command(0, nullptr);
}

}  // namespace paint
