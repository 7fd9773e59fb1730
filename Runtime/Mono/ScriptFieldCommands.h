#pragma once

// The commands of the managed-field programs, one family per transfer kind. The
// program builder classifies each field into one value kind and takes the
// kind's command from the table of its transfer kind.

#include "Runtime/Mono/SerializationCommands.h"

class MonoBehaviour;

enum ScriptFieldValueKind : int32_t
{
    kScriptValueNone = -1,
    kScriptValueBool = 0,
    kScriptValueChar,
    kScriptValueSByte,
    kScriptValueByte,
    kScriptValueInt16,
    kScriptValueUInt16,
    kScriptValueInt32,
    kScriptValueUInt32,
    kScriptValueInt64,
    kScriptValueUInt64,
    kScriptValueSingle,
    kScriptValueDouble,
    kScriptValueString,
    kScriptValueVector2,
    kScriptValueVector3,
    kScriptValueVector4,
    kScriptValueRect,
    kScriptValueQuaternion,
    kScriptValueMatrix4x4,
    kScriptValueBounds,
    kScriptValueColor,
    kScriptValueColor32,
    kScriptValueLayerMask,
    kScriptValueAnimationCurve,
    kScriptValueGradient,
    kScriptValueRectOffset,
    kScriptValueObjectReference,
    kScriptValueGUIStyle,
    kScriptValueKindCount
};

// Object references and styles (textures, font) are the value kinds that hold references.
inline bool ScriptValueKindHoldsReferences(ScriptFieldValueKind kind)
{
    return kind == kScriptValueObjectReference || kind == kScriptValueGUIStyle;
}

// Lets a managed GUIStyle refresh what it derives from its native style
// ("InternalOnAfterDeserialize" of its class or a base, when there is one).
void InvokeGUIStyleAfterDeserialize(ScriptingObjectPtr style);

struct FieldCommandExecutors
{
    // Single fields and array elements by value kind (null: the kind moves nothing).
    ScriptTransferFunction field[kScriptValueKindCount];
    ScriptTransferFunction arrayElement[kScriptValueKindCount];
    // The wrapper of array and list fields, which runs the element command.
    ScriptTransferFunction arrayField;
    ScriptTransferFunction nestedClassField;
    // The element command of arrays and lists of nested classes.
    ScriptTransferFunction nestedClassArray;
    ScriptTransferFunction callback;
    // The kinds whose stream holds plain fields as their bytes: the command that
    // moves a run of them at once (null for the others).
    ScriptTransferFunction plainBlock;
    // Array fields (not lists) whose elements are stored as their bytes, 4-byte
    // multiples with nothing after: the command that reads one straight into the
    // field's array, the element size in the closure's blockSize (null for the
    // kinds that read otherwise).
    ScriptTransferFunction plainArrayField;
};

template <class TransferFunction> const FieldCommandExecutors& GetFieldCommandExecutors();

// The object a reference names, as a wrapper of the declared class or null (also
// for objects of an unrelated class).
ScriptingObjectPtr InstanceIDToScriptObject(int32_t instanceID, ScriptingClassPtr klass, uint32_t options);
int32_t ScriptObjectToInstanceID(ScriptingObjectPtr wrapper);

// ---- References to behaviours read later ----
// A reference read into a behaviour may name a script component of the same
// load that is stored after it: that object exists, but its managed instance is
// made only when it is read. The reference waits, and is filled in once the
// load's objects are all read: by the reading behaviour's load-time check, which
// runs before anything of the load awakes, or at the latest by its awake.

// Marks the behaviour whose fields the calling thread reads for as long as it lives.
class ScriptReadingBehaviourScope
{
public:
    explicit ScriptReadingBehaviourScope(MonoBehaviour& behaviour);
    ~ScriptReadingBehaviourScope();
    ScriptReadingBehaviourScope(const ScriptReadingBehaviourScope&) = delete;
    ScriptReadingBehaviourScope& operator=(const ScriptReadingBehaviourScope&) = delete;

private:
    MonoBehaviour* m_Previous;
};
// Fills the behaviour's waiting references whose objects now have their
// instance (of the field's class), and forgets them all.
void ResolveWaitingScriptReferences(MonoBehaviour& behaviour);
// Forgets them unfilled (the behaviour or its instance goes).
void DropWaitingScriptReferences(MonoBehaviour& behaviour);

// A reference's stored element of a reference array.
struct ScriptPPtrElement
{
    int32_t instanceID = 0;
};
