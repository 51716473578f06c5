#!/usr/bin/env python3
"""Makes the program folder's interface icons (resources/icon) and event
sounds (resources/wav). Run from the repository root after adding a sound
to the command table; the files it writes are committed.

The sound names are read from src/app/command_dispatch.cpp (the command
sound table) and src/app/sounds.h (the start and exit sounds)."""

import math
import os
import re
import struct
import zlib

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def write_bmp(path, rows):
    """rows: top to bottom, each a list of (r, g, b)."""
    height, width = len(rows), len(rows[0])
    stride = (width * 3 + 3) & ~3
    pixels = bytearray()
    for row in reversed(rows):
        line = bytearray()
        for r, g, b in row:
            line += bytes((b, g, r))
        line += bytes(stride - len(line))
        pixels += line
    header = struct.pack('<2sIHHI', b'BM', 54 + len(pixels), 0, 0, 54)
    info = struct.pack('<IiiHHIIiiII', 40, width, height, 1, 24, 0, len(pixels), 2835, 2835, 0, 0)
    with open(path, 'wb') as f:
        f.write(header + info + pixels)


def grid(text, palette):
    return [[palette[c] for c in line] for line in text.strip('\n').split('\n')]


WHITE, BLACK, GREY = (255, 255, 255), (0, 0, 0), (128, 128, 128)

# The layer list's eye, 16 x 16: open (shown) and a closed line (hidden).
EYE_OPEN = """
................
................
................
................
.....######.....
...##......##...
..#....##....#..
.#....####....#.
.#....####....#.
..#....##....#..
...##......##...
.....######.....
................
................
................
................
"""
EYE_SHUT = """
................
................
................
................
................
................
................
.##..........##.
...##......##...
.....######.....
......#..#......
.....#....#.....
................
................
................
................
"""
# The popup-menu mark, 16 x 16: a small downward triangle.
POPUP = """
................
................
................
................
................
................
...##########...
....########....
.....######.....
......####......
.......##.......
................
................
................
................
................
"""
# The side-panel toggle of the tab strip, 18 x 18 on white (the program
# recolours the white): an empty frame (hidden) and a filled one (shown).
PANEL_HIDDEN = "\n".join(
    ["." * 18] * 3 + ["...############..."] + ["...#..........#..."] * 10 + ["...############..."] + ["." * 18] * 3)
PANEL_SHOWN = "\n".join(
    ["." * 18] * 3 + ["...############..."] + ["...#####......#..."] * 10 + ["...############..."] + ["." * 18] * 3)

# The layer buttons (16 x 16, magenta key colour); src/panels/layer_glyphs.cpp
# builds the same pictures into the program.
NEW_LAYER = """
mmmmmmmmmmmmmmmm
mmmmmmmmmmmmmmmm
mmkkkkkkkkkmmmmm
mmkwwwwwwwkkmmmm
mmkwwwwwwwkwkmmm
mmkwwwwwwwkkkkmm
mmkwwwwwwwwwwkmm
mmkwwwwwwwwwwkmm
mmkwwwwwwwwwwkmm
mmkwwwwwwwwwwkmm
mmkwwwwwwwwwwkmm
mmkwwwwwwwwwwkmm
mmkwwwwwwwwwwkmm
mmkkkkkkkkkkkkmm
mmmmmmmmmmmmmmmm
mmmmmmmmmmmmmmmm
"""
DEL_LAYER = """
mmmmmmmmmmmmmmmm
mmmmmmmmmmmmmmmm
mmmmmkkkkkkmmmmm
mmmkkkkkkkkkkmmm
mmmmmmmmmmmmmmmm
mmmmkkkkkkkkmmmm
mmmmkwkwwkwkmmmm
mmmmkwkwwkwkmmmm
mmmmkwkwwkwkmmmm
mmmmkwkwwkwkmmmm
mmmmkwkwwkwkmmmm
mmmmkwkwwkwkmmmm
mmmmkwwwwwwkmmmm
mmmmkkkkkkkkmmmm
mmmmmmmmmmmmmmmm
mmmmmmmmmmmmmmmm
"""
NEW_FOLDER = """
mmmmmmmmmmmmmmmm
mmmmmmmmmmmmmmmm
mmmmmmmmmmmmmmmm
mkkkkkmmmmmmmmmm
kyyyyykmmmmmmmmm
kkkkkkkkkkkkkkmm
kyyyyyyyyyyyykmm
kyyyyyyyyyyyykmm
kyyyyyyyyyyyykmm
kyyyyyyyyyyyykmm
kyyyyyyyyyyyykmm
kyyyyyyyyyyyykmm
kkkkkkkkkkkkkkmm
mmmmmmmmmmmmmmmm
mmmmmmmmmmmmmmmm
mmmmmmmmmmmmmmmm
"""
GLYPH_INK = {'m': (255, 0, 255), 'k': BLACK, 'w': WHITE, 'y': (240, 200, 80)}


