#include "Managed/Engine/Utilities/AnimationCurve.h"

using namespace ri2var;

namespace RovedEngine
{
void AnimationCurve::Finalize()
{
    FinalizeAfterRelease(this, [this] { Cleanup(); });
}

AnimationCurve* AnimationCurve::Linear(float timeStart, float valueStart, float timeEnd, float valueEnd)
{
    // Equal times give an infinite or NaN slope, which the keys carry as they are.
    const float slope = (valueEnd - valueStart) / (timeEnd - timeStart);
    auto* keys = NewArray<Keyframe>(2);
    (*keys)[0].Ctor(timeStart, valueStart, 0.0f, slope);
    (*keys)[1].Ctor(timeEnd, valueEnd, slope, 0.0f);
    return New<AnimationCurve>(keys);
}

void AnimationCurve::Describe(ClassBuilder<AnimationCurve>& c)
{
    using Self = AnimationCurve;
    c.Name("RovedEngine", "AnimationCurve")
        .Sealed()
        .Serializable()
        .RI2VAR_FIELD(m_Ptr, kFieldPrivate | kFieldNotSerialized)
        .Constructor<Overload<Self, void(Array<Keyframe>*)>(&Self::Ctor)>()
        .Constructor<Overload<Self, void()>(&Self::Ctor)>()
        .RI2VAR_METHOD(Cleanup, kMethodPrivate)
        .RI2VAR_OVERRIDE(Finalize, kMethodFamily)
        .RI2VAR_METHOD(Evaluate)
        .RI2VAR_METHOD(GetKeys)
        .RI2VAR_METHOD(get_keys)
        .RI2VAR_METHOD(get_length)
        .RI2VAR_METHOD(Linear);
}
} // namespace RovedEngine
