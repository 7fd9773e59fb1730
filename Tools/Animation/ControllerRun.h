#pragma once

#include "Runtime/Animation/AnimatorGenericBindings.h"
#include "Runtime/Animation/Controller/AnimatorControllerPlayable.h"
#include "Tools/Animation/ClipText.h"

#include <memory>
#include <string>
#include <vector>

class DescribedAnimatorController;

// Registers the classes a controller run creates (once per process).
void RegisterControllerRunClasses();

// Non-legacy clips made from clip texts (curves named "path/attribute"); deleted
// with the set.
struct ClipObjects
{
    std::vector<AnimationClip*> clips;
    explicit ClipObjects(const std::vector<ClipText>& texts);
    ~ClipObjects();
    ClipObjects(const ClipObjects&) = delete;
    ClipObjects& operator=(const ClipObjects&) = delete;
};

// Runs a controller playable over the values of its clips as an Animator binds
// them (a position, rotation and scale per transform path, a float per other
// curve), the way an animator would: frame by frame at a fixed step, state
// machines first, then the graph evaluated into the values. With no hierarchy
// below, the defaults are the values' initial ones.
class ControllerRun
{
public:
    // The controller keeps its clips; the run reads them.
    explicit ControllerRun(DescribedAnimatorController& controller);
    ~ControllerRun();
    ControllerRun(const ControllerRun&) = delete;
    ControllerRun& operator=(const ControllerRun&) = delete;

    bool IsValid() const { return m_Playable->IsValid(); }
    AnimatorControllerPlayable& Playable() { return *m_Playable; }
    // Frame n (from 1) spans ((n - 1) step, n step).
    void Frame(int32_t frame, double step);
    // The float value of the index-th curve that drives no transform.
    float Value(size_t index) const { return m_Output->values->m_FloatValues[uint32_t(index)]; }
    // "f61 Base Bob 0.508 -> Spin 0.017 w 0.067 Quad/m_LocalPosition (0.000 -0.001 0.000)
    // Quad/m_LocalRotation (0.000 0.000 0.105 0.994)", a layer at a time, then the
    // transform values, then the floats.
    std::string Describe(int32_t frame) const;

private:
    DescribedAnimatorController& m_Controller;
    vuzezuz::memory::VuzezuzAllocator m_Allocator{kMemAnimation};
    AnimatorControllerPlayable* m_Playable = nullptr;
    ClipBindingSet* m_Set = nullptr;
    vuzezuz::ParameterValueArray* m_Defaults = nullptr;
    AnimatorEvaluationContext m_Constant;
    vuzezuz::AvatarFrameInput m_AvatarInput;
    vuzezuz::PoseOutputSet* m_Output = nullptr;
};
