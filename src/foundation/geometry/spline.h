// Natural cubic splines through control points in the unit square: the
// pen-pressure curves and the curves of the spline controls. The text form
// holds each coordinate times 4096 as a whole number: "0 0 2048 1024 4096 4096".
#pragma once

#include <vector>

#include "foundation/ptrvector.h"
#include "platform/core/ansi_string.h"

struct c_spline_point {
    c_spline_point(double x, double y) : x(x), y(y) {}
    double x, y;
};

class c_spline {
public:
    c_spline() = default;
    virtual ~c_spline() = default;
    c_spline(const c_spline&) = delete;
    c_spline& operator=(const c_spline&) = delete;

    // Builds the tables from the current points; call after every change.
    virtual void solve();
    // The curve at x from the tables of the last solve. Fewer than two
    // points give the identity; two points the line from the first y to the
    // second (their x are not used); three or more the cubic of the interval
    // holding x, the outer intervals extended beyond the ends. A degenerate
    // point list (two points at one x) also gives the identity. The result
    // is never NaN.
    virtual double evaluate(double x);

    void add_point(double x, double y);
    // Inserts before index.
    void insert_point(double x, double y, int index);
    // Deletes the point unless it is the first or the last.
    void delete_point(int index);

    // In ascending x as the editor keeps them.
    owned_ptrvector<c_spline_point> points;

private:
    std::vector<double> X, Y, Z, W, H;
    int solved_count = 0;
    bool identity = false;  // the last solve met a degenerate point list
};

// The text form; "" for a null spline.
AnsiString spline_to_text(const c_spline* spline);
// A new, solved spline from the text form; the empty text gives the
// identity (0, 0)-(1, 1). Anything but digits, blanks and tabs raises
// EConvertError, as does an odd count of numbers.
c_spline* spline_from_text(const AnsiString& text);
// Skips blanks and tabs, reads decimal digits, skips blanks and tabs again.
// An empty run of digits raises EConvertError.
int parse_uint_token(const char*& cursor);
