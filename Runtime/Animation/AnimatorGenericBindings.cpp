#include "Runtime/Animation/AnimatorGenericBindings.h"

#include "Runtime/Animation/AnimationBindingCache.h"
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/AnimatorBindings.h"
#include "Runtime/Animation/TransformPath.h"
#include "Runtime/Animation/Controller/ControllerDescription.h"
#include "Runtime/Animation/vuzezuz/clip/ClipConstant.h"
#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/Math/MathConstants.h"
#include "Runtime/Transform/Transform.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

using namespace vuzezuz;

namespace animator_generic_bindings
{
// Euler angles turn about Z, then X, then Y, as the transforms' own angles do.
constexpr RotationOrder kAnimatorEulerOrder = kRotationOrderZXY;

enum ChannelKind
{
    kNoChannel = -1,
    kPositionChannel,
    kEulerChannel,
    kScaleChannel,
    kQuaternionChannel,
};

// "m_LocalPosition.y", "localPosition.y", "localEulerAngles.z", "m_LocalScale.x" ...
ChannelKind ParseTransformChannel(const CurveDestination& curve, int32_t& axis)
{
    if (curve.classID != 0 && curve.classID != ClassID::Transform)
        return kNoChannel;
    std::string attribute = curve.attribute;
    if (attribute.rfind("m_", 0) == 0)
        attribute = attribute.substr(2);
    const size_t dot = attribute.rfind('.');
    if (dot == std::string::npos || dot + 2 != attribute.size())
        return kNoChannel;
    const char component = attribute[dot + 1];
    const std::string name = attribute.substr(0, dot);
    if (component == 'w' && (name == "LocalRotation" || name == "localRotation"))
    {
        axis = 3;
        return kQuaternionChannel;
    }
    if (component < 'x' || component > 'z')
        return kNoChannel;
    axis = component - 'x';
    if (name == "LocalRotation" || name == "localRotation")
        return kQuaternionChannel;
    if (name == "LocalPosition" || name == "localPosition")
        return kPositionChannel;
    if (name == "LocalEulerAngles" || name == "localEulerAngles" || name == "localEulerAnglesRaw" ||
        name == "LocalEulerAnglesHint")
        return kEulerChannel;
    if (name == "LocalScale" || name == "localScale")
        return kScaleChannel;
    return kNoChannel;
}

float DefaultOf(const AnimatorTransformChannels& channels, ChannelKind kind, int32_t axis)
{
    if (kind == kQuaternionChannel)
    {
        const Quaternionf& q = channels.defaultRotation;
        return axis == 0 ? q.x : axis == 1 ? q.y : axis == 2 ? q.z : q.w;
    }
    const Vector3f& v = kind == kPositionChannel ? channels.defaultPosition
                        : kind == kEulerChannel  ? channels.defaultEuler
                                                 : channels.defaultScale;
    return axis == 0 ? v.x : axis == 1 ? v.y : v.z;
}

AnimatorTransformChannels MakeChannels(Transform& transform)
{
    AnimatorTransformChannels channels;
    channels.transform = &transform;
    channels.defaultPosition = transform.GetLocalPosition();
    channels.defaultRotation = transform.GetLocalRotation();
    channels.defaultEuler = QuaternionToEulerRad(channels.defaultRotation, kAnimatorEulerOrder) * kRad2Deg;
    channels.defaultScale = transform.GetLocalScale();
    return channels;
}

// A skeleton node's channels start from the node's rest pose.
AnimatorTransformChannels MakeChannels(const AvatarConstant& avatar, int32_t node)
{
    AnimatorTransformChannels channels;
    channels.skeletonNode = node;
    const SkeletonPose* rest = avatar.m_AvatarSkeletonPose.Get();
    const Xform x = rest != nullptr && uint32_t(node) < rest->count ? rest->values[uint32_t(node)] : XformIdentity();
    channels.defaultPosition = Vector3f{x.t.x, x.t.y, x.t.z};
    channels.defaultRotation = Normalize(Quaternionf{x.q.x, x.q.y, x.q.z, x.q.w});
    channels.defaultEuler = QuaternionToEulerRad(channels.defaultRotation, kAnimatorEulerOrder) * kRad2Deg;
    channels.defaultScale = Vector3f{x.s.x, x.s.y, x.s.z};
    return channels;
}

// Where a curve's value lands in the hierarchy: a transform, or on an optimized
// hierarchy a skeleton node and the exposed transform standing for it (if any).
struct CurveHost
{
    Transform* transform = nullptr;
    int32_t skeletonNode = -1;
};

CurveHost FindCurveHost(const CurveDestination& curve, Transform& root, const AnimatorOptimizedHierarchy* optimized)
{
    if (curve.path.empty())
        return {&root, -1};
    if (optimized == nullptr)
        return {FindRelativeTransformByPath(root, curve.path.c_str()), -1};
    const Skeleton* skeleton = optimized->avatar->m_AvatarSkeleton.Get();
    const int32_t node = skeleton != nullptr ? SkeletonFindNode(*skeleton, AnimationNameHash(curve.path.c_str())) : -1;
    CurveHost host{nullptr, node};
    for (const ExposedTransform& entry : optimized->exposed->entries)
        if (node >= 0 && entry.usedIndex == node)
            host.transform = entry.transform;
    return host;
}

// The channels record of the host, made on first use.
AnimatorTransformChannels* ChannelsOf(AnimatorGenericBindings& bindings, const CurveHost& host, Transform& root,
                                      const AnimatorOptimizedHierarchy* optimized)
{
    const bool onNode = host.transform != &root && optimized != nullptr;
    for (AnimatorTransformChannels& channels : bindings.transforms)
        if (onNode ? channels.skeletonNode == host.skeletonNode : channels.transform == host.transform)
            return &channels;
    if (onNode && (host.skeletonNode < 0 || AvatarHumanDrivenNodes(optimized->avatar)[size_t(host.skeletonNode)] != 0))
        return nullptr; // no such node, or the human pose drives it
    if (!onNode && host.transform == nullptr)
        return nullptr;
    bindings.transforms.push_back(onNode ? MakeChannels(*optimized->avatar, host.skeletonNode)
                                         : MakeChannels(*host.transform));
    if (host.transform == &root)
        bindings.rootChannels = int32_t(bindings.transforms.size() - 1);
    return &bindings.transforms.back();
}

// Binds one value to a transform channel or a property; false when nothing takes it.
bool BindValue(AnimatorGenericBindings& bindings, const CurveDestination& curve, int32_t value, Transform& root,
               const AnimatorOptimizedHierarchy* optimized, float& defaultValue)
{
    const CurveHost host = FindCurveHost(curve, root, optimized);
    int32_t axis = 0;
    const ChannelKind kind = ParseTransformChannel(curve, axis);
    if (kind != kNoChannel)
    {
        AnimatorTransformChannels* channels = ChannelsOf(bindings, host, root, optimized);
        if (channels == nullptr)
            return false;
        int32_t* slots = kind == kPositionChannel     ? channels->position
                         : kind == kEulerChannel      ? channels->euler
                         : kind == kQuaternionChannel ? channels->quaternion
                                                      : channels->scale;
        slots[axis] = value;
        defaultValue = DefaultOf(*channels, kind, axis);
        return true;
    }
    AnimationBindingCache* cache = GetAnimationBindingCache();
    if (cache == nullptr || host.transform == nullptr)
        return false;
    // The property lives on the object at the curve's path (on an optimized
    // hierarchy, the exposed transform standing for that node).
    const CurveBindingKey key =
        cache->CreateBindingKey(curve.path.c_str(), curve.classID, 0, curve.attribute.c_str(), false);
    CurveTarget target;
    if (cache->BindFloatCurve(key, *host.transform, target) == kAnimationBindingUnbound || target.kind == kBindNone)
        return false;
    bindings.properties.push_back(AnimatorPropertyTarget{value, target});
    defaultValue = GetTargetFloat(target);
    return true;
}

// Per skeleton node the channels driving it, and which exposed transforms take scale.
void IndexSkeletonChannels(AnimatorGenericBindings& bindings, const AnimatorOptimizedHierarchy& optimized)
{
    const Skeleton* skeleton = optimized.avatar->m_AvatarSkeleton.Get();
    const size_t nodes = skeleton != nullptr ? skeleton->nodeCount : 0;
    bindings.optimized = true;
    bindings.nodeChannels.assign(nodes, -1);
    std::vector<int32_t> scaleTargets(nodes, -1);
    for (size_t i = 0; i < bindings.transforms.size(); ++i)
    {
        const int32_t node = bindings.transforms[i].skeletonNode;
        if (node < 0 || size_t(node) >= nodes)
            continue;
        bindings.nodeChannels[size_t(node)] = int32_t(i);
        if (bindings.transforms[i].DrivesScale())
            scaleTargets[size_t(node)] = int32_t(i);
    }
    bindings.exposedScale = ExposedScaleFlags(optimized.avatar, *optimized.exposed, scaleTargets);
}

// The value of the unpathed Animator curve whose name hashes to the parameter's ID, or -1.
int32_t FindParameterCurve(const std::vector<CurveDestination>& curves, const ParameterTable& values, uint32_t id)
{
    for (size_t i = 0; i < curves.size(); ++i)
        if (curves[i].classID == ClassID::Animator && curves[i].path.empty() && values.entries[uint32_t(i)].id == id)
            return int32_t(i);
    return -1;
}

ClipCurveBindings* MakeClipCurves(AnimationClip& clip, const std::vector<std::string>& names, memory::Allocator& allocator)
{
    if (clip.GetClipConstant() == nullptr)
        return nullptr;
    auto* curves = memory::NewRecord<ClipCurveBindings>(allocator);
    int16_t* floats = memory::NewArray<int16_t>(allocator, std::max<size_t>(names.size(), 1));
    std::fill_n(floats, names.size(), int16_t(-1));
    const std::vector<FloatCurve>& clipCurves = clip.GetFloatCurves();
    const std::vector<int32_t>& indices = clip.GetClipCurveIndices();
    for (size_t k = 0; k < clipCurves.size() && k < indices.size(); ++k)
    {
        const auto name = std::find(names.begin(), names.end(), GetCurveBindingName(clipCurves[k]));
        floats[name - names.begin()] = int16_t(indices[k]);
    }
    curves->floatCurves = floats;
    return curves;
}
} // namespace animator_generic_bindings

