#!/usr/bin/env python3
"""Independent reference implementations of the engine's hashes, written from
the published algorithm definitions. They print the expected values that the
hash tests pin, so a change to the C++ code is checked against a second,
separately written implementation rather than against itself.

    python3 Tools/HashReference/hash_reference.py
"""

M64 = (1 << 64) - 1
M32 = (1 << 32) - 1


def crc32(data):
    crc = 0xFFFFFFFF
    for byte in data:
        crc ^= byte
        for _ in range(8):
            crc = (crc >> 1) ^ 0xEDB88320 if crc & 1 else crc >> 1
    return crc ^ 0xFFFFFFFF


def murmur2a(data, seed):
    m, r = 0x5BD1E995, 24

    def mix(h, k):
        k = (k * m) & M32
        k ^= k >> r
        k = (k * m) & M32
        h = (h * m) & M32
        return h ^ k

    h = seed
    n = len(data)
    i = 0
    while n - i >= 4:
        h = mix(h, int.from_bytes(data[i:i + 4], "little"))
        i += 4
    t = 0
    tail = data[i:]
    if len(tail) >= 3:
        t ^= tail[2] << 16
    if len(tail) >= 2:
        t ^= tail[1] << 8
    if len(tail) >= 1:
        t ^= tail[0]
    h = mix(h, t)
    h = mix(h, n)
    h ^= h >> 13
    h = (h * m) & M32
    h ^= h >> 15
    return h


def fnv_engine(text):
    h = 0x811C9DC5
    for byte in text:
        c = byte - 256 if byte >= 128 else byte  # signed char, sign-extended
        h = ((h ^ (c & M32)) * 0x01000193) & M32
    h = (h + (h << 13)) & M32
    h ^= h >> 7
    h = (h + (h << 3)) & M32
    h ^= h >> 17
    h = (h + (h << 5)) & M32
    return h


# ---- SpookyHash V2 ----
SC = 0xDEADBEEFDEADBEEF


def rot(x, k):
    return ((x << k) | (x >> (64 - k))) & M64


def short_mix(h):
    for a, b, c, d, k in ((2, 3, 0, None, 50), (3, 0, 1, None, 52), (0, 1, 2, None, 30), (1, 2, 3, None, 41),
                          (2, 3, 0, None, 54), (3, 0, 1, None, 48), (0, 1, 2, None, 38), (1, 2, 3, None, 37),
                          (2, 3, 0, None, 62), (3, 0, 1, None, 34), (0, 1, 2, None, 5), (1, 2, 3, None, 36)):
        # h[a] = rot(h[a], k); h[a] += h[b]; h[c] ^= h[a]
        h[a] = rot(h[a], k)
        h[a] = (h[a] + h[b]) & M64
        h[c] ^= h[a]


def short_end(h):
    for x, y, k in ((3, 2, 15), (0, 3, 52), (1, 0, 26), (2, 1, 51), (3, 2, 28), (0, 3, 9),
                    (1, 0, 47), (2, 1, 54), (3, 2, 32), (0, 3, 25), (1, 0, 63)):
        # h[x] ^= h[y]; h[y] = rot(h[y], k); h[x] += h[y]
        h[x] ^= h[y]
        h[y] = rot(h[y], k)
        h[x] = (h[x] + h[y]) & M64


def spooky_short(data, seed1, seed2):
    n = len(data)
    h = [seed1, seed2, SC, SC]
    pos = 0
    if n > 15:
        while n - pos >= 32:
            h[2] = (h[2] + int.from_bytes(data[pos:pos + 8], "little")) & M64
            h[3] = (h[3] + int.from_bytes(data[pos + 8:pos + 16], "little")) & M64
            short_mix(h)
            h[0] = (h[0] + int.from_bytes(data[pos + 16:pos + 24], "little")) & M64
            h[1] = (h[1] + int.from_bytes(data[pos + 24:pos + 32], "little")) & M64
            pos += 32
        if n - pos >= 16:
            h[2] = (h[2] + int.from_bytes(data[pos:pos + 8], "little")) & M64
            h[3] = (h[3] + int.from_bytes(data[pos + 8:pos + 16], "little")) & M64
            short_mix(h)
            pos += 16
    rest = data[pos:]
    h[3] = (h[3] + (n << 56)) & M64
    if len(rest) == 0:
        h[2] = (h[2] + SC) & M64
        h[3] = (h[3] + SC) & M64
    else:
        # The first eight remaining bytes go to the third word, the next ones to the fourth.
        padded = rest + bytes(16 - len(rest))
        h[2] = (h[2] + int.from_bytes(padded[0:8], "little")) & M64
        h[3] = (h[3] + int.from_bytes(padded[8:16], "little")) & M64
    short_end(h)
    return h[0], h[1]


