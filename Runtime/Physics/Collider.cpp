/*
 * Ties collider components to shapes in the physics scene. Create hands a geometry to
 * CreateWithGeometry, which puts the shape on the actor of the nearest active Rigidbody up the
 * hierarchy, or on a static actor of its own when there is none. The actor's userData tells the
 * two cases apart, holding the Rigidbody or null, and much of the code branches on it. Later
 * changes of layer, transform, listeners or settings are patched into the live shape, while a
 * change of owning body destroys and rebuilds it. BoxCollider supplies the box geometry, the
 * offset centre and the reactions to scale.
 */
#include "Runtime/Physics/Collider.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/Camera/Renderer.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Physics/PhysicsStartup.h"
#include "Runtime/Physics/PhysicsVehicles.h"
#include "Runtime/Physics/Rigidbody.h"
#include "Runtime/Serialize/SerializeTraitsValueTypes.h"
#include "Runtime/Serialize/TransferFunctions.h"
#include "Runtime/Settings/GameObjectUtility.h"
#include "Runtime/Transform/Transform.h"

#include <algorithm>
#include <cmath>

ROVED_IMPLEMENT_OBJECT_CLASS(Collider, "Collider", true)
ROVED_IMPLEMENT_OBJECT_CLASS(BoxCollider, "BoxCollider", false)

using namespace PhysicsKit;

