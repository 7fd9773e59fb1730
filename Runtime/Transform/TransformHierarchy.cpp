/*
 * Stores a transform tree in parallel arrays, one slot per transform, and computes world values on
 * demand by walking parentIndices up to the root; no world value is cached. Slot 0 is the root.
 * The next and prev links chain the used slots depth first, so a subtree is a run of
 * deepChildCount entries, which change marking, dispatch and moves rely on; free slots form a
 * second chain. Moving a subtree copies its slots, after which RebindSubtree must run before
 * parentIndices is used. Callers keep the ancestors' counts right through AddToDeepCounts.
 */
#include "Runtime/Transform/TransformHierarchy.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/Core/Allocator/Memory.h"
#include "Runtime/Core/Allocator/MultiArrayLayout.h"
#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Transform/Transform.h"

#include <cmath>
#include <cstddef>
#include <cstring>
#include <xmmintrin.h>

namespace
{
// An absolute tolerance, not a relative one: 1.00005 counts as 1, but 1000 and 1000.01 count as
// different.
constexpr float kScaleTolerance = 1e-4f;
constexpr float kSmallScale = 1e-9f;
// A uniform scale s has the determinant s³, so a scale of 1e-9 (1e-27) is still inverted while
// 1e-11 (1e-33) counts as singular.
constexpr double kSingularDeterminant = 1e-30;

// q v q⁻¹ for a unit quaternion.
inline Vector3f Rotate(const Quaternionf& q, const Vector3f& v)
{
    // The expanded product, cheaper than two quaternion multiplications but right only for unit
    // length. For 90° about z, axis is (0, 0, 0.7071) and w is 0.7071; v = (1,0,0) gives t = (0,
    // 1.4142, 0), and the sum (1,0,0) + (0,1,0) + (-1,0,0) is (0,1,0).
    const Vector3f axis{q.x, q.y, q.z};
    const Vector3f t = Cross(axis, v) * 2.0f;
    return v + t * q.w + Cross(axis, t);
}

inline Vector3f InverseRotate(const Quaternionf& q, const Vector3f& v)
{
    return Rotate(Inverse(q), v);
}

// A scale component too small to divide by counts as 1.
inline float SafeScale(float s)
{
    // The inverse conversions then leave that coordinate undivided where they would otherwise
    // produce infinity or NaN. The sign of such a tiny value is dropped as well.
    return std::fabs(s) < kSmallScale ? 1.0f : s;
}

// The sign change of a rotation carried through a parent's scale: x keeps its
// sign when y and z have equal signs, and so on.
inline Quaternionf AdjustForScaleSigns(const Quaternionf& q, const float scale[4])
{
    // Mirroring one axis reverses the turns about the other two. Scale (-1,1,1) keeps q.x and
    // negates q.y and q.z; scale (-1,-1,1) negates q.x and q.y and keeps q.z. Applying the change
    // twice restores q, which WorldToLocalRotation uses.
    const bool nx = std::signbit(scale[0]);
    const bool ny = std::signbit(scale[1]);
    const bool nz = std::signbit(scale[2]);
    return Quaternionf{(ny != nz) ? -q.x : q.x, (nx != nz) ? -q.y : q.y, (nx != ny) ? -q.z : q.z, q.w};
}

// R(q)·diag(s).
inline Matrix3x3f RotationScaleMatrix(const TransformTRS& trs)
{
    Matrix3x3f m;
    QuaternionToMatrix(trs.rotation, m);
    m.Scale(trs.GetScale());
    return m;
}

inline Matrix3x3f Multiply(const Matrix3x3f& a, const Matrix3x3f& b)
{
    Matrix3x3f out = a;
    out *= b;
    return out;
}

// Copies what does not depend on slot numbers. Chain links and parentIndices are left alone, since
// they mean something else in the destination; RebindSubtree sets the parents. deepChildCount
// stays valid because whole subtrees are copied. hasChanged travels along, but pending bits do
// not.
void CopySlot(const TransformHierarchy& source, int32_t from, TransformHierarchy& destination, int32_t to)
{
    destination.localTransforms[to] = source.localTransforms[from];
    destination.scaleTypes[to] = source.scaleTypes[from];
    destination.deepChildCount[to] = source.deepChildCount[from];
    destination.hasChanged[to] = source.hasChanged[from];
    destination.transforms[to] = source.transforms[from];
    destination.SetInterested(to, source.IsInterested(from));
    destination.pendingChanges[to] = 0;
}

// Holds what one message needs, copied out of the arrays so that sending does not touch the
// hierarchy again.
struct DispatchRecord
{
    Transform* transform;
    uint32_t flags;
};
// An 8-byte pointer, 4 bytes of flags and 4 of padding: this expects 64-bit pointers and fixes the
// stack use of the dispatch buffer at 16 bytes per record.
static_assert(sizeof(DispatchRecord) == 16);
} // namespace

// ---- Records ----

