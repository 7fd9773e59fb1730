#include "Runtime/Animation/AnimatorBindings.h"

#include "Runtime/Animation/AnimationBindingCache.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Transform/TransformHierarchy.h"
#include "Runtime/Utilities/Hash/CRC32.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
constexpr float kPruneTolerance = 0.00001f;
constexpr float kRadiansToDegrees = 57.295776f;
constexpr int32_t kEulerOrder = kRotationOrderZXY;
constexpr uint32_t kUsageTransforms = 0x3;
constexpr uint32_t kUsageScale = 0x8;

// ---- Paths ----

void CollectChildren(Transform& parent, uint32_t parentRegister, bool isRoot, const uint32_t* skeleton,
                     uint32_t skeletonCount, std::vector<BoundTransform>& out)
{
    for (size_t i = 0; i < parent.GetChildrenCount(); ++i)
    {
        Transform& child = parent.GetChild(i);
        const char* name = child.GetGameObject().GetName();
        uint32_t crc = isRoot ? CRCBegin() : CRCFeed(parentRegister, "/", 1);
        crc = CRCFeed(crc, name, std::strlen(name));
        const uint32_t id = CRCDone(crc);
        const uint32_t* found = skeleton != nullptr ? std::find(skeleton, skeleton + skeletonCount, id) : nullptr;
        const int32_t index = found != nullptr && found != skeleton + skeletonCount ? int32_t(found - skeleton) : -1;
        out.push_back({id, &child, index});
        CollectChildren(child, crc, false, skeleton, skeletonCount, out);
    }
}

Transform* FindByPath(const std::vector<BoundTransform>& transforms, uint32_t pathID)
{
    for (const BoundTransform& bound : transforms)
    {
        if (bound.pathID == pathID)
            return bound.transform;
    }
    return nullptr;
}

int32_t KindOf(uint32_t attribute)
{
    switch (attribute)
    {
    case 1:
        return kAnimatorPosition;
    case 2:
        return kAnimatorRotation;
    case 3:
        return kAnimatorScale;
    case 4:
        return kAnimatorEuler;
    default:
        return 0;
    }
}

// ---- Pruning ----

// The value the transform holds now, in the form a constant of that kind has.
uint32_t CurrentValue(const Transform& transform, int32_t kind, float* value)
{
    switch (kind)
    {
    case kAnimatorPosition:
    case kAnimatorScale:
    {
        const Vector3f v = kind == kAnimatorPosition ? transform.GetLocalPosition() : transform.GetLocalScale();
        value[0] = v.x, value[1] = v.y, value[2] = v.z;
        return 3;
    }
    case kAnimatorRotation:
    {
        const Quaternionf q = transform.GetLocalRotation();
        value[0] = q.x, value[1] = q.y, value[2] = q.z, value[3] = q.w;
        return 4;
    }
    case kAnimatorEuler:
    {
        const Vector3f e = QuaternionToEulerRad(transform.GetLocalRotation(), RotationOrder(kEulerOrder));
        value[0] = e.x * kRadiansToDegrees, value[1] = e.y * kRadiansToDegrees, value[2] = e.z * kRadiansToDegrees;
        return 3;
    }
    default:
        return 0;
    }
}

uint32_t ConstantComponents(int32_t kind)
{
    return kind == kAnimatorRotation ? 4 : kind == 0 ? 0 : 3;
}

// One past the last constant binding whose transform differs from its constant;
// the ones after it already hold their value.
uint32_t KeptTransformBindings(const AnimationSetBinding& set, const std::vector<Transform*>& matched)
{
    uint32_t kept = set.varyingTransformCount;
    uint32_t constant = 0;
    for (uint32_t i = set.varyingTransformCount; i < set.transformCount; ++i)
    {
        const int32_t kind = KindOf(set.transformKeys[i].attribute);
        const uint32_t count = ConstantComponents(kind);
        const float* expected = set.constantValues + constant;
        constant += count;
        if (matched[i] == nullptr || count == 0)
            continue;
        float current[4] = {};
        CurrentValue(*matched[i], kind, current);
        for (uint32_t c = 0; c < count; ++c)
        {
            if (std::fabs(current[c] - expected[c]) > kPruneTolerance)
            {
                kept = i + 1;
                break;
            }
        }
    }
    return kept;
}

