/*
 * Describes Rect to the managed runtime as a serializable type whose four private fields are
 * listed in memory order.
 */
#include "Managed/Engine/Rect.h"

using namespace ri2var;

namespace RovedEngine
{
void Rect::Describe(ClassBuilder<Rect>& c)
{
    using Self = Rect;
    c.Name("RovedEngine", "Rect")
        .Serializable()
        .RI2VAR_FIELD(m_XMin, kFieldPrivate)
        .RI2VAR_FIELD(m_YMin, kFieldPrivate)
        .RI2VAR_FIELD(m_Width, kFieldPrivate)
        .RI2VAR_FIELD(m_Height, kFieldPrivate);
}
} // namespace RovedEngine