TransformHierarchy* CreateTransformHierarchy(uint32_t capacity)
{
    // A record has at least slot 0, the place of the root.
    if (capacity == 0)
        capacity = 1;
    // One bit per slot, rounded up to whole words: 32 slots need 1 word, 33 need 2.
    const uint32_t interestWords = (capacity + 31) / 32;
    TransformHierarchy* hierarchy = nullptr;
    // The header and the ten arrays take 11 of the 12 entries; further arrays need this size and
    // the one below raised.
    MultiArrayLayout::Entry entries[12];
    MultiArrayLayout layout(entries, 12);
    layout.Init();
    // The header's entry targets the local pointer, and the arrays' entries target pointer fields
    // inside the header by offset. Allocate therefore sets hierarchy itself, which is still null
    // up to that call.
    const int32_t header = layout.AddArray(reinterpret_cast<uint64_t>(&hierarchy), -1, sizeof(TransformHierarchy), 1,
                                           alignof(TransformHierarchy));
    layout.AddArray(offsetof(TransformHierarchy, localTransforms), header, sizeof(TransformTRS), capacity, 16);
    layout.AddArray(offsetof(TransformHierarchy, parentIndices), header, sizeof(int32_t), capacity, 4);
    layout.AddArray(offsetof(TransformHierarchy, deepChildCount), header, sizeof(uint32_t), capacity, 4);
    layout.AddArray(offsetof(TransformHierarchy, interestedInChange), header, sizeof(uint32_t), interestWords, 4);
    layout.AddArray(offsetof(TransformHierarchy, transforms), header, sizeof(Transform*), capacity, 8);
    layout.AddArray(offsetof(TransformHierarchy, pendingChanges), header, 1, capacity, 1);
    layout.AddArray(offsetof(TransformHierarchy, hasChanged), header, 1, capacity, 1);
    layout.AddArray(offsetof(TransformHierarchy, scaleTypes), header, sizeof(int32_t), capacity, 4);
    layout.AddArray(offsetof(TransformHierarchy, nextIndices), header, sizeof(int32_t), capacity, 4);
    layout.AddArray(offsetof(TransformHierarchy, prevIndices), header, sizeof(int32_t), capacity, 4);
    if (layout.Allocate(kMemDefault) == nullptr)
        return nullptr;

    hierarchy->capacity = capacity;
    // The slots all start out free, with the free chain beginning at 0. As that chain runs in
    // index order, slots taken from it in turn are in chain order too.
    hierarchy->firstFreeIndex = 0;
    hierarchy->slotsInChainOrder = true;
    // localTransforms is not initialised here, so a slot's values must be written before they are
    // read.
    std::memset(hierarchy->interestedInChange, 0, interestWords * sizeof(uint32_t));
    std::memset(hierarchy->pendingChanges, 0, capacity);
    std::memset(hierarchy->hasChanged, 0, capacity);
    for (uint32_t i = 0; i < capacity; ++i)
    {
        hierarchy->parentIndices[i] = -1;
        hierarchy->deepChildCount[i] = 0;
        hierarchy->transforms[i] = nullptr;
        hierarchy->scaleTypes[i] = NoScale;
        // For a capacity of 3 the next links are 1, 2, -1 and the prev links -1, 0, 1.
        hierarchy->nextIndices[i] = i + 1 < capacity ? int32_t(i + 1) : -1;
        hierarchy->prevIndices[i] = int32_t(i) - 1;
    }
    return hierarchy;
}

// The arrays share the header's allocation, so one call frees them together. Transforms still
// bound to the record would keep a dangling pointer, so rebind or unbind them first. Null is
// ignored.
void ReleaseTransformHierarchy(TransformHierarchy* hierarchy)
{
    if (hierarchy != nullptr)
        FreeWithLabel(hierarchy, kMemDefault);
}

// Makes room in the parent's tree for incomingCount more slots. When the record is too small the
// whole tree moves to a new one, so hierarchy pointers and slot indices read before the call must
// be fetched again afterwards.
void EnsureCapacity(Transform& parentTransform, uint32_t incomingCount)
{
    TransformHierarchy* old = parentTransform.GetHierarchy();
    // Slot 0 is the root and its count includes itself, so this is the size of the whole tree.
    const uint32_t used = old->deepChildCount[0];
    if (old->capacity >= used + incomingCount)
        return;
    // Doubling keeps repeated additions from copying the tree each time: 5 used and 3 incoming
    // slots in a record of 6 give a new capacity of 16.
    TransformHierarchy* grown = CreateTransformHierarchy(2 * (used + incomingCount));
    int32_t first = -1;
    int32_t last = -1;
    // The old record must live until its slots are copied and the transforms point at the new one.
    // The copy follows the chain into slots 0, 1, 2 and so on, so the grown record is in chain
    // order again even if the old one was not.
    MoveSubtreeInto(*old, 0, *grown, first, last);
    RebindSubtree(*grown, 0);
    ReleaseTransformHierarchy(old);
}

// ---- Values ----

Quaternionf NormalizeStoredRotation(const Quaternionf& q)
{
    const float lengthSquared = q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w;
    // Written as a negated test so that a NaN length also ends up as the identity; a plain
    // less-than test would let NaN through.
    if (!(lengthSquared > 1e-30f))
        return Quaternionf{0.0f, 0.0f, 0.0f, 1.0f};
    const float length = std::sqrt(lengthSquared);
    return Quaternionf{q.x / length, q.y / length, q.z / length, q.w / length};
}

TransformType ClassifyScale(const Vector3f& s)
{
    // True for an odd number of negative components, the case that mirrors. (-1,1,1) and
    // (-1,-1,-1) are odd; (-1,-1,1) is a half turn and is not.
    const bool negative = std::signbit(s.x) != (std::signbit(s.y) != std::signbit(s.z));
    // The three pairs are needed because closeness does not chain: 1, 1.00008 and 1.00016 are near
    // their neighbours, yet the outer two differ by more than the tolerance.
    const bool uniform = std::fabs(s.x - s.y) <= kScaleTolerance && std::fabs(s.y - s.z) <= kScaleTolerance &&
                         std::fabs(s.z - s.x) <= kScaleTolerance;
    // An odd mirror counts as non-uniform even when the components are equal, as in (-2,-2,-2).
    if (!uniform || negative)
        return TransformType(NonUniformScale | (negative ? OddNegativeScale : 0));
    // The components are already known to be nearly equal, so a single one close to 1 is enough
    // for NoScale. (2,2,2) gives UniformScale.
    const bool allAwayFromOne = std::fabs(s.x - 1.0f) > kScaleTolerance && std::fabs(s.y - 1.0f) > kScaleTolerance &&
                                std::fabs(s.z - 1.0f) > kScaleTolerance;
    return allAwayFromOne ? UniformScale : NoScale;
}

