/*
 * Keeps one process-wide copy of the shell's function table, replaced whole on each set.
 */
#include "Runtime/GfxDeviceMetal/MetalShellFunctions.h"

namespace
{
MetalShellFunctions gFunctions;
}

void SetMetalShellFunctions(const MetalShellFunctions& functions)
{
    gFunctions = functions;
}

const MetalShellFunctions& GetMetalShellFunctions()
{
    return gFunctions;
}
