#pragma once

// A floor and boxes dropped onto it, run by the 3D physics manager's fixed step or
// by the 2D module's: the scene of roved-physics, of the determinism tests and of
// the physics benchmarks.

#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class GameObject;
class PhysicsManager;

// Starts the engine's classes, the message table, the physics kit (or, with kit
// false, a start-up in which the kit fails to load) and the 2D world with its
// module and the test body class once per process.
void StartDropEngine(bool kit);

// A game object with a static 2D box (its own, on the ground body), and its
// removal: the static boxes of the 2D benchmark.
GameObject& MakeDropSceneBox2D(const std::string& name, const Vector3f& position, const Vector2f& size);
void DestroyDropSceneObject(GameObject& gameObject);

class DropScene
{
public:
    enum class Dimensions
    {
        k3D,
        k2D,
    };
    // Box i (0.2 units) starts at y = 3 over a grid of 10 x 10 places, higher by
    // 0.5 for every hundred; the floor is a static 10 x 1 x 10 box below y = 0. In
    // 2D the boxes are squares on test bodies over 10 places in x, the floor a
    // 10 x 1 rectangle, and the grid's rows stack in y.
    explicit DropScene(int32_t boxes, Dimensions dimensions = Dimensions::k3D);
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
    Dimensions m_Dimensions;
    std::vector<GameObject*> m_Objects;
    uint64_t m_Hash = 1469598103934665603ull;
};
