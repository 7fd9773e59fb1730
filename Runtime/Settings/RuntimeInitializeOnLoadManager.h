#pragma once

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Utilities/DynamicArray.h"
#include "Runtime/Utilities/EngineString.h"

#include <cstdint>

class AwakeOrderQueue;

// The static managed methods the build marked to run by themselves when the game
// starts, by name, with the phase they run in: before the first scene's objects
// are awoken, or after. Manager slot 19, read from "globalgamemanagers"; the
// methods run once per process, around the player's first scene. Main thread only.
class RuntimeInitializeOnLoadManager : public GlobalGameManager
{
    ROVED_DECLARE_OBJECT_CLASS(RuntimeInitializeOnLoadManager, GlobalGameManager,
                               ClassID::RuntimeInitializeOnLoadManager)
    ROVED_DECLARE_TRANSFER()
public:
    // A class that contributes methods; the indices point into the name lists.
    struct ClassInfo
    {
        int32_t assemblyNameIndex = 0;
        int32_t namespaceIndex = 0;
        EngineString className;
        int32_t numOfMethods = 0;  // kept, not consulted
        int32_t methodIndex = 0;   // kept, not consulted
        bool isRovedClass = false; // kept, not consulted

        static constexpr bool kAnyStoredTypeName = true;
        static const char* GetTypeString() { return "ClassInfo"; }
        template <class TransferFunction> void Transfer(TransferFunction& transfer);
    };
    struct ClassMethodInfo
    {
        int32_t classIndex = 0;
        EngineString methodName;
        int32_t orderNumber = 0; // kept; the lists are already in execution order

        static constexpr bool kAnyStoredTypeName = true;
        static const char* GetTypeString() { return "ClassMethodInfo"; }
        template <class TransferFunction> void Transfer(TransferFunction& transfer);
    };

    RuntimeInitializeOnLoadManager(MemoryLabel label, ObjectCreationMode mode);
    ~RuntimeInitializeOnLoadManager() override;

    // Before: the engine's methods of the phase, then the game's; after: likewise.
    void ExecuteInitializeOnLoad(bool before);
    // Runs each listed method in order; an entry that cannot be run is skipped.
    void ExecuteMethodList(const dynamic_array<int32_t>& methodIndices);

    // The class hooks: the two scene callbacks are registered from engine start-up
    // to shutdown, whether a manager exists or not.
    static void InitializeClass();
    static void CleanupClass();
    // Run the lists of the phase for the player's first scene (load modes 2 and 4).
    static void BeforeSceneAwakeCallback(int32_t sceneHandle, AwakeOrderQueue& loadedObjects, int32_t loadMode);
    static void AfterSceneAwakeCallback(int32_t sceneHandle, AwakeOrderQueue& loadedObjects, int32_t loadMode);

    dynamic_array<EngineString> m_AssemblyNames = dynamic_array<EngineString>(kMemManager);
    dynamic_array<EngineString> m_NamespaceNames = dynamic_array<EngineString>(kMemManager);
    dynamic_array<ClassInfo> m_ClassInfos = dynamic_array<ClassInfo>(kMemManager);
    dynamic_array<ClassMethodInfo> m_ClassMethodInfos = dynamic_array<ClassMethodInfo>(kMemManager);
    dynamic_array<int32_t> m_BeforeRovedMethodExecutionOrders = dynamic_array<int32_t>(kMemManager);
    dynamic_array<int32_t> m_AfterRovedMethodExecutionOrders = dynamic_array<int32_t>(kMemManager);
    dynamic_array<int32_t> m_BeforeMethodExecutionOrders = dynamic_array<int32_t>(kMemManager);
    dynamic_array<int32_t> m_AfterMethodExecutionOrders = dynamic_array<int32_t>(kMemManager);

private:
    void ExecuteMethod(int32_t methodIndex);
};

// The manager in manager slot 19, or null.
RuntimeInitializeOnLoadManager* GetRuntimeInitializeOnLoadManager();
