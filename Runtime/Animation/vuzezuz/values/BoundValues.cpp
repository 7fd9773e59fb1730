/*
 * Moves animation values between three forms: sampled clip curves, skeleton poses, and value
 * arrays with one run per value type. Clip values go in through the curve bindings, where -1 means
 * undriven: ReadClipValues then takes the default and records the source in a mask, and
 * ReadClipBoundaryValues uses such a mask to pick the values whose start, stop and reference it
 * fills. Poses go in and out node by node through TransformValueIndices, again with -1 for an
 * unbound channel. The rebase functions combine these steps: they read a root chain, go to global
 * space, swap the root transform, return to local space and write the values back. Apart from a
 * constant sign table, all state belongs to the caller.
 */
#include "Runtime/Animation/vuzezuz/values/BoundValues.h"

#include "Runtime/Animation/vuzezuz/math/FastMath.h"

#include <cstring>

namespace vuzezuz
{
namespace
{
struct RotationOrderSigns
{
    // Signs of the terms scaled by cy, in x, y, z, w order.
    float4 m;
    // Signs of the terms scaled by sy.
    float4 n;
};

// Sign vectors per rotation order: q = m * (cy A) + n * (sy B), A and B built
// from the x and z half angles.
struct RotationOrderTable
{
    // Indexed by rotation order, so the position of a row is part of the data format and rows
    // can't be reordered.
    RotationOrderSigns orders[6];
};

// The unit's static initialiser: the table is complete before any clip is read,
// and constant-initialised, so no other initialiser can see it half built.
constexpr RotationOrderTable InitRotationOrderTable()
{
    // In each row the product on the right names the order, with the rightmost rotation applied
    // first. Reordering the three factors changes only signs, never which half-angle products meet
    // in a component, so two sign vectors per order are enough.
    return {{
        {{1, 1, 1, 1}, {-1, 1, -1, 1}}, // qz qy qx
        {{1, 1, 1, 1}, {1, 1, -1, -1}}, // qy qz qx
        {{1, -1, 1, 1}, {-1, 1, 1, 1}}, // qx qz qy
        {{1, 1, 1, 1}, {-1, 1, 1, -1}}, // qz qx qy
        {{1, -1, 1, 1}, {1, 1, -1, 1}}, // qy qx qz
        {{1, -1, 1, 1}, {1, 1, 1, -1}}, // qx qy qz
    }};
}

constexpr RotationOrderTable kRotationOrders = InitRotationOrderTable();

// A rotation by an angle has the sine and cosine of half that angle in its quaternion, hence the
// 0.5: 90 degrees becomes 45 degrees, about 0.785 radians.
void HalfAngleSinCos(float degrees, float& sine, float& cosine)
{
    FastSinCos(degrees * kDegreesToRadians * 0.5f, sine, cosine);
}

// Gathers consecutive curves into one vector: k = 7 with 3 components reads v[7], v[8] and v[9]
// and leaves w at 0. There is no bounds check, so k must be a valid first curve and not -1.
float4 ReadVector(const float* v, int k, int components)
{
    float4 out{0, 0, 0, 0};
    for (int i = 0; i < components; ++i)
        out[i] = v[k + i];
    return out;
}

// Same layout as ReadVector, but taken from the clip's start and stop pairs, which are indexed by
// curve as well.
float4 ReadStartStop(const ClipConstant& constant, int k, int components, bool stop)
{
    const StartStopValue* pairs = constant.startStopValues.begin();
    float4 out{0, 0, 0, 0};
    for (int i = 0; i < components; ++i)
        out[i] = stop ? pairs[k + i].stop : pairs[k + i].start;
    return out;
}

float4 ReadReference(const ClipConstant& constant, int k, int components)
{
    // A clip without reference values uses its start values as the reference, so callers get a
    // usable result either way.
    if (constant.referenceValues.empty())
        return ReadStartStop(constant, k, components, false);
    return ReadVector(constant.referenceValues.begin(), k, components);
}

// A three- or four-component value whose curves start at k: start, stop and
// reference, converted by toValue.
template <class Convert>
void ReadBoundaryTriple(const ClipConstant& constant, int k, int components, Convert toValue, float4& start,
                        float4& stop, float4& reference)
{
    // Conversion comes after the components are gathered, because Euler degrees become a
    // quaternion only as a whole triple. The three results are converted independently.
    start = toValue(ReadStartStop(constant, k, components, false));
    stop = toValue(ReadStartStop(constant, k, components, true));
    reference = toValue(ReadReference(constant, k, components));
}

Xform NodeFromValues(const ParameterValueArray& values, const TransformValueIndices& index, const Xform& rest)
{
    // Each channel falls back on its own: a node with only its rotation bound takes q from the
    // values, and t and s from the rest pose.
    Xform x;
    x.t = index.position != -1 ? values.m_PositionValues[index.position] : rest.t;
    x.q = index.quaternion != -1 ? values.m_QuaternionValues[index.quaternion] : rest.q;
    x.s = index.scale != -1 ? values.m_ScaleValues[index.scale] : rest.s;
    return x;
}

void NodeToValues(const Xform& x, const TransformValueIndices& index, ParameterValueArray& values)
{
    // The mirror of NodeFromValues: an unbound channel has nowhere to go, so it is dropped and no
    // value is touched.
    if (index.position != -1)
        values.m_PositionValues[index.position] = x.t;
    if (index.quaternion != -1)
        values.m_QuaternionValues[index.quaternion] = x.q;
    if (index.scale != -1)
        values.m_ScaleValues[index.scale] = x.s;
}
} // namespace

// Builds the quaternion from half-angle products instead of multiplying three quaternions. For
// (90, 0, 0) in order 0, sx and cx are about 0.707, cy and cz are 1, sy and sz are 0; a is (0.707,
// 0, 0, 0.707), the b term vanishes, and the result is a quarter turn about x.
float4 EulerToQuaternion(const float4& degrees, uint32_t order)
{
    float sx, cx, sy, cy, sz, cz;
    HalfAngleSinCos(degrees.x, sx, cx);
    HalfAngleSinCos(degrees.y, sy, cy);
    HalfAngleSinCos(degrees.z, sz, cz);
    // An order outside 0-5 is treated as order 0, which keeps the index inside the table.
    const RotationOrderSigns& signs = kRotationOrders.orders[order < 6 ? order : 0];
    const float4 a{sx * cz, sx * sz, cx * sz, cx * cz};
    const float4 b{cx * sz, cx * cz, sx * cz, sx * sz};
    return signs.m * (a * cy) + signs.n * (b * sy);
}

// ---- Clips ----

void ReadClipValues(const ParameterValueArray& defaults, const ClipConstant*, const ClipValueBuffer& buffer,
                    const ClipCurveBindings& bindings, uint32_t referenceStride, ParameterValueArray& output,
                    ValueMask& mask, uint8_t defaultMark)
{
    // The loops below run to the output's counts, so the defaults, the mask and the binding arrays
    // need at least as many entries per type. Mask entries become 1 where the clip drives the
    // value and defaultMark elsewhere, which lets the caller choose whether defaults count as
    // written.
    const float* v = buffer.values;
    for (uint32_t i = 0; i < output.m_PositionValues.count; ++i)
    {
        const int k = bindings.positionCurves[i];
        output.m_PositionValues[i] = k == -1 ? defaults.m_PositionValues[i] : ReadVector(v, k, 3);
        mask.m_PositionValues[i] = k == -1 ? defaultMark : 1;
    }
    for (uint32_t i = 0; i < output.m_QuaternionValues.count; ++i)
    {
        const int g = bindings.quaternionCurves[i];
        // The Euler bindings are optional as a whole; a null array acts as -1 for each quaternion
        // value.
        const int e = bindings.eulerCurves != nullptr ? bindings.eulerCurves[i] : -1;
        if (g == -1 && e == -1)
        {
            output.m_QuaternionValues[i] = defaults.m_QuaternionValues[i];
            mask.m_QuaternionValues[i] = defaultMark;
            continue;
        }
        // Quaternion curves win when both kinds are bound. The rotation order is read only on the
        // Euler path, so rotationOrders may stay null when there are no Euler curves.
        output.m_QuaternionValues[i] =
            g != -1 ? ReadVector(v, g, 4) : EulerToQuaternion(ReadVector(v, e, 3), bindings.rotationOrders[i]);
        mask.m_QuaternionValues[i] = 1;
    }
    for (uint32_t i = 0; i < output.m_ScaleValues.count; ++i)
    {
        const int k = bindings.scaleCurves[i];
        output.m_ScaleValues[i] = k == -1 ? defaults.m_ScaleValues[i] : ReadVector(v, k, 3);
        mask.m_ScaleValues[i] = k == -1 ? defaultMark : 1;
    }
    for (uint32_t i = 0; i < output.m_FloatValues.count; ++i)
    {
        const int k = bindings.floatCurves[i];
        output.m_FloatValues[i] = k == -1 ? defaults.m_FloatValues[i] : v[k];
        mask.m_FloatValues[i] = k == -1 ? defaultMark : 1;
    }
    for (uint32_t i = 0; i < output.m_IntValues.count; ++i)
    {
        const int k = bindings.intCurves[i];
        // The sampled value picks an entry of the reference table; a value outside
        // the table (damaged clip data) falls back to the default like an unbound one.
        const float sampled = k == -1 ? -1.0f : v[k];
        // The -1 used for an unbound curve fails the first test, and a NaN sample fails both, so
        // the conversion to unsigned below sees only values it can represent.
        const bool inTable = sampled >= 0.0f && sampled < float(bindings.referenceCount);
        if (!inTable)
        {
            output.m_IntValues[i] = defaults.m_IntValues[i];
            mask.m_IntValues[i] = defaultMark;
            continue;
        }
        // The conversion truncates: a sample of 2.7 picks entry 2, which with a stride of 12
        // begins at byte 24.
        const uint32_t entry = uint32_t(sampled);
        // The offset is computed in 64 bits so that a large table can't wrap it, and memcpy allows
        // entries at addresses not aligned for an int.
        std::memcpy(&output.m_IntValues[i], bindings.references + uint64_t(entry) * referenceStride, 4);
        mask.m_IntValues[i] = 1;
    }
}

// Fills only values whose mask entry is exactly 1 and that have a curve; the rest keep what the
// three arrays held before. A default mark other than 1 in ReadClipValues therefore excludes
// defaulted values here. Integer values are not handled.
void ReadClipBoundaryValues(const ClipConstant& constant, const ClipCurveBindings& bindings, const ValueMask& defined,
                            ParameterValueArray& start, ParameterValueArray& stop, ParameterValueArray& reference)
{
    const auto same = [](const float4& value) { return value; };
    for (uint32_t i = 0; i < start.m_PositionValues.count; ++i)
        if (defined.m_PositionValues[i] == 1 && bindings.positionCurves[i] != -1)
            ReadBoundaryTriple(constant, bindings.positionCurves[i], 3, same, start.m_PositionValues[i],
                               stop.m_PositionValues[i], reference.m_PositionValues[i]);
    for (uint32_t i = 0; i < start.m_ScaleValues.count; ++i)
        if (defined.m_ScaleValues[i] == 1 && bindings.scaleCurves[i] != -1)
            ReadBoundaryTriple(constant, bindings.scaleCurves[i], 3, same, start.m_ScaleValues[i],
                               stop.m_ScaleValues[i], reference.m_ScaleValues[i]);
    for (uint32_t i = 0; i < start.m_QuaternionValues.count; ++i)
    {
        if (defined.m_QuaternionValues[i] != 1)
            continue;
        const int g = bindings.quaternionCurves[i];
        // The same precedence as in ReadClipValues, quaternion before Euler, so the boundary
        // values come from the same curves as the sampled value.
        const int e = bindings.eulerCurves != nullptr ? bindings.eulerCurves[i] : -1;
        if (g != -1)
            ReadBoundaryTriple(constant, g, 4, same, start.m_QuaternionValues[i], stop.m_QuaternionValues[i],
                               reference.m_QuaternionValues[i]);
        else if (e != -1)
        {
            const uint32_t order = bindings.rotationOrders[i];
            const auto toQuaternion = [order](const float4& degrees) { return EulerToQuaternion(degrees, order); };
            ReadBoundaryTriple(constant, e, 3, toQuaternion, start.m_QuaternionValues[i], stop.m_QuaternionValues[i],
                               reference.m_QuaternionValues[i]);
        }
    }
    for (uint32_t i = 0; i < start.m_FloatValues.count; ++i)
    {
        const int k = bindings.floatCurves[i];
        if (defined.m_FloatValues[i] != 1 || k == -1)
            continue;
        start.m_FloatValues[i] = constant.startStopValues[k].start;
        stop.m_FloatValues[i] = constant.startStopValues[k].stop;
        // The single-float counterpart of ReadReference, with the same fallback to the start
        // value.
        reference.m_FloatValues[i] =
            constant.referenceValues.empty() ? constant.startStopValues[k].start : constant.referenceValues[k];
    }
}

// ---- Skeleton poses ----

void WritePoseToValues(const SkeletonPose& pose, const TransformValueIndices* indices, ParameterValueArray& values)
{
    // The pose's count drives the loop, so indices needs one entry per pose node.
    for (uint32_t i = 0; i < pose.count; ++i)
        NodeToValues(pose.values[i], indices[i], values);
}

void ReadPoseFromValues(const Skeleton& skeleton, const SkeletonPose& restPose, const ParameterValueArray& values,
                        const TransformValueIndices* indices, SkeletonPose& output, const int32_t* humanMap,
                        uint32_t firstNode)
{
    // Indices, rest pose and human map are all addressed by the node's own number; starting at
    // firstNode does not shift them.
    for (uint32_t i = firstNode; i < skeleton.nodeCount; ++i)
        if (humanMap == nullptr || humanMap[i] == -1)
            output.values[i] = NodeFromValues(values, indices[i], restPose.values[i]);
}

void ReadRootChainFromValues(const Skeleton& rootChain, const SkeletonPose& avatarRestPose,
                             const ParameterValueArray& values, const TransformValueIndices* avatarIndices,
                             const int32_t* rootChainIndices, SkeletonPose& output, int32_t a, int32_t b)
{
    // Ends at the root as well as at b, so a stop node that is not an ancestor of a gives the
    // whole chain up to and including the root.
    if (a == -1 || a == b)
        return;
    ReadRootChainFromValues(rootChain, avatarRestPose, values, avatarIndices, rootChainIndices, output,
                            rootChain.nodes[a].parentId, b);
    // rootChainIndices translates a chain node to its avatar node. Indices and rest pose are
    // addressed by the avatar node, the output by the chain node. An unmapped node leaves its
    // output alone, but its ancestors have already been read by the recursion.
    const int32_t c = rootChainIndices[a];
    if (c == -1)
        return;
    output.values[a] = NodeFromValues(values, avatarIndices[c], avatarRestPose.values[c]);
}

void WriteRootChainToValues(const Skeleton& rootChain, const SkeletonPose& pose,
                            const TransformValueIndices* avatarIndices, const int32_t* rootChainIndices,
                            ParameterValueArray& values, int32_t a, int32_t b)
{
    if (a == -1 || a == b)
        return;
    // Ancestors first, as in the reading function, so if two nodes share a value the one nearer to
    // a wins.
    WriteRootChainToValues(rootChain, pose, avatarIndices, rootChainIndices, values, rootChain.nodes[a].parentId, b);
    const int32_t c = rootChainIndices[a];
    if (c != -1)
        NodeToValues(pose.values[a], avatarIndices[c], values);
}

// With translations only: the root rests at 0, node 1 has local 1 and the bone local 2, so the
// bone's global is 3. With x at 5, node 1 moves to global 6 and the bone's local becomes 3 - 6 =
// -3, which is written back. local and global must be separate poses, since the bone's old global
// has to outlive the changes to local, and the chain needs at least one node.
void RebaseRootChainOnTransform(const AvatarConstant& avatar, const TransformValueIndices* avatarIndices,
                                const Xform& x, ParameterValueArray& values, SkeletonPose& local, SkeletonPose& global)
{
    const Skeleton& chain = *avatar.m_RootChainSkeleton;
    // Parents precede children, so the last node is the deepest in the array; it is treated as the
    // root bone.
    const int32_t last = int32_t(chain.nodeCount) - 1;
    const int32_t* chainIndices = avatar.m_RootChainIndices.begin();
    // No value drives the chain's root: it stands where the rest pose has it.
    local.values[0] = chainIndices[0] != -1 ? avatar.m_AvatarSkeletonPose->values[chainIndices[0]] : XformIdentity();
    ReadRootChainFromValues(chain, *avatar.m_AvatarSkeletonPose, values, avatarIndices, chainIndices, local, last, 0);
    SkeletonPoseComputeGlobal(chain, local, global);
    // The root bone's global stays; the nodes above it move under X.
    local.values[0] = x;
    // The update stops at the bone's parent. Including the bone would move its global with the
    // chain and lose the placement to be kept.
    if (avatar.m_RootBoneIndex > 0)
        SkeletonPoseComputeGlobalChain(chain, local, global, chain.nodes[last].parentId, 0);
    // Node and stop node are the same, so only the bone's local is derived again, from its kept
    // global and its parent's new one.
    SkeletonPoseComputeLocalChain(chain, global, local, last, last);
    local.values[0] = XformIdentity();
    // Stop node 0 keeps the root itself out of the values.
    WriteRootChainToValues(chain, local, avatarIndices, chainIndices, values, last, 0);
}

// The passes run one after another and share local and global as scratch space, whose contents
// afterwards belong to the last pass. start and stop are dereferenced only with loopPose and may
// be null without it.
void RebaseRootChainValues(const AvatarConstant& avatar, const TransformValueIndices* avatarIndices,
                           const MotionState& motion, ParameterValueArray& values, ParameterValueArray* start,
                           ParameterValueArray* stop, SkeletonPose& local, SkeletonPose& global, bool loopPose)
{
    if (loopPose)
    {
        RebaseRootChainOnTransform(avatar, avatarIndices, motion.startX, *start, local, global);
        RebaseRootChainOnTransform(avatar, avatarIndices, motion.stopX, *stop, local, global);
    }
    RebaseRootChainOnTransform(avatar, avatarIndices, motion.currentX, values, local, global);
}
} // namespace vuzezuz
