/*
 * Merges the curves of several animation clips into one shared numbering of float, position,
 * rotation and scale values, then ties those values to a hierarchy and writes evaluated results
 * into it. CreateClipBindingSet numbers the values over all clips first and then maps them to
 * every clip's own curve indices. CreateAnimatorGenericBindings resolves that set against a root,
 * or against skeleton nodes on an optimized hierarchy, and records what the targets hold as
 * defaults. The transform writes send no change notification, so NotifyAnimatorTransforms has to
 * follow them. Bindings keep a pointer to their clip set, which must outlive them.
 */
#include "Runtime/Animation/AnimatorGenericBindings.h"

#include "Runtime/Animation/AnimationBindingCache.h"
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/AnimatorBindings.h"
#include "Runtime/Animation/TransformPath.h"
#include "Runtime/Animation/Controller/ControllerDescription.h"
#include "Runtime/Animation/vuzezuz/clip/ClipConstant.h"
#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Math/MathConstants.h"
#include "Runtime/Transform/Transform.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <unordered_map>

using namespace vuzezuz;

namespace animator_generic_bindings
{
// Euler angles turn about Z, then X, then Y, as the transforms' own angles do.
constexpr RotationOrder kAnimatorEulerOrder = kRotationOrderZXY;

// Falls back to the identity without a rest pose or for a node outside it. The unsigned comparison
// covers negative nodes too: -1 becomes 4294967295, which is below no count.
Xform RestPoseOf(const AvatarConstant& avatar, int32_t node)
{
    const SkeletonPose* rest = avatar.m_AvatarSkeletonPose.Get();
    return rest != nullptr && uint32_t(node) < rest->count ? rest->values[uint32_t(node)] : XformIdentity();
}

// The values a transform holds now are its defaults.
AnimatorTransformChannels MakeChannels(Transform& transform)
{
    // The rotation is captured once, here. ReadRotation returns it later when a blend gives no
    // usable rotation, so it must be read before the first write changes the transform.
    AnimatorTransformChannels channels;
    channels.transform = &transform;
    channels.defaultRotation = transform.GetLocalRotation();
    return channels;
}

// A skeleton node's channels start from the node's rest pose.
AnimatorTransformChannels MakeChannels(const AvatarConstant& avatar, int32_t node)
{
    AnimatorTransformChannels channels;
    channels.skeletonNode = node;
    const Xform x = RestPoseOf(avatar, node);
    // ReadRotation hands this default out unchanged, so it is brought to unit length here.
    channels.defaultRotation = Normalize(Quaternionf{x.q.x, x.q.y, x.q.z, x.q.w});
    return channels;
}

// Where a value lands in the hierarchy: a transform, or on an optimized
// hierarchy a skeleton node and the exposed transform standing for it (if any).
struct CurveHost
{
    // The root is reported as a transform with node -1 even on an optimized hierarchy; AddChannels
    // relies on this to tell it from a skeleton node.
    Transform* transform = nullptr;
    int32_t skeletonNode = -1;
};

// Looks the path up by its hash and gives -1 when the avatar or its skeleton is absent, so callers
// need not test for either first.
int32_t FindAvatarNode(const AvatarConstant* avatar, const std::string& path)
{
    const Skeleton* skeleton = avatar != nullptr ? avatar->m_AvatarSkeleton.Get() : nullptr;
    return skeleton != nullptr ? SkeletonFindNode(*skeleton, AnimationNameHash(path.c_str())) : -1;
}

// Resolves a path in one of three ways: the empty path is the root, an ordinary hierarchy is
// searched by name, and an optimized one goes through the skeleton. A result with neither a
// transform nor a node means the path was not found.
CurveHost FindCurveHost(const std::string& path, Transform& root, const AnimatorOptimizedHierarchy* optimized)
{
    if (path.empty())
        return {&root, -1};
    if (optimized == nullptr)
        return {FindRelativeTransformByPath(root, path.c_str()), -1};
    // A node can be found while no exposed transform stands for it. Transform curves can still use
    // such a host, but BindFloatValue needs the transform and rejects it.
    CurveHost host{nullptr, FindAvatarNode(optimized->avatar, path)};
    for (const ExposedTransform& entry : optimized->exposed->entries)
        if (host.skeletonNode >= 0 && entry.usedIndex == host.skeletonNode)
            host.transform = entry.transform;
    return host;
}

// The channels record of a transform path, or null when nothing takes it.
AnimatorTransformChannels* AddChannels(AnimatorGenericBindings& bindings, const std::string& path, Transform& root,
                                       const AnimatorOptimizedHierarchy* optimized)
{
    // Decides whether the record drives a skeleton node or a real transform. The root takes the
    // transform side on both kinds of hierarchy.
    const CurveHost host = FindCurveHost(path, root, optimized);
    const bool onNode = host.transform != &root && optimized != nullptr;
    // The test for a negative node must come first: -1 converted to size_t would index far beyond
    // the human-driven flags.
    if (onNode && (host.skeletonNode < 0 || AvatarHumanDrivenNodes(optimized->avatar)[size_t(host.skeletonNode)] != 0))
        return nullptr; // no such node, or the human pose drives it
    if (!onNode && host.transform == nullptr)
        return nullptr;
    bindings.transforms.push_back(onNode ? MakeChannels(*optimized->avatar, host.skeletonNode)
                                         : MakeChannels(*host.transform));
    // Remembered as an index, since a pointer into the vector would not survive its growth.
    if (host.transform == &root)
        bindings.rootChannels = int32_t(bindings.transforms.size() - 1);
    // The pointer holds only until the next record is added, because push_back may move the
    // elements. The caller finishes with it before asking for another.
    return &bindings.transforms.back();
}

// The defaults of a transform's values: what it holds now, or its node's rest pose.
void FillTransformDefaults(const AnimatorTransformChannels& channels, const AvatarConstant* avatar,
                           ParameterValueArray& defaults)
{
    // Builds one pose from either source and copies out just the parts the path animates; a value
    // index below zero means that part has no curve in the set.
    Xform x;
    // A record with a skeleton node takes the rest pose. The avatar is dereferenced only on that
    // path, so it may be null for records that hold a transform alone.
    if (channels.transform != nullptr && channels.skeletonNode < 0)
    {
        const Vector3f p = channels.transform->GetLocalPosition();
        const Vector3f s = channels.transform->GetLocalScale();
        const Quaternionf& q = channels.defaultRotation;
        x = Xform{float4{p.x, p.y, p.z, 0.0f}, float4{q.x, q.y, q.z, q.w}, float4{s.x, s.y, s.z, 1.0f}};
    }
    else
        x = RestPoseOf(*avatar, channels.skeletonNode);
    const TransformValueIndices& values = channels.values;
    if (values.position >= 0)
        defaults.m_PositionValues[uint32_t(values.position)] = x.t;
    if (values.quaternion >= 0)
        defaults.m_QuaternionValues[uint32_t(values.quaternion)] = x.q;
    if (values.scale >= 0)
        defaults.m_ScaleValues[uint32_t(values.scale)] = x.s;
}

// Binds a float value to a property; false when nothing takes it.
bool BindFloatValue(AnimatorGenericBindings& bindings, const CurveDestination& curve, int32_t value, Transform& root,
                    const AnimatorOptimizedHierarchy* optimized, float& defaultValue)
{
    // On failure the default is left untouched and no property is recorded, so later writes never
    // see this value. Human-driven nodes are not refused here, unlike in AddChannels: a property
    // on such a node's exposed transform can still bind.
    const CurveHost host = FindCurveHost(curve.path, root, optimized);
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
    // The value index is stored with the target because unbound curves leave gaps: if curves 0 and
    // 2 bind, properties has two entries, with values 0 and 2.
    bindings.properties.push_back(AnimatorPropertyTarget{value, target});
    // Read at binding time, before any animated value has been written through this target.
    defaultValue = GetTargetFloat(target);
    return true;
}

// Per avatar skeleton node the values of the transform path it stands for.
void MapAvatarNodes(AnimatorGenericBindings& bindings, const ClipBindingSet& set, const AvatarConstant& avatar,
                    const AnimatorOptimizedHierarchy* optimized)
{
    const Skeleton* skeleton = avatar.m_AvatarSkeleton.Get();
    // Sized to the whole skeleton, with nodes that no path reaches keeping empty indices.
    // IndexExposedScale takes its own size from this vector.
    bindings.nodeValues.assign(skeleton != nullptr ? skeleton->nodeCount : 0, TransformValueIndices{});
    if (optimized != nullptr)
    {
        // The records are used rather than the set's paths, so nodes that AddChannels turned down,
        // such as human-driven ones, stay empty.
        for (const AnimatorTransformChannels& channels : bindings.transforms)
            if (channels.skeletonNode >= 0 && size_t(channels.skeletonNode) < bindings.nodeValues.size())
                bindings.nodeValues[size_t(channels.skeletonNode)] = channels.values;
        return;
    }
    // On an ordinary hierarchy the set's paths are matched to the skeleton directly, so a node
    // gets its values even if no transform was found at that path.
    for (const BoundTransformValues& transform : set.transforms)
    {
        const int32_t node = FindAvatarNode(&avatar, transform.path);
        if (node >= 0)
            bindings.nodeValues[size_t(node)] = transform.values;
    }
}

// Which exposed transforms take scale.
void IndexExposedScale(AnimatorGenericBindings& bindings, const AnimatorOptimizedHierarchy& optimized)
{
    bindings.optimized = true;
    // Holds per node the index of the record that scales it, -1 for none. With seven nodes and
    // record 2 scaling node 5, element 5 is 2 and the others are -1. Needs the node values to be
    // sized already, hence the call after MapAvatarNodes.
    std::vector<int32_t> scaleTargets(bindings.nodeValues.size(), -1);
    for (size_t i = 0; i < bindings.transforms.size(); ++i)
    {
        const int32_t node = bindings.transforms[i].skeletonNode;
        if (node >= 0 && size_t(node) < scaleTargets.size() && bindings.transforms[i].DrivesScale())
            scaleTargets[size_t(node)] = int32_t(i);
    }
    bindings.exposedScale = ExposedScaleFlags(optimized.avatar, *optimized.exposed, scaleTargets);
}

// The entry of the unpathed Animator curve whose name hashes to the parameter's ID, or -1.
int32_t FindParameterCurve(const std::vector<CurveDestination>& curves, const ParameterTable& values, uint32_t id)
{
    // A curve's position doubles as its table entry because CreateSetValueTable puts the floats
    // first and in curve order. The first match wins.
    for (size_t i = 0; i < curves.size(); ++i)
        if (curves[i].classID == ClassID::Animator && curves[i].path.empty() && values.entries[uint32_t(i)].id == id)
            return int32_t(i);
    return -1;
}

// ---- Building the set ----

// The set's values as they are found in the clips, with their indices by name.
struct SetValueNames
{
    // Parallel to the set's curves: element i names curve i, and that same i is the float's value
    // index. Both lists must grow together.
    std::vector<std::string> floats;
    std::unordered_map<std::string, uint32_t> floatIndex;
    std::unordered_map<std::string, uint32_t> transformIndex; // by path, into the set's transforms
    // Running counts, each also the next free index of its kind. When all clips are collected they
    // are the run lengths that size the table and the per-clip arrays.
    uint32_t positions = 0, quaternions = 0, scales = 0;
};

// The value slot of a transform curve's kind, made on first use.
int32_t& TransformSlot(TransformValueIndices& values, TransformCurveKind kind)
{
    // Quaternion and Euler curves share the last slot, so a path turned by Euler angles in one
    // clip and by quaternions in another still has a single rotation value to blend.
    return kind == TransformCurveKind::kPosition ? values.position
           : kind == TransformCurveKind::kScale  ? values.scale
                                                 : values.quaternion;
}

// Adds one clip's curves to the common numbering. Indices follow first appearance, so the order of
// clips and of curves within them determines the layout that ClipBindingSetsBindAlike later
// compares.
void CollectSetValues(ClipBindingSet& set, SetValueNames& names, const AnimationClip& clip)
{
    for (const FloatCurve& curve : const_cast<AnimationClip&>(clip).GetFloatCurves())
    {
        int32_t component = 0;
        const TransformCurveKind kind = ParseTransformCurve(curve, component);
        if (kind == TransformCurveKind::kNone)
        {
            std::string name = GetCurveBindingName(curve);
            // A name already seen, in this clip or an earlier one, keeps its first index and adds
            // nothing. The map copies the name as its key, which leaves the string free to be
            // moved into the list afterwards.
            if (!names.floatIndex.try_emplace(name, uint32_t(names.floats.size())).second)
                continue;
            names.floats.push_back(std::move(name));
            set.curves.push_back(curve);
            continue;
        }
        const auto [transform, added] = names.transformIndex.try_emplace(curve.path, uint32_t(set.transforms.size()));
        if (added)
            set.transforms.push_back(BoundTransformValues{curve.path, {}});
        int32_t& slot = TransformSlot(set.transforms[transform->second].values, kind);
        uint32_t& count = kind == TransformCurveKind::kPosition ? names.positions
                          : kind == TransformCurveKind::kScale  ? names.scales
                                                                : names.quaternions;
        // Only the first curve of a value takes a number. Three position components of one path
        // share position 0; the next path with a position curve gets 1.
        if (slot == -1)
            slot = int32_t(count++);
    }
}

// Floats first (an entry's index is its float's), then positions, rotations and
// scales, each entry named by its curve or by "path/m_LocalPosition" and the like.
ParameterTable* CreateSetValueTable(const ClipBindingSet& set, const SetValueNames& names, memory::Allocator& allocator)
{
    // The table's order is a contract: FindParameterCurve reads float entries by curve index, and
    // the value arrays are created from this table.
    const uint32_t floats = uint32_t(names.floats.size());
    ParameterTable* table = CreateParameterTable(
        kParameterFloat, floats + names.positions + names.quaternions + names.scales, allocator);
    for (uint32_t i = 0; i < floats; ++i)
        table->entries[i] = ParameterEntry{HashControllerName(names.floats[i]), 0, kParameterFloat, i};
    // Start of each transform run. With 4 floats, 2 positions, 3 rotations and 1 scale the starts
    // are 4, 6 and 9, and the table has 10 entries.
    const uint32_t firstOf[] = {floats, floats + names.positions, floats + names.positions + names.quaternions};
    for (const BoundTransformValues& transform : set.transforms)
    {
        // The root's values are named by the bare attribute, without a leading slash.
        const std::string prefix = transform.path.empty() ? "" : transform.path + "/";
        const struct
        {
            int32_t index;
            uint32_t type;
            const char* attribute;
            uint32_t first;
        } runs[] = {{transform.values.position, kParameterPosition, "m_LocalPosition", firstOf[0]},
                    {transform.values.quaternion, kParameterQuaternion, "m_LocalRotation", firstOf[1]},
                    {transform.values.scale, kParameterScale, "m_LocalScale", firstOf[2]}};
        // The entry's place is the run's start plus the index, while the index stored in it counts
        // within its own kind: with the starts above, rotation 1 sits in entry 7 and stores 1.
        for (const auto& run : runs)
            if (run.index >= 0)
                table->entries[run.first + uint32_t(run.index)] =
                    ParameterEntry{HashControllerName(prefix + run.attribute), 0, run.type, uint32_t(run.index)};
    }
    return table;
}

// Filled with -1 for "this clip has no such curve", since 0 is a valid curve index. At least one
// element is allocated, so a kind without values still has an array.
int16_t* NewCurveIndices(memory::Allocator& allocator, uint32_t count)
{
    int16_t* indices = memory::NewArray<int16_t>(allocator, std::max<uint32_t>(count, 1));
    std::fill_n(indices, std::max<uint32_t>(count, 1), int16_t(-1));
    return indices;
}

// Bit n is set once the clip is found to have a curve for component n. Zero means that none was
// found.
uint8_t* NewComponentMasks(memory::Allocator& allocator, uint32_t count)
{
    uint8_t* masks = memory::NewArray<uint8_t>(allocator, std::max<uint32_t>(count, 1));
    std::fill_n(masks, std::max<uint32_t>(count, 1), uint8_t(0));
    return masks;
}

// Translates the shared value numbering into one clip's curve indices. The numbering must be
// complete before this runs, as it sizes the arrays and every name is looked up in it. A clip
// without curve data gives null.
ClipCurveBindings* MakeClipCurves(AnimationClip& clip, const ClipBindingSet& set, const SetValueNames& names,
                                  memory::Allocator& allocator)
{
    const ClipConstant* constant = clip.GetClipConstant();
    if (constant == nullptr)
        return nullptr;
    // The bindings reach curves by 16-bit index.
    const uint32_t curveCount = GetClipCurveCount(*constant);
    // The highest index is one less than the count, so 32768 curves still fit, the last being
    // 32767. Checking before the first allocation means that a refused clip leaves nothing to
    // free.
    ROVED_CHECK(curveCount <= uint32_t(std::numeric_limits<int16_t>::max()) + 1, nullptr,
                "The animation clip \"%s\" has %u curves, more than %d can be bound: it drives nothing",
                clip.GetName(), curveCount, std::numeric_limits<int16_t>::max() + 1);
    auto* curves = memory::NewRecord<ClipCurveBindings>(allocator);
    int16_t* positions = NewCurveIndices(allocator, names.positions);
    int16_t* quaternions = NewCurveIndices(allocator, names.quaternions);
    int16_t* eulers = NewCurveIndices(allocator, names.quaternions);
    int16_t* scales = NewCurveIndices(allocator, names.scales);
    int16_t* floats = NewCurveIndices(allocator, uint32_t(names.floats.size()));
    uint8_t* orders = NewComponentMasks(allocator, names.quaternions);
    uint8_t* positionComponents = NewComponentMasks(allocator, names.positions);
    uint8_t* quaternionComponents = NewComponentMasks(allocator, names.quaternions);
    uint8_t* eulerComponents = NewComponentMasks(allocator, names.quaternions);
    uint8_t* scaleComponents = NewComponentMasks(allocator, names.scales);
    const std::vector<FloatCurve>& clipCurves = clip.GetFloatCurves();
    const std::vector<int32_t>& indices = clip.GetClipCurveIndices();
    // The two lists run in parallel: element k of the indices tells where curve k lies in the
    // clip's data, and -1 marks a curve without a place there.
    for (size_t k = 0; k < clipCurves.size() && k < indices.size(); ++k)
    {
        if (indices[k] == -1)
            continue;
        int32_t component = 0;
        const TransformCurveKind kind = ParseTransformCurve(clipCurves[k], component);
        if (kind == TransformCurveKind::kNone)
        {
            // The lookup throws on an unknown name. It finds this one because CollectSetValues has
            // already entered the names of the same clip.
            floats[names.floatIndex.at(GetCurveBindingName(clipCurves[k]))] = int16_t(indices[k]);
            continue;
        }
        // The components of a value sit side by side from x on.
        const int16_t first = int16_t(indices[k] - component);
        const TransformValueIndices& values = set.transforms[names.transformIndex.at(clipCurves[k].path)].values;
        // A value with only x and z curves ends up with mask 1 | 4 = 5.
        const uint8_t bit = uint8_t(1u << component);
        switch (kind)
        {
            case TransformCurveKind::kPosition:
                positions[values.position] = first;
                positionComponents[values.position] |= bit;
                break;
            case TransformCurveKind::kScale:
                scales[values.scale] = first;
                scaleComponents[values.scale] |= bit;
                break;
            case TransformCurveKind::kQuaternion:
                quaternions[values.quaternion] = first;
                quaternionComponents[values.quaternion] |= bit;
                break;
            case TransformCurveKind::kEuler:
                // Euler curves are filed under the shared rotation index but in an array of their
                // own, so evaluation can tell which form this clip uses.
                eulers[values.quaternion] = first;
                eulerComponents[values.quaternion] |= bit;
                // Set only for rotations with Euler curves; for the others the order stays 0.
                orders[values.quaternion] = uint8_t(kAnimatorEulerOrder);
                break;
            case TransformCurveKind::kNone: break;
        }
    }
    curves->positionCurves = positions;
    curves->quaternionCurves = quaternions;
    curves->eulerCurves = eulers;
    curves->rotationOrders = orders;
    curves->scaleCurves = scales;
    curves->floatCurves = floats;
    curves->positionComponents = positionComponents;
    curves->quaternionComponents = quaternionComponents;
    curves->eulerComponents = eulerComponents;
    curves->scaleComponents = scaleComponents;
    return curves;
}

// With a count of zero the spare element that such arrays still have is not compared.
template <class T> bool SameRun(const T* a, const T* b, uint32_t count)
{
    return count == 0 || std::equal(a, a + count, b);
}

// The arrays carry no lengths, so the counts come from the value array. Euler curves and rotation
// orders are as long as the quaternion run because they share its indices.
bool ClipCurvesAlike(const ClipCurveBindings& x, const ClipCurveBindings& y, const ParameterValueArray& runs)
{
    const uint32_t positions = runs.m_PositionValues.count, quaternions = runs.m_QuaternionValues.count,
                   scales = runs.m_ScaleValues.count, floats = runs.m_FloatValues.count;
    return SameRun(x.positionCurves, y.positionCurves, positions) &&
           SameRun(x.positionComponents, y.positionComponents, positions) &&
           SameRun(x.quaternionCurves, y.quaternionCurves, quaternions) &&
           SameRun(x.quaternionComponents, y.quaternionComponents, quaternions) &&
           SameRun(x.eulerCurves, y.eulerCurves, quaternions) &&
           SameRun(x.eulerComponents, y.eulerComponents, quaternions) &&
           SameRun(x.rotationOrders, y.rotationOrders, quaternions) && SameRun(x.scaleCurves, y.scaleCurves, scales) &&
           SameRun(x.scaleComponents, y.scaleComponents, scales) && SameRun(x.floatCurves, y.floatCurves, floats);
}
} // namespace animator_generic_bindings

