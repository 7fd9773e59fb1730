#pragma once

// RovedEngine.Debug: scripts write to the engine's log.

#include "External/ManagedRuntime/ClassLibrary.h"
#include "External/ManagedRuntime/InternalCall.h"

namespace RovedEngine
{
namespace DebugCalls
{
using ri2var::InternalCall;
inline constexpr InternalCall<"RovedEngine.Debug::Log(System.Object)", void(System::Object*)> Log;
inline constexpr InternalCall<"RovedEngine.Debug::LogWarning(System.Object)", void(System::Object*)> LogWarning;
inline constexpr InternalCall<"RovedEngine.Debug::LogError(System.Object)", void(System::Object*)> LogError;
} // namespace DebugCalls

struct Debug : System::Object
{
    // The message's text (its ToString, "Null" for null) as a log line, a
    // warning or an error.
    static void Log(System::Object* message);
    static void LogWarning(System::Object* message);
    static void LogError(System::Object* message);

    static void Describe(ri2var::ClassBuilder<Debug>& c);
};
} // namespace RovedEngine
