/*
 * Declares the engine entry points for transforms and the Transform class that wraps them. A
 * getter passes the address of a local for the engine to fill and returns the copy; a setter
 * passes the address of its own parameter. Euler angles, the forward axis and the shorter
 * overloads are built on those wrappers, so placement state stays in the engine. Children are
 * walked by an enumerator that holds just the transform and an index and asks the engine again at
 * each step.
 */
#pragma once

// RovedEngine.Transform: the managed face of a transform. Every member is one
// internal call; value types cross by address on the caller's stack, so reading
// or writing a position allocates nothing.

#include "External/ManagedRuntime/Text.h"
#include "Managed/Engine/BaseClasses/Component.h"
#include "Managed/Engine/Math/Matrix4x4.h"
#include "Managed/Engine/Math/Quaternion.h"

namespace RovedEngine
{
// The space a relative motion is given in.
enum class Space : int32_t
{
    // These numbers are repeated in EnumMembers, which gives the runtime the names and values; a
    // new member has to be added in both places.
    World = 0,
    Self = 1,
};
void Describe(ri2var::ClassBuilder<Space>& c);
std::span<const System::EnumMember> EnumMembers(Space);

namespace TransformCalls
{
using ri2var::InternalCall;
using System::String;

// ---- Value-type properties ----
inline constexpr InternalCall<"RovedEngine.Transform::INTERNAL_get_position(RovedEngine.Vector3&)",
                              void(Transform*, Vector3*)>
    INTERNAL_get_position;
// The text and the C++ signature describe the same call and must change together: Vector3& in the
// one is Vector3* in the other. The leading Transform* is the instance and does not appear in the
// text.
inline constexpr InternalCall<"RovedEngine.Transform::INTERNAL_set_position(RovedEngine.Vector3&)",
                              void(Transform*, Vector3*)>
    INTERNAL_set_position;
inline constexpr InternalCall<"RovedEngine.Transform::INTERNAL_get_localPosition(RovedEngine.Vector3&)",
                              void(Transform*, Vector3*)>
    INTERNAL_get_localPosition;
inline constexpr InternalCall<"RovedEngine.Transform::INTERNAL_set_localPosition(RovedEngine.Vector3&)",
                              void(Transform*, Vector3*)>
    INTERNAL_set_localPosition;
// Rotations cross as quaternions; the Euler accessors convert on this side of the call.
inline constexpr InternalCall<"RovedEngine.Transform::INTERNAL_get_rotation(RovedEngine.Quaternion&)",
                              void(Transform*, Quaternion*)>
    INTERNAL_get_rotation;
inline constexpr InternalCall<"RovedEngine.Transform::INTERNAL_set_rotation(RovedEngine.Quaternion&)",
                              void(Transform*, Quaternion*)>
    INTERNAL_set_rotation;
inline constexpr InternalCall<"RovedEngine.Transform::INTERNAL_get_localRotation(RovedEngine.Quaternion&)",
                              void(Transform*, Quaternion*)>
    INTERNAL_get_localRotation;
inline constexpr InternalCall<"RovedEngine.Transform::INTERNAL_set_localRotation(RovedEngine.Quaternion&)",
                              void(Transform*, Quaternion*)>
    INTERNAL_set_localRotation;
inline constexpr InternalCall<"RovedEngine.Transform::INTERNAL_get_localScale(RovedEngine.Vector3&)",
                              void(Transform*, Vector3*)>
    INTERNAL_get_localScale;
inline constexpr InternalCall<"RovedEngine.Transform::INTERNAL_set_localScale(RovedEngine.Vector3&)",
                              void(Transform*, Vector3*)>
    INTERNAL_set_localScale;
// Read-only, unlike the local scale: no matching set call is declared.
inline constexpr InternalCall<"RovedEngine.Transform::INTERNAL_get_lossyScale(RovedEngine.Vector3&)",
                              void(Transform*, Vector3*)>
    INTERNAL_get_lossyScale;
inline constexpr InternalCall<"RovedEngine.Transform::INTERNAL_get_worldToLocalMatrix(RovedEngine.Matrix4x4&)",
                              void(Transform*, Matrix4x4*)>
    INTERNAL_get_worldToLocalMatrix;
inline constexpr InternalCall<"RovedEngine.Transform::INTERNAL_get_localToWorldMatrix(RovedEngine.Matrix4x4&)",
                              void(Transform*, Matrix4x4*)>
    INTERNAL_get_localToWorldMatrix;

// ---- Space conversions: (transform, &value, &result) ----
inline constexpr InternalCall<"RovedEngine.Transform::INTERNAL_CALL_TransformDirection(RovedEngine.Transform,"
                              "RovedEngine.Vector3&,RovedEngine.Vector3&)",
                              void(Transform*, Vector3*, Vector3*)>
    INTERNAL_CALL_TransformDirection;
// In this group the text does list the transform as the first parameter, unlike the property calls
// above, where the instance is implied.
inline constexpr InternalCall<"RovedEngine.Transform::INTERNAL_CALL_TransformVector(RovedEngine.Transform,"
                              "RovedEngine.Vector3&,RovedEngine.Vector3&)",
                              void(Transform*, Vector3*, Vector3*)>
    INTERNAL_CALL_TransformVector;
inline constexpr InternalCall<"RovedEngine.Transform::INTERNAL_CALL_InverseTransformVector(RovedEngine.Transform,"
                              "RovedEngine.Vector3&,RovedEngine.Vector3&)",
                              void(Transform*, Vector3*, Vector3*)>
    INTERNAL_CALL_InverseTransformVector;
inline constexpr InternalCall<"RovedEngine.Transform::INTERNAL_CALL_TransformPoint(RovedEngine.Transform,"
                              "RovedEngine.Vector3&,RovedEngine.Vector3&)",
                              void(Transform*, Vector3*, Vector3*)>
    INTERNAL_CALL_TransformPoint;
inline constexpr InternalCall<"RovedEngine.Transform::INTERNAL_CALL_InverseTransformPoint(RovedEngine.Transform,"
                              "RovedEngine.Vector3&,RovedEngine.Vector3&)",
                              void(Transform*, Vector3*, Vector3*)>
    INTERNAL_CALL_InverseTransformPoint;

// ---- Hierarchy ----
inline constexpr InternalCall<"RovedEngine.Transform::get_parentInternal()", Transform*(Transform*)> get_parentInternal;
inline constexpr InternalCall<"RovedEngine.Transform::set_parentInternal(RovedEngine.Transform)",
                              void(Transform*, Transform*)>
    set_parentInternal;
// The one re-parenting call that lets the caller choose what is kept; set_parentInternal takes no
// such flag.
inline constexpr InternalCall<"RovedEngine.Transform::SetParent(RovedEngine.Transform,System.Boolean)",
                              void(Transform*, Transform*, bool)>
    SetParent;
// The text carries no return type, so the C++ signature alone states it here.
inline constexpr InternalCall<"RovedEngine.Transform::get_root()", Transform*(Transform*)> get_root;
inline constexpr InternalCall<"RovedEngine.Transform::get_childCount()", int32_t(Transform*)> get_childCount;
inline constexpr InternalCall<"RovedEngine.Transform::GetChild(System.Int32)", Transform*(Transform*, int32_t)>
    GetChild;
inline constexpr InternalCall<"RovedEngine.Transform::DetachChildren()", void(Transform*)> DetachChildren;
inline constexpr InternalCall<"RovedEngine.Transform::SetAsFirstSibling()", void(Transform*)> SetAsFirstSibling;
inline constexpr InternalCall<"RovedEngine.Transform::SetSiblingIndex(System.Int32)", void(Transform*, int32_t)>
    SetSiblingIndex;
inline constexpr InternalCall<"RovedEngine.Transform::Find(System.String)", Transform*(Transform*, String*)> Find;
inline constexpr InternalCall<"RovedEngine.Transform::IsChildOf(RovedEngine.Transform)", bool(Transform*, Transform*)>
    IsChildOf;
inline constexpr InternalCall<"RovedEngine.Transform::get_hasChanged()", bool(Transform*)> get_hasChanged;
inline constexpr InternalCall<"RovedEngine.Transform::INTERNAL_CALL_LookAt(RovedEngine.Transform,"
                              "RovedEngine.Vector3&,RovedEngine.Vector3&)",
                              void(Transform*, Vector3*, Vector3*)>
    INTERNAL_CALL_LookAt;
} // namespace TransformCalls

// Adds no instance fields to Component. Every read asks the engine again, so a value kept in a
// local does not follow later moves.
struct Transform : Component
{
    // ---- Placement ----
    Vector3 get_position()
    {
        // Left for the engine to fill; the call below writes it before it is returned.
        Vector3 value;
        TransformCalls::INTERNAL_get_position(this, &value);
        return value;
    }
    // The parameter is a copy, so its address can be handed to the engine without exposing the
    // caller's own vector.
    void set_position(Vector3 value) { TransformCalls::INTERNAL_set_position(this, &value); }
    // Relative to the parent, whereas get_position is in world space.
    Vector3 get_localPosition()
    {
        Vector3 value;
        TransformCalls::INTERNAL_get_localPosition(this, &value);
        return value;
    }
    void set_localPosition(Vector3 value) { TransformCalls::INTERNAL_set_localPosition(this, &value); }
    Quaternion get_rotation()
    {
        Quaternion value;
        TransformCalls::INTERNAL_get_rotation(this, &value);
        return value;
    }
    // Sets the world rotation. Rotate uses it for turns about the world axes, and the local setter
    // for turns about its own.
    void set_rotation(Quaternion value) { TransformCalls::INTERNAL_set_rotation(this, &value); }
    Quaternion get_localRotation()
    {
        Quaternion value;
        TransformCalls::INTERNAL_get_localRotation(this, &value);
        return value;
    }
    void set_localRotation(Quaternion value) { TransformCalls::INTERNAL_set_localRotation(this, &value); }
    Vector3 get_localScale()
    {
        Vector3 value;
        TransformCalls::INTERNAL_get_localScale(this, &value);
        return value;
    }
    void set_localScale(Vector3 value) { TransformCalls::INTERNAL_set_localScale(this, &value); }
    Vector3 get_lossyScale()
    {
        Vector3 value;
        TransformCalls::INTERNAL_get_lossyScale(this, &value);
        return value;
    }
    // Degrees, converted through the quaternion's engine calls.
    Vector3 get_eulerAngles() { return get_rotation().get_eulerAngles(); }
    // Replaces the whole rotation, and the angles are not stored. What get_eulerAngles returns
    // later can differ from what was written, since 370 and 10 degrees about one axis are the same
    // turn.
    void set_eulerAngles(Vector3 value) { set_rotation(Quaternion::Euler(value)); }
    Vector3 get_localEulerAngles() { return get_localRotation().get_eulerAngles(); }
    // The same conversion as above, but relative to the parent's rotation.
    void set_localEulerAngles(Vector3 value) { set_localRotation(Quaternion::Euler(value)); }
    // The world direction this transform's own z axis points along.
    Vector3 get_forward() { return get_rotation() * Vector3{0.0f, 0.0f, 1.0f}; }
    // The result is a copy: changing it does not move the transform, and it goes out of date when
    // the transform moves.
    Matrix4x4 get_worldToLocalMatrix()
    {
        Matrix4x4 value;
        TransformCalls::INTERNAL_get_worldToLocalMatrix(this, &value);
        return value;
    }
    Matrix4x4 get_localToWorldMatrix()
    {
        Matrix4x4 value;
        TransformCalls::INTERNAL_get_localToWorldMatrix(this, &value);
        return value;
    }

