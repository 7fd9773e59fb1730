/*
 * Resolves the transform, float and reference curve keys of an animation set to the objects they
 * drive, and writes evaluated values back to transforms. Matching goes by a CRC32 of the path
 * below the root, against a full hierarchy or, for an optimized one, against the avatar's skeleton
 * nodes. Binding collects matches, drops trailing constants that already hold, records one target
 * per kept key, and reads the defaults last. Each record watches the objects it points at, so a
 * destroyed object's pointers are cleared while entries keep their positions. Those positions
 * matter because targets, defaults and value arrays are paired by index.
 */
#include "Runtime/Animation/AnimatorBindings.h"

#include "Runtime/Animation/AnimationBindingCache.h"
#include "Runtime/Animation/vuzezuz/avatar/Avatar.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Transform/TransformHierarchy.h"
#include "Runtime/Utilities/Hash/CRC32.h"

#include <algorithm>
#include <cmath>
#include <cstring>

using vuzezuz::AvatarConstant;
using vuzezuz::Skeleton;
using vuzezuz::Xform;

namespace
{
// Absolute limit per component, in the constant's own units, so it means degrees for Euler
// constants. A scale of 1.000005 against a constant of 1 differs by 0.000005 and counts as equal.
constexpr float kPruneTolerance = 0.00001f;
constexpr float kRadiansToDegrees = 57.295776f;
constexpr int32_t kEulerOrder = kRotationOrderZXY;
constexpr uint32_t kUsageTransforms = 0x3;
constexpr uint32_t kUsageScale = 0x8;

// ---- Paths ----

void CollectChildren(Transform& parent, uint32_t parentRegister, bool isRoot, const uint32_t* skeleton,
                     uint32_t skeletonCount, std::vector<BoundTransform>& out)
{
    // Depth-first, parents before children, so searches that take the first match prefer the
    // transform met first in this order. The root itself is not added, and callers have to handle
    // it separately.
    for (size_t i = 0; i < parent.GetChildrenCount(); ++i)
    {
        Transform& child = parent.GetChild(i);
        const char* name = child.GetGameObject().GetName();
        // The unfinished CRC register is passed down, not the finished id, so a child extends its
        // parent's hash without rebuilding the path string. For Arm/Hand the register after "Arm"
        // is fed "/" and then "Hand". Direct children of the root get no leading slash.
        uint32_t crc = isRoot ? CRCBegin() : CRCFeed(parentRegister, "/", 1);
        crc = CRCFeed(crc, name, std::strlen(name));
        const uint32_t id = CRCDone(crc);
        const uint32_t* found = skeleton != nullptr ? std::find(skeleton, skeleton + skeletonCount, id) : nullptr;
        // The index is the position in the array that was searched, or -1 when there is no array
        // or no match. Transforms without a match are still listed, because curves can target them
        // by path.
        const int32_t index = found != nullptr && found != skeleton + skeletonCount ? int32_t(found - skeleton) : -1;
        out.push_back({id, &child, index});
        CollectChildren(child, crc, false, skeleton, skeletonCount, out);
    }
}

// An attribute other than 1 to 4 gives 0. Such a key keeps its place among the targets but has no
// constant components, is not bound and takes no value.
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

// ---- Transform values ----

// What a bound transform holds now: the transform's local values on an ordinary
// hierarchy, the skeleton node's rest pose on an optimized one.
struct TransformValue
{
    // False marks a key that found nothing to drive. The other fields are still copied into the
    // defaults then, so that the default arrays keep one entry per target.
    bool bound = false;
    Vector3f position;
    Quaternionf rotation;
    Vector3f scale{1.0f, 1.0f, 1.0f};
};

TransformValue ValueOf(const Transform* transform)
{
    if (transform == nullptr)
        return {};
    return {true, transform->GetLocalPosition(), transform->GetLocalRotation(), transform->GetLocalScale()};
}

TransformValue ValueOf(const Xform& x)
{
    return {true, {x.t.x, x.t.y, x.t.z}, {x.q.x, x.q.y, x.q.z, x.q.w}, {x.s.x, x.s.y, x.s.z}};
}

// The value in the form a constant of that kind has.
uint32_t CurrentValue(const TransformValue& current, int32_t kind, float* value)
{
    // Returns how many floats were written. The buffer needs room for four, the size of a
    // rotation.
    switch (kind)
    {
    case kAnimatorPosition:
    case kAnimatorScale:
    {
        const Vector3f v = kind == kAnimatorPosition ? current.position : current.scale;
        value[0] = v.x, value[1] = v.y, value[2] = v.z;
        return 3;
    }
    case kAnimatorRotation:
    {
        const Quaternionf q = current.rotation;
        value[0] = q.x, value[1] = q.y, value[2] = q.z, value[3] = q.w;
        return 4;
    }
    case kAnimatorEuler:
    {
        // Euler constants are compared in degrees while the transform holds a quaternion, so the
        // rotation is converted in the same axis order and scaled: about 1.5708 radians becomes
        // 90.
        const Vector3f e = QuaternionToEulerRad(current.rotation, RotationOrder(kEulerOrder));
        value[0] = e.x * kRadiansToDegrees, value[1] = e.y * kRadiansToDegrees, value[2] = e.z * kRadiansToDegrees;
        return 3;
    }
    default:
        return 0;
    }
}

// ---- Pruning ----

uint32_t ConstantComponents(int32_t kind)
{
    // These sizes step through the packed constant values, so they have to agree with what
    // CurrentValue writes for the same kind.
    return kind == kAnimatorRotation ? 4 : kind == 0 ? 0 : 3;
}

// One past the last constant binding whose target differs from its constant;
// the ones after it already hold their value.
uint32_t KeptTransformBindings(const AnimationSetBinding& set, const std::vector<TransformValue>& current)
{
    // Only a tail can be dropped, because targets are matched to values by position. With 2
    // varying keys and 5 in total, if key 3 differs and keys 2 and 4 already hold, the result is
    // 4: key 2 stays although it matches, and only key 4 goes.
    uint32_t kept = set.varyingTransformCount;
    uint32_t constant = 0;
    for (uint32_t i = set.varyingTransformCount; i < set.transformCount; ++i)
    {
        const int32_t kind = KindOf(set.transformKeys[i].attribute);
        const uint32_t count = ConstantComponents(kind);
        const float* expected = set.constantValues + constant;
        // The offset moves on before any key is skipped, since unbound keys also own constants.
        // After a position and a rotation the next key's constants start at 3 + 4 = 7.
        constant += count;
        if (!current[i].bound || count == 0)
            continue;
        float value[4] = {};
        CurrentValue(current[i], kind, value);
        for (uint32_t c = 0; c < count; ++c)
        {
            // One differing component is enough to keep the key. The break leaves only the
            // component loop, so later keys are still examined and can raise the count further. A
            // rotation stored with the opposite sign counts as different and is kept.
            if (std::fabs(value[c] - expected[c]) > kPruneTolerance)
            {
                kept = i + 1;
                break;
            }
        }
    }
    return kept;
}

// ---- Defaults and destruction ----

// The values the transform targets hold before animation, then the fields'.
void ReadDefaults(AnimatorBindingSet& bindings, const std::vector<TransformValue>& targetValues)
{
    // targetValues has to run parallel to transformTargets. Euler and quaternion targets share the
    // rotations array in target order, the same numbering BindTransforms and WriteTransformTargets
    // use. Kind 0 adds nothing.
    AnimatorDefaultValues& defaults = bindings.defaults;
    for (size_t i = 0; i < bindings.transformTargets.size(); ++i)
    {
        const int32_t kind = bindings.transformTargets[i].kind;
        const TransformValue& value = targetValues[i];
        if (kind == kAnimatorPosition)
            defaults.positions.push_back(value.position);
        else if (kind == kAnimatorScale)
            defaults.scales.push_back(value.scale);
        else if (kind != 0)
            defaults.rotations.push_back(value.rotation);
    }
    // Unbound targets add a zero instead of being skipped, so that default i still belongs to
    // target i.
    for (const CurveTarget& target : bindings.floatTargets)
        defaults.floats.push_back(target.kind != kBindNone ? GetTargetFloat(target) : 0.0f);
    for (const CurveTarget& target : bindings.referenceTargets)
        defaults.references.push_back(target.kind != kBindNone ? GetTargetReference(target) : 0);
}

// ---- Destruction ----

void ClearPointers(AnimatorBindingSet& bindings, Object* sender)
{
    // Only the pointer is cleared. The entry stays with its kind, because WriteTransformTargets
    // counts through the entries to find the value for each later target.
    for (AnimatorTransformTarget& target : bindings.transformTargets)
    {
        if (target.transform == sender)
            target.transform = nullptr;
    }
    // The whole target is reset, not just its object pointer, so nothing that was resolved against
    // the destroyed object is used again. The vector keeps its size.
    for (std::vector<CurveTarget>* targets : {&bindings.floatTargets, &bindings.referenceTargets})
        for (CurveTarget& target : *targets)
        {
            if (target.targetObject == sender)
                target = CurveTarget{};
        }
}

void ClearPointers(SkeletonTransformBinding& binding, Object* sender)
{
    for (Transform*& transform : binding.transforms)
    {
        if (transform == sender)
            transform = nullptr;
    }
}

void ClearPointers(ExposedTransformList& list, Object* sender)
{
    // Entries are nulled, not erased, because the scale flags from ExposedScaleFlags are matched
    // to them by index.
    for (ExposedTransform& entry : list.entries)
    {
        if (entry.transform == sender)
            entry.transform = nullptr;
    }
}

// Called through the object's event callback with the record as user data. The cast relies on the
// callback having been attached for this same Record type, which Watch ensures by using one
// template argument for both.
template <class Record> void ForgetObject(void* userData, Object* sender, int32_t eventCode)
{
    if (eventCode != kObjectEventWillBeDestroyed)
        return;
    auto& record = *static_cast<Record*>(userData);
    ClearPointers(record, sender);
    // Dropping the object from the list keeps Destroy from later detaching a callback from an
    // object that no longer exists.
    std::erase(record.watched, sender);
}

// An object is attached once per record even when several curves drive it, which matches the
// single detach in Destroy. The record's address is handed out as user data, so the record must
// not move while it watches anything.
template <class Record> void Watch(Record& record, Object* object)
{
    if (object == nullptr || std::find(record.watched.begin(), record.watched.end(), object) != record.watched.end())
        return;
    record.watched.push_back(object);
    Object::AttachEventCallback(object, &ForgetObject<Record>, &record);
}

// Callbacks are detached before the delete, because they hold a raw pointer to the record and
// would otherwise run on freed memory. A null record is accepted.
template <class Record> void Destroy(Record* record)
{
    if (record == nullptr)
        return;
    for (Object* object : record->watched)
        Object::DetachEventCallback(object, &ForgetObject<Record>, record);
    delete record;
}

// ---- Avatar ----

const Skeleton* AvatarSkeleton(const AvatarConstant* avatar)
{
    return avatar != nullptr ? avatar->m_AvatarSkeleton.Get() : nullptr;
}

// The rest pose of a skeleton node, when the avatar has one for it.
const Xform* RestPose(const AvatarConstant* avatar, int32_t node)
{
    const vuzezuz::SkeletonPose* pose = avatar != nullptr ? avatar->m_AvatarSkeletonPose.Get() : nullptr;
    return pose != nullptr && node >= 0 && uint32_t(node) < pose->count ? &pose->values[size_t(node)] : nullptr;
}

} // namespace

