/*
 * Defines the input getters that return a struct, and the Describe functions that give the runtime
 * the managed names and members of the input, handheld and time types. Each getter here fills a
 * local through an out pointer and returns it by value, so nothing is kept between calls. The
 * Describe functions only fill in the builder they are handed.
 */
#include "Managed/Engine/Input/Input.h"

#include "External/ManagedRuntime/Declare.h"

using namespace ri2var;

namespace RovedEngine
{
Vector3 Input::get_mousePosition()
{
    // The engine hands the vector back through a reference parameter, not as a return value, so a
    // local has to exist first. The empty braces give it a defined value before the call.
    Vector3 position{};
    InputCalls::INTERNAL_get_mousePosition(&position);
    return position;
}

Vector2 Input::get_mouseScrollDelta()
{
    Vector2 delta{};
    InputCalls::INTERNAL_get_mouseScrollDelta(&delta);
    return delta;
}

// A bad index raises before anything is written, so the caller never sees half a touch.
Touch Input::GetTouch(int32_t index)
{
    // The index goes to the engine unchanged; no range check happens on this side.
    Touch touch{};
    InputCalls::INTERNAL_CALL_GetTouch(index, &touch);
    return touch;
}

void Touch::Describe(ClassBuilder<Touch>& c)
{
    using Self = Touch;
    // All fourteen fields are listed in the order the struct declares them. They are registered as
    // private, though the C++ struct leaves them public, and four of them have a registered
    // getter.
    c.Name("RovedEngine", "Touch")
        .RI2VAR_FIELD(m_TouchId, kFieldPrivate)
        .RI2VAR_FIELD(m_Position, kFieldPrivate)
        .RI2VAR_FIELD(m_RawPosition, kFieldPrivate)
        .RI2VAR_FIELD(m_PositionDelta, kFieldPrivate)
        .RI2VAR_FIELD(m_TimeDelta, kFieldPrivate)
        .RI2VAR_FIELD(m_TapCount, kFieldPrivate)
        .RI2VAR_FIELD(m_Phase, kFieldPrivate)
        .RI2VAR_FIELD(m_Kind, kFieldPrivate)
        .RI2VAR_FIELD(m_Pressure, kFieldPrivate)
        .RI2VAR_FIELD(m_MaxPressure, kFieldPrivate)
        .RI2VAR_FIELD(m_Radius, kFieldPrivate)
        .RI2VAR_FIELD(m_RadiusVariance, kFieldPrivate)
        .RI2VAR_FIELD(m_Altitude, kFieldPrivate)
        .RI2VAR_FIELD(m_Azimuth, kFieldPrivate)
        .RI2VAR_METHOD(get_touchId)
        .RI2VAR_METHOD(get_position)
        .RI2VAR_METHOD(get_phase)
        .RI2VAR_METHOD(get_kind);
}

void Input::Describe(ClassBuilder<Input>& c)
{
    using Self = Input;
    // The names registered are those of the wrappers, not of the internal calls beneath: GetKey is
    // listed here, while the call it makes is GetKeyInt.
    c.Name("RovedEngine", "Input")
        .Sealed()
        .RI2VAR_METHOD(GetKey)
        .RI2VAR_METHOD(GetKeyDown)
        .RI2VAR_METHOD(GetAxis)
        .RI2VAR_METHOD(GetAxisRaw)
        .RI2VAR_METHOD(GetButtonDown)
        .RI2VAR_METHOD(GetMouseButton)
        .RI2VAR_METHOD(GetMouseButtonDown)
        .RI2VAR_METHOD(GetMouseButtonUp)
        .RI2VAR_METHOD(get_mousePosition)
        .RI2VAR_METHOD(get_mouseScrollDelta)
        .RI2VAR_METHOD(get_mousePresent)
        .RI2VAR_METHOD(GetTouch)
        .RI2VAR_METHOD(get_touchCount)
        .RI2VAR_METHOD(get_touchSupported)
        .RI2VAR_METHOD(set_imeCompositionMode)
        .RI2VAR_METHOD(get_compositionString)
        .RI2VAR_METHOD(set_compositionCursorPos);
}

void Describe(ClassBuilder<IMECompositionMode>& c)
{
    // Only the name is registered for an enum; its values are not listed, here or in the other
    // enum descriptions below.
    c.Name("RovedEngine", "IMECompositionMode");
}

void Describe(ClassBuilder<FullScreenMovieControlMode>& c)
{
    c.Name("RovedEngine", "FullScreenMovieControlMode");
}

void Describe(ClassBuilder<FullScreenMovieScalingMode>& c)
{
    c.Name("RovedEngine", "FullScreenMovieScalingMode");
}

void iOS::Describe(ClassBuilder<iOS::ActivityIndicatorKind>& c)
{
    // The managed namespace is written with a dot, matching the nested C++ namespace iOS.
    c.Name("RovedEngine.iOS", "ActivityIndicatorKind");
}

void Handheld::Describe(ClassBuilder<Handheld>& c)
{
    using Self = Handheld;
    // PlayFullScreenMovie has two overloads, so its name alone would be ambiguous; each entry
    // spells out the signature it means.
    c.Name("RovedEngine", "Handheld")
        .Sealed()
        .RI2VAR_OVERLOAD(PlayFullScreenMovie, bool(System::String*, Color, FullScreenMovieControlMode))
        .RI2VAR_OVERLOAD(PlayFullScreenMovie, bool(System::String*, Color))
        .RI2VAR_METHOD(Vibrate)
        .RI2VAR_METHOD(SetActivityIndicatorStyle)
        .RI2VAR_METHOD(StartActivityIndicator)
        .RI2VAR_METHOD(StopActivityIndicator);
}

void Time::Describe(ClassBuilder<Time>& c)
{
    using Self = Time;
    // Every entry is a getter, so this registration lets timeScale be read but lists no way to set
    // it.
    c.Name("RovedEngine", "Time")
        .Sealed()
        .RI2VAR_METHOD(get_time)
        .RI2VAR_METHOD(get_timeSinceLevelLoad)
        .RI2VAR_METHOD(get_deltaTime)
        .RI2VAR_METHOD(get_unscaledTime)
        .RI2VAR_METHOD(get_unscaledDeltaTime)
        .RI2VAR_METHOD(get_timeScale)
        .RI2VAR_METHOD(get_frameCount)
        .RI2VAR_METHOD(get_realtimeSinceStartup);
}
} // namespace RovedEngine