namespace
{
constexpr uint32_t kCreatedShapeFlags = kSimulationShape | kSceneQueryShape | kVisualization;
constexpr uint32_t kNoContactBit = 0x10;
// Set by SetCenter in the bits it passes to TransformChanged, to tell a moved centre, which shifts
// the body's mass, from an ordinary move.
constexpr uint32_t kCentreChanged = 0x80000000u;
constexpr float kMinimumExtent = 1.1920929e-7f;

constexpr const char* kCouldNotCreateActor =
    "Could not create actor. Maybe you are using too many colliders or rigidbodies in your scene?";
constexpr const char* kNegativeSizeText =
    "BoxColliders does not support negative scale or size.\nThe effective box size has been forced positive and is "
    "likely to give unexpected collision geometry.\nIf you absolutely need to use negative scaling you can use the "
    "convex MeshCollider.";
constexpr const char* kStaticBatchText =
    "BoxColliders created at Runtime does not work well with Statically Combined meshes.\nStatically Combined "
    "meshes cannot be expected to have the same size as the original Mesh.\nPlease either add the BoxColliders in "
    "the Editor or avoid setting the GameObject to Static.";

// Word 2 without the no-contact bit, which the shape set-up sets on its own.
uint32_t BodyKindWord(bool dynamic, int32_t detectionMode)
{
    // Static shapes get 1. Dynamic ones get 2 plus the detection bits: mode 0 gives 2, mode 1
    // gives 6 and mode 2 gives 14.
    if (!dynamic)
        return 1;
    uint32_t word = 2;
    if (detectionMode == 1)
        word |= 4;
    else if (detectionMode == 2)
        word |= 12;
    return word;
}

bool IsFinite(const Vector3f& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

void HandleLayersChanged(Object* receiver, int32_t, MessageData&)
{
    static_cast<Collider*>(receiver)->UpdateLayer();
}

void HandleForceRecreate(Object* receiver, int32_t, MessageData&)
{
    auto* collider = static_cast<Collider*>(receiver);
    // Inactive or disabled colliders must stay without a shape, so the request is dropped for
    // them; AwakeAfterLoad or SetEnabled builds the shape later.
    if (collider->IsActiveInHierarchy() && collider->GetEnabled())
        collider->Create(nullptr);
}

void HandleTransformChanged(Object* receiver, int32_t, MessageData& data)
{
    static_cast<Collider*>(receiver)->TransformChanged(uint32_t(data.value));
}
} // namespace

// Turns a mask of supported messages into the request bits of filter word 0. Bit 0 wins over bit
// 1, since its value 0x21C00 already contains 0x21400. Both values leave the low eight bits clear,
// which is where the layer goes.
uint32_t ContactMessageRequest(uint32_t mask)
{
    if (mask & 1u)
        return 0x21C00;
    if (mask & 2u)
        return 0x21400;
    return 0;
}

void InitializeColliderClass()
{
    AddClassMessageHandler(ClassID::Collider, kOnLayersChanged, &HandleLayersChanged, 0);
    AddClassMessageHandler(ClassID::Collider, kForceRecreateCollider, &HandleForceRecreate, 0);
    AddClassMessageHandler(ClassID::Collider, kOnTransformChanged, &HandleTransformChanged, MessageData::kInt);
}

// ---- Collider ------------------------------------------------------------------------

Collider::Collider(MemoryLabel label, ObjectCreationMode mode) : Roved::Component(label, mode)
{
    if (PhysicsManager* manager = GetPhysicsManagerIfExists())
        m_ContactOffset = manager->GetDefaultContactOffset();
}

Collider::~Collider() = default;

template <class TransferFunction> void Collider::Transfer(TransferFunction& transfer)
{
    // The order of the fields is the stored layout. A collider type that does not support a
    // material or trigger has no such field in its data, so its answers must agree with what was
    // stored.
    Super::Transfer(transfer);
    if (SupportsMaterial())
        transfer.Transfer(m_Material, "m_Material", 2048);
    if (SupportsTrigger())
        transfer.Transfer(m_IsTrigger, "m_IsTrigger", 2048);
    transfer.Transfer(m_Enabled, "m_Enabled", 257);
    transfer.Align();
}

ROVED_IMPLEMENT_TRANSFER(Collider)

void Collider::CleanupBeforeDelete()
{
    if (m_Shape != nullptr)
        DestroyShape();
    for (Collider* other : m_IgnoredColliders)
        other->IgnoreCollision(*this, false);
    m_IgnoredColliders.clear();
    Super::CleanupBeforeDelete();
}

void Collider::AwakeAfterLoad(int32_t awakeMode)
{
    Super::AwakeAfterLoad(awakeMode);
    if (GetGameObjectPtr() == nullptr)
        return;
    if (!IsActiveInHierarchy() || !m_Enabled)
    {
        DestroyShape();
        return;
    }
    // The load wrote the fields directly, so a shape that already exists still has the old values.
    // The setters push them in again; a shape made further down takes its trigger state in
    // SetupShape instead.
    if (m_Shape != nullptr)
    {
        if (SupportsMaterial())
            SetMaterial(m_Material);
        SetIsTrigger(m_IsTrigger);
    }
    CreateShapeIfActive();
    UpdateBodyMass();
}

// Walks from the collider's own transform to the root and returns the first active body. An
// inactive or ignored body does not end the search: with bodies on an arm and on the root,
// ignoring the arm's yields the root's. This is the body the collider should have, while
// GetAttachedRigidbody gives the one its shape is on now.
Rigidbody* Collider::FindNewAttachedRigidbody(const Rigidbody* ignore) const
{
    for (const Transform* transform = GetGameObject().GetTransform(); transform != nullptr;
         transform = transform->GetParent())
    {
        auto* body = static_cast<Rigidbody*>(
            transform->GetGameObject().QueryComponentExactClassID(ClassID::Rigidbody));
        if (body != nullptr && body != ignore && body->IsActiveInHierarchy())
            return body;
    }
    return nullptr;
}

Rigidbody* Collider::GetAttachedRigidbody() const
{
    if (m_Shape == nullptr)
        return nullptr;
    return static_cast<Rigidbody*>(m_Shape->getActor()->userData);
}

void Collider::CreateWithGeometry(const Geometry& geometry, const Rigidbody* ignore)
{
    Physics* physics = GetPhysicsSDK();
    Scene* scene = GetPhysicsScene();
    if (physics == nullptr || scene == nullptr)
        return;
    Rigidbody* body = FindNewAttachedRigidbody(ignore);
    if (body != nullptr)
    {
        // The body's Create comes before GetActor, because the shape needs an actor to be created
        // on.
        body->Create(true);
        RigidActor* actor = body->GetActor();
        ROVED_CHECK_OBJECT_VOID(actor != nullptr, GetInstanceID(), "%s", kCouldNotCreateActor);
        const int32_t mode = body->GetCollisionDetectionMode();
        actor->setRigidBodyFlag(kEnableCCD, mode == 1 || mode == 2);
        SetupShape(geometry, *actor, mode, !body->GetDetectCollisions());
        Pose local;
        if (m_Shape != nullptr && CalculateLocalPose(*body->GetGameObject().GetTransform(), local))
            m_Shape->setLocalPose(local);
        // The mass depends on where the shape sits, so it is computed after the local pose is set.
        body->UpdateMassDistribution();
        if (body->GetVehicleIndex() >= 0)
            MarkVehicleDirty(body->GetVehicleIndex());
        return;
    }
    RigidActor* actor = physics->createRigidStatic(Pose());
    ROVED_CHECK_OBJECT_VOID(actor != nullptr, GetInstanceID(), "%s", kCouldNotCreateActor);
    // Null marks an actor that belongs to this collider alone. GetAttachedRigidbody then reports
    // no body, and DestroyShape releases the whole actor rather than detaching a shape from it.
    actor->userData = nullptr;
    SetupShape(geometry, *actor, 0, false);
    // The actor was created at the identity pose; it is placed before it joins the scene, so it
    // does not enter at the origin.
    UpdateStaticActorPose();
    scene->addActor(*actor);
    SupportedMessagesChanged(GetGameObject().GetSupportedMessages());
}

// Creates the shape on the actor and fills in its flags, filter words and offsets. m_Shape stays
// null when the kit cannot create it, so callers have to test it afterwards.
void Collider::SetupShape(const Geometry& geometry, RigidActor& actor, int32_t detectionMode, bool collisionsDisabled)
{
    Material* material = GetPhysicsSDK()->getMaterial(0);
    m_Shape = actor.createShape(geometry, *material, kCreatedShapeFlags);
    if (m_Shape == nullptr)
        return;
    m_Shape->userData = this;
    ApplyTriggerFlags();

    // The collider's address travels in the filter data, low half in word 1 and high half in word
    // 3, so a 64-bit pointer survives the 32-bit words.
    const uint64_t address = reinterpret_cast<uintptr_t>(this);
    FilterData simulation;
    // m_Shape is already set, so ContactListenersMask can reach the body through its actor and
    // include the body's listeners. Layer 5 with message bit 0 gives 0x21C05.
    simulation.word0 = (GetGameObject().GetLayer() & 0xFF) | ContactMessageRequest(ContactListenersMask());
    simulation.word1 = uint32_t(address);
    simulation.word2 = BodyKindWord(actor.isDynamic(), detectionMode);
    simulation.word3 = uint32_t(address >> 32);
    FilterData query = simulation;
    query.word2 = 0;
    m_Shape->setSimulationFilterData(simulation);
    m_Shape->setQueryFilterData(query);
    m_Shape->setRestOffset(0.0f);
    // A contact offset of zero or less falls back to 0.01, which keeps it above the rest offset of
    // 0.
    m_Shape->setContactOffset(m_ContactOffset > 0.0f ? m_ContactOffset : 0.01f);
    FilterData withContactSwitch = m_Shape->getSimulationFilterData();
    withContactSwitch.word2 =
        collisionsDisabled ? (withContactSwitch.word2 | kNoContactBit) : (withContactSwitch.word2 & ~kNoContactBit);
    m_Shape->setSimulationFilterData(withContactSwitch);
}

// Derives the shape's flags from m_IsTrigger, the geometry and the actor. It needs a live shape
// that is already on its actor, as both are read without a check.
void Collider::ApplyTriggerFlags()
{
    uint32_t flags = m_Shape->getFlags();
    if (m_IsTrigger)
    {
        flags &= ~uint32_t(kSimulationShape | kSceneQueryShape | kTriggerShape);
        flags |= kSceneQueryShape | kTriggerShape;
    }
    else
    {
        const RigidActor* actor = m_Shape->getActor();
        const GeometryType type = m_Shape->getGeometry().type;
        const auto* body = static_cast<const Rigidbody*>(actor->userData);
        // A triangle mesh or height field on a moving, non-kinematic body is left out of the
        // simulation but still answers scene queries. A dynamic actor without a Rigidbody counts
        // as non-kinematic.
        const bool concaveOnDynamic = actor->isDynamic() &&
                                      (type == GeometryType::kTriangleMesh || type == GeometryType::kHeightField) &&
                                      (body == nullptr || !body->GetIsKinematic());
        flags = concaveOnDynamic ? (flags & ~uint32_t(kSimulationShape)) : (flags | kSimulationShape);
        flags = (flags & ~uint32_t(kTriggerShape)) | kSceneQueryShape;
    }
    m_Shape->setFlags(flags);
}

// Expresses the collider's world pose in the body's frame, using the body's position and rotation
// but not its scale. With an unrotated body at (10,0,0) and the collider at (12,0,0) the result is
// (2,0,0), whatever the scale. On infinity or NaN it logs, returns false and leaves pose
// untouched, so callers keep the shape's previous local pose.
bool Collider::CalculateLocalPose(const Transform& bodyTransform, Pose& pose) const
{
    Vector3f position;
    Quaternionf rotation;
    CalculateWorldPose(position, rotation);
    const Quaternionf inverse = Inverse(bodyTransform.GetRotation());
    const Vector3f localPosition = RotateVectorByQuat(inverse, position - bodyTransform.GetPosition());
    const Quaternionf localRotation = inverse * rotation;
    const bool finite = IsFinite(localPosition) && std::isfinite(localRotation.x) && std::isfinite(localRotation.y) &&
                        std::isfinite(localRotation.z) && std::isfinite(localRotation.w);
    ROVED_CHECK_OBJECT(
        finite, GetInstanceID(), false,
        "Infinity or NaN floating point numbers appear when calculating the transform matrix for a Collider. %s",
        FormatSceneHierarchyPath(const_cast<Collider*>(this)).c_str());
    pose = MakePose(localPosition, localRotation);
    return true;
}

void Collider::CalculateWorldPose(Vector3f& position, Quaternionf& rotation) const
{
    const Transform& transform = *GetGameObject().GetTransform();
    position = transform.GetPosition();
    rotation = transform.GetRotation();
}

void Collider::UpdateStaticActorPose()
{
    if (m_Shape == nullptr)
        return;
    Vector3f position;
    Quaternionf rotation;
    CalculateWorldPose(position, rotation);
    // SetupShape gives the shape no local pose, so on a static actor the collider's whole world
    // pose, centre included, goes onto the actor.
    m_Shape->getActor()->setGlobalPose(MakePose(position, rotation), true);
}

void Collider::SetEnabled(bool enabled)
{
    if (enabled == m_Enabled)
        return;
    // Stored before the calls below, since CreateShapeIfActive reads it: when disabling, the shape
    // is destroyed and not built again.
    m_Enabled = enabled;
    if (!enabled)
    {
        if (PhysicsManager* manager = GetPhysicsManagerIfExists())
            manager->ForgetTriggerPairsOfCollider(*this);
    }
    DestroyShape();
    CreateShapeIfActive();
}

void Collider::SetIsTrigger(bool trigger)
{
    m_IsTrigger = trigger;
    if (m_Shape == nullptr)
        return;
    // Whether the shape is a trigger is part of its flags, so these are rewritten before the
    // body's mass is worked out again.
    ApplyTriggerFlags();
    UpdateBodyMass();
}

void Collider::UpdateBodyMass()
{
    if (Rigidbody* body = GetAttachedRigidbody())
        body->UpdateMassDistribution();
}

void Collider::GetBounds(Vector3f& centre, Vector3f& extents) const
{
    // Without a shape the bounds shrink to a point at the transform's position, so callers still
    // get a usable centre.
    if (m_Shape == nullptr)
    {
        centre = GetGameObject().GetTransform()->GetPosition();
        extents = Vector3f{0, 0, 0};
        return;
    }
    const Pose actorPose = m_Shape->getActor()->getGlobalPose();
    const Pose local = m_Shape->getLocalPose();
    const Quaternionf actorRotation = FromKit(actorPose.q);
    // World pose of the shape: its local pose carried through the actor's. The box around it is
    // then turned into centre and half size, so a minimum of 1 and a maximum of 3 on an axis give
    // centre 2 and extent 1.
    const Pose world = MakePose(FromKit(actorPose.p) + RotateVectorByQuat(actorRotation, FromKit(local.p)),
                                actorRotation * FromKit(local.q));
    const Bounds bounds = GetGeometryBounds(m_Shape->getGeometry(), world, 1.0f);
    centre = (FromKit(bounds.minimum) + FromKit(bounds.maximum)) * 0.5f;
    extents = (FromKit(bounds.maximum) - FromKit(bounds.minimum)) * 0.5f;
}

// Removes the shape and, for a static collider, its actor too. A Rigidbody's actor outlives the
// call, as other colliders may have shapes on it. Calling it without a shape does nothing.
void Collider::DestroyShape()
{
    if (m_Shape == nullptr)
        return;
    ForgetColliderInWheelHits(*this);
    RigidActor* actor = m_Shape->getActor();
    Shape* shape = m_Shape;
    m_Shape = nullptr;
    if (actor->userData != nullptr)
        actor->detachShape(*shape, true);
    else
        actor->release();
}

void Collider::RecreateShape()
{
    if (m_Shape == nullptr)
        return;
    DestroyShape();
    Create(nullptr);
}

void Collider::CreateShapeIfActive()
{
    // The test for an existing shape makes repeated calls harmless, and lets AwakeAfterLoad call
    // this right after refreshing a live shape.
    if (m_Shape == nullptr && GetGameObjectPtr() != nullptr && IsActiveInHierarchy() && m_Enabled)
        Create(nullptr);
}

void Collider::SetMaterial(const PhysicMaterialReference& material)
{
    if (!SupportsMaterial())
        ErrorString(Format("Setting the Material property is not supported for Colliders of type %s.",
                           Object::GetClassNameOfObject(this)));
    m_Material = material;
    if (m_Shape != nullptr)
        m_Shape->setMaterial(GetPhysicsSDK()->getMaterial(0));
}

uint32_t Collider::ContactListenersMask() const
{
    // The body's scripts hear the contacts of every shape on it, so a child collider asks for
    // them on their behalf as well as on its own game object's.
    uint32_t mask = GetGameObject().GetSupportedMessages();
    if (m_Shape != nullptr)
    {
        // On a static actor userData is null, and the mask is that of the collider's own game
        // object.
        if (const auto* body = static_cast<const Rigidbody*>(m_Shape->getActor()->userData))
            mask |= body->GetGameObject().GetSupportedMessages();
    }
    return mask;
}

// Rewrites the request bits in word 0 and keeps the layer in its low eight bits. On a body the
// passed mask is set aside and the combined one taken, because mask describes a single game object
// and would drop the other's listeners.
void Collider::SupportedMessagesChanged(uint32_t mask)
{
    if (m_Shape == nullptr)
        return;
    if (!IsOnStaticActor())
    {
        // The body rewrites its shapes when its own listeners change; a child's listeners
        // changing still has to reach this shape's request.
        FilterData data = m_Shape->getSimulationFilterData();
        data.word0 = ContactMessageRequest(ContactListenersMask()) | (data.word0 & 0xFF);
        m_Shape->setSimulationFilterData(data);
        return;
    }
    if (mask & 0x200u)
    {
        if (PhysicsManager* manager = GetPhysicsManagerIfExists())
            manager->PromoteTriggerPairsOfCollider(*this);
    }
    FilterData data = m_Shape->getSimulationFilterData();
    data.word0 = ContactMessageRequest(mask) | (data.word0 & 0xFF);
    m_Shape->setSimulationFilterData(data);
}

void Collider::UpdateLayer()
{
    if (m_Shape == nullptr)
        return;
    const uint64_t address = reinterpret_cast<uintptr_t>(this);
    const uint32_t layer = GetGameObject().GetLayer() & 0xFF;
    for (bool simulation : {true, false})
    {
        FilterData data = simulation ? m_Shape->getSimulationFilterData() : m_Shape->getQueryFilterData();
        // Both filter sets take their upper bits from the simulation data, so the request bits
        // agree: 0x21C05 moved to layer 8 becomes 0x21C08 in each. Word 2 is left alone, since it
        // is zero for queries and holds the body kind for simulation.
        data.word0 = (m_Shape->getSimulationFilterData().word0 & ~0xFFu) | layer;
        data.word1 = uint32_t(address);
        data.word3 = uint32_t(address >> 32);
        if (simulation)
            m_Shape->setSimulationFilterData(data);
        else
            m_Shape->setQueryFilterData(data);
    }
}

void Collider::OnGameObjectDeactivated(int32_t)
{
    if (PhysicsManager* manager = GetPhysicsManagerIfExists())
        manager->ForgetTriggerPairsOfCollider(*this);
    DestroyShape();
    for (Collider* other : m_IgnoredColliders)
    {
        auto& theirs = other->m_IgnoredColliders;
        // Edits only the other collider's list, so the one being walked stays intact until it is
        // cleared below. Ignored pairs do not survive deactivation and have to be set again
        // afterwards.
        theirs.erase(std::remove(theirs.begin(), theirs.end(), this), theirs.end());
    }
    m_IgnoredColliders.clear();
}

bool Collider::IsIgnoring(const Collider& other) const
{
    // The search relies on the list being sorted by address, which IgnoreCollision maintains by
    // inserting at the lower bound.
    return std::binary_search(m_IgnoredColliders.begin(), m_IgnoredColliders.end(), &other);
}

void Collider::IgnoreCollision(Collider& other, bool ignore)
{
    // The relation is kept on both sides, so either collider can be asked. Ignoring a pair twice,
    // or restoring one that was not ignored, leaves the lists unchanged.
    for (auto [self, peer] : {std::pair<Collider*, Collider*>{this, &other}, {&other, this}})
    {
        auto& set = self->m_IgnoredColliders;
        auto at = std::lower_bound(set.begin(), set.end(), peer);
        const bool present = at != set.end() && *at == peer;
        if (ignore && !present)
            set.insert(at, peer);
        else if (!ignore && present)
            set.erase(at);
    }
    // Pairs already decided are decided again.
    for (Collider* collider : {this, &other})
    {
        if (collider->m_Shape != nullptr && collider->m_Shape->getActor()->getScene() != nullptr)
            collider->m_Shape->getActor()->getScene()->resetFiltering(*collider->m_Shape->getActor());
    }
}

void Collider::TransformChanged(uint32_t bits)
{
    // Bit 0x40 prompts a check of the owning body. A static collider moved under an active
    // Rigidbody has null attached but finds a body, so its shape is rebuilt on that body's actor;
    // if both agree, the shape stays.
    if ((bits & 0x40u) && m_Shape != nullptr && GetAttachedRigidbody() != FindNewAttachedRigidbody(nullptr))
        RecreateShape();
}

// ---- BoxCollider -----------------------------------------------------------------------

BoxCollider::BoxCollider(MemoryLabel label, ObjectCreationMode mode) : Collider(label, mode)
{
    m_NegativeSizeWarning.message = kNegativeSizeText;
    m_NegativeSizeWarning.context = this;
    m_NegativeSizeWarning.isWarning = true;
    m_StaticBatchWarning.message = kStaticBatchText;
    m_StaticBatchWarning.context = this;
    m_StaticBatchWarning.isWarning = true;
}

BoxCollider::~BoxCollider()
{
    // The nodes are members of this collider, so they must leave the manager's queue before their
    // memory goes.
    m_NegativeSizeWarning.node.RemoveFromList();
    m_StaticBatchWarning.node.RemoveFromList();
}

template <class TransferFunction> void BoxCollider::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    bool oldLayout = false;
    if constexpr (TransferFunction::kIsConvertingRead)
        oldLayout = transfer.StoredVersionAtMost(1);
    if (oldLayout)
    {
        // Version 1 stored half extents under another name: (0.5, 1, 2) becomes a size of (1, 2,
        // 4). When the field is absent, m_Size keeps its value.
        Vector3f extents = m_Size * 0.5f;
        if (TransferReportingPresence(transfer, extents, "m_Extents", 2048))
            m_Size = extents * 2.0f;
    }
    else
        transfer.Transfer(m_Size, "m_Size", 2048);
    transfer.Transfer(m_Center, "m_Center");
}

