/*
 * Turns 2D collider components into Box2D fixtures and keeps them in step with the scene. A
 * collider hangs its fixtures on the nearest active body above it, or on the world's ground body
 * when there is none, with vertices already mapped into that body's space. Fixtures are not edited
 * in place when shape, density, trigger state or relative pose changes: RecreateShapes wakes the
 * neighbours, destroys the fixtures and calls CreateShapes again, which ends in CreateFixtures.
 * CreateFixtures caches the pose it used, and TransformChanged compares against that cache to skip
 * needless rebuilds. Class message handlers feed transform, layer, effector and polygon changes
 * into this path.
 */
#include "Runtime/Physics2D/Collider2D.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/Camera/Renderer.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Meshes/Polygon2D.h"
#include "Runtime/Physics2D/Physics2DGlue.h"
#include "Runtime/Physics2D/Physics2DManager.h"
#include "Runtime/Physics2D/Physics2DWorld.h"
#include "Runtime/Physics2D/PhysicsBody2D.h"
#include "Runtime/Serialize/SerializeTraitsValueTypes.h"
#include "Runtime/Serialize/TransferFunctions.h"
#include "Runtime/Transform/Transform.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>
#include <limits>

ROVED_IMPLEMENT_OBJECT_CLASS(Collider2D, "Collider2D", true)
ROVED_IMPLEMENT_OBJECT_CLASS(BoxCollider2D, "BoxCollider2D", false)

namespace
{
// Square of 0.0025: polygon points closer together than that count as one point.
constexpr float kWeldDistanceSquared = 6.25e-6f;
constexpr float kFloatEpsilon = 1.1920929e-7f;
// Square of kFloatEpsilon, so that squared edge lengths can be compared without a square root.
constexpr float kMinimumEdgeSquared = 1.4210855e-14f;
constexpr float kMinimumSize = 0.0001f;
constexpr float kMatrixTolerance = 0.00001f;
// Bits of the mask that arrives with a transform message; several may be set at once, so test them
// with & and not with equality.
constexpr uint32_t kTransformPosition = 0x1, kTransformRotation = 0x2, kTransformScale = 0x8,
                   kTransformHierarchy = 0x40;

bool IsFinite(const Vector2f& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y);
}

float SquaredDistance(const Vector2f& a, const Vector2f& b)
{
    const Vector2f d = a - b;
    return d.x * d.x + d.y * d.y;
}

// Twice the signed area of triangle a, b, c: positive when c lies left of the line from a to b,
// negative when right, zero when the three are in line.
float Cross(const Vector2f& a, const Vector2f& b, const Vector2f& c)
{
    return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
}


// The cast is unchecked. It holds because the handlers below are registered for the Collider2D
// class, so the receiver is a collider.
Collider2D& ColliderOf(Object* receiver)
{
    return *static_cast<Collider2D*>(receiver);
}

void HandleTransformChanged(Object* receiver, int32_t, MessageData& data)
{
    ColliderOf(receiver).TransformChanged(uint32_t(data.value));
}

void HandleLayersChanged(Object* receiver, int32_t, MessageData&)
{
    ColliderOf(receiver).LayersChanged();
}

void HandleDidAddComponent(Object* receiver, int32_t, MessageData& data)
{
    Object* added = data.GetObject();
    if (added != nullptr && added->IsDerivedFrom(ClassID::Effector2D))
        ColliderOf(receiver).SetEffector(added);
}

void HandleDidRemoveComponent(Object* receiver, int32_t, MessageData& data)
{
    Object* removed = data.GetObject();
    Collider2D& collider = ColliderOf(receiver);
    if (removed != nullptr && removed->IsDerivedFrom(ClassID::Effector2D) && collider.GetEffector() != nullptr)
        collider.SetEffector(nullptr);
}

// The message value carries the address of the polygon as an integer; a null address is ignored.
void HandleSetPolygon(Object* receiver, int32_t, MessageData& data)
{
    if (const auto* polygon = reinterpret_cast<const Polygon2D*>(intptr_t(data.value)))
        ColliderOf(receiver).SetPolygon(*polygon);
}

Object* FindEffector(GameObject& gameObject)
{
    return gameObject.QueryComponentDerivedFrom(ClassID::Effector2D);
}
} // namespace