using namespace animator_generic_bindings;

ClipBindingSet* CreateClipBindingSet(const std::vector<AnimationClip*>& clips, memory::Allocator& allocator,
                                     const ParameterTable* parameters)
{
    auto* set = new ClipBindingSet();
    std::vector<std::string> names;
    for (AnimationClip* clip : clips)
    {
        if (clip == nullptr)
            continue;
        for (const FloatCurve& curve : clip->GetFloatCurves())
        {
            std::string name = GetCurveBindingName(curve);
            if (std::find(names.begin(), names.end(), name) != names.end())
                continue;
            names.push_back(std::move(name));
            set->curves.push_back(curve);
        }
    }
    const uint32_t parameterCount = parameters != nullptr ? parameters->entries.count : 0;
    AnimationSetBindings* animationSet =
        CreateAnimationSetBindings(uint32_t(clips.size()), 0, parameterCount, allocator);
    set->animationSet = animationSet;
    animationSet->valueTable = CreateParameterTable(kParameterFloat, uint32_t(names.size()), allocator);
    for (size_t i = 0; i < names.size(); ++i)
        animationSet->valueTable->entries[uint32_t(i)].id = HashControllerName(names[i]);
    for (uint32_t p = 0; p < parameterCount; ++p)
        animationSet->parameterCurveMap[p] = FindParameterCurve(set->curves, *animationSet->valueTable,
                                                                parameters->entries[p].id);
    for (size_t c = 0; c < clips.size(); ++c)
    {
        animationSet->clips[c].clip = clips[c];
        animationSet->clips[c].curves = clips[c] != nullptr ? MakeClipCurves(*clips[c], names, allocator) : nullptr;
        const ClipConstant* constant = clips[c] != nullptr ? clips[c]->GetClipConstant() : nullptr;
        set->hasRootMotion |= constant != nullptr && (HasMotionCurves(*constant) || HasRootCurves(*constant));
    }
    return set;
}

