#!/usr/bin/env python3
"""Draws the icons of the tool option controls' mode buttons (22 x 22) and
of the navigator rows' buttons (16 x 16) into resources/icon. Run from
anywhere; the files it writes are committed. The button face's grey is the
key colour (the top-left pixel)."""

import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_resources import ROOT, write_bmp  # noqa: E402
from make_tool_icons import BLUE, INK, RED, WHITE, canvas  # noqa: E402

FILL = (60, 110, 220)

ELLIPSE = [(12.5 + 8 * math.cos(math.radians(a)), 12.5 + 6 * math.sin(math.radians(a))) for a in range(0, 360, 15)]
RECT = [(4, 6), (21, 6), (21, 19), (4, 19)]
CURVE = [(3, 20), (5, 11), (9, 6), (14, 5), (19, 8), (22, 14), (22, 20)]
POLY = [(4, 19), (9, 4), (21, 8), (18, 21)]
TRACE = [(3, 21), (5, 9), (9, 4), (12, 12), (16, 5), (22, 20)]
LASSO = [(5, 8), (11, 4), (19, 5), (22, 11), (17, 17), (9, 18), (4, 13)]


def dashed(c, points):
    """An outline of every other dot, like the selection's ants."""
    k = c.k
    pairs = list(zip(points, points[1:] + points[:1]))
    i = 0
    for (x0, y0), (x1, y1) in pairs:
        steps = int(max(abs(x1 - x0), abs(y1 - y0)) * 2) + 1
        for s in range(steps + 1):
            t = s / steps
            if (i // 2) % 2 == 0:
                c.dot((x0 + (x1 - x0) * t) * k, (y0 + (y1 - y0) * t) * k, INK)
            i += 1


def shape(c, points, style):
    if style == 'sel':
        dashed(c, points)
    elif style == 'fill':
        c.fill(points, FILL)
        c.poly(points, INK)
    else:
        c.poly(points, INK, closed=False)


def draw(name, size):
    c = canvas(size)
    shapes = {'circle': ELLIPSE, 'rect': RECT, 'curve': CURVE, 'poly': POLY, 'trace': TRACE}
    base, _, style = name.partition('_')
    if base in shapes and style in ('sel', 'fill'):
        shape(c, shapes[base], style)
    elif name == 'freehand':
        c.poly([(3, 18), (7, 8), (11, 16), (15, 6), (21, 12)], INK, closed=False, width=1.5)
    elif name == 'line1':
        c.line(4, 20, 21, 5, INK, 1.5)
    elif name == 'line2':
        c.poly([(3, 20), (9, 6), (15, 17), (22, 5)], INK, closed=False, width=1.5)
    elif name == 'circle':
        c.poly(ELLIPSE, INK)
    elif name == 'rect':
        c.poly(RECT, INK)
    elif name == 'curve':
        c.poly(CURVE, INK, closed=False, width=1.5)
    elif name == 'lasso_fill':
        c.fill(LASSO, FILL)
        c.poly(LASSO, INK)
    elif name == 'lasso_select':
        dashed(c, LASSO)
    elif name == 'gradation':
        for x in range(3, 22):
            g = int(255 * (x - 3) / 18)
            c.rect(x, 5, x + 1, 20, (g, g, 255))
        c.poly([(3, 5), (22, 5), (22, 20), (3, 20)], INK)
    elif name == 'grad_circle':
        for r in range(9, 0, -1):
            g = int(255 * r / 9)
            c.fill([(12.5 + r * math.cos(math.radians(a)), 12.5 + r * math.sin(math.radians(a)))
                    for a in range(0, 360, 15)], (g, g, 255))
    elif name in ('zoomin_s', 'zoomout_s'):
        c.circle(10, 10, 6.5, INK, 1.5)
        c.line(15, 15, 22, 22, INK, 2.5)
        c.line(7, 10, 13, 10, INK, 1.5)
        if name == 'zoomin_s':
            c.line(10, 7, 10, 13, INK, 1.5)
    elif name == 'scale1':
        c.line(9, 6, 12, 4, INK, 2)
        c.line(12, 4, 12, 21, INK, 2.5)
        c.line(8, 21, 16, 21, INK, 2)
    elif name in ('rotate_ccw', 'rotate_cw'):
        c.circle(12.5, 12.5, 8, INK, 2, 40, 320)
        if name == 'rotate_cw':
            c.fill([(19, 4), (22, 12), (14, 10)], RED)
        else:
            c.fill([(19, 21), (22, 13), (14, 15)], BLUE)
    elif name == 'rotate_reset':
        c.circle(12.5, 12.5, 8, INK, 2)
        c.line(12.5, 4, 12.5, 12.5, RED, 2)
        c.dot(12.5 * c.k, 12.5 * c.k, WHITE)
    else:
        raise SystemExit('no drawing for ' + name)
    return c.px


OPTION_ICONS = ['freehand', 'line1', 'line2', 'circle', 'rect', 'curve', 'lasso_fill', 'lasso_select',
                'circle_sel', 'circle_fill', 'rect_sel', 'rect_fill', 'curve_sel', 'curve_fill', 'poly_sel',
                'poly_fill', 'trace_sel', 'trace_fill', 'gradation', 'grad_circle']
NAVIGATOR_ICONS = ['zoomin_s', 'zoomout_s', 'scale1', 'rotate_ccw', 'rotate_cw', 'rotate_reset']


def main():
    out = os.path.join(ROOT, 'resources', 'icon')
    os.makedirs(out, exist_ok=True)
    for name in OPTION_ICONS:
        write_bmp(os.path.join(out, name + '.bmp'), draw(name, 22))
    for name in NAVIGATOR_ICONS:
        write_bmp(os.path.join(out, name + '.bmp'), draw(name, 16))


if __name__ == '__main__':
    main()
