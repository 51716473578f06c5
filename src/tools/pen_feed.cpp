#include "tools/pen_feed.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "brush/brush.h"
#include "brush/brush_mgr.h"
#include "brush/engine/brush_engine.h"
#include "brush/params/brush_param_table.h"
#include "brush/tablet/stroke_stabiliser.h"
#include "foundation/settings/setting_values.h"
#include "platform/core/clock.h"
#include "tools/canvas_ui.h"

namespace paint {

namespace {

// Shared by every view: one stroke runs at a time.
int stabilised_counter = 0;
int fed_index = 0;
// The tablet's packet count at the last feed (-1 before the stroke's first
// feed).
int seen_packets = -1;
// The stabilised stroke's tentative tail: whether one is on the picture
// (its tiles held until the next settle), whether points came since it was
// drawn, and when it was last drawn.
bool tail_on_picture = false;
bool tail_stale = false;
std::uint32_t tail_drawn_at = 0;
// How long the last tail took to draw: the next one waits at least twice
// that, so a brush whose tail is slow to draw does not spend the pointer's
// time on tails and fall behind it.
std::uint32_t tail_cost = 0;
// What the last tail took per pixel of the path it laid, in milliseconds.
// A brush lays its dabs along the path, so its length foretells the next
// tail's cost better than its count of points: the stabiliser's newest
// points lie closer together than the older ones a whole tail lays again.
// Timed in microseconds: a tail that goes back to a checkpoint lays a few
// points in about a millisecond, which the millisecond clock reads as
// nothing or two.
double tail_length_cost = 0;
// What the stroke's tails laid whole from the settled end, holding no
// checkpoints, took and the pixels of path they laid, the older tails'
// weight falling by an eighth a tail; a tail of a short path is left out,
// as its dabs' setting up outweighs them, and the cost is reckoned only
// once the tails laid whole_tail_enough_px, as a stroke's first tails also
// set up buffers (the dot gradient's first tails of 20-40 px cost up to
// 0.6 ms a pixel, ten times its later ones). The first such tail is left
// out too: it pays for the first dabs of the stroke's tip (the 128-px round
// tip's first tail of 17 px took 25-64 ms, 1.5-3.5 ms a pixel, and the ones
// after it 0.01-0.04 ms a pixel; Zen 5 at 2.1 GHz).
double whole_tail_ms = 0, whole_tail_px = 0;
bool whole_tail_left_out = false;
constexpr double whole_tail_least_px = 16, whole_tail_enough_px = 100;
double whole_tail_length_cost() { return whole_tail_px >= whole_tail_enough_px ? whole_tail_ms / whole_tail_px : 0; }
// What the tails that held checkpoints or went back to one took, the pixels
// of path they laid past their first point (as the whole tails' leave out
// the way from the settled end) and those of their whole paths, weighted
// as above and reckoned once the whole paths reach whole_tail_enough_px.
// While the tails hold checkpoints none is laid whole, so a wrong estimate
// above would stay for the rest of the stroke (the round tip's first tails,
// its tip set up, read 0.2-0.7 ms a pixel against 0.01-0.04 later on, and
// its tails that held checkpoints took 62-97 ms); these correct it. Such a
// tail lays its path with the checkpoints' copies on top, so when they took
// less than pen_tail_curved_checkpoint_cost a pixel, laying whole costs less
// too: the tails are laid whole again, and the estimate follows what they
// take. Each tail laid whole takes a sixteenth off these, so that
// checkpoints are tried again some tails on.
double held_tail_ms = 0, held_tail_px = 0, held_tail_whole_px = 0;

// Whether a curved stroke's tails hold checkpoints (see draw_tail): always
// at no cost a pixel.
bool curved_tails_hold_checkpoints()
{
    if (pen_tail_curved_checkpoint_cost <= 0)
        return true;
    if (whole_tail_length_cost() < pen_tail_curved_checkpoint_cost)
        return false;
    return held_tail_whole_px < whole_tail_enough_px ||
           held_tail_ms >= pen_tail_curved_checkpoint_cost * held_tail_px;
}

// A point as the brush engine gets it.
struct fed_point {
    double x, y, pressure, time;
    std::int32_t status, azimuth, altitude;
    bool operator==(const fed_point&) const = default;
};

// How a tail's points must match the points a checkpoint holds, strictest
// first: all the very same; the newest near_margin the same and the rest
// near; all near; all moved by a pixel at most.
enum class tail_match { exact, newest_exact, near, moved };

// The points the last tail fed, and whether the state it left is still in
// the brush (taken back before anything else is drawn, or kept when the
// stroke's end lays the same points).
std::vector<fed_point> tail_points;
bool tail_live = false;
bool tail_kept = false;

// The checkpoints tails left in the brush partway along (see draw_tail):
// the points laid from the settled end of the last tail's time on, of which
// checkpoint_settled have settled since (each near the point held), and the
// checkpoints along them, each in a slot of the brush's and at an index into
// the points, the deepest last.
struct held_checkpoint {
    int slot;
    std::size_t at;
};
std::vector<held_checkpoint> checkpoints_held;
std::vector<fed_point> checkpoint_points;
std::size_t checkpoint_settled = 0;
// The strictest rule a tail that goes back to a held checkpoint keeps to:
// the points settled since it was made stand in for its own, which may have
// moved (settled_match). A tail under a stricter rule goes back to none, and
// one that went back under a looser rule is never kept by the release.
tail_match checkpoint_drift = tail_match::exact;
bool tail_drifted = false;
int checkpoint_uses = 0;
int checkpoint_fallbacks = 0;
// Holding checkpoints costs a copy of every tile a tail writes past them,
// which only pays when a later tail goes back to one. A brush whose tails
// find their checkpoints' points moved (or settled) time after time holds
// none for a while: after checkpoint_misses_allowed tails in a row that held
// checkpoints the next tail did not use, the next checkpoint_pause tails
// hold none, a span that doubles (up to checkpoint_pause_most) each time the
// checkpoints tried after it go unused again and falls back to
// checkpoint_pause_least once one is used.
constexpr int checkpoint_misses_allowed = 2;
constexpr int checkpoint_pause_least = 2;
constexpr int checkpoint_pause_most = 32;
int checkpoint_misses = 0;
int checkpoint_pause = checkpoint_pause_least;
int checkpoint_pause_left = 0;
int checkpoint_holding_tails = 0;
// The newest points of a tail are the ones the stabiliser still moves
// from one pointer event to the next; the deepest checkpoint is made this
// many points before the tail's end, and the ones before it a point apart,
// so that a tail whose later points moved further than near_point allows
// goes back to an earlier one rather than laying the whole tail again.
constexpr std::size_t checkpoint_margin = 1;
constexpr std::size_t checkpoints_per_tail = 4;
// A tail's newest points match a checkpoint's only when they are the very
// same: a brush whose earlier tail points stay where they are (the G-pen's
// rows) then shows exactly the stabiliser's points, which the release keeps.
constexpr std::size_t near_margin = 4;
constexpr int checkpoint_slots = c_brush_type::tail_checkpoint_slots;

// Settled points the stroke has not laid yet, in order. While the settled
// points are the very points the held checkpoints were laid with, their
// laying waits: a checkpoint past them holds the pixels and state they give
// (a tail goes back to it), and once the settled points reach one, the
// stroke takes its pixels and state as its own instead of laying the points
// before it (see keep_or_take_back_tail). The points wait no longer than
// that chain of checkpoints holds: anything else lays them first. Each held
// checkpoint is the stroke as it is, then these points, then those of
// checkpoint_points from checkpoint_settled up to its index.
std::vector<fed_point> settled_unlaid;
constexpr std::size_t settled_unlaid_most = 48;
// A settle that finds the chain broken (the points settled moved since the
// checkpoints were laid with them, or more wait than allowed) while tails
// still go back to the checkpoints past them lays the points that waited a
// few at a time: its own, and settled_catch_up more each settle, oldest
// first. Laying them all at once took the G-pen's pointer event 70 ms for
// 23 points (drag_lag, Zen 5 at 2.1 GHz), a screen unchanged for 85 ms; the
// checkpoints stay valid, as each holds the stroke, then the points that
// still wait.
constexpr std::size_t settled_catch_up = 2;
int checkpoint_settles = 0;
// How many waiting settled points the running feed (or the timer's tail)
// laid, and the most one laid in the running (or last) stroke.
int settled_laid_now = 0;
int settled_laid_most = 0;
// The settled points of the settle under way.
std::vector<fed_point> settling;

// The tail this time, before a checkpoint takes some of it.
std::vector<fed_point> tail_wanted;
// Whether the tail on the picture shows checkpoint points the stabiliser
// has moved since (near_point), and when the pen last brought points: a tail
// drawn while the pen rests shows exactly the stabiliser's points, so that
// the release may keep it.
bool tail_near = false;
std::uint32_t points_came_at = 0;
constexpr std::uint32_t pen_rest_ms = 40;

// Whether a tail may show the point a checkpoint holds for a point the
// stabiliser has since moved: the same packet, moved by a quarter of a
// pixel at most and its pressure by at most 4 levels of 4096. The tail is
// taken back before the points settle, which are laid as they are, so this
// is only what the picture shows of the pen's newest stretch for a moment;
// the inking presets' stabiliser moves the points it holds back by 0.05 to
// 0.2 px from one pointer event to the next.
bool near_point(const fed_point& a, const fed_point& b)
{
    constexpr double position = 0.25, pressure = 4;
    return a.time == b.time && a.status == b.status && a.azimuth == b.azimuth && a.altitude == b.altitude &&
           std::fabs(a.x - b.x) <= position && std::fabs(a.y - b.y) <= position &&
           std::fabs(a.pressure - b.pressure) <= pressure;
}

bool same_point(const fed_point& a, const fed_point& b) { return a == b; }

// The loosest match, for a tail that could otherwise only be laid whole at
// a cost the budget does not allow: the same packet, moved by a pixel at
// most (the stabiliser now and then moves a held point by more than near
// allows), its pressure by 16 levels. Like near, only ever shown.
bool moved_point(const fed_point& a, const fed_point& b)
{
    constexpr double position = 1, pressure = 16;
    return a.time == b.time && a.status == b.status && a.azimuth == b.azimuth && a.altitude == b.altitude &&
           std::fabs(a.x - b.x) <= position && std::fabs(a.y - b.y) <= position &&
           std::fabs(a.pressure - b.pressure) <= pressure;
}

// Whether the settled points may stand for the points the checkpoints hold
// there: each the very same, near or moved by a pixel at most; rule is then
// the strictest rule a tail going back to a checkpoint keeps to (settled
// points are older than any of a tail's, so near ones need no more than
// newest_exact).
bool settled_match(const std::vector<fed_point>& settled, const std::vector<fed_point>& held, std::size_t from,
                   tail_match& rule)
{
    if (from + settled.size() > held.size())
        return false;
    rule = tail_match::exact;
    for (std::size_t i = 0; i < settled.size(); ++i) {
        const fed_point& a = settled[i];
        const fed_point& b = held[from + i];
        if (same_point(a, b))
            continue;
        if (near_point(a, b))
            rule = std::max(rule, tail_match::newest_exact);
        else if (moved_point(a, b))
            rule = tail_match::moved;
        else
            return false;
    }
    return true;
}

bool matches(tail_match rule, const std::vector<fed_point>& wanted, std::size_t i, const fed_point& held)
{
    const bool newest = i + near_margin >= wanted.size();
    const bool same = rule == tail_match::exact || (rule == tail_match::newest_exact && newest);
    return (same ? same_point : rule == tail_match::moved ? moved_point : near_point)(wanted[i], held);
}

// Drops the held checkpoints from the index `first` of checkpoints_held on.
void drop_checkpoints_from(BrushEngine* engine, std::size_t first)
{
    for (std::size_t i = first; i < checkpoints_held.size(); ++i)
        engine->drop_tail_checkpoint(checkpoints_held[i].slot);
    checkpoints_held.resize(std::min(first, checkpoints_held.size()));
    if (checkpoints_held.empty()) {
        checkpoint_points.clear();
        checkpoint_settled = 0;
        checkpoint_drift = tail_match::exact;
    }
}

void drop_checkpoints(BrushEngine* engine) { drop_checkpoints_from(engine, 0); }

// A checkpoint at index `at` of the tail's points, in a free slot or the
// shallowest checkpoint's.
void hold_checkpoint(BrushEngine* engine, std::size_t at)
{
    int slot = 0;
    while (slot < checkpoint_slots && std::any_of(checkpoints_held.begin(), checkpoints_held.end(),
                                                  [&](const held_checkpoint& c) { return c.slot == slot; }))
        ++slot;
    if (slot == checkpoint_slots) {
        // While settled points wait, the shallowest checkpoint is the one
        // the stroke takes once they reach it: the next one makes room.
        const std::ptrdiff_t gone = !settled_unlaid.empty() && checkpoints_held.size() > 1 ? 1 : 0;
        slot = checkpoints_held[std::size_t(gone)].slot;
        engine->drop_tail_checkpoint(slot);
        checkpoints_held.erase(checkpoints_held.begin() + gone);
    }
    if (engine->hold_tail_checkpoint(slot))
        checkpoints_held.push_back({slot, at});
}

struct feeder {
    CCanvasUI& view;
    BrushEngine* engine;
    POINT origin;
    bool fed = false;