// Flags the skeleton nodes that the human bones map to, one byte per node. The result is empty
// without a skeleton and all zero for an avatar that is not human, so callers can index it by a
// valid skeleton node in both other cases.
std::vector<uint8_t> AvatarHumanDrivenNodes(const AvatarConstant* avatar)
{
    const Skeleton* skeleton = AvatarSkeleton(avatar);
    std::vector<uint8_t> driven(skeleton != nullptr ? skeleton->nodeCount : 0, 0);
    if (skeleton == nullptr || !vuzezuz::AvatarIsHuman(*avatar))
        return driven;
    const vuzezuz::HumanBodyData& human = *avatar->m_HumanData;
    for (int32_t bone = 0; bone < vuzezuz::kHumanBoneCount; ++bone)
    {
        // The mapping takes two steps: bone to node of the human skeleton, then that node to a
        // node of the avatar skeleton. A missing bone or an index out of range at either step is
        // skipped.
        const int32_t humanNode = human.boneNodes[bone];
        if (humanNode < 0 || uint32_t(humanNode) >= avatar->m_HumanToAvatarIndices.count)
            continue;
        const int32_t node = avatar->m_HumanToAvatarIndices[size_t(humanNode)];
        if (node >= 0 && uint32_t(node) < driven.size())
            driven[size_t(node)] = 1;
    }
    return driven;
}

