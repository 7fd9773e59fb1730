/*
 * Enters the four script-related engine classes in the class registry, each under its class ID
 * with its registration function.
 */
#include "Runtime/Mono/RegisterMonoClasses.h"

#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/TextAsset.h"

void RegisterRuntimeMonoClasses()
{
    RegisterClassCallback(TextAsset::kClassID, &TextAsset::RegisterClass, nullptr, nullptr, nullptr);
    // The only one of the four with extra callbacks, given as the first and third optional
    // arguments.
    RegisterClassCallback(MonoBehaviour::kClassID, &MonoBehaviour::RegisterClass, &InitializeMonoBehaviourClass,
                          nullptr, &CleanupMonoBehaviourClass);
    RegisterClassCallback(MonoScript::kClassID, &MonoScript::RegisterClass, nullptr, nullptr, nullptr);
    RegisterClassCallback(MonoManager::kClassID, &MonoManager::RegisterClass, nullptr, nullptr, nullptr);
}
