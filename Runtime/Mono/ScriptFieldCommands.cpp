#include "Runtime/Mono/ScriptFieldCommands.h"

#include "External/ManagedRuntime/Runtime.h"
#include "Runtime/Core/Threads/Mutex.h"
#include "Runtime/Mono/CoreScriptingClasses.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/ScriptFieldValueTraits.h"
#include "Runtime/Mono/ScriptingApi.h"
#include "Runtime/Mono/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/Serialize/TransferFunctions.h"
#include "Runtime/Utilities/EngineString.h"

#include <algorithm>
#include <cstring>
#include <type_traits>
#include <vector>

// The managed value structs are moved as their native twins.
static_assert(sizeof(Vector2f) == 8 && sizeof(Vector3f) == 12 && sizeof(Vector4f) == 16);
static_assert(sizeof(Quaternionf) == 16 && sizeof(Rectf) == 16 && sizeof(ColorRGBAf) == 16);
static_assert(sizeof(AABB) == 24 && sizeof(Matrix4x4f) == 64);

// ---- References ----------------------------------------------------------------------------

ScriptingObjectPtr InstanceIDToScriptObject(int32_t instanceID, ScriptingClassPtr klass, uint32_t options)
{
    if (instanceID == 0)
        return nullptr;
    ScriptingObjectPtr wrapper =
        GetScriptingWrapperForInstanceIDWithFlags(instanceID, int32_t(options & uint32_t(kScriptingWrapperDoNotLoad)));
    // A wrapper of another class must not reach a field of the declared class.
    if (wrapper != nullptr && klass != nullptr && !ScriptingClassIsSubclassOf(ScriptingObjectGetClass(wrapper), klass))
        return nullptr;
    return wrapper;
}

int32_t ScriptObjectToInstanceID(ScriptingObjectPtr wrapper)
{
    return ScriptingGetInstanceIDOrZero(wrapper);
}

// ---- References waiting for their behaviour's instance -------------------------------------

namespace
{
struct WaitingReference
{
    MonoBehaviour* owner;
    // Keeps the object holding the slot (the object or array the field or
    // element lies in, else the behaviour's instance) where the slot is.
    ScriptingGCHandle holder;
    ScriptingObjectPtr* slot;
    int32_t instanceID;
    ScriptingClassPtr klass;
};

// Loads read on the preload thread and are checked on the main thread.
struct WaitingReferences
{
    Mutex mutex;
    std::vector<WaitingReference> entries;
    // Read unlocked: no behaviour looks at the table while nothing waits.
    std::atomic<size_t> count{0};
};

// Never destroyed: behaviours deleted as the process ends still look at it.
WaitingReferences& GetWaitingReferences()
{
    static WaitingReferences* waiting = new WaitingReferences();
    return *waiting;
}

thread_local MonoBehaviour* tReadingBehaviour = nullptr;

// The reference's object as the slot's value; one not found while a behaviour is
// read waits for the instance it may get later in the load.
void ReadReferenceInto(ScriptingObjectPtr* slot, ScriptingObjectPtr holder, int32_t instanceID,
                       ScriptingClassPtr klass, uint32_t options)
{
    if (instanceID == 0)
    {
        *slot = nullptr;
        return;
    }
    ScriptingObjectPtr wrapper =
        GetScriptingWrapperForInstanceIDWithFlags(instanceID, int32_t(options & uint32_t(kScriptingWrapperDoNotLoad)));
    if (wrapper == nullptr && tReadingBehaviour != nullptr)
    {
        if (holder == nullptr)
            holder = tReadingBehaviour->GetInstance();
        WaitingReferences& waiting = GetWaitingReferences();
        MutexLock lock(waiting.mutex);
        waiting.entries.push_back({tReadingBehaviour, ScriptingGCHandleNew(holder), slot, instanceID, klass});
        waiting.count.store(waiting.entries.size(), std::memory_order_release);
    }
    if (wrapper != nullptr && klass != nullptr && !ScriptingClassIsSubclassOf(ScriptingObjectGetClass(wrapper), klass))
        wrapper = nullptr;
    *slot = wrapper;
}

// The behaviour's entries, taken out of the table.
std::vector<WaitingReference> TakeWaitingReferences(MonoBehaviour& behaviour)
{
    std::vector<WaitingReference> taken;
    WaitingReferences& waiting = GetWaitingReferences();
    if (waiting.count.load(std::memory_order_acquire) == 0)
        return taken;
    MutexLock lock(waiting.mutex);
    auto mine = std::stable_partition(waiting.entries.begin(), waiting.entries.end(),
                                      [&](const WaitingReference& entry) { return entry.owner != &behaviour; });
    taken.assign(mine, waiting.entries.end());
    waiting.entries.erase(mine, waiting.entries.end());
    waiting.count.store(waiting.entries.size(), std::memory_order_release);
    return taken;
}
} // namespace

ScriptReadingBehaviourScope::ScriptReadingBehaviourScope(MonoBehaviour& behaviour) : m_Previous(tReadingBehaviour)
{
    tReadingBehaviour = &behaviour;
}

ScriptReadingBehaviourScope::~ScriptReadingBehaviourScope()
{
    tReadingBehaviour = m_Previous;
}

void ResolveWaitingScriptReferences(MonoBehaviour& behaviour)
{
    for (const WaitingReference& entry : TakeWaitingReferences(behaviour))
    {
        // What the script put there since it was read stays.
        if (*entry.slot == nullptr)
            *entry.slot = InstanceIDToScriptObject(entry.instanceID, entry.klass, kScriptingWrapperDoNotLoad);
        ScriptingGCHandleFree(entry.holder);
    }
}

void DropWaitingScriptReferences(MonoBehaviour& behaviour)
{
    for (const WaitingReference& entry : TakeWaitingReferences(behaviour))
        ScriptingGCHandleFree(entry.holder);
}

// The stored form of one reference: its walk names the type after the declared
// class of the field being walked ("PPtr<$Name>"), which the command sets for
// the length of its walk. Stored references of any type name are accepted.
namespace
{
thread_local const char* tScriptPPtrTypeName = "PPtr<$>";

struct ScriptPPtrTypeNameScope
{
    const char* previous;
    explicit ScriptPPtrTypeNameScope(const char* name) : previous(tScriptPPtrTypeName) { tScriptPPtrTypeName = name; }
    ~ScriptPPtrTypeNameScope() { tScriptPPtrTypeName = previous; }
};
} // namespace

