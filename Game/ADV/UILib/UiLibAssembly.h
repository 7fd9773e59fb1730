#pragma once

// The UI library's classes, listed into the framework's assembly.

#include "External/ManagedRuntime/Declare.h"

namespace Zurad
{
void DescribeUiLibrary(ri2var::AssemblyBuilder& assembly);
} // namespace Zurad
