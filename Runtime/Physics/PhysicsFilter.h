#pragma once

#include "External/PhysicsKit/PhysicsKit.h"

// The main scene's pair filter: layers, ignore sets and the no-contact bit
// suppress a pair; otherwise the pair flags are the contact messages both shapes
// want, trigger or solid handling, and continuous collision where one side asks.
uint32_t PhysicsFilterShader(uint32_t attributes0, PhysicsKit::FilterData data0, uint32_t attributes1,
                             PhysicsKit::FilterData data1, uint32_t& pairFlags);

// The collider a shape's filter words name (words 1 and 3), or null.
class Collider;
Collider* ColliderFromFilterData(const PhysicsKit::FilterData& data);