    // ---- Space conversions ----
    Vector3 TransformDirection(Vector3 direction)
    {
        Vector3 result;
        // Input and result have separate storage, so the engine can write the answer without
        // overwriting the vector it is reading.
        TransformCalls::INTERNAL_CALL_TransformDirection(this, &direction, &result);
        return result;
    }
    // Scale applies here, but position does not. With scale 2 and no rotation, (1, 0, 0) becomes
    // (2, 0, 0), while TransformDirection leaves it at (1, 0, 0).
    Vector3 TransformVector(Vector3 vector)
    {
        Vector3 result;
        TransformCalls::INTERNAL_CALL_TransformVector(this, &vector, &result);
        return result;
    }
    Vector3 InverseTransformVector(Vector3 vector)
    {
        Vector3 result;
        TransformCalls::INTERNAL_CALL_InverseTransformVector(this, &vector, &result);
        return result;
    }
    // Takes a local point to world space, position included. For an unrotated transform at (10, 0,
    // 0) with scale 2, (1, 0, 0) becomes (12, 0, 0). RectTransform uses it for its world corners.
    Vector3 TransformPoint(Vector3 position)
    {
        Vector3 result;
        TransformCalls::INTERNAL_CALL_TransformPoint(this, &position, &result);
        return result;
    }
    // Undoes TransformPoint: in the same example, (12, 0, 0) comes back as (1, 0, 0).
    Vector3 InverseTransformPoint(Vector3 position)
    {
        Vector3 result;
        TransformCalls::INTERNAL_CALL_InverseTransformPoint(this, &position, &result);
        return result;
    }