void InitializeCollider2DClass()
{
    AddClassMessageHandler(ClassID::Collider2D, kOnTransformChanged, &HandleTransformChanged, MessageData::kInt);
    AddClassMessageHandler(ClassID::Collider2D, kOnLayersChanged, &HandleLayersChanged, 0);
    AddClassMessageHandler(ClassID::Collider2D, kOnDidAddComponent, &HandleDidAddComponent, 2);
    AddClassMessageHandler(ClassID::Collider2D, kOnDidRemoveComponent, &HandleDidRemoveComponent, 2);
    AddClassMessageHandler(ClassID::Collider2D, kOnSetPolygon2D, &HandleSetPolygon, 100010);
}

// ---- Polygon validity ------------------------------------------------------------------

int32_t Box2DPolygonHull2D(const Vector2f* points, int32_t count, Vector2f* hullPoints)
{
    // The count is checked before anything is written because kept and the caller's hullPoints
    // hold at most b2_maxPolygonVertices entries. Zero means that no hull could be made.
    if (count < 3 || count > b2_maxPolygonVertices)
        return 0;
    Vector2f kept[b2_maxPolygonVertices];
    int32_t keptCount = 0;
    for (int32_t i = 0; i < count; ++i)
    {
        // The first point of a cluster stays and later ones near it are dropped. A box of 1 by
        // 0.002 loses two corners here, since 0.002 squared is 4e-6 and below the limit; two
        // points remain and the result is 0.
        const bool welded = std::any_of(kept, kept + keptCount, [&](const Vector2f& other) {
            return SquaredDistance(points[i], other) < kWeldDistanceSquared;
        });
        if (!welded)
            kept[keptCount++] = points[i];
    }
    if (keptCount < 3)
        return 0;

    // Gift wrapping from the rightmost point (lowest on ties).
    int32_t start = 0;
    // An extreme point is certain to be a hull corner, which the wrapping needs as its start so
    // that it can come back to it.
    for (int32_t i = 1; i < keptCount; ++i)
    {
        if (kept[i].x > kept[start].x || (kept[i].x == kept[start].x && kept[i].y < kept[start].y))
            start = i;
    }
    int32_t hullCount = 0;
    int32_t current = start;
    for (;;)
    {
        // A proper hull returns to its start after at most this many corners. The check stops the
        // loop, and the write past hullPoints, if rounding keeps the walk from closing.
        if (hullCount == b2_maxPolygonVertices)
            return 0;
        hullPoints[hullCount++] = kept[current];
        int32_t next = 0;
        for (int32_t j = 1; j < keptCount; ++j)
        {
            // The candidate may not be the current point itself, as every cross product would then
            // be zero; the next index replaces it.
            if (next == current)
            {
                next = j;
                continue;
            }
            // A negative value means that j lies right of the candidate edge, so it becomes the
            // candidate and the hull runs counter-clockwise. For the square (0,0), (1,0), (1,1),
            // (0,1) the walk starts at (1,0); against candidate (0,0), point (1,1) gives -1 and
            // wins, then (0,1) gives +1 and does not. On a tie the farther point wins, which drops
            // points lying in the middle of an edge.
            const float c = Cross(kept[current], kept[next], kept[j]);
            if (c < 0.0f)
                next = j;
            else if (c == 0.0f &&
                     SquaredDistance(kept[j], kept[current]) > SquaredDistance(kept[next], kept[current]))
                next = j;
        }
        current = next;
        if (next == start)
            break;
    }
    return hullCount >= 3 ? hullCount : 0;
}

// Judges the hull of the points, not their given order, so clockwise or shuffled input passes as
// well. Welding, edge length and area must all leave a real polygon.
bool IsValidConvexPolygon2D(const Vector2f* points, int32_t count)
{
    Vector2f hull[b2_maxPolygonVertices];
    const int32_t hullCount = Box2DPolygonHull2D(points, count, hull);
    if (hullCount == 0)
        return false;
    float doubleArea = 0.0f;
    for (int32_t i = 0; i < hullCount; ++i)
    {
        const Vector2f& a = hull[i];
        const Vector2f& b = hull[(i + 1) % hullCount];
        if (SquaredDistance(a, b) <= kMinimumEdgeSquared)
            return false;
        // Shoelace sum, positive because the hull is counter-clockwise. A unit square adds up to
        // 2, giving an area of 1.
        doubleArea += a.x * b.y - a.y * b.x;
    }
    const float area = 0.5f * doubleArea;
    // Overflowing or NaN coordinates end up in the area, so this one test turns them away too.
    return std::isfinite(area) && area > kFloatEpsilon;
}