using namespace animator_generic_bindings;

// Works in two passes: all clips are collected before any is translated, because a later clip can
// add values and the per-clip arrays must cover them. The caller releases the result with
// DestroyClipBindingSet and the same allocator.
ClipBindingSet* CreateClipBindingSet(const std::vector<AnimationClip*>& clips, memory::Allocator& allocator,
                                     const ParameterTable* parameters)
{
    auto* set = new ClipBindingSet();
    SetValueNames names;
    for (AnimationClip* clip : clips)
        if (clip != nullptr)
            CollectSetValues(*set, names, *clip);
    const uint32_t parameterCount = parameters != nullptr ? parameters->entries.count : 0;
    AnimationSetBindings* animationSet =
        CreateAnimationSetBindings(uint32_t(clips.size()), 0, parameterCount, allocator);
    set->animationSet = animationSet;
    animationSet->valueTable = CreateSetValueTable(*set, names, allocator);
    // Has to follow the value table, whose IDs are searched. A parameter that no curve drives gets
    // -1.
    for (uint32_t p = 0; p < parameterCount; ++p)
        animationSet->parameterCurveMap[p] = FindParameterCurve(set->curves, *animationSet->valueTable,
                                                                parameters->entries[p].id);
    for (size_t c = 0; c < clips.size(); ++c)
    {
        // A null clip keeps its slot, so positions in the animation set stay equal to those in the
        // list passed in.
        animationSet->clips[c].clip = clips[c];
        animationSet->clips[c].curves = clips[c] != nullptr ? MakeClipCurves(*clips[c], *set, names, allocator) : nullptr;
        const ClipConstant* constant = clips[c] != nullptr ? clips[c]->GetClipConstant() : nullptr;
        // One clip with motion or root curves is enough to mark the whole set.
        set->hasRootMotion |= constant != nullptr && (HasMotionCurves(*constant) || HasRootCurves(*constant));
    }
    return set;
}