    // ---- Composed motion ----
    // With World the translation is in world axes; with any other space it is
    // turned by this transform's rotation first (its scale does not apply).
    void Translate(Vector3 translation, Space relativeTo);
    // The short form moves along the transform's own axes, so a caller wanting world axes has to
    // say so.
    void Translate(Vector3 translation) { Translate(translation, Space::Self); }
    // With Self the turn is about this transform's own axes; with any other space
    // about the world axes, whatever this transform's rotation.
    void Rotate(Vector3 eulerAngles, Space relativeTo);
    // Self is also the default that Describe records as text for the longer overload; keep the two
    // in step.
    void Rotate(Vector3 eulerAngles) { Rotate(eulerAngles, Space::Self); }

    // ---- Hierarchy ----
    Transform* get_parent() { return get_parentInternal(); }
    // Keeps the world placement. A rect transform is re-parented too, with a warning:
    // its layout wants SetParent with worldPositionStays false.
    void set_parent(Transform* value);
    // Both get_parent and the rect transform's parent size go through this call, and the latter
    // allows for there being no parent.
    Transform* get_parentInternal() { return TransformCalls::get_parentInternal(this); }
    // Keeps the world placement.
    void set_parentInternal(Transform* value) { TransformCalls::set_parentInternal(this, value); }
    // Take a root at x = 1 put under an unrotated, unscaled parent at x = 10. With true it stays
    // at world x = 1 and its local x becomes -9; with false its local x stays 1 and it moves to
    // world x = 11.
    void SetParent(Transform* parent, bool worldPositionStays)
    {
        TransformCalls::SetParent(this, parent, worldPositionStays);
    }
    // Keeps the world placement as set_parent does, but without the warning for rect transforms.
    void SetParent(Transform* parent) { SetParent(parent, true); }
    Transform* get_root() { return TransformCalls::get_root(this); }
    int32_t get_childCount() { return TransformCalls::get_childCount(this); }
    // The index is passed on unchecked here; refusing one out of range is up to the engine.
    Transform* GetChild(int32_t index) { return TransformCalls::GetChild(this, index); }
    // A walk over the children that is still running ends at its next step, because the count it
    // reads is then 0.
    void DetachChildren() { TransformCalls::DetachChildren(this); }
    // Changes the indices of its siblings, which a running walk notices. If the walk stands on A
    // in A, B, C and C is made first, the order becomes C, A, B and index 1 yields A again.
    void SetAsFirstSibling() { TransformCalls::SetAsFirstSibling(this); }
    void SetSiblingIndex(int32_t index) { TransformCalls::SetSiblingIndex(this, index); }
    Transform* Find(System::String* name) { return TransformCalls::Find(this, name); }
    bool IsChildOf(Transform* parent) { return TransformCalls::IsChildOf(this, parent); }
    bool get_hasChanged() { return TransformCalls::get_hasChanged(this); }
    void LookAt(Vector3 worldPosition, Vector3 worldUp)
    {
        // Both vectors are this method's own copies, so their addresses are valid for the whole
        // call.
        TransformCalls::INTERNAL_CALL_LookAt(this, &worldPosition, &worldUp);
    }
    void LookAt(Vector3 worldPosition) { LookAt(worldPosition, Vector3{0.0f, 1.0f, 0.0f}); }
    // Towards the target's position; a null or destroyed target leaves the rotation as it is.
    void LookAt(Transform* target, Vector3 worldUp);
    // Goes through the overload that tests the target, so null is accepted here as well.
    void LookAt(Transform* target) { LookAt(target, Vector3{0.0f, 1.0f, 0.0f}); }
    // Another name for Find, with the same result.
    Transform* FindChild(System::String* name) { return Find(name); }

