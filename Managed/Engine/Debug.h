#pragma once

// RovedEngine.Debug: scripts write to the engine's log.

#include "External/ManagedRuntime/ClassLibrary.h"

namespace RovedEngine
{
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
