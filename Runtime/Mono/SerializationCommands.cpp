/*
 * Turns the serialized fields of a managed class into a flat list of commands and runs that list
 * against an instance. BuildProgram walks the base classes and fields, picks an executor for a
 * field by its value kind, and lays the commands of a nested class directly behind the block
 * command that owns them. A script's programs are built on first use, published atomically in its
 * MonoScriptCache and looked up by the key of the transfer kind; when none is found,
 * TransferScriptFields builds one for that call. Behaviours reach this through the serializer that
 * InstallScriptFieldSerializer sets.
 */
#include "Runtime/Mono/SerializationCommands.h"

#include "External/ManagedRuntime/Runtime.h"
#include "Runtime/Core/Callbacks/EngineModules.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Threads/ThreadUtility.h"
#include "Runtime/Mono/CoreScriptingClasses.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/MonoScriptCache.h"
#include "Runtime/Mono/ScriptFieldCommands.h"
#include "Runtime/Mono/ScriptingApi.h"
#include "Runtime/Serialize/TransferFunctions.h"

#include <cstring>
#include <mutex>
#include <set>
#include <string>
#include <type_traits>

// ---- Programs ------------------------------------------------------------------------

SerializationCommand& SerializationCommandList::Append()
{
    // Capacity goes 1, 2, 4, 8 and so on. Growing moves the commands, so a reference returned by
    // an earlier Append must not be used after the next one.
    if (commands.size() == commands.capacity())
        commands.reserve(commands.capacity() == 0 ? 1 : commands.capacity() * 2);
    commands.emplace_back();
    // A new command ends the run of plain fields being merged. EmitPlainField sets the index again
    // after its own Append.
    openBlock = -1;
    return commands.back();
}

// Reads what the executors need to reach a field without asking the runtime again. The type name
// starts as the plain class name, or null without a class; builders replace it where the stored
// name differs.
ManagedFieldInfo GetManagedFieldInfo(ScriptingFieldPtr field)
{
    ManagedFieldInfo accessor;
    accessor.field = field;
    accessor.name = ScriptingFieldGetName(field);
    accessor.typeClass = ScriptingClassFromType(ScriptingFieldGetType(field));
    accessor.typeKind = ScriptingTypeGetKind(ScriptingFieldGetType(field));
    accessor.offset = ScriptingFieldGetOffset(field);
    accessor.typeName = accessor.typeClass != nullptr ? ScriptingClassGetName(accessor.typeClass) : nullptr;
    return accessor;
}

