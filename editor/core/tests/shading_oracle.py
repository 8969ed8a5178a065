"""Reference shadings of the mapping modes that work in HSV, from colorsys.

Prints lines "cover PB PG PR CB CG CR -> B G R" and
"ref PB PG PR SB SG SR RB RG RR -> B G R" (pixel, sample or colour, reference;
bytes blue, green, red) with the shaded pixel as floating-point channels.
"""
import colorsys
import math
import random


def hsv(bgr):
    b, g, r = (c / 255 for c in bgr)
    h, s, v = colorsys.rgb_to_hsv(r, g, b)
    return h, s, v


def out(h, s, v):
    r, g, b = colorsys.hsv_to_rgb(h, s, v)
    return b * 255, g * 255, r * 255


def cover(pixel, colour):
    h, s, v = hsv(colour)
    light = max(pixel) / 255
    light = 0.1 if light <= 0.1 else light
    return out(h, s, v * light)


def ref(pixel, sample, reference):
    vr = max(reference) / 255
    vr = 0.01 if vr <= 0.01 else vr
    vb = max(pixel) / 255
    h, s, vp = hsv(sample)
    vp = vp if vp > 0.2 else 0.2
    v = (vb / vr) ** 2 * vp
    if v > 0.9:
        c = max(math.cos((v - 0.9) * 1.3), 0.0)
        s = s - (1 - c) * s
        v = min(v, 1.0)
    v = min(max(v, 0.0), 1.0)
    return out(h, s, v)


def main():
    rng = random.Random(20261214)
    byte = lambda: rng.randrange(256)
    for _ in range(3000):
        p, c = [byte() for _ in range(3)], [byte() for _ in range(3)]
        print("cover", *p, *c, "->", *(repr(x) for x in cover(p, c)))
    for _ in range(3000):
        p, s, r = [byte() for _ in range(3)], [byte() for _ in range(3)], [byte() for _ in range(3)]
        print("ref", *p, *s, *r, "->", *(repr(x) for x in ref(p, s, r)))


if __name__ == "__main__":
    main()