// Refreshes the stored class of one slot. It must follow a change of the slot's scale, because
// GetWorldTransformType reads only the stored classes and not the scales.
void ClassifyScale(TransformHierarchy& hierarchy, int32_t index)
{
    hierarchy.scaleTypes[index] = ClassifyScale(hierarchy.localTransforms[index].GetScale());
}

void SetLocalTRSAndClassify(TransformHierarchy& hierarchy, int32_t index, const Vector3f& position,
                            const Quaternionf& rotation, const Vector3f& scale)
{
    TransformTRS& trs = hierarchy.localTransforms[index];
    trs.SetPosition(position);
    // The rotation formulas here assume unit length, so the quaternion is normalised on its way
    // into the storage.
    trs.rotation = NormalizeStoredRotation(rotation);
    trs.SetScale(scale);
    ClassifyScale(hierarchy, index);
}

TransformType GetWorldTransformType(const TransformHierarchy& hierarchy, int32_t index)
{
    int32_t type = hierarchy.scaleTypes[index];
    for (int32_t parent = hierarchy.parentIndices[index]; parent >= 0; parent = hierarchy.parentIndices[parent])
    {
        const int32_t other = hierarchy.scaleTypes[parent];
        // Scale kinds accumulate up the tree, while mirrors cancel in pairs, hence the exclusive
        // or. A uniformly scaled slot under two non-uniform, mirrored ancestors ends with both
        // scale bits set and no mirror bit; the step after the loop then drops the uniform bit.
        type = ((type | other) & (UniformScale | NonUniformScale)) | ((type ^ other) & OddNegativeScale);
    }
    if (type & NonUniformScale)
        type &= ~UniformScale;
    return TransformType(type);
}

// ---- World-space math ----

namespace
{
// One level of the world-position walk, p + R(q)(s ⊙ v), on 4-float vectors. R(q)
// is applied as its three columns, which do not depend on v: each level waits on
// the one below only for the multiply-adds. Every lane does the scalar formula's
// operations in the scalar order (a subtraction is an addition of the negated
// product, 1 − s is −s + 1, and the other lanes add −0, which changes nothing), so
// the result is the one the plain formula gives, bit for bit.
template <int X, int Y, int Z> inline __m128 Pick(__m128 v)
{
    // Lanes 0 to 2 take the chosen components and lane 3 keeps its own, which is computed along
    // and dropped at the end.
    return _mm_shuffle_ps(v, v, _MM_SHUFFLE(3, Z, Y, X));
}

// (A·B ± C·D) with the signs of `minus`, then 1 − that in the lane of `oneMinus`.
template <int A0, int A1, int A2, int B0, int B1, int B2, int C0, int C1, int C2, int D0, int D1, int D2>
inline __m128 RotationColumn(__m128 q, __m128 q2, __m128 minus, __m128 oneMinus, __m128 one)
{
    // q2 is the doubled quaternion, which supplies the factor 2 of the rotation matrix. In lane 0
    // of column 0 this gives y·2y and z·2z, whose sum is negated and added to 1: 1 − 2(yy + zz).
    const __m128 ab = _mm_mul_ps(Pick<A0, A1, A2>(q), Pick<B0, B1, B2>(q2));
    const __m128 cd = _mm_xor_ps(_mm_mul_ps(Pick<C0, C1, C2>(q), Pick<D0, D1, D2>(q2)), minus);
    // The filler in the other lanes has to be −0: adding +0 would turn a −0 result into +0.
    return _mm_add_ps(_mm_xor_ps(_mm_add_ps(ab, cd), oneMinus), one);
}

// Scales, rotates, then translates v by one level. _mm_set_ps lists lanes from 3 down to 0, so the
// rightmost constant in the masks below belongs to x. Regrouping the additions can change the last
// bits of the result.
inline __m128 ApplyLevel(const TransformTRS& t, __m128 v)
{
    enum { X, Y, Z, W };
    const __m128 q = _mm_loadu_ps(&t.rotation.x);
    const __m128 q2 = _mm_add_ps(q, q);
    // Column 0: (1 − (yy + zz), xy + wz, xz − wy).
    const __m128 c0 = RotationColumn<Y, X, X, Y, Y, Z, Z, W, W, Z, Z, Y>(
        q, q2, _mm_set_ps(0.0f, -0.0f, 0.0f, 0.0f), _mm_set_ps(0.0f, 0.0f, 0.0f, -0.0f), _mm_set_ps(-0.0f, -0.0f, -0.0f, 1.0f));
    // Column 1: (xy − wz, 1 − (xx + zz), yz + wx).
    const __m128 c1 = RotationColumn<X, X, Y, Y, X, Z, W, Z, W, Z, Z, X>(
        q, q2, _mm_set_ps(0.0f, 0.0f, 0.0f, -0.0f), _mm_set_ps(0.0f, 0.0f, -0.0f, 0.0f),
        _mm_set_ps(-0.0f, -0.0f, 1.0f, -0.0f));
    // Column 2: (xz + wy, yz − wx, 1 − (xx + yy)).
    const __m128 c2 = RotationColumn<X, Y, X, Z, Z, X, W, W, Y, Y, X, Y>(
        q, q2, _mm_set_ps(0.0f, 0.0f, -0.0f, 0.0f), _mm_set_ps(0.0f, -0.0f, 0.0f, 0.0f),
        _mm_set_ps(-0.0f, 1.0f, -0.0f, -0.0f));
    // The unaligned loads read four floats from a three-component value, so TransformTRS must have
    // readable storage behind scale and position.
    const __m128 scaled = _mm_mul_ps(_mm_loadu_ps(t.scale), v);
    const __m128 rotated = _mm_add_ps(_mm_add_ps(_mm_mul_ps(c0, Pick<X, X, X>(scaled)), _mm_mul_ps(c1, Pick<Y, Y, Y>(scaled))),
                                      _mm_mul_ps(c2, Pick<Z, Z, Z>(scaled)));
    return _mm_add_ps(_mm_loadu_ps(t.position), rotated);
}
} // namespace