namespace
{
// The nodes a human body needs transforms for: every bone's, and the ancestors
// of the first bone's up to the skeleton's root.
std::vector<uint8_t> HumanNeededNodes(const AvatarConstant* avatar)
{
    std::vector<uint8_t> needed = AvatarHumanDrivenNodes(avatar);
    if (needed.empty() || !vuzezuz::AvatarIsHuman(*avatar))
        return needed;
    const Skeleton& skeleton = *avatar->m_AvatarSkeleton;
    const int32_t firstBone = avatar->m_HumanData->boneNodes[0];
    int32_t node = firstBone >= 0 && uint32_t(firstBone) < avatar->m_HumanToAvatarIndices.count
                       ? avatar->m_HumanToAvatarIndices[size_t(firstBone)]
                       : -1;
    // The walk ends at a negative parent. Limiting the steps to the node count makes it end even
    // if the parent ids form a loop.
    for (uint32_t steps = 0; node >= 0 && uint32_t(node) < skeleton.nodeCount && steps < skeleton.nodeCount; ++steps)
    {
        needed[size_t(node)] = 1;
        node = skeleton.nodes[size_t(node)].parentId;
    }
    return needed;
}

// The node a layer mask must let through for the layer to move the avatar: the
// root-motion bone when there is one, else the skeleton's root.
uint32_t AvatarRootPathID(const AvatarConstant* avatar)
{
    const Skeleton* skeleton = AvatarSkeleton(avatar);
    if (skeleton == nullptr || skeleton->nodeCount == 0)
        return 0;
    // Without a valid root-motion bone index the choice falls to node 0, which the code treats as
    // the skeleton's root throughout.
    const int32_t node = avatar->m_RootBoneIndex >= 0 && uint32_t(avatar->m_RootBoneIndex) < skeleton->nodeCount
                             ? avatar->m_RootBoneIndex
                             : 0;
    return skeleton->ids[size_t(node)];
}

void BindAvatarMasks(const AnimatorAvatarInput& input, AnimatorBindingSet& bindings)
{
    const uint32_t root = AvatarRootPathID(input.avatar);
    for (uint32_t m = 0; m < input.maskCount; ++m)
    {
        const SkeletonMaskView& mask = input.masks[m];
        // An empty mask lets everything through, so it counts as having the root. Otherwise the
        // root has to be listed with a weight above zero; being listed with weight 0 is not
        // enough. One flag is added per mask, in input order.
        bool hasRoot = mask.count == 0;
        for (uint32_t e = 0; e < mask.count && !hasRoot; ++e)
            hasRoot = mask.elements[e].pathID == root && mask.elements[e].weight > 0.0f;
        bindings.avatar.maskHasRoot.push_back(hasRoot ? 1 : 0);
    }
}

// ---- Binding ----

// What one transform binding of the set found.
struct TransformMatch
{
    Transform* transform = nullptr;
    int32_t skeletonIndex = -1;
    // The value before animation, used both to decide on pruning and as the target's default.
    TransformValue value;
};

// When siblings share a name their paths hash alike, and the first one in collection order wins.
const BoundTransform* FindBound(const std::vector<BoundTransform>& transforms, uint32_t pathID)
{
    for (const BoundTransform& bound : transforms)
    {
        if (bound.pathID == pathID)
            return &bound;
    }
    return nullptr;
}

Transform* FindByPath(const std::vector<BoundTransform>& transforms, uint32_t pathID)
{
    const BoundTransform* bound = FindBound(transforms, pathID);
    return bound != nullptr ? bound->transform : nullptr;
}

void BindTransforms(const AnimationSetBinding& set, const std::vector<TransformMatch>& matches, bool prune,
                    AnimatorBindingSet& bindings, std::vector<TransformValue>& targetValues)
{
    std::vector<TransformValue> current(matches.size());
    for (size_t i = 0; i < matches.size(); ++i)
        current[i] = matches[i].value;
    // matches has one entry per transform key, in key order, so i means the same key in the set,
    // the matches and the values compared for pruning.
    const uint32_t kept = prune ? KeptTransformBindings(set, current) : set.transformCount;
    // Also true when the set had no constant keys to begin with, as long as pruning was asked for.
    bindings.prunedToVarying = prune && kept == set.varyingTransformCount;
    AnimatorAvatarBindings& avatar = bindings.avatar;
    int32_t counts[5] = {};
    for (uint32_t i = 0; i < kept; ++i)
    {
        const TransformMatch& match = matches[i];
        const int32_t kind = KindOf(set.transformKeys[i].attribute);
        bindings.transformTargets.push_back({kind, match.transform, match.skeletonIndex});
        targetValues.push_back(match.value);
        const int32_t slot = kind == kAnimatorEuler ? kAnimatorRotation : kind;
        // Each channel numbers its own values, with Euler and quaternion keys sharing the rotation
        // numbers. Kinds position, Euler, rotation, position get 0, 0, 1, 1. The count goes up
        // before unbound keys are skipped, because they still take a place in the value arrays.
        const int32_t index = counts[slot]++;
        if (!match.value.bound || kind == 0)
            continue;
        // A bound position or rotation sets 0x3, while a scale sets 0x3 | 0x8 = 0xB. Unbound keys
        // do not contribute.
        bindings.usageMask |= kUsageTransforms | (kind == kAnimatorScale ? kUsageScale : 0);
        // Path id 0 is the root. Its value indices are remembered so that WriteRootTransform can
        // write it apart from the other targets. With several keys for one channel the last index
        // stays.
        if (set.transformKeys[i].pathID == 0)
            (slot == kAnimatorPosition   ? bindings.rootPosition
             : slot == kAnimatorRotation ? bindings.rootRotation
                                         : bindings.rootScale) = index;
        // Maps a skeleton node to its value index in each channel. The arrays are sized by the
        // avatar's skeleton, hence the bound check, and nodes without a key stay at -1.
        if (match.skeletonIndex >= 0 && size_t(match.skeletonIndex) < avatar.positionTargets.size())
            (slot == kAnimatorPosition   ? avatar.positionTargets
             : slot == kAnimatorRotation ? avatar.rotationTargets
                                         : avatar.scaleTargets)[size_t(match.skeletonIndex)] = index;
        // On an optimized hierarchy the match has no transform, and Watch does nothing for null.
        Watch(bindings, match.transform);
    }
}

// Float and reference keys on the transform resolve(pathID) finds.
template <class Resolve> void BindValues(const AnimationSetBinding& set, Resolve resolve, AnimatorBindingSet& bindings)
{
    AnimationBindingCache* cache = GetAnimationBindingCache();
    // Sized before anything is resolved, so a key that finds no transform, or a missing cache,
    // leaves a default target in its place and later keys keep their index.
    bindings.floatTargets.resize(set.floatCount);
    bindings.referenceTargets.resize(set.referenceCount);
    for (uint32_t reference = 0; reference < 2; ++reference)
    {
        const CurveBindingKey* keys = reference != 0 ? set.referenceKeys : set.floatKeys;
        std::vector<CurveTarget>& targets = reference != 0 ? bindings.referenceTargets : bindings.floatTargets;
        for (size_t i = 0; cache != nullptr && i < targets.size(); ++i)
        {
            Transform* transform = resolve(keys[i].pathID);
            if (transform == nullptr)
                continue;
            const int32_t bound = reference != 0 ? cache->BindReferenceCurve(keys[i], *transform, targets[i])
                                                 : cache->BindFloatCurve(keys[i], *transform, targets[i]);
            // A failed bind is reset to a default target, so that nothing the attempt left in the
            // entry is read later.
            if (bound == -1)
                targets[i] = CurveTarget{};
            else
                Watch(bindings, targets[i].targetObject);
        }
    }
}

// The caller owns the result and releases it with DestroyAnimatorBindings, which also detaches the
// callbacks added during binding.
AnimatorBindingSet* NewBindingSet(const AnimatorAvatarInput& input)
{
    auto* bindings = new AnimatorBindingSet();
    const Skeleton* skeleton = AvatarSkeleton(input.avatar);
    const size_t nodes = skeleton != nullptr ? skeleton->nodeCount : 0;
    bindings->avatar.positionTargets.assign(nodes, -1);
    bindings->avatar.rotationTargets.assign(nodes, -1);
    bindings->avatar.scaleTargets.assign(nodes, -1);
    BindAvatarMasks(input, *bindings);
    return bindings;
}

} // namespace