// Walks from the object itself up to the root and returns the first body whose game object is
// active. Passing a body as excluded makes the walk go on past it, so a collider can be rebuilt as
// if that body were gone: with the nearest body excluded, one on a grandparent is found instead.
PhysicsBody2D* FindAttachedBody2D(GameObject& gameObject, const PhysicsBody2D* excluded)
{
    for (Transform* transform = gameObject.GetTransform(); transform != nullptr; transform = transform->GetParent())
    {
        GameObject& owner = transform->GetGameObject();
        for (size_t i = 0; i < owner.GetComponentCount(); ++i)
        {
            if (owner.GetComponentClassIDAtIndex(i) != ClassID::PhysicsBody2D)
                continue;
            auto& body = static_cast<PhysicsBody2D&>(owner.GetComponentAtIndex(i));
            if (&body != excluded && owner.IsActiveInHierarchy())
                return &body;
        }
    }
    return nullptr;
}

// ---- Collider2D: object -----------------------------------------------------------------

Collider2D::Collider2D(MemoryLabel label, ObjectCreationMode mode) : Behaviour(label, mode) {}

Collider2D::~Collider2D() = default;

// The order of the calls is the order of the serialized fields. The alignment step follows the two
// flags so that the offset after them starts on an aligned position.
template <class TransferFunction> void Collider2D::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Density, "m_Density");
    transfer.Transfer(m_Material, "m_Material");
    transfer.Transfer(m_IsTrigger, "m_IsTrigger");
    transfer.Transfer(m_UsedByEffector, "m_UsedByEffector");
    transfer.Align();
    transfer.Transfer(m_Offset, "m_Offset");
}

ROVED_IMPLEMENT_TRANSFER(Collider2D)

void Collider2D::CheckConsistency()
{
    Super::CheckConsistency();
    // Loaded values are repaired, not rejected: density is brought into the same range that
    // SetDensity enforces, and an offset with a NaN or infinite part becomes zero.
    m_Density = std::clamp(m_Density, 0.0f, 1000000.0f);
    if (!IsFinite(m_Offset))
        m_Offset = Vector2f{0.0f, 0.0f};
}

void Collider2D::ResetToDefaults()
{
    Super::ResetToDefaults();
    m_Density = 1.0f;
    m_Material = PhysicsMaterial2DReference{};
    m_Offset = Vector2f{0.0f, 0.0f};
    m_IsTrigger = false;
    m_UsedByEffector = false;
}

void Collider2D::AwakeAfterLoad(int32_t awakeMode)
{
    Super::AwakeAfterLoad(awakeMode);
    GameObject* gameObject = GetGameObjectPtr();
    if (gameObject == nullptr || !gameObject->IsActiveInHierarchy())
        return;
    // Only these modes rebuild the fixtures; for others just the effector lookup below is
    // refreshed.
    if (awakeMode == 0 || (awakeMode & 0x4) != 0 || (awakeMode & 0x10) != 0)
    {
        RecreateShapes(true, nullptr);
        if (!m_Fixtures.empty())
        {
            b2Body* body = m_Fixtures[0]->GetBody();
            // Static bodies do not sleep or wake, so only the owner of a moving body is woken to
            // react to its new fixtures.
            if (body->GetType() != b2_staticBody)
                if (PhysicsBody2D* owner = OwnerOfBody(body))
                    owner->SetSleeping(false);
        }
    }
    m_Effector = FindEffector(*gameObject);
}

void Collider2D::OnGameObjectDeactivated(int32_t deactivationMode)
{
    Super::OnGameObjectDeactivated(deactivationMode);
    // DestroyShapes has to come first: it marks this collider's contact records through the
    // listener, and only then are the records removed and the manager told to forget the collider.
    DestroyShapes(false);
    if (Physics2DWorld* holder = GetPhysics2DWorld())
        holder->contactListener.RemoveColliderContacts(*this);
    if (Physics2DManager* manager = GetPhysics2DManager())
        manager->ForgetCollider(*this);
}

