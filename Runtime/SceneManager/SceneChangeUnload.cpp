/*
 * Clears the old world when the scene changes. Instance IDs of the game objects to go are gathered
 * first, then two passes destroy them, hierarchies from their roots and after that whatever is
 * left. The scene records are released only after both passes, and the callback runs once that is
 * done.
 */
#include "Runtime/SceneManager/SceneChangeUnload.h"

#include "External/Platform/PlatformTime.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/GameObjectUtilityInterface.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/SceneManager/RuntimeSceneManager.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/DynamicArray.h"

namespace
{
constexpr uint32_t kSurviveMark = 0x10000;
constexpr uint32_t kPersistentFlag = 0x100000;

// Through the game-object utility, which owns the checks of destruction; null
// does nothing.
void DestroyWithChecks(Object* object)
{
    if (IGameObjectUtility* utility = GetGameObjectUtility())
        utility->DestroyObjectWithChecks(object, false);
}
} // namespace

bool IsDestroyedWithPreviousScene(const Object& gameObject)
{
    // Either bit alone is enough to keep the object, since it makes the masked value non-zero.
    return (gameObject.GetFlagsWord() & (kSurviveMark | kPersistentFlag)) == 0;
}

void DestroyPreviousSceneObjects()
{
    const uint64_t start = GetMonotonicTicks();

    // IDs are kept instead of pointers because destroying one object can free others in this list;
    // a stale pointer would dangle, while an ID can be looked up again.
    dynamic_array<int32_t> gameObjects(kMemDynamicArray);
    {
        dynamic_array<Object*> all(kMemTempAlloc);
        Object::CollectObjectsOfClass(ClassID::GameObject, all, false);
        for (Object* object : all)
        {
            if (IsDestroyedWithPreviousScene(*object))
                gameObjects.push_back(object->GetInstanceID());
        }
    }
    // Roots first: destroying a root takes its whole hierarchy with it.
    for (int32_t instanceID : gameObjects)
    {
        Object* object = GetInstanceIDMap().Find(instanceID);
        if (object == nullptr || !object->IsDerivedFrom(ClassID::GameObject))
            continue;
        Transform* transform = static_cast<GameObject*>(object)->GetTransform();
        // A game object without a transform counts as a root; a child is left to its parent's
        // destruction or, if the parent survives, to the second pass.
        if (transform == nullptr || transform->GetParent() == nullptr)
            DestroyWithChecks(object);
    }
    // Then the game objects whose root survived.
    for (int32_t instanceID : gameObjects)
        DestroyWithChecks(GetInstanceIDMap().Find(instanceID));

    if (RuntimeSceneManager* scenes = GetRuntimeSceneManager())
        scenes->UnloadAllScenes();
    GetGlobalCallbacks().previousSceneUnloaded.Invoke();

    // Nanoseconds become seconds, then milliseconds: 2,500,000 ns is 0.0025 s, giving 2.5 ms.
    const float milliseconds = float(double(MachTimeToNanoseconds(GetMonotonicTicks() - start)) * 1e-9) * 1000.0f;
    PrintConsole("UnloadTime: %f ms\n", double(milliseconds));
}