// Starts from the slot's own position, which is already in the parent's space, so its own rotation
// and scale play no part. A child at (1,0,0) under an unrotated parent at (10,0,0) with scale 2
// gives 10 + 2·1 = 12.
Vector3f CalculateWorldPosition(const TransformHierarchy& hierarchy, int32_t index)
{
    const TransformTRS* trs = hierarchy.localTransforms;
    const int32_t* parents = hierarchy.parentIndices;
    __m128 v = _mm_loadu_ps(trs[index].position);
    for (int32_t level = parents[index]; level >= 0; level = parents[level])
        v = ApplyLevel(trs[level], v);
    alignas(16) float out[4];
    _mm_store_ps(out, v);
    return Vector3f{out[0], out[1], out[2]};
}

Quaternionf CalculateWorldRotation(const TransformHierarchy& hierarchy, int32_t index)
{
    Quaternionf rotation = hierarchy.localTransforms[index].rotation;
    for (int32_t level = hierarchy.parentIndices[index]; level >= 0; level = hierarchy.parentIndices[level])
    {
        const TransformTRS& t = hierarchy.localTransforms[level];
        // The ancestor's scale acts before its rotation, so the sign change is applied to the
        // rotation so far and the ancestor's rotation is multiplied on the left. Only signs are
        // used; the skew that uneven scales cause does not appear in the result.
        rotation = t.rotation * AdjustForScaleSigns(rotation, t.scale);
    }
    return rotation;
}

// Gathers position and rotation in a single walk. The position must use the scale and rotation of
// the same level, so both are updated before moving up.
void CalculateWorldPose(const TransformHierarchy& hierarchy, int32_t index, Vector3f& position, Quaternionf& rotation)
{
    const TransformTRS& own = hierarchy.localTransforms[index];
    position = own.GetPosition();
    rotation = own.rotation;
    for (int32_t level = hierarchy.parentIndices[index]; level >= 0; level = hierarchy.parentIndices[level])
    {
        const TransformTRS& t = hierarchy.localTransforms[level];
        position = t.GetPosition() + Rotate(t.rotation, Scale(t.GetScale(), position));
        rotation = t.rotation * AdjustForScaleSigns(rotation, t.scale);
    }
}

// Starts at the slot itself, not at its parent, so the slot's own scale and rotation apply as
// well. The point (0,0,0) gives the slot's world position.
Vector3f TransformPoint(const TransformHierarchy& hierarchy, int32_t index, const Vector3f& point)
{
    Vector3f v = point;
    for (int32_t level = index; level >= 0; level = hierarchy.parentIndices[level])
    {
        const TransformTRS& t = hierarchy.localTransforms[level];
        v = t.GetPosition() + Rotate(t.rotation, Scale(t.GetScale(), v));
    }
    return v;
}

// The same walk without the translations, so the result changes in length with the scales but not
// with any position.
Vector3f TransformVector(const TransformHierarchy& hierarchy, int32_t index, const Vector3f& vector)
{
    Vector3f v = vector;
    for (int32_t level = index; level >= 0; level = hierarchy.parentIndices[level])
    {
        const TransformTRS& t = hierarchy.localTransforms[level];
        v = Rotate(t.rotation, Scale(t.GetScale(), v));
    }
    return v;
}

Vector3f TransformDirection(const TransformHierarchy& hierarchy, int32_t index, const Vector3f& direction)
{
    Vector3f v = direction;
    for (int32_t level = index; level >= 0; level = hierarchy.parentIndices[level])
    {
        const TransformTRS& t = hierarchy.localTransforms[level];
        for (int axis = 0; axis < 3; ++axis)
        {
            // Only the sign of the scale is used, so the length is kept. With scale (-3,2,1) and
            // no rotation, (1,0,0) becomes (-1,0,0), where TransformVector would give (-3,0,0).
            if (t.scale[axis] < 0.0f)
                v[axis] = -v[axis];
        }
        v = Rotate(t.rotation, v);
    }
    return v;
}

Vector3f InverseTransformPoint(const TransformHierarchy& hierarchy, int32_t index, const Vector3f& point)
{
    // Index -1 stands for world space and ends the recursion, so callers can pass the parent index
    // of a root.
    if (index < 0)
        return point;
    // The ancestors are undone first, from the root down, the reverse of the upward walk in
    // TransformPoint. Then this level takes off position, rotation and scale in that order: 12
    // under a parent at 10 with scale 2 gives (12 − 10) / 2 = 1.
    const Vector3f v = InverseTransformPoint(hierarchy, hierarchy.parentIndices[index], point);
    const TransformTRS& t = hierarchy.localTransforms[index];
    const Vector3f local = InverseRotate(t.rotation, v - t.GetPosition());
    return Vector3f{local.x / SafeScale(t.scale[0]), local.y / SafeScale(t.scale[1]), local.z / SafeScale(t.scale[2])};
}

