#pragma once

// A group fades, locks or makes click-through a whole subtree of UI at once. It
// keeps four settings and tells every object below it ("OnCanvasGroupChanged")
// whenever one of them, or its place in the hierarchy, changes.

#include "Runtime/BaseClasses/Behaviour.h"

#include <cstdint>

class GameObject;

namespace UI
{
class CanvasGroup : public Behaviour
{
    ROVED_DECLARE_OBJECT_CLASS(CanvasGroup, Behaviour, ClassID::CanvasGroup)
    ROVED_DECLARE_TRANSFER()
public:
    CanvasGroup(MemoryLabel label, ObjectCreationMode mode);
    ~CanvasGroup() override;

    void AwakeAfterLoad(int32_t awakeMode) override;
    void CheckConsistency() override;
    void AddToManagers() override;
    void RemoveFromManagers() override;

    float GetAlpha() const { return m_Alpha; }
    // The value is compared before it is clamped into 0..1.
    void SetAlpha(float alpha);
    bool GetInteractable() const { return m_Interactable; }
    void SetInteractable(bool value);
    bool GetBlocksRaycasts() const { return m_BlocksRaycasts; }
    void SetBlocksRaycasts(bool value);
    bool GetIgnoreParentGroups() const { return m_IgnoreParentGroups; }
    void SetIgnoreParentGroups(bool value) { m_IgnoreParentGroups = value; }

    // "OnCanvasGroupChanged" to the object and its subtree, when the object is active.
    void NotifyCanvasGroupChanged();

    static void InitializeClass();

private:
    float m_Alpha = 1.0f;
    bool m_Interactable = true;
    bool m_BlocksRaycasts = true;
    bool m_IgnoreParentGroups = false;
};

// The inherited alpha of the walk from the object up through its ancestors,
// stopping before stopAt (or at the top): the first group of each object, when
// enabled, multiplies in; an ignoring group ends the walk. ignoredParents tells
// whether an ignoring group ended it.
float ComputeCanvasGroupAlpha(GameObject* from, const GameObject* stopAt, bool& endedAtIgnoringGroup);
} // namespace UI
