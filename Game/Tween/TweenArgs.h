#pragma once

// Reading and writing argument tables: a key's value as the type a step wants
// (InvalidCastException for another type, as unboxing does), the keys whose
// value may be a point or an object, and the axis and channel keys that replace
// single components.

#include "Game/Tween/Tweener.h"
#include "Managed/Engine/Transform/Transform.h"

#include <string>

namespace Zurad::TweenArgs
{
using System::String;

inline bool Has(ArgTable* table, String* key)
{
    return table->ContainsKey(reinterpret_cast<System::Object*>(key));
}
inline System::Object* Get(ArgTable* table, String* key)
{
    return table->get_Item(reinterpret_cast<System::Object*>(key));
}
inline void Set(ArgTable* table, String* key, System::Object* value)
{
    table->set_Item(reinterpret_cast<System::Object*>(key), value);
}
template <typename T> T Read(ArgTable* table, String* key)
{
    return ri2var::Unbox<T>(Get(table, key));
}
template <typename T> void Write(ArgTable* table, String* key, const T& value)
{
    Set(table, key, ri2var::Box(value));
}
// The text under the key, or null when absent (InvalidCastException for another type).
inline String* ReadText(ArgTable* table, String* key)
{
    return ri2var::Cast<String>(Get(table, key));
}
template <typename T> bool IsBoxed(System::Object* value)
{
    return value != nullptr && ri2var::ObjectGetClass(value) == ri2var::ClassOf<T>();
}
inline RovedEngine::Transform* AsTransform(System::Object* value)
{
    return ri2var::As<RovedEngine::Transform>(value);
}

// Each present axis key replaces (or combines into) its component.
void AxesInto(ArgTable* table, Vector3& value, float (*combine)(float current, float part));
inline float Replace(float, float part)
{
    return part;
}
inline float Add(float current, float part)
{
    return current + part;
}
inline float Multiply(float current, float part)
{
    return current * part;
}
// Each present channel key replaces its channel.
void ChannelsInto(ArgTable* table, Color& color);

// The point a key holds: a Transform's world position, a Vector3 as it is, else
// the fallback.
Vector3 PointOr(System::Object* value, Vector3 fallback);
// The tween library's log records.
void LogError(const std::string& text);
void LogWarning(const std::string& text);
// Stores the kind and mode (over the caller's; no mode for a null one) and launches.
void LaunchAs(GameObject* target, ArgTable* table, String* kind, String* mode);
// The soft ease of colour, sound and value tweens, unless the table names one.
void AddSoftEase(ArgTable* table);
// The table's local flag, or the default setting.
bool LocalMode(ArgTable* table);
// A table of one value and a duration, as the short forms build it.
ArgTable* TableOf(const char* valueKey, System::Object* value, float seconds);
// The colour of the object's first colour component (GUITexture, GUIText
// material, renderer material, light), or clear when it has none; and writing it.
Color ColorSourceOf(GameObject* target);
void SetColorSource(GameObject* target, Color color);

// Drops registry entries whose object is gone (a scene change destroys objects
// without stopping their tweens), so counts and stops see live tweens only.
void PurgeDeadSubjects(TweenRegistry* registry);
// The first table whose subject is the object (live objects only).
ArgTable* FindTableOf(GameObject* subject);
// The kind followed by the mode of a table or component, cut to the prefix's
// length and compared without regard to case; a prefix longer than the text
// never matches.
bool MatchesPrefix(String* kind, String* mode, String* prefix);
} // namespace Zurad::TweenArgs