// Fixtures hold a raw pointer to this collider in their user data, so they must be gone before the
// object is. The base class cleanup runs last, while the destructor does nothing about fixtures.
void Collider2D::CleanupBeforeDelete()
{
    DestroyShapes(false);
    if (Physics2DWorld* holder = GetPhysics2DWorld())
        holder->contactListener.RemoveColliderContacts(*this);
    if (Physics2DManager* manager = GetPhysics2DManager())
        manager->ForgetCollider(*this);
    Super::CleanupBeforeDelete();
}

void Collider2D::AddToManagers()
{
    // AwakeAfterLoad may already have made the fixtures. Without this check a second set would be
    // added to the same body.
    if (m_Fixtures.empty())
        CreateShapes(nullptr);
}

void Collider2D::RemoveFromManagers()
{
    DestroyShapes(false);
}

// ---- Collider2D: shapes ------------------------------------------------------------------

void Collider2D::GetBodyTransform(b2Body*& body, Matrix4x4f& matrix, const PhysicsBody2D* excludedOwner) const
{
    Transform& transform = *GetGameObject().GetTransform();
    PhysicsBody2D* owner = FindAttachedBody2D(GetGameObject(), excludedOwner);
    // An owner that has no Box2D body yet counts as none, and the collider then falls to the
    // ground body.
    if (owner != nullptr && owner->GetBody() != nullptr)
    {
        body = owner->GetBody();
        const Transform& ownerTransform = *owner->GetGameObject().GetTransform();
        // Collider space to world, then world to body space. With an unrotated body at (5,0) and
        // an unscaled collider at (7,0), the collider's origin maps to (2,0), and this stays so
        // while both move together.
        MultiplyMatrices4x4(ownerTransform.GetWorldToLocalRigidMatrix(), transform.GetLocalToWorldMatrix(), matrix);
        return;
    }
    Physics2DWorld* holder = GetPhysics2DWorld();
    // Without a world the body is null, and CreateFixtures then makes nothing. For the ground body
    // the world matrix is used as it is, which fits only while that body rests unrotated at the
    // origin.
    body = holder != nullptr ? holder->groundBody : nullptr;
    matrix = transform.GetLocalToWorldMatrix();
}

// The fixtures answer first when they sit on a non-static body. Otherwise the result is null
// unless a hierarchy search is asked for; that search, unlike FindAttachedBody2D, also accepts a
// body on an inactive game object.
PhysicsBody2D* Collider2D::GetAttachedBody(bool searchHierarchy) const
{
    if (!m_Fixtures.empty())
    {
        b2Body* body = m_Fixtures[0]->GetBody();
        if (body->GetType() != b2_staticBody)
            return OwnerOfBody(body);
    }
    if (!searchHierarchy || GetGameObjectPtr() == nullptr)
        return nullptr;
    for (Transform* transform = GetGameObject().GetTransform(); transform != nullptr;
         transform = transform->GetParent())
    {
        if (auto* body = static_cast<PhysicsBody2D*>(
                transform->GetGameObject().QueryComponentExactClassID(ClassID::PhysicsBody2D)))
            return body;
    }
    return nullptr;
}

void Collider2D::GetFrictionAndBounciness(float& friction, float& bounciness) const
{
    // The material class is not registered in this player, so neither the
    // collider's nor the settings' material ever resolves.
    const Physics2DSettings* settings = GetPhysics2DSettingsIfExists();
    if (m_Material.Resolve() == nullptr && (settings == nullptr || settings->GetDefaultMaterial().Resolve() == nullptr))
    {
        friction = 0.4f;
        bounciness = 0.0f;
    }
}

Vector3f Collider2D::GetOwnerScale(const PhysicsBody2D* owner) const
{
    if (owner == nullptr)
        return Vector3f{1.0f, 1.0f, 1.0f};
    return owner->GetGameObject().GetTransform()->GetLocalScale();
}

// Reads the body from the first fixture, so it must run after the fixtures are stored. Matrix and
// owner scale are the pair that TransformChanged compares.
void Collider2D::CacheBodyState(const Matrix4x4f& matrix)
{
    m_CachedBodyMatrix = matrix;
    b2Body* body = m_Fixtures.empty() ? nullptr : m_Fixtures[0]->GetBody();
    m_CachedBodyScale = GetOwnerScale(OwnerOfBody(body));
}

