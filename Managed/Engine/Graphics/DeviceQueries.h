#pragma once

// The internal calls of RovedEngine.Profiler, RovedEngine.PlayerPrefs' DeleteAll and
// RovedEngine.QualitySettings' colour space: device and player facts whose managed
// classes do not exist yet.

#include "External/ManagedRuntime/ClassLibrary.h"
#include "External/ManagedRuntime/InternalCall.h"

#include <cstdint>

namespace RovedEngine
{
namespace ProfilerCalls
{
using ri2var::InternalCall;
inline constexpr InternalCall<"RovedEngine.Profiler::get_usedHeapSize()", uint32_t()> get_usedHeapSize;
inline constexpr InternalCall<"RovedEngine.Profiler::GetMonoHeapSize()", uint32_t()> GetMonoHeapSize;
inline constexpr InternalCall<"RovedEngine.Profiler::GetMonoUsedSize()", uint32_t()> GetMonoUsedSize;
} // namespace ProfilerCalls

namespace PlayerPrefsCalls
{
inline constexpr ri2var::InternalCall<"RovedEngine.PlayerPrefs::DeleteAll()", void()> DeleteAll;
}

// Memory figures; the player keeps no profiler, so they read 0.
struct Profiler : System::Object
{
    static uint32_t get_usedHeapSize() { return ProfilerCalls::get_usedHeapSize(); }
    static uint32_t GetMonoHeapSize() { return ProfilerCalls::GetMonoHeapSize(); }
    static uint32_t GetMonoUsedSize() { return ProfilerCalls::GetMonoUsedSize(); }

    static void Describe(ri2var::ClassBuilder<Profiler>& c);
};

// Erases every key of the application's user defaults, not only the game's.
struct PlayerPrefs : System::Object
{
    static void DeleteAll() { PlayerPrefsCalls::DeleteAll(); }

    static void Describe(ri2var::ClassBuilder<PlayerPrefs>& c);
};

namespace QualitySettingsCalls
{
// 0 gamma, 1 linear.
inline constexpr ri2var::InternalCall<"RovedEngine.QualitySettings::get_activeColorSpace()", int32_t()>
    get_activeColorSpace;
} // namespace QualitySettingsCalls
} // namespace RovedEngine
