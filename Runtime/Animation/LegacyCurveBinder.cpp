#include "Runtime/Animation/LegacyCurveBinder.h"

#include "Runtime/Animation/AnimationBindingCache.h"
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/TransformPath.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Renderer.h"
#include "Runtime/Core/Callbacks/StaticInitialization.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Serialize/TypeTreeTransfer.h"
#include "Runtime/ShaderAssets/Material.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Transform/Transform.h"

#include <cstdlib>
#include <cstring>
#include <limits>

namespace
{
constexpr uint32_t kEmptyBucket = 0;
constexpr uint32_t kDeletedBucket = 1;
constexpr int32_t kInitialKeyRoom = 1024;
constexpr uint32_t kScriptOffsetBit = 0x80000000u;
constexpr uint32_t kTreatIntegerAsBoolFlag = 0x100u;

std::map<int32_t, TypeTree*>* gTypeTrees = nullptr;

void CreateTypeTreeMap(void*)
{
    gTypeTrees = new std::map<int32_t, TypeTree*>();
}

void DestroyTypeTreeMap(void*)
{
    FreeLegacyTypeTreeMap();
    delete gTypeTrees;
    gTypeTrees = nullptr;
}

[[maybe_unused]] const bool gTypeTreeMapRegistered =
    (RegisterStaticInitAndCleanup(&CreateTypeTreeMap, &DestroyTypeTreeMap, 0), true);

uint32_t ElfHash(const char* text)
{
    uint32_t h = 0;
    for (const char* c = text; *c != '\0'; ++c)
    {
        h = (h << 4) + uint32_t(int32_t(static_cast<signed char>(*c)));
        const uint32_t g = h & 0xF0000000u;
        h = (h ^ (g >> 24)) & ~g;
    }
    return h;
}

bool StartsWith(const char* text, const char* prefix)
{
    return std::strncmp(text, prefix, std::strlen(prefix)) == 0;
}

bool KeysEqual(const LegacyCurveKey& a, const LegacyCurveKey& b)
{
    return a.hash == b.hash && a.classID == b.classID && std::strcmp(a.path, b.path) == 0 &&
           std::strcmp(a.attribute, b.attribute) == 0 && a.script == b.script;
}

// ---- Material attributes ----

// "[index]property.component" and friends: the packed kind word and material index.
bool ParseMaterialAttribute(const char* attribute, CurveTarget& target)
{
    const char* property = attribute;
    long materialIndex = 0;
    if (attribute[0] == '[')
    {
        char* end = nullptr;
        materialIndex = std::strtol(attribute + 1, &end, 10);
        const char* dot = std::strchr(attribute, '.');
        // An index that does not fit an int32 names no material.
        if (dot == nullptr || materialIndex < 0 || materialIndex > std::numeric_limits<int32_t>::max())
            return false;
        property = dot + 1;
    }
    const size_t attributeLength = std::strlen(attribute);
    const char last = attributeLength > 0 ? attribute[attributeLength - 1] : '\0';
    const char* dot = std::strchr(property, '.');
    int32_t kind = kBindMaterialFloat;
    int32_t component = 0;
    std::string name(property);
    if (dot != nullptr)
    {
        name.assign(property, size_t(dot - property));
        const char selector = dot[1];
        const bool lastCharacter = dot + 2 == attribute + attributeLength;
        kind = kBindMaterialVector;
        switch (selector)
        {
        case 'x': component = 0; break;
        case 'r':
            if (!lastCharacter)
                return false;
            component = 0;
            break;
        case 'y':
        case 'g': component = 1; break;
        case 'z':
        case 'b': component = 2; break;
        case 'w':
        case 'a': component = 3; break;
        case 's':
            kind = kBindMaterialScaleOffset;
            component = last == 'x' ? 0 : 1;
            break;
        case 'o':
            kind = kBindMaterialScaleOffset;
            component = last == 'x' ? 2 : 3;
            break;
        default: return false;
        }
    }
    const int32_t propertyID = FastPropertyName::GetID(name.c_str()).index;
    target.targetAddress = reinterpret_cast<void*>(intptr_t(materialIndex));
    target.kind = PackMaterialKind(kind, propertyID, component);
    return true;
}

// ---- Type-tree fields of transforms and game objects ----

TypeTree* TypeTreeOfClass(Object& object)
{
    std::map<int32_t, TypeTree*>& trees = GetLegacyTypeTreeMap();
    TypeTree*& tree = trees[object.GetDynamicClassID()];
    if (tree == nullptr)
    {
        tree = new TypeTree(kMemTypeTree);
        GenerateTypeTree(object, *tree, 0);
    }
    return tree;
}

TypeTreeIterator FindByPath(const TypeTree& tree, const char* dottedPath)
{
    TypeTreeIterator node = tree.Root();
    const char* part = dottedPath;
    while (node && *part != '\0')
    {
        const char* dot = std::strchr(part, '.');
        const size_t length = dot != nullptr ? size_t(dot - part) : std::strlen(part);
        TypeTreeIterator child = node.FirstChild();
        while (child && !(std::strlen(child.GetName()) == length && std::strncmp(child.GetName(), part, length) == 0))
            child = child.NextSibling();
        node = child;
        part = dot != nullptr ? dot + 1 : part + length;
    }
    return node;
}

int32_t KindOfTypeName(const TypeTreeIterator& node)
{
    const char* type = node.GetType();
    if (std::strcmp(type, "float") == 0)
        return kBindFloat;
    if (std::strcmp(type, "bool") == 0)
        return kBindBool;
    if (std::strcmp(type, "UInt8") == 0 && (node.GetNode().m_MetaFlag & kTreatIntegerAsBoolFlag) != 0)
        return kBindBool;
    if (std::strcmp(type, "PPtr<Material>") == 0)
        return kBindMaterialReference;
    if (std::strcmp(type, "PPtr<Sprite>") == 0)
        return kBindObjectReference;
    return kBindNone;
}

bool BindTypeTreeField(Object& object, const char* attribute, CurveTarget& target)
{
    TypeTree* tree = TypeTreeOfClass(object);
    TypeTreeIterator node = FindByPath(*tree, attribute);
    if (!node)
        return false;
    const int32_t kind = KindOfTypeName(node);
    const int32_t offset = node.GetByteOffset();
    if (kind == kBindNone || offset == -1)
        return false;
    uint8_t* base = reinterpret_cast<uint8_t*>(&object);
    if ((uint32_t(offset) & kScriptOffsetBit) != 0)
    {
        if (!object.IsMonoBehaviour())
            return false;
        base = reinterpret_cast<uint8_t*>(static_cast<MonoBehaviour&>(object).GetInstance());
    }
    target.targetAddress = base + (uint32_t(offset) & ~kScriptOffsetBit);
    target.kind = kind;
    return true;
}

// ---- One key ----

bool BindKey(const LegacyCurveKey& key, Transform& node, CurveTarget& target)
{
    GameObject& gameObject = node.GetGameObject();
    switch (key.classID)
    {
    case ClassID::Material:
    {
        Object* renderer = gameObject.QueryComponentDerivedFrom(ClassID::Renderer);
        if (renderer == nullptr || !ParseMaterialAttribute(key.attribute, target))
            return false;
        target.targetObject = renderer;
        return true;
    }
    case ClassID::Transform:
        target.targetObject = &node;
        if (std::strcmp(key.attribute, "m_LocalPosition") == 0)
            target.kind = kBindTransformPosition;
        else if (std::strcmp(key.attribute, "m_LocalRotation") == 0)
            target.kind = kBindTransformRotation;
        else if (std::strcmp(key.attribute, "m_LocalScale") == 0)
            target.kind = kBindTransformScale;
        else if (std::strcmp(key.attribute, "m_LocalEuler") == 0)
            target.kind = kBindTransformEuler;
        else
            return BindTypeTreeField(node, key.attribute, target);
        return true;
    case ClassID::GameObject:
        target.targetObject = &gameObject;
        if (std::strcmp(key.attribute, "m_IsActive") == 0)
        {
            target.kind = kBindGameObjectActive;
            return true;
        }
        return BindTypeTreeField(gameObject, key.attribute, target);
    default:
    {
        AnimationBindingCache* cache = GetAnimationBindingCache();
        if (cache == nullptr)
            return false;
        const int32_t script = key.script != nullptr ? key.script->GetInstanceID() : 0;
        const CurveBindingKey bindingKey = cache->CreateBindingKey(key.path, key.classID, script, key.attribute, false);
        return cache->BindFloatCurve(bindingKey, node, target) != kAnimationBindingUnbound;
    }
    }
}

// Topmost animated transforms, depth first; below an animated one nothing is visited.
void CollectAnimatedRoots(Transform& node, const std::vector<Transform*>& animated, std::vector<Transform*>& roots)
{
    if (std::find(animated.begin(), animated.end(), &node) != animated.end())
    {
        roots.push_back(&node);
        return;
    }
    for (Transform* child : node.GetChildren())
        CollectAnimatedRoots(*child, animated, roots);
}
} // namespace

