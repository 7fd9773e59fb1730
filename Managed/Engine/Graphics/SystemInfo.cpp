/*
 * Registers the two memory queries with the managed runtime; each forwards to one internal call.
 */
#include "Managed/Engine/Graphics/SystemInfo.h"

using namespace ri2var;

namespace RovedEngine
{
void SystemInfo::Describe(ClassBuilder<SystemInfo>& c)
{
    using Self = SystemInfo;
    c.Name("RovedEngine", "SystemInfo").Sealed().RI2VAR_METHOD(get_systemMemorySize).RI2VAR_METHOD(get_graphicsMemorySize);
}
} // namespace RovedEngine
