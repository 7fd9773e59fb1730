#pragma once

// The vehicle state of the main scene: the registered kit vehicles, each with the
// results of its wheels' suspension queries, and the vehicles whose shapes changed
// since the last step. A vehicle's index names it in its rigid body and in the
// query filter words of its shapes, so that its wheels' queries pass over the
// vehicle itself. The state is made with the main scene and freed with it.

#include "External/PhysicsKit/PhysicsKit.h"

#include <cstdint>

class Collider;

// With the main scene: empty lists, room for 256 dirty bits.
void PrepareVehicleState();
// With the main scene: every vehicle forgotten (the kit vehicles belong to whoever
// registered them), the lists and dirty bits emptied.
void ReleaseVehicleState();

// Lists a vehicle and returns its index; its wheels start in the air.
int32_t RegisterVehicle(PhysicsKit::Vehicle& vehicle);
int32_t GetVehicleCount();
// The query results of the vehicle's wheels, one per wheel.
PhysicsKit::WheelQueryResult* GetWheelQueryResults(int32_t vehicleIndex);

// Queues the vehicle for the next step's filter-word update, once.
void MarkVehicleDirty(int32_t vehicleIndex);
bool IsAnyVehicleDirty();
// A collider that lets go of its shape leaves no wheel standing on it.
void ForgetColliderInWheelHits(const Collider& collider);
// Once per fixed step, before the simulation.
void UpdateVehicles(float deltaTime);
