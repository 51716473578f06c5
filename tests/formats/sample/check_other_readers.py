#!/usr/bin/python3
"""Reads a PSD of the program's writer with psd-tools and ImageMagick's
identify and compares what they find (layer names in Japanese among it)
with what the program wrote down. Skips when psd-tools is not installed.

    check_other_readers.py WRITER OUTPUT_FOLDER
"""
import json
import os
import subprocess
import sys

try:
    from psd_tools import PSDImage
except ImportError:
    PSDImage = None

# CTest counts this exit status as a skipped test.
SKIPPED = 77


def fail(message):
    print("FAIL:", message)
    sys.exit(1)


def main():
    if PSDImage is None:
        print("SKIP: psd-tools is not installed (Debian's python3-psd-tools; "
              "bash scripts/setup.sh --tests installs it)")
        sys.exit(SKIPPED)
    writer, out = sys.argv[1], sys.argv[2]
    os.makedirs(out, exist_ok=True)
    subprocess.run([writer, out], check=True)
    path = os.path.join(out, "sample.psd")
    expected = json.load(open(os.path.join(out, "sample.json"), encoding="utf-8"))

    psd = PSDImage.open(path)
    if (psd.width, psd.height) != (expected["width"], expected["height"]):
        fail("size %r" % ((psd.width, psd.height),))
    # psd-tools gives a character beyond U+FFFF as its two UTF-16 halves.
    def joined(name):
        return name.encode("utf-16-be", "surrogatepass").decode("utf-16-be")
    found = {joined(layer.name): layer for layer in psd.descendants()}
    checked = 0
    for want in expected["layers"]:
        if want["kind"] == "end":
            continue  # psd-tools folds end markers into their groups
        layer = found.get(want["name"])
        if layer is None:
            fail("no layer %r among %r" % (want["name"], sorted(found)))
        name = want["name"]
        if layer.kind != want["kind"]:
            fail("%s: kind %s, not %s" % (name, layer.kind, want["kind"]))
        if layer.visible != want["visible"]:
            fail("%s: visible %s" % (name, layer.visible))
        if layer.opacity != want["opacity"]:
            fail("%s: opacity %s" % (name, layer.opacity))
        key = layer.blend_mode.value.decode("ascii")
        if key != want["blend"]:
            fail("%s: blend %r, not %r" % (name, key, want["blend"]))
        if bool(layer.clipping_layer) != want["clipping"]:
            fail("%s: clipping %s" % (name, layer.clipping_layer))
        if want["kind"] != "pixel":
            continue
        image = layer.topil() if layer.has_pixels() else None
        if image is not None:
            image = image.convert("RGBA")
        mask_image = layer.mask.topil() if layer.has_mask() and layer.mask.width > 0 else None
        for x, y, r, g, b, a, m in want["pixels"]:
            got = (0, 0, 0, 0)
            if image is not None:
                lx, ly = x - layer.left, y - layer.top
                if 0 <= lx < image.width and 0 <= ly < image.height:
                    got = image.getpixel((lx, ly))
            if got[3] != a or (a and got[:3] != (r, g, b)):
                fail("%s at %d,%d: %r, not %r" % (name, x, y, got, (r, g, b, a)))
            if m >= 0:
                if not layer.has_mask():
                    fail("%s: no mask" % name)
                mv = layer.mask.background_color
                mx, my = x - layer.mask.left, y - layer.mask.top
                if mask_image is not None and 0 <= mx < mask_image.width and 0 <= my < mask_image.height:
                    mv = mask_image.getpixel((mx, my))
                if mv != m:
                    fail("%s: mask at %d,%d is %r, not %r" % (name, x, y, mv, m))
        checked += 1

    merged = psd.topil().convert("RGB")
    for x, y, r, g, b in expected["composite"]:
        if merged.getpixel((x, y)) != (r, g, b):
            fail("merged image at %d,%d: %r, not %r" % (x, y, merged.getpixel((x, y)), (r, g, b)))

    # identify: the merged image, then one frame per layer holding pixels.
    frames = subprocess.run(["identify", path], check=True, capture_output=True, text=True).stdout.split("\n")
    frames = [f for f in frames if f.strip()]
    with_pixels = sum(1 for w in expected["layers"] if w["kind"] == "pixel" and any(p[5] for p in w["pixels"]))
    if len(frames) != 1 + with_pixels:
        fail("identify lists %d frames, not %d:\n%s" % (len(frames), 1 + with_pixels, "\n".join(frames)))
    # The composite as JPEG and PNG: quality 90 and 96 dots per inch.
    jpeg = subprocess.run(["identify", "-format", "%Q %x %y %U", os.path.join(out, "sample.jpg")], check=True,
                          capture_output=True, text=True).stdout.split()
    if jpeg[:3] != ["90", "96", "96"] or jpeg[3] != "PixelsPerInch":
        fail("JPEG quality and resolution: %r" % jpeg)
    png = subprocess.run(["pngcheck", "-v", os.path.join(out, "sample.png")], capture_output=True, text=True).stdout
    if "3780x3780 pixels/meter" not in png.replace(" x ", "x") or "No errors" not in png:
        fail("pngcheck:\n" + png)
    print("psd-tools and identify agree on %d layers and the merged image; JPEG 90 at 96 dpi; PNG pHYs 3780"
          % checked)


if __name__ == "__main__":
    main()
