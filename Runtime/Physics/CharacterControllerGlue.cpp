/*
 * Keeps one shared controller manager tied to the physics scene and offers two shared callback
 * objects. The manager is created only when a scene exists, so its getter returns null before
 * creation, after release or without physics. The filter works from broad to narrow, layers first
 * and the colliders' own ignore sets last, while both kinds of hit go through Record into one
 * list.
 */
#include "Runtime/Physics/CharacterControllerGlue.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/Physics/Collider.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Physics/PhysicsStartup.h"

namespace
{
PhysicsKit::ControllerManager* gControllerManager = nullptr;
} // namespace

void CreateControllerManager()
{
    if (PhysicsKit::Scene* scene = GetPhysicsScene(); scene != nullptr && gControllerManager == nullptr)
        gControllerManager = PhysicsKit::CreateControllerManager(*scene);
}

void ReleaseControllerManager()
{
    if (gControllerManager != nullptr)
        gControllerManager->release();
    // Cleared because CreateControllerManager does nothing while this pointer is set.
    gControllerManager = nullptr;
}

void RecreateControllerManager()
{
    // A manager pointer fetched before this call is stale afterwards, and without a scene none
    // takes its place.
    ReleaseControllerManager();
    CreateControllerManager();
}

PhysicsKit::ControllerManager* GetControllerManager()
{
    return gControllerManager;
}

ControllerFilterCallback& GetControllerFilterCallback()
{
    static ControllerFilterCallback callback;
    return callback;
}

bool ControllerFilterCallback::filter(Roved::Component& controllerA, const Collider* shapeColliderA,
                                      Roved::Component& controllerB, const Collider* shapeColliderB) const
{
    PhysicsManager* found = GetPhysicsManagerIfExists();
    // Without a physics manager there are no layer rules to ask, so the pair collides.
    if (found == nullptr)
        return true;
    PhysicsManager& manager = *found;
    if (manager.GetIgnoreLayerCollision(int32_t(controllerA.GetGameObject().GetLayer()),
                                        int32_t(controllerB.GetGameObject().GetLayer())))
        return false;
    // The remaining tests need both colliders; with one missing, the object layers alone decide.
    if (shapeColliderA == nullptr || shapeColliderB == nullptr)
        return true;
    const PhysicsKit::Shape* shapeA = shapeColliderA->GetShape();
    const PhysicsKit::Shape* shapeB = shapeColliderB->GetShape();
    // The low byte of word0 serves as the shape's layer, so 0x0205 means layer 5.
    if (shapeA != nullptr && shapeB != nullptr &&
        manager.GetIgnoreLayerCollision(int32_t(shapeA->getQueryFilterData().word0 & 0xFF),
                                        int32_t(shapeB->getQueryFilterData().word0 & 0xFF)))
        return false;
    return !shapeColliderA->IsIgnoring(*shapeColliderB);
}

ControllerHitReport& GetControllerHitReport()
{
    static ControllerHitReport report;
    return report;
}

void ControllerHitReport::onShapeHit(Roved::Component& controller, Collider& shapeCollider, const double point[3],
                                     const Vector3f& normal, const Vector3f& moveDirection, float moveLength)
{
    Record(controller, &shapeCollider, point, normal, moveDirection, moveLength);
}

void ControllerHitReport::onControllerHit(Roved::Component& controller, Roved::Component& other,
                                          const double point[3], const Vector3f& normal,
                                          const Vector3f& moveDirection, float moveLength)
{
    Record(controller, &other, point, normal, moveDirection, moveLength);
}

void ControllerHitReport::Record(Roved::Component& controller, void* hitObject, const double point[3],
                                 const Vector3f& normal, const Vector3f& moveDirection, float moveLength)
{
    if (!controller.GetGameObject().WillHandleMessage(kOnControllerColliderHit))
        return;
    // The hit object is stored untyped and unowned, and the record does not say whether it is a
    // collider or another controller.
    m_Hits.push_back(ControllerColliderHitRecord{
        hitObject, Vector3f{float(point[0]), float(point[1]), float(point[2])}, normal, moveDirection, moveLength});
}
