// Internal calls of RovedEngine.Input, RovedEngine.Time and RovedEngine.Handheld,
// and RovedEngine.Application.Quit: the input manager's state and quit request, the
// frame's touches, the time manager's clock and the device's movie player,
// vibration and activity indicator.

#include "Managed/Engine/iPhone/AdTypes.h"
#include "External/Platform/PlatformFolders.h"
#include "Managed/Engine/Input/Input.h"
#include "Managed/Engine/Player/Application.h"
#include "Runtime/BaseClasses/TimeManager.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Files/FileSystem.h"
#include "Runtime/Files/Folders.h"
#include "Runtime/Input/FrameTouches.h"
#include "Runtime/Input/InputBindings.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/InputScripting.h"
#include "Runtime/Mono/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingInternalCalls.h"
#include "Runtime/Mono/ScriptingRuntime.h"
#include "Runtime/Mono/ScriptingValueLayouts.h"
#include "External/Platform/ConfinedPath.h"
#include "Runtime/PlatformServices/PlatformServices.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>

namespace
{
using RovedEngine::Touch;

// ---- Input ----

// The manager's answer, or the exception the managed caller expects for a bad argument.
bool AnswerOrRaise(std::optional<bool> answer, const char* message)
{
    // The raise must not return, since the line below would then read an empty optional.
    if (!answer)
        RaiseArgumentException("%s", message);
    return *answer;
}

// Shared body of the key and mouse button calls. The query is a template argument, so each wrapper
// picks its check at compile time and adds only the message for a rejected code.
template <std::optional<bool> (*Query)(const InputManager&, int32_t)> bool QueryInputKey(int32_t code, const char* message)
{
    InputManager* input = GetInputManager();
    // The code is validated inside Query, so without a manager even an invalid code answers false
    // and raises nothing.
    if (input == nullptr)
        return false;
    return AnswerOrRaise(Query(*input, code), message);
}

bool Input_GetKeyInt(int32_t key)
{
    return QueryInputKey<&InputScripting::GetKeyInt>(key, InputScripting::kInvalidKeyCodeMessage);
}

bool Input_GetKeyDownInt(int32_t key)
{
    return QueryInputKey<&InputScripting::GetKeyDownInt>(key, InputScripting::kInvalidKeyCodeMessage);
}

bool Input_GetMouseButton(int32_t button)
{
    return QueryInputKey<&InputScripting::GetMouseButton>(button, InputScripting::kInvalidMouseButtonMessage);
}

bool Input_GetMouseButtonDown(int32_t button)
{
    return QueryInputKey<&InputScripting::GetMouseButtonDown>(button, InputScripting::kInvalidMouseButtonMessage);
}

bool Input_GetMouseButtonUp(int32_t button)
{
    return QueryInputKey<&InputScripting::GetMouseButtonUp>(button, InputScripting::kInvalidMouseButtonMessage);
}

// The temporary UTF-8 string lives until the end of the full expression, so its view stays valid
// for the whole GetAxis call. Without a manager the name is not converted at all and the axis
// reads 0.
float Input_GetAxis(ScriptingStringPtr name)
{
    InputManager* input = GetInputManager();
    return input != nullptr ? input->GetAxis(ScriptingStringTempUTF8(name).View()) : 0.0f;
}

float Input_GetAxisRaw(ScriptingStringPtr name)
{
    InputManager* input = GetInputManager();
    return input != nullptr ? input->GetAxisRaw(ScriptingStringTempUTF8(name).View()) : 0.0f;
}

// The && skips both the conversion and the query when there is no manager, and the button then
// counts as not pressed.
bool Input_GetButtonDown(ScriptingStringPtr name)
{
    InputManager* input = GetInputManager();
    return input != nullptr && input->GetButtonDown(ScriptingStringTempUTF8(name).View());
}

// Vectors go back through a pointer supplied by the caller rather than as a return value. The
// pointer position has two components, so z is set to 0; without a manager the result is the
// origin.
void Input_INTERNAL_get_mousePosition(RovedEngine::Vector3* position)
{
    InputManager* input = GetInputManager();
    const Vector2f pointer = input != nullptr ? input->GetPointerPosition() : Vector2f{0.0f, 0.0f};
    *position = {pointer.x, pointer.y, 0.0f};
}

void Input_INTERNAL_get_mouseScrollDelta(RovedEngine::Vector2* delta)
{
    InputManager* input = GetInputManager();
    const Vector2f scroll = input != nullptr ? input->GetScrollDelta() : Vector2f{0.0f, 0.0f};
    *delta = {scroll.x, scroll.y};
}

bool Input_get_mousePresent()
{
    return GetPlatformServices().IsMousePresent();
}

// Copies the touch out as raw bytes. The index is checked first: with 3 touches, 0 to 2 succeed,
// while -1 and 3 raise and must leave before the uninitialized record is copied.
void Input_INTERNAL_CALL_GetTouch(int32_t index, Touch* touch)
{
    FrameTouchRecord record;
    if (!GetFrameTouch(index, record))
        RaiseArgumentException("Index out of bounds.");
    // The byte copy is valid only while both layouts have the same size, so a field added to Touch
    // on one side stops the build here.
    static_assert(sizeof(record) == sizeof(Touch));
    std::memcpy(static_cast<void*>(touch), &record, sizeof record);
}

int32_t Input_get_touchCount()
{
    return GetFrameTouchCount();
}

bool Input_get_touchSupported()
{
    return InputScripting::kTouchSupported;
}

// The mode is stored nowhere else, so a value set before the manager exists is lost.
void Input_set_imeCompositionMode(int32_t mode)
{
    if (InputManager* input = GetInputManager())
        input->SetIMECompositionMode(mode);
}

// Makes a new managed string on each call, an empty one when there is no manager, so scripts do
// not get null for that case.
ScriptingStringPtr Input_get_compositionString()
{
    InputManager* input = GetInputManager();
    return ScriptingStringNew(input != nullptr ? input->GetCompositionString().c_str() : "");
}

void Input_INTERNAL_set_compositionCursorPos(RovedEngine::Vector2* position)
{
    if (InputManager* input = GetInputManager())
        input->SetCompositionCursorPosition(Vector2f{position->x, position->y});
}

// ---- Application ----

// Only sets the request the player and the shell read from the input manager.
void Application_Quit()
{
    // Returns to the calling script at once, and repeated calls set the same flag again. Without
    // an input manager the request is dropped.
    if (InputManager* input = GetInputManager())
        input->SetQuitRequested(true);
}

// ---- Time ----

// The clock keeps doubles; scripts see floats, converted after any sum. Before the
// time manager exists the clock reads zero.
float Time_get_time()
{
    // Near 100000 seconds neighbouring floats are 1/128 s apart, so subtracting two readings late
    // in a long session is coarser than reading the delta time.
    const TimeManager* time = GetTimeManager();
    return time != nullptr ? float(time->GetCurTime()) : 0.0f;
}

float Time_get_timeSinceLevelLoad()
{
    const TimeManager* time = GetTimeManager();
    return time != nullptr ? float(time->GetTimeSinceLevelLoad()) : 0.0f;
}

float Time_get_deltaTime()
{
    const TimeManager* time = GetTimeManager();
    return time != nullptr ? time->GetDeltaTime() : 0.0f;
}

float Time_get_unscaledTime()
{
    const TimeManager* time = GetTimeManager();
    return time != nullptr ? float(time->GetUnscaledTime()) : 0.0f;
}

float Time_get_unscaledDeltaTime()
{
    const TimeManager* time = GetTimeManager();
    return time != nullptr ? float(time->GetUnscaledDeltaTime()) : 0.0f;
}

// Before the time manager exists this reads 0 rather than 1, so a script dividing by it must allow
// for that.
float Time_get_timeScale()
{
    const TimeManager* time = GetTimeManager();
    return time != nullptr ? time->GetTimeScale() : 0.0f;
}

int32_t Time_get_frameCount()
{
    const TimeManager* time = GetTimeManager();
    return time != nullptr ? time->GetFrameCount() : 0;
}

float Time_get_realtimeSinceStartup()
{
    const TimeManager* time = GetTimeManager();
    return time != nullptr ? float(time->GetRealtimeSinceStartup()) : 0.0f;
}

// ---- Handheld ----

uint8_t ChannelToByte(float value)
{
    // Clamping first keeps the rounded value within a byte: 1.7 gives 255 and -0.2 gives 0. Halves
    // round away from zero, so 0.5 becomes 127.5 and then 128.
    return uint8_t(std::lround(std::clamp(value, 0.0f, 1.0f) * 255.0f));
}

ColorRGBA8 MovieBackgroundToRGBA8(const RovedEngine::Color& colour)
{
    return {ChannelToByte(colour.r), ChannelToByte(colour.g), ChannelToByte(colour.b), ChannelToByte(colour.a)};
}

// Movie paths come from scripts: a name below the streaming folder "Raw" of the
// data folder, or an absolute path inside the data folder; anything that climbs
// out is refused. Web URLs go to the platform as they are.
std::optional<std::string> ResolveMoviePath(const std::string& path)
{
    if (path.rfind("http://", 0) == 0 || path.rfind("https://", 0) == 0)
        return path;
    if (GetFileSystem() == nullptr || path.empty() || path.find("://") != std::string::npos)
        return std::nullopt;
    const std::string dataFolder = GetPlayerDataFolder();
    const bool absolute = path.front() == '/';
    // With the data folder "/d", "intro.mp4" is resolved against "/d/Raw", while
    // "/d/Raw/intro.mp4" is resolved against "/d".
    const std::optional<std::string> resolved =
        ConfinePath(absolute ? dataFolder : dataFolder + "/Raw", path);
    // A result equal to one of the two folders names no file, so it is refused like a path that
    // could not be confined.
    if (!resolved || *resolved == dataFolder || *resolved == dataFolder + "/Raw")
        return std::nullopt;
    return resolved;
}

// Resolves the script's path before the platform sees it. The requested text is kept apart from
// the resolved one so that the failure message can show what the script passed.
bool Handheld_INTERNAL_CALL_PlayFullScreenMovie(ScriptingStringPtr path, RovedEngine::Color* colour,
                                                int32_t controlMode, int32_t scalingMode)
{
    const std::string requested = ScriptingStringToUTF8(path);
    const std::optional<std::string> moviePath = ResolveMoviePath(requested);
    // Has to leave with false when no path was resolved, because the call below dereferences it.
    ROVED_CHECK(moviePath.has_value(), false,
                "Movie path '%s' is not a file below the data folder's Raw folder or inside the data folder",
                requested.c_str());
    return GetPlatformServices().PlayFullScreenMovie(*moviePath, MovieBackgroundToRGBA8(*colour), controlMode,
                                                     scalingMode);
}

// This and the calls below go straight to the platform services; they need neither the input
// manager nor the time manager.
void Handheld_Vibrate()
{
    GetPlatformServices().Vibrate();
}

void Handheld_SetActivityIndicatorStyleImpl(int32_t style)
{
    GetPlatformServices().SetActivityIndicatorStyle(style);
}

void Handheld_StartActivityIndicator()
{
    GetPlatformServices().StartActivityIndicator();
}

void Handheld_StopActivityIndicator()
{
    GetPlatformServices().StopActivityIndicator();
}

// The banner pointer is passed on without being read or freed here; destroying what it refers to
// is left to the platform services. The interstitial call works the same way.
void ADBannerView_Native_DestroyBanner(void* banner)
{
    GetPlatformServices().DestroyAdBanner(banner);
}

void ADInterstitialAd_Native_DestroyInterstitial(void* ad)
{
    GetPlatformServices().DestroyInterstitialAd(ad);
}
} // namespace