namespace
{
// ---- Field descriptions ----------------------------------------------------------------

struct FieldBuildContext
{
    ScriptingFieldPtr field = nullptr;
    // The class being walked, which for an inherited field is the base class and not the class the
    // build began with.
    ScriptingClassPtr declaringClass = nullptr;
    ScriptingClassPtr typeClass = nullptr;
    int32_t kind = 0;
    uint32_t attributes = 0;
    const char* name = nullptr;
    // Set afresh by CheckManagedFieldSerializable. Classification adds its bits to the closure's
    // copy, so these stay as the check left them.
    uint32_t metaFlags = 0;
    // 0 for fields of the class the build began with and of its bases, one more for each nested
    // class or array element class entered.
    int32_t depth = 0;
    // The field that led into the nested class this field belongs to; none at depth 0.
    const FieldBuildContext* parentContext = nullptr;
    // Filled only for an array or list field, in the copy that AddArrayFieldCommand makes.
    ScriptingClassPtr elementClass = nullptr;
};

// What every step of one program build shares: the core classes, the program's
// key and the class the build began with.
struct ScriptProgramBuilder
{
    // Borrowed for the length of the build, not owned.
    const CoreScriptingClasses* core;
    // Its referencesOnly flag makes the builder leave out fields and blocks that cannot hold an
    // object reference.
    TransferKindKey key;
    ScriptingClassPtr rootClass;
};

// Arrays and generic lists share one path through the builder; only the plain array shortcut tells
// them apart later.
bool IsSerializedArrayField(ScriptingClassPtr klass)
{
    return klass != nullptr && (klass->isArray || ScriptingClassIsGenericList(klass));
}

// Expects a class that IsSerializedArrayField accepted. An array knows its element class; a list
// is asked through its backing array, so List<int> leads to an items field of type int[] and from
// there to int. Null when the list has no such field or the field's type has no class.
ScriptingClassPtr ArrayOrListElementClass(ScriptingClassPtr klass)
{
    if (klass->isArray)
        return klass->elementClass;
    ScriptingFieldPtr items = ScriptingGenericListItemsField(klass);
    if (items == nullptr)
        return nullptr;
    ScriptingClassPtr itemsClass = ScriptingClassFromType(ScriptingFieldGetType(items));
    return itemsClass != nullptr ? itemsClass->elementClass : nullptr;
}

// Gives "Game::Enemy.target" for a class in a namespace and "Enemy.target" for one without.
std::string FormatManagedFieldPath(const FieldBuildContext& info)
{
    const char* nameSpace = ScriptingClassGetNamespace(info.declaringClass);
    if (nameSpace != nullptr && nameSpace[0] != '\0')
        return Format("%s::%s.%s", nameSpace, ScriptingClassGetName(info.declaringClass), info.name);
    return Format("%s.%s", ScriptingClassGetName(info.declaringClass), info.name);
}

void LogDepthWarning(const FieldBuildContext& refused)
{
    std::string hierarchy;
    // The numbers are depths, counted down while the chain is followed outwards. The refused field
    // sits one level past the limit, and a chain that reaches the class the build began with ends
    // at 0.
    int32_t number = kScriptSerializationMaxDepth + 1;
    for (const FieldBuildContext* info = &refused; info != nullptr; info = info->parentContext)
        hierarchy += Format("%i: %s\n", number--, FormatManagedFieldPath(*info).c_str());
    int32_t context = 0;
    // The script is looked up on the main thread only; a build on another thread logs the same
    // text with 0 as its context.
    if (CurrentThreadIsMainThread())
    {
        if (MonoManager* manager = GetMonoManagerPtr())
        {
            if (MonoScript* script = manager->FindScriptForClass(refused.declaringClass))
                context = script->GetInstanceID();
        }
    }
    WarningString(Format("Serialization depth limit %i exceeded at '%s'. There may be an object composition cycle "
                         "in one or more of your serialized classes.\n\nSerialization hierarchy:\n%s",
                         kScriptSerializationMaxDepth, FormatManagedFieldPath(refused).c_str(), hierarchy.c_str()),
                  context);
}

// Whether the field takes part at all; sets its metaflags.
bool CheckManagedFieldSerializable(FieldBuildContext& info, const ScriptProgramBuilder& builderContext,
                             SerializationCommandList& program)
{
    info.metaFlags = 0x800;
    // These attributes rule a field out whatever else it carries, so a static or readonly field
    // stays out even when marked with the serialize attribute.
    if ((info.attributes & (ri2var::kFieldStatic | ri2var::kFieldInitOnly | ri2var::kFieldNotSerialized)) != 0)
        return false;
    // Tools may run without a script manager; the delegate class is then fetched by name from the
    // class library.
    const CommonScriptingClasses* common =
        GetMonoManagerPtr() != nullptr ? &GetMonoManagerPtr()->GetCommonClasses() : nullptr;
    if (info.kind == ri2var::kTypeKindClass)
    {
        ScriptingClassPtr delegate = common != nullptr ? common->multicastDelegate : nullptr;
        if (delegate == nullptr)
            delegate = ScriptingClassFromName(ScriptingGetCorlibImage(), "System", "MulticastDelegate");
        if (delegate != nullptr && ScriptingClassInheritsFrom(info.typeClass, delegate))
            return false;
        // A class that holds a field of its own type would nest without end: with class Node {
        // Node next; } the field next is left out. Classes derived from the engine's object are
        // exempt, since they are stored as references and not as nested blocks. Longer cycles,
        // such as A holding B holding A, or a list of Node inside Node, pass here and are ended by
        // the depth limit below.
        if (info.typeClass == info.declaringClass &&
            !(builderContext.core->object != nullptr &&
              ScriptingClassInheritsFrom(info.typeClass, builderContext.core->object)))
            return false;
    }
    // Only classes and arrays or lists are cut off. A struct cannot contain itself by value, so
    // nesting through structs alone ends by itself, and numbers and strings at this depth are
    // still stored.
    if (info.depth > kScriptSerializationMaxDepth &&
        (info.kind == ri2var::kTypeKindClass || IsSerializedArrayField(info.typeClass)))
    {
        // One warning is enough for a program: a cycle can hit the limit on many branches. The
        // flag travels through nested programs and from one program of a table to the next.
        if (!program.depthWarningGiven)
        {
            LogDepthWarning(info);
            program.depthWarningGiven = true;
        }
        return false;
    }
    if (strchr(info.name, '.') != nullptr)
        return false;
    // The low three bits hold one access value, not separate flags, so they are compared as a
    // whole. From here on a field that is not public needs an attribute, on its declaring class or
    // on itself.
    if ((info.attributes & 0x7) == ri2var::kFieldPublic)
        return true;
    if (builderContext.core->serializePrivateVariables != nullptr &&
        ScriptingClassHasAttribute(info.declaringClass, builderContext.core->serializePrivateVariables))
        return true;
    return builderContext.core->serializeField != nullptr &&
           ScriptingFieldHasAttribute(info.field, builderContext.core->serializeField);
}

// Decides whether a class may be stored inline as a nested block. It must be marked serializable
// and be concrete: abstract classes, interfaces and open generic definitions have no instance that
// could be filled.
bool IsSerializableNestedClass(ScriptingClassPtr klass)
{
    if (klass == nullptr || (ScriptingClassGetFlags(klass) & ri2var::kTypeSerializable) == 0 ||
        ScriptingClassIsAbstract(klass) || ScriptingClassIsInterface(klass) || ScriptingClassIsGenericDefinition(klass))
        return false;
    ScriptingImagePtr image = ScriptingClassGetImage(klass);
    // Class library types are refused although some, DateTime for one, carry the serializable
    // mark.
    if (image == nullptr || image == ScriptingGetCorlibImage())
        return false;
    // Without a script manager (tools) every assembly but the class library counts.
    // The engine's own serializable classes (the event family) count everywhere.
    MonoManager* manager = GetMonoManagerPtr();
    // The index 0xFFFFFFFF stands for an image the manager does not list. With no assemblies
    // listed yet, any image that got this far counts.
    if (manager == nullptr || manager->GetAssemblyCount() == 0 || manager->GetAssemblyIndex(image) != 0xFFFFFFFFu)
        return true;
    return image == ScriptingGetImageByFileName("RovedEngine.dll");
}

// ---- Classification ----------------------------------------------------------------------

// The value kind of a field (or element) class, in the selector's order of tests.
ScriptFieldValueKind ClassifyScriptValue(ScriptingClassPtr klass, int32_t kind, const FieldBuildContext& info,
                                         const CoreScriptingClasses& core, uint32_t& metaFlags)
{
    // Primitive kinds are settled by the kind alone, before the class is looked at, so klass may
    // be null for them. Bool and char also add a bit to the caller's meta flags.
    switch (kind)
    {
    case ri2var::kTypeKindBoolean:
        metaFlags |= 0x100;
        return kScriptValueBool;
    case ri2var::kTypeKindChar:
        metaFlags |= 0x2000000;
        return kScriptValueChar;
    case ri2var::kTypeKindSByte:
        return kScriptValueSByte;
    case ri2var::kTypeKindByte:
        return kScriptValueByte;
    case ri2var::kTypeKindInt16:
        return kScriptValueInt16;
    case ri2var::kTypeKindUInt16:
        return kScriptValueUInt16;
    case ri2var::kTypeKindInt32:
        return kScriptValueInt32;
    case ri2var::kTypeKindUInt32:
        return kScriptValueUInt32;
    case ri2var::kTypeKindInt64:
        return kScriptValueInt64;
    case ri2var::kTypeKindUInt64:
        return kScriptValueUInt64;
    case ri2var::kTypeKindSingle:
        return kScriptValueSingle;
    case ri2var::kTypeKindDouble:
        return kScriptValueDouble;
    case ri2var::kTypeKindString:
        return kScriptValueString;
    default:
        break;
    }
    if (klass == nullptr)
        return kScriptValueNone;
    // Matched by class identity, so a user's own struct named Vector3 is not taken for the
    // engine's and goes on to the nested class path.
    const std::pair<ScriptingClassPtr, ScriptFieldValueKind> valueStructs[] = {
        {core.vector3, kScriptValueVector3},       {core.vector2, kScriptValueVector2},
        {core.vector4, kScriptValueVector4},       {core.rect, kScriptValueRect},
        {core.quaternion, kScriptValueQuaternion}, {core.matrix4x4, kScriptValueMatrix4x4},
        {core.bounds, kScriptValueBounds},         {core.color, kScriptValueColor},
        {core.color32, kScriptValueColor32},       {core.layerMask, kScriptValueLayerMask}};
    for (const auto& [valueClass, valueKind] : valueStructs)
    {
        if (valueClass != nullptr && klass == valueClass)
            return valueKind;
    }
    if (ScriptingClassIsEnum(klass))
    {
        // An enum is stored as its underlying integer, and just two widths are accepted: an enum
        // over int moves as Int32 and one over byte as Byte. An enum over long is reported and
        // gets no value kind.
        ScriptingClassPtr underlying = klass->enumUnderlyingClass;
        const int32_t underlyingKind = underlying != nullptr ? underlying->byvalType.kind : 0;
        if (underlyingKind == ri2var::kTypeKindInt32)
            return kScriptValueInt32;
        if (underlyingKind == ri2var::kTypeKindByte)
            return kScriptValueByte;
        ErrorString(Format("Unsupported enum type '%s' used for field '%s' in class '%s'",
                           ri2var::ClassGetFullName(klass).c_str(), info.name,
                           ScriptingClassGetName(info.declaringClass)));
        return kScriptValueNone;
    }
    if (core.animationCurve != nullptr && klass == core.animationCurve)
        return kScriptValueAnimationCurve;
    if (core.gradient != nullptr && klass == core.gradient)
        return kScriptValueGradient;
    if (core.rectOffset != nullptr && klass == core.rectOffset)
        return kScriptValueRectOffset;
    if (IIMGUI* imgui = GetIIMGUI(); imgui != nullptr && klass == imgui->GetGUIStyleClass())
        return kScriptValueGUIStyle;
    // Tested by inheritance, so a field of a user's behaviour class also becomes a reference. This
    // has to be settled before callers try the nested class path, which they do only when no value
    // kind was found.
    if (kind == ri2var::kTypeKindClass && core.object != nullptr && ScriptingClassInheritsFrom(klass, core.object))
        return kScriptValueObjectReference;
    // None does not yet mean the field is dropped: the callers go on to ask whether the class can
    // be nested.
    return kScriptValueNone;
}

// "PPtr<$Name>" of a class, kept for the life of the process (type trees keep the
// pointer). Any class name fits: the names are not composed in fixed buffers.
const char* ScriptPPtrTypeName(ScriptingClassPtr klass)
{
    // Builds may run on several threads at once, so the shared set is guarded.
    static std::mutex mutex;
    static std::set<std::string>* names = new std::set<std::string>();
    std::string name = std::string("PPtr<$") + ScriptingClassGetName(klass) + ">";
    std::lock_guard<std::mutex> lock(mutex);
    // A set does not move its strings when it grows, so the pointer stays good after later
    // inserts. For a name already present insert returns the existing string, and classes with
    // equal short names share it.
    return names->insert(std::move(name)).first->c_str();
}

// Object references are the one kind stored under a composed name. For an array or list the class
// passed in is the element's.
const char* SerializedTypeName(ScriptFieldValueKind kind, ScriptingClassPtr klass)
{
    if (kind == kScriptValueObjectReference)
        return ScriptPPtrTypeName(klass);
    return ScriptingClassGetName(klass);
}

// ---- Builder -----------------------------------------------------------------------------

template <class K>
void BuildProgram(const ScriptProgramBuilder& builderContext, ScriptingClassPtr klass, int32_t depth,
                  SerializationCommandList& program, bool isBaseWalk, const FieldBuildContext* parentContext);

// Fills the closure's field description first, then the parts the build decides. The select class
// and kind start as the field's own type; the array path overwrites them with those of the
// element.
void FillClosure(const FieldBuildContext& info, ScriptTransferClosure& closure)
{
    static_cast<ManagedFieldInfo&>(closure) = GetManagedFieldInfo(info.field);
    closure.metaFlags = info.metaFlags;
    closure.selectClass = info.typeClass;
    closure.selectKind = info.kind;
}

// Builds klass as a nested block into a temporary program and appends the block
// command and its sub-commands.
template <class K>
void EmitNestedBlock(const ScriptProgramBuilder& builderContext, ScriptingClassPtr klass, int32_t depth,
                     const FieldBuildContext& info, ScriptTransferFunction function, ScriptTransferClosure closure,
                     SerializationCommandList& program)
{
    // A separate program lets the size be known before the block command is written. It also keeps
    // the nested held-object offsets out of the outer program: they count from the nested
    // instance, and prefetching with them from the outer one would read the wrong place. Only the
    // commands are copied over.
    SerializationCommandList nested;
    nested.depthWarningGiven = program.depthWarningGiven;
    // Passing info as the parent links the nested fields to this one for the depth warning's
    // hierarchy.
    BuildProgram<K>(builderContext, klass, depth, nested, false, &info);
    // A references-only program drops a block with nothing inside. Other kinds keep the empty
    // block, with a count of 0.
    if (!(builderContext.key.referencesOnly && nested.Size() == 0))
    {
        // The count covers commands at all levels below, because deeper blocks are already
        // flattened into nested. With one command per field, a class holding an int and a struct
        // of two strings gives 1 + 1 + 2 = 4: the int, the inner block and its two strings.
        closure.subCommandCount = int32_t(nested.Size());
        // The command is completed before the loop below appends more, as those appends may move
        // it.
        SerializationCommand& command = program.Append();
        command.function = function;
        command.closure = closure;
        for (const SerializationCommand& sub : nested.commands)
            program.Append() = sub;
    }
    // Handed back so that a warning given inside the block silences later ones in the outer
    // program.
    program.depthWarningGiven |= nested.depthWarningGiven;
}

int32_t PlainFieldSize(ScriptFieldValueKind kind);

// The command of a single field of the kind K, or null when the field's type moves
// nothing; the field's value kind comes back (it may add meta flags to the
// closure), and whether it can hold object references.
template <class K>
ScriptTransferFunction SelectFieldCommand(const ScriptProgramBuilder& builderContext, const FieldBuildContext& info,
                                                ScriptTransferClosure& closure, ScriptFieldValueKind& valueKind,
                                                bool& hasReferences)
{
    // May add bits to closure.metaFlags, so the closure must be filled before this and copied into
    // a command only afterwards.
    valueKind =
        ClassifyScriptValue(closure.selectClass, closure.selectKind, info, *builderContext.core, closure.metaFlags);
    hasReferences = valueKind != kScriptValueNone && ScriptValueKindHoldsReferences(valueKind);
    // A null result has two meanings, told apart by valueKind: None means the type is not a known
    // value, while any other kind means this transfer has no executor for it.
    return valueKind != kScriptValueNone ? GetFieldCommandExecutors<K>().field[valueKind] : nullptr;
}

// The same for the elements of an array or list field (the closure's command
// class is the element class).
template <class K>
ScriptTransferFunction SelectArrayElementCommand(const ScriptProgramBuilder& builderContext,
                                                       const FieldBuildContext& info, ScriptTransferClosure& closure,
                                                       ScriptFieldValueKind& valueKind, bool& hasReferences)
{
    // The select class and kind must already be the element's. The result is looked up in the
    // arrayElement column and is called through the array command, not by the run loop.
    valueKind =
        ClassifyScriptValue(closure.selectClass, closure.selectKind, info, *builderContext.core, closure.metaFlags);
    hasReferences = valueKind != kScriptValueNone && ScriptValueKindHoldsReferences(valueKind);
    return valueKind != kScriptValueNone ? GetFieldCommandExecutors<K>().arrayElement[valueKind] : nullptr;
}

// An array or list of a serializable nested class: the wrapper command with the
// element class's commands after it.
template <class K>
void AddNestedArrayCommand(const ScriptProgramBuilder& builderContext, const FieldBuildContext& info,
                                 ScriptTransferClosure closure, SerializationCommandList& program)
{
    // The caller has already raised info.depth by one for the elements, so it is passed on
    // unchanged.
    ScriptingClassPtr element = info.elementClass;
    if (!IsSerializableNestedClass(element))
        return;
    const FieldCommandExecutors& table = GetFieldCommandExecutors<K>();
    // Two functions are involved: arrayField becomes the block command's own function, and
    // nestedClassArray is stored beside it as the command for the elements.
    closure.elementCommand = table.nestedClassArray;
    closure.elementClassName = ScriptingClassGetName(element);
    // EmitNestedBlock may add nothing for a references-only program. The size tells whether a
    // command exists, and only then is the field's offset listed for prefetching.
    const size_t before = program.Size();
    EmitNestedBlock<K>(builderContext, element, info.depth, info, table.arrayField, closure, program);
    if (program.Size() != before)
        program.heldObjectOffsets.push_back(closure.offset);
}

template <class K>
void AddArrayFieldCommand(const ScriptProgramBuilder& builderContext, const FieldBuildContext& fieldInfo,
                                 SerializationCommandList& program)
{
    const FieldCommandExecutors& table = GetFieldCommandExecutors<K>();
    ScriptingClassPtr element = ArrayOrListElementClass(fieldInfo.typeClass);
    if (element == nullptr)
        return;
    FieldBuildContext info = fieldInfo;
    info.elementClass = element;
    // Elements count as one level deeper. The change is made on a copy, leaving the caller's view
    // of the field as it was.
    info.depth += 1;
    ScriptTransferClosure closure;
    FillClosure(info, closure);
    closure.selectClass = element;
    closure.selectKind = element->byvalType.kind;
    ScriptFieldValueKind valueKind = kScriptValueNone;
    bool hasReferences = false;
    closure.elementCommand =
        SelectArrayElementCommand<K>(builderContext, info, closure, valueKind, hasReferences);
    if (valueKind != kScriptValueNone)
    {
        // An int[] ends here in a references-only program, while an array of engine objects goes
        // on.
        if (builderContext.key.referencesOnly && !hasReferences)
            return;
        closure.typeName = SerializedTypeName(valueKind, element);
        if (closure.elementCommand == nullptr)
            return;
        SerializationCommand& command = program.Append();
        command.function = table.arrayField;
        // The shortcut is for true arrays, whose elements lie inside the object the field points
        // to; a list keeps them in a further array. The test for a size above 0 is needed because
        // 0 also divides by 4: without it a string array would be moved as raw bytes.
        if (table.plainArrayField != nullptr && fieldInfo.typeClass->isArray && PlainFieldSize(valueKind) % 4 == 0 &&
            PlainFieldSize(valueKind) > 0)
        {
            command.function = table.plainArrayField;
            closure.blockSize = PlainFieldSize(valueKind);
        }
        // Copied last, so that the command also gets the type name and the block size set above.
        command.closure = closure;
        program.heldObjectOffsets.push_back(closure.offset);
        return;
    }
    // Arrays of arrays, of lists and of other generic instances are not serialized.
    if ((closure.selectKind == ri2var::kTypeKindValueType || closure.selectKind == ri2var::kTypeKindClass) &&
        !IsSerializedArrayField(element))
        AddNestedArrayCommand<K>(builderContext, info, closure, program);
}

// Bytes of a field kind whose stored form is its managed bytes with nothing
// between or after (0 for the others).
int32_t PlainFieldSize(ScriptFieldValueKind kind)
{
    switch (kind)
    {
    case kScriptValueInt32:
    case kScriptValueUInt32:
    case kScriptValueSingle:
    case kScriptValueColor32:
    case kScriptValueLayerMask:
        return 4;
    case kScriptValueInt64:
    case kScriptValueUInt64:
    case kScriptValueDouble:
    case kScriptValueVector2:
        return 8;
    case kScriptValueVector3:
        return 12;
    case kScriptValueVector4:
    case kScriptValueRect:
    case kScriptValueQuaternion:
    case kScriptValueColor:
        return 16;
    // Two vectors of three floats, 2 * 12.
    case kScriptValueBounds:
        return 24;
    // A matrix is stored row by row but held column by column.
    default:
        return 0;
    }
}

// Plain fields that lie back to back in the instance also lie back to back in
// the native-order stream: the binary kinds move a run of them as one block.
bool EmitPlainField(ScriptFieldValueKind kind, const ScriptTransferClosure& closure, ScriptTransferFunction block,
                    SerializationCommandList& program)
{
    // Merges the field into the open block when it begins exactly where the block ends, else
    // starts a new block. False means the kind is not plain and the caller must append a command
    // of its own.
    const int32_t size = PlainFieldSize(kind);
    if (size == 0)
        return false;
    if (program.openBlock >= 0)
    {
        ScriptTransferClosure& open = program.commands[size_t(program.openBlock)].closure;
        // Take an int at offset 24, a Vector3 at 28 and a float at 40: 24 + 4 = 28 and 28 + 12 =
        // 40, so all three become one block of 20 bytes at 24. After an int at 24, a long at 32
        // does not join, since 28 is not 32; the gap must not reach the stream.
        if (open.offset + open.blockSize == closure.offset)
        {
            open.blockSize += size;
            return true;
        }
    }
    SerializationCommand& command = program.Append();
    command.function = block;
    // The block keeps the closure of its first field. Fields merged later leave no name or type
    // behind, which is why only a transfer kind that supplies a plain block executor comes this
    // way.
    command.closure = closure;
    command.closure.blockSize = size;
    // Must follow Append, which clears it. An index is kept because a pointer would not survive
    // growth of the list.
    program.openBlock = int32_t(program.commands.size() - 1);
    return true;
}

template <class K>
void AddFieldCommand(const ScriptProgramBuilder& builderContext, const FieldBuildContext& info,
                            SerializationCommandList& program)
{
    // Arrays and lists are split off first, known values come next and nested classes last. The
    // order matters: classification does not recognise an array class, and the nested test would
    // not see that a class is a known value.
    if (IsSerializedArrayField(info.typeClass))
    {
        AddArrayFieldCommand<K>(builderContext, info, program);
        return;
    }
    const FieldCommandExecutors& table = GetFieldCommandExecutors<K>();
    ScriptTransferClosure closure;
    FillClosure(info, closure);
    ScriptFieldValueKind valueKind = kScriptValueNone;
    bool hasReferences = false;
    ScriptTransferFunction command =
        SelectFieldCommand<K>(builderContext, info, closure, valueKind, hasReferences);
    if (valueKind != kScriptValueNone)
    {
        // Checked before the plain block path, so plain data never enters a references-only
        // program.
        if (builderContext.key.referencesOnly && !hasReferences)
            return;
        if (command == nullptr)
            return;
        // When this succeeds the field is covered by a block and needs no type name.
        if (table.plainBlock != nullptr && EmitPlainField(valueKind, closure, table.plainBlock, program))
            return;
        closure.typeName = SerializedTypeName(valueKind, info.typeClass);
        SerializationCommand& appended = program.Append();
        appended.function = command;
        appended.closure = closure;
        // A read compares the string held now with the stored text, so its offset is listed for
        // prefetching.
        if (valueKind == kScriptValueString)
            program.heldObjectOffsets.push_back(closure.offset);
        return;
    }
    // Reached only without a value kind. A class that cannot be nested either simply gets no
    // command.
    if ((info.kind == ri2var::kTypeKindValueType || info.kind == ri2var::kTypeKindClass) &&
        IsSerializableNestedClass(info.typeClass))
        EmitNestedBlock<K>(builderContext, info.typeClass, info.depth + 1, info, table.nestedClassField, closure,
                           program);
}

// Fills the build-time view of one field of klass and answers whether it is
// serialized.
bool InitScriptFieldInfo(FieldBuildContext& info, const FieldBuildContext* parentContext, ScriptingFieldPtr field,
                         ScriptingClassPtr klass, int32_t depth, const ScriptProgramBuilder& builderContext,
                         SerializationCommandList& program)
{
    info.field = field;
    info.declaringClass = klass;
    info.kind = ScriptingTypeGetKind(ScriptingFieldGetType(field));
    info.typeClass = ScriptingClassFromType(ScriptingFieldGetType(field));
    info.attributes = ScriptingFieldGetFlags(field);
    info.name = ScriptingFieldGetName(field);
    info.depth = depth;
    info.parentContext = parentContext;
    // The check reads the members filled in above, so it has to come last. A type without a class
    // is refused before the check can use it.
    return info.typeClass != nullptr && CheckManagedFieldSerializable(info, builderContext, program);
}

template <class K>
void AddSerializationCallbackCommand(const ScriptProgramBuilder& builderContext, ScriptingClassPtr klass,
                                     SerializationCommandList& program, bool isBefore)
{
    // Most classes do not implement the callback interface and get no command.
    ScriptingClassPtr receiver = builderContext.core->iSerializationCallbackReceiver;
    if (receiver == nullptr || !ScriptingClassIsSubclassOf(klass, receiver))
        return;
    ScriptingMethodPtr interfaceMethod = isBefore
                                             ? builderContext.core->iSerializationCallbackReceiverOnBeforeSerialize
                                             : builderContext.core->iSerializationCallbackReceiverOnAfterDeserialize;
    if (interfaceMethod == nullptr)
        return;
    // The class is initialised before its virtual methods are resolved. The lookup starts from the
    // most derived class, so an override there wins over the base's method.
    ri2var::InitializeClass(klass);
    ScriptingMethodPtr method = ri2var::ClassResolveVirtual(klass, interfaceMethod);
    // Getting the interface's own method back means that no class supplied a body to call.
    if (method == nullptr || method == interfaceMethod)
        return;
    SerializationCommand& command = program.Append();
    command.function = GetFieldCommandExecutors<K>().callback;
    command.closure.method = method;
    // Exactly one of the two flags is set; the executor is the same for both callbacks and has to
    // tell them apart by these.
    command.closure.isBefore = isBefore ? 1 : 0;
    command.closure.isAfter = isBefore ? 0 : 1;
}

template <class K>
void BuildProgram(const ScriptProgramBuilder& builderContext, ScriptingClassPtr klass, int32_t depth,
                  SerializationCommandList& program, bool isBaseWalk, const FieldBuildContext* parentContext)
{
    // The order is the callback before, the bases from the topmost down, the class's own fields,
    // then the callback after. For Boss deriving from Enemy deriving from MonoBehaviour, Enemy's
    // fields precede Boss's. Writers and readers both depend on this order, as binary data carries
    // no names to match by.
    const CoreScriptingClasses& core = *builderContext.core;
    // A base walk adds no callbacks. The outer call has resolved them for the whole object, and
    // adding them again would call them once per base class.
    if (!isBaseWalk)
        AddSerializationCallbackCommand<K>(builderContext, klass, program, true);
    ScriptingClassPtr base = ScriptingClassGetParent(klass);
    // The walk stops below the engine's own base classes, whose fields are not script fields. Base
    // fields share the depth of the derived class, as inheritance is not nesting.
    if (base != nullptr && base != core.monoBehaviour && base != core.scriptableObject && base != core.object)
        BuildProgram<K>(builderContext, base, depth, program, true, nullptr);
    std::vector<ScriptingFieldPtr> fields;
    ScriptingClassGetFields(klass, fields);
    for (ScriptingFieldPtr field : fields)
    {
        FieldBuildContext info;
        // Fields that are refused leave no trace in the program.
        if (InitScriptFieldInfo(info, parentContext, field, klass, depth, builderContext, program))
            AddFieldCommand<K>(builderContext, info, program);
    }
    if (!isBaseWalk)
        AddSerializationCallbackCommand<K>(builderContext, klass, program, false);
}

// ---- Program sets ----------------------------------------------------------------------

template <class K> void BuildIntoSet(SerializationCommandTable& set, ScriptingClassPtr klass, bool& warningGiven)
{
    // Programs and keys are parallel arrays, so both entries are filled at the same index before
    // the count goes up.
    SerializationCommandList& program = set.programs[set.count];
    set.keys[set.count] = ScriptTransferKindOf<K>::kKey;
    // Carries the flag in and, below, out again: the same cycle is met by each transfer kind but
    // is reported once for the table.
    program.depthWarningGiven = warningGiven;
    BuildSerializationCommandList<K>(klass, program);
    warningGiven |= program.depthWarningGiven;
    ++set.count;
}

} // namespace

