#pragma once

// Binds an animation set's values to the hierarchy below an animated root and
// writes evaluated values back: every transform is identified by the CRC-32 of
// its path below the root, transform bindings find their transforms, float and
// reference keys resolve through the binding cache, the values the targets hold
// before animation become the defaults, trailing constant bindings that already
// hold their value are dropped, and a destroyed bound object is cleared from the
// bindings so later writes skip it. Main thread only.

#include "Runtime/Animation/AnimationSetBinder.h"
#include "Runtime/Animation/vuzezuz/math/Xform.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"

#include <cstdint>
#include <vector>

class Transform;
class Object;
namespace vuzezuz
{
struct AvatarConstant;
struct SkeletonPose;
} // namespace vuzezuz

// One transform below the root, depth first, parents before children. The
// skeleton index is the position of the path ID among the skeleton's (-1: none).
struct BoundTransform
{
    uint32_t pathID;
    Transform* transform;
    int32_t skeletonIndex;
};
std::vector<BoundTransform> CollectBoundTransforms(Transform& root, const uint32_t* skeletonPathIDs,
                                                   uint32_t skeletonNodeCount);
// With the avatar's skeleton the index is that of the skeleton node with the
// path ID; without, its position among the avatar's node keys. No avatar: all -1.
std::vector<BoundTransform> CollectAvatarTransforms(Transform& root, const vuzezuz::AvatarConstant* avatar,
                                                    bool useSkeleton);

// The transform under which the avatar's skeleton binds: among the transform
// and all below it (pre-order), the first that holds the most skeleton nodes
// at their paths (without a transform hierarchy: direct children named by the
// node keys); the transform itself when none holds any or there is no skeleton.
Transform& FindAvatarRootTransform(Transform& animatorTransform, const vuzezuz::AvatarConstant* avatar,
                                   bool hasTransformHierarchy);

// ---- Skeleton and exposed transforms ----

// The transforms of the avatar's skeleton nodes a human body needs, on an
// ordinary hierarchy: the bone nodes and the hips' ancestors. A destroyed
// transform is cleared from it.
struct SkeletonTransformBinding
{
    int32_t rootInstanceID = 0;
    uint32_t nodeCount = 0;
    std::vector<Transform*> transforms; // per skeleton node, null when not bound
    uint32_t mask = 0;                  // 3 when some transform is bound
    // The skeleton's rest pose, the bound transforms' local positions and
    // rotations read in at creation.
    std::vector<vuzezuz::Xform> defaultPose;
    std::vector<Object*> watched;
};
SkeletonTransformBinding* BindSkeletonTransforms(Transform& root, const vuzezuz::AvatarConstant* avatar);
void DestroySkeletonTransformBinding(SkeletonTransformBinding* binding);
// From node firstNode on, each bound node's transform takes the pose's local
// position and rotation, unnotified.
void WriteSkeletonPose(const SkeletonTransformBinding& binding, const vuzezuz::SkeletonPose& pose,
                       uint32_t firstNode);
// The same from the pose read in at binding.
void WriteSkeletonDefaultPose(const SkeletonTransformBinding& binding, uint32_t firstNode);
// The change notification of each bound node's transform from firstNode on (main thread).
void NotifySkeletonTransforms(const SkeletonTransformBinding& binding, uint32_t firstNode);

// On an optimized hierarchy only the root's direct children exist as transforms;
// each stands for the skeleton node of its path.
struct ExposedTransform
{
    Transform* transform; // null once destroyed
    int32_t skeletonIndex;
    int32_t usedIndex;
};
struct ExposedTransformList
{
    std::vector<ExposedTransform> entries;
    std::vector<Object*> watched;
};
ExposedTransformList* BindExposedTransforms(Transform& root, const vuzezuz::AvatarConstant* avatar);
void DestroyExposedTransformList(ExposedTransformList* list);

enum AnimatorTransformKind : int32_t
{
    kAnimatorPosition = 1,
    kAnimatorRotation = 2,
    kAnimatorScale = 3,
    kAnimatorEuler = 4,
};

