/*
 * Registers Matrix4x4 and its sixteen fields with the managed runtime.
 */
#include "Managed/Engine/Matrix4x4.h"

using namespace ri2var;

namespace RovedEngine
{
void Matrix4x4::Describe(ClassBuilder<Matrix4x4>& c)
{
    using Self = Matrix4x4;
    // Fields are listed column by column, m00 to m30 first, matching their declaration order in
    // the struct. Keep the two lists in step when editing either.
    c.Name("RovedEngine", "Matrix4x4")
        .Serializable()
        .RI2VAR_FIELD(m00)
        .RI2VAR_FIELD(m10)
        .RI2VAR_FIELD(m20)
        .RI2VAR_FIELD(m30)
        .RI2VAR_FIELD(m01)
        .RI2VAR_FIELD(m11)
        .RI2VAR_FIELD(m21)
        .RI2VAR_FIELD(m31)
        .RI2VAR_FIELD(m02)
        .RI2VAR_FIELD(m12)
        .RI2VAR_FIELD(m22)
        .RI2VAR_FIELD(m32)
        .RI2VAR_FIELD(m03)
        .RI2VAR_FIELD(m13)
        .RI2VAR_FIELD(m23)
        .RI2VAR_FIELD(m33);
}
} // namespace RovedEngine