uint32_t LegacyCurveKeyHash(const char* path, const char* attribute)
{
    const uint32_t hash = ElfHash(path) ^ 4u ^ ElfHash(attribute);
    return hash < 2 ? 2 : hash;
}

std::map<int32_t, TypeTree*>& GetLegacyTypeTreeMap()
{
    if (gTypeTrees == nullptr)
        gTypeTrees = new std::map<int32_t, TypeTree*>();
    return *gTypeTrees;
}

void FreeLegacyTypeTreeMap()
{
    if (gTypeTrees == nullptr)
        return;
    for (auto& [classID, tree] : *gTypeTrees)
        delete tree;
    gTypeTrees->clear();
}

// ---- The key set ----

LegacyCurveBinder::LegacyCurveBinder()
{
    size_t capacity = 32;
    while (capacity / 2 <= size_t(kInitialKeyRoom))
        capacity *= 2;
    m_Buckets.resize(capacity);
}

LegacyCurveBinder::Bucket* LegacyCurveBinder::Find(const LegacyCurveKey& key)
{
    const size_t mask = m_Buckets.size() - 1;
    size_t position = key.hash & mask;
    for (size_t step = 1;; ++step)
    {
        Bucket& bucket = m_Buckets[position];
        if (bucket.key.hash == kEmptyBucket || KeysEqual(bucket.key, key))
            return &bucket;
        position = (position + step) & mask;
    }
}