ROVED_IMPLEMENT_TRANSFER(BoxCollider)

void BoxCollider::ResetToDefaults()
{
    Super::ResetToDefaults();
    SetSize(Vector3f{1.0f, 1.0f, 1.0f});
    SetCenter(Vector3f{0.0f, 0.0f, 0.0f});
}

// A box added to a drawn object wraps what the object draws.
void BoxCollider::ResetFromContext()
{
    Super::ResetFromContext();
    AABB bounds;
    if (GetRendererBoundsInTransformSpace(GetGameObject(), bounds))
    {
        SetSize(bounds.m_Extent * 2.0f);
        SetCenter(bounds.m_Center);
    }
    else
    {
        SetSize(Vector3f{1.0f, 1.0f, 1.0f});
        SetCenter(Vector3f{0.0f, 0.0f, 0.0f});
    }
    // Static batches replace the drawn mesh by a combined one whose bounds say
    // nothing of the original object.
    const auto* renderer = static_cast<const Renderer*>(GetGameObject().QueryComponentDerivedFrom(ClassID::Renderer));
    // The warning needs a live shape and is taken off the queue before being queued, so it is not
    // linked twice.
    if (renderer != nullptr && renderer->GetStaticBatchIndex() != 0 && m_Shape != nullptr)
    {
        m_StaticBatchWarning.node.RemoveFromList();
        if (PhysicsManager* manager = GetPhysicsManagerIfExists())
            manager->QueueWarning(m_StaticBatchWarning);
    }
}

