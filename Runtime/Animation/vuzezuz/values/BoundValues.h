#pragma once

#include "Runtime/Animation/vuzezuz/avatar/Avatar.h"
#include "Runtime/Animation/vuzezuz/clip/ClipConstant.h"
#include "Runtime/Animation/vuzezuz/values/ValueArrays.h"

#include <cstdint>

// Transfers between a clip's sampled curves or a skeleton's poses and the value
// arrays of bound properties.
namespace vuzezuz
{
// Per bound value, the first of the clip's curves that drive it (an index into
// the clip's value buffer), -1 when this clip does not drive it. Each array has
// as many entries as the value array's run of that type.
struct ClipCurveBindings
{
    const int16_t* positionCurves = nullptr;   // three curves x, y, z
    const int16_t* quaternionCurves = nullptr; // four curves x, y, z, w
    const int16_t* eulerCurves = nullptr;      // per quaternion value: three curves of degrees
    const uint8_t* rotationOrders = nullptr;   // per quaternion value: 0-5
    const int16_t* scaleCurves = nullptr;
    const int16_t* floatCurves = nullptr;
    const int16_t* intCurves = nullptr;
    // Per position, quaternion (four curves), Euler and scale value the clip
    // drives, the components its own curves give (bit c for component c); the
    // others are stand-ins that the bound defaults replace. Null: all of them.
    const uint8_t* positionComponents = nullptr;
    const uint8_t* quaternionComponents = nullptr;
    const uint8_t* eulerComponents = nullptr;
    const uint8_t* scaleComponents = nullptr;
    // The object-reference table: one 4-byte int per referenced object at a fixed
    // stride; referenceCount entries.
    const uint8_t* references = nullptr;
    uint32_t referenceCount = 0;
};

// Per skeleton node, where its transform lives in the value array; -1 = unbound.
struct TransformValueIndices
{
    int32_t position = -1;
    int32_t quaternion = -1;
    int32_t scale = -1;
};

// Degrees (x, y, z) as a quaternion in rotation order 0-5 (not renormalised).
float4 EulerToQuaternion(const float4& degrees, uint32_t order);

void ReadClipValues(const ParameterValueArray& defaults, const ClipConstant* constant, const ClipValueBuffer& buffer,
                    const ClipCurveBindings& bindings, uint32_t referenceStride, ParameterValueArray& output,
                    ValueMask& mask, uint8_t defaultMark);
void ReadClipBoundaryValues(const ClipConstant& constant, const ClipCurveBindings& bindings, const ValueMask& defined,
                            ParameterValueArray& start, ParameterValueArray& stop, ParameterValueArray& reference);

void WritePoseToValues(const SkeletonPose& pose, const TransformValueIndices* indices, ParameterValueArray& values);
// Nodes from firstNode on; with a human map, nodes whose entry is not -1 are left
// as they are.
void ReadPoseFromValues(const Skeleton& skeleton, const SkeletonPose& restPose, const ParameterValueArray& values,
                        const TransformValueIndices* indices, SkeletonPose& output, const int32_t* humanMap,
                        uint32_t firstNode);
// Node a and its ancestors up to stop node b (exclusive), root side first.
void ReadRootChainFromValues(const Skeleton& rootChain, const SkeletonPose& avatarRestPose,
                             const ParameterValueArray& values, const TransformValueIndices* avatarIndices,
                             const int32_t* rootChainIndices, SkeletonPose& output, int32_t a, int32_t b);
void WriteRootChainToValues(const Skeleton& rootChain, const SkeletonPose& pose,
                            const TransformValueIndices* avatarIndices, const int32_t* rootChainIndices,
                            ParameterValueArray& values, int32_t a, int32_t b);

// A generic avatar's root bone is driven relative to the motion transform: its
// values are rewritten so that the bone keeps where the clip put it while the
// chain above it hangs from X. local and global are poses of the avatar's
// root-chain skeleton; the chain's other nodes are written back as read.
void RebaseRootChainOnTransform(const AvatarConstant& avatar, const TransformValueIndices* avatarIndices,
                                const Xform& x, ParameterValueArray& values, SkeletonPose& local, SkeletonPose& global);
// The output values on the motion's current transform; with the loop pose, the
// start and stop values on its start and stop transforms too.
void RebaseRootChainValues(const AvatarConstant& avatar, const TransformValueIndices* avatarIndices,
                           const MotionState& motion, ParameterValueArray& values, ParameterValueArray* start,
                           ParameterValueArray* stop, SkeletonPose& local, SkeletonPose& global, bool loopPose);
} // namespace vuzezuz
