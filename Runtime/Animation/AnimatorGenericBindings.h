#pragma once

// What an Animator's clips drive on the hierarchy below it. Compiled clips carry
// float curves only, so every distinct curve ("path/attribute") becomes one float
// value of the set. Curves on a transform's local position, Euler angles or scale
// group per transform into channels the write job sets without notifications;
// "m_LocalRotation.x" to ".w" drive the rotation directly (normalised when written);
// every other curve resolves through the binding cache to a property target that
// the main thread writes. The values the targets hold at binding time are the
// defaults the evaluation falls back to and the pose a rebind writes back.
// On an optimized hierarchy only the avatar's exposed transforms exist: curves on
// a transform drive the avatar skeleton's node at that path instead (its rest pose
// the default), the write builds the skeleton's pose from them and places the
// exposed transforms, and the other curves bind on the exposed transform that
// stands for their node.

#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/vuzezuz/controller/AnimationSetBindings.h"
#include "Runtime/Animation/vuzezuz/values/BoundValues.h"
#include "Runtime/Core/Callbacks/IAnimationBinding.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"

#include <vector>

class AnimationClip;
class Transform;
struct ExposedTransformList;
namespace vuzezuz
{
struct AvatarConstant;
struct SkeletonPose;
} // namespace vuzezuz

// Per transform, the float values driving each component (-1: not driven).
struct AnimatorTransformChannels
{
    Transform* transform = nullptr; // null on a skeleton node
    int32_t skeletonNode = -1;      // optimized hierarchies: the node driven in its place
    int32_t position[3] = {-1, -1, -1};
    int32_t euler[3] = {-1, -1, -1};
    int32_t quaternion[4] = {-1, -1, -1, -1};
    int32_t scale[3] = {-1, -1, -1};
    Vector3f defaultPosition;
    Vector3f defaultEuler; // degrees
    Quaternionf defaultRotation;
    Vector3f defaultScale;

    bool DrivesPosition() const { return position[0] >= 0 || position[1] >= 0 || position[2] >= 0; }
    bool DrivesEuler() const { return euler[0] >= 0 || euler[1] >= 0 || euler[2] >= 0; }
    bool DrivesQuaternion() const
    {
        return quaternion[0] >= 0 || quaternion[1] >= 0 || quaternion[2] >= 0 || quaternion[3] >= 0;
    }
    bool DrivesRotation() const { return DrivesEuler() || DrivesQuaternion(); }
    bool DrivesScale() const { return scale[0] >= 0 || scale[1] >= 0 || scale[2] >= 0; }
};

struct AnimatorPropertyTarget
{
    int32_t value;
    CurveTarget target;
};

// The clips' curves as the values of one animation set, whatever hierarchy they
// drive: one float value per distinct curve ("path/attribute", in order of first
// appearance), and per clip the bindings of its sampled curves onto those values.
struct ClipBindingSet
{
    // Per value, the curve it stands for.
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
    // Optimized hierarchies: per skeleton node the channels driving it (-1: the
    // rest pose holds), and per exposed transform whether it takes the pose's scale.
    bool optimized = false;
    std::vector<int32_t> nodeChannels;
    std::vector<uint8_t> exposedScale;
};

// The avatar skeleton that stands for the hierarchy an optimized Animator lacks.
struct AnimatorOptimizedHierarchy
{
    const vuzezuz::AvatarConstant* avatar = nullptr;
    const ExposedTransformList* exposed = nullptr;
};

// With an optimized hierarchy, transform curves bind to skeleton nodes by path
// hash (those the human pose drives stay unbound), others on exposed transforms.
AnimatorGenericBindings* CreateAnimatorGenericBindings(const ClipBindingSet& set, Transform& root,
                                                       vuzezuz::memory::Allocator& allocator,
                                                       const AnimatorOptimizedHierarchy* optimized = nullptr);
void DestroyAnimatorGenericBindings(AnimatorGenericBindings* bindings, vuzezuz::memory::Allocator& allocator);

// Transforms from the values, without notifications (worker thread; each
// Animator touches only its own transforms). The skipped transform is left alone.
void WriteAnimatorTransforms(const AnimatorGenericBindings& bindings, const vuzezuz::ParameterValueArray& values,
                             const Transform* skipped);
// One transform's channels from the values, without notification.
void WriteAnimatorTransform(const AnimatorTransformChannels& channels, const vuzezuz::ParameterValueArray& values);
// The skeleton's local pose of an optimized hierarchy from node 1 on: each node
// from its channels over the avatar's rest pose; with keepHuman, the nodes a human
// pose drives are left as they are. Node 0 is the caller's.
void ReadAnimatorSkeletonPose(const AnimatorGenericBindings& bindings, const vuzezuz::ParameterValueArray& values,
                              const vuzezuz::AvatarConstant& avatar, bool keepHuman, vuzezuz::SkeletonPose& pose);
// Property targets from the values (main thread).
void WriteAnimatorProperties(const AnimatorGenericBindings& bindings, const vuzezuz::ParameterValueArray& values);
// The change notification of every driven transform (main thread).
void NotifyAnimatorTransforms(const AnimatorGenericBindings& bindings);