void LegacyCurveBinder::Grow()
{
    std::vector<Bucket> old(m_Buckets.size() * 2);
    old.swap(m_Buckets);
    for (const Bucket& bucket : old)
    {
        if (bucket.key.hash > kDeletedBucket)
            *Find(bucket.key) = bucket;
    }
}

int32_t LegacyCurveBinder::AddCurveKey(const LegacyCurveKey& key)
{
    Bucket* bucket = Find(key);
    if (bucket->key.hash != kEmptyBucket)
        return bucket->index;
    if (size_t(m_Count + 1) * 2 >= m_Buckets.size())
    {
        Grow();
        bucket = Find(key);
    }
    bucket->key = key;
    bucket->index = m_Count++;
    return bucket->index;
}

int32_t LegacyCurveBinder::AddCurveKey(const CurveDestination& curve, int32_t classID, const char* attribute)
{
    if (curve.hash == 0)
        curve.hash = LegacyCurveKeyHash(curve.path.c_str(), attribute);
    LegacyCurveKey key;
    key.path = curve.path.c_str();
    key.classID = classID;
    key.attribute = attribute;
    key.script = curve.script.Get();
    key.hash = curve.hash;
    return AddCurveKey(key);
}

void LegacyCurveBinder::BindLegacyCurves(Transform& root, std::vector<LegacyCurveTarget>& targets,
                             std::vector<Transform*>& animatedRoots, int32_t& channelMask)
{
    targets.assign(size_t(m_Count), LegacyCurveTarget{});
    animatedRoots.clear();
    channelMask = 0;
    std::vector<Transform*> animated;
    for (const Bucket& bucket : m_Buckets)
    {
        if (bucket.key.hash <= kDeletedBucket)
            continue;
        const LegacyCurveKey& key = bucket.key;
        Transform* node = key.path[0] == '\0' ? &root : FindRelativeTransformByPath(root, key.path);
        LegacyCurveTarget& entry = targets[size_t(bucket.index)];
        CurveTarget target;
        if (node == nullptr || !BindKey(key, *node, target) || target.kind == kBindNone)
            continue;
        entry.target = target;
        entry.instanceID = target.targetObject != nullptr ? target.targetObject->GetInstanceID() : 0;
        if (key.classID != ClassID::Transform)
            continue;
        if (std::find(animated.begin(), animated.end(), node) == animated.end())
            animated.push_back(node);
        if (StartsWith(key.attribute, "m_LocalPosition"))
            channelMask |= 1;
        if (StartsWith(key.attribute, "m_LocalRotation") || StartsWith(key.attribute, "m_LocalEuler"))
            channelMask |= 2;
        if (StartsWith(key.attribute, "m_LocalScale"))
            channelMask |= 8;
    }
    CollectAnimatedRoots(root, animated, animatedRoots);
}

// ---- Writes ----

bool SetLegacyTargetFloat(const LegacyCurveTarget& entry, float value)
{
    const CurveTarget& target = entry.target;
    const int32_t kind = target.kind & 0xF;
    if (target.kind < kBindMaterialFloat || target.customBinding != nullptr)
        return SetTargetFloat(target, value);
    // The renderer's own copy: a curve on one renderer must not change every
    // renderer that shares the material.
    auto* renderer = static_cast<Renderer*>(target.targetObject);
    Material* material = GetInstantiatedMaterial(*renderer, int32_t(intptr_t(target.targetAddress)));
    if (material == nullptr)
        return false;
    const FastPropertyName property((target.kind >> 4) & 0xFFFFFF);
    const int32_t component = (target.kind >> 28) & 3;
    switch (kind)
    {
    case kBindMaterialScaleOffset: material->SetTextureScaleOffsetComponent(property, component, value); return true;
    case kBindMaterialVector: material->SetColorComponent(property, component, value); return true;
    case kBindMaterialFloat: material->SetFloat(property, value); return true;
    default: return false;
    }
}
