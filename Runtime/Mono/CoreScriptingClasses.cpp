#include "Runtime/Mono/CoreScriptingClasses.h"

#include "Runtime/Core/Allocator/Memory.h"
#include "Runtime/Core/Threads/Mutex.h"
#include "Runtime/Core/Utility/CoreStringUtility.h"
#include "Runtime/Mono/ScriptingApi.h"
#include "Runtime/Mono/ScriptingLookup.h"

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

namespace
{
const char kCorlibAssembly[] = "mscorlib.dll";

struct Entry
{
    bool isMethod;
    bool required;
    const char* nameSpace;
    const char* className;
    const char* methodName;
    size_t offset;
};

std::vector<Entry> EntriesInLookupOrder()
{
    std::vector<Entry> entries = {
#define ROVED_CLASS_ENTRY(field, nameSpace, name, required)                                                            \
    Entry{false, required, nameSpace, name, nullptr, offsetof(CoreScriptingClasses, field)},
#define ROVED_METHOD_ENTRY(field, nameSpace, className, methodName, required)                                          \
    Entry{true, required, nameSpace, className, methodName, offsetof(CoreScriptingClasses, field)},
        ROVED_CORE_SCRIPTING_ENTRIES(ROVED_CLASS_ENTRY, ROVED_METHOD_ENTRY)
#undef ROVED_CLASS_ENTRY
#undef ROVED_METHOD_ENTRY
    };
    // By the type's full name without its leading "RovedEngine.", ignoring case; a
    // class's methods right after the class.
    auto key = [](const Entry& entry)
    {
        std::string nameSpace = entry.nameSpace;
        return nameSpace == "RovedEngine" ? std::string(entry.className)
                                          : nameSpace.substr(sizeof("RovedEngine.") - 1) + "." + entry.className;
    };
    std::stable_sort(entries.begin(), entries.end(),
                     [&](const Entry& a, const Entry& b)
                     {
                         int order = StrICmp(key(a).c_str(), key(b).c_str());
                         if (order != 0)
                             return order < 0;
                         return !a.isMethod && b.isMethod;
                     });
    return entries;
}

std::atomic<CoreScriptingClasses*> gCurrent{nullptr};
bool gCallbacksRegistered;

// Readers keep the record they were handed for as long as they work with it: the
// preload thread builds a script's transfer programs from it while the main
// thread awakes a script manager, whose awake rebuilds the record. A record that
// a rebuild replaces is therefore kept, not freed, until the class caches are
// cleared (the assemblies go; no script data is read then). A rebuild that finds
// what the record already holds changes nothing.
Mutex gRetiredMutex;
std::vector<CoreScriptingClasses*> gRetired;

void Retire(CoreScriptingClasses* record)
{
    if (record == nullptr)
        return;
    MutexLock lock(gRetiredMutex);
    gRetired.push_back(record);
}
} // namespace

const CoreScriptingClasses& GetCoreScriptingClasses()
{
    if (CoreScriptingClasses* current = gCurrent.load(std::memory_order_acquire))
        return *current;
    BuildCoreScriptingClasses();
    if (!gCallbacksRegistered)
    {
        gCallbacksRegistered = true;
        RegisterScriptingClassCacheCallbacks(&BuildCoreScriptingClasses, &FreeCoreScriptingClasses);
    }
    return *gCurrent.load(std::memory_order_acquire);
}

const CoreScriptingClasses* GetCoreScriptingClassesIfBuilt()
{
    return gCurrent.load(std::memory_order_acquire);
}

void BuildCoreScriptingClasses()
{
    auto* record = NewWithLabel<CoreScriptingClasses>(kMemScriptManager);
    auto* base = reinterpret_cast<unsigned char*>(record);
    for (const Entry& entry : EntriesInLookupOrder())
    {
        if (entry.isMethod)
        {
            ScriptingMethodPtr method =
                entry.required
                    ? RequireScriptingMethod(kEngineAssembly, entry.nameSpace, entry.className, entry.methodName)
                    : FindScriptingMethod(kEngineAssembly, entry.nameSpace, entry.className, entry.methodName);
            *reinterpret_cast<ScriptingMethodPtr*>(base + entry.offset) = method;
        }
        else
        {
            ScriptingClassPtr klass = entry.required
                                          ? RequireScriptingClass(kEngineAssembly, entry.nameSpace, entry.className)
                                          : FindScriptingClass(kEngineAssembly, entry.nameSpace, entry.className);
            *reinterpret_cast<ScriptingClassPtr*>(base + entry.offset) = klass;
        }
    }
    const CoreScriptingClasses* current = gCurrent.load(std::memory_order_acquire);
    if (current != nullptr && std::memcmp(current, record, sizeof(CoreScriptingClasses)) == 0)
    {
        DeleteWithLabel(record, kMemScriptManager);
        return;
    }
    Retire(gCurrent.exchange(record, std::memory_order_acq_rel));
}

void FreeCoreScriptingClasses()
{
    DeleteWithLabel(gCurrent.exchange(nullptr, std::memory_order_acq_rel), kMemScriptManager);
    MutexLock lock(gRetiredMutex);
    for (CoreScriptingClasses* record : gRetired)
        DeleteWithLabel(record, kMemScriptManager);
    gRetired.clear();
}

void BuildCommonScriptingClasses(CommonScriptingClasses& record)
{
    RunScriptingClassCacheRebuildCallbacks();
    FillCommonScriptingClasses(record);
}

void FillCommonScriptingClasses(CommonScriptingClasses& record)
{
    ScriptingClassPtr engineObject = GetCoreScriptingClasses().object;
    record.engineAssembly = engineObject != nullptr ? ScriptingClassGetImage(engineObject) : nullptr;
    auto require = [](const char* nameSpace, const char* name)
    { return RequireScriptingClass(kCorlibAssembly, nameSpace, name); };
    record.iEnumerator = require("System.Collections", "IEnumerator");
    record.object = require("System", "Object");
    record.string = require("System", "String");
    record.int32 = require("System", "Int32");
    record.floatSingle = require("System", "Single");
    record.floatDouble = require("System", "Double");
    record.byte = require("System", "Byte");
    record.character = require("System", "Char");
    record.intPtr = require("System", "IntPtr");
    record.uint16 = require("System", "UInt16");
    record.uint32 = require("System", "UInt32");
    record.int16 = require("System", "Int16");
    record.int64 = require("System", "Int64");
    record.boolean = require("System", "Boolean");
    record.multicastDelegate = require("System", "MulticastDelegate");
    record.hashtable = require("System.Collections", "Hashtable");
    record.arrayList = require("System.Collections", "ArrayList");
    record.iList = require("System.Collections", "IList");
    record.iDictionary = require("System.Collections", "IDictionary");
    record.dateTime = require("System", "DateTime");
    record.iEnumeratorMoveNext =
        RequireScriptingMethod(kCorlibAssembly, "System.Collections", "IEnumerator", "MoveNext");
    record.iEnumeratorCurrent =
        RequireScriptingMethod(kCorlibAssembly, "System.Collections", "IEnumerator", "get_Current");
    record.iDisposableDispose = RequireScriptingMethod(kCorlibAssembly, "System", "IDisposable", "Dispose");
    record.systemEnum = require("System", "Enum");
    record.floatSingleArray = record.floatSingle != nullptr ? ScriptingArrayClassGet(record.floatSingle, 1) : nullptr;
}
