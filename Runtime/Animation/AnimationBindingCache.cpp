#include "Runtime/Animation/AnimationBindingCache.h"

#include "External/ManagedRuntime/HeapTraits.h"
#include "Runtime/Animation/vuzezuz/clip/ClipConstant.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Core/Callbacks/StaticInitialization.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Mono/ComponentQueries.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/ScriptingApi.h"
#include "Runtime/Mono/ScriptingLookup.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Serialize/TypeTreeTransfer.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/Hash/CRC32.h"

#include <algorithm>
#include <cstring>

// Targets keep raw addresses into managed instances between a binding and its
// writes; that is only sound on a heap that never moves live objects.
static_assert(ri2var::kHeapNeverMovesObjects, "animation targets hold addresses into managed instances");

namespace
{
constexpr int32_t kClassIDCount = 327;
constexpr uint32_t kScriptOffsetBit = 0x80000000u;
constexpr uint32_t kNotAnimatableFlag = 0x800000u;
constexpr uint32_t kTreatIntegerAsBoolFlag = 0x100u;
constexpr int32_t kManagedClassTypeKind = 18;

AnimationBindingCache* gCache = nullptr;

void ClearScriptTablesOfCache()
{
    if (gCache != nullptr)
        gCache->ClearScriptTables();
}

void CreateCache(void*)
{
    gCache = new AnimationBindingCache();
    GetScriptingClassCacheCallbacks().clear.Register(&ClearScriptTablesOfCache);
}

void DestroyCache(void*)
{
    GetScriptingClassCacheCallbacks().clear.Unregister(&ClearScriptTablesOfCache);
    delete gCache;
    gCache = nullptr;
}

[[maybe_unused]] const bool gCacheRegistered = (RegisterStaticInitAndCleanup(&CreateCache, &DestroyCache, 0), true);

// ---- Field tables ----

int32_t ValueKindOfNode(const TypeTreeIterator& node)
{
    const uint32_t flags = node.GetNode().m_MetaFlag;
    if ((flags & kNotAnimatableFlag) != 0)
        return kBindNone;
    const char* type = node.GetType();
    if (std::strcmp(type, "float") == 0)
        return kBindFloat;
    if (std::strcmp(type, "bool") == 0)
        return kBindBool;
    if (std::strcmp(type, "UInt8") == 0 && (flags & kTreatIntegerAsBoolFlag) != 0)
        return kBindBool;
    return kBindNone;
}

struct TableBuilder
{
    PropertyOffsetTable& table;
    bool forScript;
    ScriptingClassPtr scriptClass;

    void AddScriptReference(const TypeTreeIterator& node, uint32_t id) const
    {
        ScriptingFieldPtr field = ScriptingClassGetField(scriptClass, node.GetName());
        if (field == nullptr)
            return;
        ScriptingTypePtr type = ScriptingFieldGetType(field);
        if (ScriptingTypeGetKind(type) != kManagedClassTypeKind)
            return;
        const int32_t classID = GetClassIDOfScriptingClass(ScriptingClassFromType(type));
        const int32_t offset = ScriptingFieldGetOffset(field);
        if (classID == -1 || classID == 0 || classID == ClassID::MonoBehaviour || offset < 0)
            return;
        table.entries.push_back({id, uint32_t(offset), uint32_t(kBindObjectReference), classID});
    }