MIX_ROT = (11, 32, 43, 31, 17, 28, 39, 57, 55, 54, 22, 46)
END_ROT = (44, 15, 34, 21, 38, 33, 10, 13, 38, 53, 42, 54)


def mix(data, s):
    for i in range(12):
        s[i] = (s[i] + data[i]) & M64
        s[(i + 2) % 12] ^= s[(i + 10) % 12]
        s[(i + 11) % 12] ^= s[i]
        s[i] = rot(s[i], MIX_ROT[i])
        s[(i + 11) % 12] = (s[(i + 11) % 12] + s[(i + 1) % 12]) & M64


def end_partial(h):
    for i in range(12):
        j = (i + 11) % 12
        h[j] = (h[j] + h[(i + 1) % 12]) & M64
        h[(i + 2) % 12] ^= h[j]
        h[(i + 1) % 12] = rot(h[(i + 1) % 12], END_ROT[i])


def spooky_long(data, seed1, seed2):
    h = [seed1, seed2, SC] * 4
    pos = 0
    while len(data) - pos >= 96:
        mix([int.from_bytes(data[pos + 8 * i:pos + 8 * i + 8], "little") for i in range(12)], h)
        pos += 96
    rest = data[pos:]
    block = bytearray(rest + bytes(96 - len(rest)))
    block[95] = len(rest)
    words = [int.from_bytes(block[8 * i:8 * i + 8], "little") for i in range(12)]
    for i in range(12):
        h[i] = (h[i] + words[i]) & M64
    for _ in range(3):
        end_partial(h)
    return h[0], h[1]


def spooky128(data, seed1, seed2):
    if len(data) < 192:
        return spooky_short(data, seed1, seed2)
    return spooky_long(data, seed1, seed2)


def pattern(n):
    """The test message: byte i = (i + 128) mod 256."""
    return bytes((i + 128) & 0xFF for i in range(n))


def murmur_verification():
    """Hashes of keys {}, {0}, {0,1}, ... {0..254} with seeds 256, 255, ..., 2,
    concatenated and hashed again with seed 0."""
    hashes = bytearray()
    for i in range(256):
        key = bytes(range(i))
        hashes += murmur2a(key, 256 - i).to_bytes(4, "little")
    return murmur2a(bytes(hashes), 0)


if __name__ == "__main__":
    print("crc32('123456789') = %08x" % crc32(b"123456789"))
    print("murmur2a verification = %08x" % murmur_verification())
    for n, seed in ((0, 0), (1, 0), (3, 0x9747B28C), (5, 0), (5, 0xD00DD00D), (16, 0x1A21CAC4), (31, 0x9747B28C)):
        print("murmur2a len=%d seed=%08x -> %08x" % (n, seed, murmur2a(pattern(n), seed)))
    for text in (b"", b"a", b"foobar", b"Horizontal", b"\xe3\x81\x82"):
        print("fnv %r -> %08x" % (text, fnv_engine(text)))
    print("spooky32 of pattern(n), seed 0, n = 0..15:",
          ", ".join("%08x" % (spooky128(pattern(n), 0, 0)[0] & M32) for n in range(16)))
    for n, s1, s2 in ((0, 0, 0), (15, 0, 0), (16, 0, 0), (31, 1, 2), (32, 0, 0), (100, 0xDEADBEEF, 0x12345678),
                      (191, 0, 0), (192, 0, 0), (191, 7, 9), (192, 7, 9), (287, 0, 0), (288, 0, 0), (1000, 3, 5)):
        a, b = spooky128(pattern(n), s1, s2)
        print("spooky128 len=%d seeds=(%x,%x) -> %016x %016x" % (n, s1, s2, a, b))
