#!/usr/bin/env python3
"""Golden bit patterns of the managed math value types, computed independently.

Every single-precision step is done in double and rounded to float32 with
struct (exact for +, -, *, / and sqrt, whose double results round to the same
float as a float unit's would), the double-precision steps stay double, and the
random generator is a separate xorshift128. Prints one line per case:
    <case name> 0x<32-bit pattern>
which Tests/Managed/Engine/Math/MathGoldenTests.cpp holds as its table.
"""

import math
import struct


def f32(value):
    return struct.unpack('<f', struct.pack('<f', value))[0]


def bits(value):
    return struct.unpack('<I', struct.pack('<f', f32(value)))[0]


def ibits(value):
    return value & 0xFFFFFFFF


INF = float('inf')
NAN = float('nan')


# ---- Mathf ----

def clamp01(v):
    if v < 0.0:
        return 0.0
    return 1.0 if v > 1.0 else v


def round_to_even(f):
    x = float(f)
    if not math.isfinite(x):
        return x
    fraction, integral = math.modf(x)
    odd = int(integral) & 1
    if x >= 0.0:
        if fraction == 0.5:
            return integral + 1.0 if odd else integral
        return math.floor(x + 0.5)
    if fraction == -0.5:
        return integral - 1.0 if odd else integral
    return math.ceil(x - 0.5)


def saturating_int(x):
    if math.isnan(x):
        return 0
    return int(max(-2147483648, min(2147483647, x)))


def repeat(t, length):
    return f32(t - f32(math.floor(f32(t / length)) * length))


def delta_angle(current, target):
    d = repeat(f32(target - current), 360.0)
    return f32(d - 360.0) if d > 180.0 else d


def approximately(a, b):
    epsilon = struct.unpack('<f', struct.pack('<I', 0x00800000))[0]
    tolerance = max(f32(f32(1e-6) * max(abs(a), abs(b))), f32(epsilon * 8.0))
    return abs(f32(b - a)) < tolerance


def smooth_damp(c, g, v, s, m, dt):
    c, g, v, s, m, dt = map(f32, (c, g, v, s, m, dt))
    s = f32(0.0001) if f32(0.0001) > s else s
    omega = f32(2.0 / s)
    x = f32(omega * dt)
    k = f32(1.0 / f32(f32(f32(x + 1.0) + f32(x * f32(x * f32(0.48)))) +
                      f32(x * f32(x * f32(x * f32(0.235))))))
    change = f32(c - g)
    max_change = f32(s * m)
    if change > max_change:
        change = max_change
    if change < -max_change:
        change = -max_change
    clamped = f32(c - change)
    temp = f32(f32(v + f32(omega * change)) * dt)
    output = f32(clamped + f32(f32(change + temp) * k))
    if (f32(g - c) > 0.0) == (output > g):
        return g, f32(f32(g - g) / dt)
    return output, f32(f32(v - f32(omega * temp)) * k)


# ---- Vectors and quaternions ----

def lerp3(a, b, t):
    t = clamp01(f32(t))
    return [f32(a[i] + f32(f32(b[i] - a[i]) * t)) for i in range(3)]


def normalize3(v):
    sq = f32(f32(f32(v[0] * v[0]) + f32(v[1] * v[1])) + f32(v[2] * v[2]))
    m = f32(math.sqrt(sq))
    if m > f32(1e-5):
        return [f32(c / m) for c in v]
    return [0.0, 0.0, 0.0]


def quat_mul(l, r):
    lx, ly, lz, lw = l
    rx, ry, rz, rw = r

    def s3(a, b, c, d, sign_d):
        acc = f32(f32(a + b) + c)
        return f32(acc - d) if sign_d < 0 else f32(acc + d)
    m = lambda p, q: f32(p * q)
    x = s3(m(lw, rx), m(lx, rw), m(ly, rz), m(lz, ry), -1)
    y = s3(m(lw, ry), m(ly, rw), m(lz, rx), m(lx, rz), -1)
    z = s3(m(lw, rz), m(lz, rw), m(lx, ry), m(ly, rx), -1)
    w = f32(f32(f32(m(lw, rw) - m(lx, rx)) - m(ly, ry)) - m(lz, rz))
    return [x, y, z, w]


