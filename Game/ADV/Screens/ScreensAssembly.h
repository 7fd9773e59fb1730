#pragma once

// The template screens' components and the small UI components they use, added to
// the framework's assembly.

#include "External/ManagedRuntime/Declare.h"

namespace Zurad
{
void DescribeAdvScreens(ri2var::AssemblyBuilder& assembly);
} // namespace Zurad
