#pragma once

#include "Runtime/Animation/vuzezuz/blob/RelativePointer.h"
#include "Runtime/Animation/vuzezuz/math/Xform.h"
#include "Runtime/Animation/vuzezuz/memory/Allocator.h"

#include <cstdint>

// Animated hierarchies as flat node arrays in parent-before-child order, and their
// poses: one Xform per node, local (relative to the parent) or global (relative to
// the skeleton's root space), or one affine matrix per node.
namespace vuzezuz
{
struct SkeletonNode
{
    int32_t parentId = -1; // -1 for a root
    int32_t axesId = -1;   // into the skeleton's axes, -1 without a joint frame
};

// The joint frame and limits of one node: local rotation = preQ x joint x conj(postQ).
struct BoneAxes
{
    float4 preQ{0, 0, 0, 1};
    float4 postQ{0, 0, 0, 1};
    float4 sign{1, 1, 1, 1};     // a negative component reverses that degree of freedom
    float4 limitMin{0, 0, 0, 0}; // radians, x, y, z
    float4 limitMax{0, 0, 0, 0};
    float length = 0.0f;
    int32_t type = 1; // parameterisation of the joint rotation: 1, 2, 3
};

// A constant: never modified at run time, shared by every instance.
struct Skeleton
{
    uint32_t nodeCount = 0;
    RelativePointer<SkeletonNode> nodes;
    RelativePointer<uint32_t> ids; // bone path identifiers, one per node
    uint32_t axesCount = 0;
    RelativePointer<BoneAxes> axes;
};

struct SkeletonPose
{
    uint32_t count = 0;
    RelativePointer<Xform> values;
};

// Columns c0..c2 are the scaled rotation axes, c3 the translation; affine, no
// fourth row.
struct alignas(16) AffineMatrix
{
    float4 c0{1, 0, 0, 0}, c1{0, 1, 0, 0}, c2{0, 0, 1, 0}, c3{0, 0, 0, 0};
};

struct SkeletonMatrixPose
{
    uint32_t count = 0;
    RelativePointer<AffineMatrix> values;
};

AffineMatrix XformToMatrix(const Xform& x);
// p x l: l placed in p's frame.
AffineMatrix MatrixMul(const AffineMatrix& p, const AffineMatrix& l);
// The inverse; a matrix whose determinant is below 1e-30 in magnitude has none
// and gives the identity.
AffineMatrix AffineInverse(const AffineMatrix& m);
// The translation, the rotation of the orthonormalised axes (an axis shorter than
// 1e-30 stands for the unit axis) and the axes' lengths as scale.
Xform MatrixToXform(const AffineMatrix& m);

// A skeleton with nodeCount roots (parents -1, no axes, IDs 0) and axesCount
// default joint frames, for its builder to fill.
Skeleton* CreateSkeleton(uint32_t nodeCount, uint32_t axesCount, memory::Allocator& allocator);
void DestroySkeleton(Skeleton* skeleton, memory::Allocator& allocator);

// The node's joint frame, null for a node without one.
const BoneAxes* SkeletonNodeAxes(const Skeleton& skeleton, int32_t node);
// Its post-rotation, the identity without a joint frame.
float4 SkeletonNodePostRotation(const Skeleton& skeleton, int32_t node);

// The first node with the ID, else -1.
int32_t SkeletonFindNode(const Skeleton& skeleton, uint32_t id);
// out[i] = the target node with source node i's ID (-1 when none).
void SkeletonBuildIndexMap(int32_t* out, const Skeleton& source, const Skeleton& target);
// out (one per target node) = the source node mapped onto it, else -1; a later
// source node wins.
void SkeletonBuildReverseIndexMap(int32_t* out, const int32_t* forward, const Skeleton& source, const Skeleton& target);

SkeletonPose* CreateSkeletonPose(const Skeleton& skeleton, memory::Allocator& allocator);
SkeletonMatrixPose* CreateSkeletonMatrixPose(const Skeleton& skeleton, memory::Allocator& allocator);
void DestroySkeletonPose(SkeletonPose* pose, memory::Allocator& allocator);
void DestroySkeletonMatrixPose(SkeletonMatrixPose* pose, memory::Allocator& allocator);

void SkeletonPoseCopy(const SkeletonPose& source, SkeletonPose& destination);
// destination[map[i]] = source[i] for i < count; entries of -1 (nodes the
// destination lacks) and entries outside the destination are skipped.
void SkeletonPoseScatter(const SkeletonPose& source, SkeletonPose& destination, uint32_t count, const int32_t* map);
void SkeletonPoseToMatrices(const SkeletonPose& source, SkeletonMatrixPose& destination);

void SkeletonPoseComputeGlobal(const Skeleton& skeleton, const SkeletonPose& local, SkeletonPose& global);
void SkeletonMatrixPoseComputeGlobal(const Skeleton& skeleton, const SkeletonMatrixPose& local,
                                     SkeletonMatrixPose& global);
// The chain from stopNode (or the root, when it is no ancestor) down to node.
// Local and global may be one pose.
void SkeletonPoseComputeGlobalChain(const Skeleton& skeleton, const SkeletonPose& local, SkeletonPose& global,
                                    int32_t node, int32_t stopNode);
void SkeletonPoseComputeLocalChain(const Skeleton& skeleton, const SkeletonPose& global, SkeletonPose& local,
                                   int32_t node, int32_t stopNode);
void SkeletonPoseComputeGlobalRotationChain(const Skeleton& skeleton, const SkeletonPose& local,
                                            SkeletonPose& global, int32_t node, int32_t stopNode);
void SkeletonPoseComputeLocalRotationChain(const Skeleton& skeleton, const SkeletonPose& global,
                                           SkeletonPose& local, int32_t node, int32_t stopNode);
// The node's rotation in root space, with mirrored (negatively scaled) ancestors
// flipping the rotation's axes.
float4 SkeletonPoseGetGlobalRotation(const Skeleton& skeleton, const SkeletonPose& local, int32_t node);
} // namespace vuzezuz
