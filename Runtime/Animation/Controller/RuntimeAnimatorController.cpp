#include "Runtime/Animation/Controller/RuntimeAnimatorController.h"

#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/AnimatorGenericBindings.h"
#include "Runtime/Animation/vuzezuz/controller/ControllerConstant.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"

#include <algorithm>
#include <tuple>

ROVED_IMPLEMENT_OBJECT_CLASS(RuntimeAnimatorController, "RuntimeAnimatorController", true)

RuntimeAnimatorController::RuntimeAnimatorController(MemoryLabel label, ObjectCreationMode mode)
    : Super(label, mode)
{
}

RuntimeAnimatorController::~RuntimeAnimatorController()
{
    // Animators still bound to the set let go of it before it goes.
    if (m_AnimationSet != nullptr)
        NotifyUsersAndReleaseAnimationSet();
}

// ---- Animation set ----

const ClipBindingSet* RuntimeAnimatorController::GetAnimationSet()
{
    if (m_AnimationSet != nullptr)
        return m_AnimationSet;
    const vuzezuz::ControllerConstant* constant = GetControllerConstant(true);
    if (constant == nullptr)
        return nullptr;
    std::vector<AnimationClip*> clips;
    GetClipReferences(clips);
    m_AnimationSet = CreateClipBindingSet(clips, m_AnimationSetAllocator, constant->parameters.Get());
    for (AnimationClip* clip : clips)
    {
        if (clip == nullptr)
            continue;
        clip->GetAnimatorUsers().Link(*this);
        m_AnimationSetClips.push_back(clip->GetInstanceID());
    }
    return m_AnimationSet;
}

void RuntimeAnimatorController::ReleaseAnimationSet()
{
    for (int32_t id : m_AnimationSetClips)
    {
        Object* clip = GetInstanceIDMap().Find(id);
        if (clip != nullptr && clip->IsDerivedFrom(ClassID::AnimationClip))
            static_cast<AnimationClip*>(clip)->GetAnimatorUsers().Unlink(*this);
    }
    m_AnimationSetClips.clear();
    DestroyClipBindingSet(m_AnimationSet, m_AnimationSetAllocator);
    m_AnimationSet = nullptr;
}

void RuntimeAnimatorController::NotifyUsersAndReleaseAnimationSet()
{
    // The users clear their bindings at once: none holds the set once it is freed.
    m_Users.Notify(kOnDidModifyAnimatorController);
    ReleaseAnimationSet();
}

void RuntimeAnimatorController::OnClipChanged()
{
    if (m_AnimationSet == nullptr)
        return;
    // A clip whose curves bind as before (a changed setting, new keys) leaves the
    // set as it is: the playables rebind the clip by themselves. Different curves
    // outdate every binding built on the set.
    const vuzezuz::ControllerConstant* constant = GetControllerConstant(false);
    std::vector<AnimationClip*> clips;
    GetClipReferences(clips);
    ClipBindingSet* fresh =
        CreateClipBindingSet(clips, m_AnimationSetAllocator, constant != nullptr ? constant->parameters.Get() : nullptr);
    const bool alike = ClipBindingSetsBindAlike(*m_AnimationSet, *fresh);
    DestroyClipBindingSet(fresh, m_AnimationSetAllocator);
    if (!alike)
        NotifyUsersAndReleaseAnimationSet();
}

const std::vector<int32_t>& RuntimeAnimatorController::GetBehaviourIDs()
{
    static const std::vector<int32_t> none;
    return none;
}

// ---- Behaviour lookup ----

namespace
{
bool KeyLess(const StateMachineBehaviourLookup::Entry& a, const StateMachineBehaviourLookup::Entry& b)
{
    return std::tie(a.hash, a.layer) < std::tie(b.hash, b.layer);
}
} // namespace

const StateMachineBehaviourLookup::Entry* StateMachineBehaviourLookup::Find(uint32_t hash, int32_t layer) const
{
    const Entry key{hash, layer, 0, 0};
    auto found = std::lower_bound(entries.begin(), entries.end(), key, &KeyLess);
    return found != entries.end() && found->hash == hash && found->layer == layer ? &*found : nullptr;
}

void StateMachineBehaviourLookup::Build(std::vector<Entry> attachments)
{
    // Stable: a state's behaviours keep the order they were attached in.
    std::stable_sort(attachments.begin(), attachments.end(), &KeyLess);
    entries.clear();
    indices.clear();
    for (const Entry& attachment : attachments)
    {
        if (entries.empty() || KeyLess(entries.back(), attachment))
            entries.push_back(Entry{attachment.hash, attachment.layer, uint32_t(indices.size()), 0});
        indices.push_back(attachment.first);
        ++entries.back().count;
    }
}
