#pragma once

#include "Runtime/BaseClasses/Component.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/TransformType.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Transform/TransformHierarchy.h"
#include "Runtime/Utilities/Containers/ListNode.h"
#include "Runtime/Utilities/DynamicArray.h"

#include <cstdint>
#include <string>

class RuntimeScene;
struct Matrix3x3f;
struct Matrix4x4f;

// A transform's node in the root list of a scene; the scene manager owns the list.
using TransformRootNode = ListNode<Transform>;

// A place in a tree and a local position, rotation and scale. The local values
// live in the tree's TransformHierarchy once the transform is awake; the
// serialized fields hold them before that and are refreshed before every write.
class Transform : public Roved::Component
{
    ROVED_DECLARE_OBJECT_CLASS(Transform, Roved::Component, ClassID::Transform)
    ROVED_DECLARE_TRANSFER()
public:
    // SetParent options.
    enum SetParentOption : uint32_t
    {
        kWorldPositionStays = 0x01, // keep the world position, rotation and scale
        kLocalPositionStays = 0x02, // keep the local values
    };
    // The supported-message bit of a game object with a component that handles
    // "OnTransformChanged".
    static constexpr uint32_t kSupportsTransformChanged = 8;

    Transform(MemoryLabel label, ObjectCreationMode mode);
    ~Transform() override;

    void CleanupBeforeDelete() override;
    void AwakeAfterLoad(int32_t awakeMode) override;
    // Repairs loaded values and child lists (non-finite values, unnormalised
    // rotations, missing, foreign or repeated children).
    void CheckConsistency() override;
    void ResetToDefaults() override;
    uint32_t GetSupportedMessageMask() override;
    void SupportedMessagesChanged(uint32_t gameObjectMask) override;

    // ---- Tree ----
    Transform* GetParent() const { return m_Father; }
    size_t GetChildrenCount() const { return m_Children.size(); }
    Transform& GetChild(size_t index) const { return *m_Children[index]; }
    const dynamic_array<Transform*>& GetChildren() const { return m_Children; }
    Transform& GetRoot();
    bool IsChildOf(const Transform& ancestor) const;
    int32_t GetDepth() const;
    // False when refused (see the cases in Transform.cpp); true otherwise.
    bool SetParent(Transform* newParent, uint32_t options = kWorldPositionStays);
    // Negative or too large indices mean the last place.
    void SetSiblingIndex(int32_t index);
    // Detaches children from the first on, stopping at the first refusal.
    void DetachChildren();
    // Takes the transform out of its parent and frees its storage (used when its
    // game object is destroyed).
    void RemoveFromParent();
    // A path of child names separated by '/', with ".." for the parent and a
    // leading '/' for a search from the roots.
    Transform* Find(const char* path, bool activeOnly = false);
    // The names from this transform up to (not including) the ancestor or the
    // root, outermost first.
    std::string BuildPath(const Transform* ancestor) const;
    // Sends the message to the game object of every transform of the subtree,
    // depth first.
    void BroadcastMessage(const MessageIdentifier& message, MessageData& data);

    // ---- Local values ----
    Vector3f GetLocalPosition() const;
    Quaternionf GetLocalRotation() const;
    Vector3f GetLocalScale() const;
    void SetLocalPosition(const Vector3f& position);
    void SetLocalRotation(const Quaternionf& rotation);
    void SetLocalScale(const Vector3f& scale);
    void SetLocalTRS(const Vector3f& position, const Quaternionf& rotation, const Vector3f& scale);
    // Deferred: the change is recorded in the slot's pending bits and sent by
    // FlushPendingChanges or the next dispatch that covers the slot.
    void SetLocalPositionNoNotify(const Vector3f& position);
    void SetLocalRotationNoNotify(const Quaternionf& rotation);
    void SetLocalScaleNoNotify(const Vector3f& scale);

    // ---- World values ----
    Vector3f GetPosition() const;
    Quaternionf GetRotation() const;
    void GetWorldPose(Vector3f& position, Quaternionf& rotation) const;
    Vector3f GetLossyScale() const;
    Matrix4x4f GetLocalToWorldMatrix() const;
    void GetLocalToWorldMatrix(Matrix4x4f& out) const;
    Matrix4x4f GetWorldToLocalMatrix() const;
    Matrix4x4f GetLocalToWorldRigidMatrix() const;
    Matrix4x4f GetWorldToLocalRigidMatrix() const;
    void GetWorldScaleMatrix(Matrix3x3f& out) const;
    Vector3f TransformPoint(const Vector3f& point) const;
    Vector3f TransformVector(const Vector3f& vector) const;
    Vector3f TransformDirection(const Vector3f& direction) const;
    Vector3f InverseTransformPoint(const Vector3f& point) const;
    Vector3f InverseTransformVector(const Vector3f& vector) const;
    TransformType GetWorldTransformType() const;
    void SetPosition(const Vector3f& position);
    void SetRotation(const Quaternionf& rotation);
    void SetWorldPose(const Vector3f& position, const Quaternionf& rotation);
    // The world position and rotation, and local scale such that the world
    // rotation-scale matches worldScale as far as a local scale can; nothing is sent.
    void SetWorldPoseAndScaleNoNotify(const Vector3f& position, const Quaternionf& rotation,
                                      const Matrix3x3f& worldScale);
    // Only hasChanged is set; nothing is sent and nothing is left pending.
    void SetPositionNoNotify(const Vector3f& position);
    void SetRotationNoNotify(const Quaternionf& rotation);
    void SetWorldPoseNoNotify(const Vector3f& position, const Quaternionf& rotation);
    // Turns the forward axis towards the target; nothing when the target is (nearly) here.
    void LookAt(const Vector3f& target, const Vector3f& up);

