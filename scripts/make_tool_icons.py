#!/usr/bin/env python3
"""Draws the tool box's fourteen button icons at both sizes,
resources/icon/small (18 x 18) and resources/icon/normal (25 x 25); the
build carries the 25 x 25 ones inside the executable as the buttons'
default glyphs. Run from anywhere; the files it writes are committed.

Every icon is drawn here from a few shapes on a 25-unit grid, scaled to the
size, black and a colour on the button face's grey."""

import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_resources import ROOT, write_bmp  # noqa: E402

FACE = (192, 192, 192)
INK = (0, 0, 0)
RED = (200, 30, 30)
BLUE = (30, 60, 200)
YELLOW = (240, 200, 40)
SKIN = (240, 200, 160)
WHITE = (255, 255, 255)


class canvas:
    def __init__(self, size):
        self.size = size
        self.k = size / 25.0
        self.px = [[FACE] * size for _ in range(size)]

    def dot(self, x, y, c):
        x, y = int(round(x)), int(round(y))
        if 0 <= x < self.size and 0 <= y < self.size:
            self.px[y][x] = c

    def line(self, x0, y0, x1, y1, c, width=1.0):
        k = self.k
        x0, y0, x1, y1 = x0 * k, y0 * k, x1 * k, y1 * k
        steps = int(max(abs(x1 - x0), abs(y1 - y0)) * 2) + 1
        r = max(0.0, (width * k - 1) / 2)
        for i in range(steps + 1):
            t = i / steps
            x, y = x0 + (x1 - x0) * t, y0 + (y1 - y0) * t
            if r < 0.5:
                self.dot(x, y, c)
            else:
                for dy in range(-int(r + 0.5), int(r + 0.5) + 1):
                    for dx in range(-int(r + 0.5), int(r + 0.5) + 1):
                        if dx * dx + dy * dy <= r * r + 0.5:
                            self.dot(x + dx, y + dy, c)

    def poly(self, points, c, closed=True, width=1.0):
        pairs = list(zip(points, points[1:] + (points[:1] if closed else [])))
        for (a, b), (p, q) in pairs:
            self.line(a, b, p, q, c, width)

    def fill(self, points, c):
        k = self.k
        pts = [(x * k, y * k) for x, y in points]
        for y in range(self.size):
            cy = y + 0.5
            xs = []
            for (x0, y0), (x1, y1) in zip(pts, pts[1:] + pts[:1]):
                if (y0 <= cy < y1) or (y1 <= cy < y0):
                    xs.append(x0 + (cy - y0) * (x1 - x0) / (y1 - y0))
            xs.sort()
            for a, b in zip(xs[::2], xs[1::2]):
                for x in range(int(math.ceil(a - 0.5)), int(math.floor(b - 0.5)) + 1):
                    self.dot(x, y, c)

    def rect(self, x0, y0, x1, y1, c):
        self.fill([(x0, y0), (x1, y0), (x1, y1), (x0, y1)], c)

    def circle(self, cx, cy, r, c, width=1.0, start=0.0, end=360.0):
        n = 48
        pts = []
        for i in range(n + 1):
            a = math.radians(start + (end - start) * i / n)
            pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
        self.poly(pts, c, closed=False, width=width)

    def dashed_rect(self, x0, y0, x1, y1, c):
        k = self.k
        for x in range(int(x0 * k), int(x1 * k) + 1):
            if x % 3 != 2:
                self.dot(x, y0 * k, c)
                self.dot(x, y1 * k, c)
        for y in range(int(y0 * k), int(y1 * k) + 1):
            if y % 3 != 2:
                self.dot(x0 * k, y, c)
                self.dot(x1 * k, y, c)


def brush_shape(c, colour):
    c.fill([(14, 3), (21, 10), (12, 17), (8, 13)], colour)
    c.poly([(14, 3), (21, 10), (12, 17), (8, 13)], INK)
    c.fill([(8, 13), (12, 17), (8, 21), (3, 22), (4, 17)], INK)