template <> struct SerializeTraits<ScriptPPtrElement>
{
    static constexpr bool kIsBasicType = false;
    static constexpr bool kMayHoldReferences = true;
    static constexpr uint64_t kMinimumSerializedSize = 12;
    static constexpr bool kAnyStoredTypeName = true;
    static const char* GetTypeString() { return tScriptPPtrTypeName; }
    template <class TransferFunction> static void Transfer(ScriptPPtrElement& data, TransferFunction& transfer)
    {
        transfer.TransferPPtrInstanceID(data.instanceID);
    }
};

namespace
{
// ---- Addressing --------------------------------------------------------------------------------

template <class K> K& TransferOf(const ScriptTransferContext& context)
{
    return *static_cast<K*>(context.transfer);
}

// The field inside the bound instance; null without one.
template <class T> T* FieldAddress(const ScriptTransferClosure& closure, const ScriptTransferContext& context)
{
    if (context.binding.instance == nullptr)
        return nullptr;
    char* base = static_cast<char*>(context.binding.instance) + closure.offset;
    if (!context.binding.instanceIsObject)
        base -= ri2var::kObjectHeaderSize;
    return reinterpret_cast<T*>(base);
}

// Every kind walks a value under the field's name; the converting read also tries
// the field's former names (FormerlySerializedAs) when the name is not stored.
template <class K, class T>
bool TransferNamedValue(K& transfer, T& value, const ScriptTransferClosure& closure, bool anyStoredTypeName)
{
    if constexpr (K::kIsConvertingRead)
    {
        if (transfer.TransferField(value, closure.name, anyStoredTypeName))
            return true;
        ScriptingClassPtr former = GetCoreScriptingClasses().formerlySerializedAsAttribute;
        if (former == nullptr || closure.field == nullptr)
            return false;
        for (const ri2var::CustomAttribute& attribute : closure.field->attributes)
        {
            if (attribute.klass != former || attribute.arguments.empty())
                continue;
            if (transfer.TransferField(value, attribute.arguments[0].text.c_str(), anyStoredTypeName))
                return true;
        }
        return false;
    }
    else
    {
        (void)anyStoredTypeName;
        transfer.Transfer(value, closure.name, closure.metaFlags);
        return true;
    }
}

// Opens a field node of the converting read by its name or a former name.
int32_t BeginConvertingField(ConvertingReadTransfer& transfer, const ScriptTransferClosure& closure,
                             const char* typeName, ConversionFunction* conversion)
{
    int32_t match = transfer.BeginField(closure.name, typeName, conversion, true);
    if (match != ConvertingReadTransfer::kFieldAbsent)
        return match;
    ScriptingClassPtr former = GetCoreScriptingClasses().formerlySerializedAsAttribute;
    if (former == nullptr || closure.field == nullptr)
        return match;
    for (const ri2var::CustomAttribute& attribute : closure.field->attributes)
    {
        if (attribute.klass != former || attribute.arguments.empty())
            continue;
        match = transfer.BeginField(attribute.arguments[0].text.c_str(), typeName, conversion, true);
        if (match != ConvertingReadTransfer::kFieldAbsent)
            return match;
    }
    return match;
}

// Whether a binary reader met damaged data (its count checks report it).
template <class K> bool ReadFailed(K& transfer)
{
    if constexpr (requires { transfer.GetCursor().HasFailed(); })
        return transfer.GetCursor().HasFailed();
    else
        return false;
}

// ---- Single values ---------------------------------------------------------------------------

template <class K, class T, bool kAlignAfter>
void TransferValueField(const ScriptTransferClosure& closure, ScriptTransferContext& context)
{
    K& transfer = TransferOf<K>(context);
    T local{};
    T* address = FieldAddress<T>(closure, context);
    TransferNamedValue(transfer, address != nullptr ? *address : local, closure, !SerializeTraits<T>::kIsBasicType);
    if constexpr (kAlignAfter)
        transfer.Align();
}

template <class K> constexpr bool kIsBinaryRead =
    std::is_same_v<K, BinaryReadTransfer> || std::is_same_v<K, SwappedBinaryReadTransfer>;

// A binary read of a string into its field: the stored length, checked against
// the bytes left, then the bytes up to the first NUL become the new managed
// string, taken in place when they lie inside the cursor's block (no buffer
// between the stream and the string). A rejected length reads as empty.
template <class K> void ReadStringIntoField(K& transfer, ScriptingStringPtr& field)
{
    CacheStreamReader& cursor = transfer.GetCursor();
    int32_t length = 0;
    transfer.TransferBasicData(length);
    if (!cursor.CheckCount(length, 1) || length == 0)
    {
        transfer.Align();
        field = ScriptingStringNewWithLength(nullptr, 0);
        return;
    }
    const size_t size = size_t(length);
    if (const auto* bytes = reinterpret_cast<const char*>(cursor.TakeInBlock(size)))
    {
        transfer.Align();
        // Strings do not change: a field that already holds this text keeps its
        // string (a read into a live object makes no garbage for unchanged text).
        if (!ScriptingStringEqualsUpToNul(field, bytes, size))
            field = ScriptingStringNewUpToNul(bytes, size);
        return;
    }
    TempEngineString spanning;
    spanning.resize(size);
    cursor.ReadDirect(spanning.data(), size);
    transfer.Align();
    field = ScriptingStringNewUpToNul(spanning.data(), size);
}

template <class K> void TransferStringField(const ScriptTransferClosure& closure, ScriptTransferContext& context)
{
    K& transfer = TransferOf<K>(context);
    ScriptingStringPtr* slot = FieldAddress<ScriptingStringPtr>(closure, context);
    if constexpr (kIsBinaryRead<K>)
    {
        if (slot != nullptr)
        {
            ReadStringIntoField(transfer, *slot);
            return;
        }
    }
    TempEngineString text;
    if constexpr (K::kIsWriting)
    {
        if (slot != nullptr && *slot != nullptr)
        {
            const std::string utf8 = ScriptingStringToUTF8(*slot);
            text.assign(std::string_view(utf8.data(), strnlen(utf8.data(), utf8.size())));
        }
    }
    const bool found = TransferNamedValue(transfer, text, closure, false);
    transfer.Align();
    if constexpr (K::kIsReading)
    {
        if (found && slot != nullptr)
            *slot = ScriptingStringNewUpToNul(text.data(), text.size());
    }
}

bool RemapScriptPPtr(PPtrRemapTransfer& transfer, ScriptPPtrElement& reference, const ScriptTransferClosure& closure);

template <class K> void TransferReferenceField(const ScriptTransferClosure& closure, ScriptTransferContext& context)
{
    K& transfer = TransferOf<K>(context);
    ScriptingObjectPtr* slot = FieldAddress<ScriptingObjectPtr>(closure, context);
    ScriptPPtrElement reference;
    if (!K::kIsReading && slot != nullptr)
        reference.instanceID = ScriptObjectToInstanceID(*slot);
    ScriptPPtrTypeNameScope typeName(closure.typeName);
    bool found = false;
    if constexpr (K::kIsRemapping)
        found = RemapScriptPPtr(transfer, reference, closure);
    else
        found = TransferNamedValue(transfer, reference, closure, true);
    if constexpr (K::kIsReading)
    {
        if (found && slot != nullptr)
            ReadReferenceInto(slot,
                              context.binding.instanceIsObject ? static_cast<ScriptingObjectPtr>(context.binding.instance)
                                                               : nullptr,
                              reference.instanceID, closure.selectClass, transfer.GetOptions());
    }
    if constexpr (K::kIsRemapping)
    {
        if (found && slot != nullptr)
            *slot = InstanceIDToScriptObject(reference.instanceID, closure.selectClass, transfer.GetOptions());
    }
}

// The remap transfer's object-reference field: the wrapper's instance ID goes
// through the remap (RemapScriptPPtr) and the field receives the object of the
// new ID.
bool RemapScriptPPtr(PPtrRemapTransfer& transfer, ScriptPPtrElement& reference, const ScriptTransferClosure& closure)
{
    return TransferNamedValue(transfer, reference, closure, true);
}

void RemapManagedReferenceField(const ScriptTransferClosure& closure, ScriptTransferContext& context)
{
    TransferReferenceField<PPtrRemapTransfer>(closure, context);
}

// The type-tree descriptions of object references: the node typed "PPtr<$Name>"
// (composed once, when the program is built) with "m_FileID" and "m_PathID"; the
// array form inside "vector" > "Array" > "data".
void TransferPPtrFieldTypeTree(const ScriptTransferClosure& closure, ScriptTransferContext& context)
{
    TransferReferenceField<TypeTreeTransfer>(closure, context);
}

// ---- Engine classes ------------------------------------------------------------------------------

} // namespace

