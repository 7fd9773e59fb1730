#pragma once

// What the app's scripts share: the managed namespace of their classes, string
// helpers, and the one display pattern of dates and times.

#include "External/ManagedRuntime/ClassLibrary.h"
#include "External/ManagedRuntime/DateTime.h"
#include "Managed/Engine/BaseClasses/GameObject.h"
#include "Managed/Engine/Transform/RectTransform.h"

#include <string>

namespace App
{
constexpr const char kAppNamespace[] = "App";

inline System::String* Str(const char* text)
{
    return ri2var::StringNew(text);
}
inline System::String* Str(const std::string& text)
{
    return ri2var::StringNew(text.c_str());
}
inline std::string Utf8(System::String* text)
{
    return text != nullptr ? ri2var::StringToUTF8(text) : std::string();
}
// The log line, as scripts write it.
void Log(const std::string& line);
void LogError(const std::string& line);

// Scene objects by name (a path below an object when the name holds '/'): the
// object or null; the object or NullReferenceException, as a script's member
// access on a missing object would raise.
RovedEngine::GameObject* FindObject(const std::string& name);
RovedEngine::GameObject* FindRequiredObject(const std::string& name);
RovedEngine::GameObject* Required(RovedEngine::GameObject* object);
RovedEngine::RectTransform* RectTransformOf(RovedEngine::GameObject* object);

// How the schedule's forms show a date and time, and read it back (invariant culture).
constexpr const char DateTimeDisplayPattern[] = "yyyy-MM-dd HH:mm";
System::String* FormatDateTime(System::DateTime date, const char* pattern = DateTimeDisplayPattern);
// The text read exactly by the display pattern; FormatException otherwise.
System::DateTime ParseDisplayedDateTime(System::String* text);
} // namespace App
