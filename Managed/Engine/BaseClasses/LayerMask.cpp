/*
 * Registers the layer mask with the managed runtime: its one private integer field, the two
 * integer conversions and the name lookup.
 */
#include "Managed/Engine/BaseClasses/LayerMask.h"

using namespace ri2var;

namespace RovedEngine
{
void LayerMask::Describe(ClassBuilder<LayerMask>& c)
{
    using Self = LayerMask;
    c.Name("RovedEngine", "LayerMask")
        .Serializable()
        .RI2VAR_FIELD(value, kFieldPrivate)
        .RI2VAR_METHOD(op_ImplicitToInt)
        .RI2VAR_METHOD(op_ImplicitFromInt)
        .RI2VAR_METHOD(NameToLayer);
}
} // namespace RovedEngine