void InvokeGUIStyleAfterDeserialize(ScriptingObjectPtr style)
{
    if (style == nullptr)
        return;
    ScriptingMethodPtr method =
        ScriptingClassFindMethod(ScriptingObjectGetClass(style), "InternalOnAfterDeserialize", 0, 0);
    if (method == nullptr)
        return;
    ScriptingExceptionPtr exception = nullptr;
    ScriptingMethodInvokeNoArgs(method, style, &exception);
    if (exception != nullptr)
        LogScriptingException(exception, 0);
}

namespace
{

template <class Native> Native DefaultEngineValue()
{
    Native value{};
    if constexpr (std::is_same_v<Native, AnimationCurve>)
    {
        value.SetPreInfinity(kCurveWrapClamp);
        value.SetPostInfinity(kCurveWrapClamp);
        value.SetRotationOrder(4);
    }
    return value;
}

// The native value behind a managed wrapper; a null wrapper gives the default.
template <class Native> void ManagedToNativeValue(ScriptingObjectPtr managed, Native& value)
{
    if (managed == nullptr)
        return;
    if (const Native* native = static_cast<const Native*>(ScriptingWrapperGetNativePtr(managed)))
        value = *native;
}

// Copies the value into the wrapper in the slot, creating the wrapper when the
// slot is null.
template <class Native>
void NativeToManagedValue(ScriptingClassPtr klass, const Native& value, ScriptingObjectPtr& slot)
{
    if (slot == nullptr)
    {
        ScriptingObjectPtr created = ScriptingObjectNew(klass);
        ScriptingObjectInitLogged(created);
        slot = created;
    }
    if (Native* native = static_cast<Native*>(ScriptingWrapperGetNativePtr(slot)))
        *native = value;
    if constexpr (std::is_same_v<Native, GUIStyle>)
        InvokeGUIStyleAfterDeserialize(slot);
}

template <class K, class Native>
void TransferEngineClassField(const ScriptTransferClosure& closure, ScriptTransferContext& context)
{
    K& transfer = TransferOf<K>(context);
    ScriptingObjectPtr* slot = FieldAddress<ScriptingObjectPtr>(closure, context);
    Native value = DefaultEngineValue<Native>();
    if constexpr (K::kIsWriting)
    {
        if (slot != nullptr)
            ManagedToNativeValue(*slot, value);
    }
    if constexpr (K::kIsRemapping)
    {
        if (slot != nullptr)
            ManagedToNativeValue(*slot, value);
    }
    const bool found = TransferNamedValue(transfer, value, closure, true);
    if constexpr (K::kIsReading || K::kIsRemapping)
    {
        if (found && slot != nullptr)
            NativeToManagedValue(closure.selectClass, value, *slot);
    }
}

// ---- Arrays ----------------------------------------------------------------------------------

int32_t ElementSizeOf(ScriptingClassPtr elementClass)
{
    return ScriptingClassGetArrayElementSize(elementClass);
}

// A new array of count elements when the view's count differs; the old array is
// left as it was.
void ResizeScriptArray(ManagedArraySlot& view, int32_t count, ScriptingClassPtr elementClass)
{
    if (view.count == count && view.array != nullptr)
        return;
    view.array = ScriptingArrayNew(elementClass, uintptr_t(count));
    view.count = count;
}

template <class T> void PlainArrayToVector(dynamic_array<T>& vector, const ManagedArraySlot& view)
{
    const int32_t count = view.array != nullptr && view.count > 0 ? view.count : 0;
    vector.resize_uninitialized(size_t(count));
    if (count > 0)
        memcpy(vector.data(), ScriptingArrayElementPtr(view.array, 0, int32_t(sizeof(T))), sizeof(T) * size_t(count));
}

template <class T>
void VectorToPlainArray(const dynamic_array<T>& vector, ManagedArraySlot& view, ScriptingClassPtr elementClass)
{
    ResizeScriptArray(view, int32_t(vector.size()), elementClass);
    if (!vector.empty())
        memcpy(ScriptingArrayElementPtr(view.array, 0, int32_t(sizeof(T))), vector.data(), sizeof(T) * vector.size());
}

// The count of the view's array that holds elements (0 for a missing array).
int32_t FilledCount(const ManagedArraySlot& view)
{
    return view.array != nullptr && view.count > 0 ? view.count : 0;
}

// Element vectors per element kind: plain data, strings, references, engine values.
template <class T> struct ScriptElementVector
{
    using Vector = dynamic_array<T>;
    // Elements whose stored bytes are their managed bytes.
    static constexpr bool kPlain = SerializeTraits<T>::kIsBasicType;
    static Vector Make() { return Vector(kMemTempAlloc); }
    static void ScriptArrayToVector(Vector& vector, const ManagedArraySlot& view, const ScriptTransferClosure&,
                                    uint32_t)
    {
        PlainArrayToVector(vector, view);
    }
    static void VectorToScriptArray(const Vector& vector, ManagedArraySlot& view,
                                    const ScriptTransferClosure& closure, uint32_t)
    {
        VectorToPlainArray(vector, view, closure.selectClass);
    }
};

template <> struct ScriptElementVector<TempEngineString>
{
    static constexpr bool kPlain = false;
    using Vector = std::vector<TempEngineString>;
    static Vector Make() { return Vector(); }
    static void ScriptArrayToVector(Vector& vector, const ManagedArraySlot& view, const ScriptTransferClosure&,
                                    uint32_t)
    {
        const int32_t count = FilledCount(view);
        vector.resize(size_t(count));
        for (int32_t i = 0; i < count; ++i)
        {
            auto* string = reinterpret_cast<ScriptingStringPtr>(ScriptingArrayGetRef(view.array, uintptr_t(i)));
            if (string == nullptr)
                continue;
            const std::string utf8 = ScriptingStringToUTF8(string);
            vector[size_t(i)].assign(std::string_view(utf8.data(), strnlen(utf8.data(), utf8.size())));
        }
    }
    static void VectorToScriptArray(const Vector& vector, ManagedArraySlot& view,
                                    const ScriptTransferClosure& closure, uint32_t)
    {
        ResizeScriptArray(view, int32_t(vector.size()), closure.selectClass);
        for (size_t i = 0; i < vector.size(); ++i)
        {
            const TempEngineString& text = vector[i];
            ScriptingArraySetRef(view.array, i,
                                 reinterpret_cast<ScriptingObjectPtr>(
                                     ScriptingStringNewUpToNul(text.data(), text.size())));
        }
    }
};

template <> struct ScriptElementVector<ScriptPPtrElement>
{
    static constexpr bool kPlain = false;
    using Vector = dynamic_array<ScriptPPtrElement>;
    static Vector Make() { return Vector(kMemTempAlloc); }
    static void ScriptArrayToVector(Vector& vector, const ManagedArraySlot& view, const ScriptTransferClosure&,
                                    uint32_t)
    {
        const int32_t count = FilledCount(view);
        vector.resize(size_t(count));
        for (int32_t i = 0; i < count; ++i)
            vector[size_t(i)].instanceID = ScriptObjectToInstanceID(ScriptingArrayGetRef(view.array, uintptr_t(i)));
    }
    static void VectorToScriptArray(const Vector& vector, ManagedArraySlot& view,
                                    const ScriptTransferClosure& closure, uint32_t options)
    {
        ResizeScriptArray(view, int32_t(vector.size()), closure.selectClass);
        for (size_t i = 0; i < vector.size(); ++i)
            ReadReferenceInto(ScriptingArrayRefAddress(view.array, i), reinterpret_cast<ScriptingObjectPtr>(view.array),
                              vector[i].instanceID, closure.selectClass, options);
    }
};

template <class Native> struct ScriptEngineValueVector
{
    static constexpr bool kPlain = false;
    using Vector = std::vector<Native>;
    static Vector Make() { return Vector(); }
    static void ScriptArrayToVector(Vector& vector, const ManagedArraySlot& view, const ScriptTransferClosure&,
                                    uint32_t)
    {
        const int32_t count = FilledCount(view);
        vector.assign(size_t(count), DefaultEngineValue<Native>());
        for (int32_t i = 0; i < count; ++i)
            ManagedToNativeValue(ScriptingArrayGetRef(view.array, uintptr_t(i)), vector[size_t(i)]);
    }
    static void VectorToScriptArray(const Vector& vector, ManagedArraySlot& view,
                                    const ScriptTransferClosure& closure, uint32_t)
    {
        ResizeScriptArray(view, int32_t(vector.size()), closure.selectClass);
        for (size_t i = 0; i < vector.size(); ++i)
        {
            ScriptingObjectPtr element = ScriptingArrayGetRef(view.array, i);
            NativeToManagedValue(closure.selectClass, vector[i], element);
            ScriptingArraySetRef(view.array, i, element);
        }
    }
};

// One array's count and elements from and to the stream, in the array layout of
// the field kinds. Object references are written by WriteScriptPPtrElements and
// remapped by RemapScriptPPtrElements.
template <class K, class Vector>
bool WriteNativeVector(K& transfer, Vector& vector, const ScriptTransferClosure& closure)
{
    return TransferNamedValue(transfer, vector, closure, true);
}

template <class K, class Vector>
bool ReadNativeVector(K& transfer, Vector& vector, const ScriptTransferClosure& closure)
{
    return TransferNamedValue(transfer, vector, closure, true);
}

template <class K>
bool WriteScriptPPtrElements(K& transfer, dynamic_array<ScriptPPtrElement>& elements,
                             const ScriptTransferClosure& closure)
{
    return TransferNamedValue(transfer, elements, closure, true);
}

bool RemapScriptPPtrElements(PPtrRemapTransfer& transfer, dynamic_array<ScriptPPtrElement>& elements,
                             const ScriptTransferClosure& closure)
{
    return TransferNamedValue(transfer, elements, closure, true);
}

template <class K, class Vector>
bool TransferNativeVector(K& transfer, Vector& vector, const ScriptTransferClosure& closure)
{
    constexpr bool kReferences = std::is_same_v<Vector, dynamic_array<ScriptPPtrElement>>;
    if constexpr (K::kIsRemapping && kReferences)
        return RemapScriptPPtrElements(transfer, vector, closure);
    else if constexpr (K::kIsWriting && kReferences)
        return WriteScriptPPtrElements(transfer, vector, closure);
    else if constexpr (K::kIsWriting)
        return WriteNativeVector(transfer, vector, closure);
    else if constexpr (K::kIsReading)
        return ReadNativeVector(transfer, vector, closure);
    else
        return TransferNamedValue(transfer, vector, closure, true);
}

// The element command of arrays and lists of values: the elements pass through a
// temporary native vector that the transfer moves as one stored array. Arrays of
// 1- and 2-byte elements align after the array; those of bytes and booleans
// also inside the array's node, after its elements.
template <class K, class Elements, bool kAlignAfter, bool kAlignInside>
void TransferValueArray(const ScriptTransferClosure& closure, ScriptTransferContext& context);

void TransferPPtrArrayFieldTypeTree(const ScriptTransferClosure& closure, ScriptTransferContext& context)
{
    TransferValueArray<TypeTreeTransfer, ScriptElementVector<ScriptPPtrElement>, false, false>(closure, context);
}

template <class K, class Elements, bool kAlignAfter, bool kAlignInside>
void TransferValueArray(const ScriptTransferClosure& closure, ScriptTransferContext& context)
{
    K& transfer = TransferOf<K>(context);
    ManagedArraySlot& view = *context.arrayView;
    if constexpr (std::is_same_v<K, BinaryReadTransfer> && Elements::kPlain)
    {
        // Plain elements in the native byte order go straight into the managed
        // array (the present one when the count matches) with one block read.
        using T = typename Elements::Vector::value_type;
        int32_t count = 0;
        transfer.TransferBasicData(count);
        if (!transfer.GetCursor().CheckCount(count, sizeof(T)))
            return;
        ResizeScriptArray(view, count, closure.selectClass);
        if (count > 0)
            transfer.ReadDirect(ScriptingArrayElementPtr(view.array, 0, int32_t(sizeof(T))),
                                uint64_t(count) * sizeof(T));
        if constexpr (kAlignAfter)
            transfer.Align();
        return;
    }
    typename Elements::Vector vector = Elements::Make();
    ScriptPPtrTypeNameScope typeName(closure.typeName);
    if constexpr (K::kIsWriting || K::kIsRemapping)
        Elements::ScriptArrayToVector(vector, view, closure, transfer.GetOptions());

    bool found = true;
    if constexpr (K::kIsTypeTree)
    {
        transfer.BeginField(closure.name, CommonString("vector"), nullptr, closure.metaFlags);
        transfer.TransferSTLStyleArray(vector);
        if constexpr (kAlignInside)
            transfer.Align();
        transfer.EndField();
    }
    else
    {
        found = TransferNativeVector(transfer, vector, closure);
    }
    if constexpr (kAlignAfter)
        transfer.Align();

    if constexpr (K::kIsReading)
    {
        if (found && !ReadFailed(transfer))
            Elements::VectorToScriptArray(vector, view, closure, transfer.GetOptions());
    }
    if constexpr (K::kIsRemapping)
        Elements::VectorToScriptArray(vector, view, closure, transfer.GetOptions());
}

// The array element commands of the binary write and of the engine classes.
template <class Elements, bool kAlignAfter, bool kAlignInside>
void WriteScriptArrayField(const ScriptTransferClosure& closure, ScriptTransferContext& context)
{
    TransferValueArray<BinaryWriteTransfer, Elements, kAlignAfter, kAlignInside>(closure, context);
}

template <class K, class Native>
void TransferEngineClassArray(const ScriptTransferClosure& closure, ScriptTransferContext& context)
{
    TransferValueArray<K, ScriptEngineValueVector<Native>, false, false>(closure, context);
}

// Where an array or list field keeps its array: the field itself, or a list's
// items array and size. A read into a list field that holds none reads into a
// new list made by its default constructor, stored when the read stores its
// array: after any read the field holds a list, empty when the data has none.
struct ManagedArrayAccessor
{
    ScriptingObjectPtr* slot = nullptr;
    ScriptingClassPtr typeClass = nullptr;
    ScriptingClassPtr elementClass = nullptr;
    bool isList = false;
    ScriptingObjectPtr newList = nullptr;

