#pragma once

#include <cstdint>

class Mesh;

// The physics meshes made for one mesh (null until made): they are made when the
// mesh's usage flags ask for them, or read baked with the mesh, and released with
// it. An edit of the mesh's vertices or indices marks them stale.
struct CollisionMeshCache
{
    void* convexMesh = nullptr;
    void* triangleMesh = nullptr;
    uint8_t stale = 0;

    void Clear() { *this = CollisionMeshCache{}; }
    // Releases the meshes that exist through the physics module.
    void Release();
    void MarkStale()
    {
        if (convexMesh != nullptr || triangleMesh != nullptr)
            stale = 1;
    }
    // Asks the physics module for the meshes usageFlags wants and lacks: bit 2
    // (value 4) a triangle mesh, bit 1 (value 2) a convex one.
    void BuildForUsage(Mesh& mesh, int32_t usageFlags);
    // A baked mesh read with the mesh (cooked bytes); dropped without physics.
    void TakeCookedData(bool convex, const uint8_t* bytes, uint32_t size);
};
