#pragma once

// Serialization of the managed fields of scripts.
//
// Managed classes have no compiled field walk, so for each script class and each
// transfer kind a flat list of commands is compiled once: one command per
// serialized field, each a function bound to the field's description (its
// closure). Serializing an instance runs that list. Nested serializable classes
// and structs are flattened into the list of the class that holds them: a nested
// command owns the sub-commands that follow it and the runner skips past them.
// Classes implementing ISerializationCallbackReceiver get calls to
// OnBeforeSerialize and OnAfterDeserialize around their data.
//
// The programs of a script class are built on its first transfer and kept in the
// class's MonoScriptCache (one set, installed by compare-and-swap); the program of
// the byte-swapped read is built for every use, as is any program of a class
// without a cache.

#include "Runtime/BaseClasses/ScriptingTypes.h"
#include "Runtime/Utilities/DynamicArray.h"

#include <atomic>
#include <cstdint>

class BinaryWriteTransfer;
class BinaryReadTransfer;
class SwappedBinaryReadTransfer;
class ConvertingReadTransfer;
class TypeTreeTransfer;
class PPtrRemapTransfer;
struct CoreScriptingClasses;
struct MonoScriptCache;

// ---- Keys ----------------------------------------------------------------------------

enum ScriptTransferKind : uint8_t
{
    kScriptTransferBinaryRead = 1,
    kScriptTransferSwappedBinaryRead = 2,
    kScriptTransferBinaryWrite = 3,
    kScriptTransferConvertingRead = 5,
    kScriptTransferTypeTree = 6,
    kScriptTransferRemap = 7,
};

// A program is identified by the transfer kind and whether it keeps only the
// fields that can hold object references (the remap program).
struct TransferKindKey
{
    uint8_t kind = 0;
    uint8_t referencesOnly = 0;

    bool operator==(const TransferKindKey&) const = default;
};

template <class TransferFunction> struct ScriptTransferKindOf;
template <> struct ScriptTransferKindOf<BinaryReadTransfer>
{
    static constexpr TransferKindKey kKey{kScriptTransferBinaryRead, 0};
};
template <> struct ScriptTransferKindOf<SwappedBinaryReadTransfer>
{
    static constexpr TransferKindKey kKey{kScriptTransferSwappedBinaryRead, 0};
};
template <> struct ScriptTransferKindOf<BinaryWriteTransfer>
{
    static constexpr TransferKindKey kKey{kScriptTransferBinaryWrite, 0};
};
template <> struct ScriptTransferKindOf<ConvertingReadTransfer>
{
    static constexpr TransferKindKey kKey{kScriptTransferConvertingRead, 0};
};
template <> struct ScriptTransferKindOf<TypeTreeTransfer>
{
    static constexpr TransferKindKey kKey{kScriptTransferTypeTree, 0};
};
template <> struct ScriptTransferKindOf<PPtrRemapTransfer>
{
    static constexpr TransferKindKey kKey{kScriptTransferRemap, 1};
};

// ---- Commands ------------------------------------------------------------------------

struct ScriptTransferClosure;
struct ScriptTransferContext;
using ScriptTransferFunction = void (*)(const ScriptTransferClosure& closure, ScriptTransferContext& context);

// How a command reaches its field in an instance: the field, its names, its
// class and type kind, and its offset inside an object of its declaring class
// (object header included). Filled by GetManagedFieldInfo.
struct ManagedFieldInfo
{
    ScriptingFieldPtr field = nullptr;
    const char* name = nullptr;
    // The serialized type name (the class name of nested classes; "PPtr<$Name>" of references).
    const char* typeName = nullptr;
    ScriptingClassPtr typeClass = nullptr;
    int32_t typeKind = 0;
    int32_t offset = 0;
};

ManagedFieldInfo GetManagedFieldInfo(ScriptingFieldPtr field);