Vector3f InverseTransformVector(const TransformHierarchy& hierarchy, int32_t index, const Vector3f& vector)
{
    if (index < 0)
        return vector;
    // The root-first order of InverseTransformPoint, with no positions to subtract.
    const Vector3f v = InverseTransformVector(hierarchy, hierarchy.parentIndices[index], vector);
    const TransformTRS& t = hierarchy.localTransforms[index];
    const Vector3f local = InverseRotate(t.rotation, v);
    return Vector3f{local.x / SafeScale(t.scale[0]), local.y / SafeScale(t.scale[1]), local.z / SafeScale(t.scale[2])};
}

Quaternionf WorldToLocalRotation(const TransformHierarchy& hierarchy, int32_t index, const Quaternionf& rotation)
{
    if (index < 0)
        return rotation;
    const Quaternionf inParent = WorldToLocalRotation(hierarchy, hierarchy.parentIndices[index], rotation);
    const TransformTRS& t = hierarchy.localTransforms[index];
    // Reverses a step of CalculateWorldRotation: there the signs are changed before the
    // multiplication, so here they are changed after it. The same sign change serves both ways
    // because it is its own inverse.
    return AdjustForScaleSigns(Inverse(t.rotation) * inParent, t.scale);
}

namespace
{
// No rotation and unit scale: the level only moves what is below it. Most levels
// of a UI hierarchy are such; skipping their products changes no bit of the result.
bool OnlyTranslates(const TransformTRS& t)
{
    // The comparisons are exact on purpose of the bit-for-bit result: a scale of 1.00001 has to
    // take the full path. A NaN fails them and takes it too.
    return t.rotation.x == 0.0f && t.rotation.y == 0.0f && t.rotation.z == 0.0f && t.rotation.w == 1.0f &&
           t.scale[0] == 1.0f && t.scale[1] == 1.0f && t.scale[2] == 1.0f;
}
} // namespace

void CalculateWorldRotationScale(const TransformHierarchy& hierarchy, int32_t index, Matrix3x3f& rotationScale,
                                 Vector3f& position)
{
    const TransformTRS& own = hierarchy.localTransforms[index];
    rotationScale = RotationScaleMatrix(own);
    position = own.GetPosition();
    for (int32_t level = hierarchy.parentIndices[index]; level >= 0; level = hierarchy.parentIndices[level])
    {
        const TransformTRS& t = hierarchy.localTransforms[level];
        if (OnlyTranslates(t))
        {
            position = t.GetPosition() + position;
            // The matrix is left as it is, because the product with the identity would not change
            // it.
            continue;
        }
        position = t.GetPosition() + Rotate(t.rotation, Scale(t.GetScale(), position));
        // The ancestor goes on the left because it acts last. A full matrix is kept, since uneven
        // scale over a rotated child produces skew that a quaternion and a scale vector cannot
        // hold.
        rotationScale = Multiply(RotationScaleMatrix(t), rotationScale);
    }
}

void CalculateLocalToWorldMatrix(const TransformHierarchy& hierarchy, int32_t index, Matrix4x4f& out)
{
    Matrix3x3f rotationScale;
    Vector3f position;
    CalculateWorldRotationScale(hierarchy, index, rotationScale, position);
    out = Matrix4x4f(rotationScale);
    out.SetPosition(position);
}

void InvertRotationScale(const Matrix3x3f& m, Matrix3x3f& out)
{
    // Cofactors of the first row, used both for the determinant and as the first column of the
    // inverse. For diag(2,4,5), c00 is 20 and the determinant 40, so the first entry of the
    // inverse is 20 / 40 = 0.5.
    const float c00 = m.Get(1, 1) * m.Get(2, 2) - m.Get(1, 2) * m.Get(2, 1);
    const float c01 = m.Get(1, 2) * m.Get(2, 0) - m.Get(1, 0) * m.Get(2, 2);
    const float c02 = m.Get(1, 0) * m.Get(2, 1) - m.Get(1, 1) * m.Get(2, 0);
    const float determinant = m.Get(0, 0) * c00 + m.Get(0, 1) * c01 + m.Get(0, 2) * c02;
    // A flattened matrix, for example with one scale of 0, has no inverse; the identity is
    // returned in its place so that no infinities spread.
    if (std::fabs(double(determinant)) < kSingularDeterminant)
    {
        out.SetIdentity();
        return;
    }
    const float inverse = 1.0f / determinant;
    // m is still read after out has begun to change, so the two must be different matrices.
    out.Get(0, 0) = c00 * inverse;
    out.Get(1, 0) = c01 * inverse;
    out.Get(2, 0) = c02 * inverse;
    out.Get(0, 1) = (m.Get(0, 2) * m.Get(2, 1) - m.Get(0, 1) * m.Get(2, 2)) * inverse;
    out.Get(1, 1) = (m.Get(0, 0) * m.Get(2, 2) - m.Get(0, 2) * m.Get(2, 0)) * inverse;
    out.Get(2, 1) = (m.Get(0, 1) * m.Get(2, 0) - m.Get(0, 0) * m.Get(2, 1)) * inverse;
    out.Get(0, 2) = (m.Get(0, 1) * m.Get(1, 2) - m.Get(0, 2) * m.Get(1, 1)) * inverse;
    out.Get(1, 2) = (m.Get(0, 2) * m.Get(1, 0) - m.Get(0, 0) * m.Get(1, 2)) * inverse;
    out.Get(2, 2) = (m.Get(0, 0) * m.Get(1, 1) - m.Get(0, 1) * m.Get(1, 0)) * inverse;
}

void CalculateWorldToLocalMatrix(const TransformHierarchy& hierarchy, int32_t index, Matrix4x4f& out)
{
    Matrix3x3f rotationScale;
    Vector3f position;
    CalculateWorldRotationScale(hierarchy, index, rotationScale, position);
    Matrix3x3f inverse;
    InvertRotationScale(rotationScale, inverse);
    out = Matrix4x4f(inverse);
    // Inverting p' = M·p + t gives p = M⁻¹·p' − M⁻¹·t, so the translation has to go through the
    // inverse as well. For a singular M the inverse is the identity and this is just −t.
    out.SetPosition(-inverse.MultiplyVector3(position));
}