// Binds each managed call name to its wrapper. The unprefixed names come from the using-directive,
// and the Input_ prefix keeps the wrappers from clashing with them. A new wrapper can be reached
// from scripts only once it has a line here.
void RegisterInputInternalCalls()
{
    using namespace RovedEngine::InputCalls;
    RegisterInternalCall(GetKeyInt, &Input_GetKeyInt);
    RegisterInternalCall(GetKeyDownInt, &Input_GetKeyDownInt);
    RegisterInternalCall(GetAxis, &Input_GetAxis);
    RegisterInternalCall(GetAxisRaw, &Input_GetAxisRaw);
    RegisterInternalCall(GetButtonDown, &Input_GetButtonDown);
    RegisterInternalCall(GetMouseButton, &Input_GetMouseButton);
    RegisterInternalCall(GetMouseButtonDown, &Input_GetMouseButtonDown);
    RegisterInternalCall(GetMouseButtonUp, &Input_GetMouseButtonUp);
    RegisterInternalCall(INTERNAL_get_mousePosition, &Input_INTERNAL_get_mousePosition);
    RegisterInternalCall(INTERNAL_get_mouseScrollDelta, &Input_INTERNAL_get_mouseScrollDelta);
    RegisterInternalCall(get_mousePresent, &Input_get_mousePresent);
    RegisterInternalCall(INTERNAL_CALL_GetTouch, &Input_INTERNAL_CALL_GetTouch);
    RegisterInternalCall(get_touchCount, &Input_get_touchCount);
    RegisterInternalCall(get_touchSupported, &Input_get_touchSupported);
    RegisterInternalCall(set_imeCompositionMode, &Input_set_imeCompositionMode);
    RegisterInternalCall(get_compositionString, &Input_get_compositionString);
    RegisterInternalCall(INTERNAL_set_compositionCursorPos, &Input_INTERNAL_set_compositionCursorPos);
    // Quit is declared with the Application calls, outside the namespace opened above, hence the
    // full qualification.
    RegisterInternalCall(RovedEngine::ApplicationCalls::Quit, &Application_Quit);
}