    ManagedArrayAccessor(const ScriptTransferClosure& closure, const ScriptTransferContext& context, bool reading)
        : slot(FieldAddress<ScriptingObjectPtr>(closure, context)), typeClass(closure.typeClass),
          elementClass(closure.selectClass), isList(!closure.typeClass->isArray)
    {
        if (reading && isList && slot != nullptr && *slot == nullptr)
        {
            newList = ScriptingObjectNew(typeClass);
            ScriptingObjectInitLogged(newList);
        }
    }

    // The class of the elements (of the array, or of the list's backing array).
    ScriptingClassPtr GetElementClass() const { return elementClass; }

    static ScriptingArrayPtr* ItemsOf(ScriptingObjectPtr list, ScriptingClassPtr listClass)
    {
        return reinterpret_cast<ScriptingArrayPtr*>(reinterpret_cast<char*>(list) +
                                                    ScriptingFieldGetOffset(ScriptingGenericListItemsField(listClass)));
    }
    static int32_t* SizeOf(ScriptingObjectPtr list, ScriptingClassPtr listClass)
    {
        return reinterpret_cast<int32_t*>(reinterpret_cast<char*>(list) +
                                          ScriptingFieldGetOffset(ScriptingGenericListSizeField(listClass)));
    }

    ManagedArraySlot GetArray() const
    {
        if (newList != nullptr)
            return {*ItemsOf(newList, typeClass), 0};
        if (slot == nullptr || *slot == nullptr)
            return {};
        if (!isList)
        {
            auto array = reinterpret_cast<ScriptingArrayPtr>(*slot);
            return {array, int32_t(ScriptingArrayLengthRaw(array))};
        }
        ScriptingArrayPtr items = *ItemsOf(*slot, typeClass);
        return {items, items != nullptr ? *SizeOf(*slot, typeClass) : -1};
    }