// Tests whether two sets number and read their values identically. The clips themselves are not
// compared, so sets built from different clips can match. Order counts: the same curves collected
// in another order do not.
bool ClipBindingSetsBindAlike(const ClipBindingSet& a, const ClipBindingSet& b)
{
    if (a.curves.size() != b.curves.size() || a.transforms.size() != b.transforms.size() ||
        a.hasRootMotion != b.hasRootMotion || a.animationSet->clipCount != b.animationSet->clipCount)
        return false;
    for (size_t i = 0; i < a.curves.size(); ++i)
        if (a.curves[i].classID != b.curves[i].classID || GetCurveBindingName(a.curves[i]) != GetCurveBindingName(b.curves[i]))
            return false;
    for (size_t i = 0; i < a.transforms.size(); ++i)
    {
        const TransformValueIndices& x = a.transforms[i].values;
        const TransformValueIndices& y = b.transforms[i].values;
        if (a.transforms[i].path != b.transforms[i].path || x.position != y.position || x.quaternion != y.quaternion ||
            x.scale != y.scale)
            return false;
    }
    memory::VuzezuzAllocator temp(kMemTempAlloc);
    // Created only for its run lengths. The names and indices were found equal above, so the
    // lengths taken from the first set hold for the second as well.
    ParameterValueArray* runs = CreateParameterValueArray(a.animationSet->valueTable, temp);
    bool alike = true;
    for (uint32_t c = 0; c < a.animationSet->clipCount && alike; ++c)
    {
        const ClipCurveBindings* x = a.animationSet->clips[c].curves;
        const ClipCurveBindings* y = b.animationSet->clips[c].curves;
        // A clip without curves matches only another without curves; the contents are compared
        // when both have them. A mismatch ends the loop rather than returning, so the temporary
        // array is still released.
        alike = (x == nullptr) == (y == nullptr) && (x == nullptr || ClipCurvesAlike(*x, *y, *runs));
    }
    DestroyParameterValueArray(runs, temp);
    return alike;
}

