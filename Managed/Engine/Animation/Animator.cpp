/*
 * Registers Animator and its controller asset with the managed runtime; the method bodies are
 * inline in the header.
 */
#include "Managed/Engine/Animation/Animator.h"

using namespace ri2var;

namespace RovedEngine
{
// The asset offers scripts nothing but its constructor and what Object gives it.
void RuntimeAnimatorController::Describe(ClassBuilder<RuntimeAnimatorController>& c)
{
    using Self = RuntimeAnimatorController;
    c.Name("RovedEngine", "RuntimeAnimatorController").Parent<Object>().Constructor<&Self::Ctor>();
}

void Animator::Describe(ClassBuilder<Animator>& c)
{
    using Self = Animator;
    // The three CrossFade forms share a name, so each is registered with its signature; the other
    // methods need only their names.
    c.Name("RovedEngine", "Animator")
        .Parent<Behaviour>()
        .Sealed()
        .Constructor<&Self::Ctor>()
        .RI2VAR_METHOD(SetTrigger)
        .RI2VAR_METHOD(ResetTrigger)
        .RI2VAR_METHOD(StringToHash)
        .RI2VAR_OVERLOAD(CrossFade, void(int32_t, float, int32_t, float))
        .RI2VAR_OVERLOAD(CrossFade, void(System::String*, float, int32_t, float))
        .RI2VAR_OVERLOAD(CrossFade, void(System::String*, float))
        .RI2VAR_METHOD(get_runtimeAnimatorController);
}
} // namespace RovedEngine