// ---- Collection ----

std::vector<BoundTransform> CollectBoundTransforms(Transform& root, const uint32_t* skeletonPathIDs,
                                                   uint32_t skeletonNodeCount)
{
    std::vector<BoundTransform> transforms;
    CollectChildren(root, CRCBegin(), true, skeletonPathIDs, skeletonNodeCount, transforms);
    return transforms;
}

// skeletonIndex takes its meaning from useSkeleton: a skeleton node when true, a position in
// m_NodeKeyArray when false. Callers that pass false go on to use the index as a skeleton node, so
// they rely on both arrays having the same order.
std::vector<BoundTransform> CollectAvatarTransforms(Transform& root, const AvatarConstant* avatar, bool useSkeleton)
{
    const Skeleton* skeleton = AvatarSkeleton(avatar);
    if (useSkeleton)
        return skeleton != nullptr ? CollectBoundTransforms(root, skeleton->ids.Get(), skeleton->nodeCount)
                                   : CollectBoundTransforms(root, nullptr, 0);
    return avatar != nullptr ? CollectBoundTransforms(root, avatar->m_NodeKeyArray.begin(), avatar->m_NodeKeyArray.count)
                             : CollectBoundTransforms(root, nullptr, 0);
}

// ---- The avatar's root ----

namespace
{
// For the first level the incoming register is ignored and the path starts afresh, so ids are
// relative to the candidate root and do not depend on where it sits in the scene.
uint32_t ExtendPath(uint32_t crc, bool first, Transform& child)
{
    const char* name = child.GetGameObject().GetName();
    const uint32_t extended = first ? CRCBegin() : CRCFeed(crc, "/", 1);
    return CRCFeed(extended, name, std::strlen(name));
}

// How many skeleton nodes below parentNode the hierarchy below the transform
// holds at their paths. A level's search for the next node starts after the
// children already matched there, wrapping round.
int32_t MatchedNodesBelow(Transform& transform, const Skeleton& skeleton, int32_t parentNode, uint32_t crc, bool first)
{
    const size_t childCount = transform.GetChildrenCount();
    size_t matched = 0;
    int32_t score = 0;
    // A transform without children is left at once, which also keeps the modulo below from
    // dividing by zero.
    for (uint32_t node = 0; node < skeleton.nodeCount && childCount > 0; ++node)
    {
        if (skeleton.nodes[node].parentId != parentNode)
            continue;
        for (size_t k = 0; k < childCount; ++k)
        {
            // The start offset is a shortcut for children stored in skeleton order: after A is
            // matched, the search for B begins at the second child and hits immediately. All
            // children are still tried when the order differs.
            Transform& child = transform.GetChild((matched + k) % childCount);
            const uint32_t path = ExtendPath(crc, first, child);
            if (CRCDone(path) != skeleton.ids[node])
                continue;
            ++matched;
            // One point for the node plus whatever matches beneath it, so Arm with a matching Hand
            // scores 2. A node that is not found contributes nothing, and its descendants are not
            // looked for.
            score += 1 + MatchedNodesBelow(child, skeleton, int32_t(node), path, false);
            break;
        }
    }
    return score;
}

// Without a transform hierarchy: the direct children named by a node key.
int32_t MatchedKeysBelow(Transform& transform, const AvatarConstant& avatar)
{
    // Each direct child adds one point for every key equal to the hash of its name alone, so a key
    // stored twice counts twice. Grandchildren are not examined.
    int32_t score = 0;
    for (size_t i = 0; i < transform.GetChildrenCount(); ++i)
    {
        const char* name = transform.GetChild(i).GetGameObject().GetName();
        const uint32_t key = CRCDone(CRCFeed(CRCBegin(), name, std::strlen(name)));
        score += int32_t(std::count(avatar.m_NodeKeyArray.begin(), avatar.m_NodeKeyArray.end(), key));
    }
    return score;
}

void CollectPreOrder(Transform& transform, std::vector<Transform*>& out)
{
    out.push_back(&transform);
    for (size_t i = 0; i < transform.GetChildrenCount(); ++i)
        CollectPreOrder(transform.GetChild(i), out);
}
} // namespace