def quat_rotate(q, p):
    x, y, z, w = q
    x2, y2, z2 = f32(x * 2.0), f32(y * 2.0), f32(z * 2.0)
    xx, yy, zz = f32(x * x2), f32(y * y2), f32(z * z2)
    xy, xz, yz = f32(x * y2), f32(x * z2), f32(y * z2)
    wx, wy, wz = f32(w * x2), f32(w * y2), f32(w * z2)

    def row(a, b, c):
        return f32(f32(f32(a * p[0]) + f32(b * p[1])) + f32(c * p[2]))
    return [row(f32(1.0 - f32(yy + zz)), f32(xy - wz), f32(xz + wy)),
            row(f32(xy + wz), f32(1.0 - f32(xx + zz)), f32(yz - wx)),
            row(f32(xz - wy), f32(yz + wx), f32(1.0 - f32(xx + yy)))]


def normalize_angle(a):
    a = f32(a)
    if a < f32(-0.005729578):
        return f32(a + 360.0)
    if a > f32(359.99426):
        return f32(a + -360.0)
    return a


def color32_channel(c):
    scaled = f32(clamp01(f32(c)) * 255.0)
    return 0 if math.isnan(scaled) else int(scaled) & 0xFF


def vector_hash(components):
    h = [struct.unpack('<i', struct.pack('<f', f32(c)))[0] for c in components]
    shifts = [lambda v: v, lambda v: v << 2, lambda v: v >> 2, lambda v: v >> 1]
    result = 0
    for value, shift in zip(h, shifts):
        result ^= shift(value)
    return ibits(result)


# ---- The engine's generator ----

class Xorshift128:
    def __init__(self, seed):
        self.x = seed & 0xFFFFFFFF
        self.y = (self.x * 1812433253 + 1) & 0xFFFFFFFF
        self.z = (self.y * 1812433253 + 1) & 0xFFFFFFFF
        self.w = (self.z * 1812433253 + 1) & 0xFFFFFFFF

    def next_uint(self):
        t = (self.x ^ (self.x << 11)) & 0xFFFFFFFF
        self.x, self.y, self.z = self.y, self.z, self.w
        self.w = (self.w ^ (self.w >> 19) ^ t ^ (t >> 8)) & 0xFFFFFFFF
        return self.w

    def range_float(self, lo, hi):
        scale = struct.unpack('<f', struct.pack('<I', 0x34000001))[0]
        f = f32((self.next_uint() & 0x7FFFFF) * scale)
        return f32(f32(f * lo) + f32(f32(1.0 - f) * hi))

    def range_int(self, lo, hi):
        if lo == hi:
            return lo
        r = self.next_uint()
        if lo < hi:
            return ibits(lo + r % ((hi - lo) & 0xFFFFFFFF))
        return ibits(lo - r % ((lo - hi) & 0xFFFFFFFF))