    void SetArray(const ManagedArraySlot& view, ScriptingClassPtr elementClass) const
    {
        if (slot == nullptr)
            return;
        ScriptingArrayPtr array = view.array != nullptr ? view.array : ScriptingArrayNew(elementClass, 0);
        if (!isList)
        {
            *slot = reinterpret_cast<ScriptingObjectPtr>(array);
            return;
        }
        if (*slot == nullptr)
        {
            ScriptingObjectPtr list = newList;
            if (list == nullptr)
            {
                list = ScriptingObjectNew(typeClass);
                ScriptingObjectInitLogged(list);
            }
            *slot = list;
        }
        *ItemsOf(*slot, typeClass) = array;
        *SizeOf(*slot, typeClass) = view.count;
    }
};

// The command of every array and list field: gets the field's view, runs the
// element command on it and, for the kinds that change data, stores it back.
template <class K> void ExecuteArrayFieldCommand(const ScriptTransferClosure& closure, ScriptTransferContext& context)
{
    const ManagedArrayAccessor accessor(closure, context, K::kIsReading);
    ManagedArraySlot view = accessor.GetArray();
    if constexpr (K::kIsWriting || K::kIsRemapping)
    {
        // A missing array is written (and remapped) as an empty one.
        if (view.count < 0)
            view = ManagedArraySlot{nullptr, 0};
    }
    ManagedArraySlot* previous = context.arrayView;
    context.arrayView = &view;
    closure.elementCommand(closure, context);
    context.arrayView = previous;
    if constexpr (K::kIsReading)
    {
        // An array field absent from stored data keeps its array (a null array
        // stays null); a list field always has a view here.
        if (view.count != -1)
            accessor.SetArray(view, accessor.GetElementClass());
    }
    if constexpr (K::kIsRemapping)
    {
        if (TransferOf<K>(context).IsWritingBack() && accessor.slot != nullptr)
            accessor.SetArray(view, accessor.GetElementClass());
    }
}

// ---- Nested classes -------------------------------------------------------------------------

// Takes the sub-commands that follow the running command out of the outer walk.
std::pair<const SerializationCommand*, const SerializationCommand*>
TakeSubCommands(const ScriptTransferClosure& closure, ScriptTransferContext& context)
{
    const SerializationCommand* begin = context.iterator->current + 1;
    const SerializationCommand* end = begin + closure.subCommandCount;
    context.iterator->next = end;
    return {begin, end};
}

ScriptingObjectPtr NewDefaultObject(ScriptingClassPtr klass)
{
    ScriptingObjectPtr object = ScriptingObjectNew(klass);
    ScriptingObjectInitLogged(object);
    return object;
}

// What a nested field's sub-commands run on: a struct in place, a class field's
// object (created and stored when null). Without an instance there is nothing
// to bind; the commands describe or skip their values.
ScriptTransferBinding GetNestedFieldObject(const ScriptTransferClosure& closure,
                                                 const ScriptTransferContext& context)
{
    ScriptingClassPtr klass = closure.selectClass;
    if (context.binding.instance == nullptr)
        return {true, nullptr, klass};
    if (closure.selectKind == ri2var::kTypeKindValueType)
        return {false, FieldAddress<char>(closure, context), klass};
    ScriptingObjectPtr* slot = FieldAddress<ScriptingObjectPtr>(closure, context);
    if (*slot == nullptr)
        *slot = NewDefaultObject(klass);
    return {true, *slot, klass};
}

template <class K> void TransferNestedClassField(const ScriptTransferClosure& closure, ScriptTransferContext& context)
{
    K& transfer = TransferOf<K>(context);
    const auto [begin, end] = TakeSubCommands(closure, context);
    const ScriptTransferBinding nested = GetNestedFieldObject(closure, context);
    if constexpr (K::kIsTypeTree)
    {
        transfer.BeginField(closure.name, closure.typeName, nested.instance, closure.metaFlags);
        RunNestedCommands(begin, end, &transfer, nested);
        transfer.EndField();
    }
    else if constexpr (K::kIsConvertingRead)
    {
        ConversionFunction conversion = nullptr;
        const int32_t match = BeginConvertingField(transfer, closure, closure.typeName, &conversion);
        if (match == ConvertingReadTransfer::kFieldAbsent)
            return;
        if (match > 0)
            RunNestedCommands(begin, end, &transfer, nested);
        transfer.EndField();
    }
    else if constexpr (K::kIsRemapping)
    {
        transfer.PushFieldFlags(closure.metaFlags);
        RunNestedCommands(begin, end, &transfer, nested);
        transfer.PopFieldFlags();
    }
    else
    {
        RunNestedCommands(begin, end, &transfer, nested);
    }
}

// Walks the elements of an array of nested classes for the binary kinds: each
// element is bound in turn (a struct in place, a class element's object, created
// and stored when the slot is null) and the element's sub-commands run on it.
class ScriptArrayElementCursor
{
public:
    void Init(ManagedArraySlot& view, ScriptingClassPtr elementClass, const SerializationCommand* begin,
              const SerializationCommand* end)
    {
        m_View = &view;
        m_ElementClass = elementClass;
        m_IsValueType = ScriptingClassIsValueType(elementClass);
        m_ElementSize = m_IsValueType ? ElementSizeOf(elementClass) : 0;
        m_Begin = begin;
        m_End = end;
    }