bool ClipBindingSetsBindAlike(const ClipBindingSet& a, const ClipBindingSet& b)
{
    if (a.curves.size() != b.curves.size() || a.hasRootMotion != b.hasRootMotion ||
        a.animationSet->clipCount != b.animationSet->clipCount)
        return false;
    for (size_t i = 0; i < a.curves.size(); ++i)
        if (a.curves[i].classID != b.curves[i].classID || GetCurveBindingName(a.curves[i]) != GetCurveBindingName(b.curves[i]))
            return false;
    for (uint32_t c = 0; c < a.animationSet->clipCount; ++c)
    {
        const ClipCurveBindings* x = a.animationSet->clips[c].curves;
        const ClipCurveBindings* y = b.animationSet->clips[c].curves;
        if ((x == nullptr) != (y == nullptr))
            return false;
        if (x != nullptr && !std::equal(x->floatCurves, x->floatCurves + a.curves.size(), y->floatCurves))
            return false;
    }
    return true;
}

void DestroyClipBindingSet(ClipBindingSet* set, memory::Allocator& allocator)
{
    if (set == nullptr)
        return;
    DestroyAnimationSetBindings(set->animationSet, allocator);
    delete set;
}

AnimatorGenericBindings* CreateAnimatorGenericBindings(const ClipBindingSet& set, Transform& root,
                                                       memory::Allocator& allocator,
                                                       const AnimatorOptimizedHierarchy* optimized)
{
    auto* bindings = new AnimatorGenericBindings();
    bindings->clipSet = &set;
    bindings->defaults = CreateParameterValueArray(set.animationSet->valueTable, allocator);
    for (size_t i = 0; i < set.curves.size(); ++i)
    {
        float value = 0.0f;
        if (BindValue(*bindings, set.curves[i], int32_t(i), root, optimized, value))
            bindings->defaults->m_FloatValues[uint32_t(i)] = value;
    }
    if (optimized != nullptr)
        IndexSkeletonChannels(*bindings, *optimized);
    return bindings;
}

