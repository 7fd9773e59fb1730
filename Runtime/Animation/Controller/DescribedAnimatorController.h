#pragma once

#include "Runtime/Animation/Controller/ControllerDescription.h"
#include "Runtime/Animation/Controller/RuntimeAnimatorController.h"
#include "Runtime/BaseClasses/PPtr.h"

#include <memory>
#include <string>
#include <vector>

// A controller asset whose layers, states, transitions, blend trees and
// parameters are written as text (the format of ControllerDescription.h), over a
// list of clips. The constant is built on first use and again after a change.
class DescribedAnimatorController : public RuntimeAnimatorController
{
    ROVED_DECLARE_OBJECT_CLASS(DescribedAnimatorController, RuntimeAnimatorController,
                               ClassID::DescribedAnimatorController)
    ROVED_DECLARE_TRANSFER()
public:
    DescribedAnimatorController(MemoryLabel label, ObjectCreationMode mode);
    ~DescribedAnimatorController() override;
    void AwakeAfterLoad(int32_t awakeMode) override;

    const vuzezuz::ControllerConstant* GetControllerConstant(bool build) override;
    void GetClipReferences(std::vector<AnimationClip*>& clips) override;
    const std::vector<int32_t>& GetBehaviourIDs() override;
    const StateMachineBehaviourLookup* GetBehaviourLookup() override;
    const AnimationClipOverrides* GetClipOverrides() override;

    void SetDescription(const std::string& text);
    const std::string& GetDescription() const { return m_Description; }
    void SetAnimationClips(const std::vector<PPtr<AnimationClip>>& clips);
    // Clips played in place of some of the controller's own (none: empty).
    void SetClipOverrides(const AnimationClipOverrides& overrides) { m_ClipOverrides = overrides; }
    // The StateMachineBehaviours the description's "behaviour" lines attach by index.
    void SetStateMachineBehaviours(const std::vector<PPtr<Object>>& behaviours);
    // The state and layer names of the built constant (empty before a build).
    const DescribedController* GetBuilt() const { return m_Built.get(); }

private:
    void Invalidate();

    std::string m_Description;
    std::vector<PPtr<AnimationClip>> m_AnimationClips;
    std::vector<PPtr<Object>> m_StateMachineBehaviours;
    AnimationClipOverrides m_ClipOverrides;
    std::vector<int32_t> m_BehaviourIDs;
    StateMachineBehaviourLookup m_BehaviourLookup;
    std::unique_ptr<DescribedController> m_Built;
    // The constant before the last change: a playable still holding it finds the
    // change at its next check, before it reads it again.
    std::unique_ptr<DescribedController> m_Replaced;
    bool m_BuildFailed = false;
};