    ScriptTransferBinding Select(int32_t index) const
    {
        if (m_IsValueType)
            return {false, ScriptingArrayElementPtr(m_View->array, uintptr_t(index), m_ElementSize), m_ElementClass};
        ScriptingObjectPtr element = ScriptingArrayGetRef(m_View->array, uintptr_t(index));
        if (element == nullptr)
        {
            element = NewDefaultObject(m_ElementClass);
            ScriptingArraySetRef(m_View->array, uintptr_t(index), element);
        }
        return {true, element, m_ElementClass};
    }

    // The element's sub-commands on element index.
    void Run(void* transfer, int32_t index) const { RunNestedCommands(m_Begin, m_End, transfer, Select(index)); }
    ScriptingClassPtr GetElementClass() const { return m_ElementClass; }

private:
    ManagedArraySlot* m_View = nullptr;
    ScriptingClassPtr m_ElementClass = nullptr;
    bool m_IsValueType = false;
    int32_t m_ElementSize = 0;
    const SerializationCommand* m_Begin = nullptr;
    const SerializationCommand* m_End = nullptr;
};

// The type tree of an array of nested classes: a node typed with the element
// class's name holding "Array", whose "data" element is described once.
void TransferNestedClassElementTypeTree(TypeTreeTransfer& transfer, const SerializationCommand* begin,
                                        const SerializationCommand* end, ScriptingClassPtr elementClass)
{
    transfer.BeginField(CommonString("data"), CommonString("Generic Mono"), nullptr, 0);
    RunNestedCommands(begin, end, &transfer, ScriptTransferBinding{true, nullptr, elementClass});
    transfer.EndField();
}

void TransferNestedClassArrayTypeTree(TypeTreeTransfer& transfer, const ScriptTransferClosure& closure,
                                      const SerializationCommand* begin, const SerializationCommand* end)
{
    int32_t size = 0;
    transfer.BeginField(closure.name, closure.elementClassName, nullptr, closure.metaFlags);
    transfer.BeginArray(CommonString("Array"), CommonString("Array"), &size, 0);
    TransferNestedClassElementTypeTree(transfer, begin, end, closure.selectClass);
    transfer.EndArray();
    transfer.EndField();
}

// The class-array bodies of the binary kinds and of the remap.
void WriteNestedClassArray(BinaryWriteTransfer& transfer, ManagedArraySlot& view,
                           const ScriptArrayElementCursor& elements)
{
    // A list writes its size; a null class element gets a new object first.
    int32_t count = FilledCount(view);
    transfer.TransferBasicData(count);
    for (int32_t i = 0; i < count; ++i)
        elements.Run(&transfer, i);
}

// The count, checked against the bytes left, then each element in place.
template <class K>
void ReadNestedClassArray(K& transfer, ManagedArraySlot& view, const ScriptArrayElementCursor& elements)
{
    int32_t count = 0;
    transfer.TransferBasicData(count);
    if (!transfer.GetCursor().CheckCount(count, 1))
        return;
    ResizeScriptArray(view, count, elements.GetElementClass());
    for (int32_t i = 0; i < count; ++i)
        elements.Run(&transfer, i);
}

// Every element present, in place; the view is not resized.
void RemapNestedClassArrayElements(PPtrRemapTransfer& transfer, ManagedArraySlot& view,
                                   const ScriptArrayElementCursor& elements)
{
    const int32_t count = FilledCount(view);
    for (int32_t i = 0; i < count; ++i)
        elements.Run(&transfer, i);
}

template <class K> void TransferNestedClassArray(const ScriptTransferClosure& closure, ScriptTransferContext& context)
{
    K& transfer = TransferOf<K>(context);
    const auto [begin, end] = TakeSubCommands(closure, context);
    ManagedArraySlot& view = *context.arrayView;
    ScriptingClassPtr elementClass = closure.selectClass;
    ScriptArrayElementCursor elements;
    elements.Init(view, elementClass, begin, end);
    if constexpr (K::kIsTypeTree)
    {
        TransferNestedClassArrayTypeTree(transfer, closure, begin, end);
    }
    else if constexpr (K::kIsWriting)
    {
        WriteNestedClassArray(transfer, view, elements);
    }
    else if constexpr (K::kIsConvertingRead)
    {
        ConversionFunction conversion = nullptr;
        const int32_t match = BeginConvertingField(transfer, closure, closure.elementClassName, &conversion);
        if (match == ConvertingReadTransfer::kFieldAbsent)
            return;
        int32_t count = -1;
        if (match > 0 && transfer.BeginArray(CommonString("Array"), CommonString("Array"), count))
        {
            if (count >= 0 && transfer.AcceptStoredElementCount(count))
            {
                ResizeScriptArray(view, count, elementClass);
                for (int32_t i = 0; i < count; ++i)
                {
                    const ScriptTransferBinding element = elements.Select(i);
                    const int32_t elementMatch =
                        transfer.BeginField(CommonString("data"), closure.elementClassName, &conversion, true);
                    if (elementMatch == ConvertingReadTransfer::kFieldAbsent)
                        continue;
                    if (elementMatch > 0)
                        RunNestedCommands(begin, end, &transfer, element);
                    transfer.EndField();
                }
            }
            transfer.EndArray();
        }
        transfer.EndField();
    }
    else if constexpr (K::kIsRemapping)
    {
        transfer.PushFieldFlags(closure.metaFlags);
        RemapNestedClassArrayElements(transfer, view, elements);
        transfer.PopFieldFlags();
    }
    else
    {
        ReadNestedClassArray(transfer, view, elements);
    }
}

// ---- Plain blocks -------------------------------------------------------------------------------

template <class K> void TransferPlainBlock(const ScriptTransferClosure& closure, ScriptTransferContext& context)
{
    K& transfer = TransferOf<K>(context);
    uint8_t* address = FieldAddress<uint8_t>(closure, context);
    if constexpr (K::kIsWriting)
    {
        if (address != nullptr)
            transfer.GetCursor().WriteDirect(address, uint64_t(closure.blockSize));
        else
        {
            static const uint8_t kZeros[256] = {};
            for (int32_t left = closure.blockSize; left > 0; left -= int32_t(sizeof(kZeros)))
                transfer.GetCursor().WriteDirect(kZeros, uint64_t(std::min<int32_t>(left, int32_t(sizeof(kZeros)))));
        }
    }
    else if (address != nullptr)
    {
        transfer.ReadDirect(address, uint64_t(closure.blockSize));
    }
    else
    {
        uint8_t skipped[256];
        for (int32_t left = closure.blockSize; left > 0; left -= int32_t(sizeof(skipped)))
            transfer.ReadDirect(skipped, uint64_t(std::min<int32_t>(left, int32_t(sizeof(skipped)))));
    }
}

// The binary read of an array field of plain elements without the view and the
// element command between: the count, checked against the bytes left, then the
// bytes straight into the field's array, kept when its length matches. Without an
// instance to read into, the general command skips the data.
void ReadPlainArrayField(const ScriptTransferClosure& closure, ScriptTransferContext& context)
{
    auto* slot = FieldAddress<ScriptingArrayPtr>(closure, context);
    if (slot == nullptr)
    {
        ExecuteArrayFieldCommand<BinaryReadTransfer>(closure, context);
        return;
    }
    BinaryReadTransfer& transfer = TransferOf<BinaryReadTransfer>(context);
    int32_t count = 0;
    transfer.TransferBasicData(count);
    const int32_t elementSize = closure.blockSize;
    if (!transfer.GetCursor().CheckCount(count, size_t(elementSize)))
        return;
    ScriptingArrayPtr array = *slot;
    if (array == nullptr || ScriptingArrayLengthRaw(array) != uintptr_t(count))
    {
        array = ScriptingArrayNew(closure.selectClass, uintptr_t(count));
        *slot = array;
    }
    if (count > 0)
        transfer.ReadDirect(ScriptingArrayElementPtr(array, 0, elementSize), uint64_t(count) * uint64_t(elementSize));
}

// ---- Callbacks --------------------------------------------------------------------------------

template <class K> bool CallsSerializationCallback(const ScriptTransferClosure& closure, K& transfer)
{
    if constexpr (K::kIsTypeTree)
        return false;
    else if constexpr (K::kIsWriting)
        return closure.isBefore != 0;
    else if constexpr (K::kIsReading)
        return closure.isAfter != 0;
    else if constexpr (K::kIsRemapping)
        return closure.isBefore != 0 || transfer.IsWritingBack();
    else
        return false;
}

template <class K>
void InvokeSerializationCallback(const ScriptTransferClosure& closure, ScriptTransferContext& context)
{
    if (context.binding.instance == nullptr || !CallsSerializationCallback(closure, TransferOf<K>(context)))
        return;
    // A struct's method runs on its data in place: the target is addressed as if
    // the data were boxed.
    auto* target = static_cast<char*>(context.binding.instance);
    if (!context.binding.instanceIsObject)
        target -= ri2var::kObjectHeaderSize;
    ScriptingExceptionPtr exception = nullptr;
    ScriptingMethodInvokeNoArgs(closure.method, reinterpret_cast<ScriptingObjectPtr>(target), &exception);
    if (exception != nullptr)
        LogScriptingException(exception, 0);
}

// ---- Tables ------------------------------------------------------------------------------------

// Stored booleans are bytes, and damaged data can hold any byte: whatever is
// not 0 reads as true, so a managed bool never holds another value.
template <class K> void TransferBoolField(const ScriptTransferClosure& closure, ScriptTransferContext& context)
{
    TransferValueField<K, uint8_t, true>(closure, context);
    if constexpr (K::kIsReading)
    {
        if (uint8_t* address = FieldAddress<uint8_t>(closure, context))
            *address = *address != 0 ? 1 : 0;
    }
}

template <class K> void TransferBoolArray(const ScriptTransferClosure& closure, ScriptTransferContext& context)
{
    TransferValueArray<K, ScriptElementVector<uint8_t>, true, true>(closure, context);
    if constexpr (K::kIsReading)
    {
        const ManagedArraySlot& view = *context.arrayView;
        if (view.array == nullptr)
            return;
        auto* elements = static_cast<uint8_t*>(ScriptingArrayElementPtr(view.array, 0, 1));
        for (int32_t i = 0; i < view.count; ++i)
            elements[i] = elements[i] != 0 ? 1 : 0;
    }
}

template <class K, class T, bool kAlign> constexpr void SetValue(FieldCommandExecutors& table, int32_t kind)
{
    table.field[kind] = &TransferValueField<K, T, kAlign>;
    if constexpr (std::is_same_v<K, BinaryWriteTransfer>)
        table.arrayElement[kind] = &WriteScriptArrayField<ScriptElementVector<T>, kAlign, false>;
    else
        table.arrayElement[kind] = &TransferValueArray<K, ScriptElementVector<T>, kAlign, false>;
}

template <class K> FieldCommandExecutors MakeCommandTable()
{
    FieldCommandExecutors table{};
    table.arrayField = &ExecuteArrayFieldCommand<K>;
    table.nestedClassField = &TransferNestedClassField<K>;
    table.nestedClassArray = &TransferNestedClassArray<K>;
    table.callback = &InvokeSerializationCallback<K>;
    if constexpr (std::is_same_v<K, BinaryReadTransfer> || std::is_same_v<K, BinaryWriteTransfer>)
        table.plainBlock = &TransferPlainBlock<K>;
    if constexpr (std::is_same_v<K, BinaryReadTransfer>)
        table.plainArrayField = &ReadPlainArrayField;
    if constexpr (K::kIsTypeTree)
    {
        table.field[kScriptValueObjectReference] = &TransferPPtrFieldTypeTree;
        table.arrayElement[kScriptValueObjectReference] = &TransferPPtrArrayFieldTypeTree;
    }
    else if constexpr (K::kIsRemapping)
    {
        table.field[kScriptValueObjectReference] = &RemapManagedReferenceField;
        table.arrayElement[kScriptValueObjectReference] =
            &TransferValueArray<K, ScriptElementVector<ScriptPPtrElement>, false, false>;
    }
    else
    {
        table.field[kScriptValueObjectReference] = &TransferReferenceField<K>;
        table.arrayElement[kScriptValueObjectReference] =
            &TransferValueArray<K, ScriptElementVector<ScriptPPtrElement>, false, false>;
    }
    table.field[kScriptValueGUIStyle] = &TransferEngineClassField<K, GUIStyle>;
    table.arrayElement[kScriptValueGUIStyle] = &TransferEngineClassArray<K, GUIStyle>;
    // Nothing but references is remapped.
    if constexpr (K::kIsRemapping)
        return table;

    table.field[kScriptValueBool] = &TransferBoolField<K>;
    table.arrayElement[kScriptValueBool] = &TransferBoolArray<K>;
    SetValue<K, uint16_t, true>(table, kScriptValueChar);
    SetValue<K, int8_t, true>(table, kScriptValueSByte);
    SetValue<K, uint8_t, true>(table, kScriptValueByte);
    if constexpr (std::is_same_v<K, BinaryWriteTransfer>)
        table.arrayElement[kScriptValueByte] = &WriteScriptArrayField<ScriptElementVector<uint8_t>, true, true>;
    else
        table.arrayElement[kScriptValueByte] = &TransferValueArray<K, ScriptElementVector<uint8_t>, true, true>;
    SetValue<K, int16_t, true>(table, kScriptValueInt16);
    SetValue<K, uint16_t, true>(table, kScriptValueUInt16);
    SetValue<K, int32_t, false>(table, kScriptValueInt32);
    SetValue<K, uint32_t, false>(table, kScriptValueUInt32);
    SetValue<K, int64_t, false>(table, kScriptValueInt64);
    SetValue<K, uint64_t, false>(table, kScriptValueUInt64);
    SetValue<K, float, false>(table, kScriptValueSingle);
    SetValue<K, double, false>(table, kScriptValueDouble);
    table.field[kScriptValueString] = &TransferStringField<K>;
    table.arrayElement[kScriptValueString] =
        &TransferValueArray<K, ScriptElementVector<TempEngineString>, false, false>;
    SetValue<K, Vector2f, false>(table, kScriptValueVector2);
    SetValue<K, Vector3f, false>(table, kScriptValueVector3);
    SetValue<K, Vector4f, false>(table, kScriptValueVector4);
    SetValue<K, Rectf, false>(table, kScriptValueRect);
    SetValue<K, Quaternionf, false>(table, kScriptValueQuaternion);
    SetValue<K, Matrix4x4f, false>(table, kScriptValueMatrix4x4);
    SetValue<K, AABB, false>(table, kScriptValueBounds);
    SetValue<K, ColorRGBAf, false>(table, kScriptValueColor);
    SetValue<K, ScriptColor32, false>(table, kScriptValueColor32);
    SetValue<K, ScriptLayerMask, false>(table, kScriptValueLayerMask);
    table.field[kScriptValueAnimationCurve] = &TransferEngineClassField<K, AnimationCurve>;
    table.arrayElement[kScriptValueAnimationCurve] = &TransferEngineClassArray<K, AnimationCurve>;
    table.field[kScriptValueGradient] = &TransferEngineClassField<K, Gradient>;
    table.arrayElement[kScriptValueGradient] = &TransferEngineClassArray<K, Gradient>;
    table.field[kScriptValueRectOffset] = &TransferEngineClassField<K, RectOffset>;
    table.arrayElement[kScriptValueRectOffset] = &TransferEngineClassArray<K, RectOffset>;
    return table;
}
} // namespace

template <class K> const FieldCommandExecutors& GetFieldCommandExecutors()
{
    static const FieldCommandExecutors table = MakeCommandTable<K>();
    return table;
}

template const FieldCommandExecutors& GetFieldCommandExecutors<BinaryWriteTransfer>();
template const FieldCommandExecutors& GetFieldCommandExecutors<BinaryReadTransfer>();
template const FieldCommandExecutors& GetFieldCommandExecutors<SwappedBinaryReadTransfer>();
template const FieldCommandExecutors& GetFieldCommandExecutors<ConvertingReadTransfer>();
template const FieldCommandExecutors& GetFieldCommandExecutors<TypeTreeTransfer>();
template const FieldCommandExecutors& GetFieldCommandExecutors<PPtrRemapTransfer>();
