#pragma once

// The scene-wide pieces character controllers need: the kit's controller manager
// of the main scene, the filter deciding whether two controllers collide, and the
// list of controller hits for "OnControllerColliderHit". No controller component
// is registered in this player, so the hit list stays empty.

#include "Runtime/Math/Vector3.h"
#include "Runtime/Utilities/DynamicArray.h"

class Collider;
namespace Roved
{
class Component;
}

void CreateControllerManager();
void ReleaseControllerManager();
void RecreateControllerManager();

struct ControllerColliderHitRecord
{
    void* hitObject;
    Vector3f point;
    Vector3f normal;
    Vector3f moveDirection;
    float moveLength;
};

// Whether two controllers collide: not when their objects' layers, their first
// shapes' layers or their colliders' ignore sets say otherwise. One instance.
class ControllerFilterCallback
{
public:
    bool filter(Roved::Component& controllerA, const Collider* shapeColliderA, Roved::Component& controllerB,
                const Collider* shapeColliderB) const;
};
ControllerFilterCallback& GetControllerFilterCallback();

// The hits of controller moves, kept for "OnControllerColliderHit": a hit is
// recorded only when the controller's game object handles that message. The
// point arrives in double precision and is kept as float. One instance.
class ControllerHitReport
{
public:
    void onShapeHit(Roved::Component& controller, Collider& shapeCollider, const double point[3],
                    const Vector3f& normal, const Vector3f& moveDirection, float moveLength);
    void onControllerHit(Roved::Component& controller, Roved::Component& other, const double point[3],
                         const Vector3f& normal, const Vector3f& moveDirection, float moveLength);
    // Obstacles are not reported.
    void onObstacleHit() {}
    dynamic_array<ControllerColliderHitRecord>& GetHits() { return m_Hits; }

private:
    void Record(Roved::Component& controller, void* hitObject, const double point[3], const Vector3f& normal,
                const Vector3f& moveDirection, float moveLength);
    dynamic_array<ControllerColliderHitRecord> m_Hits{kMemPhysics};
};
ControllerHitReport& GetControllerHitReport();
