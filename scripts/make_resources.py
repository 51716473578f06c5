#!/usr/bin/env python3
"""Draws the program's own cursors, folder bitmaps and default sound.

Writes resources/cursor/*.cur (32 x 32, 32-bit with an AND mask),
resources/sound/default.wav, and src/app/embedded_resources.cpp, which
carries the lasso cursors and the two 20 x 20 folder bitmaps inside the
executable. Run it from anywhere; the outputs are committed.
"""
import math
import os
import struct

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
SIZE = 32
BLACK = (0, 0, 0, 255)
WHITE = (255, 255, 255, 255)


class Canvas:
    def __init__(self, w=SIZE, h=SIZE):
        self.w, self.h = w, h
        self.px = [[(0, 0, 0, 0)] * w for _ in range(h)]

    def put(self, x, y, c):
        x, y = int(round(x)), int(round(y))
        if 0 <= x < self.w and 0 <= y < self.h:
            self.px[y][x] = c

    def dot(self, x, y, c, r=0):
        for dy in range(-r, r + 1):
            for dx in range(-r, r + 1):
                if dx * dx + dy * dy <= r * r + r:
                    self.put(x + dx, y + dy, c)

    def line(self, x0, y0, x1, y1, c, r=0):
        n = int(max(abs(x1 - x0), abs(y1 - y0)) * 2) + 1
        for i in range(n + 1):
            t = i / n
            self.dot(x0 + (x1 - x0) * t, y0 + (y1 - y0) * t, c, r)

    def arc(self, cx, cy, rad, a0, a1, c, r=0):
        n = int(rad * abs(a1 - a0) / 20) + 8
        for i in range(n + 1):
            a = math.radians(a0 + (a1 - a0) * i / n)
            self.dot(cx + rad * math.cos(a), cy + rad * math.sin(a), c, r)

    def fill_rect(self, x0, y0, x1, y1, c):
        for y in range(y0, y1 + 1):
            for x in range(x0, x1 + 1):
                self.put(x, y, c)


def stroke(draw):
    """Draws a shape in black with a one-pixel white halo, so it reads on
    dark and light pictures alike."""
    c = Canvas()
    draw(c, WHITE, 1)
    draw(c, BLACK, 0)
    return c


def cross_hair(c, col, r, x=15, y=15, gap=3, arm=7):
    c.line(x - arm, y, x - gap, y, col, r)
    c.line(x + gap, y, x + arm, y, col, r)
    c.line(x, y - arm, x, y - gap, col, r)
    c.line(x, y + gap, x, y + arm, col, r)


def badge(c, col, r, kind, x=25, y=25):
    """A small plus or minus beside the hot spot."""
    c.line(x - 3, y, x + 3, y, col, r)
    if kind == "+":
        c.line(x, y - 3, x, y + 3, col, r)


def arrow_pointer(c, col, r):
    pts = [(1, 1), (1, 17), (5, 13), (8, 20), (10, 19), (7, 12), (12, 12), (1, 1)]
    for (x0, y0), (x1, y1) in zip(pts, pts[1:]):
        c.line(x0, y0, x1, y1, col, r)


def lasso(c, col, r):
    c.arc(16, 10, 9, 0, 360, col, r)
    c.line(10, 17, 6, 25, col, r)
    c.arc(6, 27, 2, 0, 360, col, r)


def lasso_fill(c, col, r):
    lasso(c, col, r)
    if col == BLACK:
        for y in range(4, 17):
            for x in range(9, 24):
                if (x - 16) ** 2 + (y - 10) ** 2 < 49 and (x + y) % 2 == 0:
                    c.put(x, y, BLACK)


def brush_tip(c, col, r, letter=False):
    c.arc(15, 15, 5, 0, 360, col, r)
    c.dot(15, 15, col, 0)
    if letter:
        c.line(22, 21, 22, 28, col, r)
        c.line(22, 28, 27, 28, col, r)


def eraser(c, col, r, letter=False):
    c.line(10, 10, 20, 10, col, r)
    c.line(20, 10, 20, 20, col, r)
    c.line(20, 20, 10, 20, col, r)
    c.line(10, 20, 10, 10, col, r)
    c.dot(15, 15, col, 0)
    if letter:
        c.line(23, 21, 23, 28, col, r)
        c.line(23, 28, 28, 28, col, r)


def dashed_box(c, col, r, x0=3, y0=3, x1=20, y1=20):
    for x in range(x0, x1 + 1, 3):
        c.line(x, y0, min(x + 1, x1), y0, col, r)
        c.line(x, y1, min(x + 1, x1), y1, col, r)
    for y in range(y0, y1 + 1, 3):
        c.line(x0, y, x0, min(y + 1, y1), col, r)
        c.line(x1, y, x1, min(y + 1, y1), col, r)