// The matrix itself has no scale, but the ancestors' scales still move the position, since
// CalculateWorldPose applies them on the way up.
void CalculateLocalToWorldRigidMatrix(const TransformHierarchy& hierarchy, int32_t index, Matrix4x4f& out)
{
    Vector3f position;
    Quaternionf rotation;
    CalculateWorldPose(hierarchy, index, position, rotation);
    out = MatrixFromRotationTranslation(rotation, position);
}

void CalculateWorldToLocalRigidMatrix(const TransformHierarchy& hierarchy, int32_t index, Matrix4x4f& out)
{
    Vector3f position;
    Quaternionf rotation;
    CalculateWorldPose(hierarchy, index, position, rotation);
    const Quaternionf inverse = Inverse(rotation);
    // The inverse translation again, −R⁻¹·t, with the rotation alone.
    out = MatrixFromRotationTranslation(inverse, -Rotate(inverse, position));
}

void CalculateWorldScaleMatrix(const TransformHierarchy& hierarchy, int32_t index, Matrix3x3f& out)
{
    Matrix3x3f rotationScale;
    Vector3f position;
    CalculateWorldRotationScale(hierarchy, index, rotationScale, position);
    Matrix3x3f inverseRotation;
    // Taking the world rotation off the rotation-scale matrix leaves the scale. A root with scale
    // (2,3,4) gives diag(2,3,4) whatever its rotation; skew from uneven ancestors shows up off the
    // diagonal.
    QuaternionToMatrix(Inverse(CalculateWorldRotation(hierarchy, index)), inverseRotation);
    out = Multiply(inverseRotation, rotationScale);
}

// ---- Change state ----

void SetHasChangedForSubtree(TransformHierarchy& hierarchy, int32_t index)
{
    // The count includes the slot itself, so 1 means a leaf.
    const uint32_t count = hierarchy.deepChildCount[index];
    if (count == 1)
    {
        hierarchy.hasChanged[index] = 1;
        return;
    }
    if (hierarchy.slotsInChainOrder)
    {
        // In chain order a subtree is contiguous: index 4 with a count of 3 covers slots 4, 5 and
        // 6.
        std::memset(hierarchy.hasChanged + index, 1, count);
        return;
    }
    int32_t slot = index;
    for (uint32_t i = 0; i < count; ++i, slot = hierarchy.nextIndices[slot])
        hierarchy.hasChanged[slot] = 1;
}

// Passes a change down the subtree, then messages the interested transforms. Deferred bits already
// waiting in the subtree are merged in and cleared. The work is split into spreading bits,
// collecting records and sending, so that no array is read once handlers run.
void DispatchTransformChanged(TransformHierarchy& hierarchy, int32_t index, uint32_t flags)
{
    const uint32_t count = hierarchy.deepChildCount[index];
    // Only bits within PendingMask fit the stored byte; the full flags are added back when the
    // records are made.
    hierarchy.pendingChanges[index] |= uint8_t(flags & TransformChangeFlags::PendingMask);

    // Parents come before their children in the chain, so each slot sees its
    // parent's final bits. A record in chain order is walked by index.
    const bool inOrder = hierarchy.slotsInChainOrder;
    auto next = [&hierarchy, inOrder](int32_t current)
    { return inOrder ? current + 1 : hierarchy.nextIndices[current]; };
    int32_t slot = next(index);
    for (uint32_t i = 1; i < count; ++i, slot = next(slot))
    {
        // A slot without a change of its own takes its parent's bits and is marked Inherited. A
        // slot with own pending bits merges them with the parent's and loses Inherited, even if
        // the parent carries it. Position is set in both cases, because a change above can move
        // whatever lies below.
        const uint8_t own = hierarchy.pendingChanges[slot];
        const uint8_t parent = hierarchy.pendingChanges[hierarchy.parentIndices[slot]];
        if (own == 0)
            hierarchy.pendingChanges[slot] =
                uint8_t(parent | TransformChangeFlags::Inherited | TransformChangeFlags::Position);
        else
            hierarchy.pendingChanges[slot] =
                uint8_t((own | parent | TransformChangeFlags::Position) & ~TransformChangeFlags::Inherited);
    }

    // Small subtrees use the stack, larger ones temporary memory. The buffer has room for the
    // whole subtree, as any number of its slots may be interested.
    DispatchRecord stackRecords[kDispatchStackRecordLimit];
    DispatchRecord* records = stackRecords;
    if (count > kDispatchStackRecordLimit)
        records = static_cast<DispatchRecord*>(AllocateWithOptions(sizeof(DispatchRecord) * count, 16, kMemTempAlloc,
                                                                   kAllocateOptionNone, __FILE__, __LINE__));

    uint32_t recordCount = 0;
    slot = index;
    for (uint32_t i = 0; i < count; ++i, slot = next(slot))
    {
        if (hierarchy.IsInterested(slot))
            records[recordCount++] = DispatchRecord{hierarchy.transforms[slot], flags | hierarchy.pendingChanges[slot]};
        // Cleared for uninterested slots too, and before any handler runs, so a deferred change
        // made by a handler stays pending for the next dispatch.
        hierarchy.pendingChanges[slot] = 0;
    }

    // The hierarchy may change under the handlers; only the records are used from here.
    for (uint32_t i = 0; i < recordCount; ++i)
    {
        // A transform without a game object has no receiver and is skipped.
        if (GameObject* gameObject = records[i].transform->GetGameObjectPtr())
        {
            MessageData data = MessageData::Int(int32_t(records[i].flags));
            gameObject->SendMessage(kOnTransformChanged, data);
        }
    }
    if (records != stackRecords)
        FreeWithLabel(records, kMemTempAlloc);
}

