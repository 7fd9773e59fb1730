#pragma once

// The process-wide services of the Marot2D runtime: one-time initialisation and
// the last error code (Marot2DLibrary), the time in milliseconds (Marot2DClock),
// the math helpers with the random generator (Marot2DMath) and the byte-level
// text routines of the motion reader (Marot2DText). The clock and the generator
// are seams: a stopwatch and a clock-seeded generator by default; tests and
// headless runs install a time source and a seed, so their runs repeat.

#include "External/ManagedRuntime/Delegates.h"
#include "External/ManagedRuntime/Diagnostics.h"
#include "Game/Marot2DCore/Marot2DCommon.h"

namespace Marot2D
{
using ByteArray = ri2var::Array<uint8_t>;

struct Marot2DLibrary : System::Object
{
    static inline bool s_FirstInit = true;
    static inline int32_t s_LastError;
    static constexpr int32_t kClippingMaskBufferSize = 256;
    // Set by the model update when a drawable fails.
    static constexpr int32_t kDrawableUpdateError = 4000;

    // Writes the banner on the first call only.
    static void Init();
    static String* GetVersion();
    static void SetError(int32_t code) { s_LastError = code; }
    // The stored code, which is then reset to 0.
    static int32_t GetError();
    static int32_t GetClippingMaskBufferSize() { return kClippingMaskBufferSize; }

    static void Describe(ri2var::ClassBuilder<Marot2DLibrary>& c);
};

using Marot2DTimeSource = System::Func<int64_t>;

struct Marot2DClock : System::Object
{
    static inline System::Diagnostics::Stopwatch* s_Stopwatch; // static storage: seen by the collector
    static inline Marot2DTimeSource* s_Source;

    // Milliseconds: the installed source's, else the stopwatch's since the first query.
    static int64_t GetTimeMSec();
    // Null returns to the stopwatch.
    static void SetTimeSource(Marot2DTimeSource* source) { s_Source = source; }
    // The engine's game time (Time.time) in milliseconds: a headless run whose
    // frames follow the display clock sees the same times every run.
    static void UseGameTime();
    static int64_t GameTimeMSec();

    static void Describe(ri2var::ClassBuilder<Marot2DClock>& c);
};

struct Marot2DMath : System::Object
{
    static constexpr double kDegreesToRadians = 0.017453292519943295;
    static constexpr float kDegreesToRadiansF = 0.017453292f;
    static constexpr double kRadiansToDegrees = 57.29577951308232;
    static constexpr float kRadiansToDegreesF = 57.29578f;
    static constexpr float kPiF = 3.1415927f;
    static constexpr double kPi = 3.141592653589793;
    static constexpr double kTwoPi = 6.283185307179586;

    static inline System::Random* s_Random; // static storage: seen by the collector

    // 0 below 0, 1 above 1, else 0.5 - cos(pi x) / 2: zero slope at both ends.
    static float FadeCurve(float x);
    // Radians from b to a, in [-pi, pi].
    static double AngleDifference(FloatArray* a, FloatArray* b);
    // The difference of two angles in radians, wrapped into [-pi, pi].
    static double DifferenceOfAngles(double a, double b);
    // Uniform in [0, 1).
    static double NextRandom();
    // Replaces the generator with one of the seed.
    static void SetRandomSeed(int32_t seed);

    static void Describe(ri2var::ClassBuilder<Marot2DMath>& c);
};

struct Marot2DText : System::Object
{
    // Whether the text's bytes stand at index; the text must end strictly before
    // the array's last byte.
    static bool StartsWith(ByteArray* bytes, int32_t index, String* text);
    // A decimal number ("-", digits, "." and digits) read from position before
    // end; out[0] receives the position of the first byte not consumed.
    static double ParseNumber(ByteArray* bytes, int32_t end, int32_t position, IntArray* out);

    static void Describe(ri2var::ClassBuilder<Marot2DText>& c);
};
} // namespace Marot2D
