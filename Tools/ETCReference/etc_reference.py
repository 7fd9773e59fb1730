#!/usr/bin/env python3
"""Independent reference decoder of single ETC2 / EAC blocks, written from the
published format description (OpenGL ES 3.0, Ericsson Texture Compression). It
prints the expected RGBA tiles that the block decoder tests pin, so the C++
decoder is checked against a second, separately written implementation.

    python3 Tools/ETCReference/etc_reference.py

Each block is given as 16 hexadecimal digits (its 8 bytes, first byte first).
A tile is printed as 16 pixels in raster order (row 0 first), each RGBA.
"""

MODIFIERS = [(2, 8), (5, 17), (9, 29), (13, 42), (18, 60), (24, 80), (33, 106), (47, 183)]
DISTANCES = [3, 6, 11, 16, 23, 32, 41, 64]
ALPHA = [
    [-3, -6, -9, -15, 2, 5, 8, 14], [-3, -7, -10, -13, 2, 6, 9, 12], [-2, -5, -8, -13, 1, 4, 7, 12],
    [-2, -4, -6, -13, 1, 3, 5, 12], [-3, -6, -8, -12, 2, 5, 7, 11], [-3, -7, -9, -11, 2, 6, 8, 10],
    [-4, -7, -8, -11, 3, 6, 7, 10], [-3, -5, -8, -11, 2, 4, 7, 10], [-2, -6, -8, -10, 1, 5, 7, 9],
    [-2, -5, -8, -10, 1, 4, 7, 9], [-2, -4, -8, -10, 1, 3, 7, 9], [-2, -5, -7, -10, 1, 4, 6, 9],
    [-3, -4, -7, -10, 2, 3, 6, 9], [-1, -2, -3, -10, 0, 1, 2, 9], [-4, -6, -8, -9, 3, 5, 7, 8],
    [-3, -5, -7, -9, 2, 4, 6, 8]]


class Bits:
    """The block as a string of 64 characters, bit 63 first."""

    def __init__(self, hexdigits):
        self.s = bin(int(hexdigits, 16))[2:].zfill(64)

    def get(self, high, low):
        # Bits high..low inclusive, high being the larger bit number.
        return int(self.s[63 - high:64 - low], 2)


def clamp(v):
    return max(0, min(255, v))


def ext(v, bits):
    v <<= 8 - bits
    return v | (v >> bits)


def index(bits, x, y):
    n = x * 4 + y
    return (bits.get(n + 16, n + 16) << 1) | bits.get(n, n)


def signed3(v):
    return v - 8 if v >= 4 else v


