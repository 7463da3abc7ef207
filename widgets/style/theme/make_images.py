#!/usr/bin/env python3
# Draws the theme's bitmap images (both trees) from simple shapes, so that the artwork is ours
# and can be remade: python3 make_images.py
import struct, zlib, os

def png(path, w, h, pixel):
    raw = b"".join(b"\0" + b"".join(bytes(pixel(x, y)) for x in range(w)) for y in range(h))
    def chunk(t, d):
        return struct.pack(">I", len(d)) + t + d + struct.pack(">I", zlib.crc32(t + d) & 0xffffffff)
    data = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0))
    data += chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")
    os.makedirs(os.path.dirname(path), exist_ok=True)
    open(path, "wb").write(data)

def arrow(colour):
    # A downward triangle 16 x 9: row y spans x from y to 15 - y.
    def p(x, y):
        inside = y <= 7 and y <= x <= 15 - y
        return colour + (255,) if inside else (0, 0, 0, 0)
    return p

def box(fill, edge, radius_rows=0, band=None):
    def p(x, y, w, h):
        if band is not None and y >= h - band:
            return edge + (255,)
        if x == 0 or x == w - 1 or y == 0:
            return edge + (255,)
        return fill + (255,)
    return p

themes = {
    "dark": dict(arrow=(160, 160, 165), tab=(40, 40, 40), sel=(65, 65, 65), edge=(24, 24, 24), band=(65, 65, 65)),
    "light": dict(arrow=(100, 100, 100), tab=(230, 230, 230), sel=(77, 77, 77), edge=(192, 192, 192), band=(77, 77, 77)),
}
for name, t in themes.items():
    d = name + "/theme/images/"
    png(d + "brevix_arrow.png", 16, 9, arrow(t["arrow"]))
    # Authored in pure blue (b - r = 255, g = 0) so that colourising gives exactly the wanted colour.
    png(d + "brevix_arrow_disabled.png", 16, 9, arrow((0, 0, 255)))
    for f, (w, h, fill, band) in {
        "brevix_tab_unselected.png": (40, 32, t["tab"], 10),
        "brevix_tab_selected.png": (40, 32, t["sel"], 10),
        "brevix_tab_blank.png": (40, 32, (0, 0, 0), 10),
        "brevix_frame_tab_north.png": (138, 24, t["tab"], 6),
        "brevix_header_tab_unselected.png": (64, 72, t["tab"], 0),
        "brevix_header_tab_selected.png": (64, 72, t["sel"], 0),
        "brevix_header_tab_blank.png": (64, 72, t["edge"], 0),
    }.items():
        blank = f == "brevix_tab_blank.png"
        def p(x, y, w=w, h=h, fill=fill, band=band, blank=blank):
            if band and y >= h - band:
                return t["band"] + (255,) if y == h - band else t["edge"] + (255,)
            if blank:
                return (0, 0, 0, 0)
            if x == 0 or x == w - 1 or y == 0:
                return t["edge"] + (255,)
            return fill + (255,)
        png(d + f, w, h, p)