// Takes either a list of shapes or, when the list is null, the single shape already set in the
// definition. Box2D clones each shape, so the caller's may be on the stack. It does not create
// fixtures while its world is stepping, so call this outside a step.
void Collider2D::CreateFixtures(const Matrix4x4f& bodyMatrix, b2FixtureDef& definition, b2Body* body,
                                const dynamic_array<b2Shape*>* shapes)
{
    if (body == nullptr || !IsActiveInHierarchy() || !GetEnabled())
        return;
    GetFrictionAndBounciness(definition.friction, definition.restitution);
    PhysicsBody2D* owner = OwnerOfBody(body);
    // The collider's density counts only when the owner derives its mass from its colliders; in
    // other cases, the ground body included, each fixture gets 1.
    const float density = owner != nullptr && owner->GetUseAutoMass() ? m_Density : 1.0f;
    definition.userData.pointer = reinterpret_cast<uintptr_t>(this);
    definition.isSensor = m_IsTrigger;
    definition.restitutionThreshold = GetPhysics2DVelocityThreshold();
    // Fixtures are made without density so that Box2D does not reset the mass
    // once per fixture; the engine's mass pass runs once for all of them.
    definition.density = 0.0f;
    const auto addFixture = [&](const b2Shape* shape) {
        definition.shape = shape;
        b2Fixture* fixture = body->CreateFixture(&definition);
        // Setting the density on a finished fixture does not touch the body's mass;
        // ResetBodyMass2D after the loop brings it up to date.
        fixture->SetDensity(density);
        m_Fixtures.push_back(fixture);
    };
    if (shapes == nullptr)
        addFixture(definition.shape);
    else
    {
        m_Fixtures.reserve(shapes->size());
        for (const b2Shape* shape : *shapes)
            addFixture(shape);
    }
    ResetBodyMass2D(*body);
    CacheBodyState(bodyMatrix);
}

void Collider2D::DestroyShapes(bool reuseContacts)
{
    if (!m_Fixtures.empty())
    {
        // Marking comes before destruction because destroying a fixture also destroys its
        // contacts, and Box2D reports the end of touching ones at once. The mark tells a rebuild,
        // where contacts are expected back, from a real removal.
        if (Physics2DWorld* holder = GetPhysics2DWorld())
            holder->contactListener.MarkColliderContacts(
                *this, reuseContacts ? ContactRecord2D::kRecreating : ContactRecord2D::kGone);
        // Fetched before the loop, as the fixture pointers are dead after it while the body lives
        // on and still needs its mass recomputed.
        b2Body* body = m_Fixtures[0]->GetBody();
        for (b2Fixture* fixture : m_Fixtures)
            fixture->GetBody()->DestroyFixture(fixture);
        if (body->GetType() != b2_staticBody)
            ResetBodyMass2D(*body);
        dynamic_array<b2Fixture*>().swap(m_Fixtures); // frees the storage
    }
    // Runs even without fixtures, so a collider without shapes has the identity as its cached
    // matrix.
    m_CachedBodyMatrix.SetIdentity();
}

void Collider2D::WakeTouchingBodies()
{
    if (m_Fixtures.empty())
        return;
    // The list belongs to the whole body, so neighbours touching other colliders on it are woken
    // as well. Both ends are woken because either may be the neighbour.
    for (b2ContactEdge* edge = m_Fixtures[0]->GetBody()->GetContactList(); edge != nullptr; edge = edge->next)
    {
        if (HasContactDisabledMark(edge->contact))
            continue;
        edge->contact->GetFixtureA()->GetBody()->SetAwake(true);
        edge->contact->GetFixtureB()->GetBody()->SetAwake(true);
    }
}

void Collider2D::RecreateShapes(bool reuseContacts, const PhysicsBody2D* excludedOwner)
{
    // Must precede the destruction, which removes the contacts used to find the neighbours. A body
    // asleep on top of a shrinking box would otherwise stay hanging in place.
    WakeTouchingBodies();
    GameObject* gameObject = GetGameObjectPtr();
    if (gameObject == nullptr || !gameObject->IsActiveInHierarchy())
    {
        DestroyShapes(false);
        return;
    }
    // Contacts are kept for reuse only if new fixtures will follow; a disabled collider loses its
    // shapes for good and its contacts are marked as gone.
    DestroyShapes(reuseContacts && GetEnabled());
    if (GetEnabled())
        CreateShapes(excludedOwner);
}

