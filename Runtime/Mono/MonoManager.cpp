/*
 * Ties engine class IDs, managed classes, script assets and shared method caches together and
 * answers lookups between them. AwakeAfterLoad drives the set-up: stored assembly names become
 * images, the common classes are filled, and RebuildClassIDTable then derives a forward table
 * indexed by ID and a reverse table sorted by class. Queries for a System.Type go through a small
 * static memory in front of the reverse table, emptied when a manager is made, rebuilds or goes.
 * Scripts and caches enter later, through the Register methods.
 */
#include "Runtime/Mono/MonoManager.h"

#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Core/Logging/LogDispatch.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/MonoScriptCache.h"
#include "Runtime/Mono/ScriptingApi.h"
#include "Runtime/Mono/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/Serialize/TransferFunctions.h"

#include <algorithm>
#include <cstring>

ROVED_IMPLEMENT_OBJECT_CLASS(MonoManager, "MonoManager", false)

namespace
{
const char* const kEngineNamespaces[] = {"RovedEngine", "RovedEngine.Audio", "RovedEngine.Experimental.Director",
                                         "RovedEngine.VR"};
} // namespace

MonoManager* GetMonoManager()
{
    // The cast is unchecked, so the slot must hold a MonoManager or nothing.
    return static_cast<MonoManager*>(GetManagerBySlot(kMonoManagerSlot));
}

MonoManager* GetMonoManagerPtr()
{
    return static_cast<MonoManager*>(GetManagerBySlot(kMonoManagerSlot));
}

const CommonScriptingClasses& GetCommonScriptingClasses()
{
    // The manager's record is filled in AwakeAfterLoad, so a manager that has not woken yet hands
    // out a record without its classes.
    if (MonoManager* manager = GetMonoManagerPtr())
        return manager->GetCommonClasses();
    // Without a script manager (none was loaded) the classes are looked up once;
    // callers may hold the core record meanwhile, so nothing is rebuilt.
    static CommonScriptingClasses* standalone = []
    {
        // Never deleted, so a reference a caller keeps stays valid even after a manager appears
        // and later calls return its record instead.
        auto* record = new CommonScriptingClasses();
        FillCommonScriptingClasses(*record);
        return record;
    }();
    return *standalone;
}

// ---- ScriptingManager ----------------------------------------------------------------

ScriptingManager::ScriptingManager(MemoryLabel label, ObjectCreationMode mode)
    : GlobalGameManager(label, mode),
      m_Scripts(PPtrInstanceIDLess(), LabelledStlAllocator<PPtr<MonoScript>>(kMemScriptManager)),
      classIDToClass(kMemScriptManager), classToClassID(kMemScriptManager),
      scriptCaches(std::less<ScriptingClassPtr>(),
                     LabelledStlAllocator<std::pair<const ScriptingClassPtr, MonoScriptCache*>>(kMemScriptManager))
{
    SetManagerBySlot(kMonoManagerSlot, this);
    // The remembered codes are static and may come from an earlier manager's table.
    ForgetRememberedClassIDs();
}