template <class K> void BuildSerializationCommandList(ScriptingClassPtr klass, SerializationCommandList& program)
{
    const ScriptProgramBuilder builderContext{&GetCoreScriptingClasses(), ScriptTransferKindOf<K>::kKey, klass};
    // The class is initialised before the walk asks for its fields and their offsets.
    ri2var::InitializeClass(klass);
    BuildProgram<K>(builderContext, klass, 0, program, false, nullptr);
}

// The template body is visible in this source file alone, so each transfer kind used elsewhere
// needs a line here. A new kind needs one in the TransferScriptFields list as well.
template void BuildSerializationCommandList<BinaryWriteTransfer>(ScriptingClassPtr, SerializationCommandList&);
template void BuildSerializationCommandList<BinaryReadTransfer>(ScriptingClassPtr, SerializationCommandList&);
template void BuildSerializationCommandList<SwappedBinaryReadTransfer>(ScriptingClassPtr, SerializationCommandList&);
template void BuildSerializationCommandList<ConvertingReadTransfer>(ScriptingClassPtr, SerializationCommandList&);
template void BuildSerializationCommandList<TypeTreeTransfer>(ScriptingClassPtr, SerializationCommandList&);
template void BuildSerializationCommandList<PPtrRemapTransfer>(ScriptingClassPtr, SerializationCommandList&);