void DestroyAnimatorGenericBindings(AnimatorGenericBindings* bindings, memory::Allocator& allocator)
{
    if (bindings == nullptr)
        return;
    DestroyParameterValueArray(bindings->defaults, allocator);
    delete bindings;
}

// ---- Writes ----

namespace animator_generic_bindings
{
Vector3f ReadVector(const int32_t* slots, const Vector3f& fallback, const ParameterValueArray& values)
{
    Vector3f v = fallback;
    float* components[3] = {&v.x, &v.y, &v.z};
    for (int axis = 0; axis < 3; ++axis)
    {
        if (slots[axis] >= 0)
            *components[axis] = values.m_FloatValues[uint32_t(slots[axis])];
    }
    return v;
}

// The rotation the channels give (only when they drive one).
Quaternionf ReadRotation(const AnimatorTransformChannels& channels, const ParameterValueArray& values)
{
    if (!channels.DrivesQuaternion())
    {
        const Vector3f degrees = ReadVector(channels.euler, channels.defaultEuler, values);
        return QuaternionFromEulerRad(degrees * kDeg2Rad, kAnimatorEulerOrder);
    }
    Quaternionf q = channels.defaultRotation;
    float* components[4] = {&q.x, &q.y, &q.z, &q.w};
    for (int axis = 0; axis < 4; ++axis)
    {
        if (channels.quaternion[axis] >= 0)
            *components[axis] = values.m_FloatValues[uint32_t(channels.quaternion[axis])];
    }
    // All four driven to zero: the default rotation rather than no number.
    const float length = std::sqrt(Dot(q, q));
    if (!(length > 1e-6f))
        return channels.defaultRotation;
    const float scale = 1.0f / length;
    return Quaternionf{q.x * scale, q.y * scale, q.z * scale, q.w * scale};
}
} // namespace animator_generic_bindings

