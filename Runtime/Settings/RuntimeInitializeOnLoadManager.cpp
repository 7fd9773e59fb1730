#include "Runtime/Settings/RuntimeInitializeOnLoadManager.h"

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Mono/ScriptingApi.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/SceneManager/RuntimeSceneManager.h"
#include "Runtime/Serialize/TransferFunctions.h"

ROVED_IMPLEMENT_OBJECT_CLASS(RuntimeInitializeOnLoadManager, "RuntimeInitializeOnLoadManager", false)

namespace
{
constexpr int32_t kRuntimeInitializeOnLoadManagerVersion = 1;

// Load mode 4 is accepted like the first scene's mode; nothing in this player makes it.
bool RunsInitializeOnLoad(int32_t loadMode)
{
    return loadMode == kSceneLoadFirstScene || loadMode == 4;
}

template <typename T> bool IsValidIndex(const dynamic_array<T>& list, int32_t index)
{
    return index >= 0 && size_t(index) < list.size();
}
} // namespace

template <class TransferFunction> void RuntimeInitializeOnLoadManager::ClassInfo::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(assemblyNameIndex, "m_AssemblyNameIndex");
    transfer.Transfer(namespaceIndex, "m_NamespaceIndex");
    transfer.Align();
    transfer.Transfer(className, "m_ClassName");
    transfer.Align();
    transfer.Transfer(numOfMethods, "m_NumOfMethods");
    transfer.Transfer(methodIndex, "m_MethodIndex");
    transfer.Align();
    transfer.Transfer(isRovedClass, "m_IsRovedClass");
    transfer.Align();
}
ROVED_INSTANTIATE_TRANSFER(RuntimeInitializeOnLoadManager::ClassInfo)

template <class TransferFunction>
void RuntimeInitializeOnLoadManager::ClassMethodInfo::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(classIndex, "m_ClassIndex");
    transfer.Transfer(methodName, "m_MethodName");
    transfer.Align();
    transfer.Transfer(orderNumber, "m_OrderNumber");
    transfer.Align();
}
ROVED_INSTANTIATE_TRANSFER(RuntimeInitializeOnLoadManager::ClassMethodInfo)

RuntimeInitializeOnLoadManager* GetRuntimeInitializeOnLoadManager()
{
    return static_cast<RuntimeInitializeOnLoadManager*>(GetManagerPtrBySlot(kRuntimeInitializeOnLoadManagerSlot));
}

RuntimeInitializeOnLoadManager::RuntimeInitializeOnLoadManager(MemoryLabel label, ObjectCreationMode mode)
    : GlobalGameManager(label, mode)
{
}

RuntimeInitializeOnLoadManager::~RuntimeInitializeOnLoadManager() = default;

template <class TransferFunction> void RuntimeInitializeOnLoadManager::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(kRuntimeInitializeOnLoadManagerVersion);
    TransferAnyStoredType(transfer, m_AssemblyNames, "m_AssemblyNames");
    TransferAnyStoredType(transfer, m_NamespaceNames, "m_NamespaceNames");
    transfer.Align();
    TransferAnyStoredType(transfer, m_ClassInfos, "m_ClassInfos");
    transfer.Align();
    TransferAnyStoredType(transfer, m_ClassMethodInfos, "m_ClassMethodInfos");
    transfer.Align();
    TransferAnyStoredType(transfer, m_BeforeRovedMethodExecutionOrders, "m_BeforeRovedMethodExecutionOrders");
    TransferAnyStoredType(transfer, m_AfterRovedMethodExecutionOrders, "m_AfterRovedMethodExecutionOrders");
    TransferAnyStoredType(transfer, m_BeforeMethodExecutionOrders, "m_BeforeMethodExecutionOrders");
    TransferAnyStoredType(transfer, m_AfterMethodExecutionOrders, "m_AfterMethodExecutionOrders");
    transfer.Align();
    transfer.Align();
}

ROVED_IMPLEMENT_TRANSFER(RuntimeInitializeOnLoadManager)

void RuntimeInitializeOnLoadManager::ExecuteInitializeOnLoad(bool before)
{
    // Each list runs from a copy: a method may change what the manager holds.
    dynamic_array<int32_t> engineMethods(before ? m_BeforeRovedMethodExecutionOrders
                                                : m_AfterRovedMethodExecutionOrders);
    ExecuteMethodList(engineMethods);
    dynamic_array<int32_t> gameMethods(before ? m_BeforeMethodExecutionOrders : m_AfterMethodExecutionOrders);
    ExecuteMethodList(gameMethods);
}

