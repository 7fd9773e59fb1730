/*
 * Wraps engine input and handheld functions as static methods, each going through a constexpr
 * InternalCall object that pairs a managed signature with a C++ function type. Numbers, flags,
 * enums and strings pass directly, while vectors, colours and touches go by pointer, shown by an
 * ampersand in the signature. The wrappers keep no state, so every call asks the engine again. The
 * enums and the Touch struct cross that boundary in binary form, which ties their values and
 * layout to the engine's.
 */
#pragma once

// RovedEngine.Input, RovedEngine.Touch and RovedEngine.Handheld: the keys, axes,
// mouse, touches and composition state of the current frame, and the device's
// movie player, vibration, activity indicator and backup flag of files. Static internal-call wrappers;
// the engine checks the arguments and raises.

#include "External/ManagedRuntime/ClassLibrary.h"
#include "External/ManagedRuntime/InternalCall.h"
#include "Managed/Engine/BaseClasses/Object.h"
#include "Managed/Engine/BaseClasses/Time.h"
#include "Managed/Engine/Math/Color.h"
#include "Managed/Engine/Math/Vector2.h"

#include <cstddef>
#include <cstdint>

namespace RovedEngine
{
// How the platform's text input composes characters while a field has focus.
enum class IMECompositionMode : int32_t
{
    // set_imeCompositionMode passes these numbers on unconverted, so renumbering them would change
    // what the engine is asked for.
    Auto = 0,
    On = 1,
    Off = 2,
};
// An enum cannot have member functions, so its Describe is a free overload chosen by the builder's
// type.
void Describe(ri2var::ClassBuilder<IMECompositionMode>& c);

// What the player shows over a full-screen movie, and what a tap does.
enum class FullScreenMovieControlMode : int32_t
{
    // The mode used when PlayFullScreenMovie is called without a control mode.
    Full = 0,
    Minimal = 1,
    CancelOnInput = 2,
    Hidden = 3,
};
void Describe(ri2var::ClassBuilder<FullScreenMovieControlMode>& c);

// How a full-screen movie is fitted to the screen.
enum class FullScreenMovieScalingMode : int32_t
{
    None = 0,
    // The one scaling mode the Handheld wrappers send; they offer no parameter for another.
    AspectFit = 1,
    AspectFill = 2,
    Fill = 3,
};
void Describe(ri2var::ClassBuilder<FullScreenMovieScalingMode>& c);

namespace iOS
{
// The look of the device's activity indicator; DontShow shows none.
enum class ActivityIndicatorKind : int32_t
{
    // Negative, so the underlying type must stay signed; the visible looks count up from 0.
    DontShow = -1,
    WhiteLarge = 0,
    White = 1,
    Gray = 2,
};
// Declared inside iOS, beside its enum, so the definition has to be qualified with that namespace.
void Describe(ri2var::ClassBuilder<ActivityIndicatorKind>& c);
} // namespace iOS

// One finger on the screen. The engine copies all 68 bytes in one piece from its
// touch table, so this layout is the interface.
struct Touch
{
    int32_t m_TouchId;
    // The three vectors take 8 bytes each, at offsets 4, 12 and 20, so m_TimeDelta starts at 28.
    Vector2 m_Position;
    Vector2 m_RawPosition;
    Vector2 m_PositionDelta;
    float m_TimeDelta;
    int32_t m_TapCount;
    // Phase and kind are kept and returned as plain integers, so callers compare against the
    // numbers listed here.
    int32_t m_Phase; // 0 began, 1 moved, 2 stationary, 3 ended, 4 cancelled
    int32_t m_Kind;  // 0 direct, 1 indirect (remote), 2 stylus
    float m_Pressure;
    float m_MaxPressure;
    float m_Radius;
    float m_RadiusVariance;
    float m_Altitude;
    float m_Azimuth;

    // Plain field reads: the UI reads every touch of every frame.
    int32_t get_touchId() { return m_TouchId; }
    Vector2 get_position() { return m_Position; }
    int32_t get_phase() { return m_Phase; }
    int32_t get_kind() { return m_Kind; }