// Builds the programs in the order in which FindSerializationCommands later scans them, so the
// binary read is found first. The caller owns the result and releases it with
// FreeSerializationCommandTable.
SerializationCommandTable* BuildSerializationCommandTable(ScriptingClassPtr klass, bool& depthWarningGiven)
{
    auto* set = new SerializationCommandTable();
    BuildIntoSet<BinaryReadTransfer>(*set, klass, depthWarningGiven);
    BuildIntoSet<BinaryWriteTransfer>(*set, klass, depthWarningGiven);
    BuildIntoSet<TypeTreeTransfer>(*set, klass, depthWarningGiven);
    BuildIntoSet<PPtrRemapTransfer>(*set, klass, depthWarningGiven);
    BuildIntoSet<ConvertingReadTransfer>(*set, klass, depthWarningGiven);
    return set;
}

// Program pointers obtained from this table become invalid with it, so no transfer may still be
// running one. Null is accepted.
void FreeSerializationCommandTable(SerializationCommandTable* set)
{
    delete set;
}

const SerializationCommandList* GetSerializationCommands(MonoScriptCache* cache, TransferKindKey key)
{
    if (cache == nullptr || cache->scriptClass == nullptr)
        return nullptr;
    // Acquire pairs with the release half of the exchange below: a thread that sees the pointer
    // also sees the finished programs behind it.
    SerializationCommandTable* set = cache->serializationCommands.load(std::memory_order_acquire);
    if (set == nullptr)
    {
        // The build runs without a lock, so two threads may both do it; the exchange decides whose
        // table stays.
        bool warningGiven = false;
        SerializationCommandTable* built = BuildSerializationCommandTable(cache->scriptClass, warningGiven);
        SerializationCommandTable* expected = nullptr;
        if (cache->serializationCommands.compare_exchange_strong(expected, built, std::memory_order_acq_rel))
            set = built;
        else
        {
            // The other thread was first. The failed exchange has put its table into expected, and
            // this one was never visible to anybody, so it can be deleted at once.
            FreeSerializationCommandTable(built);
            set = expected;
        }
    }
    return FindSerializationCommands(*set, key);
}

