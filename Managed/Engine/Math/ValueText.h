#pragma once

// The text of a value type: its components boxed in order and formatted with the
// type's format text by the class library's composite formatting.

#include "External/ManagedRuntime/ClassLibrary.h"

#include <initializer_list>

namespace RovedEngine
{
System::String* FormatValueText(const char* format, std::initializer_list<System::Object*> components);
}
