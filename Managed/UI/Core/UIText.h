#pragma once

// Managed strings from C++ text, for the UI layer's log lines.

#include "External/ManagedRuntime/ClassLibrary.h"

#include <string>

namespace RovedEngine::UI
{
inline System::String* Str(const std::string& utf8)
{
    return ri2var::StringNewWithLength(utf8.data(), utf8.size());
}
inline std::string Utf8(System::String* text)
{
    return text == nullptr ? std::string() : ri2var::StringToUTF8(text);
}
// "Name (Type)" of an engine object or the class name of any other object; "null" for none.
std::string DescribeObject(System::Object* object);
} // namespace RovedEngine::UI
