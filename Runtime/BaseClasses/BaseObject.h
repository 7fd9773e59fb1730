#pragma once

#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/ScriptingWrapperServices.h"
#include "Runtime/Core/Allocator/MemoryLabels.h"
#include "Runtime/Core/Utility/NonCopyable.h"

#include <atomic>
#include <cstdint>
#include <new>

// The six transfer kinds walk an object's serialized fields; the serialization
// layer defines them.
class BinaryWriteTransfer;
class BinaryReadTransfer;
class PPtrRemapTransfer;
class TypeTreeTransfer;
class SwappedBinaryReadTransfer;
class ConvertingReadTransfer;

template <typename T> class dynamic_array;
template <MemoryLabel Label> class BasicEngineString;

class Object;
struct RTTI;

// How a class factory enters the new object into the registry.
enum ObjectCreationMode : int32_t
{
    kCreateObjectDefault = 0,           // entered into the registry under the registry lock
    kCreateObjectFromLoadingThread = 1, // kept out of the registry; the loading code enters it later
    kCreateObjectDefaultNoLock = 2,     // the caller already holds the registry lock
};

// Awake modes the object model itself passes to AwakeAfterLoad; the loading code
// chooses its own.
enum AwakeMode : int32_t
{
    kAwakeDefault = 0,
    kAwakeFromCode = 4,   // created from code or cloned
    kAwakeActivation = 8, // its game object became active
};

// Event codes passed to per-object event callbacks.
enum ObjectEventCode : int32_t
{
    kObjectEventWillBeDestroyed = 2,
    // An Animator dropped its bindings: what was mapped onto its avatar (a skinned
    // mesh's bones) is to be mapped again.
    kObjectEventAnimatorBindingsCleared = 3,
};

using ObjectFactory = Object* (*)(MemoryLabel label, ObjectCreationMode mode);
using ObjectEventCallback = void (*)(void* userData, Object* sender, int32_t eventCode);

// The class record: one static record per registered class.
struct RTTI
{
    RTTI* base = nullptr;
    ObjectFactory factory = nullptr;
    const char* name = "";
    int32_t classID = -1;
    int32_t size = 0;
    int32_t typeIndex = 0;       // position in the depth-first numbering of the class tree
    int32_t descendantCount = 0; // classes in the subtree of this class, itself included
    bool isAbstract = false;
};

// Every engine object. Objects are created only through their class factory
// (Object::CreateByClassID) and destroyed only through the deletion routines
// (DeleteObject and friends), never by a plain delete; references between objects
// are instance IDs resolved on use (PPtr).
//
// The field order is fixed: managed wrappers read the instance ID at byte offset 8,
// right after the type pointer.
class Object : public NonCopyable
{
public:
    static constexpr int32_t kClassID = ClassID::Object;
    static RTTI s_RTTI;

    explicit Object(MemoryLabel label, ObjectCreationMode mode);

    // Virtual operations, in slot order. The destructor runs in place; the deletion
    // routines then free the memory with the label kept in the flags word.
    virtual ~Object();
    // Called by unregistration after the event callbacks ran and the ID left the registry.
    virtual void CleanupBeforeDelete();
    virtual void AwakeAfterLoad(int32_t awakeMode);
    // Called right after the object's data was read, before AwakeAfterLoad.
    virtual void PrepareAfterRead();
    // Called on loaded objects before they are awoken.
    virtual void CheckConsistency();
    // Bulk walks (the awake queue) call this some objects ahead of their visit:
    // prefetches what the object's checks and awake read beside it, at depth 0
    // the blocks it points to, at depth 1 (called later, once those have arrived)
    // the blocks they point to. Nothing is changed.
    virtual void PrefetchLinkedMemory(int32_t depth) const;
    // Sets the serialized fields to their defaults.
    virtual void ResetToDefaults();
    // A reset that may look at sibling components.
    virtual void ResetFromContext();
    virtual const char* GetName() const;
    virtual void SetName(const char* name);
    virtual bool IsReferenceScanExempt() const;
    virtual void SetHideFlags(uint32_t hideFlags);
    virtual int GetMemorySize() const;
    virtual int32_t GetDynamicClassID() const;
    // Binds (non-null) or unbinds (null) the managed wrapper.
    virtual void SetScriptWrapper(ScriptingObjectPtr wrapper);
    virtual bool IsMonoBehaviour() const;
    // The field walks, one per transfer kind. Object has no fields of its own.
    // Each class runs its one Transfer template with the kind of the operation
    // (ROVED_DECLARE_TRANSFER / ROVED_IMPLEMENT_TRANSFER).
    virtual void TransferWrite(BinaryWriteTransfer& transfer);
    virtual void TransferRead(BinaryReadTransfer& transfer);
    virtual void TransferRemapPPtrs(PPtrRemapTransfer& transfer);
    virtual void TransferTypeTree(TypeTreeTransfer& transfer);
    virtual void TransferSwappedRead(SwappedBinaryReadTransfer& transfer);
    virtual void TransferConvertingRead(ConvertingReadTransfer& transfer);

