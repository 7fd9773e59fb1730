#pragma once

#include "External/Foundation/PropertyValue.h"

#include <string>
#include <string_view>

// The platform's JSON reader and writer over property values. Objects become
// dictionaries, arrays arrays, strings strings, true and false booleans,
// integers that fit 64 bits integers and every other number a real. A null has
// no property value: it is left out of its object or array. Values nest at most
// kMaxJSONDepth deep; the parse itself never recurses, so deep input cannot
// exhaust the stack.
constexpr int kMaxJSONDepth = 64;

// False with a message (the byte offset and the reason) when the text is not
// one JSON value, nests too deeply, is not UTF-8 or is a bare null.
bool JSONObjectWithData(std::string_view text, PropertyValue& value, std::string& error);

// JSON text of a value; data becomes a string of lower-case hex digits, a date
// its seconds since 2001-01-01. Deeper than kMaxJSONDepth: empty.
std::string JSONDataWithObject(const PropertyValue& value);
