#include "Runtime/Animation/AnimatorGenericBindings.h"

#include "Runtime/Animation/AnimationBindingCache.h"
#include "Runtime/Animation/AnimationClip.h"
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

// Binds one value to a transform channel or a property; false when nothing takes it.
bool BindValue(AnimatorGenericBindings& bindings, const CurveDestination& curve, int32_t value, Transform& root,
               float& defaultValue)
{
    Transform* node = curve.path.empty() ? &root : FindRelativeTransformByPath(root, curve.path.c_str());
    if (node == nullptr)
        return false;
    int32_t axis = 0;
    const ChannelKind kind = ParseTransformChannel(curve, axis);
    if (kind != kNoChannel)
    {
        auto found = std::find_if(bindings.transforms.begin(), bindings.transforms.end(),
                                  [&](const AnimatorTransformChannels& c) { return c.transform == node; });
        if (found == bindings.transforms.end())
        {
            bindings.transforms.push_back(MakeChannels(*node));
            found = bindings.transforms.end() - 1;
            if (node == &root)
                bindings.rootChannels = int32_t(found - bindings.transforms.begin());
        }
        int32_t* slots = kind == kPositionChannel     ? found->position
                         : kind == kEulerChannel      ? found->euler
                         : kind == kQuaternionChannel ? found->quaternion
                                                      : found->scale;
        slots[axis] = value;
        defaultValue = DefaultOf(*found, kind, axis);
        return true;
    }
    AnimationBindingCache* cache = GetAnimationBindingCache();
    if (cache == nullptr)
        return false;
    const CurveBindingKey key =
        cache->CreateBindingKey(curve.path.c_str(), curve.classID, 0, curve.attribute.c_str(), false);
    CurveTarget target;
    if (cache->BindFloatCurve(key, root, target) == kAnimationBindingUnbound || target.kind == kBindNone)
        return false;
    bindings.properties.push_back(AnimatorPropertyTarget{value, target});
    defaultValue = GetTargetFloat(target);
    return true;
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

AnimatorGenericBindings* CreateAnimatorGenericBindings(const std::vector<AnimationClip*>& clips, Transform& root,
                                                       memory::Allocator& allocator)
{
    // One value per distinct curve name, in order of first appearance.
    std::vector<std::string> names;
    std::vector<const CurveDestination*> destinations;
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
            destinations.push_back(&curve);
        }
    }
    auto* bindings = new AnimatorGenericBindings();
    AnimationSetBindings* set = CreateAnimationSetBindings(uint32_t(clips.size()), 0, 0, allocator);
    bindings->set = set;
    set->valueTable = CreateParameterTable(kParameterFloat, uint32_t(names.size()), allocator);
    for (size_t i = 0; i < names.size(); ++i)
        set->valueTable->entries[uint32_t(i)].id = HashControllerName(names[i]);
    bindings->defaults = CreateParameterValueArray(set->valueTable, allocator);
    for (size_t i = 0; i < names.size(); ++i)
    {
        float value = 0.0f;
        if (BindValue(*bindings, *destinations[i], int32_t(i), root, value))
            bindings->defaults->m_FloatValues[uint32_t(i)] = value;
    }
    for (size_t c = 0; c < clips.size(); ++c)
    {
        set->clips[c].clip = clips[c];
        set->clips[c].curves = clips[c] != nullptr ? MakeClipCurves(*clips[c], names, allocator) : nullptr;
        const ClipConstant* constant = clips[c] != nullptr ? clips[c]->GetClipConstant() : nullptr;
        bindings->hasRootMotion |= constant != nullptr && (HasMotionCurves(*constant) || HasRootCurves(*constant));
    }
    return bindings;
}

void DestroyAnimatorGenericBindings(AnimatorGenericBindings* bindings, memory::Allocator& allocator)
{
    if (bindings == nullptr)
        return;
    DestroyParameterValueArray(bindings->defaults, allocator);
    DestroyAnimationSetBindings(bindings->set, allocator);
    delete bindings;
}

// ---- Writes ----

void WriteAnimatorTransform(const AnimatorTransformChannels& channels, const ParameterValueArray& values)
{
    const auto read = [&](const int32_t* slots, const Vector3f& fallback) {
        Vector3f v = fallback;
        float* components[3] = {&v.x, &v.y, &v.z};
        for (int axis = 0; axis < 3; ++axis)
        {
            if (slots[axis] >= 0)
                *components[axis] = values.m_FloatValues[uint32_t(slots[axis])];
        }
        return v;
    };
    Transform& transform = *channels.transform;
    if (channels.DrivesPosition())
        transform.SetLocalPositionNoNotify(read(channels.position, channels.defaultPosition));
    if (channels.DrivesQuaternion())
    {
        Quaternionf q = channels.defaultRotation;
        float* components[4] = {&q.x, &q.y, &q.z, &q.w};
        for (int axis = 0; axis < 4; ++axis)
        {
            if (channels.quaternion[axis] >= 0)
                *components[axis] = values.m_FloatValues[uint32_t(channels.quaternion[axis])];
        }
        // All four driven to zero: the default rotation rather than no number.
        const float length = std::sqrt(Dot(q, q));
        transform.SetLocalRotationNoNotify(length > 1e-6f ? Normalize(q) : channels.defaultRotation);
    }
    else if (channels.DrivesEuler())
    {
        const Vector3f degrees = read(channels.euler, channels.defaultEuler);
        transform.SetLocalRotationNoNotify(QuaternionFromEulerRad(degrees * kDeg2Rad, kAnimatorEulerOrder));
    }
    if (channels.DrivesScale())
        transform.SetLocalScaleNoNotify(read(channels.scale, channels.defaultScale));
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
            channels.transform->NotifyTransformChanged(kTransformChangedTRS);
    }
}
