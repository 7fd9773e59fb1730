/*
 * Registers Color with the managed runtime as a serializable value made of its four float
 * channels.
 */
#include "Managed/Engine/Color.h"

#include "External/ManagedRuntime/Declare.h"

using namespace ri2var;

namespace RovedEngine
{
void Color::Describe(ClassBuilder<Color>& c)
{
    using Self = Color;
    c.Name("RovedEngine", "Color").Serializable().RI2VAR_FIELD(r).RI2VAR_FIELD(g).RI2VAR_FIELD(b).RI2VAR_FIELD(a);
}
} // namespace RovedEngine