void RuntimeInitializeOnLoadManager::ExecuteMethodList(const dynamic_array<int32_t>& methodIndices)
{
    for (int32_t index : methodIndices)
        ExecuteMethod(index);
}

void RuntimeInitializeOnLoadManager::ExecuteMethod(int32_t methodIndex)
{
    // The lists come from data: every index is checked before it is used.
    ROVED_CHECK_VOID(IsValidIndex(m_ClassMethodInfos, methodIndex),
                     "Initialize-on-load method index %d is out of range (%d methods); it is skipped.", methodIndex,
                     int32_t(m_ClassMethodInfos.size()));
    const ClassMethodInfo& methodInfo = m_ClassMethodInfos[size_t(methodIndex)];
    ROVED_CHECK_VOID(IsValidIndex(m_ClassInfos, methodInfo.classIndex),
                     "Initialize-on-load method %s has class index %d, out of range (%d classes); it is skipped.",
                     methodInfo.methodName.c_str(), methodInfo.classIndex, int32_t(m_ClassInfos.size()));
    const ClassInfo& classInfo = m_ClassInfos[size_t(methodInfo.classIndex)];
    ROVED_CHECK_VOID(IsValidIndex(m_AssemblyNames, classInfo.assemblyNameIndex) &&
                         IsValidIndex(m_NamespaceNames, classInfo.namespaceIndex),
                     "Initialize-on-load class %s has assembly index %d and namespace index %d, out of range (%d "
                     "assemblies, %d namespaces); its method %s is skipped.",
                     classInfo.className.c_str(), classInfo.assemblyNameIndex, classInfo.namespaceIndex,
                     int32_t(m_AssemblyNames.size()), int32_t(m_NamespaceNames.size()), methodInfo.methodName.c_str());

    // Classes and methods that are gone from the build are skipped without a word.
    const EngineString& nameSpace = m_NamespaceNames[size_t(classInfo.namespaceIndex)];
    ScriptingClassPtr klass = ScriptingFindClassByName(m_AssemblyNames[size_t(classInfo.assemblyNameIndex)].c_str(),
                                                       nameSpace.c_str(), classInfo.className.c_str());
    if (klass == nullptr)
        return;
    ScriptingMethodPtr method = ScriptingClassGetMethod(klass, methodInfo.methodName.c_str(), -1);
    if (method == nullptr)
        return;

    // The call passes neither an instance nor arguments.
    const int32_t parameterCount = ScriptingMethodGetParameterCount(method);
    ROVED_CHECK_VOID(parameterCount == 0 && !ScriptingMethodIsInstance(method),
                     "Initialize-on-load method %s%s%s.%s %s; it is skipped.", nameSpace.c_str(),
                     nameSpace.empty() ? "" : ".", classInfo.className.c_str(), methodInfo.methodName.c_str(),
                     parameterCount != 0 ? "takes parameters" : "is not static");

    ScriptingInvocation invocation(method);
    ScriptingExceptionPtr exception = nullptr;
    invocation.Invoke(&exception, false);
}

void RuntimeInitializeOnLoadManager::BeforeSceneAwakeCallback(int32_t, AwakeOrderQueue&, int32_t loadMode)
{
    if (!RunsInitializeOnLoad(loadMode))
        return;
    if (RuntimeInitializeOnLoadManager* manager = GetRuntimeInitializeOnLoadManager())
        manager->ExecuteInitializeOnLoad(true);
}

void RuntimeInitializeOnLoadManager::AfterSceneAwakeCallback(int32_t, AwakeOrderQueue&, int32_t loadMode)
{
    if (!RunsInitializeOnLoad(loadMode))
        return;
    if (RuntimeInitializeOnLoadManager* manager = GetRuntimeInitializeOnLoadManager())
        manager->ExecuteInitializeOnLoad(false);
}

void RuntimeInitializeOnLoadManager::InitializeClass()
{
    GlobalCallbacks& callbacks = GetGlobalCallbacks();
    callbacks.sceneObjectsLoaded.Register(&BeforeSceneAwakeCallback);
    callbacks.sceneObjectsAwoken.Register(&AfterSceneAwakeCallback);
}

void RuntimeInitializeOnLoadManager::CleanupClass()
{
    GlobalCallbacks& callbacks = GetGlobalCallbacks();
    callbacks.sceneObjectsLoaded.Unregister(&BeforeSceneAwakeCallback);
    callbacks.sceneObjectsAwoken.Unregister(&AfterSceneAwakeCallback);
}