ScriptingManager::~ScriptingManager()
{
    ForgetRememberedClassIDs();
    // The registry's references; caches still used elsewhere stay with their users.
    for (auto& [klass, cache] : scriptCaches)
    {
        // fetch_sub returns the count before the subtraction: 1 means this was the last reference
        // and the cache is deleted, while 3 leaves it alive with 2.
        if (cache != nullptr && cache->refCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
            DeleteWithLabel(cache, kMemScriptManager);
    }
}

ScriptingClassPtr ScriptingManager::FindEngineScriptingClassByName(const char* name)
{
    ScriptingImagePtr image = ScriptingGetImageByFileName(kEngineAssembly);
    if (image == nullptr || name == nullptr)
        return nullptr;
    // The first namespace with a match wins, so a name present in both RovedEngine and
    // RovedEngine.VR gives the RovedEngine class.
    for (const char* nameSpace : kEngineNamespaces)
    {
        if (ScriptingClassPtr klass = ScriptingClassFromName(image, nameSpace, name))
            return klass;
    }
    return nullptr;
}

void ScriptingManager::RebuildClassIDTable()
{
    dynamic_array<int32_t> classIDs(kMemTempAlloc);
    GetClassRegistry().ForEachClass([&](const RTTI& record) { classIDs.push_back(record.classID); });
    int32_t largest = 0;
    for (int32_t classID : classIDs)
        largest = std::max(largest, classID);

    classIDToClass.clear();
    // One entry per ID from 0 to the largest: a largest ID of 5 needs 6 entries. IDs nobody
    // registered stay null.
    classIDToClass.resize(size_t(largest) + 1, nullptr);
    classToClassID.clear();
    // Everything derived from the old table goes with it. The loop below sets only IDs that have a
    // class, so without the clearing an ID that lost its class would keep the old one.
    ForgetRememberedClassIDs();
    ClearScriptingClassesForClassIDs();

    ScriptingClassPtr engineObject = nullptr;
    if (ScriptingImagePtr image = ScriptingGetImageByFileName(kEngineAssembly))
        engineObject = ScriptingClassFromName(image, "RovedEngine", "Object");
    // A match by name alone is not enough: the class must also derive from RovedEngine.Object. If
    // that base class is not found, every lookup here gives null.
    auto managedClassOf = [&](int32_t classID) -> ScriptingClassPtr
    {
        ScriptingClassPtr klass = FindEngineScriptingClassByName(Object::GetClassNameByClassID(classID));
        return klass != nullptr && engineObject != nullptr && ScriptingClassIsSubclassOf(klass, engineObject) ? klass
                                                                                                              : nullptr;
    };

    for (int32_t classID : classIDs)
    {
        ScriptingClassPtr klass = managedClassOf(classID);
        // Taken before the climb, because only a class found under the ID's own name may enter the
        // reverse table. Say 30 has no managed class but its parent 20 does: the forward entry of
        // 30 becomes 20's class, while the reverse table maps that class to 20 alone.
        const bool own = klass != nullptr;
        // Up the class tree to the nearest ancestor with a managed class; the
        // root's class is not taken for its descendants.
        for (int32_t parent = classID; klass == nullptr && parent != ClassID::Object;)
        {
            parent = Object::GetBaseClassID(parent);
            if (parent == ClassID::Object || parent < 0)
                break;
            klass = managedClassOf(parent);
        }
        classIDToClass[size_t(classID)] = klass;
        if (klass != nullptr)
            SetScriptingClassForClassID(classID, klass);
        if (own)
            classToClassID.push_back(ClassIDPair{klass, classID});
    }

    // The special codes are appended after the engine IDs, which gives an engine ID precedence
    // when both name one class. The last three read commonClasses, so that record must be filled
    // before the rebuild.
    AddClassIDPair(kScriptingParameterCollision, FindEngineScriptingClassByName("Collision"));
    AddClassIDPair(kScriptingParameterCollision2D, FindEngineScriptingClassByName("Collision2D"));
    AddClassIDPair(kScriptingParameterBool, commonClasses.boolean);
    AddClassIDPair(kScriptingParameterInt, commonClasses.int32);
    AddClassIDPair(kScriptingParameterFloat, commonClasses.floatSingle);

    // Stable, so that of two codes appended for one class the first stays.
    std::stable_sort(classToClassID.begin(), classToClassID.end(),
                     [](const ClassIDPair& a, const ClassIDPair& b) { return a.klass < b.klass; });
    // Sorting has put equal classes side by side, so unique keeps the first of each run: (A, 20),
    // (A, 100004), (B, 7) becomes (A, 20), (B, 7).
    auto last = std::unique(classToClassID.begin(), classToClassID.end(),
                            [](const ClassIDPair& a, const ClassIDPair& b) { return a.klass == b.klass; });
    classToClassID.resize(size_t(last - classToClassID.begin()));
}

ScriptingClassPtr ScriptingManager::GetClassForClassID(int32_t classID) const
{
    // A negative ID turns into a huge unsigned value and fails the same bounds test as one that is
    // too large.
    return size_t(classID) < classIDToClass.size() ? classIDToClass[size_t(classID)] : nullptr;
}

int32_t ScriptingManager::GetClassIDForClass(ScriptingClassPtr klass) const
{
    // lower_bound gives the first class not less than the key, which may be a different one, hence
    // the equality test after it.
    auto found = std::lower_bound(classToClassID.begin(), classToClassID.end(), klass,
                                  [](const ClassIDPair& pair, ScriptingClassPtr key) { return pair.klass < key; });
    return found != classToClassID.end() && found->klass == klass ? found->code : -1;
}

int32_t ScriptingManager::RememberClassIDForSystemType(ScriptingSystemTypeObjectPtr type)
{
    ScriptingManager* manager = GetMonoManagerPtr();
    ScriptingClassPtr klass = type != nullptr ? ScriptingClassFromSystemType(type) : nullptr;
    if (manager == nullptr || klass == nullptr)
        return -1;
    const int32_t code = manager->GetClassIDForClass(klass);
    // A new type simply overwrites the slot: addresses 0x1000 and 0x1400 both map to slot 0 and
    // displace each other. An unknown class is remembered too, as -1, but a call without a manager
    // stores nothing, so a later manager is still asked.
    s_RememberedClassIDs[RememberedSlot(type)] = RememberedClassID{type, code};
    return code;
}

void ScriptingManager::ForgetRememberedClassIDs()
{
    // An emptied slot has a null type, which the inline lookup never accepts as a hit.
    std::fill(std::begin(s_RememberedClassIDs), std::end(s_RememberedClassIDs), RememberedClassID{});
}

void ScriptingManager::AddClassIDPair(int32_t code, ScriptingClassPtr klass)
{
    // Appending breaks the sort order that GetClassIDForClass depends on until the rebuild sorts
    // again.
    if (klass != nullptr)
        classToClassID.push_back(ClassIDPair{klass, code});
}

void ScriptingManager::RegisterScript(MonoScript* script)
{
    if (script != nullptr)
        m_Scripts.insert(PPtr<MonoScript>(script));
}

template <typename Matches> MonoScript* ScriptingManager::FindScript(Matches&& matches)
{
    // A linear walk that also prunes: a destroyed script does not take itself out of the set, so
    // dead entries are erased when met. Lookups can therefore invalidate iterators obtained
    // through GetScripts. Entries beyond the match are not visited.
    for (auto it = m_Scripts.begin(); it != m_Scripts.end();)
    {
        MonoScript* script = it->Get();
        if (script == nullptr)
        {
            it = m_Scripts.erase(it);
            continue;
        }
        if (matches(*script))
            return script;
        ++it;
    }
    return nullptr;
}

MonoScript* ScriptingManager::FindScriptForClass(ScriptingClassPtr klass)
{
    // Scripts without a bound class report null, so a null key would match the first of them.
    if (klass == nullptr)
        return nullptr;
    return FindScript([klass](const MonoScript& script) { return script.GetScriptClass() == klass; });
}

MonoScript* ScriptingManager::FindScriptForClassName(const char* className)
{
    // The name must not be null. When two namespaces share a class name, the script with the lower
    // instance ID is returned.
    return FindScript([className](const MonoScript& script)
                      { return std::strcmp(script.GetScriptClassName().c_str(), className) == 0; });
}

MonoScriptCache* ScriptingManager::FindScriptCache(ScriptingClassPtr klass) const
{
    auto found = scriptCaches.find(klass);
    return found != scriptCaches.end() ? found->second : nullptr;
}

void ScriptingManager::RegisterScriptCache(MonoScriptCache* cache)
{
    // The subscript creates a null entry for a new class. A second cache for the same class leaves
    // the first in place.
    MonoScriptCache*& entry = scriptCaches[cache->scriptClass];
    if (entry == nullptr)
        entry = cache;
}

void ScriptingManager::ReleaseScriptCache(ScriptingClassPtr klass)
{
    auto found = scriptCaches.find(klass);
    if (found == scriptCaches.end() || found->second == nullptr || found->second->GetRefCount() > 1)
        return;
    MonoScriptCache* cache = found->second;
    // Erased before the release, so the map does not hold a pointer to a cache that may be gone.
    scriptCaches.erase(found);
    cache->Release();
}

// ---- MonoManager ---------------------------------------------------------------------

MonoManager::MonoManager(MemoryLabel label, ObjectCreationMode mode) : ScriptingManager(label, mode) {}

MonoManager::~MonoManager()
{
    // Runs before the base destructor, so the hook is removed while the tables and caches still
    // exist.
    RemoveScriptingStackTraceProvider();
}

template <class TransferFunction> void MonoManager::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(kSerializedVersion);
    transfer.Transfer(m_Scripts, "m_Scripts");
    // Only the names are stored; AwakeAfterLoad opens the images from them.
    transfer.Transfer(m_AssemblyNames, "m_AssemblyNames");
}