def make_icons():
    folder = os.path.join(ROOT, 'resources', 'icon')
    os.makedirs(folder, exist_ok=True)
    ink = {'.': WHITE, '#': BLACK}
    write_bmp(os.path.join(folder, 'layer_visible0.bmp'), grid(EYE_SHUT, {'.': WHITE, '#': GREY}))
    write_bmp(os.path.join(folder, 'layer_visible1.bmp'), grid(EYE_OPEN, ink))
    write_bmp(os.path.join(folder, 'popup_menu.bmp'), grid(POPUP, ink))
    write_bmp(os.path.join(folder, 'tool_panel_visible0.bmp'), grid(PANEL_HIDDEN, {'.': WHITE, '#': GREY}))
    write_bmp(os.path.join(folder, 'tool_panel_visible1.bmp'), grid(PANEL_SHOWN, {'.': WHITE, '#': (40, 40, 60)}))
    write_bmp(os.path.join(folder, 'new_layer.bmp'), grid(NEW_LAYER, GLYPH_INK))
    write_bmp(os.path.join(folder, 'del_layer.bmp'), grid(DEL_LAYER, GLYPH_INK))
    write_bmp(os.path.join(folder, 'new_folder.bmp'), grid(NEW_FOLDER, GLYPH_INK))


def sound_names():
    with open(os.path.join(ROOT, 'src', 'app', 'command_dispatch.cpp'), encoding='utf-8') as f:
        table = f.read().split('command_sounds[] = {', 1)[1].split('};', 1)[0]
    names = set(re.findall(r'"([a-z0-9_]+)"', table))
    with open(os.path.join(ROOT, 'src', 'app', 'sounds.h'), encoding='utf-8') as f:
        names |= set(re.findall(r'_sound_name = "([a-z0-9_]+)"', f.read()))
    return sorted(names)


def write_wave(path, samples, rate):
    data = b''.join(struct.pack('<h', s) for s in samples)
    fmt = struct.pack('<HHIIHH', 1, 1, rate, rate * 2, 2, 16)
    body = b'WAVE' + b'fmt ' + struct.pack('<I', len(fmt)) + fmt + b'data' + struct.pack('<I', len(data)) + data
    with open(path, 'wb') as f:
        f.write(b'RIFF' + struct.pack('<I', len(body)) + body)


def make_sounds():
    folder = os.path.join(ROOT, 'resources', 'wav')
    os.makedirs(folder, exist_ok=True)
    rate = 22050
    for name in sound_names():
        # A short chirp whose pitch comes from the name, so that commands
        # sound different; the start and exit sounds are longer.
        seed = zlib.crc32(name.encode())
        base = 440 + seed % 660
        slide = ((seed >> 12) % 400) - 200
        seconds = 0.3 if name in ('zedadiderevaro', 'veduzudaravavero') else 0.09
        count = int(rate * seconds)
        samples = []
        phase = 0.0
        for i in range(count):
            t = i / count
            phase += 2 * math.pi * (base + slide * t) / rate
            envelope = min(1.0, i / 200) * (1 - t) ** 2
            samples.append(int(9000 * envelope * math.sin(phase)))
        write_wave(os.path.join(folder, name + '.wav'), samples, rate)


if __name__ == '__main__':
    make_icons()
    make_sounds()
