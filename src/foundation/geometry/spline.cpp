/*
 * Builds and evaluates natural cubic splines and converts their points to and from text. Editing
 * only changes the point list; solve copies it into tables, and evaluate reads those tables alone,
 * so edits take effect at the next solve. spline_from_text solves before returning, so its result
 * can be evaluated at once.
 */
#include "foundation/geometry/spline.h"

#include <cmath>
#include <limits>
#include <memory>

#include "platform/core/exception.h"

void c_spline::solve()
{
    const int n = points.size();
    if (n != solved_count || X.empty()) {
        for (auto* a : {&X, &Y, &Z, &W, &H})
            a->assign(std::size_t(n) + 3, 0.0);
        solved_count = n;
    }
    identity = false;
    for (int i = 0; i < n; ++i) {
        X[i] = points[i]->x;
        Y[i] = points[i]->y;
    }
    if (n < 2)
        return;
    Z[0] = 0;
    Z[n - 1] = 0;
    for (int i = 0; i <= n - 2; ++i) {
        H[i] = X[i + 1] - X[i];
        if (n >= 3 && H[i] == 0) {
            // Two points at one x leave no curve through both.
            identity = true;
            return;
        }
        W[i + 1] = H[i] != 0 ? (Y[i + 1] - Y[i]) / H[i] : 0;
    }
    // Two points are a straight line; the tridiagonal pass needs three.
    if (n < 3)
        return;
    // Z ends up as a sixth of the second derivative at each point, 0 at both ends. W starts as the
    // segment slopes and is overwritten by the pivots, so each Z must be computed before the slope
    // it reads is replaced. For (0, 0), (0.5, 0.25), (1, 1): Z[1] = 1.5 - 0.5 = 1, the pivot is 2
    // and the final Z[1] is 0.5.
    Z[1] = W[2] - W[1] - H[0] * Z[0];
    W[1] = 2 * (X[2] - X[0]);
    for (int i = 1; i <= n - 3; ++i) {
        const double t = H[i] / W[i];
        Z[i + 1] = W[i + 2] - W[i + 1] - Z[i] * t;
        W[i + 1] = 2 * (X[i + 2] - X[i]) - H[i] * t;
    }
    Z[n - 2] = Z[n - 2] - H[n - 2] * Z[n - 1];
    for (int i = n - 2; i >= 1; --i)
        Z[i] = (Z[i] - H[i] * Z[i + 1]) / W[i];
    for (int i = 0; i < n; ++i) {
        if (!std::isfinite(Z[i])) {
            // Points out of order can make a pivot vanish.
            identity = true;
            return;
        }
    }
}

double c_spline::evaluate(double x)
{
    // Taken from the last solve and not from points, whose size may have grown past the tables
    // since.
    const int n = solved_count;
    double result;
    if (n < 2 || identity) {
        result = x;
    } else if (n == 2) {
        result = Y[0] + x * (Y[1] - Y[0]);
    } else {
        int i = 0, j = n - 1;
        while (i < j) {
            const int k = (i + j) / 2;
            if (X[k] < x)
                i = k + 1;
            else
                j = k;
        }
        // The search found the first X not below x, or the last point; its left neighbour opens
        // the interval. Before the first point i stays 0, beyond the last it becomes n - 2.
        if (i > 0)
            --i;
        const double h = X[i + 1] - X[i];
        const double d = x - X[i];
        result = Y[i] + d * (d * (d * (Z[i + 1] - Z[i]) / h + 3 * Z[i]) +
                             ((Y[i + 1] - Y[i]) / h - h * (Z[i + 1] + 2 * Z[i])));
    }
    if (std::isnan(result))
        return std::isnan(x) ? 0.0 : x;
    return result;
}

void c_spline::add_point(double x, double y) { points.push_back(std::make_unique<c_spline_point>(x, y)); }

void c_spline::insert_point(double x, double y, int index)
{
    points.insert(index, std::make_unique<c_spline_point>(x, y));
}

void c_spline::delete_point(int index)
{
    // Also rejects indexes outside the list; with two points or fewer nothing can be deleted.
    if (index <= 0 || index >= points.size() - 1)
        return;
    points.take(index);
}

namespace {

// x times 4096, truncated toward zero and kept inside int.
int to_fixed(double v)
{
    const double scaled = v * 4096;
    if (!(scaled == scaled))
        return 0;
    // Converting a double outside int's range is undefined, so the limits are applied before the
    // cast.
    if (scaled >= 2147483647.0)
        return std::numeric_limits<int>::max();
    if (scaled <= -2147483648.0)
        return std::numeric_limits<int>::min();
    return static_cast<int>(scaled);
}

bool is_blank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

AnsiString spline_to_text(const c_spline* spline)
{
    if (!spline)
        return AnsiString();
    std::string text;
    for (const c_spline_point* p : spline->points) {
        if (!text.empty())
            text += ' ';
        text += std::to_string(to_fixed(p->x));
        text += ' ';
        text += std::to_string(to_fixed(p->y));
    }
    return AnsiString(text);
}

int parse_uint_token(const char*& cursor)
{
    while (is_blank(*cursor))
        ++cursor;
    const char* start = cursor;
    while (*cursor >= '0' && *cursor <= '9')
        ++cursor;
    AnsiString digits(start, static_cast<int>(cursor - start));
    // Trailing blanks are consumed so that the cursor reaches the end and spline_from_text does
    // not start another pair.
    while (is_blank(*cursor))
        ++cursor;
    // The class library's integer parse: an empty or too long run of digits
    // raises EConvertError.
    return digits.ToInt();
}

c_spline* spline_from_text(const AnsiString& text)
{
    // Frees the spline if a token raises; release hands it to the caller at the end.
    auto spline = std::make_unique<c_spline>();
    if (text.IsEmpty()) {
        spline->add_point(0, 0);
        spline->add_point(1, 1);
    } else {
        const char* cursor = text.c_str();
        const char* end = cursor + text.Length();
        while (cursor < end) {
            const int x = parse_uint_token(cursor);
            const int y = parse_uint_token(cursor);
            spline->add_point(x / 4096.0, y / 4096.0);
        }
    }
    spline->solve();
    return spline.release();
}