// ---- Defaults and destruction ----

void ReadDefaults(AnimatorBindingSet& bindings)
{
    AnimatorDefaultValues& defaults = bindings.defaults;
    for (const AnimatorTransformTarget& target : bindings.transformTargets)
    {
        const Transform* t = target.transform;
        if (target.kind == kAnimatorPosition)
            defaults.positions.push_back(t != nullptr ? t->GetLocalPosition() : Vector3f{});
        else if (target.kind == kAnimatorScale)
            defaults.scales.push_back(t != nullptr ? t->GetLocalScale() : Vector3f{1.0f, 1.0f, 1.0f});
        else if (target.kind != 0)
            defaults.rotations.push_back(t != nullptr ? t->GetLocalRotation() : Quaternionf{});
    }
    for (const CurveTarget& target : bindings.floatTargets)
        defaults.floats.push_back(target.kind != kBindNone ? GetTargetFloat(target) : 0.0f);
    for (const CurveTarget& target : bindings.referenceTargets)
        defaults.references.push_back(target.kind != kBindNone ? GetTargetReference(target) : 0);
}

void ForgetObject(void* userData, Object* sender, int32_t eventCode)
{
    if (eventCode != kObjectEventWillBeDestroyed)
        return;
    auto& bindings = *static_cast<AnimatorBindingSet*>(userData);
    for (AnimatorTransformTarget& target : bindings.transformTargets)
    {
        if (target.transform == sender)
            target.transform = nullptr;
    }
    for (std::vector<CurveTarget>* targets : {&bindings.floatTargets, &bindings.referenceTargets})
        for (CurveTarget& target : *targets)
        {
            if (target.targetObject == sender)
                target = CurveTarget{};
        }
    std::erase(bindings.watched, sender);
}

void Watch(AnimatorBindingSet& bindings, Object* object)
{
    if (object == nullptr ||
        std::find(bindings.watched.begin(), bindings.watched.end(), object) != bindings.watched.end())
        return;
    bindings.watched.push_back(object);
    Object::AttachEventCallback(object, &ForgetObject, &bindings);
}

void BindTransforms(const AnimationSetBinding& set, Transform& root, const std::vector<BoundTransform>& collected,
                    bool prune, AnimatorBindingSet& bindings)
{
    std::vector<Transform*> matched(set.transformCount);
    for (uint32_t i = 0; i < set.transformCount; ++i)
        matched[i] = set.transformKeys[i].pathID == 0 ? &root : FindByPath(collected, set.transformKeys[i].pathID);
    const uint32_t kept = prune ? KeptTransformBindings(set, matched) : set.transformCount;
    bindings.prunedToVarying = prune && kept == set.varyingTransformCount;
    int32_t counts[5] = {};
    for (uint32_t i = 0; i < kept; ++i)
    {
        const int32_t kind = KindOf(set.transformKeys[i].attribute);
        bindings.transformTargets.push_back({kind, matched[i]});
        const int32_t slot = kind == kAnimatorEuler ? kAnimatorRotation : kind;
        const int32_t index = counts[slot]++;
        if (matched[i] == nullptr || kind == 0)
            continue;
        bindings.usageMask |= kUsageTransforms | (kind == kAnimatorScale ? kUsageScale : 0);
        if (matched[i] == &root)
            (slot == kAnimatorPosition   ? bindings.rootPosition
             : slot == kAnimatorRotation ? bindings.rootRotation
                                         : bindings.rootScale) = index;
        Watch(bindings, matched[i]);
    }
}