// Scores the animator's transform and everything below it as a possible skeleton root and returns
// the best. Without a skeleton, or when nothing matches, the animator's own transform is returned.
Transform& FindAvatarRootTransform(Transform& animatorTransform, const AvatarConstant* avatar,
                                   bool hasTransformHierarchy)
{
    const Skeleton* skeleton = AvatarSkeleton(avatar);
    if (skeleton == nullptr || skeleton->nodeCount == 0)
        return animatorTransform;
    std::vector<Transform*> candidates;
    candidates.reserve(size_t(skeleton->nodeCount) * 2);
    CollectPreOrder(animatorTransform, candidates);
    Transform* best = &animatorTransform;
    int32_t bestScore = 0;
    // In pre-order a candidate's descendants all come after it, so the entries left limit its
    // score. With 10 candidates and a best score of 4, the search stops at index 6, where 4
    // entries remain including the candidate itself.
    for (size_t i = 0; i < candidates.size(); ++i)
    {
        // No candidate left could do better.
        if (bestScore > 0 && size_t(bestScore) >= candidates.size() - i)
            break;
        const int32_t score = hasTransformHierarchy ? MatchedNodesBelow(*candidates[i], *skeleton, 0, 0, true)
                                                    : MatchedKeysBelow(*candidates[i], *avatar);
        // The strict comparison lets the earlier candidate win a tie, so a parent is preferred to
        // its descendants.
        if (score > bestScore)
        {
            best = candidates[i];
            bestScore = score;
        }
    }
    return *best;
}

