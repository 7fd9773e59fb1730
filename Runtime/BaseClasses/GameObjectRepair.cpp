// Repair of component lists that come out of loading: game objects read from
// files must end up with no repeated or missing entries, back references that
// agree, and exactly one transform kept first.

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/GameObjectUtilityInterface.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/Core/Logging/LogAssert.h"

#include <algorithm>

namespace
{
TransformMergeFunction gMergeTransform;

// Hide flags of a component that belongs to another game object: kept out of
// saving and of the unused-asset collection.
constexpr uint32_t kOrphanHideFlags = 61;

// Recorded in component lists of old data for a class this engine does not have;
// such entries are dropped without a message.
constexpr int32_t kSilentlyDroppedClassID = 17;

void MergeTransform(Roved::Component& from, Roved::Component& into, bool copyLocalValues)
{
    if (gMergeTransform != nullptr)
        gMergeTransform(from, into, copyLocalValues);
}
} // namespace

void SetTransformMergeFunction(TransformMergeFunction function)
{
    gMergeTransform = function;
}

void GameObject::CheckConsistency()
{
    Super::CheckConsistency();
    const int32_t id = GetInstanceID();

    // Repeated entries of one component: the first stays.
    for (size_t i = 0; i < m_Component.size(); ++i)
    {
        Roved::Component* component = m_Component[i].component;
        if (component == nullptr)
            continue;
        for (size_t j = i + 1; j < m_Component.size();)
        {
            if (m_Component[j].component != component)
            {
                ++j;
                continue;
            }
            LogMessage(Format("Object %s (named '%s') has multiple entries of the same %s component. Removing it!",
                              GetClassNameOfObject(this), GetName(), GetClassNameOfObject(component)),
                       kLogModeError, id);
            m_Component.erase(m_Component.begin() + j);
        }
    }

    // Entries whose component could not be loaded.
    for (size_t i = 0; i < m_Component.size();)
    {
        if (m_Component[i].component != nullptr)
        {
            ++i;
            continue;
        }
        const int32_t recordedClassID = m_Component[i].classID;
        if (recordedClassID != kSilentlyDroppedClassID)
            LogMessage(Format("Component %s could not be loaded when loading game object. Cleaning up!",
                              GetClassNameByClassID(recordedClassID)),
                       kLogModeError, id);
        m_Component.erase(m_Component.begin() + i);
    }

    for (ComponentPair& pair : m_Component)
        pair.classID = pair.component->GetClassIDFromFlags();

    // Back references.
    for (size_t i = 0; i < m_Component.size();)
    {
        Roved::Component& component = *m_Component[i].component;
        GameObject* owner = component.GetGameObjectPtr();
        if (owner == nullptr)
        {
            component.SetGameObjectInternal(this);
            LogMessage(
                Format("Component (%s) has a broken GameObject reference. Fixing!", GetClassNameOfObject(&component)),
                kLogModeError, id);
        }
        else if (owner != this)
        {
            LogMessage(Format("Failed to load component (%s)! Removing it!", GetClassNameOfObject(&component)),
                       kLogModeError, id);
            component.SetHideFlags(kOrphanHideFlags);
            m_Component.erase(m_Component.begin() + i);
            continue;
        }
        ++i;
    }

    if (!EnsureUniqueTransform(*this, false, false))
    {
        LogMessage(IsPersistent() ? "Prefab has multiple Transform components! Removing them automatically would not "
                                    "be safe."
                                  : "GameObject has multiple Transform components! Merged into single one.",
                   kLogModeError, id);
    }
}