    void Visit(const TypeTreeIterator& node, uint32_t parentRegister, bool topLevel) const
    {
        const char* name = node.GetName();
        uint32_t crc = parentRegister;
        if (!topLevel)
            crc = CRCFeed(crc, ".", 1);
        crc = CRCFeed(crc, name, std::strlen(name));
        const uint32_t id = CRCDone(crc);
        const uint32_t offset = uint32_t(node.GetByteOffset());
        const int32_t kind = ValueKindOfNode(node);
        if (!forScript)
        {
            if ((offset & kScriptOffsetBit) == 0 && kind != kBindNone)
                table.entries.push_back({id, offset, uint32_t(kind), -1});
        }
        else if ((offset & kScriptOffsetBit) != 0)
        {
            if (kind != kBindNone && offset != 0xFFFFFFFFu)
                table.entries.push_back({id, offset & ~kScriptOffsetBit, uint32_t(kind), -1});
            else if (kind == kBindNone && topLevel)
                AddScriptReference(node, id);
        }
        for (TypeTreeIterator child = node.FirstChild(); child; child = child.NextSibling())
            Visit(child, crc, false);
    }
};

// The object's type tree with byte offsets; a script's fields get theirs inside
// its managed instance (bit 31 set), which only a walk that knows the instance can
// tell.
void GenerateTreeWithOffsets(Object& object, bool forScript, ScriptingClassPtr scriptClass, TypeTree& tree)
{
    if (!forScript || scriptClass == nullptr)
    {
        GenerateTypeTree(object, tree, 0);
        return;
    }
    tree.Reset();
    const RTTI* type = Object::GetRTTIByClassID(object.GetDynamicClassID());
    TypeTreeTransfer transfer(tree, 0, &object, type != nullptr ? type->size : 0,
                              static_cast<MonoBehaviour&>(object).GetInstance(),
                              ScriptingClassGetInstanceSize(scriptClass));
    object.TransferTypeTree(transfer);
}

PropertyOffsetTable* BuildTable(Object& object, bool forScript, ScriptingClassPtr scriptClass)
{
    TypeTree tree(kMemTypeTree);
    GenerateTreeWithOffsets(object, forScript, scriptClass, tree);
    auto* table = new PropertyOffsetTable();
    table->classID = object.GetDynamicClassID();
    table->scriptingClass = scriptClass;
    const TableBuilder builder{*table, forScript, scriptClass};
    for (TypeTreeIterator child = tree.Root().FirstChild(); child; child = child.NextSibling())
        builder.Visit(child, CRCBegin(), true);
    std::sort(table->entries.begin(), table->entries.end(),
              [](const PropertyOffsetEntry& a, const PropertyOffsetEntry& b) { return a.fieldPathID < b.fieldPathID; });
    return table;
}

int32_t LookUp(const PropertyOffsetTable& table, const CurveBindingKey& key, uint8_t* base, Object& owner,
               CurveTarget& target)
{
    auto it = std::lower_bound(table.entries.begin(), table.entries.end(), key.attributeID,
                               [](const PropertyOffsetEntry& e, uint32_t id) { return e.fieldPathID < id; });
    if (it == table.entries.end() || it->fieldPathID != key.attributeID)
    {
        target.kind = kBindNone;
        return kAnimationBindingUnbound;
    }
    target.targetAddress = base + it->offset;
    target.kind = int32_t(it->kind);
    target.targetObject = &owner;
    if (key.isObjectReference == 0)
    {
        if (it->kind == kBindBool)
            return kAnimationBindingBool;
        if (it->kind == kBindFloat)
            return kAnimationBindingFloat;
    }
    else if (it->kind == kBindObjectReference)
        return it->referencedClassID;
    target = CurveTarget{};
    return kAnimationBindingUnbound;
}

// The first behaviour whose managed instance is of the script's class (or derives from it).
MonoBehaviour* FindBehaviourOfScript(GameObject& gameObject, int32_t scriptInstanceID)
{
    MonoScript* script = PPtr<MonoScript>(scriptInstanceID).Get();
    if (script == nullptr || script->GetScriptClass() == nullptr)
        return nullptr;
    for (size_t i = 0; i < gameObject.GetComponentCount(); ++i)
    {
        if (gameObject.GetComponentClassIDAtIndex(i) != ClassID::MonoBehaviour)
            continue;
        auto& behaviour = static_cast<MonoBehaviour&>(gameObject.GetComponentAtIndex(i));
        if (behaviour.GetInstance() != nullptr && behaviour.GetScriptClass() != nullptr &&
            ScriptingClassInheritsFrom(behaviour.GetScriptClass(), script->GetScriptClass()))
            return &behaviour;
    }
    return nullptr;
}

uint8_t* ManagedInstanceAddress(MonoBehaviour& behaviour)
{
    return reinterpret_cast<uint8_t*>(behaviour.GetInstance());
}
} // namespace

uint32_t AnimationNameHash(const char* text)
{
    return CRCDone(CRCFeed(CRCBegin(), text, std::strlen(text)));
}

AnimationBindingCache* GetAnimationBindingCache()
{
    return gCache;
}

// ---- The cache ----

AnimationBindingCache::AnimationBindingCache()
    : m_ClassTables(size_t(kClassIDCount), nullptr), m_ActiveAttributeID(AnimationNameHash("m_IsActive"))
{
}

AnimationBindingCache::~AnimationBindingCache()
{
    ClearScriptTables();
    for (PropertyOffsetTable* table : m_ClassTables)
        delete table;
}

void AnimationBindingCache::RegisterBinding(int32_t classID, int32_t registryIndex, IAnimationBinding* binding)
{
    ROVED_CHECK_VOID(registryIndex > 0 && registryIndex < kAnimationBindingSlotCount,
                     "Animation binding index %d is out of range", registryIndex);
    m_Registrations.push_back({classID, registryIndex});
    m_Bindings[registryIndex] = binding;
}