// ---- Skeleton and exposed transforms ----

SkeletonTransformBinding* BindSkeletonTransforms(Transform& root, const AvatarConstant* avatar)
{
    // A binding is returned even without a skeleton; it then has no transforms, and writing or
    // notifying it does nothing. The caller releases it with DestroySkeletonTransformBinding.
    auto* binding = new SkeletonTransformBinding();
    binding->rootInstanceID = root.GetGameObject().GetInstanceID();
    const Skeleton* skeleton = AvatarSkeleton(avatar);
    if (skeleton == nullptr)
        return binding;
    binding->nodeCount = skeleton->nodeCount;
    binding->transforms.assign(skeleton->nodeCount, nullptr);
    binding->defaultPose.resize(skeleton->nodeCount);
    // The avatar's rest pose goes in first. Nodes bound below replace its position and rotation
    // with what the scene holds now, but keep its scale.
    for (uint32_t node = 0; node < skeleton->nodeCount; ++node)
        if (const Xform* rest = RestPose(avatar, int32_t(node)))
            binding->defaultPose[node] = *rest;
    const std::vector<uint8_t> needed = HumanNeededNodes(avatar);
    for (const BoundTransform& bound : CollectAvatarTransforms(root, avatar, true))
    {
        const int32_t node = bound.skeletonIndex;
        // Nodes the human body does not need stay null, which the write and notify loops skip. For
        // an avatar that is not human this leaves every node unbound. If two transforms hash to
        // the same node, the first one collected is kept.
        if (node < 0 || size_t(node) >= needed.size() || needed[size_t(node)] == 0 ||
            binding->transforms[size_t(node)] != nullptr)
            continue;
        binding->transforms[size_t(node)] = bound.transform;
        const Vector3f position = bound.transform->GetLocalPosition();
        const Quaternionf rotation = bound.transform->GetLocalRotation();
        binding->defaultPose[size_t(node)].t = {position.x, position.y, position.z, 0.0f};
        binding->defaultPose[size_t(node)].q = {rotation.x, rotation.y, rotation.z, rotation.w};
        binding->mask = 3;
        Watch(*binding, bound.transform);
    }
    return binding;
}

void DestroySkeletonTransformBinding(SkeletonTransformBinding* binding)
{
    Destroy(binding);
}

namespace
{
// Each bound node's transform from firstNode on takes the local position and
// rotation of values[node] (count values), unnotified.
void WriteSkeletonValues(const SkeletonTransformBinding& binding, const Xform* values, size_t count, uint32_t firstNode)
{
    // The shorter of the two arrays limits the loop, so a pose of a different size is not read
    // past its end. A firstNode at or beyond that limit writes nothing.
    const size_t end = std::min(binding.transforms.size(), count);
    for (size_t node = firstNode; node < end; ++node)
    {
        Transform* transform = binding.transforms[node];
        if (transform == nullptr)
            continue;
        const Xform& x = values[node];
        transform->SetLocalPositionNoNotify({x.t.x, x.t.y, x.t.z});
        transform->SetLocalRotationNoNotify({x.q.x, x.q.y, x.q.z, x.q.w});
    }
}
} // namespace

void WriteSkeletonPose(const SkeletonTransformBinding& binding, const vuzezuz::SkeletonPose& pose, uint32_t firstNode)
{
    WriteSkeletonValues(binding, pose.values.Get(), pose.count, firstNode);
}

void WriteSkeletonDefaultPose(const SkeletonTransformBinding& binding, uint32_t firstNode)
{
    WriteSkeletonValues(binding, binding.defaultPose.data(), binding.defaultPose.size(), firstNode);
}

// Sends the change messages the unnotified writes held back, so it belongs after them with the
// same firstNode. Scale is not flagged because the pose writes do not touch it.
void NotifySkeletonTransforms(const SkeletonTransformBinding& binding, uint32_t firstNode)
{
    for (uint32_t node = firstNode; node < binding.transforms.size(); ++node)
    {
        if (Transform* transform = binding.transforms[node])
            transform->NotifyTransformChanged(TransformChangeFlags::Position | TransformChangeFlags::Rotation);
    }
}

