// The perspective grid ruler: two families of straight lines built from
// four placed points (one-point or two-point perspective), divided at
// perspective-correct fractions. While the pointer hovers, the selected
// family's line nearest to it becomes the brush engine's straight ruler.
#pragma once

#include <memory>
#include <vector>

#include "foundation/geometry/geometry.h"
#include "image/document/pic_grid.h"
#include "image/path/path.h"
#include "platform/core/ansi_string.h"

namespace paint {

class CBrushEngine;
class CCanvasUI;
class Pic;
class SubPath;

class c_grid_line {
public:
    c_grid_line() = default;
    virtual ~c_grid_line() = default;
    c_grid_line(const c_grid_line&) = delete;
    c_grid_line& operator=(const c_grid_line&) = delete;
    // The distance from the point to the line (its extension counts).
    virtual double distance(const Pos2d& p) const = 0;
    // Makes the line the engine's ruler, the picture's current ruler sub
    // path and the view's path overlay.
    virtual void apply_as_ruler(Pic* pic, CBrushEngine* engine, CCanvasUI* view) const = 0;
};

// A straight grid line through two ends.
class c_grid_sline : public c_grid_line {
public:
    c_grid_sline(const Pos2d& a, const Pos2d& b) : a(a), b(b) {}
    double distance(const Pos2d& p) const override;
    void apply_as_ruler(Pic* pic, CBrushEngine* engine, CCanvasUI* view) const override;

    Pos2d a, b;
};

class c_grid_lines {
public:
    std::vector<std::unique_ptr<c_grid_line>> lines;
};

class Grid : public i_pic_grid {
public:
    Grid();

    // Appends a line to the family and its drawn sub path (width 10).
    void add_line(int family, const Pos2d& a, const Pos2d& b);
    // The selected family's line nearest to the point becomes the ruler;
    // nothing for an empty family. Hovering over the line already applied,
    // while the engine's ruler, the picture's ruler sub path and the view's
    // overlay are still the ones it made, changes nothing.
    void snap_to_nearest_line(Pic* pic, CCanvasUI* view, CBrushEngine* engine, const Pos2d& p);
    // The line at fraction t of the quad, 0 < t <= 1: through the first
    // vanishing point, through the second, or parallel to the front edge.
    void add_first_family_line(double t);
    void add_second_family_line(double t);
    void add_parallel_family_line(double t);

    std::vector<std::unique_ptr<c_grid_lines>> families;  // always two
    int selected_family = 0;
    std::unique_ptr<Path> drawn_lines;
    Pos2d quad[4];
    Pos2d vanishing1, vanishing2;

private:
    enum class bisection { first, second, parallel };
    void bisect(bisection kind, double t);
    bool still_applied(const Pic* pic, const CCanvasUI* view, const CBrushEngine* engine) const;
    // What the last hover applied, to skip applying it again.
    const c_grid_line* applied_line_ = nullptr;
    const SubPath* applied_sub_path_ = nullptr;
    const SubPath* applied_overlay_ = nullptr;
};

// V the vanishing point, A and B the front edge, D a point of the back edge.
std::unique_ptr<Grid> make_one_point_grid(const Pos2d& v, const Pos2d& a, const Pos2d& b, const Pos2d& d);
// The corners of the quad in order.
std::unique_ptr<Grid> make_two_point_grid(const Pos2d& a, const Pos2d& b, const Pos2d& c, const Pos2d& d);

// Stores the ruler type (setting::ruler_type, 0..255); type 0 also switches the
// brush engine's ruler off.
void set_ruler_type(int type);

// The ratio lists of the custom grid dialog (family 0 and family 1) and
// whether they replace the division counts.
extern AnsiString grid_ratio_text1;
extern AnsiString grid_ratio_text2;
extern bool grid_custom_ratios;

// A ratio list cut into items at blanks (the blanks and tabs after an item
// are skipped).
std::vector<AnsiString> split_ratio_text(const AnsiString& text);
// The items read as numbers; a word that is not one raises the conversion
// error.
double sum_ratio_items(const std::vector<AnsiString>& items);

}  // namespace paint
