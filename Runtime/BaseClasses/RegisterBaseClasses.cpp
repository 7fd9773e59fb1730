/*
 * Passes one entry per class of this module to the class registry, built from the class's own
 * kClassID and RegisterClass. Most classes need nothing more, while GameObject and Behaviour also
 * supply a pair of initialize and cleanup functions.
 */
#include "Runtime/BaseClasses/RegisterBaseClasses.h"

#include "Runtime/BaseClasses/Behaviour.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/Component.h"
#include "Runtime/BaseClasses/DelayedCallManager.h"
#include "Runtime/BaseClasses/EditorExtension.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/BaseClasses/TagManager.h"
#include "Runtime/BaseClasses/TimeManager.h"

namespace
{
template <typename T>
void RegisterEntry(ClassRegistrationFunction initialize = nullptr, ClassRegistrationFunction cleanup = nullptr)
{
    // T must provide both kClassID and a RegisterClass that is usable as a plain callback. The
    // fourth argument is null for every class registered here.
    RegisterClassCallback(T::kClassID, &T::RegisterClass, initialize, nullptr, cleanup);
}
} // namespace

void RegisterRuntimeBaseClasses()
{
    RegisterEntry<EditorExtension>();
    RegisterEntry<NamedObject>();
    RegisterEntry<GameManager>();
    RegisterEntry<GlobalGameManager>();
    RegisterEntry<LevelGameManager>();
    RegisterEntry<TimeManager>();
    RegisterEntry<TagManager>();
    RegisterEntry<GameObject>(&InitializeGameObjectClass, &CleanupGameObjectClass);
    RegisterEntry<Roved::Component>();
    RegisterEntry<Behaviour>(&InitializeBehaviourClass, &CleanupBehaviourClass);
    RegisterEntry<DelayedCallManager>();
}
