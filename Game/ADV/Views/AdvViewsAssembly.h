#pragma once

// The ADV views' classes, listed into the framework's assembly.

#include "External/ManagedRuntime/Declare.h"

namespace Zurad
{
void DescribeAdvViews(ri2var::AssemblyBuilder& assembly);
} // namespace Zurad