ExposedTransformList* BindExposedTransforms(Transform& root, const AvatarConstant* avatar)
{
    auto* list = new ExposedTransformList();
    for (const BoundTransform& bound : CollectAvatarTransforms(root, avatar, false))
    {
        // Only direct children of the root are kept. Their path is just their name, and their
        // local space is the root's, which WriteExposedTransforms depends on.
        if (bound.transform->GetParent() != &root || bound.skeletonIndex == -1)
            continue;
        list->entries.push_back({bound.transform, bound.skeletonIndex, bound.skeletonIndex});
        Watch(*list, bound.transform);
    }
    return list;
}

std::vector<uint8_t> ExposedScaleFlags(const AvatarConstant* avatar, const ExposedTransformList& exposed,
                                       const std::vector<int32_t>& scaleTargets)
{
    // Gives one flag per exposed entry, in entry order. An entry is flagged when its node or an
    // ancestor has a scale curve: for node 5 under 2 under 0, a curve on node 2 is enough, since
    // its scale reaches node 5 through the global matrices.
    const Skeleton* skeleton = AvatarSkeleton(avatar);
    const std::vector<uint8_t> driven = AvatarHumanDrivenNodes(avatar);
    std::vector<uint8_t> flags;
    flags.reserve(exposed.entries.size());
    for (const ExposedTransform& entry : exposed.entries)
    {
        uint8_t scaled = 0;
        int32_t node = entry.usedIndex;
        for (uint32_t steps = 0; skeleton != nullptr && node >= 0 && uint32_t(node) < skeleton->nodeCount &&
                                 uint32_t(node) < scaleTargets.size() && steps < skeleton->nodeCount && scaled == 0;
             ++steps)
        {
            // Scale curves on nodes the human body drives are ignored, except on node 0, which
            // counts either way.
            if (scaleTargets[size_t(node)] >= 0 && (node == 0 || driven[size_t(node)] == 0))
                scaled = 1;
            node = skeleton->nodes[size_t(node)].parentId;
        }
        flags.push_back(scaled);
    }
    return flags;
}

void DestroyExposedTransformList(ExposedTransformList* list)
{
    Destroy(list);
}

void WriteExposedTransforms(const ExposedTransformList& list, const vuzezuz::SkeletonMatrixPose& global,
                            const std::vector<uint8_t>& scaled)
{
    if (global.count == 0)
        return;
    // The global matrices include the motion of node 0. Taking that out leaves the node relative
    // to the root, which is the local transform of a direct child: with node 0 at x = 10 and the
    // node at x = 12, unrotated and unscaled, the child gets x = 2.
    const vuzezuz::AffineMatrix rootInverse = vuzezuz::AffineInverse(global.values[0]);
    for (size_t i = 0; i < list.entries.size(); ++i)
    {
        const ExposedTransform& entry = list.entries[i];
        if (entry.transform == nullptr || entry.usedIndex < 0 || uint32_t(entry.usedIndex) >= global.count)
            continue;
        const Xform x = vuzezuz::MatrixToXform(vuzezuz::MatrixMul(rootInverse, global.values[uint32_t(entry.usedIndex)]));
        entry.transform->SetLocalPositionNoNotify({x.t.x, x.t.y, x.t.z});
        entry.transform->SetLocalRotationNoNotify({x.q.x, x.q.y, x.q.z, x.q.w});
        // Scale is written only for flagged entries, so the others keep the scale they have in the
        // scene. A flag list shorter than the entries counts as unflagged for the rest.
        if (i < scaled.size() && scaled[i] != 0)
            entry.transform->SetLocalScaleNoNotify({x.s.x, x.s.y, x.s.z});
    }
}

// Follows WriteExposedTransforms. All three channels are reported for each live entry, including
// those whose scale was not written.
void NotifyExposedTransforms(const ExposedTransformList& list)
{
    for (const ExposedTransform& entry : list.entries)
    {
        if (entry.transform != nullptr)
            entry.transform->NotifyTransformChanged(TransformChangeFlags::TRS);
    }
}

// ---- Animator bindings ----

AnimatorBindingSet* CreateAnimatorBindings(const AnimationSetBinding& set, Transform& root, bool prune,
                                           const AnimatorAvatarInput& avatar)
{
    AnimatorBindingSet* bindings = NewBindingSet(avatar);
    const Skeleton* skeleton = AvatarSkeleton(avatar.avatar);
    const std::vector<BoundTransform> collected = CollectAvatarTransforms(root, avatar.avatar, true);
    const std::vector<uint8_t> driven = AvatarHumanDrivenNodes(avatar.avatar);
    const int32_t rootNode = skeleton != nullptr ? vuzezuz::SkeletonFindNode(*skeleton, 0) : -1;
    std::vector<TransformMatch> matches(set.transformCount);
    for (uint32_t i = 0; i < set.transformCount; ++i)
    {
        const uint32_t pathID = set.transformKeys[i].pathID;
        // The collected list has no entry for the root, so path id 0 is answered with the root
        // transform and the skeleton node found for id 0.
        const BoundTransform* bound = pathID == 0 ? nullptr : FindBound(collected, pathID);
        Transform* transform = pathID == 0 ? &root : bound != nullptr ? bound->transform : nullptr;
        const int32_t node = pathID == 0 ? rootNode : bound != nullptr ? bound->skeletonIndex : -1;
        // Nodes driven by the human body are left unbound here, so transform curves do not compete
        // with the body pose. The key still keeps its place among the targets.
        if (transform == nullptr || (node >= 0 && size_t(node) < driven.size() && driven[size_t(node)] != 0))
            continue;
        matches[i] = {transform, node, ValueOf(transform)};
    }
    std::vector<TransformValue> targetValues;
    BindTransforms(set, matches, prune, *bindings, targetValues);
    // Float and reference curves are resolved without the human-driven check, so a component on a
    // body bone can still be animated.
    BindValues(
        set, [&](uint32_t pathID) { return pathID == 0 ? &root : FindByPath(collected, pathID); }, *bindings);
    // Has to come after both binding steps, because it reads through the float and reference
    // targets they fill.
    ReadDefaults(*bindings, targetValues);
    return bindings;
}

