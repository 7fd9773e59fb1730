/*
 * Keeps a scene's root transforms in a circular list threaded through nodes inside the transforms,
 * and its managers as instance IDs in an array of four. The managers are first taken from the
 * loaded objects or created, then copied into the manager context on activation, and deleted by ID
 * at unload. Since IDs are held instead of pointers, each use looks the object up again.
 */
#include "Runtime/SceneManager/RuntimeScene.h"

#include "Runtime/BaseClasses/AwakeOrderQueue.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Files/PathUtility.h"

RuntimeScene::RuntimeScene(int32_t handle, const char* path, const char* sharedAssetsPath, int32_t buildIndex)
    : m_Handle(handle), m_Path(path), m_SharedAssetsPath(sharedAssetsPath), m_BuildIndex(buildIndex)
{
    m_Name = RemovePathExtension(GetLastPathComponent(path)).c_str();
    // The head must link to itself before any list call: the walks below end when they come back
    // to it.
    m_Roots.MakeEmptyHead();
}

RuntimeScene::~RuntimeScene()
{
    // Transforms must not keep pointing at a freed list.
    DetachAllRoots();
}

// ---- Per-scene managers ----

Object* RuntimeScene::GetLevelGameManager(int32_t slot) const
{
    const int32_t index = SlotToIndex(slot);
    // Slot 23 maps to index 0 and slot 26 to index 3; slots 22 and 27 give -1 and 4 and are
    // refused.
    if (index < 0 || index >= kLevelManagerCount || m_LevelGameManagers[index] == 0)
        return nullptr;
    return GetInstanceIDMap().Find(m_LevelGameManagers[index]);
}

int32_t RuntimeScene::GetLevelGameManagerID(int32_t slot) const
{
    const int32_t index = SlotToIndex(slot);
    return index >= 0 && index < kLevelManagerCount ? m_LevelGameManagers[index] : 0;
}

// Works in two passes: the first adopts managers among the loaded objects, the second creates one
// for each registered slot still empty. With a null list the first pass adopts nothing.
void RuntimeScene::CollectLevelGameManagers(const AwakeOrderQueue* loadedObjects)
{
    for (int32_t& id : m_LevelGameManagers)
        id = 0;

    const ManagerContext& context = GetManagerContext();
    for (int32_t slot = ManagerContext::kFirstLevelSlot; slot < ManagerContext::kSlotCount; ++slot)
    {
        const int32_t classID = context.classIDs[slot];
        if (classID == -1 || loadedObjects == nullptr)
            continue;
        // Objects of the manager's class all lie in its category: a scene of a
        // million objects holds a handful there.
        const auto takeManager = [&](const AwakeOrderQueue::Entry& entry)
        {
            ROVED_CHECK_VOID(GetLevelGameManager(slot) == nullptr, "Multiple managers are loaded of type: %s",
                             Object::GetClassNameByClassID(classID));
            // An object that is no level manager stores 0, so the slot counts as empty and the
            // second pass fills it.
            const bool isManager = Object::IsDerivedFromClassID(entry.classID, ClassID::LevelGameManager);
            m_LevelGameManagers[SlotToIndex(slot)] = isManager ? entry.instanceID : 0;
        };
        for (const AwakeOrderQueue::Entry& entry :
             loadedObjects->GetCategory(AwakeOrderQueue::BucketForClassID(classID)))
        {
            if (entry.classID == classID)
                takeManager(entry);
        }
    }

    for (int32_t slot = ManagerContext::kFirstLevelSlot; slot < ManagerContext::kSlotCount; ++slot)
    {
        const int32_t classID = context.classIDs[slot];
        if (classID == -1 || GetLevelGameManager(slot) != nullptr)
            continue;
        Object* manager = Object::CreateByClassID(classID, 0, kMemBaseObject, kCreateObjectDefault);
        if (manager == nullptr)
            continue;
        // A new manager has no loaded data, so it gets its defaults before it awakes.
        manager->ResetToDefaults();
        manager->AwakeAfterLoad(kAwakeDefault);
        manager->SetName(Object::GetClassNameByClassID(classID));
        m_LevelGameManagers[SlotToIndex(slot)] = manager->GetInstanceID();
    }
}

void RuntimeScene::ActivateLevelGameManagers()
{
    for (int32_t slot = ManagerContext::kFirstLevelSlot; slot < ManagerContext::kSlotCount; ++slot)
    {
        Object* manager = GetLevelGameManager(slot);
        // A slot without a live manager is skipped, which leaves the context's entry for it as it
        // was.
        if (manager != nullptr && manager->IsDerivedFrom(ClassID::GameManager))
            SetManagerBySlot(slot, static_cast<GameManager*>(manager));
    }
}

void RuntimeScene::DestroyLevelGameManagers()
{
    for (int32_t& id : m_LevelGameManagers)
    {
        // Managers are neither game objects nor components: nothing guards their deletion.
        if (id != 0)
            DeleteObject(GetInstanceIDMap().Find(id));
        id = 0;
    }
}

// ---- Root transforms ----

void RuntimeScene::AddRootTransform(Transform& transform)
{
    TransformRootNode& node = transform.GetSceneRootNode();
    if (node.IsInList())
        return;
    node.owner = &transform;
    // Inserting behind the head puts the newest first: adding A, B, C gives C, B, A, and the
    // head's prev stays at A, the oldest.
    m_Roots.InsertAfter(node);
    transform.SetOwnScene(this);
}

void RuntimeScene::RemoveRootTransform(Transform& transform)
{
    transform.GetSceneRootNode().RemoveFromList();
    transform.SetOwnScene(nullptr);
}

int32_t RuntimeScene::GetRootCount() const
{
    int32_t count = 0;
    for (const TransformRootNode* node = m_Roots.next; node != &m_Roots; node = node->next)
        ++count;
    return count;
}

void RuntimeScene::MoveRootsInFrontOf(RuntimeScene& destination)
{
    if (!HasRoots())
        return;
    // The owners are updated before the splice, because afterwards this list is empty and the walk
    // would find none.
    for (TransformRootNode* node = m_Roots.next; node != &m_Roots; node = node->next)
        node->owner->SetOwnScene(&destination);
    // Source C, B spliced into destination Y, X gives C, B, Y, X, so the destination's oldest root
    // is still X.
    m_Roots.SpliceAllAfter(destination.m_Roots);
}

void RuntimeScene::DetachAllRoots()
{
    while (HasRoots())
        RemoveRootTransform(*m_Roots.next->owner);
}
