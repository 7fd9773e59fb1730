#pragma once

#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/EngineString.h"

#include <cstdint>

class AwakeOrderQueue;
class Object;

// One scene the player knows about: loading, loaded, or made empty at start-up.
// Managed code holds its handle (a runtime instance ID; 0 never names a scene).
// The scene keeps its per-scene managers (manager-context slots 23 to 26) and the
// list of its root transforms. Owned by the scene manager; main thread only,
// except that a load operation reads the paths on the loading thread while the
// scene is loading (they do not change then).
class RuntimeScene
{
public:
    enum LoadState : int32_t
    {
        kNotLoaded = 0,
        kLoading = 1,
        kLoaded = 2,
    };
    static constexpr int32_t kLevelManagerCount = 4;

    // The name is the text after the path's last '/' without its extension.
    RuntimeScene(int32_t handle, const char* path, const char* sharedAssetsPath, int32_t buildIndex);
    ~RuntimeScene();
    RuntimeScene(const RuntimeScene&) = delete;
    RuntimeScene& operator=(const RuntimeScene&) = delete;

    int32_t GetHandle() const { return m_Handle; }
    const EngineString& GetPath() const { return m_Path; }
    const EngineString& GetName() const { return m_Name; }
    void SetSceneName(const char* name) { m_Name = name; }
    const EngineString& GetSharedAssetsPath() const { return m_SharedAssetsPath; }
    // Every caller passes zeros.
    const uint8_t* GetIdentifier() const { return m_Identifier; }
    // -1 for a scene of a bundle and for a created scene.
    int32_t GetBuildIndex() const { return m_BuildIndex; }
    int32_t GetLoadState() const { return m_LoadState; }
    void SetLoadState(int32_t state) { m_LoadState = state; }
    // Set by the loader: the level file was missing, unreadable or held nothing
    // of a scene, so the scene loaded empty.
    bool LevelFileFailed() const { return m_LevelFileFailed; }
    void SetLevelFileFailed(bool failed) { m_LevelFileFailed = failed; }

    // ---- Per-scene managers (manager-context slots 23 to 26) ----
    // From the loaded objects (may be null): the first object of each slot's class
    // is the scene's manager ("Multiple managers are loaded of type: %s" for the
    // others); a slot whose class is registered and that has none gets a new one.
    void CollectLevelGameManagers(const AwakeOrderQueue* loadedObjects);
    // Puts each live manager of the scene into its slot of the manager context.
    void ActivateLevelGameManagers();
    // The live manager of the slot, or null.
    Object* GetLevelGameManager(int32_t slot) const;
    int32_t GetLevelGameManagerID(int32_t slot) const;
    void DestroyLevelGameManagers();

    // ---- Root transforms ----
    // Nothing when the transform is already listed (in any scene); otherwise it is
    // put at the front and its scene set.
    void AddRootTransform(Transform& transform);
    // Unlinks the transform when listed and always clears its scene.
    static void RemoveRootTransform(Transform& transform);
    bool HasRoots() const { return !m_Roots.IsEmptyHead(); }
    int32_t GetRootCount() const;
    // The root added first (the back of the list), or null.
    Transform* GetOldestRoot() const { return HasRoots() ? m_Roots.prev->owner : nullptr; }
    // Visits the roots from the most recently added one.
    template <typename Visitor> void ForEachRoot(Visitor&& visit) const
    {
        for (const TransformRootNode* node = m_Roots.next; node != &m_Roots;)
        {
            const TransformRootNode* next = node->next;
            visit(*node->owner);
            node = next;
        }
    }
    // Gives every root the destination as its scene and splices the whole list,
    // in order, in front of the destination's roots.
    void MoveRootsInFrontOf(RuntimeScene& destination);
    // Unlinks every root (node cleared, the transform's scene cleared).
    void DetachAllRoots();

private:
    static int32_t SlotToIndex(int32_t slot) { return slot - 23; }

    int32_t m_Handle;
    EngineString m_Path;
    EngineString m_Name;
    EngineString m_SharedAssetsPath;
    uint8_t m_Identifier[16] = {};
    int32_t m_BuildIndex;
    int32_t m_LoadState = kNotLoaded;
    bool m_LevelFileFailed = false;
    int32_t m_LevelGameManagers[kLevelManagerCount] = {};
    TransformRootNode m_Roots; // the list's head; circular
};