void BoxCollider::AwakeAfterLoad(int32_t awakeMode)
{
    if (m_Shape != nullptr)
    {
        const Vector3f size = m_Size, centre = m_Center;
        // Loading has already overwritten m_Size and m_Center, and the setters return early on an
        // equal value. The impossible placeholder makes them see a change and bring the existing
        // shape up to date.
        m_Size = Vector3f{-1e30f, 0, 0};
        SetSize(size);
        m_Center = Vector3f{-1e30f, 0, 0};
        SetCenter(centre);
    }
    Collider::AwakeAfterLoad(awakeMode);
}

// Half the size times the lossy scale and extraScale, forced positive. A size of 2 under a scale
// of -1.5 gives -1.5, which queues the warning and returns 1.5.
Vector3f BoxCollider::GetScaledHalfExtents(const Vector3f& extraScale)
{
    const Vector3f scale = GetGameObject().GetTransform()->GetLossyScale();
    Vector3f half{m_Size.x * scale.x * extraScale.x * 0.5f, m_Size.y * scale.y * extraScale.y * 0.5f,
                  m_Size.z * scale.z * extraScale.z * 0.5f};
    // Written as a negated comparison so that NaN counts as negative too; it ends up as the
    // minimum extent below.
    const bool negative = !(half.x >= 0.0f) || !(half.y >= 0.0f) || !(half.z >= 0.0f);
    // Taken off first, so that a size that has become valid withdraws a warning still waiting, and
    // an invalid one is queued once.
    m_NegativeSizeWarning.node.RemoveFromList();
    if (negative && m_Shape != nullptr)
    {
        if (PhysicsManager* manager = GetPhysicsManagerIfExists())
            manager->QueueWarning(m_NegativeSizeWarning);
    }
    for (int axis = 0; axis < 3; ++axis)
    {
        float& value = (&half.x)[axis];
        value = std::isnan(value) ? 0.0f : std::fabs(value);
        // A flat box, such as one with size 0 on an axis, still gets a tiny positive thickness.
        value = std::max(value, kMinimumExtent);
    }
    return half;
}

