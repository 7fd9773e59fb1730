#pragma once

// What an Animator's clips drive on the hierarchy below it. Curves on a
// transform's local position, Euler angles, rotation or scale make, per
// transform, one position, one rotation (a quaternion, from four rotation curves
// or three Euler curves) and one scale value that the write job sets without
// notifications (a rotation is normalised when written); every other distinct
// curve ("path/attribute") is one float value, resolved through the binding cache
// to a property target that the main thread writes. The values the targets hold
// at binding time are the defaults the evaluation falls back to, fills the
// components a clip lacks with, and the pose a rebind writes back.
// On an optimized hierarchy only the avatar's exposed transforms exist: transform
// values drive the avatar skeleton's node at that path instead (its rest pose the
// default), the write builds the skeleton's pose from them and places the exposed
// transforms, and the other curves bind on the exposed transform that stands for
// their node.

#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/vuzezuz/controller/AnimationSetBindings.h"
#include "Runtime/Animation/vuzezuz/values/BoundValues.h"
#include "Runtime/Core/Callbacks/IAnimationBinding.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"

#include <string>
#include <vector>

class AnimationClip;
class Transform;
struct ExposedTransformList;
namespace vuzezuz
{
struct AvatarConstant;
struct SkeletonPose;
} // namespace vuzezuz

// One driven transform (or skeleton node) and its values (-1: not driven).
struct AnimatorTransformChannels
{
    Transform* transform = nullptr; // null on a skeleton node
    int32_t skeletonNode = -1;      // optimized hierarchies: the node driven in its place
    vuzezuz::TransformValueIndices values;
    Quaternionf defaultRotation; // what a rotation driven to no length writes

    bool DrivesPosition() const { return values.position >= 0; }
    bool DrivesRotation() const { return values.quaternion >= 0; }
    bool DrivesScale() const { return values.scale >= 0; }
};

struct AnimatorPropertyTarget
{
    int32_t value;
    CurveTarget target;
};

// A transform path the clips drive and its values in the set.
struct BoundTransformValues
{
    std::string path;
    vuzezuz::TransformValueIndices values;
};

// The clips' curves as the values of one animation set, whatever hierarchy they
// drive: per driven transform path its position, rotation and scale values, one
// float value per other distinct curve ("path/attribute"), each in order of first
// appearance, and per clip the bindings of its sampled curves onto those values.
// The value table lists the floats first, so a float's entry is its index.
struct ClipBindingSet
{
    std::vector<BoundTransformValues> transforms;
    // Per float value, the curve it stands for.
    std::vector<CurveDestination> curves;
    // The value table and one AnimationClipBinding per clip (null clips included).
    vuzezuz::AnimationSetBindings* animationSet = nullptr;
    // Some clip carries root motion (motion or root curves).
    bool hasRootMotion = false;
};

// Missing clips keep their record, with no curves. With a controller's parameter
// table, each parameter is mapped to the float value of the Animator curve of its
// name (an unpathed curve on the Animator itself), which then drives it.
ClipBindingSet* CreateClipBindingSet(const std::vector<AnimationClip*>& clips, vuzezuz::memory::Allocator& allocator,
                                     const vuzezuz::ParameterTable* parameters = nullptr);
void DestroyClipBindingSet(ClipBindingSet* set, vuzezuz::memory::Allocator& allocator);
// The two sets have the same values and bind each clip's curves onto them alike
// (what bindings built on one need of the other).
bool ClipBindingSetsBindAlike(const ClipBindingSet& a, const ClipBindingSet& b);

struct AnimatorGenericBindings
{
    // The set these bind; its owner keeps it for as long as they live.
    const ClipBindingSet* clipSet = nullptr;
    vuzezuz::ParameterValueArray* defaults = nullptr;
    std::vector<AnimatorTransformChannels> transforms;
    std::vector<AnimatorPropertyTarget> properties;
    // Among the transforms, the animated root's own (-1: not driven).
    int32_t rootChannels = -1;
    // With an avatar, per node of its skeleton the values driving it (the
    // avatar's bound values: an optimized hierarchy leaves those of nodes the
    // human pose drives unbound).
    std::vector<vuzezuz::TransformValueIndices> nodeValues;
    // Optimized hierarchies: per exposed transform whether it takes the pose's scale.
    bool optimized = false;
    std::vector<uint8_t> exposedScale;
};

// The avatar skeleton that stands for the hierarchy an optimized Animator lacks.
struct AnimatorOptimizedHierarchy
{
    const vuzezuz::AvatarConstant* avatar = nullptr;
    const ExposedTransformList* exposed = nullptr;
};

// With an optimized hierarchy, transform values bind to skeleton nodes by path
// hash (those the human pose drives stay unbound), others on exposed transforms.
// With an avatar (the optimized hierarchy's, or the one given), nodeValues maps
// its skeleton.
AnimatorGenericBindings* CreateAnimatorGenericBindings(const ClipBindingSet& set, Transform& root,
                                                       vuzezuz::memory::Allocator& allocator,
                                                       const AnimatorOptimizedHierarchy* optimized = nullptr,
                                                       const vuzezuz::AvatarConstant* avatar = nullptr);
void DestroyAnimatorGenericBindings(AnimatorGenericBindings* bindings, vuzezuz::memory::Allocator& allocator);

// Transforms from the values, without notifications (worker thread; each
// Animator touches only its own transforms). The skipped transform is left alone.
void WriteAnimatorTransforms(const AnimatorGenericBindings& bindings, const vuzezuz::ParameterValueArray& values,
                             const Transform* skipped);
// One transform's channels from the values, without notification.
void WriteAnimatorTransform(const AnimatorTransformChannels& channels, const vuzezuz::ParameterValueArray& values);
// Property targets from the values (main thread).
void WriteAnimatorProperties(const AnimatorGenericBindings& bindings, const vuzezuz::ParameterValueArray& values);
// The change notification of every driven transform (main thread).
void NotifyAnimatorTransforms(const AnimatorGenericBindings& bindings);