CURSORS = [
    # name, hot spot, drawing
    ("zoom", (12, 12), lambda c, col, r: (c.arc(12, 12, 8, 0, 360, col, r),
                                         c.line(18, 18, 27, 27, col, r + 1 if col == BLACK else r + 1),
                                         c.line(9, 12, 15, 12, col, r), c.line(12, 9, 12, 15, col, r))),
    ("rotate", (15, 15), lambda c, col, r: (c.arc(15, 15, 10, 200, 520, col, r),
                                           c.line(25, 13, 25, 19, col, r), c.line(25, 19, 20, 16, col, r),
                                           c.dot(15, 15, col, r))),
    ("hand", (15, 15), lambda c, col, r: (c.line(10, 12, 10, 24, col, r), c.line(22, 12, 22, 24, col, r),
                                         c.line(10, 24, 22, 24, col, r), c.line(11, 6, 11, 14, col, r),
                                         c.line(14, 4, 14, 14, col, r), c.line(17, 4, 17, 14, col, r),
                                         c.line(20, 6, 20, 14, col, r), c.line(10, 14, 6, 10, col, r))),
    ("brush", (15, 15), lambda c, col, r: brush_tip(c, col, r)),
    ("erase", (15, 15), lambda c, col, r: eraser(c, col, r)),
    ("brush_lm", (15, 15), lambda c, col, r: brush_tip(c, col, r, True)),
    ("erase_lm", (15, 15), lambda c, col, r: eraser(c, col, r, True)),
    ("selbrush", (15, 15), lambda c, col, r: (brush_tip(c, col, r), dashed_box(c, col, r, 20, 20, 29, 29))),
    ("selerase", (15, 15), lambda c, col, r: (eraser(c, col, r), dashed_box(c, col, r, 20, 22, 29, 29))),
    ("move", (15, 15), lambda c, col, r: (c.line(15, 4, 15, 26, col, r), c.line(4, 15, 26, 15, col, r),
                                         c.line(12, 7, 15, 4, col, r), c.line(18, 7, 15, 4, col, r),
                                         c.line(12, 23, 15, 26, col, r), c.line(18, 23, 15, 26, col, r),
                                         c.line(7, 12, 4, 15, col, r), c.line(7, 18, 4, 15, col, r),
                                         c.line(23, 12, 26, 15, col, r), c.line(23, 18, 26, 15, col, r))),
    ("spuit", (2, 29), lambda c, col, r: (c.line(2, 29, 14, 17, col, r), c.line(14, 17, 19, 22, col, r),
                                         c.line(12, 15, 21, 24, col, r), c.arc(23, 8, 5, 0, 360, col, r))),
    ("bucket", (26, 26), lambda c, col, r: (c.line(6, 12, 14, 4, col, r), c.line(14, 4, 24, 14, col, r),
                                           c.line(24, 14, 16, 22, col, r), c.line(16, 22, 6, 12, col, r),
                                           c.line(24, 14, 26, 26, col, r))),
    ("mwand", (4, 4), lambda c, col, r: (c.line(8, 8, 26, 26, col, r + 1), c.line(4, 1, 4, 7, col, r),
                                        c.line(1, 4, 7, 4, col, r), c.line(10, 2, 12, 4, col, r))),
    ("lasso_plus", (6, 27), lambda c, col, r: (lasso(c, col, r), badge(c, col, r, "+"))),
    ("lasso_minus", (6, 27), lambda c, col, r: (lasso(c, col, r), badge(c, col, r, "-"))),
    ("lasso_fill_plus", (6, 27), lambda c, col, r: (lasso_fill(c, col, r), badge(c, col, r, "+"))),
    ("lasso_fill_minus", (6, 27), lambda c, col, r: (lasso_fill(c, col, r), badge(c, col, r, "-"))),
    ("sel", (15, 15), lambda c, col, r: (cross_hair(c, col, r), dashed_box(c, col, r, 19, 19, 29, 29))),
    ("sel_minus", (15, 15), lambda c, col, r: (cross_hair(c, col, r), badge(c, col, r, "-"))),
]