ROVED_IMPLEMENT_TRANSFER(MonoManager)

void MonoManager::AwakeAfterLoad(int32_t awakeMode)
{
    Super::AwakeAfterLoad(awakeMode);
    // Images and names share indices, so an empty name still occupies a position and later
    // assemblies do not shift.
    m_AssemblyImages.resize(m_AssemblyNames.size(), nullptr);
    for (size_t i = 0; i < m_AssemblyNames.size(); ++i)
    {
        if (!m_AssemblyNames[i].empty())
            m_AssemblyImages[i] = ScriptingGetImageByFileName(m_AssemblyNames[i].c_str());
    }

    ScriptingInvocation catcher(kEngineAssembly, "RovedEngine", "UnhandledExceptionHandler", "RegisterUECatcher");
    ScriptingExceptionPtr exception = nullptr;
    catcher.Invoke(&exception);

    // Must precede RebuildClassIDTable, which would otherwise skip the bool, int and float codes
    // because their classes are still null.
    BuildCommonScriptingClasses(GetCommonClasses());
    RebuildClassIDTable();
    InstallScriptingStackTraceProvider();
}

ScriptingClassPtr MonoManager::FindClassInImages(const char*, const char* nameSpace, const char* className) const
{
    // A class library type hides one of the same namespace and name in the listed assemblies.
    if (ScriptingClassPtr klass = ScriptingClassFromName(ScriptingGetCorlibImage(), nameSpace, className))
        return klass;
    for (ScriptingImagePtr image : m_AssemblyImages)
    {
        if (image == nullptr)
            continue;
        if (ScriptingClassPtr klass = ScriptingClassFromName(image, nameSpace, className))
            return klass;
    }
    return nullptr;
}

uint32_t MonoManager::GetAssemblyIndex(ScriptingImagePtr image) const
{
    auto found = std::find(m_AssemblyImages.begin(), m_AssemblyImages.end(), image);
    return found != m_AssemblyImages.end() ? uint32_t(found - m_AssemblyImages.begin()) : 0xFFFFFFFFu;
}
