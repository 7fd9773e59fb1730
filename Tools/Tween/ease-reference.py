#!/usr/bin/env python3
"""An independent reading of the tween library's 32 ease curves, in double
precision: prints the table of the ease tests (start 2, end 12; t = 0, 0.3, 0.7, 1)."""
import math

S = 1.70158
S2 = S * 1.525
P = 0.3


def bounce(d, t):
    if t < 1 / 2.75:
        return d * 7.5625 * t * t
    if t < 2 / 2.75:
        u = t - 1.5 / 2.75
        return d * (7.5625 * u * u + 0.75)
    if t < 2.5 / 2.75:
        u = t - 2.25 / 2.75
        return d * (7.5625 * u * u + 0.9375)
    u = t - 2.625 / 2.75
    return d * (7.5625 * u * u + 0.984375)


def spring(t):
    t = min(max(t, 0), 1)
    return (math.sin(t * math.pi * (0.2 + 2.5 * t ** 3)) * (1 - t) ** 2.2 + t) * (1 + 1.2 * (1 - t))


def wobble_in(t):
    return t if t in (0, 1) else -(2 ** (10 * (t - 1))) * math.sin((t - 1 - P / 4) * 2 * math.pi / P)


def wobble_out(t):
    return t if t in (0, 1) else 1 + 2 ** (-10 * t) * math.sin((t - P / 4) * 2 * math.pi / P)


def wobble_in_out(t):
    if t in (0, 1):
        return t
    u = 2 * t - 1
    wave = math.sin((u - P / 4) * 2 * math.pi / P)
    return -0.5 * 2 ** (10 * u) * wave if u < 0 else 1 + 0.5 * 2 ** (-10 * u) * wave


# Each curve as a fraction of the way from start to end.
FRACTIONS = [
    ("Linear", lambda t: min(max(t, 0), 1)),
    ("Spring", spring),
]
for n in (2, 3, 4, 5):
    FRACTIONS += [
        (f"Pow{n}In", lambda t, n=n: t ** n),
        (f"Pow{n}Out", lambda t, n=n: 1 - (1 - t) ** n),
        (f"Pow{n}InOut", lambda t, n=n: (2 * t) ** n / 2 if t < 0.5 else 1 - (2 - 2 * t) ** n / 2),
    ]
FRACTIONS += [
    ("SineIn", lambda t: 1 - math.cos(t * math.pi / 2)),
    ("SineOut", lambda t: math.sin(t * math.pi / 2)),
    ("SineInOut", lambda t: (1 - math.cos(math.pi * t)) / 2),
    ("ExpIn", lambda t: 2 ** (10 * (t - 1))),
    ("ExpOut", lambda t: 1 - 2 ** (-10 * t)),
    ("ExpInOut", lambda t: 2 ** (20 * t - 10) / 2 if t < 0.5 else (2 - 2 ** (-20 * t + 10)) / 2),
    ("CircleIn", lambda t: 1 - math.sqrt(1 - t * t)),
    ("CircleOut", lambda t: math.sqrt(1 - (t - 1) ** 2)),
    ("CircleInOut", lambda t: (1 - math.sqrt(1 - 4 * t * t)) / 2 if t < 0.5 else (math.sqrt(1 - (2 * t - 2) ** 2) + 1) / 2),
    ("BounceIn", lambda t: 1 - bounce(1, 1 - t)),
    ("BounceOut", lambda t: bounce(1, t)),
    ("BounceInOut", lambda t: (1 - bounce(1, 1 - 2 * t)) / 2 if t < 0.5 else bounce(1, 2 * t - 1) / 2 + 0.5),
    ("OvershootIn", lambda t: t * t * ((S + 1) * t - S)),
    ("OvershootOut", lambda t: (t - 1) ** 2 * ((S + 1) * (t - 1) + S) + 1),
    ("OvershootInOut", lambda t: (2 * t) ** 2 * ((S2 + 1) * 2 * t - S2) / 2 if t < 0.5
     else ((2 * t - 2) ** 2 * ((S2 + 1) * (2 * t - 2) + S2) + 2) / 2),
    ("WobbleIn", wobble_in),
    ("WobbleOut", wobble_out),
    ("WobbleInOut", wobble_in_out),
]

if __name__ == "__main__":
    for number, (name, fraction) in enumerate(FRACTIONS):
        values = ", ".join(f"{2 + 10 * fraction(t):.6f}f" for t in (0, 0.3, 0.7, 1))
        print(f'    {{"{name}", {number}, {values}}},')
