/*
 * Registers LayerMask as serializable with a private value field, and publishes two differently
 * named C++ conversions under the one managed name op_Implicit.
 */
#include "Managed/Engine/LayerMask.h"

using namespace ri2var;

namespace RovedEngine
{
void LayerMask::Describe(ClassBuilder<LayerMask>& c)
{
    using Self = LayerMask;
    c.Name("RovedEngine", "LayerMask")
        .Serializable()
        .RI2VAR_FIELD(value, kFieldPrivate)
        .Method<&Self::op_ImplicitToInt>("op_Implicit")
        .Method<&Self::op_ImplicitFromInt>("op_Implicit")
        .RI2VAR_METHOD(NameToLayer);
}
} // namespace RovedEngine
