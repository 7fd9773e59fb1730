#pragma once

// Single-precision constants, rounded once so every user multiplies by the same value.
inline constexpr float kPI = 3.14159265358979323846f;
inline constexpr float kDeg2Rad = 0.0174532925199432958f;
inline constexpr float kRad2Deg = 57.2957795130823208768f;