void BoxCollider::Create(const Rigidbody* ignore)
{
    // CreateWithGeometry overwrites m_Shape, so the old shape has to go first or its pointer would
    // be lost.
    if (m_Shape != nullptr)
        DestroyShape();
    // The warning needs a shape to be queued: the extents are taken again once
    // the shape exists.
    CreateWithGeometry(Geometry::Box(ToKit(GetScaledHalfExtents(Vector3f{1, 1, 1}))), ignore);
    if (m_Shape != nullptr)
        GetScaledHalfExtents(Vector3f{1, 1, 1});
}

void BoxCollider::ScaleChanged()
{
    if (m_Shape == nullptr)
        return;
    // Works on a copy of the geometry and sets it back, so the shape keeps its flags, filter data
    // and pose, which a rebuild would have to restore.
    Geometry geometry = m_Shape->getGeometry();
    geometry.halfExtents = ToKit(GetScaledHalfExtents(Vector3f{1, 1, 1}));
    m_Shape->setGeometry(geometry);
    UpdateBodyMass();
}

void BoxCollider::SetSize(const Vector3f& size)
{
    if (size.x == m_Size.x && size.y == m_Size.y && size.z == m_Size.z)
        return;
    m_Size = size;
    ScaleChanged();
}

void BoxCollider::SetCenter(const Vector3f& centre)
{
    if (centre.x == m_Center.x && centre.y == m_Center.y && centre.z == m_Center.z)
        return;
    m_Center = centre;
    // These bits contain neither 0x40 nor 8, so the shape is neither rebuilt nor resized; just its
    // pose and the body's mass follow the new centre.
    if (m_Shape != nullptr)
        TransformChanged(kCentreChanged | 3u);
}