void GameObject::AttachRepairedComponent(Roved::Component& component)
{
    // Game objects are checked before transforms: one whose list lost its
    // transform's entry has been given a new transform already. That stand-in is
    // made at run time (a negative instance ID) and is empty; the transform read
    // with the scene keeps its place in the tree and replaces it. A transform
    // integrated early (an object read before the scene's checks dereferenced it)
    // meets a game object that is not checked yet: its list may still hold
    // entries whose component could not be loaded.
    if (IsTransformClassID(component.GetClassIDFromFlags()) && component.GetInstanceID() > 0)
    {
        for (ComponentPair& pair : m_Component)
        {
            if (!IsTransformClassID(pair.classID) || pair.component == nullptr || pair.component->GetInstanceID() > 0)
                continue;
            Roved::Component* standIn = pair.component;
            pair = ComponentPair{component.GetClassIDFromFlags(), &component};
            component.SetHideFlags(GetHideFlags());
            standIn->SetGameObjectInternal(nullptr);
            DeleteObject(standIn);
            UpdateSupportedMessages();
            return;
        }
    }
    // A second transform would put the game object in two places of the tree
    // (and its destruction would take it twice): the unlisted one is cut loose;
    // without a game object it leaves the tree in its own check.
    const bool listsTransform = std::any_of(m_Component.begin(), m_Component.end(),
                                            [](const ComponentPair& pair) { return IsTransformClassID(pair.classID); });
    if (IsTransformClassID(component.GetClassIDFromFlags()) && listsTransform)
    {
        LogMessage(Format("CheckConsistency: %s is not listed by its game object, which has a transform already. "
                          "Removing it.",
                          GetClassNameOfObject(&component)),
                   kLogModeError, GetInstanceID());
        component.SetGameObjectInternal(nullptr);
        component.SetHideFlags(kOrphanHideFlags);
        return;
    }
    AttachComponentNoAwake(&component);
    component.SetHideFlags(GetHideFlags());
    UpdateSupportedMessages();
}

bool GameObject::EnsureUniqueTransform(GameObject& gameObject, bool laterWins, bool allowPrefab)
{
    dynamic_array<ComponentPair>& list = gameObject.m_Component;
    // Takes the entry out of the list and deletes its component.
    auto removeAndDelete = [&list](size_t index)
    {
        Roved::Component* component = list[index].component;
        list.erase(list.begin() + index);
        component->SetGameObjectInternal(nullptr);
        DeleteObject(component);
    };

    int32_t found = 0;
    size_t kept = 0;
    bool mergedAcrossKinds = false;
    for (size_t i = 0; i < list.size();)
    {
        if (!IsTransformClassID(list[i].classID))
        {
            ++i;
            continue;
        }
        if (found++ == 0)
        {
            kept = i++;
            continue;
        }
        // A prefab is never repaired.
        if (!allowPrefab && gameObject.IsPersistent())
            return false;

        Roved::Component& keptTransform = *list[kept].component;
        Roved::Component& surplus = *list[i].component;
        if (list[i].classID == list[kept].classID || mergedAcrossKinds)
        {
            MergeTransform(surplus, keptTransform, false);
            removeAndDelete(i);
        }
        else if (list[kept].classID == ClassID::RectTransform && !laterWins)
        {
            MergeTransform(surplus, keptTransform, true);
            mergedAcrossKinds = true;
            removeAndDelete(i);
        }
        else
        {
            MergeTransform(keptTransform, surplus, true);
            mergedAcrossKinds = true;
            removeAndDelete(kept);
            kept = i - 1; // the surplus entry moved down into the freed place
        }
    }

    if (found == 0)
    {
        LogMessage("Transform component could not be found on game object. Adding one!", kLogModeError,
                   gameObject.GetInstanceID());
        if (IGameObjectUtility* utility = GetGameObjectUtility())
            utility->AddComponent(gameObject, ClassID::Transform, nullptr, nullptr);
        for (size_t i = 0; i < list.size(); ++i)
        {
            if (IsTransformClassID(list[i].classID))
                kept = i;
        }
    }

    // The other entries keep their order.
    if (kept != 0)
        std::rotate(list.begin(), list.begin() + kept, list.begin() + kept + 1);
    return found <= 1;
}
