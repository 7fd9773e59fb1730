#include "Managed/Engine/Utilities/Keyframe.h"

using namespace ri2var;

namespace RovedEngine
{
void Keyframe::Describe(ClassBuilder<Keyframe>& c)
{
    using Self = Keyframe;
    c.Name("RovedEngine", "Keyframe")
        .RI2VAR_FIELD(m_Time, kFieldPrivate)
        .RI2VAR_FIELD(m_Value, kFieldPrivate)
        .RI2VAR_FIELD(m_InTangent, kFieldPrivate)
        .RI2VAR_FIELD(m_OutTangent, kFieldPrivate)
        .Constructor<Overload<Self, void(float, float)>(&Self::Ctor)>()
        .Constructor<Overload<Self, void(float, float, float, float)>(&Self::Ctor)>()
        .RI2VAR_METHOD(get_time)
        .RI2VAR_METHOD(set_time)
        .RI2VAR_METHOD(get_value)
        .RI2VAR_METHOD(set_value)
        .RI2VAR_METHOD(get_inTangent)
        .RI2VAR_METHOD(set_inTangent)
        .RI2VAR_METHOD(get_outTangent)
        .RI2VAR_METHOD(set_outTangent)
        .RI2VAR_METHOD(get_tangentMode)
        .RI2VAR_METHOD(set_tangentMode);
}
} // namespace RovedEngine