def cases():
    yield 'Round(2.5)', bits(round_to_even(2.5))
    yield 'Round(3.5)', bits(round_to_even(3.5))
    yield 'Round(-2.5)', bits(round_to_even(-2.5))
    yield 'Round(-3.5)', bits(round_to_even(-3.5))
    yield 'Round(2.49)', bits(round_to_even(f32(2.49)))
    yield 'RoundToInt(-2.5)', ibits(saturating_int(round_to_even(-2.5)))
    yield 'RoundToInt(NaN)', ibits(saturating_int(round_to_even(NAN)))
    yield 'RoundToInt(3e9)', ibits(saturating_int(round_to_even(3e9)))
    yield 'RoundToInt(-inf)', ibits(saturating_int(round_to_even(-INF)))
    yield 'Round(inf)', bits(round_to_even(INF))
    yield 'Round(-1e20)', bits(round_to_even(f32(-1e20)))
    yield 'Sign(-0)', bits(1.0 if -0.0 >= 0.0 else -1.0)
    yield 'Sign(NaN)', bits(1.0 if NAN >= 0.0 else -1.0)
    yield 'Clamp(5,10,0)', bits(10.0)
    yield 'Lerp(0,10,2)', bits(f32(f32(10.0 - 0.0) * clamp01(2.0)) + 0.0)
    yield 'Repeat(-1,3)', bits(repeat(-1.0, 3.0))
    yield 'PingPong(7,3)', bits(f32(3.0 - abs(f32(repeat(7.0, 6.0) - 3.0))))
    yield 'DeltaAngle(0,181)', bits(delta_angle(0.0, 181.0))
    yield 'DeltaAngle(350,10)', bits(delta_angle(350.0, 10.0))
    yield 'Approximately(0,1e-38)', int(approximately(0.0, f32(1e-38)))
    yield 'Approximately(1,1.01)', int(approximately(1.0, f32(1.01)))
    yield 'Approximately(1000,1000.001)', int(approximately(1000.0, f32(1000.001)))
    yield 'Log(1,10)', bits(f32(math.log(1.0) / math.log(10.0)) + 0.0)
    yield 'Pow(2,0.5)', bits(math.pow(2.0, 0.5))
    out, vel = smooth_damp(0.0, 1.0, 100.0, 0.3, INF, 0.1)
    yield 'SmoothDamp(0,1,v100) passes: output', bits(out)
    yield 'SmoothDamp(0,1,v100) passes: velocity', bits(vel)
    out, vel = smooth_damp(0.0, 10.0, 0.0, 0.3, INF, 1.0 / 60.0)
    yield 'SmoothDamp(0,10,v0) step: output', bits(out)
    yield 'SmoothDamp(0,10,v0) step: velocity', bits(vel)
    out, vel = smooth_damp(0.0, 10.0, 0.0, 0.5, 2.0, 0.02)
    yield 'SmoothDamp(0,10) speed 2: output', bits(out)
    yield 'SmoothDamp(0,10) speed 2: velocity', bits(vel)
    for name, channel in (('r', 0.999), ('g', 1.0), ('b', 2.0), ('a', -1.0)):
        yield 'Color32(0.999,1,2,-1).' + name, color32_channel(channel)
    yield 'Color32 254 to Color', bits(f32(254.0) / 255.0)
    sq = f32(f32(f32(f32(1e-5) * f32(1e-5)) + 0.0) + 0.0)
    yield 'Vector3 (0,0,0)==(1e-5,0,0)', int(sq < f32(9.99999944e-11))
    yield 'Vector3 hash (0,0,0)', vector_hash([0.0, 0.0, 0.0])
    yield 'Vector3 hash (-0,0,0)', vector_hash([-0.0, 0.0, 0.0])
    yield 'Vector3 hash (1,2,3)', vector_hash([1.0, 2.0, 3.0])
    yield 'Vector4 hash (1,-2,3,-4)', vector_hash([1.0, -2.0, 3.0, -4.0])
    for i, c in enumerate(lerp3([1.0, 2.0, 3.0], [-4.0, 0.5, 9.0], f32(0.3))):
        yield 'Vector3.Lerp %d' % i, bits(c)
    for i, c in enumerate(normalize3([f32(0.1), f32(-2.5), f32(7.3)])):
        yield 'Vector3.Normalize %d' % i, bits(c)
    q1 = [f32(0.1), f32(0.2), f32(0.3), f32(0.9)]
    q2 = [f32(-0.4), f32(0.5), f32(0.1), f32(0.7)]
    for i, c in enumerate(quat_mul(q1, q2)):
        yield 'Quaternion product %d' % i, bits(c)
    for i, c in enumerate(quat_rotate(q1, [f32(1.5), f32(-2.0), f32(0.25)])):
        yield 'Quaternion rotate %d' % i, bits(c)
    yield 'NormalizeAngles(-1)', bits(normalize_angle(-1.0))
    yield 'NormalizeAngles(359.999)', bits(normalize_angle(f32(359.999)))
    yield 'NormalizeAngles(-0.001)', bits(normalize_angle(f32(-0.001)))
    for i, c in enumerate([-0.0, -0.0, -0.0, 2.0]):
        yield 'Quaternion.Inverse(0,0,0,2) %d' % i, bits(c)
    random = Xorshift128(1234)
    for i in range(3):
        yield 'Seed 1234: Range(-2,5) #%d' % i, bits(random.range_float(-2.0, 5.0))
        yield 'Seed 1234: RandomRangeInt(-10,10) #%d' % i, random.range_int(-10, 10) & 0xFFFFFFFF
        yield 'Seed 1234: RandomRangeInt(7,3) #%d' % i, random.range_int(7, 3) & 0xFFFFFFFF


if __name__ == '__main__':
    for name, value in cases():
        print('%s 0x%08X' % (name, value))