    // The walk of Object's fields, which the walks of the classes start with.
    template <class TransferFunction> void Transfer(TransferFunction&) {}

    int32_t GetInstanceID() const { return m_InstanceID; }
    void SetInstanceID(int32_t instanceID) { m_InstanceID = instanceID; }
    MemoryLabel GetMemoryLabel() const { return MemoryLabel(m_Flags & kMemoryLabelMask); }
    uint32_t GetHideFlags() const { return (m_Flags >> kHideFlagsShift) & kHideFlagsMask; }
    bool IsPersistent() const { return (m_Flags & kPersistentBit) != 0; }
    void SetPersistentFlag(bool persistent);
    // The ClassID written into the flags word at registration.
    int32_t GetClassIDFromFlags() const { return int32_t(m_Flags >> kClassIDShift); }
    uint32_t GetFlagsWord() const { return m_Flags; }
    bool IsDerivedFrom(int32_t classID) const;

    // The cached managed wrapper: may be read without a lock; it changes only under
    // the registry lock.
    // Inline: every wrapper handed to managed code reads it first.
    ScriptingObjectPtr GetCachedScriptingObject() const
    {
        return std::atomic_ref<ScriptingObjectPtr>(const_cast<ScriptingObjectPtr&>(m_ScriptWrapper))
            .load(std::memory_order_acquire);
    }
    ScriptingGCHandle GetScriptingGCHandle() const { return m_GCHandle; }

    // Per-object event callbacks; the most recently attached runs first.
    static void AttachEventCallback(Object* object, ObjectEventCallback callback, void* userData);
    static void DetachEventCallback(Object* object, ObjectEventCallback callback, void* userData);
    static bool HasEventCallback(const Object* object, ObjectEventCallback callback, void* userData);
    static void FireEventCallbacks(Object* object, int32_t eventCode);

    // Registry and IDs (ObjectRegistry.cpp).
    static void RegisterWithNewInstanceID(Object* object);
    static void InsertIntoInstanceIDMap(Object* object);
    static void RegisterLoadedObject(Object* object);
    static void UpdateClassIDBits(Object* object);
    static Object* CreateByClassID(int32_t classID, int32_t instanceID, MemoryLabel label, ObjectCreationMode mode);
    static void DeleteRegistered(Object* object);
    static void UnregisterForDeletion(Object* object);
    static void CollectObjectsOfClass(int32_t classID, dynamic_array<Object*>& objects, bool sorted);
    static void CollectInstanceIDsOfClass(int32_t classID, dynamic_array<int32_t>& instanceIDs, bool sorted);

    // Class registry (ClassRegistry.cpp).
    static void RegisterClass();
    static void RegisterClass(int32_t classID, RTTI* record, RTTI* baseRecord, const char* name, int32_t size,
                              ObjectFactory factory, bool isAbstract);
    static RTTI* GetRTTIByClassID(int32_t classID);
    static const char* GetClassNameByClassID(int32_t classID);
    static int32_t GetClassIDByName(const char* name);
    static int32_t GetClassIDByName(const BasicEngineString<kMemString>& name);
    static const char* GetClassNameOfObject(const Object* object);
    static int32_t GetBaseClassID(int32_t classID);
    static bool IsDerivedFromClassID(int32_t classID, int32_t baseClassID);
    static void CollectDerivedClassIDs(int32_t classID, dynamic_array<int32_t>& classIDs, bool onlyNonAbstract);

    // Byte offset of the instance ID inside a native object, read by managed wrappers.
    static int32_t GetOffsetOfInstanceIDInCPlusPlusObject();

protected:
    void SetHideFlagsBits(uint32_t hideFlags);

private:
    struct EventEntry;

