#pragma once

// A floor and boxes dropped onto it, run by the physics manager's fixed step: the
// scene of roved-physics, of the determinism tests and of the physics benchmark.

#include "Runtime/Math/Vector3.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class GameObject;
class PhysicsManager;

// Starts the engine's classes, the message table and the physics kit (or, with
// kit false, a start-up in which the kit fails to load) once per process.
void StartDropEngine(bool kit);

class DropScene
{
public:
    // Box i (0.2 units) starts at y = 3 over a grid of 10 x 10 places, higher by
    // 0.5 for every hundred; the floor is a static 10 x 1 x 10 box below y = 0.
    explicit DropScene(int32_t boxes);
    ~DropScene();
    DropScene(const DropScene&) = delete;
    DropScene& operator=(const DropScene&) = delete;

    // One fixed step; the trajectory hash takes in every box's pose.
    void Step();
    Vector3f GetBoxPosition(int32_t index) const;
    uint64_t GetTrajectoryHash() const { return m_Hash; }
    // Collision messages as "<message>: <receiver> and <other>", in delivery order.
    void SetMessageListener(std::function<void(const std::string&)> listener);
    PhysicsManager& GetManager() const;

private:
    std::vector<GameObject*> m_Objects;
    uint64_t m_Hash = 1469598103934665603ull;
};