def eraser_shape(c, colour):
    c.fill([(12, 4), (21, 13), (13, 21), (4, 12)], colour)
    c.poly([(12, 4), (21, 13), (13, 21), (4, 12)], INK)
    c.line(8, 8, 17, 17, INK)


def selection_frame(c):
    c.dashed_rect(2, 2, 22, 22, INK)


def draw(name, size):
    c = canvas(size)
    if name == 'lasso':
        c.circle(13, 10, 8, INK, 1.5, 100, 460)
        c.line(11, 18, 9, 23, INK, 1.5)
    elif name == 'rect_sel':
        c.dashed_rect(3, 5, 21, 19, INK)
    elif name == 'brush':
        brush_shape(c, BLUE)
    elif name == 'erase':
        eraser_shape(c, WHITE)
    elif name == 'sel_brush':
        selection_frame(c)
        brush_shape(c, RED)
    elif name == 'sel_erase':
        selection_frame(c)
        eraser_shape(c, RED)
    elif name == 'bucket':
        c.fill([(5, 10), (13, 4), (20, 11), (12, 19)], WHITE)
        c.poly([(5, 10), (13, 4), (20, 11), (12, 19)], INK)
        c.fill([(5, 10), (3, 16), (4, 20), (6, 16)], BLUE)
    elif name == 'magic_wand':
        c.line(4, 21, 15, 10, INK, 2)
        for a in range(0, 360, 45):
            r = math.radians(a)
            c.line(18, 7, 18 + 4 * math.cos(r), 7 + 4 * math.sin(r), YELLOW)
    elif name == 'gradation':
        for x in range(3, 22):
            g = int(255 * (x - 3) / 18)
            c.rect(x, 5, x + 1, 20, (g, g, g))
        c.poly([(3, 5), (22, 5), (22, 20), (3, 20)], INK)
    elif name == 'spuit':
        c.line(5, 20, 15, 10, INK, 2)
        c.fill([(14, 7), (18, 3), (22, 7), (18, 11)], INK)
        c.dot(4 * c.k, 21 * c.k, BLUE)
    elif name == 'rotate':
        c.circle(12.5, 12.5, 8, INK, 1.5, 30, 320)
        c.fill([(19, 4), (21, 11), (14, 9)], INK)
    elif name == 'move':
        c.line(12.5, 3, 12.5, 22, INK, 1.5)
        c.line(3, 12.5, 22, 12.5, INK, 1.5)
        for tip, a, b in (((12.5, 2), (9, 6), (16, 6)), ((12.5, 23), (9, 19), (16, 19)),
                          ((2, 12.5), (6, 9), (6, 16)), ((23, 12.5), (19, 9), (19, 16))):
            c.fill([tip, a, b], INK)
    elif name == 'hand':
        c.fill([(6, 12), (6, 20), (10, 23), (18, 23), (20, 17), (20, 8), (6, 8)], SKIN)
        for x in (7, 10.5, 14, 17.5):
            c.rect(x - 1.5, 3 if x != 7 else 6, x + 1.5, 13, SKIN)
            c.line(x - 1.5, 3 if x != 7 else 6, x - 1.5, 13, INK)
        c.poly([(6, 12), (6, 20), (10, 23), (18, 23), (20, 17), (20, 4)], INK, closed=False)
    elif name == 'zoom':
        c.circle(10, 10, 6.5, INK, 1.5)
        c.line(15, 15, 22, 22, INK, 2.5)
        c.line(7, 10, 13, 10, INK)
        c.line(10, 7, 10, 13, INK)
    else:
        raise SystemExit('no drawing for ' + name)
    return c.px


NAMES = ['lasso', 'rect_sel', 'erase', 'brush', 'sel_erase', 'sel_brush', 'bucket', 'magic_wand', 'gradation',
         'spuit', 'rotate', 'move', 'hand', 'zoom']


def main():
    for folder, size in (('small', 18), ('normal', 25)):
        out = os.path.join(ROOT, 'resources', 'icon', folder)
        os.makedirs(out, exist_ok=True)
        for name in NAMES:
            write_bmp(os.path.join(out, name + '.bmp'), draw(name, size))


if __name__ == '__main__':
    main()