    static constexpr uint32_t kMemoryLabelMask = 0xFFFu;
    static constexpr uint32_t kHideFlagsShift = 14;
    static constexpr uint32_t kHideFlagsMask = 0x3Fu;
    static constexpr uint32_t kPersistentBit = 1u << 20;
    static constexpr uint32_t kClassIDShift = 21;

    void WriteClassIDBits(int32_t classID);
    void ReleaseEventCallbacks();

    int32_t m_InstanceID;
    uint32_t m_Flags;
    EventEntry* m_EventList;
    ScriptingGCHandle m_GCHandle;
    ScriptingObjectPtr m_ScriptWrapper;
};

// Factories used by the class registration macros below.
template <typename T> Object* ProduceObject(MemoryLabel label, ObjectCreationMode mode);
Object* ProduceNothing(MemoryLabel label, ObjectCreationMode mode);

// Declares the class-registry members of an engine class inside its body:
//     class TimeManager : public GlobalGameManager
//     {
//         ROVED_DECLARE_OBJECT_CLASS(TimeManager, GlobalGameManager, ClassID::TimeManager)
//     public:
//         TimeManager(MemoryLabel label, ObjectCreationMode mode);
//     ...
// Every class has a constructor taking (MemoryLabel, ObjectCreationMode).
#define ROVED_DECLARE_OBJECT_CLASS(TYPE, BASE, CLASS_ID)                                                               \
public:                                                                                                                \
    using Super = BASE;                                                                                                \
    static constexpr int32_t kClassID = CLASS_ID;                                                                      \
    static RTTI s_RTTI;                                                                                                \
    int32_t GetDynamicClassID() const override                                                                         \
    {                                                                                                                  \
        return kClassID;                                                                                               \
    }                                                                                                                  \
    static void RegisterClass();                                                                                       \
                                                                                                                       \
private:

// Defines them in the class's source file, with the registered class name and
// whether instances may be created.
#define ROVED_IMPLEMENT_OBJECT_CLASS(TYPE, NAME, IS_ABSTRACT)                                                          \
    RTTI TYPE::s_RTTI;                                                                                                 \
    void TYPE::RegisterClass()                                                                                         \
    {                                                                                                                  \
        RegisterObjectClass<TYPE, IS_ABSTRACT>(NAME);                                                                  \
    }

// Declares a class's field walk (a member template, defined and instantiated in
// the class's source file with ROVED_IMPLEMENT_TRANSFER from
// Runtime/Serialize/TransferFunctions.h) and the six transfer operations that run
// it, one per transfer kind. Put it after ROVED_DECLARE_OBJECT_CLASS.
#define ROVED_DECLARE_TRANSFER()                                                                                       \
public:                                                                                                                \
    template <class TransferFunction> void Transfer(TransferFunction& transfer);                                       \
    void TransferWrite(BinaryWriteTransfer& transfer) override;                                                        \
    void TransferRead(BinaryReadTransfer& transfer) override;                                                          \
    void TransferRemapPPtrs(PPtrRemapTransfer& transfer) override;                                                     \
    void TransferTypeTree(TypeTreeTransfer& transfer) override;                                                        \
    void TransferSwappedRead(SwappedBinaryReadTransfer& transfer) override;                                            \
    void TransferConvertingRead(ConvertingReadTransfer& transfer) override;                                            \
                                                                                                                       \
private:

// Registers T's class record after making sure its base is registered.
template <typename T, bool IsAbstract> void RegisterObjectClass(const char* name)
{
    if (Object::GetRTTIByClassID(T::Super::kClassID) == nullptr)
        T::Super::RegisterClass();
    ObjectFactory factory = nullptr;
    if constexpr (IsAbstract)
        factory = &ProduceNothing;
    else
        factory = &ProduceObject<T>;
    Object::RegisterClass(T::kClassID, &T::s_RTTI, &T::Super::s_RTTI, name, int32_t(sizeof(T)), factory, IsAbstract);
}

void* AllocateObjectMemory(int32_t size, MemoryLabel label);

template <typename T> Object* ProduceObject(MemoryLabel label, ObjectCreationMode mode)
{
    static_assert(alignof(T) <= 16, "objects are allocated with alignment 16");
    void* memory = AllocateObjectMemory(int32_t(sizeof(T)), label);
    if (memory == nullptr)
        return nullptr;
    return new (memory) T(label, mode);
}