// Accepts null. The animation set goes first, since the pointer to it is lost with the record.
void DestroyClipBindingSet(ClipBindingSet* set, memory::Allocator& allocator)
{
    if (set == nullptr)
        return;
    DestroyAnimationSetBindings(set->animationSet, allocator);
    delete set;
}

// Every binding step tolerates a miss: a path or property that is not found gets no record, and
// its default stays as the value array was created.
AnimatorGenericBindings* CreateAnimatorGenericBindings(const ClipBindingSet& set, Transform& root,
                                                       memory::Allocator& allocator,
                                                       const AnimatorOptimizedHierarchy* optimized,
                                                       const AvatarConstant* avatar)
{
    auto* bindings = new AnimatorGenericBindings();
    bindings->clipSet = &set;
    bindings->defaults = CreateParameterValueArray(set.animationSet->valueTable, allocator);
    // On an optimized hierarchy the avatar argument is ignored in favour of the one the hierarchy
    // carries.
    const AvatarConstant* skeletonAvatar = optimized != nullptr ? optimized->avatar : avatar;
    for (const BoundTransformValues& transform : set.transforms)
    {
        AnimatorTransformChannels* channels = AddChannels(*bindings, transform.path, root, optimized);
        if (channels == nullptr)
            continue;
        // Must precede the defaults, which are stored at the indices set here. Node mapping and
        // the scale flags read them later as well.
        channels->values = transform.values;
        FillTransformDefaults(*channels, skeletonAvatar, *bindings->defaults);
    }
    // Here i is at once the curve's position, its float value index and the slot of its default.
    for (size_t i = 0; i < set.curves.size(); ++i)
    {
        float value = 0.0f;
        if (BindFloatValue(*bindings, set.curves[i], int32_t(i), root, optimized, value))
            bindings->defaults->m_FloatValues[uint32_t(i)] = value;
    }
    if (skeletonAvatar != nullptr)
        MapAvatarNodes(*bindings, set, *skeletonAvatar, optimized);
    if (optimized != nullptr)
        IndexExposedScale(*bindings, *optimized);
    return bindings;
}

