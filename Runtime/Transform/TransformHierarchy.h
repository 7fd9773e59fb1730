#pragma once

#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/TransformType.h"
#include "Runtime/Math/Vector3.h"

#include <cstdint>

class Transform;
struct Matrix3x3f;
struct Matrix4x4f;

// The bits of "OnTransformChanged". The low five are kept per slot as pending
// bits; the others travel only in the dispatched flags.
namespace TransformChangeFlags
{
enum Bits : uint32_t
{
    Position = 0x01,
    Rotation = 0x02,
    Scale = 0x08,
    Inherited = 0x10, // a descendant without a change of its own
    Parent = 0x40,
    Internal = 0x80, // the engine's own bookkeeping
    SiblingOrder = 0x100,

    PendingMask = 0x1F,
    TRS = Position | Rotation | Scale,
    Reparented = Parent | TRS,        // 0x4B
    Awake = Internal | TRS,           // 0x8B
    RectLayout = Internal | Position, // 0x81
};
} // namespace TransformChangeFlags

// The local position, rotation and scale of one slot as whole 4-float vectors; the
// fourth element of position and scale is always 0 so whole-vector compares are exact.
struct alignas(16) TransformTRS
{
    float position[4];
    Quaternionf rotation;
    float scale[4];

    Vector3f GetPosition() const { return Vector3f{position[0], position[1], position[2]}; }
    Vector3f GetScale() const { return Vector3f{scale[0], scale[1], scale[2]}; }
    void SetPosition(const Vector3f& v)
    {
        position[0] = v.x;
        position[1] = v.y;
        position[2] = v.z;
        position[3] = 0.0f;
    }
    void SetScale(const Vector3f& v)
    {
        scale[0] = v.x;
        scale[1] = v.y;
        scale[2] = v.z;
        scale[3] = 0.0f;
    }
};

// The storage of one transform tree: the local values and change state of every
// transform of the tree, one slot per transform, in one allocation owned by the
// tree's root (index 0). Slots of a tree are chained in depth-first pre-order
// through nextIndices/prevIndices, so a subtree is the run of deepChildCount[i]
// slots starting at i. Free slots form their own doubly linked list. Transforms
// reach their slot through (hierarchy, index) and never keep pointers into the
// arrays: records change identity when trees grow, merge or split. Main thread only.
struct TransformHierarchy
{
    uint32_t capacity;
    int32_t firstFreeIndex;
    TransformTRS* localTransforms;
    int32_t* parentIndices;
    uint32_t* deepChildCount;
    uint32_t* interestedInChange; // one bit per slot
    Transform** transforms;
    uint8_t* pendingChanges;
    uint8_t* hasChanged;
    int32_t* scaleTypes;
    int32_t* nextIndices;
    int32_t* prevIndices;
    // A cache, not part of the layout above: true while the used slots are 0 .. n-1
    // in chain order (fresh, grown and rebuilt records), so a subtree is the slot
    // range [i, i + deepChildCount[i]). Any chain surgery clears it.
    bool slotsInChainOrder;

    bool IsInterested(int32_t index) const
    {
        return (interestedInChange[uint32_t(index) / 32] & (1u << (uint32_t(index) % 32))) != 0;
    }
    void SetInterested(int32_t index, bool interested)
    {
        const uint32_t bit = 1u << (uint32_t(index) % 32);
        uint32_t& word = interestedInChange[uint32_t(index) / 32];
        word = interested ? (word | bit) : (word & ~bit);
    }
};

// A slot index of a transform in its hierarchy.
struct TransformAccess
{
    TransformHierarchy* hierarchy;
    int32_t index;
};

// ---- Records ----

// All slots free, chained in order.
TransformHierarchy* CreateTransformHierarchy(uint32_t capacity);
// Null is ignored.
void ReleaseTransformHierarchy(TransformHierarchy* hierarchy);
// Grows the parent's record to twice (tree size + incoming) when it cannot take
// incoming more slots. Growth compacts the tree into slots 0 .. size-1.
void EnsureCapacity(Transform& parentTransform, uint32_t incomingCount);

// ---- Values ----

// The rotation as stored: divided by its length, the identity when (nearly) zero.
Quaternionf NormalizeStoredRotation(const Quaternionf& q);
TransformType ClassifyScale(const Vector3f& scale);
void ClassifyScale(TransformHierarchy& hierarchy, int32_t index);
void SetLocalTRSAndClassify(TransformHierarchy& hierarchy, int32_t index, const Vector3f& position,
                            const Quaternionf& rotation, const Vector3f& scale);
// The type of the whole chain: scale bits ORed, the mirror bit XORed.
TransformType GetWorldTransformType(const TransformHierarchy& hierarchy, int32_t index);

