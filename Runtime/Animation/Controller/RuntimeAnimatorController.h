#pragma once

#include "Runtime/BaseClasses/NamedObject.h"

#include <vector>

class AnimationClip;
namespace vuzezuz
{
struct ControllerConstant;
struct AnimationSetBindings;
} // namespace vuzezuz

// What an animator plays: a controller constant of layers, state machines and
// parameters, and the clips its blend trees address by index.
class RuntimeAnimatorController : public NamedObject
{
    ROVED_DECLARE_OBJECT_CLASS(RuntimeAnimatorController, NamedObject, ClassID::RuntimeAnimatorController)
public:
    RuntimeAnimatorController(MemoryLabel label, ObjectCreationMode mode);
    ~RuntimeAnimatorController() override;

    // build false only checks for the constant in use; null when the controller
    // cannot be built.
    virtual const vuzezuz::ControllerConstant* GetControllerConstant(bool build) = 0;
    // The bindings of the controller's clips to animated values, or null.
    virtual const vuzezuz::AnimationSetBindings* GetAnimationSet() { return nullptr; }
    // The controller's clips, by the blend trees' clip index (entries may be null).
    virtual void GetAnimationClips(std::vector<AnimationClip*>& clips) = 0;
};