def cur_bytes(canvas, hot):
    w, h = canvas.w, canvas.h
    xor = bytearray()
    for y in reversed(range(h)):
        for x in range(w):
            r, g, b, a = canvas.px[y][x]
            xor += bytes((b, g, r, a))
    row = ((w + 31) // 32) * 4
    mask = bytearray()
    for y in reversed(range(h)):
        bits = bytearray(row)
        for x in range(w):
            if canvas.px[y][x][3] == 0:
                bits[x // 8] |= 0x80 >> (x % 8)
        mask += bits
    header = struct.pack("<IiiHHIIiiII", 40, w, h * 2, 1, 32, 0, len(xor) + len(mask), 0, 0, 0, 0)
    image = header + xor + mask
    directory = struct.pack("<HHH", 0, 2, 1)
    entry = struct.pack("<BBBBHHII", w, h, 0, 0, hot[0], hot[1], len(image), 6 + 16)
    return directory + entry + image


def folder_bmp(open_):
    w = h = 20
    c = Canvas(w, h)
    brown = (120, 80, 20, 255)
    yellow = (250, 210, 90, 255)
    light = (255, 236, 150, 255)
    back = (255, 0, 255, 255)  # the transparent colour of the bitmap
    c.fill_rect(0, 0, w - 1, h - 1, back)
    c.fill_rect(2, 4, 8, 6, yellow)
    c.fill_rect(2, 6, 17, 16, yellow)
    if open_:
        for y in range(9, 17):
            x0 = 4 + (16 - y) // 2
            c.fill_rect(x0, y, min(19, x0 + 13), y, light)
        c.line(5, 8, 19, 8, brown)
        c.line(19, 8, 16, 16, brown)
    c.line(2, 4, 8, 4, brown)
    c.line(2, 4, 2, 16, brown)
    c.line(2, 16, 17, 16, brown)
    c.line(17, 6, 17, 16, brown)
    c.line(8, 6, 17, 6, brown)
    pixels = bytearray()
    row = (w * 3 + 3) // 4 * 4
    for y in reversed(range(h)):
        line = bytearray()
        for x in range(w):
            r, g, b, _ = c.px[y][x]
            line += bytes((b, g, r))
        line += bytes(row - len(line))
        pixels += line
    info = struct.pack("<IiiHHIIiiII", 40, w, h, 1, 24, 0, len(pixels), 2835, 2835, 0, 0)
    head = struct.pack("<2sIHHI", b"BM", 14 + len(info) + len(pixels), 0, 0, 14 + len(info))
    return head + info + pixels


def default_wav():
    rate, seconds = 22050, 0.12
    n = int(rate * seconds)
    frames = bytearray()
    for i in range(n):
        t = i / rate
        envelope = min(1.0, i / 200) * (1 - i / n) ** 2
        v = math.sin(2 * math.pi * 880 * t) * 0.6 + math.sin(2 * math.pi * 1320 * t) * 0.2
        frames += struct.pack("<h", int(v * envelope * 20000))
    fmt = struct.pack("<HHIIHH", 1, 1, rate, rate * 2, 2, 16)
    body = b"WAVE" + b"fmt " + struct.pack("<I", len(fmt)) + fmt + b"data" + struct.pack("<I", len(frames)) + frames
    return b"RIFF" + struct.pack("<I", len(body)) + body


def c_array(name, data):
    lines = []
    for i in range(0, len(data), 20):
        lines.append("    " + ", ".join(str(b) for b in data[i:i + 20]) + ",")
    return "const unsigned char " + name + "[] = {\n" + "\n".join(lines) + "\n};\n"


def main():
    made = {}
    for name, hot, draw in CURSORS:
        data = cur_bytes(stroke(draw), hot)
        made[name] = data
        with open(os.path.join(ROOT, "resources", "cursor", name + ".cur"), "wb") as f:
            f.write(data)
    with open(os.path.join(ROOT, "resources", "sound", "default.wav"), "wb") as f:
        f.write(default_wav())
    embedded = [(n + "_cursor", made[n]) for n in ("lasso_plus", "lasso_minus", "lasso_fill_plus", "lasso_fill_minus")]
    embedded += [("folder_open", folder_bmp(True)), ("folder_close", folder_bmp(False))]
    out = ["// Made by scripts/make_resources.py; do not edit. The resources the",
           "// executable carries inside itself: the lasso cursors (the same .cur files",
           "// as in cursor/) and the folder bitmaps of the file lists.",
           '#include "app/embedded_resources.h"', "", "namespace paint {", "", "namespace {", ""]
    for i, (name, data) in enumerate(embedded):
        out.append(c_array("resource_%d" % i, data))
    out.append("}  // namespace")
    out.append("")
    out.append("const platform::embedded_resource embedded_resources[] = {")
    for i, (name, data) in enumerate(embedded):
        out.append('    {"%s", resource_%d, sizeof resource_%d},' % (name, i, i))
    out.append("};")
    out.append("const std::size_t embedded_resource_count = sizeof embedded_resources / sizeof embedded_resources[0];")
    out.append("")
    out.append("}  // namespace paint")
    with open(os.path.join(ROOT, "src", "app", "embedded_resources.cpp"), "w") as f:
        f.write("\n".join(out) + "\n")


if __name__ == "__main__":
    main()