// ---- World-space math (each query walks the parent indices) ----

Vector3f CalculateWorldPosition(const TransformHierarchy& hierarchy, int32_t index);
Quaternionf CalculateWorldRotation(const TransformHierarchy& hierarchy, int32_t index);
void CalculateWorldPose(const TransformHierarchy& hierarchy, int32_t index, Vector3f& position, Quaternionf& rotation);
Vector3f TransformPoint(const TransformHierarchy& hierarchy, int32_t index, const Vector3f& point);
Vector3f TransformVector(const TransformHierarchy& hierarchy, int32_t index, const Vector3f& vector);
Vector3f TransformDirection(const TransformHierarchy& hierarchy, int32_t index, const Vector3f& direction);
// Into the space of the slot (index -1: world space, unchanged).
Vector3f InverseTransformPoint(const TransformHierarchy& hierarchy, int32_t index, const Vector3f& point);
Vector3f InverseTransformVector(const TransformHierarchy& hierarchy, int32_t index, const Vector3f& vector);
// A world rotation expressed in the space of the slot (index -1: unchanged).
Quaternionf WorldToLocalRotation(const TransformHierarchy& hierarchy, int32_t index, const Quaternionf& rotation);
// The world rotation·scale part (3x3) and the world position.
void CalculateWorldRotationScale(const TransformHierarchy& hierarchy, int32_t index, Matrix3x3f& rotationScale,
                                 Vector3f& position);
void CalculateLocalToWorldMatrix(const TransformHierarchy& hierarchy, int32_t index, Matrix4x4f& out);
void CalculateWorldToLocalMatrix(const TransformHierarchy& hierarchy, int32_t index, Matrix4x4f& out);
void CalculateLocalToWorldRigidMatrix(const TransformHierarchy& hierarchy, int32_t index, Matrix4x4f& out);
void CalculateWorldToLocalRigidMatrix(const TransformHierarchy& hierarchy, int32_t index, Matrix4x4f& out);
// R(world rotation)⁻¹ × world rotation·scale.
void CalculateWorldScaleMatrix(const TransformHierarchy& hierarchy, int32_t index, Matrix3x3f& out);
// The inverse of a 3x3 by cofactors; the identity when |determinant| < 1e-30.
void InvertRotationScale(const Matrix3x3f& m, Matrix3x3f& out);

// ---- Change state ----

// hasChanged = 1 for the subtree.
void SetHasChangedForSubtree(TransformHierarchy& hierarchy, int32_t index);
// Propagates the pending bits through the subtree and sends "OnTransformChanged" to
// every interested game object of it, parents before children.
void DispatchTransformChanged(TransformHierarchy& hierarchy, int32_t index, uint32_t flags);
// Subtrees of more slots than this dispatch from a temporary allocation instead
// of the stack.
inline constexpr uint32_t kDispatchStackRecordLimit = 124;

// ---- Chain surgery ----

void UnlinkChain(TransformHierarchy& hierarchy, int32_t first, int32_t last);
void InsertChainAfter(TransformHierarchy& hierarchy, int32_t after, int32_t first, int32_t last);
// Pushes the chain onto the free list.
void FreeChain(TransformHierarchy& hierarchy, int32_t first, int32_t last);
// delta added to the deep count of fromIndex and every ancestor.
void AddToDeepCounts(TransformHierarchy& hierarchy, int32_t fromIndex, int32_t delta);
// The last slot of the subtree at index.
int32_t LastChainIndex(const TransformHierarchy& hierarchy, int32_t index);
// Copies the subtree into the destination's first free slots in depth-first order
// (pending bits 0); returns the chain's first and last slot. The copies are not
// yet bound: RebindSubtree does that once they are linked.
void MoveSubtreeInto(const TransformHierarchy& source, int32_t index, TransformHierarchy& destination, int32_t& first,
                     int32_t& last);
// A new record of exactly the subtree's size holding a copy of it (not yet bound).
TransformHierarchy* CopySubtreeInto(const TransformHierarchy& source, int32_t index);
// Sets (hierarchy, index) of every transform of the subtree and its parent index
// from its father (-1 at slot 0).
void RebindSubtree(TransformHierarchy& hierarchy, int32_t index);
// The transform after which a new last child of the transform is inserted (the
// last one of its subtree in depth-first order), and its slot.
Transform& LastDescendant(Transform& transform);
int32_t LastDescendantIndex(Transform& transform);
// Builds one record for the whole tree of the transform.
void RebuildFromRoot(Transform& transform);
// Copies every slot's values back into its transform's serialized fields, detaches
// the transforms and releases the record.
void WriteBackAndRelease(Transform& transform);