    // ---- Children ----
    // Walks the children in order; the count is read again at every step, so a
    // child added during the walk is reached and a shrinking list ends it early.
    struct ChildEnumerator : System::Object
    {
        Transform* outer;
        // -1 means before the first child. MoveNext adds one before comparing, so the first step
        // lands on child 0.
        int32_t currentIndex;

        // Run through New in GetEnumerator, which passes the transform being walked.
        void Ctor(Transform* outerTransform)
        {
            currentIndex = -1;
            outer = outerTransform;
        }
        // Before the first MoveNext the engine is asked for child -1, which it refuses.
        System::Object* get_Current() { return reinterpret_cast<System::Object*>(outer->GetChild(currentIndex)); }
        bool MoveNext()
        {
            const int32_t childCount = outer->get_childCount();
            // The index advances even when the answer is false. With 3 children the fourth call
            // leaves it at 3 and a fifth at 4, so a child added at index 3 after the end is not
            // picked up without a Reset.
            return ++currentIndex < childCount;
        }
        // Keeps the same transform, so the next walk starts again at its first child.
        void Reset() { currentIndex = -1; }

        static void Describe(ri2var::ClassBuilder<ChildEnumerator>& c);
    };
    System::Collections::IEnumerator* GetEnumerator()
    {
        // Each call makes a new enumerator, so nested walks over one transform keep separate
        // positions. The cast is needed because the C++ type derives just from Object; the
        // interface is declared in its Describe.
        return reinterpret_cast<System::Collections::IEnumerator*>(ri2var::New<ChildEnumerator>(this));
    }

    static void Describe(ri2var::ClassBuilder<Transform>& c);
};
} // namespace RovedEngine