AnimatorBindingSet* CreateOptimizedAnimatorBindings(const AnimationSetBinding& set, Transform& root, bool prune,
                                                    const AnimatorAvatarInput& avatar,
                                                    const ExposedTransformList& exposed)
{
    AnimatorBindingSet* bindings = NewBindingSet(avatar);
    const Skeleton* skeleton = AvatarSkeleton(avatar.avatar);
    const std::vector<uint8_t> driven = AvatarHumanDrivenNodes(avatar.avatar);
    std::vector<TransformMatch> matches(set.transformCount);
    // Without a skeleton the matches stay unbound, but they keep their full count for the value
    // layout.
    for (uint32_t i = 0; i < set.transformCount && skeleton != nullptr; ++i)
    {
        const int32_t node = vuzezuz::SkeletonFindNode(*skeleton, set.transformKeys[i].pathID);
        if (node < 0 || driven[size_t(node)] != 0)
            continue;
        const Xform* rest = RestPose(avatar.avatar, node);
        // There is no transform to point at, so the node index alone carries the match, and the
        // rest pose stands in for the current value when pruning. A node without a rest pose still
        // counts as bound, with default values.
        matches[i] = {nullptr, node, rest != nullptr ? ValueOf(*rest) : TransformValue{true}};
    }
    std::vector<TransformValue> targetValues;
    BindTransforms(set, matches, prune, *bindings, targetValues);
    const std::vector<BoundTransform> keyed = CollectAvatarTransforms(root, avatar.avatar, false);
    BindValues(
        set,
        [&](uint32_t pathID) -> Transform* {
            if (pathID == 0)
                return &root;
            // The key's path is looked up in the skeleton first, and then the transform carrying
            // that node index is searched for. A node with no transform in the scene gives null,
            // and its float and reference curves stay unbound.
            const int32_t node = skeleton != nullptr ? vuzezuz::SkeletonFindNode(*skeleton, pathID) : -1;
            for (const BoundTransform& bound : keyed)
                if (node >= 0 && bound.skeletonIndex == node)
                    return bound.transform;
            return nullptr;
        },
        *bindings);
    // Depends on the scale targets that BindTransforms fills in, so it cannot be moved ahead of
    // that call.
    bindings->exposedScale = ExposedScaleFlags(avatar.avatar, exposed, bindings->avatar.scaleTargets);
    ReadDefaults(*bindings, targetValues);
    return bindings;
}

void DestroyAnimatorBindings(AnimatorBindingSet* bindings)
{
    Destroy(bindings);
}

// ---- Write-back ----

void WriteTransformTargets(const AnimatorBindingSet& bindings, const AnimatorValueArrays& values,
                           const Transform* excluded)
{
    // Each channel's counter advances even when the transform is null or excluded, because the
    // value arrays hold an entry for those targets too. Skipping one would shift every later value
    // of that channel onto the wrong transform.
    uint32_t position = 0, rotation = 0, scale = 0;
    for (const AnimatorTransformTarget& target : bindings.transformTargets)
    {
        // Passing the root as excluded leaves it to WriteRootTransform. Writes here are
        // unnotified, and telling the transforms is up to the caller.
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
    // An index of -1 means the root has no curve for that channel, and its current value is kept.
    // Scale is written even when position and rotation are skipped.
    if (!skipPositionAndRotation && bindings.rootPosition >= 0)
        root.SetLocalPositionNoNotify(values.positions[bindings.rootPosition]);
    if (!skipPositionAndRotation && bindings.rootRotation >= 0)
        root.SetLocalRotationNoNotify(values.rotations[bindings.rootRotation]);
    if (bindings.rootScale >= 0)
        root.SetLocalScaleNoNotify(values.scales[bindings.rootScale]);
    // Sent whether or not a channel was written, so a caller wanting to avoid a needless
    // notification can ask RootHasBoundChannels first with the same flag.
    root.NotifyTransformChanged(TransformChangeFlags::TRS);
}

bool RootHasBoundChannels(const AnimatorBindingSet& bindings, bool skipPositionAndRotation)
{
    // With position and rotation skipped, or neither bound, only a scale curve can make the answer
    // true. A root with just a position curve gives true normally and false when skipping.
    if (skipPositionAndRotation || (bindings.rootPosition < 0 && bindings.rootRotation < 0))
        return bindings.rootScale >= 0;
    return true;
}