// Frees the defaults and the record but not the clip set, which is only referenced. The allocator
// must be the one used at creation.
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
Vector3f ToVector(const float4& v)
{
    return Vector3f{v.x, v.y, v.z};
}

// A blended rotation driven to no length writes the default rather than no number.
Quaternionf ReadRotation(const AnimatorTransformChannels& channels, const ParameterValueArray& values)
{
    const float4& q = values.m_QuaternionValues[uint32_t(channels.values.quaternion)];
    const float length = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
    // Written as a negated comparison so that a NaN length also takes the default. Any other
    // length is scaled to one: (0, 0, 0, 2) becomes (0, 0, 0, 1).
    if (!(length > 1e-6f))
        return channels.defaultRotation;
    const float scale = 1.0f / length;
    return Quaternionf{q.x * scale, q.y * scale, q.z * scale, q.w * scale};
}
} // namespace animator_generic_bindings

// Expects a record with a transform; testing for null is left to the caller. Parts without a curve
// are not touched and keep what the transform holds.
void WriteAnimatorTransform(const AnimatorTransformChannels& channels, const ParameterValueArray& values)
{
    Transform& transform = *channels.transform;
    if (channels.DrivesPosition())
        transform.SetLocalPositionNoNotify(ToVector(values.m_PositionValues[uint32_t(channels.values.position)]));
    if (channels.DrivesRotation())
        transform.SetLocalRotationNoNotify(ReadRotation(channels, values));
    if (channels.DrivesScale())
        transform.SetLocalScaleNoNotify(ToVector(values.m_ScaleValues[uint32_t(channels.values.scale)]));
}

// Passing null as the skipped transform leaves none out. Records without a transform are passed
// over.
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
    // Only properties that bound are listed, so no test for a missing target is made here. The
    // stored value index selects the float, not the position in this list.
    for (const AnimatorPropertyTarget& property : bindings.properties)
        SetTargetFloat(property.target, values.m_FloatValues[uint32_t(property.value)]);
}

// Meant to run once the writes are done, so that listeners see the complete pose. It covers every
// record with a transform, including one that WriteAnimatorTransforms was told to skip.
void NotifyAnimatorTransforms(const AnimatorGenericBindings& bindings)
{
    for (const AnimatorTransformChannels& channels : bindings.transforms)
    {
        if (channels.transform != nullptr)
            channels.transform->NotifyTransformChanged(TransformChangeFlags::TRS);
    }
}
