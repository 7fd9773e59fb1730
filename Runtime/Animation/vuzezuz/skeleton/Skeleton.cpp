/*
 * Stores a node hierarchy as flat arrays and converts poses over it between local and global
 * space, as transforms or as affine matrices. Parents precede their children, so the whole-pose
 * functions need one ascending pass, while the chain functions walk between a node and a stop node
 * or the root. Going to global runs from the top down and going to local from the bottom up. The
 * index maps match two skeletons by node id, and SkeletonPoseScatter can use such a map to move a
 * pose across. Skeletons and poses own separately allocated arrays that go back to the allocator
 * they came from.
 */
#include "Runtime/Animation/vuzezuz/skeleton/Skeleton.h"

#include <algorithm>
#include <cmath>

namespace vuzezuz
{
namespace
{
// A node's parent for the walks: a parent that does not come before its child
// (data breaking the parent-before-child order) ends the walk as a root would.
int32_t ParentOf(const Skeleton& skeleton, int32_t node)
{
    // Accepting just smaller indices makes a walk strictly descend, so it ends even if the parent
    // data contains a cycle or a node naming itself.
    const int32_t parent = skeleton.nodes[uint32_t(node)].parentId;
    return parent >= 0 && parent < node ? parent : -1;
}

// The component-wise reciprocal of a scale, components below 1e-9 counting as 1
// so that a collapsed parent leaves its child undivided.
float4 SafeReciprocalScale(const float4& s)
{
    // Signs are kept: a scale of (2, 0, -0.5) gives (0.5, 1, -2).
    const auto reciprocal = [](float v) { return 1.0f / (std::fabs(v) < 1e-9f ? 1.0f : v); };
    return {reciprocal(s.x), reciprocal(s.y), reciprocal(s.z), reciprocal(s.w)};
}

// Visits ancestors before descendants by recursing first, so a step can rely on its parent's
// result. The stop node is visited too and still receives its real parent: for the chain 0, 1, 4,
// 7 with node 7 and stop 1, the steps are 1, 4, 7, and node 1 gets parent 0. A stop node that is
// not on the chain lets the walk run to the root. Recursion is as deep as the chain is long.
template <class Step>
void WalkChainFromTop(const Skeleton& skeleton, int32_t node, int32_t stopNode, const Step& step)
{
    const int32_t parent = ParentOf(skeleton, node);
    if (parent != -1 && node != stopNode)
        WalkChainFromTop(skeleton, parent, stopNode, step);
    step(node, parent);
}

// The same nodes in the opposite order, child first, so a step sees its parent before the parent's
// own step has run.
template <class Step> void WalkChainToRoot(const Skeleton& skeleton, int32_t node, int32_t stopNode, const Step& step)
{
    for (;;)
    {
        const int32_t parent = ParentOf(skeleton, node);
        step(node, parent);
        if (parent == -1 || node == stopNode)
            return;
        node = parent;
    }
}

float ScaleSign(float value)
{
    // Zero counts as positive, so a collapsed axis does not wipe out quaternion components
    // multiplied by this sign.
    return value < 0.0f ? -1.0f : 1.0f;
}
} // namespace

// ---- Affine matrices ----

AffineMatrix XformToMatrix(const Xform& x)
{
    // Each column is a rotated axis times its scale, and the formulas assume a unit quaternion. A
    // 90 degree turn about Z, q = (0, 0, 0.7071, 0.7071), sends the X axis to c0 = (0, 1, 0).
    const float qx = x.q.x, qy = x.q.y, qz = x.q.z, qw = x.q.w;
    AffineMatrix m;
    m.c0 = float4{1.0f - 2.0f * (qy * qy + qz * qz), 2.0f * (qx * qy + qw * qz), 2.0f * (qx * qz - qw * qy), 0.0f} * x.s.x;
    m.c1 = float4{2.0f * (qx * qy - qw * qz), 1.0f - 2.0f * (qx * qx + qz * qz), 2.0f * (qy * qz + qw * qx), 0.0f} * x.s.y;
    m.c2 = float4{2.0f * (qx * qz + qw * qy), 2.0f * (qy * qz - qw * qx), 1.0f - 2.0f * (qx * qx + qy * qy), 0.0f} * x.s.z;
    m.c3 = x.t;
    return m;
}

AffineMatrix MatrixMul(const AffineMatrix& p, const AffineMatrix& l)
{
    // Transforms a direction, leaving out p's translation, which is added once for c3 alone. If p
    // scales by 2 and moves x by 1, and l moves x by 3, the result moves x by 1 + 2 * 3 = 7.
    const auto column = [&p](const float4& c) { return p.c0 * c.x + p.c1 * c.y + p.c2 * c.z; };
    AffineMatrix out;
    out.c0 = column(l.c0);
    out.c1 = column(l.c1);
    out.c2 = column(l.c2);
    out.c3 = p.c3 + column(l.c3);
    return out;
}

AffineMatrix AffineInverse(const AffineMatrix& m)
{
    // This cross product serves both the determinant and the first row of the inverse.
    const float4 r0 = Cross3(m.c1, m.c2);
    const float det = Dot3(m.c0, r0);
    // Written as a negated comparison so that a NaN determinant also returns the default matrix.
    // The limit is absolute: a uniform scale of 1e-11 has a determinant near 1e-33 and counts as
    // singular.
    if (!(std::fabs(det) >= 1e-30f))
        return AffineMatrix{};
    // The rows of the inverse are the columns' cross products over the determinant.
    const float4 rows[3] = {r0 / det, Cross3(m.c2, m.c0) / det, Cross3(m.c0, m.c1) / det};
    AffineMatrix inverse;
    // The rows are transposed into column storage here.
    inverse.c0 = float4{rows[0].x, rows[1].x, rows[2].x, 0.0f};
    inverse.c1 = float4{rows[0].y, rows[1].y, rows[2].y, 0.0f};
    inverse.c2 = float4{rows[0].z, rows[1].z, rows[2].z, 0.0f};
    const float4 t = m.c3;
    // The inverse must undo the translation after the linear part, hence the inverted linear part
    // applied to t and negated.
    inverse.c3 = -float4{Dot3(rows[0], t), Dot3(rows[1], t), Dot3(rows[2], t), 0.0f};
    return inverse;
}

namespace
{
// v / |v|, or the fallback axis when v is too short to have a direction.
float4 UnitAxis(const float4& v, const float4& fallback)
{
    // A NaN length fails the comparison as well and yields the fallback.
    const float length = Length3(v);
    return length >= 1e-30f ? v / length : fallback;
}

// The quaternion of the rotation with these orthonormal columns.
float4 RotationToQuaternion(const float4& x, const float4& y, const float4& z)
{
    // The branches pick a component that is well away from zero, since the others are divided by
    // it; s is four times that component. The identity has trace 3, so s = 4 and w = 1. A half
    // turn about Y has trace -1 and w = 0, so the y branch is taken, with s = 4 and y = 1.
    const float trace = x.x + y.y + z.z;
    float4 q;
    if (trace > 0.0f)
    {
        const float s = std::sqrt(trace + 1.0f) * 2.0f;
        q = float4{(y.z - z.y) / s, (z.x - x.z) / s, (x.y - y.x) / s, 0.25f * s};
    }
    else if (x.x > y.y && x.x > z.z)
    {
        const float s = std::sqrt(1.0f + x.x - y.y - z.z) * 2.0f;
        q = float4{0.25f * s, (y.x + x.y) / s, (z.x + x.z) / s, (y.z - z.y) / s};
    }
    else if (y.y > z.z)
    {
        const float s = std::sqrt(1.0f + y.y - x.x - z.z) * 2.0f;
        q = float4{(y.x + x.y) / s, 0.25f * s, (z.y + y.z) / s, (z.x - x.z) / s};
    }
    else
    {
        const float s = std::sqrt(1.0f + z.z - x.x - y.y) * 2.0f;
        q = float4{(z.x + x.z) / s, (z.y + y.z) / s, 0.25f * s, (x.y - y.x) / s};
    }
    return QuatNormalize(q);
}
} // namespace

Xform MatrixToXform(const AffineMatrix& m)
{
    const float4 x = UnitAxis(m.c0, float4{1.0f, 0.0f, 0.0f, 0.0f});
    // Removing the part of c1 along x makes the axes perpendicular. Any shear in the matrix is
    // lost this way, as rotation and scale cannot express it.
    const float4 y = UnitAxis(m.c1 - x * Dot3(m.c1, x), float4{0.0f, 1.0f, 0.0f, 0.0f});
    const float4 z = Cross3(x, y);
    // A mirrored matrix keeps a proper rotation and carries the mirror in z's scale.
    const float zSign = Dot3(m.c2, z) < 0.0f ? -1.0f : 1.0f;
    Xform result;
    result.t = float4{m.c3.x, m.c3.y, m.c3.z, 0.0f};
    result.q = RotationToQuaternion(x, y, z);
    // A matrix that mirrors X, with c0 = (-1, 0, 0), gives z = (0, 0, -1) against c2 = (0, 0, 1).
    // It comes back as a half turn about Y with scale (1, 1, -1), which is the same mapping.
    result.s = float4{Length3(m.c0), Length3(m.c1), Length3(m.c2) * zSign, 1.0f};
    return result;
}

Skeleton* CreateSkeleton(uint32_t nodeCount, uint32_t axesCount, memory::Allocator& allocator)
{
    Skeleton* skeleton = memory::NewRecord<Skeleton>(allocator);
    skeleton->nodeCount = nodeCount;
    // nodes and ids run in parallel: the same index addresses a node and its id.
    skeleton->nodes = memory::NewArray<SkeletonNode>(allocator, nodeCount, 4);
    skeleton->ids = memory::NewArray<uint32_t>(allocator, nodeCount, 4);
    skeleton->axesCount = axesCount;
    skeleton->axes = memory::NewArray<BoneAxes>(allocator, axesCount, 16);
    return skeleton;
}

void DestroySkeleton(Skeleton* skeleton, memory::Allocator& allocator)
{
    if (skeleton == nullptr)
        return;
    // The arrays are released before the record, because their pointers are read from it.
    allocator.Deallocate(skeleton->axes.Get());
    allocator.Deallocate(skeleton->ids.Get());
    allocator.Deallocate(skeleton->nodes.Get());
    allocator.Deallocate(skeleton);
}

const BoneAxes* SkeletonNodeAxes(const Skeleton& skeleton, int32_t node)
{
    // The axes index is checked but the node index is not, so node must be valid. With three axes,
    // ids 0 to 2 resolve, while -1 and 3 give null.
    const int32_t axes = skeleton.nodes[uint32_t(node)].axesId;
    return axes >= 0 && uint32_t(axes) < skeleton.axesCount ? &skeleton.axes[uint32_t(axes)] : nullptr;
}

float4 SkeletonNodePostRotation(const Skeleton& skeleton, int32_t node)
{
    const BoneAxes* axes = SkeletonNodeAxes(skeleton, node);
    // The identity lets callers multiply by the result without checking whether the node has axes.
    return axes != nullptr ? axes->postQ : QuatIdentity();
}

int32_t SkeletonFindNode(const Skeleton& skeleton, uint32_t id)
{
    // A linear search: if an id occurs twice, the lowest index wins.
    for (uint32_t i = 0; i < skeleton.nodeCount; ++i)
    {
        if (skeleton.ids[i] == id)
            return int32_t(i);
    }
    return -1;
}

void SkeletonBuildIndexMap(int32_t* out, const Skeleton& source, const Skeleton& target)
{
    // out needs room for source.nodeCount entries, and ids absent from the target map to -1. Each
    // entry costs a search through the target.
    for (uint32_t i = 0; i < source.nodeCount; ++i)
        out[i] = SkeletonFindNode(target, source.ids[i]);
}

void SkeletonBuildReverseIndexMap(int32_t* out, const int32_t* forward, const Skeleton& source, const Skeleton& target)
{
    // out needs target.nodeCount entries. Prefilling marks the target nodes that no source node
    // reaches.
    std::fill_n(out, target.nodeCount, -1);
    for (uint32_t i = 0; i < source.nodeCount; ++i)
    {
        // When several source nodes map to one target, the last wins: forward {1, -1, 1} with two
        // target nodes gives {-1, 2}.
        if (forward[i] >= 0 && uint32_t(forward[i]) < target.nodeCount)
            out[forward[i]] = int32_t(i);
    }
}

SkeletonPose* CreateSkeletonPose(const Skeleton& skeleton, memory::Allocator& allocator)
{
    SkeletonPose* pose = memory::NewRecord<SkeletonPose>(allocator);
    // The pose carries its own count so that copies and conversions can be bounded without the
    // skeleton.
    pose->count = skeleton.nodeCount;
    pose->values = memory::NewArray<Xform>(allocator, skeleton.nodeCount, 16);
    return pose;
}

SkeletonMatrixPose* CreateSkeletonMatrixPose(const Skeleton& skeleton, memory::Allocator& allocator)
{
    SkeletonMatrixPose* pose = memory::NewRecord<SkeletonMatrixPose>(allocator);
    pose->count = skeleton.nodeCount;
    pose->values = memory::NewArray<AffineMatrix>(allocator, skeleton.nodeCount, 16);
    return pose;
}

void DestroySkeletonPose(SkeletonPose* pose, memory::Allocator& allocator)
{
    if (pose == nullptr)
        return;
    allocator.Deallocate(pose->values.Get());
    allocator.Deallocate(pose);
}

void DestroySkeletonMatrixPose(SkeletonMatrixPose* pose, memory::Allocator& allocator)
{
    if (pose == nullptr)
        return;
    allocator.Deallocate(pose->values.Get());
    allocator.Deallocate(pose);
}

void SkeletonPoseCopy(const SkeletonPose& source, SkeletonPose& destination)
{
    // With differing sizes the shorter one decides, and further destination nodes keep their
    // values.
    std::copy_n(source.values.Get(), std::min(source.count, destination.count), destination.values.Get());
}

void SkeletonPoseScatter(const SkeletonPose& source, SkeletonPose& destination, uint32_t count, const int32_t* map)
{
    // map must hold at least this many entries. Destination nodes that no entry names keep their
    // values, so a partial map overlays the pose.
    count = std::min(count, source.count);
    for (uint32_t i = 0; i < count; ++i)
    {
        if (map[i] >= 0 && uint32_t(map[i]) < destination.count)
            destination.values[uint32_t(map[i])] = source.values[i];
    }
}

void SkeletonPoseToMatrices(const SkeletonPose& source, SkeletonMatrixPose& destination)
{
    const uint32_t count = std::min(source.count, destination.count);
    for (uint32_t i = 0; i < count; ++i)
        destination.values[i] = XformToMatrix(source.values[i]);
}

void SkeletonPoseComputeGlobal(const Skeleton& skeleton, const SkeletonPose& local, SkeletonPose& global)
{
    const uint32_t count = std::min({skeleton.nodeCount, local.count, global.count});
    for (uint32_t i = 0; i < count; ++i)
    {
        const int32_t parent = ParentOf(skeleton, int32_t(i));
        // The parent has a smaller index, so its global transform was already written in this
        // pass.
        global.values[i] = parent == -1 ? local.values[i] : XformMul(global.values[uint32_t(parent)], local.values[i]);
    }
}

void SkeletonMatrixPoseComputeGlobal(const Skeleton& skeleton, const SkeletonMatrixPose& local,
                                     SkeletonMatrixPose& global)
{
    const uint32_t count = std::min({skeleton.nodeCount, local.count, global.count});
    for (uint32_t i = 0; i < count; ++i)
    {
        const int32_t parent = ParentOf(skeleton, int32_t(i));
        // Matrix products keep the shear that a non-uniformly scaled parent gives a rotated child,
        // which an Xform has no field for.
        global.values[i] =
            parent == -1 ? local.values[i] : MatrixMul(global.values[uint32_t(parent)], local.values[i]);
    }
}

void SkeletonPoseComputeGlobalChain(const Skeleton& skeleton, const SkeletonPose& local, SkeletonPose& global,
                                    int32_t node, int32_t stopNode)
{
    // When the walk ends at stopNode below a root, the global transform of stopNode's parent is
    // read but not computed, so it must already be up to date.
    WalkChainFromTop(skeleton, node, stopNode,
                     [&](int32_t n, int32_t parent)
                     {
                         global.values[uint32_t(n)] =
                             parent == -1 ? local.values[uint32_t(n)]
                                          : XformMul(global.values[uint32_t(parent)], local.values[uint32_t(n)]);
                     });
}

void SkeletonPoseComputeLocalChain(const Skeleton& skeleton, const SkeletonPose& global, SkeletonPose& local,
                                   int32_t node, int32_t stopNode)
{
    WalkChainToRoot(skeleton, node, stopNode,
                    [&](int32_t n, int32_t parent)
                    {
                        // Child-first order and this copy keep the result correct even if both
                        // poses share storage: the parent's entry is still global when its child
                        // reads it.
                        const Xform g = global.values[uint32_t(n)];
                        if (parent == -1)
                        {
                            local.values[uint32_t(n)] = g;
                            return;
                        }
                        const Xform& p = global.values[uint32_t(parent)];
                        const float4 inverseScale = SafeReciprocalScale(p.s);
                        const float4 inverseRotation = QuatConj(p.q);
                        Xform& out = local.values[uint32_t(n)];
                        // Undoes the parent in reverse order: translation, rotation, then scale.
                        // With an unrotated parent at x = 1 and scale 2, a global x of 5 becomes
                        // (5 - 1) / 2 = 2.
                        out.t = QuatRotate(inverseRotation, g.t - p.t) * inverseScale;
                        out.q = QuatMul(inverseRotation, g.q);
                        out.s = g.s * inverseScale;
                    });
}

void SkeletonPoseComputeGlobalRotationChain(const Skeleton& skeleton, const SkeletonPose& local,
                                            SkeletonPose& global, int32_t node, int32_t stopNode)
{
    WalkChainFromTop(skeleton, node, stopNode,
                     [&](int32_t n, int32_t parent)
                     {
                         const float4 q = local.values[uint32_t(n)].q;
                         // Translations and scales in global stay as they were, and scale signs
                         // play no part. Normalising at each level keeps rounding from building up
                         // along the chain.
                         global.values[uint32_t(n)].q =
                             parent == -1 ? q : QuatNormalize(QuatMul(global.values[uint32_t(parent)].q, q));
                     });
}

void SkeletonPoseComputeLocalRotationChain(const Skeleton& skeleton, const SkeletonPose& global,
                                           SkeletonPose& local, int32_t node, int32_t stopNode)
{
    WalkChainToRoot(skeleton, node, stopNode,
                    [&](int32_t n, int32_t parent)
                    {
                        const float4 q = global.values[uint32_t(n)].q;
                        // Inverts the step of the global rotation chain; the parent's global
                        // rotation must be valid, including that of stopNode's parent.
                        local.values[uint32_t(n)].q =
                            parent == -1 ? q
                                         : QuatNormalize(QuatMul(QuatConj(global.values[uint32_t(parent)].q), q));
                    });
}

float4 SkeletonPoseGetGlobalRotation(const Skeleton& skeleton, const SkeletonPose& local, int32_t node)
{
    // Accumulates upwards from the node without needing a global pose. The node's own scale is not
    // consulted, just those of its ancestors.
    float4 r = local.values[uint32_t(node)].q;
    for (int32_t a = ParentOf(skeleton, node); a != -1; a = ParentOf(skeleton, a))
    {
        const Xform& ancestor = local.values[uint32_t(a)];
        const float sx = ScaleSign(ancestor.s.x), sy = ScaleSign(ancestor.s.y), sz = ScaleSign(ancestor.s.z);
        // Carries the rotation through the ancestor's mirroring, which acts before the ancestor's
        // own rotation and so must come before the product. A negative x scale flips y and z but
        // keeps x, turning 30 degrees about Z into -30; two negative axes flip the two matching
        // components.
        r = float4{r.x * sy * sz, r.y * sx * sz, r.z * sx * sy, r.w};
        r = QuatMul(ancestor.q, r);
    }
    return r;
}
} // namespace vuzezuz