void WriteAnimatorTransform(const AnimatorTransformChannels& channels, const ParameterValueArray& values)
{
    Transform& transform = *channels.transform;
    if (channels.DrivesPosition())
        transform.SetLocalPositionNoNotify(ReadVector(channels.position, channels.defaultPosition, values));
    if (channels.DrivesRotation())
        transform.SetLocalRotationNoNotify(ReadRotation(channels, values));
    if (channels.DrivesScale())
        transform.SetLocalScaleNoNotify(ReadVector(channels.scale, channels.defaultScale, values));
}

void ReadAnimatorSkeletonPose(const AnimatorGenericBindings& bindings, const ParameterValueArray& values,
                              const AvatarConstant& avatar, bool keepHuman, SkeletonPose& pose)
{
    const SkeletonPose* rest = avatar.m_AvatarSkeletonPose.Get();
    const BlobArray<int32_t>& humanMap = avatar.m_AvatarToHumanIndices;
    const uint32_t count = std::min(pose.count, uint32_t(bindings.nodeChannels.size()));
    for (uint32_t node = 1; node < count; ++node)
    {
        if (keepHuman && node < humanMap.count && humanMap[node] != -1)
            continue;
        Xform& x = pose.values[node];
        x = rest != nullptr && node < rest->count ? rest->values[node] : XformIdentity();
        const int32_t index = bindings.nodeChannels[node];
        if (index < 0)
            continue;
        const AnimatorTransformChannels& channels = bindings.transforms[size_t(index)];
        if (channels.DrivesPosition())
        {
            const Vector3f p = ReadVector(channels.position, channels.defaultPosition, values);
            x.t = float4{p.x, p.y, p.z, 0.0f};
        }
        if (channels.DrivesRotation())
        {
            const Quaternionf q = ReadRotation(channels, values);
            x.q = float4{q.x, q.y, q.z, q.w};
        }
        if (channels.DrivesScale())
        {
            const Vector3f v = ReadVector(channels.scale, channels.defaultScale, values);
            x.s = float4{v.x, v.y, v.z, 1.0f};
        }
    }
}

void WriteAnimatorTransforms(const AnimatorGenericBindings& bindings, const ParameterValueArray& values,
                             const Transform* skipped)
{
    for (const AnimatorTransformChannels& channels : bindings.transforms)
    {
        if (channels.transform != nullptr && channels.transform != skipped)
            WriteAnimatorTransform(channels, values);
    }
}

void WriteAnimatorProperties(const AnimatorGenericBindings& bindings, const ParameterValueArray& values)
{
    for (const AnimatorPropertyTarget& property : bindings.properties)
        SetTargetFloat(property.target, values.m_FloatValues[uint32_t(property.value)]);
}

void NotifyAnimatorTransforms(const AnimatorGenericBindings& bindings)
{
    for (const AnimatorTransformChannels& channels : bindings.transforms)
    {
        if (channels.transform != nullptr)
            channels.transform->NotifyTransformChanged(TransformChangeFlags::TRS);
    }
}
