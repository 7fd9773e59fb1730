/*
 * Holds the settings of a UI group and broadcasts a message down the object's subtree when its
 * state may have changed, so that objects below can work out theirs again. Changed values,
 * loading, joining or leaving the managers and hierarchy messages lead to
 * NotifyCanvasGroupChanged, which sends nothing for an inactive object. ComputeCanvasGroupAlpha
 * goes the other way: it climbs from an object through its ancestors and multiplies the alphas it
 * meets.
 */
#include "Runtime/UI/CanvasGroup.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/Serialize/TransferFunctions.h"
#include "Runtime/Transform/Transform.h"

#include <algorithm>

ROVED_IMPLEMENT_OBJECT_CLASS(UI::CanvasGroup, "CanvasGroup", false)

namespace UI
{
namespace
{
constexpr uint32_t kGroupFieldFlags = 0x800;
}

template <class TransferFunction> void CanvasGroup::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Alpha, "m_Alpha", kGroupFieldFlags);
    transfer.Transfer(m_Interactable, "m_Interactable", kGroupFieldFlags);
    transfer.Transfer(m_BlocksRaycasts, "m_BlocksRaycasts", kGroupFieldFlags);
    transfer.Transfer(m_IgnoreParentGroups, "m_IgnoreParentGroups", kGroupFieldFlags);
    transfer.Align();
}

ROVED_IMPLEMENT_TRANSFER(CanvasGroup)

CanvasGroup::CanvasGroup(MemoryLabel label, ObjectCreationMode mode) : Behaviour(label, mode) {}

CanvasGroup::~CanvasGroup() = default;

void CanvasGroup::AwakeAfterLoad(int32_t awakeMode)
{
    Super::AwakeAfterLoad(awakeMode);
    // Skipped only when both bits of 0x5 are set: a mode of 0x1 or 0x4 alone still notifies, 0x7
    // does not.
    if ((awakeMode & 0x5) != 0x5)
        NotifyCanvasGroupChanged();
}

void CanvasGroup::CheckConsistency()
{
    Super::CheckConsistency();
    // A stored value that is not a number counts as opaque.
    m_Alpha = std::isnan(m_Alpha) ? 1.0f : std::clamp(m_Alpha, 0.0f, 1.0f);
}

void CanvasGroup::AddToManagers()
{
    NotifyCanvasGroupChanged();
}

void CanvasGroup::RemoveFromManagers()
{
    NotifyCanvasGroupChanged();
}

void CanvasGroup::SetAlpha(float alpha)
{
    if (alpha == m_Alpha)
        return;
    // A NaN keeps the old alpha but still notifies. So does 2.0 on a group at 1.0: it differs from
    // the stored value, clamps back to 1.0 and is broadcast.
    m_Alpha = std::isnan(alpha) ? m_Alpha : std::clamp(alpha, 0.0f, 1.0f);
    NotifyCanvasGroupChanged();
}

void CanvasGroup::SetInteractable(bool value)
{
    if (value == m_Interactable)
        return;
    m_Interactable = value;
    NotifyCanvasGroupChanged();
}

void CanvasGroup::SetBlocksRaycasts(bool value)
{
    if (value == m_BlocksRaycasts)
        return;
    m_BlocksRaycasts = value;
    NotifyCanvasGroupChanged();
}

void CanvasGroup::NotifyCanvasGroupChanged()
{
    GameObject* gameObject = GetGameObjectPtr();
    if (gameObject == nullptr || !gameObject->IsActiveInHierarchy())
        return;
    Transform* transform = gameObject->GetTransform();
    if (transform == nullptr)
        return;
    MessageData data;
    transform->BroadcastMessage(kOnCanvasGroupChanged, data);
}

namespace
{
void HandleGroupHierarchyChanged(Object* receiver, int32_t, MessageData&)
{
    static_cast<CanvasGroup*>(receiver)->NotifyCanvasGroupChanged();
}
} // namespace

void CanvasGroup::InitializeClass()
{
    // A move can put the group above other objects or below other groups, so both kinds of
    // hierarchy change are treated like a changed setting.
    AddClassMessageHandler(ClassID::CanvasGroup, kOnTransformParentChanged, &HandleGroupHierarchyChanged, 0);
    AddClassMessageHandler(ClassID::CanvasGroup, kOnTransformChildrenChanged, &HandleGroupHierarchyChanged, 0);
}

float ComputeCanvasGroupAlpha(GameObject* from, const GameObject* stopAt, bool& endedAtIgnoringGroup)
{
    // Set before the walk, so it also holds for a null start, which gives an alpha of 1.
    endedAtIgnoringGroup = false;
    float alpha = 1.0f;
    Transform* transform = from != nullptr ? from->GetTransform() : nullptr;
    for (; transform != nullptr; transform = transform->GetParent())
    {
        GameObject* owner = transform->GetGameObjectPtr();
        if (owner == nullptr || owner == stopAt)
            break;
        auto* group = static_cast<CanvasGroup*>(owner->QueryComponentExactClassID(ClassID::CanvasGroup));
        // A disabled group is passed over whole: its ignore setting does not end the walk either.
        if (group == nullptr || !group->GetEnabled())
            continue;
        // Groups of 0.5 and 0.8 on the way up give 0.4.
        alpha *= group->GetAlpha();
        if (group->GetIgnoreParentGroups())
        {
            endedAtIgnoringGroup = true;
            break;
        }
    }
    return alpha;
}
} // namespace UI
