#pragma once

#include "Runtime/Core/Allocator/MemoryLabels.h"
#include "Runtime/Utilities/DynamicArray.h"

#include <cstdint>

class Object;

// Objects that come into existence in bulk (read from a serialized file, or
// cloned) are registered and awoken in a fixed order of class categories:
// managers first, then game objects and transforms, assets, components, script
// components last. Every step reaches an object through its instance ID, so an
// object destroyed by an earlier awake call is skipped later.
class AwakeOrderQueue
{
public:
    static constexpr int32_t kCategoryCount = 14;

    struct Entry
    {
        Object* object;
        int32_t instanceID;
        int32_t classID;
    };

    explicit AwakeOrderQueue(MemoryLabel label);

    // The category of a class (first match wins; "derives from" is the class
    // registry's test): 1 game objects, 2 transforms, 12 animators, 13 script
    // components, 6 ClassID 156, 9 rigid bodies, 10 2D colliders, 8 canvases,
    // 11 other components, 0 managers, 5 materials, 4 shaders, 3 textures
    // (exactly ClassID 27), 7 anything else.
    static int32_t BucketForClassID(int32_t classID);

    void Add(Object& object);
    // For a caller that knows the object's instance ID and flags' class ID
    // already: the object's memory is not touched, which matters when a million
    // objects are queued long after they were made.
    void Add(const Entry& entry);
    void Clear();
    int32_t Size() const;
    const dynamic_array<Entry>& GetCategory(int32_t category) const { return m_Categories[category]; }

    // Under the registry lock, enters each object into the instance-ID map under
    // its entry's ID, in category order. The objects carry their ClassID bits
    // already (written when they were made), and their memory is not touched.
    void RegisterAll();
    // Per category, by ascending instance ID: the consistency checks as AwakeAll
    // runs them, then AwakeAfterLoad with the loaded mode.
    void AwakeAllLoaded();
    // Per category: (with checkConsistency) CheckConsistency on game objects and
    // transforms before anything is awoken and on each other category before it
    // is awoken; script components ordered by execution order first; then
    // AwakeAfterLoad(awakeMode) in list order.
    void AwakeAll(int32_t awakeMode, bool checkConsistency);

private:
    void SortScriptsByExecutionOrder();
    void AwakeCategories(int32_t awakeMode, bool checkConsistency);
    // Visits the objects of the entries that are still registered.
    template <typename Visitor> void ForEachLiveObject(const dynamic_array<Entry>& entries, Visitor&& visit);

    dynamic_array<Entry> m_Categories[kCategoryCount];
    // Set by RegisterAll when every entry's object is the map's object for its
    // ID: while the map's erase count stays at m_VerifiedEraseCount, the entries'
    // pointers stand for the lookups (nothing was unregistered, so nothing died).
    bool m_PointersVerified = false;
    uint64_t m_VerifiedEraseCount = 0;
};

// The awake mode of objects integrated from serialized files.
inline constexpr int32_t kAwakeFromLoad = 3;

// The execution order of a script component's script: the object must derive
// from MonoBehaviour and its script be loadable; 0 when any step fails.
int32_t GetScriptExecutionOrder(int32_t instanceID);

// How the scripting layer answers the execution order of a script component.
using ScriptExecutionOrderProvider = bool (*)(Object& behaviour, int32_t& executionOrder);
void SetScriptExecutionOrderProvider(ScriptExecutionOrderProvider provider);
