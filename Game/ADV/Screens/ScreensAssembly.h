#pragma once

// The template screens' components and the sample receivers of the scenario's
// send-message command, added to the framework's assembly.

#include "External/ManagedRuntime/Declare.h"

namespace Zurad
{
void DescribeAdvScreens(ri2var::AssemblyBuilder& assembly);
} // namespace Zurad