    static void Describe(ri2var::ClassBuilder<Touch>& c);
};
// Stops the build if the layout moves. The id and three vectors take 4 + 24 = 28 bytes, and three
// more 4-byte fields bring m_Kind to 40; the last float at 64 ends the struct at 68 with no
// padding. Swapping two fields of equal size, such as m_Radius and m_RadiusVariance, would still
// pass, so their order must be kept by hand.
static_assert(sizeof(Touch) == 68 && offsetof(Touch, m_Kind) == 40 && offsetof(Touch, m_Azimuth) == 64);

namespace InputCalls
{
using ri2var::InternalCall;
using System::String;
inline constexpr InternalCall<"RovedEngine.Input::GetKeyInt(System.Int32)", bool(int32_t)> GetKeyInt;
inline constexpr InternalCall<"RovedEngine.Input::GetKeyDownInt(System.Int32)", bool(int32_t)> GetKeyDownInt;
inline constexpr InternalCall<"RovedEngine.Input::GetAxis(System.String)", float(String*)> GetAxis;
inline constexpr InternalCall<"RovedEngine.Input::GetAxisRaw(System.String)", float(String*)> GetAxisRaw;
inline constexpr InternalCall<"RovedEngine.Input::GetButtonDown(System.String)", bool(String*)> GetButtonDown;
inline constexpr InternalCall<"RovedEngine.Input::GetMouseButton(System.Int32)", bool(int32_t)> GetMouseButton;
inline constexpr InternalCall<"RovedEngine.Input::GetMouseButtonDown(System.Int32)", bool(int32_t)> GetMouseButtonDown;
inline constexpr InternalCall<"RovedEngine.Input::GetMouseButtonUp(System.Int32)", bool(int32_t)> GetMouseButtonUp;
// An ampersand after a type in the signature means a reference, which is a pointer on the C++
// side; the result arrives through it and the call itself returns void.
inline constexpr InternalCall<"RovedEngine.Input::INTERNAL_get_mousePosition(RovedEngine.Vector3&)", void(Vector3*)>
    INTERNAL_get_mousePosition;
inline constexpr InternalCall<"RovedEngine.Input::INTERNAL_get_mouseScrollDelta(RovedEngine.Vector2&)", void(Vector2*)>
    INTERNAL_get_mouseScrollDelta;
inline constexpr InternalCall<"RovedEngine.Input::get_mousePresent()", bool()> get_mousePresent;
// Mixes both styles: the index goes by value, while the touch is written through the pointer.
inline constexpr InternalCall<"RovedEngine.Input::INTERNAL_CALL_GetTouch(System.Int32,RovedEngine.Touch&)",
                              void(int32_t, Touch*)>
    INTERNAL_CALL_GetTouch;
inline constexpr InternalCall<"RovedEngine.Input::get_touchCount()", int32_t()> get_touchCount;
inline constexpr InternalCall<"RovedEngine.Input::get_touchSupported()", bool()> get_touchSupported;
inline constexpr InternalCall<"RovedEngine.Input::set_imeCompositionMode(RovedEngine.IMECompositionMode)",
                              void(IMECompositionMode)>
    set_imeCompositionMode;
inline constexpr InternalCall<"RovedEngine.Input::get_compositionString()", String*()> get_compositionString;
inline constexpr InternalCall<"RovedEngine.Input::INTERNAL_set_compositionCursorPos(RovedEngine.Vector2&)",
                              void(Vector2*)>
    INTERNAL_set_compositionCursorPos;
} // namespace InputCalls

struct Input : System::Object
{
    // Keys are plain integers here; no key enum is declared in this header.
    static bool GetKey(int32_t key) { return InputCalls::GetKeyInt(key); }
    static bool GetKeyDown(int32_t key) { return InputCalls::GetKeyDownInt(key); }
    static float GetAxis(System::String* name) { return InputCalls::GetAxis(name); }
    static float GetAxisRaw(System::String* name) { return InputCalls::GetAxisRaw(name); }
    static bool GetButtonDown(System::String* name) { return InputCalls::GetButtonDown(name); }
    static bool GetMouseButton(int32_t button) { return InputCalls::GetMouseButton(button); }
    static bool GetMouseButtonDown(int32_t button) { return InputCalls::GetMouseButtonDown(button); }
    static bool GetMouseButtonUp(int32_t button) { return InputCalls::GetMouseButtonUp(button); }
    static Vector3 get_mousePosition();
    static Vector2 get_mouseScrollDelta();
    static bool get_mousePresent() { return InputCalls::get_mousePresent(); }
    static Touch GetTouch(int32_t index);
    static int32_t get_touchCount() { return InputCalls::get_touchCount(); }
    static bool get_touchSupported() { return InputCalls::get_touchSupported(); }
    static void set_imeCompositionMode(IMECompositionMode mode) { InputCalls::set_imeCompositionMode(mode); }
    static System::String* get_compositionString() { return InputCalls::get_compositionString(); }
    // The parameter is this function's own copy, so the engine gets the address of a local that
    // lives only until the call returns, and the caller's vector is out of reach.
    static void set_compositionCursorPos(Vector2 value) { InputCalls::INTERNAL_set_compositionCursorPos(&value); }