IAnimationBinding* AnimationBindingCache::GetBinding(int32_t registryIndex) const
{
    return registryIndex > 0 && registryIndex < kAnimationBindingSlotCount ? m_Bindings[registryIndex] : nullptr;
}

void AnimationBindingCache::ClearScriptTables()
{
    for (PropertyOffsetTable* table : m_ScriptTables)
        delete table;
    m_ScriptTables.clear();
}

CurveBindingKey AnimationBindingCache::CreateBindingKey(const char* path, int32_t classID, int32_t scriptInstanceID,
                                                        const char* attribute, bool isObjectReference) const
{
    CurveBindingKey key;
    key.pathID = AnimationNameHash(path);
    key.attributeID = AnimationNameHash(attribute);
    key.classID = uint16_t(classID);
    key.scriptInstanceID = scriptInstanceID;
    key.isObjectReference = isObjectReference ? 1 : 0;
    if (classID == ClassID::Animator && !isObjectReference)
    {
        const int32_t humanoid = vuzezuz::FindMotionCurveIndex(key.attributeID);
        if (humanoid != -1)
        {
            key.attributeID = uint32_t(humanoid);
            key.customBindingIndex = uint8_t(kHumanoidBindingIndex);
            return key;
        }
    }
    for (const Registration& registration : m_Registrations)
    {
        if (!Object::IsDerivedFromClassID(classID, registration.classID))
            continue;
        if (m_Bindings[registration.registryIndex]->GenerateBinding(attribute, isObjectReference, key))
        {
            key.customBindingIndex = uint8_t(registration.registryIndex);
            break;
        }
    }
    return key;
}

int32_t AnimationBindingCache::BindFloatCurve(const CurveBindingKey& key, Transform& transform, CurveTarget& target)
{
    if (key.customBindingIndex != 0)
        return BindCustom(key, transform, target);
    if (key.classID == ClassID::MonoBehaviour)
        return BindScript(key, transform, target);
    if (key.classID == ClassID::Animator)
        return kAnimationBindingFloat;
    if (key.classID != ClassID::GameObject)
        return BindEngineClass(key, transform, target);
    // The animated root's own active state is never bound: switching it off would
    // stop the animation that switches it.
    if (key.attributeID != m_ActiveAttributeID || key.pathID == 0)
        return kAnimationBindingUnbound;
    target = CurveTarget{nullptr, kBindGameObjectActive, nullptr, transform.GetGameObjectPtr()};
    return kAnimationBindingBool;
}

int32_t AnimationBindingCache::BindReferenceCurve(const CurveBindingKey& key, Transform& transform,
                                                  CurveTarget& target)
{
    if (key.customBindingIndex != 0)
        return BindCustom(key, transform, target);
    if (key.classID == ClassID::MonoBehaviour)
        return BindScript(key, transform, target);
    return kAnimationBindingUnbound;
}

int32_t AnimationBindingCache::BindCustom(const CurveBindingKey& key, Transform& transform, CurveTarget& target) const
{
    GameObject* gameObject = transform.GetGameObjectPtr();
    if (gameObject == nullptr)
        return kAnimationBindingUnbound;
    Object* component = key.classID == ClassID::MonoBehaviour
                            ? static_cast<Object*>(FindBehaviourOfScript(*gameObject, key.scriptInstanceID))
                            : gameObject->QueryComponentDerivedFrom(key.classID);
    IAnimationBinding* binding = GetBinding(key.customBindingIndex);
    if (component == nullptr || binding == nullptr)
        return kAnimationBindingUnbound;
    target = CurveTarget{nullptr, key.customBindingIndex, binding, component};
    const int32_t type = binding->GetBindingType(*component, key, target);
    return type == kAnimationBindingUnbound ? kAnimationBindingUnbound : type;
}

int32_t AnimationBindingCache::BindScript(const CurveBindingKey& key, Transform& transform, CurveTarget& target)
{
    GameObject* gameObject = transform.GetGameObjectPtr();
    MonoBehaviour* behaviour = gameObject != nullptr ? FindBehaviourOfScript(*gameObject, key.scriptInstanceID)
                                                     : nullptr;
    if (behaviour == nullptr)
    {
        target.kind = kBindNone;
        return kAnimationBindingUnbound;
    }
    ScriptingClassPtr klass = behaviour->GetScriptClass();
    auto it = std::find_if(m_ScriptTables.begin(), m_ScriptTables.end(),
                           [&](const PropertyOffsetTable* table) { return table->scriptingClass == klass; });
    PropertyOffsetTable* table = it != m_ScriptTables.end() ? *it : nullptr;
    if (table == nullptr)
    {
        table = BuildTable(*behaviour, true, klass);
        m_ScriptTables.push_back(table);
    }
    return LookUp(*table, key, ManagedInstanceAddress(*behaviour), *behaviour, target);
}

