#pragma once

// The script manager: the global manager (manager-context slot 5) that knows which
// script assemblies the player uses and which script assets exist, and keeps the
// tables every script-related part reads: engine class ID <-> managed class, the
// class library's common classes, and the registry of shared method caches.
//
// ScriptingManager is the layer those tables live in; MonoManager adds the stored
// fields (the script set and the assembly names) and the wake-up that opens the
// assemblies. Main thread only.

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Core/Allocator/LabelledStlAllocator.h"
#include "Runtime/Mono/CoreScriptingClasses.h"
#include "Runtime/Utilities/DynamicArray.h"
#include "Runtime/Utilities/EngineString.h"

#include <map>
#include <set>
#include <vector>

class MonoScript;
struct MonoScriptCache;

// Message parameter codes that are not engine class IDs.
enum ScriptingParameterCode : int32_t
{
    kScriptingParameterInt = 100000,
    kScriptingParameterBool = 100001,
    kScriptingParameterFloat = 100002,
    kScriptingParameterAnyObject = 100003,
    kScriptingParameterCollision = 100004,
    kScriptingParameterCollision2D = 100007,
};

struct PPtrInstanceIDLess
{
    template <typename T> bool operator()(const PPtr<T>& a, const PPtr<T>& b) const
    {
        return a.GetInstanceID() < b.GetInstanceID();
    }
};

// Not a registered engine class of its own: the class registry sees MonoManager
// directly below GlobalGameManager.
class ScriptingManager : public GlobalGameManager
{
public:
    using ScriptSet = std::set<PPtr<MonoScript>, PPtrInstanceIDLess, LabelledStlAllocator<PPtr<MonoScript>>>;

    struct ClassIDPair
    {
        ScriptingClassPtr klass;
        int32_t code;
    };

    // Enters the manager into manager-context slot 5.
    ScriptingManager(MemoryLabel label, ObjectCreationMode mode);
    ~ScriptingManager() override;

    // Fills the class-ID table for every registered engine class: its own managed
    // class (found by name in the engine assembly), else that of its nearest
    // ancestor that has one; and the sorted reverse table of classes that have
    // their own, with the special parameter codes.
    virtual void RebuildClassIDTable();

    // A direct table read; null for IDs without a class or out of range.
    ScriptingClassPtr GetClassForClassID(int32_t classID) const;
    // The engine class ID or special parameter code of a class; -1 when unknown.
    int32_t GetClassIDForClass(ScriptingClassPtr klass) const;
    // The code of a System.Type's class in the table of the script manager in its
    // slot (-1 without one), remembered per type object (each class has one, never
    // collected) until a script manager is made, rebuilds its table or goes: the
    // component fast path asks it on every GetComponent<T> a script makes, and a
    // remembered answer needs no manager. Main thread only.
    static int32_t GetClassIDForSystemType(ScriptingSystemTypeObjectPtr type)
    {
        const RememberedClassID& slot = s_RememberedClassIDs[RememberedSlot(type)];
        return slot.type == type && type != nullptr ? slot.code : RememberClassIDForSystemType(type);
    }
    // Appends the pair (null classes are skipped); the rebuild sorts at the end.
    void AddClassIDPair(int32_t code, ScriptingClassPtr klass);

    CommonScriptingClasses& GetCommonClasses() { return commonClasses; }
    const CommonScriptingClasses& GetCommonClasses() const { return commonClasses; }

    // ---- Script assets ----
    // Inserts the script (an ID already present is left as it is).
    void RegisterScript(MonoScript* script);
    // The first script, in ID order, whose class is the class; entries whose
    // script no longer exists are dropped on the way. Null for a null class.
    MonoScript* FindScriptForClass(ScriptingClassPtr klass);
    // The same, comparing the class name without namespace.
    MonoScript* FindScriptForClassName(const char* className);
    const ScriptSet& GetScripts() const { return m_Scripts; }

    // ---- Shared method caches, one per script class ----
    MonoScriptCache* FindScriptCache(ScriptingClassPtr klass) const;
    // Registers the cache under its class when the class has no entry yet; the
    // registry then holds a reference of its own.
    void RegisterScriptCache(MonoScriptCache* cache);
    // Drops the registration once only the registry's reference is left.
    void ReleaseScriptCache(ScriptingClassPtr klass);

protected:
    ScriptSet m_Scripts;

private:
    // Looks up "RovedEngine.dll" in the engine's namespaces in turn.
    static ScriptingClassPtr FindEngineScriptingClassByName(const char* name);
    template <typename Visit> MonoScript* FindScript(Visit&& matches);

    CommonScriptingClasses commonClasses;
    dynamic_array<ScriptingClassPtr> classIDToClass;
    dynamic_array<ClassIDPair> classToClassID;
    // Direct-mapped by type object address.
    struct RememberedClassID
    {
        ScriptingSystemTypeObjectPtr type;
        int32_t code;
    };
    static constexpr size_t kRememberedClassIDs = 64;
    static size_t RememberedSlot(ScriptingSystemTypeObjectPtr type)
    {
        return (reinterpret_cast<uintptr_t>(type) >> 4) % kRememberedClassIDs;
    }
    static int32_t RememberClassIDForSystemType(ScriptingSystemTypeObjectPtr type);
    static void ForgetRememberedClassIDs();
    static inline RememberedClassID s_RememberedClassIDs[kRememberedClassIDs] = {};
    std::map<ScriptingClassPtr, MonoScriptCache*, std::less<ScriptingClassPtr>,
             LabelledStlAllocator<std::pair<const ScriptingClassPtr, MonoScriptCache*>>>
        scriptCaches;
};

class MonoManager : public ScriptingManager
{
    ROVED_DECLARE_OBJECT_CLASS(MonoManager, ScriptingManager, ClassID::MonoManager)
    ROVED_DECLARE_TRANSFER()
public:
    static constexpr int16_t kSerializedVersion = 2;

    MonoManager(MemoryLabel label, ObjectCreationMode mode);
    // Removes the log pipeline's managed stack-trace hook.
    ~MonoManager() override;

    // Opens the named assemblies, registers the managed unhandled-exception
    // catcher, fills the common classes and the class-ID tables and installs the
    // log pipeline's managed stack-trace hook.
    void AwakeAfterLoad(int32_t awakeMode) override;

    // The class library first, then every opened assembly in list order; the
    // assembly name is not used.
    ScriptingClassPtr FindClassInImages(const char* assemblyName, const char* nameSpace, const char* className) const;
    // No bounds check: callers pass indices from the list.
    ScriptingImagePtr GetAssemblyImage(size_t index) const { return m_AssemblyImages[index]; }
    // The image's position in the list, or 0xFFFFFFFF.
    uint32_t GetAssemblyIndex(ScriptingImagePtr image) const;
    size_t GetAssemblyCount() const { return m_AssemblyImages.size(); }

    const std::vector<EngineString>& GetAssemblyNames() const { return m_AssemblyNames; }
    // The stored names, as data sets them (takes effect at the next wake-up).
    void SetAssemblyNames(std::vector<EngineString> names) { m_AssemblyNames = std::move(names); }

private:
    std::vector<EngineString> m_AssemblyNames;
    std::vector<ScriptingImagePtr> m_AssemblyImages;
};

// The script manager's common classes; without a manager, a record filled once
// from the class library.
const CommonScriptingClasses& GetCommonScriptingClasses();

// The manager in slot 5, and the same for callers that expect it to be absent.
MonoManager* GetMonoManager();
MonoManager* GetMonoManagerPtr();