// ---- Chain surgery ----

void UnlinkChain(TransformHierarchy& hierarchy, int32_t first, int32_t last)
{
    // Index arithmetic over subtrees is no longer valid once links change, so the flag goes first.
    // The run from first to last must be connected. Taking 2-3 out of 0-1-2-3-4 leaves 0-1-4 and a
    // separate 2-3; parents and counts are up to the caller.
    hierarchy.slotsInChainOrder = false;
    const int32_t before = hierarchy.prevIndices[first];
    const int32_t after = hierarchy.nextIndices[last];
    // Either neighbour is missing when the run touches an end of the chain.
    if (before != -1)
        hierarchy.nextIndices[before] = after;
    if (after != -1)
        hierarchy.prevIndices[after] = before;
    hierarchy.prevIndices[first] = -1;
    hierarchy.nextIndices[last] = -1;
}

// Splices a detached run in behind a slot, leaving the links inside the run alone. Inserting 2-3
// after 1 in 0-1-4 gives 0-1-2-3-4. To keep the depth-first order, a subtree added as last child
// goes behind the last slot of its parent's subtree.
void InsertChainAfter(TransformHierarchy& hierarchy, int32_t after, int32_t first, int32_t last)
{
    hierarchy.slotsInChainOrder = false;
    const int32_t following = hierarchy.nextIndices[after];
    hierarchy.nextIndices[after] = first;
    hierarchy.prevIndices[first] = after;
    hierarchy.nextIndices[last] = following;
    if (following != -1)
        hierarchy.prevIndices[following] = last;
}

// Puts a run at the front of the free chain. The run must already be unlinked, because its old
// neighbours are not repaired here. Freeing 2-3 with 5-6 already free gives 2-3-5-6.
void FreeChain(TransformHierarchy& hierarchy, int32_t first, int32_t last)
{
    hierarchy.slotsInChainOrder = false;
    for (int32_t slot = first; slot != -1; slot = hierarchy.nextIndices[slot])
    {
        // Cleared so that a free slot refers to no transform and carries no stale bits into its
        // next use.
        hierarchy.transforms[slot] = nullptr;
        hierarchy.pendingChanges[slot] = 0;
        hierarchy.SetInterested(slot, false);
        hierarchy.parentIndices[slot] = -1;
        if (slot == last)
            break;
    }
    hierarchy.nextIndices[last] = hierarchy.firstFreeIndex;
    if (hierarchy.firstFreeIndex != -1)
        hierarchy.prevIndices[hierarchy.firstFreeIndex] = last;
    hierarchy.prevIndices[first] = -1;
    hierarchy.firstFreeIndex = first;
}

// Adjusts the counts of fromIndex and its ancestors up to the root. Start at the parent of the
// subtree that was added or removed, with its size as delta, negative for a removal: adding 3
// slots raises each count on the way by 3.
void AddToDeepCounts(TransformHierarchy& hierarchy, int32_t fromIndex, int32_t delta)
{
    for (int32_t slot = fromIndex; slot != -1; slot = hierarchy.parentIndices[slot])
        hierarchy.deepChildCount[slot] = uint32_t(int32_t(hierarchy.deepChildCount[slot]) + delta);
}

// The last slot of a subtree's run. It trusts deepChildCount, so call it before the counts are
// raised for slots not yet in the chain, or it runs past the end. In chain order, index 4 with a
// count of 3 gives 6.
int32_t LastChainIndex(const TransformHierarchy& hierarchy, int32_t index)
{
    if (hierarchy.slotsInChainOrder)
        return index + int32_t(hierarchy.deepChildCount[index]) - 1;
    int32_t slot = index;
    for (uint32_t i = 1; i < hierarchy.deepChildCount[index]; ++i)
        slot = hierarchy.nextIndices[slot];
    return slot;
}

// Copies a subtree into slots from the front of the destination's free chain and reports the run
// it filled. The source is only read: unlinking or releasing it is the caller's task. The
// destination needs enough free slots beforehand, since the loop does not check for the end of the
// free chain.
void MoveSubtreeInto(const TransformHierarchy& source, int32_t index, TransformHierarchy& destination, int32_t& first,
                     int32_t& last)
{
    const uint32_t count = source.deepChildCount[index];
    first = destination.firstFreeIndex;
    int32_t to = first;
    int32_t from = index;
    for (uint32_t i = 0; i < count; ++i)
    {
        CopySlot(source, from, destination, to);
        last = to;
        // The free chain's links become the links of the new run, so the slots come out connected
        // in the order they are filled.
        to = destination.nextIndices[to];
        from = source.nextIndices[from];
    }
    // Cuts the run off from the remaining free slots on both sides. In a fresh record the run
    // starts at slot 0 and is the used chain; in a record in use it still has to be linked with
    // InsertChainAfter.
    destination.firstFreeIndex = to;
    if (to != -1)
        destination.prevIndices[to] = -1;
    destination.nextIndices[last] = -1;
    destination.prevIndices[first] = -1;
}

// Makes a record of exactly the subtree's size, with its top at slot 0. The parents are still -1
// and the transforms still point at their old storage until RebindSubtree runs on the copy.
TransformHierarchy* CopySubtreeInto(const TransformHierarchy& source, int32_t index)
{
    TransformHierarchy* copy = CreateTransformHierarchy(source.deepChildCount[index]);
    int32_t first = -1;
    int32_t last = -1;
    MoveSubtreeInto(source, index, *copy, first, last);
    return copy;
}

