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

// Controllers collide unless their layers, their shapes' layers or their
// colliders' ignore sets say otherwise.
bool ControllerFilter(Roved::Component& controllerA, const Collider* shapeColliderA, Roved::Component& controllerB,
                      const Collider* shapeColliderB);

struct ControllerColliderHitRecord
{
    void* hitObject;
    Vector3f point;
    Vector3f normal;
    Vector3f moveDirection;
    float moveLength;
};

// Records a hit when the controller's game object handles "OnControllerColliderHit".
void ReportControllerHit(Roved::Component& controller, void* hitObject, const double point[3], const Vector3f& normal,
                         const Vector3f& moveDirection, float moveLength);
dynamic_array<ControllerColliderHitRecord>& GetControllerHits();