void BindValues(const AnimationSetBinding& set, Transform& root, const std::vector<BoundTransform>& collected,
                AnimatorBindingSet& bindings)
{
    AnimationBindingCache* cache = GetAnimationBindingCache();
    bindings.floatTargets.resize(set.floatCount);
    bindings.referenceTargets.resize(set.referenceCount);
    for (uint32_t reference = 0; reference < 2; ++reference)
    {
        const CurveBindingKey* keys = reference != 0 ? set.referenceKeys : set.floatKeys;
        std::vector<CurveTarget>& targets = reference != 0 ? bindings.referenceTargets : bindings.floatTargets;
        for (size_t i = 0; cache != nullptr && i < targets.size(); ++i)
        {
            Transform* transform = keys[i].pathID == 0 ? &root : FindByPath(collected, keys[i].pathID);
            if (transform == nullptr)
                continue;
            const int32_t bound = reference != 0 ? cache->BindReferenceCurve(keys[i], *transform, targets[i])
                                                 : cache->BindFloatCurve(keys[i], *transform, targets[i]);
            if (bound == -1)
                targets[i] = CurveTarget{};
            else
                Watch(bindings, targets[i].targetObject);
        }
    }
}
} // namespace

std::vector<BoundTransform> CollectBoundTransforms(Transform& root, const uint32_t* skeletonPathIDs,
                                                   uint32_t skeletonNodeCount)
{
    std::vector<BoundTransform> transforms;
    CollectChildren(root, CRCBegin(), true, skeletonPathIDs, skeletonNodeCount, transforms);
    return transforms;
}

AnimatorBindingSet* CreateAnimatorBindings(const AnimationSetBinding& set, Transform& root, bool prune)
{
    auto* bindings = new AnimatorBindingSet();
    const std::vector<BoundTransform> collected = CollectBoundTransforms(root, nullptr, 0);
    BindTransforms(set, root, collected, prune, *bindings);
    BindValues(set, root, collected, *bindings);
    ReadDefaults(*bindings);
    return bindings;
}

void DestroyAnimatorBindings(AnimatorBindingSet* bindings)
{
    if (bindings == nullptr)
        return;
    for (Object* object : bindings->watched)
        Object::DetachEventCallback(object, &ForgetObject, bindings);
    delete bindings;
}

// ---- Write-back ----

void WriteTransformTargets(const AnimatorBindingSet& bindings, const AnimatorValueArrays& values,
                           const Transform* excluded)
{
    uint32_t position = 0, rotation = 0, scale = 0;
    for (const AnimatorTransformTarget& target : bindings.transformTargets)
    {
        Transform* transform = target.transform != excluded ? target.transform : nullptr;
        switch (target.kind)
        {
        case kAnimatorPosition:
            if (transform != nullptr)
                transform->SetLocalPositionNoNotify(values.positions[position]);
            ++position;
            break;
        case kAnimatorScale:
            if (transform != nullptr)
                transform->SetLocalScaleNoNotify(values.scales[scale]);
            ++scale;
            break;
        case kAnimatorRotation:
        case kAnimatorEuler:
            if (transform != nullptr)
                transform->SetLocalRotationNoNotify(values.rotations[rotation]);
            ++rotation;
            break;
        default:
            break;
        }
    }
}

void WriteRootTransform(const AnimatorBindingSet& bindings, const AnimatorValueArrays& values, Transform& root,
                        bool skipPositionAndRotation)
{
    if (!skipPositionAndRotation && bindings.rootPosition >= 0)
        root.SetLocalPositionNoNotify(values.positions[bindings.rootPosition]);
    if (!skipPositionAndRotation && bindings.rootRotation >= 0)
        root.SetLocalRotationNoNotify(values.rotations[bindings.rootRotation]);
    if (bindings.rootScale >= 0)
        root.SetLocalScaleNoNotify(values.scales[bindings.rootScale]);
    root.NotifyTransformChanged(kTransformChangedTRS);
}

bool RootHasBoundChannels(const AnimatorBindingSet& bindings, bool skipPositionAndRotation)
{
    if (skipPositionAndRotation || (bindings.rootPosition < 0 && bindings.rootRotation < 0))
        return bindings.rootScale >= 0;
    return true;
}