void Collider2D::TransformChanged(uint32_t mask)
{
    if (!IsAddedToManagers())
        return;
    if (Physics2DManager* manager = GetPhysics2DManager(); manager != nullptr && !manager->AreTransformMessagesOn())
        return;
    b2Body* current = m_Fixtures.empty() ? nullptr : m_Fixtures[0]->GetBody();
    // A new parent can mean a new body. This is checked before the pose, since the fixtures must
    // then move to another body even if the relative matrix happens to be equal.
    if ((mask & kTransformHierarchy) != 0 && OwnerOfBody(current) != FindAttachedBody2D(GetGameObject(), nullptr))
    {
        RecreateShapes(true, nullptr);
        return;
    }
    b2Body* body = nullptr;
    Matrix4x4f matrix;
    GetBodyTransform(body, matrix, nullptr);
    const Vector3f scale = GetOwnerScale(OwnerOfBody(body));
    const Vector3f scaleChange = scale - m_CachedBodyScale;
    // Compares squared length with squared tolerance, so a scale change up to 0.00001 is ignored.
    // Matrix elements are held to the same tolerance one by one.
    bool same = Dot(scaleChange, scaleChange) <= kMatrixTolerance * kMatrixTolerance;
    for (int i = 0; same && i < 16; ++i)
        same = std::fabs(matrix.m_Data[i] - m_CachedBodyMatrix.m_Data[i]) <= kMatrixTolerance;
    // The usual way out for a collider under a moving body: body and collider move together, so
    // the relative matrix stays the same and nothing is rebuilt. A collider on the ground body is
    // compared by world matrix, so each real move of it gets past this point.
    if (same)
        return;
    if ((mask & (kTransformScale | kTransformPosition | kTransformRotation)) != 0)
        RecreateShapes(true, nullptr);
}

void Collider2D::LayersChanged()
{
    // No rebuild is needed, as CreateFixtures stores no layer in the fixture. Refilter makes Box2D
    // run its collision filter again for existing contacts and possible pairs.
    for (b2Fixture* fixture : m_Fixtures)
        fixture->Refilter();
    if (!m_Fixtures.empty())
        m_Fixtures[0]->GetBody()->SetAwake(true);
}

bool Collider2D::OverlapPoint(const Vector2f& worldPoint) const
{
    return std::any_of(m_Fixtures.begin(), m_Fixtures.end(),
                       [&](const b2Fixture* fixture) { return fixture->TestPoint(b2Vec2(worldPoint.x, worldPoint.y)); });
}

float Collider2D::GetTransformZ() const
{
    return GetGameObject().GetTransform()->GetPosition().z;
}

void Collider2D::SetOffset(const Vector2f& offset)
{
    // Nearly equal offsets return early, since a rebuild interrupts contacts and wakes neighbours.
    if (SquaredDistance(offset, m_Offset) <= kVector2EqualitySquared)
        return;
    m_Offset = offset;
    RecreateShapes(true, nullptr);
}

void Collider2D::SetDensity(float density)
{
    // Out-of-range input is clamped, so -1 becomes 0. The rebuild carries the new value into the
    // fixtures and runs the mass pass again.
    m_Density = std::clamp(density, 0.0f, 1000000.0f);
    RecreateShapes(true, nullptr);
}

void Collider2D::SetIsTrigger(bool trigger)
{
    if (m_IsTrigger == trigger)
        return;
    m_IsTrigger = trigger;
    RecreateShapes(true, nullptr);
}

// ---- BoxCollider2D -----------------------------------------------------------------------

BoxCollider2D::BoxCollider2D(MemoryLabel label, ObjectCreationMode mode) : Collider2D(label, mode) {}

BoxCollider2D::~BoxCollider2D() = default;

template <class TransferFunction> void BoxCollider2D::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    if constexpr (TransferFunction::kIsConvertingRead)
    {
        // Data of version 1 keeps the offset under another name. The base class has already been
        // read, so a value found here replaces its offset; if none is found, the offset stays.
        if (transfer.StoredVersionAtMost(1))
        {
            Vector2f centre = m_Offset;
            if (transfer.Transfer(centre, "m_Center"))
                m_Offset = IsFinite(centre) ? centre : Vector2f{0.0f, 0.0f};
        }
    }
    transfer.Transfer(m_Size, "m_Size");
}

ROVED_IMPLEMENT_TRANSFER(BoxCollider2D)