    // ---- Change state ----
    bool GetHasChanged() const;
    void NotifyTransformChanged(uint32_t flags);
    // Sends the deferred bits of the subtree.
    void FlushPendingChanges();

    // ---- Storage and scene (for the hierarchy code and the scene manager) ----
    TransformAccess GetTransformAccess() const { return TransformAccess{m_Hierarchy, m_Index}; }
    TransformHierarchy* GetHierarchy() const { return m_Hierarchy; }
    int32_t GetIndex() const { return m_Index; }
    void BindToHierarchy(TransformHierarchy* hierarchy, int32_t index)
    {
        m_Hierarchy = hierarchy;
        m_Index = index;
    }
    // The serialized values (authoritative only without storage).
    const Vector3f& GetSerializedLocalPosition() const { return m_LocalPosition; }
    const Quaternionf& GetSerializedLocalRotation() const { return m_LocalRotation; }
    const Vector3f& GetSerializedLocalScale() const { return m_LocalScale; }
    void SetSerializedLocalValues(const Vector3f& position, const Quaternionf& rotation, const Vector3f& scale);
    // Copies the storage into the serialized fields (before writing).
    void CopyStorageToSerializedFields();
    // Loading sets the links directly; CheckConsistency repairs them.
    dynamic_array<Transform*>& GetChildrenInternal() { return m_Children; }
    void SetParentInternal(Transform* father) { m_Father = father; }

    TransformRootNode& GetSceneRootNode() { return m_SceneRootNode; }
    bool IsListedSceneRoot() const { return m_SceneRootNode.IsInList(); }
    RuntimeScene* GetOwnScene() const { return m_Scene; }
    void SetOwnScene(RuntimeScene* scene) { m_Scene = scene; }
    // The scene of the tree: this transform's when it is a listed root, else that
    // of the top of its father chain.
    RuntimeScene* GetScene() const;

    // Whether the game object wants "OnTransformChanged".
    bool ComputeInterestInChange() const;
    // Whether the chain of fathers leads back to this transform (damaged data).
    bool IsOwnAncestor() const;

private:
    // Load-time repairs: out of the father's list of children, then a root.
    void LeaveFather();
    // A transform without a game object leaves its father and frees its children.
    void LeaveTreeWithoutGameObject();
    enum ChangeMode
    {
        kNotify,   // dispatch now
        kDeferred, // OR into the pending bits
        kFlagOnly, // only hasChanged
    };
    // Each returns whether the stored value changed; none of them marks anything.
    bool WritePosition(const Vector3f& position);
    bool WriteRotation(const Quaternionf& rotation);
    bool WriteScale(const Vector3f& scale);
    Vector3f WorldToParentSpace(const Vector3f& position) const;
    Quaternionf WorldToParentRotation(const Quaternionf& rotation) const;
    void MarkChanged(uint32_t flags, ChangeMode mode);
    void EnsureStorage();
    void ReorganizeStorageForNewParent(Transform* oldParent, Transform* newParent, Transform* insertAfter);
    void RestoreWorldValues(const Vector3f& position, const Quaternionf& rotation, const Matrix3x3f& worldScale);
    void UpdateSceneRootsAfterReparent(Transform* oldParent, Transform* newParent);
    Transform* FindNested(const char* path, bool activeOnly);

    TransformHierarchy* m_Hierarchy = nullptr;
    int32_t m_Index = -1;
    Quaternionf m_LocalRotation;
    Vector3f m_LocalPosition;
    Vector3f m_LocalScale{1.0f, 1.0f, 1.0f};
    dynamic_array<Transform*> m_Children;
    Transform* m_Father = nullptr;
    TransformRootNode m_SceneRootNode;
    RuntimeScene* m_Scene = nullptr;
};

// Finds a game object's transform by a path of names from the active game
// objects ('/' first: roots only); the last name must be active.
Transform* FindGameObjectTransformByPath(const char* path);
