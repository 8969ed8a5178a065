"""Reference values of Python's colorsys for the HSV conversion tests.

Prints two kinds of lines:
  rgb R G B H S V      colorsys.rgb_to_hsv of the bytes / 255, hue in degrees
  hsv H S V R G B      colorsys.hsv_to_rgb of hue (degrees) / 360, channels x 255
"""
import colorsys
import random

STEPS = list(range(0, 256, 17)) + [1, 127, 128, 254]


def main():
    colours = [(r, g, b) for r in STEPS for g in STEPS for b in STEPS]
    rng = random.Random(20261214)
    colours += [tuple(rng.randrange(256) for _ in range(3)) for _ in range(4000)]
    for r, g, b in colours:
        h, s, v = colorsys.rgb_to_hsv(r / 255, g / 255, b / 255)
        print("rgb", r, g, b, repr(h * 360), repr(s), repr(v))
    for _ in range(4000):
        h = rng.randrange(0, 3600) / 10
        s = rng.randrange(0, 1001) / 1000
        v = rng.randrange(0, 1001) / 1000
        r, g, b = colorsys.hsv_to_rgb(h / 360, s, v)
        print("hsv", repr(h), repr(s), repr(v), repr(r * 255), repr(g * 255), repr(b * 255))


if __name__ == "__main__":
    main()
