/*
 * Collects pen input, painting passes and command ids as a list of items, and plays them back
 * through the brush engine. Points gather in current_stroke, and end_stroke moves the finished
 * stroke into commands, so a stroke takes its place in the list when it ends. A replay runs the
 * items in list order, each making the engine or picture call it stands for.
 */
#include "image/document/anime_logger.h"

#include "image/document/pic.h"
#include "image/vector/brush_engine_base.h"

namespace paint {

namespace {

std::unique_ptr<cac_stroke::c_point> make_point(double x, double y, double pressure, int w)
{
    auto p = std::make_unique<cac_stroke::c_point>();
    p->x = static_cast<float>(x);
    p->y = static_cast<float>(y);
    p->pressure = static_cast<float>(pressure);
    p->w = w;
    return p;
}

}  // namespace

i_anime_logger* recording_logger(const CPicture* picture)
{
    return picture && picture->is_recording() ? picture->recorder.get() : nullptr;
}

void CPicture::replay_recording(CBrushEngine* engine)
{
    if (recorder)
        recorder->replay(this, engine);
}

void cac_stroke::execute(Pic&, CBrushEngine& engine)
{
    const int n = points.size();
    if (n < 3)
        return;
    for (int i = 0; i < n; ++i) {
        const c_point& p = *points[i];
        // Four points give pen_down, pen_move, pen_move, pen_up; the check above means at least
        // one move lies between down and up.
        if (i == 0)
            engine.pen_down(p.x, p.y, p.pressure, p.w);
        else if (i + 1 < n)
            engine.pen_move(p.x, p.y, p.pressure, p.w);
        else
            engine.pen_up(p.x, p.y, p.pressure, p.w);
    }
}

void cac_be_begin_paint::execute(Pic& picture, CBrushEngine& engine) { engine.begin_paint(&picture, nullptr, tool); }

void cac_be_end_paint::execute(Pic&, CBrushEngine& engine) { engine.end_paint(); }

void cac_set_command::execute(Pic& picture, CBrushEngine&) { picture.begin_command(id, nullptr); }

void c_anime_logger::begin_stroke(double x, double y, double, int w)
{
    // A stroke still open is replaced, and its points are lost, since nothing but end_stroke puts
    // a stroke into commands.
    current_stroke = std::make_unique<cac_stroke>();
    current_stroke->points.push_back(make_point(x, y, 0, w));
}

void c_anime_logger::add_point(double x, double y, double pressure, int w)
{
    if (current_stroke)
        current_stroke->points.push_back(make_point(x, y, pressure, w));
}

void c_anime_logger::end_stroke(double x, double y, double, int w)
{
    if (!current_stroke)
        return;
    current_stroke->points.push_back(make_point(x, y, 0, w));
    // The move leaves current_stroke null, so later points and a second end_stroke are ignored
    // until begin_stroke runs again.
    commands.push_back(std::move(current_stroke));
}

void c_anime_logger::begin_paint(std::int16_t tool) { commands.push_back(std::make_unique<cac_be_begin_paint>(tool)); }

void c_anime_logger::end_paint() { commands.push_back(std::make_unique<cac_be_end_paint>()); }

void c_anime_logger::set_command(int id) { commands.push_back(std::make_unique<cac_set_command>(id)); }

void c_anime_logger::replay(CPicture* picture, CBrushEngine* engine)
{
    Pic* pic = dynamic_cast<Pic*>(picture);
    if (!pic || !engine)
        return;
    recording = 0;
    // The destructor sets the flag back even when an item throws; it sets 1, not the value found
    // before.
    struct restore {
        std::uint8_t& flag;
        ~restore() { flag = 1; }
    } again{recording};
    for (c_anime_cmd* item : commands)
        item->execute(*pic, *engine);
}

}  // namespace paint
