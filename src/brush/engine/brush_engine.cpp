/*
 * Builds the brush engine with its table of brush types, keeps the pressure tables in step with
 * the stroke brush's curves and splits cubic curves into pieces for the current type. The curve
 * calls here all end in draw_bezier_segment, which hands the piece to current_type or drops it
 * when there is none. The pressure tables start from fallbacks in the constructor and are rebuilt
 * one by one, when a curve text differs from the one last built. Colour passes through
 * stroke_color, which set_color writes and the spans from setup_span_context point at.
 */
#include "brush/engine/brush_engine.h"
#include "brush/engine/vector_stroke_undo.h"

#include <algorithm>
#include <cmath>

#include "brush/brush.h"
#include "brush/brush_mgr.h"
#include "brush/sources/tip_sources.h"
#include "brush/types/bt_letter.h"
#include "brush/types/bt_normal.h"
#include "brush/types/bt_other.h"
#include "brush/types/bt_particle.h"
#include "brush/types/dab_rows.h"
#include "foundation/settings/setting_values.h"
#include "image/vector/pen_points.h"

namespace paint {

namespace {

// The maximum brush size of the settings, read once when the engine is
// built, kept to the setting's range 400 .. 800.
double engine_max_brush_size()
{
    double m = max_brush_size;
    // std::clamp would hand a NaN back unchanged and turn plus infinity into 800; here both give
    // 400.
    if (!std::isfinite(m))
        return 400;
    return std::clamp(m, 400.0, 800.0);
}

// A size of 400 gives 600 and 800 gives 1200. The stamp and the colour buffers are built with the
// same limit, so they agree on the largest dab.
int dab_limit_for(double max_size) { return static_cast<int>(max_size * 1.5); }

pressure_fallback fallback_of(int k)
{
    // Depends on the order of pressure_table_index: a table put in before table_supplement_back
    // would move the border between the two fallbacks.
    return k <= table_supplement ? pressure_fallback::identity : pressure_fallback::zero;
}

Pos2d midpoint(const Pos2d& a, const Pos2d& b) { return Pos2d((a.x + b.x) / 2, (a.y + b.y) / 2); }

BrushEngine* the_engine = nullptr;

}  // namespace

BrushEngine* get_brush_engine() { return the_engine; }

BrushEngine::BrushEngine()
    : tip_factory(engine_max_brush_size()),
      stamp(dab_limit_for(engine_max_brush_size())),
      color_data(dab_limit_for(engine_max_brush_size()))
{
    // The type table in the order painting searches it.
    add_brush_type(new c_bt_normal);
    add_brush_type(new c_bt_p1);
    add_brush_type(new c_bt_p1b);
    add_brush_type(new c_bt_p2);
    add_brush_type(new c_bt_p3);
    add_brush_type(new c_bt_p4);
    add_brush_type(new c_bt_a1);
    add_brush_type(new c_bt_t1);
    add_brush_type(new c_bt_t3);
    add_brush_type(new c_bt_t4);
    add_brush_type(new c_bt_t5);
    add_brush_type(new c_bt_t6);
    add_brush_type(new c_bt_letter);
    add_brush_type(new c_bt_s1);
    init_pressure_tables();
    register_vector_stroke_undo_kinds();
    if (c_brush* brush = get_current_brush())
        if (brush->tip && brush->tip->tip)
            set_tip_source(brush->tip->tip.get());
    // A second engine does not replace the first, and the destructor clears the pointer only for
    // the engine it names.
    if (!the_engine)
        the_engine = this;
}

BrushEngine::~BrushEngine()
{
    if (the_engine == this)
        the_engine = nullptr;
    // The types go first: a type may still hand its tip back to the
    // engine's tip factory as it goes.
    brush_types.clear();
}

c_brush_type* BrushEngine::find_brush_type(int type_id) const
{
    // add_brush_type accepts duplicate ids; the type added first is the one found.
    for (const std::unique_ptr<c_brush_type>& type : brush_types)
        if (type->type_id == type_id)
            return type.get();
    return nullptr;
}

void BrushEngine::add_brush_type(c_brush_type* type)
{
    // Owned before the push, so a throw while the vector grows still frees the type.
    std::unique_ptr<c_brush_type> owned(type);
    owned->engine = this;
    brush_types.push_back(std::move(owned));
}

void BrushEngine::init_pressure_tables()
{
    for (int k = 0; k < pressure_table_count; ++k)
        fill_fallback_table(tables[static_cast<std::size_t>(k)], fallback_of(k));
}

void BrushEngine::update_pressure_tables()
{
    if (!stroke_brush)
        return;
    for (int k = 0; k < pressure_table_count; ++k) {
        auto index = static_cast<std::size_t>(k);
        // The five curve texts must be consecutive parameters in the order of
        // pressure_table_index.
        AnsiString text = stroke_brush->get_string_param(bp_curve_size + k);
        if (text == curve_texts[index])
            continue;
        build_pressure_table(tables[index], text, table_caches[index], fallback_of(k));
        // Stored after the build: if that throws, the old text stays and the next call tries
        // again.
        curve_texts[index] = text;
    }
}

int BrushEngine::pressure_value(int k, double pressure) const
{
    // NaN is caught first because casting it to an index is undefined. A pressure of 1000.9 reads
    // entry 1000, and 4096 is itself an index the table must have.
    double p = std::isnan(pressure) ? 0.0 : std::clamp(pressure, 0.0, 4096.0);
    return tables.at(static_cast<std::size_t>(k))[static_cast<std::size_t>(p)];
}

void BrushEngine::set_tip_source(BrushBitmap* tip)
{
    if (tip)
        tip_factory.current_factory()->set_source(tip);
}

void BrushEngine::set_tip_override(BrushBitmap* tip, int count)
{
    tip_factory.current_factory()->set_override(tip, count);
}

void BrushEngine::set_color(COLORREF colour)
{
    rgb16 c;
    colorref_to_rgb16(c, colour);
    stroke_color[0] = c.b;
    stroke_color[1] = c.g;
    stroke_color[2] = c.r;
}

c_brush* BrushEngine::get_stroke_brush() const { return stroke_brush ? stroke_brush : get_current_brush(); }

void BrushEngine::setup_span_context(dab_span_context& span, const rgb16& colour)
{
    span.coverage = nullptr;
    span.cells = nullptr;
    span.selection = nullptr;
    span.count = 0;
    span.paint_color = colour;
    // A pointer, not a copy: later changes of stroke_color show in the span, and the span must not
    // outlive the engine. Step 0 keeps every pixel on this entry.
    span.color = stroke_color;
    span.color_step = 0;
}

void BrushEngine::draw_bezier_segment(const Pos2d& p0, const Pos2d& c1, const Pos2d& c2, const Pos2d& p3, double pa,
                                      double pb, double ta, double tb)
{
    if (current_type)
        current_type->subdivide_bezier(p0, c1, c2, p3, pa, pb, ta, tb);
}

void BrushEngine::draw_bezier_halves(const Pos2d& p0, const Pos2d& p1, const Pos2d& p2, const Pos2d& p3, double pa,
                                     double pb, double pc)
{
    Pos2d first[4];
    Pos2d second[4];
    split_bezier(p0, p1, p2, p3, first, second);
    // Both halves get pb at the joint, so the pressure does not jump there; each runs over its own
    // time 0 to 1.
    draw_bezier_segment(first[0], first[1], first[2], first[3], pa, pb, 0, 1);
    draw_bezier_segment(second[0], second[1], second[2], second[3], pb, pc, 0, 1);
}

void BrushEngine::draw_bezier_quarters(const Pos2d& p0, const Pos2d& p1, const Pos2d& p2, const Pos2d& p3, double q0,
                                       double q1, double q2, double q3, double q4)
{
    Pos2d first[4];
    Pos2d second[4];
    split_bezier(p0, p1, p2, p3, first, second);
    draw_bezier_halves(first[0], first[1], first[2], first[3], q0, q1, q2);
    draw_bezier_halves(second[0], second[1], second[2], second[3], q2, q3, q4);
}

void split_bezier(const Pos2d& p0, const Pos2d& p1, const Pos2d& p2, const Pos2d& p3, Pos2d* first, Pos2d* second)
{
    // With x values 0, 0, 8, 8 the first midpoints are 0, 4, 8, the next 2 and 6, and the last 4.
    // The halves become 0, 0, 2, 4 and 4, 6, 8, 8, sharing the point m.
    Pos2d p01 = midpoint(p0, p1);
    Pos2d p12 = midpoint(p1, p2);
    Pos2d p23 = midpoint(p2, p3);
    Pos2d p012 = midpoint(p01, p12);
    Pos2d p123 = midpoint(p12, p23);
    Pos2d m = midpoint(p012, p123);
    first[0] = p0;
    first[1] = p01;
    first[2] = p012;
    first[3] = m;
    second[0] = m;
    second[1] = p123;
    second[2] = p23;
    second[3] = p3;
}

void draw_bezier(BrushEngine* engine, double x0, double y0, double c1x, double c1y, double c2x, double c2y,
                 double x3, double y3, double p0, double p1, double t0, double t1)
{
    if (engine)
        engine->draw_bezier_segment(Pos2d(x0, y0), Pos2d(c1x, c1y), Pos2d(c2x, c2y), Pos2d(x3, y3), p0, p1, t0, t1);
}

}  // namespace paint
