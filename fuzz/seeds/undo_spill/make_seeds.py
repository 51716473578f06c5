#!/usr/bin/python3
"""Writes spill files for the undo_spill target's two grids, entry by entry
as the spill writes them: int32 count, then per released tile its column,
row, byte count and bytes (little-endian). The four-channel grid holds every
storage kind and type; the one-channel grid full and one-bit tiles."""
import struct

COLUMNS = 4
WRITTEN = [0, 1, 2, 3, 5, 7, 8, 9, 10]
KINDS = [0, 1, 3, 4]  # raw, raw fixed, colour and alpha, plane runs


def tile_type(i):
    return i % 3 if i >= 8 else 0


def runs(plane):
    """One plane's run stream: n (1..127) and a value, or -m and m literals."""
    out, i = bytearray(), 0
    while i < len(plane):
        n = 1
        while i + n < len(plane) and n < 127 and plane[i + n] == plane[i]:
            n += 1
        if n > 1:
            out += bytes([n, plane[i]])
            i += n
            continue
        start = i
        while i < len(plane) and i - start < 127 and (i + 1 >= len(plane) or plane[i + 1] != plane[i]):
            i += 1
        out += bytes([256 - (i - start)]) + bytes(plane[start:i])
    return bytes(out)


def pixels(i):
    """A tile of blue, green, red, alpha: bands of colour with a soft edge."""
    px = bytearray()
    for y in range(64):
        for x in range(64):
            px += bytes([(x * 4 + i) & 255, (y // 8 * 30) & 255, 200 if x < 32 else 40, 255 if y < 48 else y * 3])
    return bytes(px)


def four_channel(i):
    if tile_type(i) == 1:
        return bytes((0xF0 if (k // 8) % 2 else 0x0F) for k in range(512))
    if tile_type(i) == 2:
        return bytes((x * 4) & 255 for x in range(64) for _ in range(64))
    kind, px = KINDS[i % 4], pixels(i)
    if kind in (0, 1):
        return px
    if kind == 3:
        return bytes([10, 20, 30]) + px[3::4]
    return b"".join(runs(px[c::4]) for c in range(4))


def one_channel(i):
    if tile_type(i) == 1:
        return bytes(0xAA for _ in range(512))
    return bytes(((x + y) * 2) & 255 for y in range(64) for x in range(64))


for name, tile in (("four_channels.spill", four_channel), ("one_channel.spill", one_channel)):
    out = struct.pack("<i", len(WRITTEN))
    for i in WRITTEN:
        data = tile(i)
        out += struct.pack("<iii", i % COLUMNS, i // COLUMNS, len(data)) + data
    open(name, "wb").write(out)
