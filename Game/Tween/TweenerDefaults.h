#pragma once

// The tween library's enumerations and its one block of default settings, which
// every part of the library reads when an argument is missing. The fields are
// writable at run time; readers take the current value when they read.

#include "External/ManagedRuntime/Declare.h"
#include "External/ManagedRuntime/Text.h"
#include "Managed/Engine/Math/Color.h"
#include "Managed/Engine/Math/Vector3.h"
#include "Managed/Engine/Transform/Transform.h"

#include <span>

namespace Zurad
{
// The 32 ease curves, numbered in the order they are declared (TweenEase.cpp).
enum class TweenEase : int32_t
{
    Linear = 0,
    Spring,
    Pow2In,
    Pow2Out,
    Pow2InOut,
    Pow3In,
    Pow3Out,
    Pow3InOut,
    Pow4In,
    Pow4Out,
    Pow4InOut,
    Pow5In,
    Pow5Out,
    Pow5InOut,
    SineIn,
    SineOut,
    SineInOut, // 16: the default
    ExpIn,
    ExpOut,
    ExpInOut,
    CircleIn,
    CircleOut, // 21: colours, sounds and values
    CircleInOut,
    BounceIn,
    BounceOut,
    BounceInOut,
    OvershootIn,
    OvershootOut,
    OvershootInOut,
    WobbleIn,
    WobbleOut,
    WobbleInOut,
};
std::span<const System::EnumMember> EnumMembers(TweenEase);
void Describe(ri2var::ClassBuilder<TweenEase>& c);
inline constexpr int32_t kEaseCount = 32;
// What the jolt entry points store: no ease curve (jolts use their own curve).
inline constexpr int32_t kJoltEase = 32;
// What colour, sound and value entry points store when the caller gave no ease.
inline constexpr int32_t kSoftEase = 21;

enum class TweenRepeat : int32_t
{
    None = 0,
    Restart = 1,
    BackAndForth = 2,
};
std::span<const System::EnumMember> EnumMembers(TweenRepeat);
void Describe(ri2var::ClassBuilder<TweenRepeat>& c);

// Material colour properties a renderer tint can write; each member's name is the
// property's name.
enum class TweenColorSlot : int32_t
{
    _Color = 0,
    _TintColor = 1,
    _SpecColor = 2,
    _EmissionColor = 3,
};
std::span<const System::EnumMember> EnumMembers(TweenColorSlot);
void Describe(ri2var::ClassBuilder<TweenColorSlot>& c);

struct TweenerDefaults
{
    static inline float duration = 1.0f;
    static inline float startDelay = 0.0f;
    static inline TweenColorSlot colorSlot = TweenColorSlot::_Color;
    static inline int32_t easeId = 16;
    static inline bool useLocal = false;
    static inline RovedEngine::Space coordSpace = RovedEngine::Space::Self;
    static inline RovedEngine::Color drawColor{1.0f, 1.0f, 1.0f, 1.0f};
    static inline float followFraction = 0.05f;
    static inline float followSeconds = 1.0f * 0.05f;
    static inline int32_t overlayDepth = 999999;
    static inline float aimAhead = 0.05f;
    static inline bool useUnscaledClock = false;
    static inline RovedEngine::Vector3 upward{0.0f, 1.0f, 0.0f};
};

// ---- Ease curves: (start, end, t) to value ----
using TweenEaseProc = float (*)(float start, float end, float t);
// The curve of an ease number 0 to 31, or null for any other number.
TweenEaseProc EaseByNumber(int32_t easeId);
} // namespace Zurad
