/*
 * Turns a text description plus a clip list into a controller constant on demand and keeps it
 * until one of its inputs changes. Loading and the setters that change those inputs end in
 * Invalidate, which drops the built constant and tells the users. The next
 * GetControllerConstant(true) then builds again, and the behaviour lookup is filled in the same
 * step, so the two match.
 */
#include "Runtime/Animation/Controller/DescribedAnimatorController.h"

#include "Runtime/BaseClasses/MessageIdentifier.h"

#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Serialize/TransferFunctions.h"

ROVED_IMPLEMENT_OBJECT_CLASS(DescribedAnimatorController, "DescribedAnimatorController", false)

DescribedAnimatorController::DescribedAnimatorController(MemoryLabel label, ObjectCreationMode mode)
    : Super(label, mode)
{
}

DescribedAnimatorController::~DescribedAnimatorController() = default;

template <class TransferFunction> void DescribedAnimatorController::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Description, "m_Description");
    transfer.Align();
    // The order of this list matters: blend trees address clips by their place in it.
    transfer.Transfer(m_AnimationClips, "m_AnimationClips");
    transfer.Transfer(m_StateMachineBehaviours, "m_StateMachineBehaviours");
}

ROVED_IMPLEMENT_TRANSFER(DescribedAnimatorController)

void DescribedAnimatorController::AwakeAfterLoad(int32_t awakeMode)
{
    Super::AwakeAfterLoad(awakeMode);
    Invalidate();
}

void DescribedAnimatorController::Invalidate()
{
    // Moved only when there is a constant: a second change before any rebuild would otherwise
    // overwrite the kept one with null.
    if (m_Built != nullptr)
        m_Replaced = std::move(m_Built);
    // A changed input may build where the old one failed, so the next request tries again.
    m_BuildFailed = false;
    // Comes last: a user that asks for the constant while it is being told no longer gets the old
    // one.
    NotifyUsersAndReleaseAnimationSet();
}

void DescribedAnimatorController::SetDescription(const std::string& text)
{
    m_Description = text;
    Invalidate();
}

void DescribedAnimatorController::SetAnimationClips(const std::vector<PPtr<AnimationClip>>& clips)
{
    m_AnimationClips = clips;
    Invalidate();
}

void DescribedAnimatorController::SetStateMachineBehaviours(const std::vector<PPtr<Object>>& behaviours)
{
    m_StateMachineBehaviours = behaviours;
    Invalidate();
}

const std::vector<int32_t>& DescribedAnimatorController::GetBehaviourIDs()
{
    // Refilled on each call, so the returned reference shows the list as of the latest call.
    m_BehaviourIDs.clear();
    for (const PPtr<Object>& behaviour : m_StateMachineBehaviours)
        m_BehaviourIDs.push_back(behaviour.GetInstanceID());
    return m_BehaviourIDs;
}

const StateMachineBehaviourLookup* DescribedAnimatorController::GetBehaviourLookup()
{
    // Invalidate leaves the old entries in the lookup, so it is handed out only while a built
    // constant stands beside it.
    return m_Built != nullptr ? &m_BehaviourLookup : nullptr;
}

const AnimationClipOverrides* DescribedAnimatorController::GetClipOverrides()
{
    return m_ClipOverrides.empty() ? nullptr : &m_ClipOverrides;
}

void DescribedAnimatorController::GetClipReferences(std::vector<AnimationClip*>& clips)
{
    // Clips that do not resolve go in as null, which keeps the later ones at their index.
    for (const PPtr<AnimationClip>& clip : m_AnimationClips)
        clips.push_back(clip.Get());
}

const vuzezuz::ControllerConstant* DescribedAnimatorController::GetControllerConstant(bool build)
{
    // Answers without building when a constant exists, when the caller only asks, or when the same
    // inputs have already failed.
    if (m_Built != nullptr || !build || m_BuildFailed)
        return m_Built != nullptr ? m_Built->constant : nullptr;
    std::vector<std::string> clipNames;
    for (const PPtr<AnimationClip>& reference : m_AnimationClips)
    {
        AnimationClip* clip = reference.Get();
        // A missing clip gets an empty name instead of being skipped, so that the places in the
        // name list equal those in the clip list.
        clipNames.push_back(clip != nullptr ? clip->GetName() : std::string());
    }
    auto built = std::make_unique<DescribedController>();
    std::string error;
    bool succeeded = BuildControllerFromDescription(m_Description, clipNames, *built, error);
    std::vector<StateMachineBehaviourLookup::Entry> attachments;
    for (const DescribedController::BehaviourAttachment& attachment : built->behaviours)
    {
        // The text alone cannot tell how many behaviours there are, so the index is checked here.
        // The first bad line is the one reported.
        if (succeeded && attachment.index >= m_StateMachineBehaviours.size())
        {
            error = Format("line %d: no behaviour %u", attachment.line, attachment.index);
            succeeded = false;
        }
        // Each attachment starts as a run of one. Build merges those with the same state and
        // layer: behaviours 2 and 0 on one state become one entry of count 2 with the indices 2,
        // 0.
        attachments.push_back(StateMachineBehaviourLookup::Entry{attachment.fullPathHash, attachment.layer,
                                                                 attachment.index, 1});
    }
    if (!succeeded)
    {
        ErrorString(Format("%s: %s", GetName(), error.c_str()), GetInstanceID());
        // Remembered so that the error is logged once, not on every request until the next change.
        m_BuildFailed = true;
        return nullptr;
    }
    m_BehaviourLookup.Build(std::move(attachments));
    m_Built = std::move(built);
    return m_Built->constant;
}