// The description a command is bound to. A command leaves what it does not use zero.
struct ScriptTransferClosure : ManagedFieldInfo
{
    uint32_t metaFlags = 0;
    // The class the command works on: the field's, for arrays the element class.
    ScriptingClassPtr selectClass = nullptr;
    int32_t selectKind = 0;
    // Arrays: the element class's name and the command run for the elements.
    const char* elementClassName = nullptr;
    ScriptTransferFunction elementCommand = nullptr;
    // Nested classes: the number of commands that follow and belong to this one.
    int32_t subCommandCount = 0;
    // Blocks of plain fields: the bytes from offset that move as one.
    int32_t blockSize = 0;
    // Callback commands.
    ScriptingMethodPtr method = nullptr;
    uint8_t isBefore = 0;
    uint8_t isAfter = 0;
};

struct SerializationCommand
{
    ScriptTransferFunction function = nullptr;
    ScriptTransferClosure closure;
};

// A compiled list of commands; never changed once published.
struct SerializationCommandList
{
    dynamic_array<SerializationCommand> commands{kMemDynamicArray};
    // Offsets of the array, list and string fields of the instance itself (not of
    // nested classes): a binary read asks for the objects they hold before it
    // runs (it sizes the arrays and compares the strings), so that fetching them
    // overlaps the fields before them.
    dynamic_array<int32_t> heldObjectOffsets{kMemDynamicArray};
    // The depth warning was already logged for this program (or its set).
    bool depthWarningGiven = false;
    // While building: the block command the next plain field may join (-1: none).
    int32_t openBlock = -1;

    // Appends a command; it closes the open block.
    SerializationCommand& Append();
    size_t Size() const { return commands.size(); }
};

// A managed array as the element commands see it: the array and the element
// count (a list's size, not its capacity); count -1 means no array.
struct ManagedArraySlot
{
    ScriptingArrayPtr array = nullptr;
    int32_t count = -1;
};

struct ScriptTransferIterator
{
    const SerializationCommand* current = nullptr;
    const SerializationCommand* next = nullptr;
    const SerializationCommand* end = nullptr;
};

// What the instance a command runs on is: a managed object, or raw value data of
// a struct (inside another object or an array).
struct ScriptTransferBinding
{
    bool instanceIsObject = true;
    void* instance = nullptr;
    ScriptingClassPtr klass = nullptr;
};

struct ScriptTransferContext
{
    ScriptTransferBinding binding;
    ScriptTransferIterator* iterator = nullptr;
    void* transfer = nullptr;
    ManagedArraySlot* arrayView = nullptr;
};

// ---- Program sets --------------------------------------------------------------------

// The cached programs of one script class, one per cached kind, in the order
// binary read, binary write, type tree, remap, converting read.
struct SerializationCommandTable
{
    static constexpr int kCount = 5;
    TransferKindKey keys[kCount];
    SerializationCommandList programs[kCount];
    int32_t count = 0;
};

SerializationCommandTable* BuildSerializationCommandTable(ScriptingClassPtr klass, bool& depthWarningGiven);
void FreeSerializationCommandTable(SerializationCommandTable* set);
// The cached program of the key, building and installing the cache's set on
// first use; null for a null cache and for keys without a slot (the swapped read).
const SerializationCommandList* GetSerializationCommands(MonoScriptCache* cache, TransferKindKey key);
// The set's program for the key (both key bytes compared), or null.
const SerializationCommandList* FindSerializationCommands(const SerializationCommandTable& set, TransferKindKey key);

// ---- Building and running ------------------------------------------------------------

// Appends the commands of klass for the kind to program, at depth 0.
template <class TransferFunction>
void BuildSerializationCommandList(ScriptingClassPtr klass, SerializationCommandList& program);

void RunSerializationCommands(const SerializationCommandList& program, void* transfer,
                              const ScriptTransferBinding& binding);
void RunNestedCommands(const SerializationCommand* begin, const SerializationCommand* end, void* transfer,
                            const ScriptTransferBinding& binding);

// Transfers the serialized fields of a managed instance of klass; cache may be null.
template <class TransferFunction>
void TransferScriptFields(TransferFunction& transfer, ScriptingObjectPtr instance, ScriptingClassPtr klass,
                          MonoScriptCache* scriptCache);

// Installs the serializer into MonoBehaviour's transfer hook.
void InstallScriptFieldSerializer();

// Depth at which class-typed and array fields are refused.
constexpr int32_t kScriptSerializationMaxDepth = 7;
