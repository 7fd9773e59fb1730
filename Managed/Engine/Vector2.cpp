#include "Managed/Engine/Vector2.h"

#include "External/ManagedRuntime/Declare.h"

using namespace ri2var;

namespace RovedEngine
{
void Vector2::Describe(ClassBuilder<Vector2>& c)
{
    using Self = Vector2;
    c.Name("RovedEngine", "Vector2").Serializable().RI2VAR_FIELD(x).RI2VAR_FIELD(y);
}
} // namespace RovedEngine