    static void Describe(ri2var::ClassBuilder<Input>& c);
};

namespace HandheldCalls
{
using ri2var::InternalCall;
// Adjacent literals join into one string with nothing between them, so a space or line break added
// inside a piece would change the signature.
inline constexpr InternalCall<"RovedEngine.Handheld::INTERNAL_CALL_PlayFullScreenMovie(System.String,"
                              "RovedEngine.Color&,RovedEngine.FullScreenMovieControlMode,"
                              "RovedEngine.FullScreenMovieScalingMode)",
                              bool(System::String*, Color*, FullScreenMovieControlMode, FullScreenMovieScalingMode)>
    INTERNAL_CALL_PlayFullScreenMovie;
inline constexpr InternalCall<"RovedEngine.Handheld::Vibrate()", void()> Vibrate;
// The engine side takes a bare System.Int32, not the enum, which is why the wrapper casts.
inline constexpr InternalCall<"RovedEngine.Handheld::SetActivityIndicatorStyleImpl(System.Int32)", void(int32_t)>
    SetActivityIndicatorStyleImpl;
inline constexpr InternalCall<"RovedEngine.Handheld::StartActivityIndicator()", void()> StartActivityIndicator;
inline constexpr InternalCall<"RovedEngine.Handheld::StopActivityIndicator()", void()> StopActivityIndicator;
} // namespace HandheldCalls

struct Handheld : System::Object
{
    // The colour is taken by value so that its address can be passed on; the returned flag is the
    // engine's own answer.
    static bool PlayFullScreenMovie(System::String* path, Color colour, FullScreenMovieControlMode controlMode)
    {
        return HandheldCalls::INTERNAL_CALL_PlayFullScreenMovie(path, &colour, controlMode,
                                                                FullScreenMovieScalingMode::AspectFit);
    }
    static bool PlayFullScreenMovie(System::String* path, Color colour)
    {
        // The argument count picks the overload, so this calls the three-argument form and not
        // itself. A call with just a path and a colour thus reaches the engine with control mode
        // Full (0) and scaling mode AspectFit (1).
        return PlayFullScreenMovie(path, colour, FullScreenMovieControlMode::Full);
    }
    static void Vibrate() { HandheldCalls::Vibrate(); }
    static void SetActivityIndicatorStyle(iOS::ActivityIndicatorKind style)
    {
        // A scoped enum does not convert to an integer implicitly. The cast keeps the value:
        // DontShow arrives as -1, Gray as 2. This call sets the look only; starting and stopping
        // are separate calls.
        HandheldCalls::SetActivityIndicatorStyleImpl(int32_t(style));
    }
    static void StartActivityIndicator() { HandheldCalls::StartActivityIndicator(); }
    static void StopActivityIndicator() { HandheldCalls::StopActivityIndicator(); }

    static void Describe(ri2var::ClassBuilder<Handheld>& c);
};

} // namespace RovedEngine