struct AnimatorTransformTarget
{
    int32_t kind;
    Transform* transform;       // null when not found or destroyed
    int32_t skeletonIndex = -1; // optimized hierarchies: the skeleton node written instead
};

// The values before animation, indexed like the evaluated values.
struct AnimatorDefaultValues
{
    std::vector<Vector3f> positions;
    std::vector<Quaternionf> rotations;
    std::vector<Vector3f> scales;
    std::vector<float> floats;
    std::vector<int32_t> references;
};

// The evaluated values the write-back reads, indexed like the defaults.
struct AnimatorValueArrays
{
    const Vector3f* positions;
    const Quaternionf* rotations;
    const Vector3f* scales;
};

// A layer's skeleton mask: the nodes (by path ID) it lets through, with weights.
struct SkeletonMaskElement
{
    uint32_t pathID;
    float weight;
};
struct SkeletonMaskView
{
    const SkeletonMaskElement* elements = nullptr;
    uint32_t count = 0;
};

// What an avatar and the controller's masks add to a binding.
struct AnimatorAvatarInput
{
    const vuzezuz::AvatarConstant* avatar = nullptr;
    const SkeletonMaskView* masks = nullptr;
    uint32_t maskCount = 0;
};

// Per skeleton node: which position, rotation and scale targets drive it; per
// controller mask: whether it lets the avatar's root node through.
struct AnimatorAvatarBindings
{
    std::vector<int32_t> positionTargets;
    std::vector<int32_t> rotationTargets;
    std::vector<int32_t> scaleTargets;
    std::vector<uint8_t> maskHasRoot;
};

struct AnimatorBindingSet
{
    std::vector<AnimatorTransformTarget> transformTargets;
    std::vector<CurveTarget> floatTargets;
    std::vector<CurveTarget> referenceTargets;
    // Among the position, rotation and scale targets: those of the root (-1: none).
    int32_t rootPosition = -1;
    int32_t rootRotation = -1;
    int32_t rootScale = -1;
    // Bits 0 and 1: some transform target is bound; bit 3: a scale target is.
    uint32_t usageMask = 0;
    // Pruning was asked for and kept exactly the varying transform bindings.
    bool prunedToVarying = false;
    AnimatorDefaultValues defaults;
    AnimatorAvatarBindings avatar;
    // Optimized hierarchies, per exposed transform: its node or an ancestor has a bound scale.
    std::vector<uint8_t> exposedScale;
    // The objects whose destruction clears them from the targets.
    std::vector<Object*> watched;
};

// The set's transform bindings on the hierarchy below root; with prune, trailing
// constant bindings whose transforms already hold their constant are dropped. A
// bone the avatar's human body drives is left to the human pose: a transform
// binding on it stays unbound.
AnimatorBindingSet* CreateAnimatorBindings(const AnimationSetBinding& set, Transform& root, bool prune,
                                           const AnimatorAvatarInput& avatar = {});
// The same on an optimized hierarchy: transform bindings name skeleton nodes, the
// rest pose stands in for the transforms, and fields bind on the exposed transforms.
AnimatorBindingSet* CreateOptimizedAnimatorBindings(const AnimationSetBinding& set, Transform& root, bool prune,
                                                    const AnimatorAvatarInput& avatar,
                                                    const ExposedTransformList& exposed);
void DestroyAnimatorBindings(AnimatorBindingSet* bindings);

// ---- Write-back ----

// Transforms set without change notifications; a missing target, or the excluded
// transform (the root while root motion is applied elsewhere), is skipped.
void WriteTransformTargets(const AnimatorBindingSet& bindings, const AnimatorValueArrays& values,
                           const Transform* excluded);
// The root's position and rotation (unless skipped) and scale, then its change notification.
void WriteRootTransform(const AnimatorBindingSet& bindings, const AnimatorValueArrays& values, Transform& root,
                        bool skipPositionAndRotation);
bool RootHasBoundChannels(const AnimatorBindingSet& bindings, bool skipPositionAndRotation);