void BoxCollider::DestroyShape()
{
    // Done even when there is no shape, so a disabled or deactivated box leaves no warning
    // waiting.
    m_NegativeSizeWarning.node.RemoveFromList();
    m_StaticBatchWarning.node.RemoveFromList();
    Collider::DestroyShape();
}

void BoxCollider::CalculateWorldPose(Vector3f& position, Quaternionf& rotation) const
{
    const Transform& transform = *GetGameObject().GetTransform();
    // The centre is in the object's local space and so follows its scale: (0, 1, 0) under a scale
    // of 2 lies 2 units from the position.
    position = transform.TransformPoint(m_Center);
    rotation = transform.GetRotation();
}

void BoxCollider::UpdateStaticActorPose()
{
    Collider::UpdateStaticActorPose();
}

void BoxCollider::TransformChanged(uint32_t bits)
{
    Collider::TransformChanged(bits);
    // The base call may have rebuilt the shape, or failed to, so m_Shape is tested after it and
    // not before.
    if (m_Shape == nullptr)
        return;
    if (bits & 8u)
        ScaleChanged();
    // A static collider moves its own actor. On a body the actor belongs to the Rigidbody, so just
    // the shape's pose within it is changed.
    if (IsOnStaticActor())
    {
        UpdateStaticActorPose();
        return;
    }
    Rigidbody* body = GetAttachedRigidbody();
    if (body == nullptr)
        return;
    Pose local;
    if (CalculateLocalPose(*body->GetGameObject().GetTransform(), local))
    {
        m_Shape->setLocalPose(local);
        // A sleeping body would not notice that its shape moved; kinematic bodies and those
        // outside the scene are left alone.
        if (body->IsInScene() && !body->GetIsKinematic())
            body->WakeUp();
    }
    // Moving the body's own object does not shift a collider on that same object relative to it,
    // so the mass is kept. A changed centre or scale, or a collider on another object such as a
    // child, can shift it.
    if ((bits & (kCentreChanged | 8u)) != 0 || body->GetGameObjectPtr() != GetGameObjectPtr())
        body->UpdateMassDistribution();
}
