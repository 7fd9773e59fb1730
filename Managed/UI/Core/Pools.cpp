/*
 * Holds the non-template parts behind the pool header: the double-release error log and the class
 * registration of the setter helpers.
 */
#include "Managed/UI/Core/Pools.h"

#include "Managed/UI/Core/UIText.h"

namespace RovedEngine::UI
{
void LogDoubleRelease()
{
    Debug::LogError(Str("Trying to release an object that is already in the pool; it stays there once."));
}

void SetPropertyUtility::Describe(ri2var::ClassBuilder<SetPropertyUtility>& c)
{
    c.Name("RovedEngine.UI", "SetPropertyUtility").Sealed();
}
} // namespace RovedEngine::UI