// A scan is enough for so few entries. Null tells the caller that the table has no program for
// this kind.
const SerializationCommandList* FindSerializationCommands(const SerializationCommandTable& set, TransferKindKey key)
{
    for (int32_t i = 0; i < set.count; ++i)
    {
        if (set.keys[i] == key)
            return &set.programs[i];
    }
    return nullptr;
}

// ---- Running -------------------------------------------------------------------------------

void RunNestedCommands(const SerializationCommand* begin, const SerializationCommand* end, void* transfer,
                            const ScriptTransferBinding& binding)
{
    // Runs a range of commands in order. Iterator and context live on this stack frame, so a
    // command must not keep pointers to them.
    ScriptTransferIterator iterator{begin, begin, end};
    ScriptTransferContext context;
    // Field by field: a whole-struct copy is one 16-byte load of a flag and a
    // pointer the caller has just stored apart, which cannot be forwarded from
    // those stores and waits until every store before it (the last object's
    // fields, often missing the cache) has reached the cache.
    context.binding.instanceIsObject = binding.instanceIsObject;
    context.binding.instance = binding.instance;
    context.binding.klass = binding.klass;
    context.iterator = &iterator;
    context.transfer = transfer;
    while (iterator.current != iterator.end)
    {
        // Set before the call, so that the command can move it through context.iterator.
        // Sub-commands lie in the same list: for a block at index 3 with a count of 4 they fill 4
        // to 7, and the loop has to go on at 8. Otherwise they would run once more, against the
        // outer instance.
        iterator.next = iterator.current + 1;
        iterator.current->function(iterator.current->closure, context);
        iterator.current = iterator.next;
    }
}

