#include "Managed/Engine/Utilities/Random.h"

using namespace ri2var;

namespace RovedEngine
{
void Random::Describe(ClassBuilder<Random>& c)
{
    using Self = Random;
    c.Name("RovedEngine", "Random")
        .Sealed()
        .RI2VAR_OVERLOAD(Range, float(float, float))
        .RI2VAR_OVERLOAD(Range, int32_t(int32_t, int32_t))
        .RI2VAR_METHOD(RandomRangeInt, kMethodPrivate);
}
} // namespace RovedEngine
