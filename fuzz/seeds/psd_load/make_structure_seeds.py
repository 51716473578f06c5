#!/usr/bin/env python3
"""Writes the PSD seeds that give the fuzzer structure to work on: folders
nested deep, many records without pixel data, masks of both defaults,
the most extra channels the format counts, and channel data with padding.
The psd_load seeds are whole files; the psd_layer_info seeds are their
layer information alone, for a 96 x 80 RGB header.

    python3 fuzz/seeds/psd_load/make_structure_seeds.py
"""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
LAYER_INFO = os.path.join(HERE, '..', 'psd_layer_info')


def u16(v):
    return struct.pack('>H', v & 0xFFFF)


def u32(v):
    return struct.pack('>I', v & 0xFFFFFFFF)


def packbits(row):
    out = b''
    for i in range(0, len(row), 128):
        piece = row[i:i + 128]
        out += bytes([len(piece) - 1]) + piece
    return out


def channel_data(rows, padding=0):
    """PackBits channel data: compression, row counts, rows, padding."""
    packed = [packbits(r) for r in rows]
    return u16(1) + b''.join(u16(len(p)) for p in packed) + b''.join(packed) + b'\x80' * padding


def block(key, body):
    return b'8BIM' + key + u32(len(body)) + body


def record(rect=(0, 0, 0, 0), channels=(), name=b'L', kind=None, mask=b''):
    """channels: (id, data) pairs."""
    s = b''.join(u32(v) for v in rect) + u16(len(channels))
    for cid, data in channels:
        s += u16(cid) + u32(len(data))
    s += b'8BIMnorm' + bytes([255, 0, 0, 0])
    n = bytes([len(name)]) + name
    while len(n) % 4:
        n += b'\0'
    extra = u32(len(mask)) + mask + u32(0) + n
    if kind is not None:
        extra += block(b'lsct', u32(kind))
    return s + u32(len(extra)) + extra


def layer_info(records):
    """records: (record bytes, [channel data]) pairs."""
    info = u16(len(records)) + b''.join(r for r, _ in records)
    info += b''.join(d for _, datas in records for d in datas)
    if len(info) % 2:
        info += b'\0'
    return u32(len(info)) + info + u32(0)


def psd(width, height, records=None, channels=3, fill=0):
    s = b'8BPS' + u16(1) + b'\0' * 6 + u16(channels) + u32(height) + u32(width) + u16(8) + u16(3)
    s += u32(0) + u32(0)
    section = layer_info(records) if records else b''
    s += u32(len(section)) + section + u16(1)
    rows = [packbits(bytes([fill]) * width) for _ in range(channels * height)]
    return s + b''.join(u16(len(r)) for r in rows) + b''.join(rows)


def red_pixel():
    rows = {-1: b'\xff', 0: b'\xff', 1: b'\0', 2: b'\0'}
    datas = [channel_data([rows[c]]) for c in (-1, 0, 1, 2)]
    return record((1, 1, 2, 2), list(zip((-1, 0, 1, 2), datas))), datas


def nested(depth, ends=True):
    records = [(record(name=b'</Layer group>', kind=3), [])] * (depth if ends else 0)
    records.append(red_pixel())
    records += [(record(name=b'F', kind=1), [])] * depth
    return records


def masked(default, rect):
    body = b''.join(u32(v) for v in rect) + bytes([default, 0]) + u16(0)
    rows = [bytes([(x * 37 + y) & 0xFF for x in range(rect[3] - rect[1])]) for y in range(rect[2] - rect[0])]
    colour = channel_data([b'\x80\x40'] * 2)
    datas = [colour, colour, colour, colour, channel_data(rows) if rows else u16(0)]
    return record((0, 0, 2, 2), list(zip((-1, 0, 1, 2, 0xFFFE), datas)), mask=body), datas


def padded():
    datas = [channel_data([b'\xff\xff', b'\xff\xff'], 4), channel_data([b'\x10\x20', b'\x30\x40'], 4),
             channel_data([b'ab', b'cd'], 6), channel_data([b'AB', b'CD'], 2)]
    return record((0, 0, 2, 2), list(zip((-1, 0, 1, 2), datas))), datas


SEEDS = {
    'nested_300': (96, 80, nested(300)),
    'nested_1200': (96, 80, nested(1200)),
    'nested_no_ends': (96, 80, nested(2000, ends=False)),
    'many_records': (1000, 1, [(record((0, 0, 1, 999)), [])] * 3000),
    'partial_records': (150, 100, [(record((3, 5, 90, 147)), [])] * 200),
    'masks': (200, 130, [masked(255, (0, 0, 0, 0)), masked(0, (10, 70, 14, 140)), masked(255, (60, 3, 64, 9))] * 20),
    'padded_channels': (96, 80, [padded(), padded()]),
}


def main():
    os.makedirs(LAYER_INFO, exist_ok=True)
    for name, (width, height, records) in SEEDS.items():
        with open(os.path.join(HERE, name + '.psd'), 'wb') as f:
            f.write(psd(width, height, records))
        with open(os.path.join(LAYER_INFO, name + '.layers'), 'wb') as f:
            f.write(layer_info(records))
    with open(os.path.join(HERE, 'alpha_56.psd'), 'wb') as f:
        f.write(psd(70, 3, channels=56, fill=7))


if __name__ == '__main__':
    main()
