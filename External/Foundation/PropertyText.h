#pragma once

#include "External/Foundation/PropertyValue.h"

#include <string>
#include <string_view>

// The text form in which the stand-in keeps property dictionaries on disk (user
// defaults, the bundle's "Info.txt"). One entry per line:
//
//   # comment lines and blank lines are ignored
//   "title" = string "Chapter 1\nThe \"start\""
//   "volume" = real 0.75
//   "RovedGraphicsQuality" = integer 2
//   "muted" = boolean false
//   "languages" = array [string "ja", string "en"]
//   "Entitlements" = dictionary {"get-task-allow" = boolean true}
//   "badge" = integer32 3
//   "scale" = real32 0.5
//   "token" = data <00ff7a>
//   "fireDate" = date 0.5
//
// Keys and strings are double-quoted. Inside quotes a backslash escapes '\\',
// '"', 'n' (line feed), 'r' (carriage return), 't' (tab) and "xHH" (any byte,
// two hex digits); other control bytes are always written as "\xHH", bytes from
// 0x80 up stand as they are, so UTF-8 text stays readable and every byte string
// round-trips. Reals are written in the shortest form that reads back to the
// same double ("nan", "inf", "-inf" included); real32 the same for a float.
// A date is seconds since 2001-01-01 00:00 UTC; data is hex byte pairs. Arrays
// and dictionaries nest up to 64 deep. Each key appears once (in a dictionary
// value as well).

// Writes the dictionary in key order, preceded by a comment line naming the format.
std::string WritePropertyText(const PropertyDictionary& dictionary);

// Parses text written by WritePropertyText or by hand. On failure returns false
// and sets `error` to a message with the line number; `dictionary` is then
// left empty.
bool ParsePropertyText(std::string_view text, PropertyDictionary& dictionary, std::string& error);

// A property list in the platform's framing: "<plist", anything up to the
// tag's '>', property text, then "</plist>". False with a message when the
// framing or the text is wrong.
bool ParsePropertyList(std::string_view text, PropertyDictionary& dictionary, std::string& error);