void RebindSubtree(TransformHierarchy& hierarchy, int32_t index)
{
    const uint32_t count = hierarchy.deepChildCount[index];
    int32_t slot = index;
    for (uint32_t i = 0; i < count; ++i, slot = hierarchy.nextIndices[slot])
    {
        Transform* transform = hierarchy.transforms[slot];
        transform->BindToHierarchy(&hierarchy, slot);
        Transform* father = transform->GetParent();
        // Parents come before children in the chain, so a father inside the subtree already has
        // its new index. For the top slot the father must be bound to this same record beforehand.
        // Slot 0 gets -1 even if a father is set, as it is the root of its record.
        hierarchy.parentIndices[slot] = (slot == 0 || father == nullptr) ? -1 : father->GetIndex();
    }
}

// Follows the last child at each level; a leaf is its own last descendant. It uses the child
// lists, not the stored chain, so it reflects the tree as currently linked.
Transform& LastDescendant(Transform& transform)
{
    Transform* last = &transform;
    while (last->GetChildrenCount() != 0)
        last = &last->GetChild(last->GetChildrenCount() - 1);
    return *last;
}

// Gives -1 when that transform has no storage yet.
int32_t LastDescendantIndex(Transform& transform)
{
    return LastDescendant(transform).GetIndex();
}

namespace
{
// Counts the transform and its descendants through the child lists, the same walk FillTree makes,
// so the two agree on the number of slots. Both recurse, so the lists must hold no cycle.
uint32_t CountTree(const Transform& transform)
{
    uint32_t count = 1;
    for (Transform* child : transform.GetChildren())
        count += CountTree(*child);
    return count;
}

// State shared by the recursion of FillTree: the new record, the next unused slot and the old
// records to release afterwards.
struct RebuildState
{
    TransformHierarchy* hierarchy;
    int32_t nextSlot;
    dynamic_array<TransformHierarchy*> ownedRecords{kMemTempAlloc};
};

// Fills slots depth first. A transform with storage keeps its live values; one without takes the
// serialized fields.
void FillTree(Transform& transform, int32_t parentSlot, RebuildState& state)
{
    TransformHierarchy& hierarchy = *state.hierarchy;
    const int32_t slot = state.nextSlot++;
    // Read before the rebinding on the next line overwrites it.
    const TransformAccess previous = transform.GetTransformAccess();
    transform.BindToHierarchy(&hierarchy, slot);
    hierarchy.parentIndices[slot] = parentSlot;
    hierarchy.transforms[slot] = &transform;
    hierarchy.pendingChanges[slot] = 0;
    if (previous.hierarchy != nullptr && previous.hierarchy != &hierarchy)
    {
        hierarchy.localTransforms[slot] = previous.hierarchy->localTransforms[previous.index];
        hierarchy.scaleTypes[slot] = previous.hierarchy->scaleTypes[previous.index];
        hierarchy.SetInterested(slot, previous.hierarchy->IsInterested(previous.index));
        hierarchy.hasChanged[slot] = 0;
        // A transform at slot 0 owned its old record.
        if (previous.index == 0)
            state.ownedRecords.push_back(previous.hierarchy);
    }
    else
    {
        SetLocalTRSAndClassify(hierarchy, slot, transform.GetSerializedLocalPosition(),
                               transform.GetSerializedLocalRotation(), transform.GetSerializedLocalScale());
        // There is no earlier interest bit to copy, so it is worked out anew.
        hierarchy.SetInterested(slot, transform.ComputeInterestInChange());
        hierarchy.hasChanged[slot] = 1;
    }
    for (Transform* child : transform.GetChildren())
        FillTree(*child, slot, state);
    // Known only after the children are placed: a transform at slot 2 with two leaves at 3 and 4
    // finds nextSlot at 5 and stores 3.
    hierarchy.deepChildCount[slot] = uint32_t(state.nextSlot - slot);
}
} // namespace

// Replaces the storage of the whole tree, whichever member is passed in, with a single record of
// exact size. It also joins parts that had separate records or none.
void RebuildFromRoot(Transform& transform)
{
    Transform& root = transform.GetRoot();
    const uint32_t count = CountTree(root);
    RebuildState state;
    state.hierarchy = CreateTransformHierarchy(count);
    state.nextSlot = 0;
    // A fresh record's free chain runs 0, 1, 2, ...: exactly the depth-first chain.
    state.hierarchy->firstFreeIndex = -1;
    // Descendants read their values from the old records during the fill, so these are released
    // only after it is complete. A record is listed once, by the transform at its slot 0.
    FillTree(root, -1, state);
    for (TransformHierarchy* owned : state.ownedRecords)
        ReleaseTransformHierarchy(owned);
}

// Returns the tree to its state without storage. This covers the whole record from slot 0, not
// just the subtree of the transform passed in; without storage nothing happens.
void WriteBackAndRelease(Transform& transform)
{
    TransformHierarchy* hierarchy = transform.GetHierarchy();
    if (hierarchy == nullptr)
        return;
    const uint32_t count = hierarchy->deepChildCount[0];
    int32_t slot = 0;
    for (uint32_t i = 0; i < count; ++i, slot = hierarchy->nextIndices[slot])
    {
        Transform* member = hierarchy->transforms[slot];
        const TransformTRS& trs = hierarchy->localTransforms[slot];
        // The serialized fields become authoritative once the binding is gone, so the live values
        // are saved before the member is unbound and the record freed.
        member->SetSerializedLocalValues(trs.GetPosition(), trs.rotation, trs.GetScale());
        member->BindToHierarchy(nullptr, -1);
    }
    ReleaseTransformHierarchy(hierarchy);
}