int32_t AnimationBindingCache::BindEngineClass(const CurveBindingKey& key, Transform& transform, CurveTarget& target)
{
    GameObject* gameObject = transform.GetGameObjectPtr();
    Object* component = gameObject != nullptr ? gameObject->QueryComponentDerivedFrom(key.classID) : nullptr;
    if (component == nullptr || key.classID >= kClassIDCount)
        return kAnimationBindingUnbound;
    PropertyOffsetTable*& table = m_ClassTables[key.classID];
    if (table == nullptr)
        table = BuildTable(*component, false, nullptr);
    return LookUp(*table, key, reinterpret_cast<uint8_t*>(component), *component, target);
}

// ---- Value access ----

float GetTargetFloat(const CurveTarget& target)
{
    switch (target.kind)
    {
    case kBindFloat: return *static_cast<const float*>(target.targetAddress);
    case kBindBool: return *static_cast<const uint8_t*>(target.targetAddress) != 0 ? 1.0f : 0.0f;
    case kBindGameObjectActive:
        return static_cast<GameObject*>(target.targetObject)->IsSelfActive() ? 1.0f : 0.0f;
    default: return target.customBinding != nullptr ? target.customBinding->GetFloatValue(target) : 0.0f;
    }
}

bool SetTargetFloat(const CurveTarget& target, float value)
{
    switch (target.kind)
    {
    case kBindGameObjectActive:
        static_cast<GameObject*>(target.targetObject)->SetActive(AnimatedValueIsTrue(value));
        return false;
    case kBindBool:
    {
        auto* byte = static_cast<uint8_t*>(target.targetAddress);
        const uint8_t stored = AnimatedValueIsTrue(value) ? 1 : 0;
        const bool changed = *byte != stored;
        *byte = stored;
        return changed;
    }
    case kBindFloat:
    {
        auto* field = static_cast<float*>(target.targetAddress);
        const bool changed = *field != value;
        *field = value;
        return changed;
    }
    default:
        if (target.customBinding != nullptr)
            target.customBinding->SetFloatValue(target, value);
        return false;
    }
}

int32_t GetTargetReference(const CurveTarget& target)
{
    if (target.kind == kBindObjectReference)
        return ScriptingGetInstanceIDOrZero(*static_cast<ScriptingObjectPtr*>(target.targetAddress));
    return target.customBinding != nullptr ? target.customBinding->GetObjectReference(target) : 0;
}

bool SetTargetReference(const CurveTarget& target, int32_t instanceID)
{
    if (target.kind != kBindObjectReference)
    {
        if (target.customBinding != nullptr)
            target.customBinding->SetObjectReference(target, instanceID);
        return false;
    }
    Object* object = PPtr<Object>(instanceID).Get();
    ScriptingObjectPtr wrapper = object != nullptr ? GetOrCreateScriptingWrapper(object) : nullptr;
    auto* field = static_cast<ScriptingObjectPtr*>(target.targetAddress);
    const bool changed = *field != wrapper;
    *field = wrapper;
    return changed;
}

namespace
{
// One AwakeAfterLoad per run of changed values of the same object.
template <typename Value, typename Write>
void WriteTargets(const CurveTarget* targets, int32_t count, const Value* values, Write write)
{
    constexpr int32_t kAwakeFromAnimation = 16;
    Object* pending = nullptr;
    for (int32_t i = 0; i < count; ++i)
    {
        if (targets[i].kind == kBindNone || !write(targets[i], values[i]))
            continue;
        if (targets[i].targetObject != pending)
        {
            if (pending != nullptr)
                pending->AwakeAfterLoad(kAwakeFromAnimation);
            pending = targets[i].targetObject;
        }
    }
    if (pending != nullptr)
        pending->AwakeAfterLoad(kAwakeFromAnimation);
}
} // namespace

void WriteFloatTargets(const CurveTarget* targets, int32_t count, const float* values)
{
    WriteTargets(targets, count, values, &SetTargetFloat);
}

void WriteReferenceTargets(const CurveTarget* targets, int32_t count, const int32_t* instanceIDs)
{
    WriteTargets(targets, count, instanceIDs, &SetTargetReference);
}