    // The point the engine gets for a packet; false for a packet off the
    // paper.
    bool point_of(const c_packet& p, fed_point& out) const
    {
        if (p.pressure <= 0)
            return false;
        const Pos2d at = view.view_to_pic(p.x - origin.x, p.y - origin.y);
        out = {at.x, at.y, p.pressure, p.time, std::int32_t(p.status), p.azimuth, p.altitude};
        return true;
    }
    // Points a kept tail has laid already, left out of the feed.
    int skip = 0;
    void feed(const c_packet& p)
    {
        fed_point q;
        if (!point_of(p, q))
            return;
        if (skip > 0) {
            --skip;
            fed = true;
            return;
        }
        feed_point(q);
    }
    void feed_all(const c_packets& list, int from, int end = -1)
    {
        const int stop = end < 0 ? list.size() : std::min(end, list.size());
        for (int i = std::max(from, 0); i < stop; ++i)
            feed(*list[i]);
    }
    // The points the packets give, as feed_all would feed them.
    void points_of(const c_packets& list, int from, int end, std::vector<fed_point>& out) const
    {
        const int stop = end < 0 ? list.size() : std::min(end, list.size());
        for (int i = std::max(from, 0); i < stop; ++i)
            if (fed_point q; point_of(*list[i], q))
                out.push_back(q);
    }
    void feed_point(const fed_point& q)
    {
        engine->pen_data1 = q.status;
        engine->pen_data2 = q.azimuth;
        engine->pen_data3 = q.altitude;
        engine->pen_move(q.x, q.y, q.pressure, q.time);
        fed = true;
    }
    // The settled points that wait, laid on the stroke: all, or the oldest
    // `most`.
    void lay_settled_unlaid(std::size_t most = SIZE_MAX)
    {
        const std::size_t count = std::min(most, settled_unlaid.size());
        for (std::size_t i = 0; i < count; ++i)
            feed_point(settled_unlaid[i]);
        settled_unlaid.erase(settled_unlaid.begin(), settled_unlaid.begin() + std::ptrdiff_t(count));
        // The release lays them with the whole tail again anyway.
        if (!engine->stroke_ending)
            settled_laid_now += int(count);
        settled_laid_most = std::max(settled_laid_most, settled_laid_now);
    }
};

// The length of the path through the points from `from` on (from the one
// before it where there is one), and a pixel for the dab at its start.
double path_length(const std::vector<fed_point>& points, std::size_t from)
{
    double length = 1;
    for (std::size_t i = std::max<std::size_t>(from, 1); i < points.size(); ++i)
        length += std::hypot(points[i].x - points[i - 1].x, points[i].y - points[i - 1].y);
    return length;
}

// A pointer event draws the tail only when twice its last cost has passed,
// so that the pointer's events keep most of the time; the feed's timer runs
// only when no input waits, and draws it once the interval has passed since
// the last one began, rather than leave the screen showing an old tail
// while the program idles.
bool tail_due(bool idle)
{
    const std::uint32_t interval = std::uint32_t(pen_tail_interval_ms);
    const std::uint32_t since = std::uint32_t(timeGetTime() - tail_drawn_at);
    if (idle)
        return tail_stale && since + tail_cost >= interval;
    return tail_stale && since >= std::max(interval, 2 * tail_cost);
}

// The points the stabiliser still holds back, then the packets that came
// since its last split, drawn over the settled stroke and taken back from
// the brush at once; their tiles stay held until the next settle puts them
// back. The state saved covers all a later dab reads, so the finished stroke
// is the same however often this runs.
// The state is put back at once, or, when the brush allows, left in the
// brush until the next points come (see keep_or_take_back_tail).
//
// A tail leaves checkpoints a few points before its end (a curved stroke's
// too when its dabs are costly: its closing curve is drawn past them and
// taken back at once): the stabiliser moves the newest points most from one
// pointer event to the next, so the next tail usually starts with the same
// points up to there, or points moved by a hair (near_point), and goes back
// to the deepest checkpoint whose points it still shows instead of laying
// them again. Going back gives the pixels and state laying the checkpoint's
// points gives. A tail drawn while the pen rests takes a checkpoint only for
// the very same points (tail_match::exact), so that the release may keep
// it; so does one drawn at a pointer event (which may be the stroke's last
// before the release), and the timer's tails between pointer events the
// same newest points, unless that would lay more than
// pen_tail_exact_budget_ms allows at the last tail's cost a pixel of path
// (relax): then they take the next rule, and the release lays the points
// again.
void draw_tail(feeder& f, c_tablet* tablet, BrushEngine* engine, tail_match match, bool relax)
{
    const std::uint64_t start = platform::clock_us();
    engine->restore_stroke_state();
    if (tail_on_picture)
        engine->restore_saved_tiles_for_next_tail();
    // Settled points that waited are laid first when no checkpoint holds
    // them; what that takes is no part of the tail's cost a pixel.
    std::uint64_t unlaid_us = 0;
    const auto lay_settled_unlaid = [&] {
        const std::uint64_t laying = platform::clock_us();
        f.lay_settled_unlaid();
        unlaid_us += platform::clock_us() - laying;
    };
    std::vector<fed_point>& wanted = tail_wanted;
    wanted.clear();
    f.points_of(tablet->tentative, 0, -1, wanted);
    f.points_of(tablet->packets, fed_index, tablet->visible_packets(), wanted);
    // A curved stroke's tail is taken back at once: the checkpoints then
    // take copies of nearly all the tail's blocks at every settle, and going
    // back writes them again, which pays only for dabs that cost more than
    // that to lay again.
    const bool allowed = engine->tail_can_hold_checkpoints() &&
                         (engine->tail_can_be_kept() || curved_tails_hold_checkpoints());
    if (!allowed)
        drop_checkpoints(engine);
    const bool checkpoints = pen_tail_checkpoints && allowed;
    std::size_t from = 0;
    const std::size_t base = checkpoint_settled;
    bool used = false;
    const bool tried = checkpoints && !checkpoints_held.empty();
    if (tried) {
        const std::size_t ahead = std::min(checkpoint_points.size() - checkpoint_settled, wanted.size());
        // The deepest checkpoint among the points the tail still shows
        // under the rule; the ones past it hold points the stabiliser has
        // moved.
        const auto usable_under = [&](tail_match rule) -> std::size_t {
            if (rule < checkpoint_drift)
                return 0;
            std::size_t matched = 0;
            while (matched < ahead && matches(rule, wanted, matched, checkpoint_points[base + matched]))
                ++matched;
            std::size_t usable = checkpoints_held.size();
            while (usable > 0 && checkpoints_held[usable - 1].at - checkpoint_settled > matched)
                --usable;
            return usable;
        };
        // A stricter rule than the brush's cost allows gives way to the
        // next one (see pen_tail_exact_budget_ms).
        const auto left_to_lay = [&](std::size_t usable) {
            return path_length(wanted, usable ? checkpoints_held[usable - 1].at - checkpoint_settled : 0);
        };
        std::size_t usable = usable_under(match);
        const tail_match strictest = match;
        const std::size_t strictest_usable = usable;
        while (relax && match != tail_match::moved) {
            if (left_to_lay(usable) * tail_length_cost <= pen_tail_exact_budget_ms)
                break;
            match = tail_match(int(match) + 1);
            usable = usable_under(match);
        }
        // A looser rule that saves less than the budget's time keeps the
        // very points (and with them a release that keeps the tail): a
        // checkpoint a point or two deeper than the stricter rule's, as the
        // G-pen's tails find, is not worth them.
        if (match != strictest &&
            (left_to_lay(strictest_usable) - left_to_lay(usable)) * tail_length_cost < pen_tail_exact_budget_ms) {
            match = strictest;
            usable = strictest_usable;
        }
        const bool fallback = usable < checkpoints_held.size();
        drop_checkpoints_from(engine, usable);
        if (usable > 0 && !engine->holds_tail_checkpoint(checkpoints_held.back().slot))
            drop_checkpoints(engine);
        // A tail laid from the stroke's end starts past the settled points
        // that wait; a checkpoint holds them.
        if (checkpoints_held.empty())
            lay_settled_unlaid();
        engine->save_stroke_state();
        if (!checkpoints_held.empty()) {
            if (engine->restore_tail_checkpoint(checkpoints_held.back().slot)) {
                from = checkpoints_held.back().at - checkpoint_settled;
                used = true;
                ++checkpoint_uses;
                checkpoint_fallbacks += fallback;
            } else {
                drop_checkpoints(engine);
                if (!settled_unlaid.empty()) {
                    engine->restore_stroke_state();
                    engine->restore_saved_tiles();
                    lay_settled_unlaid();
                    engine->save_stroke_state();
                }
            }
        }
    } else {
        lay_settled_unlaid();
        engine->save_stroke_state();
    }
    // Whether this tail holds checkpoints (see checkpoint_misses_allowed).
    if (tried) {
        if (used) {
            checkpoint_misses = 0;
            checkpoint_pause = checkpoint_pause_least;
        } else if (++checkpoint_misses >= checkpoint_misses_allowed) {
            checkpoint_misses = 0;
            checkpoint_pause_left = checkpoint_pause;
            checkpoint_pause = std::min(2 * checkpoint_pause, checkpoint_pause_most);
        }
    }
    bool hold = checkpoints;
    if (hold && checkpoint_pause_left > 0) {
        --checkpoint_pause_left;
        hold = false;
        drop_checkpoints(engine);
    }
    checkpoint_holding_tails += hold;
    // The points on the picture: the checkpoint's, then the tail's own.
    tail_points.clear();
    if (from > 0)
        tail_points.assign(checkpoint_points.begin() + std::ptrdiff_t(base),
                           checkpoint_points.begin() + std::ptrdiff_t(base + from));
    tail_drifted = used && checkpoint_drift != tail_match::exact;
    tail_near = tail_drifted || !std::equal(tail_points.begin(), tail_points.end(), wanted.begin());
    tail_points.insert(tail_points.end(), wanted.begin() + std::ptrdiff_t(from), wanted.end());
    if (hold) {
        // The checkpoints' points from the tail's start on.
        for (held_checkpoint& c : checkpoints_held)
            c.at -= checkpoint_settled;
        checkpoint_points = tail_points;
        checkpoint_settled = 0;
    }
    const std::size_t mark = wanted.size() > checkpoint_margin ? wanted.size() - checkpoint_margin : 0;
    const std::size_t first_mark = mark >= checkpoints_per_tail ? mark - (checkpoints_per_tail - 1) : 1;
    for (std::size_t i = from; i < tail_points.size(); ++i) {
        if (hold && i > from && i >= first_mark && i <= mark)
            hold_checkpoint(engine, i);
        f.feed_point(tail_points[i]);
    }
    tail_live = engine->tail_can_be_kept();
    if (!tail_live)
        engine->restore_stroke_state();
    tail_on_picture = true;
    tail_stale = false;
    const std::uint64_t took_us = platform::clock_us() - start;
    const std::uint64_t tail_us = took_us - std::min(unlaid_us, took_us);
    tail_drawn_at = timeGetTime();
    tail_cost = std::uint32_t((took_us + 500) / 1000);
    if (tail_points.size() > from)
        tail_length_cost = double(tail_us) / 1000.0 / path_length(tail_points, from);
    const double ms = double(tail_us) / 1000.0;
    const double length = path_length(tail_points, 0);
    if (hold || used) {
        held_tail_ms = held_tail_ms * 7 / 8 + ms;
        held_tail_px = held_tail_px * 7 / 8 + path_length(tail_points, from + 1);
        held_tail_whole_px = held_tail_whole_px * 7 / 8 + length;
    } else if (from == 0 && length >= whole_tail_least_px) {
        if (whole_tail_left_out) {
            whole_tail_ms = whole_tail_ms * 7 / 8 + ms;
            whole_tail_px = whole_tail_px * 7 / 8 + length;
        }
        whole_tail_left_out = true;
        held_tail_ms = held_tail_ms * 15 / 16;
        held_tail_px = held_tail_px * 15 / 16;
        held_tail_whole_px = held_tail_whole_px * 15 / 16;
    }
}

// Before settled points are laid: the last tail is taken back, state and
// tiles, unless the stroke ends with the very points that tail fed (then
// more), and the tail's state is still in the brush: then its pixels and
// state are the stroke's, as laying those points again would make them.
// Returns the index in settled from which the points are still to be fed.
int keep_or_take_back_tail(feeder& f, const c_packets& settled, BrushEngine* engine)
{
    std::vector<fed_point>& points = settling;
    points.clear();
    f.points_of(settled, 0, -1, points);
    // The checkpoints stay while the settled points are the ones they hold,
    // or moved no further than the loosest rule allows (checkpoint_drift);
    // those the settled points reach are of no more use, but for the deepest
    // of them when all the points since the checkpoints were held settled
    // the very same (and the stroke goes on): the stroke takes that one as
    // its own (settle_slot, the points before its index, settle_at, need no
    // laying), and the points settled past it wait while a checkpoint past
    // them stays (wait).
    int settle_slot = -1;
    std::size_t settle_at = 0;
    const std::size_t settled_before = checkpoint_settled;
    bool wait = false;
    if (!checkpoints_held.empty()) {
        const std::size_t end = checkpoint_settled + points.size();
        if (tail_match rule; settled_match(points, checkpoint_points, checkpoint_settled, rule)) {
            checkpoint_drift = std::max(checkpoint_drift, rule);
            checkpoint_settled = end;
            const bool same = checkpoint_drift == tail_match::exact && !engine->stroke_ending;
            std::size_t reached = 0;
            while (reached < checkpoints_held.size() && checkpoints_held[reached].at <= end)
                ++reached;
            if (same && reached > 0) {
                settle_slot = checkpoints_held[reached - 1].slot;
                settle_at = checkpoints_held[reached - 1].at;
            }
            for (std::size_t i = 0; i < reached; ++i)
                if (checkpoints_held[i].slot != settle_slot)
                    engine->drop_tail_checkpoint(checkpoints_held[i].slot);
            checkpoints_held.erase(checkpoints_held.begin(), checkpoints_held.begin() + std::ptrdiff_t(reached));
            wait = same && !checkpoints_held.empty() &&
                   settled_unlaid.size() + points.size() <= settled_unlaid_most;
            if (checkpoints_held.empty())
                drop_checkpoints(engine);
        } else {
            drop_checkpoints(engine);
        }
    }
    int from = 0;
    bool keep = tail_live && !tail_drifted && engine->stroke_ending && engine->tail_can_be_kept();
    if (keep) {
        std::size_t matched = 0;
        for (; from < settled.size() && matched < tail_points.size(); ++from) {
            fed_point q;
            if (f.point_of(*settled[from], q) && !(q == tail_points[matched++])) {
                keep = false;
                break;
            }
        }
        keep = keep && matched == tail_points.size();
    }
    if (keep) {
        // The tail was laid past the settled points that wait.
        settled_unlaid.clear();
        if (settle_slot >= 0)
            engine->drop_tail_checkpoint(settle_slot);
        drop_checkpoints(engine);
        engine->keep_tail();
    } else {
        engine->restore_stroke_state();
        // Unless the stroke ends, a tail follows the settled points: the
        // copies of the tiles they leave be are its start too.
        if (engine->stroke_ending)
            engine->restore_saved_tiles();
        else
            engine->restore_saved_tiles_for_next_tail();
        // The points that wait, then the settled ones: those up to the
        // checkpoint the stroke takes need no laying, and the rest wait or
        // are laid now.
        settled_unlaid.insert(settled_unlaid.end(), points.begin(), points.end());
        if (settle_slot >= 0) {
            if (engine->settle_at_tail_checkpoint(settle_slot)) {
                const std::size_t taken = settled_unlaid.size() - points.size() + (settle_at - settled_before);
                settled_unlaid.erase(settled_unlaid.begin(), settled_unlaid.begin() + std::ptrdiff_t(taken));
            } else {
                engine->drop_tail_checkpoint(settle_slot);
            }
        }
        if (!points.empty() && (wait || settled_unlaid.size() < points.size()))
            ++checkpoint_settles;
        // While a checkpoint past them stays, the tails go back to it and
        // the points that waited need not all be laid now.
        if (!wait) {
            const bool all = engine->stroke_ending || checkpoints_held.empty();
            f.lay_settled_unlaid(all ? SIZE_MAX : points.size() + settled_catch_up);
        }
        from = settled.size();
    }
    tail_kept = keep;
    tail_live = false;
    tail_on_picture = false;
    return from;
}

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

// The plain stabiliser holds its newest packets back until the path ahead
// is long enough, and moves every held packet whenever a packet is handed
// out; at the release it hands them all out as they are. The packet the
// feed gives the brush for a held packet the plain stabiliser hands out, as
// the feed makes it from the tablet's current point: whole pressure levels,
// the pen's angles as last read.
c_packet plain_packet(const c_packet& held, const c_tablet& tablet)
{
    c_packet p;
    p.x = held.x;
    p.y = held.y;
    p.pressure = double(int(held.pressure));
    p.time = held.time;
    p.status = held.status;
    p.azimuth = tablet.current.azimuth;
    p.altitude = tablet.current.altitude;
    return p;
}

// The points the plain stabiliser holds, as the release would hand them out.
void plain_held_points(const feeder& f, const c_tablet& tablet, std::vector<fed_point>& out)
{
    for (int i = std::max(tablet.read_index, 0); i < tablet.packets.size(); ++i)
        if (fed_point q; f.point_of(plain_packet(*tablet.packets[i], tablet), q))
            out.push_back(q);
}

// Once the pen rests, the points the plain stabiliser holds are drawn as a
// tail whose state stays in the brush: the release hands out exactly those
// points unless the pen moved again, and then keeps the tail. A curved
// stroke's tail is left open (its last segment waits for the next point or
// the release, which draws it as the finished stroke does).
void draw_plain_tail(feeder& f, c_tablet& tablet, BrushEngine* engine)
{
    const std::uint32_t start = timeGetTime();
    if (tail_on_picture) {
        engine->restore_stroke_state();
        engine->restore_saved_tiles();
        tail_on_picture = tail_live = false;
    }
    tail_stale = false;
    tail_points.clear();
    plain_held_points(f, tablet, tail_points);
    if (tail_points.empty())
        return;
    engine->save_stroke_state();
    for (const fed_point& q : tail_points)
        f.feed_point(q);
    tail_live = engine->tail_can_stay_open();
    if (!tail_live)
        engine->restore_stroke_state();
    tail_on_picture = true;
    tail_drawn_at = timeGetTime();
    tail_cost = tail_drawn_at - start;
}

// Before the plain stabiliser hands out more: the tail on the picture is
// taken back, unless the stroke ends and the release hands out the very
// points it laid first. Returns how many points the feed then leaves out.
int keep_or_take_back_plain_tail(feeder& f, const c_tablet& tablet, BrushEngine* engine, bool ending)
{
    if (!tail_on_picture)
        return 0;
    std::vector<fed_point> release;
    bool keep = tail_live && ending && !tablet.in_stroke && engine->tail_can_stay_open();
    if (keep) {
        plain_held_points(f, tablet, release);
        keep = release.size() >= tail_points.size() &&
               std::equal(tail_points.begin(), tail_points.end(), release.begin());
    }
    if (keep) {
        engine->keep_tail();
    } else {
        engine->restore_stroke_state();
        engine->restore_saved_tiles();
    }
    tail_kept = keep;
    tail_live = false;
    tail_on_picture = false;
    tail_stale = true;
    return keep ? int(tail_points.size()) : 0;
}

}  // namespace

// A tail at about every pointer event of a steady drag (the pointer's
// events come 8-20 ms apart): a cheap tail shows the pen's newest point at
// once, and a costly one still waits twice its cost (tail_due).
int pen_tail_interval_ms = 20;
// The inking presets' whole tails of 40-50 px take 6-8 ms (the border
// blur's dabs): with 20 ms allowed they were laid whole at every event, 8 ms
// an event; with 4, a tail goes back to a checkpoint of points moved by a
// hair and an event takes 3-3.5 ms (Zen 5 at 2.1 GHz). The release then lays
// the last tail's points again, 8-9 ms, and the finished stroke is the
// same.
int pen_tail_exact_budget_ms = 4;
bool pen_tail_checkpoints = true;
// Measured on the sample presets' curved brushes (Zen 5 at 2.1 GHz): the
// small wet dot-gradient dabs lay a tail at 0.02-0.07 ms a pixel, and
// checkpoints made their pen events 10-20 % dearer; the wide mixing
// lake-surface dabs at 0.25-0.4 ms, and checkpoints made them a fifth
// cheaper.
double pen_tail_curved_checkpoint_cost = 0.15;

void reset_pen_feed()
{
    stabilised_counter = 0;
    fed_index = 0;
    seen_packets = -1;
    tail_on_picture = tail_stale = false;
    tail_live = tail_kept = false;
    tail_points.clear();
    checkpoints_held.clear();
    checkpoint_points.clear();
    checkpoint_settled = 0;
    checkpoint_uses = 0;
    checkpoint_fallbacks = 0;
    checkpoint_settles = 0;
    settled_unlaid.clear();
    settled_laid_now = settled_laid_most = 0;
    checkpoint_misses = 0;
    checkpoint_pause = checkpoint_pause_least;
    checkpoint_pause_left = 0;
    checkpoint_holding_tails = 0;
    tail_near = false;
    checkpoint_drift = tail_match::exact;
    tail_drifted = false;
    tail_cost = 0;
    tail_length_cost = 0;
    whole_tail_ms = whole_tail_px = 0;
    whole_tail_left_out = false;
    held_tail_ms = held_tail_px = held_tail_whole_px = 0;
    // The first tail shows one interval after the press.
    tail_drawn_at = timeGetTime();
    points_came_at = tail_drawn_at;
}

void start_pen_feed(int packet_count) { seen_packets = packet_count; }

bool pen_tail_kept() { return tail_kept; }

int pen_tail_checkpoint_uses() { return checkpoint_uses; }

int pen_tail_checkpoint_fallbacks() { return checkpoint_fallbacks; }

int pen_tail_checkpoint_settles() { return checkpoint_settles; }

int pen_tail_most_settled_laid() { return settled_laid_most; }

int pen_tail_checkpoint_holding_tails() { return checkpoint_holding_tails; }

void feed_pen_points(CCanvasUI& view, BrushEngine* engine)
{
    if (!view.freehand_active_flag() || !engine)
        return;
    c_tablet* tablet = view.get_tablet();
    if (!tablet)
        return;
    settled_laid_now = 0;
    const c_brush* brush = engine->get_stroke_brush();
    const int r = stabiliser_radius(*tablet, view.get_zoom(), brush);
    feeder f{view, engine, view.client_origin()};
    // Points that came while the program was busy with earlier ones reach
    // the stroke together. The stabiliser still takes them one at a time,
    // each as the feed of a move of its own would have, so the finished
    // stroke is the one drawn when the program keeps up; only the settled
    // points are painted on the way, the tentative tail at most once at the
    // end.
    const std::uint8_t ending = engine->stroke_ending;
    const int available = tablet->packet_count();
    int count = available;
    // The packet of the pen leaving the paper, read ahead with the moves
    // before it, is left to the release's own feed, as it comes when the
    // program keeps up.
    if (!ending && seen_packets >= 0)
        while (count - seen_packets > 1 && tablet->packets[count - 1]->pressure <= 0)
            --count;
    const int first = seen_packets < 0 || count - seen_packets <= 1 ? count : seen_packets + 1;
    if (count != seen_packets)
        points_came_at = timeGetTime();
    seen_packets = count;
    struct limit_scope {
        c_tablet* tablet;
        BrushEngine* engine;
        std::uint8_t ending;
        ~limit_scope()
        {
            tablet->visible_limit = -1;
            engine->stroke_ending = ending;
        }
    } scope{tablet, engine, ending};
    bool shown = false;
    for (int visible = first; visible <= count; ++visible) {
        const bool last = visible == count;
        tablet->visible_limit = visible == available ? -1 : visible;
        engine->stroke_ending = last ? ending : 0;
        if (!brush || !brush->iparam(bp_fubo_correct)) {
            f.skip += keep_or_take_back_plain_tail(f, *tablet, engine, ending);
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
            tail_stale = true;
        } else if (++stabilised_counter > r || engine->stroke_ending) {
            // Settle what the stabiliser allows, on the picture as it was
            // before the last tail.
            stabilised_counter = 0;
            tablet->split_stabilized_points();
            f.feed_all(tablet->settled, keep_or_take_back_tail(f, tablet->settled, engine));
            fed_index = tablet->visible_packets();
            tail_stale = true;
        } else {
            tablet->advance_stabilizer();
            tail_stale = true;
        }
        // The tail is drawn again only when the screen is next presented
        // (the queue presents at least every 40 ms while input waits), and
        // by the feed's timer once the pen stops; meanwhile the screen keeps
        // showing the last picture with its tail.
        if (last && !ending && brush && brush->iparam(bp_fubo_correct) && tail_due(false)) {
            draw_tail(f, tablet, engine, tail_match::exact, true);
            shown = true;
        }
    }
    if (shown || (f.fed && !(brush && brush->iparam(bp_fubo_correct) && !ending)))
        engine->update_picture();
}

void redraw_pen_tail(CCanvasUI& view, BrushEngine* engine)
{
    if (tail_on_picture)
        tail_stale = true;
    tail_drawn_at = timeGetTime() - std::uint32_t(pen_tail_interval_ms);
    show_pen_tail(view, engine);
}

void show_pen_tail(CCanvasUI& view, BrushEngine* engine)
{
    if (!view.freehand_active_flag() || !engine || engine->stroke_ending)
        return;
    // Once the pen rests, a tail that shows moved points is drawn again as
    // the stabiliser has them.
    const std::uint32_t now = timeGetTime();
    const bool resting = now - points_came_at >= pen_rest_ms;
    if (const c_brush* brush = engine->get_stroke_brush(); brush && !brush->iparam(bp_fubo_correct)) {
        // The plain stabiliser's held points only once the pen rests: they
        // all move with every point that comes.
        c_tablet* tablet = view.get_tablet();
        if (!tablet || !resting || !tail_stale || now - tail_drawn_at < std::uint32_t(pen_tail_interval_ms))
            return;
        feeder f{view, engine, view.client_origin()};
        draw_plain_tail(f, *tablet, engine);
        if (tail_on_picture)
            engine->update_picture();
        return;
    }
    if (!tail_due(true) &&
        !(resting && tail_near && tail_on_picture && now - tail_drawn_at >= std::uint32_t(pen_tail_interval_ms)))
        return;
    c_tablet* tablet = view.get_tablet();
    const c_brush* brush = engine->get_stroke_brush();
    if (!tablet || !brush || !brush->iparam(bp_fubo_correct))
        return;
    feeder f{view, engine, view.client_origin()};
    settled_laid_now = 0;
    draw_tail(f, tablet, engine, resting ? tail_match::exact : tail_match::newest_exact, !resting);
    engine->update_picture();
}

}  // namespace paint