void BoxCollider2D::CheckConsistency()
{
    Super::CheckConsistency();
    // A non-finite size is replaced as a whole before the lower limit is applied, as std::max
    // would let infinity through.
    if (!IsFinite(m_Size))
        m_Size = Vector2f{1.0f, 1.0f};
    m_Size.x = std::max(m_Size.x, kMinimumSize);
    m_Size.y = std::max(m_Size.y, kMinimumSize);
}

void BoxCollider2D::ResetToDefaults()
{
    Super::ResetToDefaults();
    m_Size = Vector2f{1.0f, 1.0f};
}

void BoxCollider2D::ResetFromContext()
{
    Super::ResetFromContext();
    AABB bounds;
    if (GetGameObjectPtr() == nullptr || !GetRendererBoundsInTransformSpace(GetGameObject(), bounds))
        return;
    // Extents are half sizes: a renderer with extents (0.5, 1) gives a box of 1 by 2. Without a
    // renderer the size and offset are left alone.
    m_Size = Vector2f{bounds.m_Extent.x * 2.0f, bounds.m_Extent.y * 2.0f};
    m_Offset = Vector2f{bounds.m_Center.x, bounds.m_Center.y};
}

void BoxCollider2D::SetSize(const Vector2f& size)
{
    if (SquaredDistance(size, m_Size) <= kVector2EqualitySquared)
        return;
    m_Size = Vector2f{std::max(size.x, kMinimumSize), std::max(size.y, kMinimumSize)};
    RecreateShapes(true, nullptr);
}

void BoxCollider2D::CreateShapes(const PhysicsBody2D* excludedOwner)
{
    if (GetGameObjectPtr() == nullptr || !GetGameObject().IsActiveInHierarchy())
        return;
    b2Body* body = nullptr;
    Matrix4x4f matrix;
    GetBodyTransform(body, matrix, excludedOwner);
    // Size (2,1) with offset (1,0) gives corners with x from 0 to 2 and y from -0.5 to 0.5, listed
    // counter-clockwise.
    const Vector2f half{m_Size.x * 0.5f, m_Size.y * 0.5f};
    const Vector2f corners[4] = {{m_Offset.x - half.x, m_Offset.y - half.y},
                                 {m_Offset.x + half.x, m_Offset.y - half.y},
                                 {m_Offset.x + half.x, m_Offset.y + half.y},
                                 {m_Offset.x - half.x, m_Offset.y + half.y}};
    Vector2f mapped[4];
    b2Vec2 vertices[4];
    for (int i = 0; i < 4; ++i)
    {
        // Scale and rotation are baked into the vertices, and z is dropped. A box of width 2
        // turned by 60 degrees about y becomes 1 wide.
        const Vector3f p = matrix.MultiplyPoint3(Vector3f{corners[i].x, corners[i].y, 0.0f});
        mapped[i] = Vector2f{p.x, p.y};
        vertices[i].Set(p.x, p.y);
    }
    // A box turned edge-on or scaled to nothing gets no fixture. The check has to stand before
    // Set, which asserts on degenerate polygons. A mirroring scale reverses the corner order but
    // passes, because the hull is wound anew.
    if (!IsValidConvexPolygon2D(mapped, 4))
        return;
    // The shape's skin is the library's polygon radius, which follows the linear
    // slop that the settings set from their minimum penetration.
    b2PolygonShape shape;
    shape.Set(vertices, 4);
    b2FixtureDef definition;
    definition.shape = &shape;
    CreateFixtures(matrix, definition, body, nullptr);
}

// Fits the box to the bounds of all paths together. Points (0,0) and (4,2) give offset (2,1) and
// size (4,2).
void BoxCollider2D::SetPolygon(const Polygon2D& polygon)
{
    // Starting from opposite infinities lets the first point set both limits.
    Vector2f low{std::numeric_limits<float>::infinity(), std::numeric_limits<float>::infinity()};
    Vector2f high{-std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity()};
    for (const Polygon2D::Path& path : polygon.GetPaths())
        for (const Vector2f& p : path)
        {
            low = Vector2f{std::min(low.x, p.x), std::min(low.y, p.y)};
            high = Vector2f{std::max(high.x, p.x), std::max(high.y, p.y)};
        }
    // Each setter rebuilds on its own when its value changes, so for a moment the fixture has the
    // new offset with the old size.
    SetOffset(Vector2f{(low.x + high.x) * 0.5f, (low.y + high.y) * 0.5f});
    SetSize(high - low);
}
