#pragma once

#include "Runtime/Animation/AnimationAssetUsers.h"
#include "Runtime/Animation/vuzezuz/memory/Allocator.h"
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/BaseClasses/PPtr.h"

#include <cstdint>
#include <vector>

class AnimationClip;
struct ClipBindingSet;
namespace vuzezuz
{
struct ControllerConstant;
} // namespace vuzezuz

// Which StateMachineBehaviours a state (by full-path hash) of a layer carries:
// entries sorted by hash (unsigned), then layer, each a run of indices into the
// controller's behaviour list.
struct StateMachineBehaviourLookup
{
    struct Entry
    {
        uint32_t hash = 0;
        int32_t layer = 0;
        uint32_t first = 0;
        uint32_t count = 0;
    };
    std::vector<Entry> entries;
    std::vector<uint32_t> indices;

    // The entry of the key, or null.
    const Entry* Find(uint32_t hash, int32_t layer) const;
    // Builds the sorted entries from (hash, layer, behaviour index) triples.
    void Build(std::vector<Entry> attachments);
};

// A clip a controller plays wherever its state machines name another one: the
// original by instance ID; an override that does not resolve leaves the original.
struct AnimationClipOverride
{
    int32_t originalClipID = 0;
    PPtr<AnimationClip> overrideClip;
};
using AnimationClipOverrides = std::vector<AnimationClipOverride>;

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
    // The bindings of the controller's clips to animated values, built on first
    // use and shared by every Animator playing the controller; null when the
    // controller cannot be built. It lives until the controller or one of its
    // clips changes, and the controller's users hear of that first.
    virtual const ClipBindingSet* GetAnimationSet();
    // The controller's clips, by the blend trees' clip index (entries may be null).
    virtual void GetClipReferences(std::vector<AnimationClip*>& clips) = 0;
    // The clips played in place of others, or null.
    virtual const AnimationClipOverrides* GetClipOverrides() { return nullptr; }
    // The controller's StateMachineBehaviours (instance IDs) and which states carry them.
    virtual const std::vector<int32_t>& GetBehaviourIDs();
    virtual const StateMachineBehaviourLookup* GetBehaviourLookup() { return nullptr; }

    // The Animators playing the controller: they hear "OnDidModifyAnimatorController".
    AnimationAssetUsers& GetUsers() { return m_Users; }

    // A clip of the set changed or went away: when its curves no longer bind as
    // the set has them, the users let go of the set, then it is freed.
    void OnClipChanged();

protected:
    // Tells the users "OnDidModifyAnimatorController", then frees the animation set.
    void NotifyUsersAndReleaseAnimationSet();

private:
    void ReleaseAnimationSet();

    AnimationAssetUsers m_Users;
    vuzezuz::memory::VuzezuzAllocator m_AnimationSetAllocator{kMemAnimation};
    ClipBindingSet* m_AnimationSet = nullptr;
    // The clips the set was built from, by instance ID: they tell the controller of changes.
    std::vector<int32_t> m_AnimationSetClips;
};
