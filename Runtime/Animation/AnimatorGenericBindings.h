#pragma once

// What an Animator's clips drive on the hierarchy below it. Compiled clips carry
// float curves only, so every distinct curve ("path/attribute") becomes one float
// value of the set. Curves on a transform's local position, Euler angles or scale
// group per transform into channels the write job sets without notifications;
// "m_LocalRotation.x" to ".w" drive the rotation directly (normalised when written);
// every other curve resolves through the binding cache to a property target that
// the main thread writes. The values the targets hold at binding time are the
// defaults the evaluation falls back to and the pose a rebind writes back.

#include "Runtime/Animation/vuzezuz/controller/AnimationSetBindings.h"
#include "Runtime/Animation/vuzezuz/values/BoundValues.h"
#include "Runtime/Core/Callbacks/IAnimationBinding.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"

#include <vector>

class AnimationClip;
class Transform;

// Per transform, the float values driving each component (-1: not driven).
struct AnimatorTransformChannels
{
    Transform* transform = nullptr;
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

struct AnimatorGenericBindings
{
    // The value table and one AnimationClipBinding per clip (null clips included).
    vuzezuz::AnimationSetBindings* set = nullptr;
    vuzezuz::ParameterValueArray* defaults = nullptr;
    std::vector<AnimatorTransformChannels> transforms;
    std::vector<AnimatorPropertyTarget> properties;
    // Among the transforms, the animated root's own (-1: not driven).
    int32_t rootChannels = -1;
    // Some clip carries root motion (motion or root curves).
    bool hasRootMotion = false;
};

AnimatorGenericBindings* CreateAnimatorGenericBindings(const std::vector<AnimationClip*>& clips, Transform& root,
                                                       vuzezuz::memory::Allocator& allocator);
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
