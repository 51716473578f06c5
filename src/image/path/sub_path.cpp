/*
 * Builds, copies and measures sub paths made of cubic segments. Segment i runs from item i's
 * anchor by its out handle and item i + 1's in handle to item i + 1's anchor, so n items make n -
 * 1 segments and a closed shape has to repeat its first anchor. Subdividing and distance measuring
 * both work by halving a segment again and again. The items belong to the sub path; the pointers
 * it hands out last only as long as the item stays in it.
 */
#include "image/path/sub_path.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "image/document/picture.h"

namespace paint {

namespace {

Pos2d mid(const Pos2d& a, const Pos2d& b) { return {(a.x + b.x) / 2, (a.y + b.y) / 2}; }

double distance(const Pos2d& a, const Pos2d& b) { return std::hypot(a.x - b.x, a.y - b.y); }

bool finite(const Pos2d& p) { return std::isfinite(p.x) && std::isfinite(p.y); }

// The halves of the cubic at t = 1/2 by de Casteljau midpoints.
void halve(const Pos2d& p0, const Pos2d& p1, const Pos2d& p2, const Pos2d& p3, Pos2d first[4], Pos2d second[4])
{
    // For x values 0, 0, 8, 8 the halves are 0, 0, 2, 4 and 4, 6, 8, 8: they share the middle
    // point, which lies on the curve.
    const Pos2d m01 = mid(p0, p1), m12 = mid(p1, p2), m23 = mid(p2, p3);
    const Pos2d m012 = mid(m01, m12), m123 = mid(m12, m23);
    const Pos2d m0123 = mid(m012, m123);
    first[0] = p0, first[1] = m01, first[2] = m012, first[3] = m0123;
    second[0] = m0123, second[1] = m123, second[2] = m23, second[3] = p3;
}

// Spans halve with every level: at this depth a segment 30 million units
// long is sampled every 2 units, and huge coordinates cannot make the
// recursion run away.
constexpr int max_split_depth = 24;

// The distance from q to the box of the four points, a lower bound for
// any point of the curve (it lies in their convex hull).
double box_distance(const Pos2d& q, const Pos2d* p)
{
    const double x0 = std::min({p[0].x, p[1].x, p[2].x, p[3].x}), x1 = std::max({p[0].x, p[1].x, p[2].x, p[3].x});
    const double y0 = std::min({p[0].y, p[1].y, p[2].y, p[3].y}), y1 = std::max({p[0].y, p[1].y, p[2].y, p[3].y});
    // Zero when q is within the box's range on that axis, so a point inside the box has distance 0
    // and its piece is not skipped until best is 0.
    const double dx = q.x < x0 ? x0 - q.x : q.x > x1 ? q.x - x1 : 0;
    const double dy = q.y < y0 ? y0 - q.y : q.y > y1 ? q.y - y1 : 0;
    return std::hypot(dx, dy);
}

// Halves that cannot come nearer than the best so far are skipped: the
// result is the same, and picking on long segments stays quick.
void distance_rec(const Pos2d& q, const Pos2d* p, int depth, double& best)
{
    if (box_distance(q, p) >= best)
        return;
    if (depth < max_split_depth && (std::fabs(p[3].y - p[0].y) >= 2 || std::fabs(p[3].x - p[0].x) >= 2)) {
        Pos2d a[4], b[4];
        halve(p[0], p[1], p[2], p[3], a, b);
        // The nearer half first: its answer prunes more of the other.
        const bool a_first = box_distance(q, a) <= box_distance(q, b);
        distance_rec(q, a_first ? a : b, depth + 1, best);
        distance_rec(q, a_first ? b : a, depth + 1, best);
        return;
    }
    // A piece whose ends are less than 2 units apart on both axes counts by those ends alone, so
    // the answer is the distance to a sampled point of the curve.
    best = std::min({best, distance(q, p[3]), distance(q, p[0])});
}

// Appends the segment to result as 2^depth pieces. The halves must go in order from start to end,
// as each piece completes the item the one before it added.
void subdivide_rec(SubPath& result, const Pos2d& p0, const Pos2d& p1, const Pos2d& p2, const Pos2d& p3, int depth)
{
    if (depth > 0) {
        Pos2d a[4], b[4];
        halve(p0, p1, p2, p3, a, b);
        subdivide_rec(result, a[0], a[1], a[2], a[3], depth - 1);
        subdivide_rec(result, b[0], b[1], b[2], b[3], depth - 1);
        return;
    }
    // The piece's start is already the last item, so result must not be empty here. Its out handle
    // was only a placeholder, p3 of the piece before; the very last item keeps it.
    result.items.back()->out = p1;
    result.add_item(p2, p3, p3, 1.0, 2.0);
}

}  // namespace

void SubPath::clear_items() { items.clear(); }

// A deep copy: the items are new objects, so changing one sub path leaves the other alone. A field
// added to SubPath has to be copied here as well.
std::unique_ptr<SubPath> SubPath::clone() const
{
    auto copy = std::make_unique<SubPath>();
    copy->flag = flag;
    for (const c_path_item* item : items)
        copy->items.push_back(std::make_unique<c_path_item>(*item));
    return copy;
}

c_path_item* SubPath::add_item(const Pos2d& in, const Pos2d& anchor, const Pos2d& out, double pressure, double width)
{
    auto item = std::make_unique<c_path_item>();
    item->in = in;
    item->anchor = anchor;
    item->out = out;
    item->pressure = pressure;
    item->width = width;
    // Taken before the move, which leaves item null.
    c_path_item* added = item.get();
    items.push_back(std::move(item));
    return added;
}

c_path_item* SubPath::insert_item(int index, const Pos2d& in, const Pos2d& anchor, const Pos2d& out, double pressure)
{
    auto item = std::make_unique<c_path_item>();
    item->in = in;
    item->anchor = anchor;
    item->out = out;
    item->pressure = pressure;
    c_path_item* added = item.get();
    // The width is not set here, unlike in add_item, and index goes to the list unchecked.
    items.insert(index, std::move(item));
    return added;
}

std::unique_ptr<SubPath> SubPath::subdivide(int depth) const
{
    // Without a segment there is nothing to split.
    if (items.size() < 2)
        return clone();
    auto result = std::make_unique<SubPath>();
    const Pos2d first = items[0]->anchor;
    // The start item that subdivide_rec needs. Three items at depth 2 give 1 + 2 * 4 = 9.
    result->add_item(first, first, first, 1.0, 2.0);
    for (int i = 0; i + 1 < items.size(); ++i)
        subdivide_rec(*result, items[i]->anchor, items[i]->out, items[i + 1]->in, items[i + 1]->anchor, depth);
    return result;
}

int SubPath::nearest_segment(double x, double y) const
{
    if (items.size() < 2)
        return -1;
    const Pos2d q{x, y};
    int best = 0;
    double best_distance = 0;
    for (int i = 0; i + 1 < items.size(); ++i) {
        const double d = bezier_distance(q, items[i]->anchor, items[i]->out, items[i + 1]->in, items[i + 1]->anchor);
        // The first segment is taken whatever its distance, even infinity; a tie keeps the lower
        // index.
        if (i == 0 || d < best_distance) {
            best = i;
            best_distance = d;
        }
    }
    return best;
}

int SubPath::nearest_node(double x, double y) const
{
    int best = -1;
    double best_distance = 0;
    for (int i = 0; i < items.size(); ++i) {
        const double dx = items[i]->anchor.x - x, dy = items[i]->anchor.y - y;
        // The square orders the nodes as the distance would, without a root. On a tie the first
        // node wins, so at the joint of an ellipse the answer is 0, not 4. No items gives -1.
        const double d = dx * dx + dy * dy;
        if (best < 0 || d < best_distance) {
            best = i;
            best_distance = d;
        }
    }
    return best;
}

void SubPath::set_ellipse(double x0, double y0, double x1, double y1)
{
    // Sorting the corners makes the order of the nodes the same whichever two opposite corners are
    // given.
    const double xmin = std::min(x0, x1), xmax = std::max(x0, x1);
    const double ymin = std::min(y0, y1), ymax = std::max(y0, y1);
    const double cx = (xmin + xmax) / 2, cy = (ymin + ymax) / 2;
    // The cubic's handle for a quarter circle: 4/3 (sqrt 2 - 1) of the radius.
    const double k = 2 * (std::sqrt(2.0) - 1) / 3;
    // k is taken of the full width, twice the radius: a width of 100 gives a handle of about 27.6,
    // or 0.552 of the radius 50.
    const double dx = (xmax - xmin) * k, dy = (ymax - ymin) * k;
    clear_items();
    add_item({cx + dx, ymin}, {cx, ymin}, {cx - dx, ymin}, 4095, 2.0);
    add_item({xmin, cy - dy}, {xmin, cy}, {xmin, cy + dy}, 4095, 2.0);
    add_item({cx - dx, ymax}, {cx, ymax}, {cx + dx, ymax}, 4095, 2.0);
    add_item({xmax, cy + dy}, {xmax, cy}, {xmax, cy - dy}, 4095, 2.0);
    // Repeats the first node to close the shape; without it the quarter from xmax back to ymin
    // would be missing.
    add_item({cx + dx, ymin}, {cx, ymin}, {cx - dx, ymin}, 4095, 2.0);
}

double bezier_distance(const Pos2d& q, const Pos2d& p0, const Pos2d& p1, const Pos2d& p2, const Pos2d& p3)
{
    // Boxes and midpoints mean nothing for such points. Infinity lets any segment with a finite
    // distance win in nearest_segment.
    if (!finite(p0) || !finite(p1) || !finite(p2) || !finite(p3))
        return std::numeric_limits<double>::infinity();
    const Pos2d p[4] = {p0, p1, p2, p3};
    double best = std::numeric_limits<double>::infinity();
    distance_rec(q, p, 0, best);
    return best;
}

std::unique_ptr<SubPath> new_line_sub_path(double x0, double y0, double x1, double y1, double width)
{
    auto sub_path = std::make_unique<SubPath>();
    // Both handles lie on their anchor, which makes the cubic a straight line.
    sub_path->add_item({x0, y0}, {x0, y0}, {x0, y0}, 4095, width);
    sub_path->add_item({x1, y1}, {x1, y1}, {x1, y1}, 4095, width);
    return sub_path;
}

void notify_segment(CPicture* pic, SubPath* sub_path, int index, int mode, unsigned char flag)
{
    // The last node starts no segment, so its index is turned away, as is the -1 that
    // nearest_segment gives for too few items.
    if (!pic || !sub_path || index < 0 || index + 1 >= sub_path->items.size())
        return;
    pic->notify_path_segment(sub_path->items[index], sub_path->items[index + 1], mode, flag);
}

// Null is allowed. The sub path must not belong to a path's list any more, or it would be deleted
// twice.
void delete_sub_path(SubPath* sub_path) { delete sub_path; }

}  // namespace paint