// Registers the clock getters only; no setter is bound here, so these calls give scripts read
// access to the time scale.
void RegisterTimeInternalCalls()
{
    using namespace RovedEngine::TimeCalls;
    RegisterInternalCall(get_time, &Time_get_time);
    RegisterInternalCall(get_timeSinceLevelLoad, &Time_get_timeSinceLevelLoad);
    RegisterInternalCall(get_deltaTime, &Time_get_deltaTime);
    RegisterInternalCall(get_unscaledTime, &Time_get_unscaledTime);
    RegisterInternalCall(get_unscaledDeltaTime, &Time_get_unscaledDeltaTime);
    RegisterInternalCall(get_timeScale, &Time_get_timeScale);
    RegisterInternalCall(get_frameCount, &Time_get_frameCount);
    RegisterInternalCall(get_realtimeSinceStartup, &Time_get_realtimeSinceStartup);
}

// Besides the Handheld calls this binds the two ad destroy calls, whose names come from the iOS
// namespace and are therefore written out in full.
void RegisterHandheldInternalCalls()
{
    using namespace RovedEngine::HandheldCalls;
    RegisterInternalCall(INTERNAL_CALL_PlayFullScreenMovie, &Handheld_INTERNAL_CALL_PlayFullScreenMovie);
    RegisterInternalCall(Vibrate, &Handheld_Vibrate);
    RegisterInternalCall(SetActivityIndicatorStyleImpl, &Handheld_SetActivityIndicatorStyleImpl);
    RegisterInternalCall(StartActivityIndicator, &Handheld_StartActivityIndicator);
    RegisterInternalCall(StopActivityIndicator, &Handheld_StopActivityIndicator);
    RegisterInternalCall(RovedEngine::iOS::AdCalls::Native_DestroyBanner, &ADBannerView_Native_DestroyBanner);
    RegisterInternalCall(RovedEngine::iOS::AdCalls::Native_DestroyInterstitial,
                         &ADInterstitialAd_Native_DestroyInterstitial);
}