def colour_tile(hexdigits, punch):
    b = Bits(hexdigits)
    tile = [[None] * 4 for _ in range(4)]
    diff = b.get(33, 33)
    flip = b.get(32, 32)
    opaque = diff == 1 if punch else True

    def pixel_paint(paint):
        for y in range(4):
            for x in range(4):
                i = index(b, x, y)
                if punch and not opaque and i == 2:
                    tile[y][x] = (0, 0, 0, 0)
                else:
                    tile[y][x] = tuple(clamp(c) for c in paint[i]) + (255,)

    def subblocks(c1, c2):
        tables = (b.get(39, 37), b.get(36, 34))
        for y in range(4):
            for x in range(4):
                second = (y >= 2) if flip else (x >= 2)
                base = c2 if second else c1
                i = index(b, x, y)
                if punch and not opaque and i == 2:
                    tile[y][x] = (0, 0, 0, 0)
                    continue
                small, large = MODIFIERS[tables[1 if second else 0]]
                mod = [small, large, -small, -large][i]
                if punch and not opaque and i == 0:
                    mod = 0
                tile[y][x] = tuple(clamp(c + mod) for c in base) + (255,)

    if diff == 0 and not punch:
        c1 = [ext(b.get(63, 60), 4), ext(b.get(55, 52), 4), ext(b.get(47, 44), 4)]
        c2 = [ext(b.get(59, 56), 4), ext(b.get(51, 48), 4), ext(b.get(43, 40), 4)]
        subblocks(c1, c2)
        return tile
    r, g, bl = b.get(63, 59), b.get(55, 51), b.get(47, 43)
    dr, dg, db = signed3(b.get(58, 56)), signed3(b.get(50, 48)), signed3(b.get(42, 40))
    if not 0 <= r + dr <= 31:
        # T mode
        c1 = [ext((b.get(60, 59) << 2) | b.get(57, 56), 4), ext(b.get(55, 52), 4), ext(b.get(51, 48), 4)]
        c2 = [ext(b.get(47, 44), 4), ext(b.get(43, 40), 4), ext(b.get(39, 36), 4)]
        d = DISTANCES[(b.get(35, 34) << 1) | b.get(32, 32)]
        pixel_paint([c1, [c + d for c in c2], c2, [c - d for c in c2]])
    elif not 0 <= g + dg <= 31:
        # H mode
        r1, g1, b1 = b.get(62, 59), (b.get(58, 56) << 1) | b.get(52, 52), (b.get(51, 51) << 3) | b.get(49, 47)
        r2, g2, b2 = b.get(46, 43), b.get(42, 39), b.get(38, 35)
        order = 1 if (r1 << 8 | g1 << 4 | b1) >= (r2 << 8 | g2 << 4 | b2) else 0
        d = DISTANCES[(b.get(34, 34) << 2) | (b.get(32, 32) << 1) | order]
        c1 = [ext(r1, 4), ext(g1, 4), ext(b1, 4)]
        c2 = [ext(r2, 4), ext(g2, 4), ext(b2, 4)]
        pixel_paint([[c + d for c in c1], [c - d for c in c1], [c + d for c in c2], [c - d for c in c2]])
    elif not 0 <= bl + db <= 31:
        # planar mode
        o = [ext(b.get(62, 57), 6), ext((b.get(56, 56) << 6) | b.get(54, 49), 7),
             ext((b.get(48, 48) << 5) | (b.get(44, 43) << 3) | b.get(41, 39), 6)]
        h = [ext((b.get(38, 34) << 1) | b.get(32, 32), 6), ext(b.get(31, 25), 7), ext(b.get(24, 19), 6)]
        v = [ext(b.get(18, 13), 6), ext(b.get(12, 6), 7), ext(b.get(5, 0), 6)]
        for y in range(4):
            for x in range(4):
                tile[y][x] = tuple(clamp((x * (h[c] - o[c]) + y * (v[c] - o[c]) + 4 * o[c] + 2) >> 2)
                                   for c in range(3)) + (255,)
    else:
        c1 = [ext(r, 5), ext(g, 5), ext(bl, 5)]
        c2 = [ext(r + dr, 5), ext(g + dg, 5), ext(bl + db, 5)]
        subblocks(c1, c2)
    return tile


def alpha_values(hexdigits):
    b = Bits(hexdigits)
    base, mult, table = b.get(63, 56), b.get(55, 52), b.get(51, 48)
    out = [[0] * 4 for _ in range(4)]
    for x in range(4):
        for y in range(4):
            n = x * 4 + y
            i = b.get(47 - 3 * n, 45 - 3 * n)
            out[y][x] = clamp(base + ALPHA[table][i] * mult)
    return out


CASES = [
    # name, colour block, punch-through, alpha block or None
    ("individual", "8F3A6C1024C3F00F", False, None),
    ("differential", "84A2C6F2A56B19E4", False, None),
    ("t_mode", "0E5A93C7B1D29F38", False, None),
    ("h_mode", "4B07E3A77C19D2B6", False, None),
    ("planar", "3A5C077B2D964E83", False, None),
    ("punch_opaque", "84A2C6F2A56B19E4", True, None),
    ("punch_transparent", "84A2C6F0FFFF0000", True, None),
    ("punch_t_mode", "0E5A93C5B1D29F38", True, None),
    ("rgba8", "5A3C9F1B2E7D4A86", False, "9D4BE51C3A7F826D"),
    ("eac_zero_multiplier", "8F3A6C1024C3F00F", False, "800F123456789ABC"),
]


def main():
    for name, colour, punch, alpha in CASES:
        tile = colour_tile(colour, punch)
        if alpha is not None:
            a = alpha_values(alpha)
            tile = [[tile[y][x][:3] + (a[y][x],) for x in range(4)] for y in range(4)]
        flat = [c for row in tile for px in row for c in px]
        print("%s %s %s %s" % (name, colour, alpha or "-", " ".join(str(v) for v in flat)))


if __name__ == "__main__":
    main()
