#pragma once

// Reading the framework's JSON files: required keys raise (a null or non-map
// value NullReferenceException, a missing key KeyNotFoundException), optional
// ones give null, and a value of the wrong kind raises InvalidCastException.

#include "Game/Marot2DCore/Json.h"

namespace Marot2D
{
Marot2DJsonValue* JsonRequired(Marot2DJsonValue* map, const char* key);
Marot2DJsonValue* JsonOptional(Marot2DJsonValue* map, const char* key);
List<Marot2DJsonValue*>* JsonList(Marot2DJsonValue* value);
// The keys of a map, in its order.
List<String*>* JsonKeys(Marot2DJsonValue* value);
String* JsonText(Marot2DJsonValue* value);
// A number's value; null and non-numbers give the default.
float JsonFloat(Marot2DJsonValue* value, float defaultValue = 0.0f);
// The parsed text of UTF-8 bytes (a null root raises NullReferenceException).
Marot2DJsonValue* JsonParseBytes(ri2var::Array<uint8_t>* bytes);
Marot2DJsonValue* JsonParseRoot(String* text);
} // namespace Marot2D
