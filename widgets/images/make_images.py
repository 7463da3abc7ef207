#!/usr/bin/env python3
# Draws the bitmap images of the shared widgets (popover frame and arrows in both theme trees, the
# dialog overlay frame) from simple shapes, so that the artwork is ours and can be remade:
# python3 make_images.py
import os, struct, zlib

def png(path, w, h, pixel):
    raw = b"".join(b"\0" + b"".join(bytes(pixel(x, y)) for x in range(w)) for y in range(h))
    def chunk(t, d):
        return struct.pack(">I", len(d)) + t + d + struct.pack(">I", zlib.crc32(t + d) & 0xffffffff)
    data = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0))
    data += chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")
    os.makedirs(os.path.dirname(path) or ".", exist_ok=True)
    open(path, "wb").write(data)

CLEAR = (0, 0, 0, 0)

def rounded_box(w, h, inset, radius, fill, edge):
    # A filled box `inset` pixels in from every side with rounded corners and a one-pixel edge.
    def p(x, y):
        left, top, right, bottom = inset, inset, w - 1 - inset, h - 1 - inset
        if not (left <= x <= right and top <= y <= bottom):
            return CLEAR
        cx = min(max(x, left + radius), right - radius)
        cy = min(max(y, top + radius), bottom - radius)
        d2 = (x - cx) ** 2 + (y - cy) ** 2
        if d2 > radius * radius:
            return CLEAR
        if d2 > (radius - 1) ** 2 or x in (left, right) or y in (top, bottom):
            return edge + (255,)
        return fill + (255,)
    return p

def up_arrow(w, h, fill, edge):
    # Apex at the top centre, base on the bottom row (which meets the frame's edge).
    def p(x, y):
        half = (w - 1) / 2.0
        reach = half * y / (h - 1)
        dx = abs(x - half)
        if dx > reach + 0.5:
            return CLEAR
        if dx > reach - 1.0 and y < h - 1:
            return edge + (255,)
        return fill + (255,)
    return p

def rotate(pixel, w, h, turn):
    # The up arrow of size w x h turned: "down", "left" (apex left) or "right" (apex right).
    if turn == "down":
        return lambda x, y: pixel(x, h - 1 - y)
    if turn == "left":
        return lambda x, y: pixel(y, x)
    if turn == "right":
        return lambda x, y: pixel(y, h - 1 - x)
    return pixel

themes = {
    "dark": dict(fill=(48, 48, 50), edge=(20, 20, 22)),
    "light": dict(fill=(246, 246, 246), edge=(170, 170, 170)),
}
for name, t in themes.items():
    d = name + "/popover/"
    png(d + "border.png", 39, 39, rounded_box(39, 39, 6, 6, t["fill"], t["edge"]))
    up = up_arrow(29, 19, t["fill"], t["edge"])
    png(d + "up_arrow.png", 29, 19, up)
    png(d + "down_arrow.png", 29, 19, rotate(up, 29, 19, "down"))
    png(d + "left_arrow.png", 19, 29, rotate(up, 29, 19, "left"))
    png(d + "right_arrow.png", 19, 29, rotate(up, 29, 19, "right"))

# The frame of the dialog overlays: 12-pixel borders around a plain middle.
png("common/theme/images/brevix_dialog_overlay.png", 36, 36,
    rounded_box(36, 36, 3, 8, (58, 58, 60), (24, 24, 26)))
