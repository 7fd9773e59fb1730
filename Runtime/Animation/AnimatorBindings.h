#pragma once

// Binds an animation set's values to the hierarchy below an animated root and
// writes evaluated values back: every transform is identified by the CRC-32 of
// its path below the root, transform bindings find their transforms, float and
// reference keys resolve through the binding cache, the values the targets hold
// before animation become the defaults, trailing constant bindings that already
// hold their value are dropped, and a destroyed bound object is cleared from the
// bindings so later writes skip it. Main thread only.

#include "Runtime/Animation/AnimationSetBinder.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"

#include <cstdint>
#include <vector>

class Transform;
class Object;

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
    Transform* transform; // null when not found or destroyed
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
    // The objects whose destruction clears them from the targets.
    std::vector<Object*> watched;
};

// The set's transform bindings on the hierarchy below root; with prune, trailing
// constant bindings whose transforms already hold their constant are dropped.
AnimatorBindingSet* CreateAnimatorBindings(const AnimationSetBinding& set, Transform& root, bool prune);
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