void RunSerializationCommands(const SerializationCommandList& program, void* transfer,
                              const ScriptTransferBinding& binding)
{
    // An empty program gives begin equal to end, and nothing runs.
    const SerializationCommand* begin = program.commands.data();
    RunNestedCommands(begin, begin + program.commands.size(), transfer, binding);
}

namespace
{
// The arrays a read is about to size and fill, and the strings it compares with
// the stored text, are rarely in the cache: ask for their headers now.
void PrefetchHeldObjects(const SerializationCommandList& program, ScriptingObjectPtr instance)
{
    // Covers top-level and inherited fields; offsets inside nested classes are not listed.
    for (const int32_t offset : program.heldObjectOffsets)
    {
        void* held = *reinterpret_cast<void* const*>(reinterpret_cast<const char*>(instance) + offset);
        // Only a hint to the processor: leaving it out changes speed, not results.
        if (held != nullptr)
            __builtin_prefetch(held);
    }
}
} // namespace

template <class K>
void TransferScriptFields(K& transfer, ScriptingObjectPtr instance, ScriptingClassPtr klass,
                          MonoScriptCache* scriptCache)
{
    // Without an instance or a class there is nothing to move, and the transfer is left untouched.
    if (instance == nullptr || klass == nullptr)
        return;
    const ScriptTransferBinding binding{true, instance, klass};
    // The cached program was built from the cache's scriptClass, so klass has to be that class for
    // the offsets to fit the instance.
    if (const SerializationCommandList* program = GetSerializationCommands(scriptCache, ScriptTransferKindOf<K>::kKey))
    {
        // Only the two binary reads fetch ahead; other kinds go straight to the commands.
        if constexpr (std::is_same_v<K, BinaryReadTransfer> || std::is_same_v<K, SwappedBinaryReadTransfer>)
            PrefetchHeldObjects(*program, instance);
        RunSerializationCommands(*program, &transfer, binding);
        return;
    }
    // Taken when there is no cache, or the table lacks this kind. The program lives for this one
    // call, so the whole build is paid again next time.
    SerializationCommandList temporary;
    BuildSerializationCommandList<K>(klass, temporary);
    RunSerializationCommands(temporary, &transfer, binding);
}

