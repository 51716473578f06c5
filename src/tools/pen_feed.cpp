#include "tools/pen_feed.h"

#include <algorithm>

#include "brush/brush.h"
#include "brush/brush_mgr.h"
#include "brush/engine/brush_engine.h"
#include "brush/params/brush_param_table.h"
#include "brush/tablet/stroke_stabiliser.h"
#include "foundation/settings/setting_values.h"
#include "tools/canvas_ui.h"

namespace paint {

namespace {

// Shared by every view: one stroke runs at a time.
int stabilised_counter = 0;
int fed_index = 0;

struct feeder {
    CCanvasUI& view;
    BrushEngine* engine;
    POINT origin;
    bool fed = false;

    void feed(const c_packet& p)
    {
        if (p.pressure <= 0)
            return;
        const Pos2d at = view.view_to_pic(p.x - origin.x, p.y - origin.y);
        engine->pen_data1 = std::int32_t(p.status);
        engine->pen_data2 = p.azimuth;
        engine->pen_data3 = p.altitude;
        engine->pen_move(at.x, at.y, p.pressure, p.time);
        fed = true;
    }
    void feed_all(const c_packets& list, int from)
    {
        for (int i = std::max(from, 0); i < list.size(); ++i)
            feed(*list[i]);
    }
};

// The stabiliser's reach in packets: the level, widened when zoomed out,
// less for the brush's better correction qualities, none when the quality
// setting is off.
int stabiliser_radius(const c_tablet& tablet, double zoom, const c_brush* brush)
{
    int r = int(tablet.level / (2 * std::min(1.0, zoom)));
    const int quality = brush ? brush->iparam(bp_correct_quality) : 0;
    if (quality == 10)
        r = 0;
    else if (quality == 5)
        r /= 2;
    if (!correction_quality_enabled)
        r = 0;
    return r;
}

}  // namespace

void reset_pen_feed()
{
    stabilised_counter = 0;
    fed_index = 0;
}

void feed_pen_points(CCanvasUI& view, BrushEngine* engine)
{
    if (!view.freehand_active_flag() || !engine)
        return;
    c_tablet* tablet = view.get_tablet();
    if (!tablet)
        return;
    const c_brush* brush = engine->get_stroke_brush();
    const int r = stabiliser_radius(*tablet, view.get_zoom(), brush);
    feeder f{view, engine, view.client_origin()};
    if (!brush || !brush->iparam(bp_fubo_correct)) {
        while (tablet->next_packet()) {
            c_packet p;
            p.x = tablet->current.x;
            p.y = tablet->current.y;
            p.pressure = double(int(tablet->current.pressure));  // whole pressure levels
            p.time = tablet->current.time;
            p.status = tablet->current.status;
            p.azimuth = tablet->current.azimuth;
            p.altitude = tablet->current.altitude;
            f.feed(p);
        }
    } else if (++stabilised_counter > r || engine->stroke_ending) {
        // Settle what the stabiliser allows; the tentative tail is drawn
        // and taken back at once, so it shows but is redrawn next time.
        stabilised_counter = 0;
        engine->restore_stroke_state();
        engine->restore_saved_tiles();
        tablet->split_stabilized_points();
        f.feed_all(tablet->settled, 0);
        engine->save_stroke_state();
        f.feed_all(tablet->tentative, 0);
        engine->restore_stroke_state();
        fed_index = tablet->packet_count();
    } else {
        tablet->advance_stabilizer();
        engine->save_stroke_state();
        f.feed_all(tablet->packets, fed_index);
        fed_index = tablet->packets.size();
    }
    if (f.fed)
        engine->update_picture();
}

}  // namespace paint
