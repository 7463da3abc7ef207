#!/usr/bin/env python3
"""Writes the particle sprites as raw 32-bit pixels (blue, green, red, alpha; rows of width x 4
bytes, no header). Run from this folder to regenerate them."""
import math


def write(name, side, alpha_of):
    out = bytearray()
    c = (side - 1) / 2.0
    for y in range(side):
        for x in range(side):
            r = math.hypot(x - c, y - c) / (side / 2.0)
            a = max(0.0, min(1.0, alpha_of(r)))
            out += bytes((255, 255, 255, int(round(a * 255))))
    with open(name, "wb") as f:
        f.write(out)


# A bright core fading smoothly to the edge.
write("particle_orb.dat", 100, lambda r: (1.0 - r) ** 2 if r < 1.0 else 0.0)
# A soft, wide glow.
write("particle_glow.dat", 100, lambda r: math.exp(-4.0 * r * r) * (1.0 - r) if r < 1.0 else 0.0)
# A thin ring with a faint inside.
write("particle_bubble.dat", 200,
      lambda r: (0.15 + 0.85 * math.exp(-((r - 0.9) / 0.06) ** 2)) if r < 1.0 else 0.0)