// Lets other sources call the template for these kinds; the list matches the one for
// BuildSerializationCommandList.
template void TransferScriptFields(BinaryWriteTransfer&, ScriptingObjectPtr, ScriptingClassPtr, MonoScriptCache*);
template void TransferScriptFields(BinaryReadTransfer&, ScriptingObjectPtr, ScriptingClassPtr, MonoScriptCache*);
template void TransferScriptFields(SwappedBinaryReadTransfer&, ScriptingObjectPtr, ScriptingClassPtr, MonoScriptCache*);
template void TransferScriptFields(ConvertingReadTransfer&, ScriptingObjectPtr, ScriptingClassPtr, MonoScriptCache*);
template void TransferScriptFields(TypeTreeTransfer&, ScriptingObjectPtr, ScriptingClassPtr, MonoScriptCache*);
template void TransferScriptFields(PPtrRemapTransfer&, ScriptingObjectPtr, ScriptingClassPtr, MonoScriptCache*);

// ---- The behaviour's hook ------------------------------------------------------------------

namespace
{
// Sends each kind of transfer of a behaviour to the one Run template. It holds no state, so a
// single instance serves all behaviours.
class ManagedFieldSerializer final : public ScriptFieldTransfers
{
public:
    void Write(BinaryWriteTransfer& transfer, MonoBehaviour& behaviour) override { Run(transfer, behaviour); }
    void Read(BinaryReadTransfer& transfer, MonoBehaviour& behaviour) override { Run(transfer, behaviour); }
    void SwappedRead(SwappedBinaryReadTransfer& transfer, MonoBehaviour& behaviour) override
    {
        Run(transfer, behaviour);
    }
    void ConvertingRead(ConvertingReadTransfer& transfer, MonoBehaviour& behaviour) override
    {
        Run(transfer, behaviour);
    }
    void TypeTree(TypeTreeTransfer& transfer, MonoBehaviour& behaviour) override { Run(transfer, behaviour); }
    void RemapPPtrs(PPtrRemapTransfer& transfer, MonoBehaviour& behaviour) override { Run(transfer, behaviour); }
    void ResolveWaitingReferences(MonoBehaviour& behaviour) override { ResolveWaitingScriptReferences(behaviour); }
    void DropWaitingReferences(MonoBehaviour& behaviour) override { DropWaitingScriptReferences(behaviour); }

private:
    template <class K> static void Run(K& transfer, MonoBehaviour& behaviour)
    {
        // Decided at compile time: the read branch is not even compiled for the kinds that do not
        // read.
        if constexpr (K::kIsReading)
        {
            // A read again replaces what an earlier read left waiting.
            DropWaitingScriptReferences(behaviour);
            // Lives until the end of this block and so spans the whole transfer. It comes after
            // the drop, so that references this read leaves waiting are not thrown away with the
            // old ones.
            ScriptReadingBehaviourScope reading(behaviour);
            TransferScriptFields(transfer, behaviour.GetInstance(), behaviour.GetScriptClass(),
                                 behaviour.GetScriptCache());
        }
        else
            TransferScriptFields(transfer, behaviour.GetInstance(), behaviour.GetScriptClass(),
                                 behaviour.GetScriptCache());
    }
};
} // namespace

void InstallScriptFieldSerializer()
{
    // Static, so the pointer handed over stays valid after the return. A second call passes the
    // same object again.
    static ManagedFieldSerializer serializer;
    SetScriptFieldTransfers(&serializer);
}
