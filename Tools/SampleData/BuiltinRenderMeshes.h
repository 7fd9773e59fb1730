#pragma once

#include <cstdint>

class Mesh;

// The built-in meshes of the render loops, made in code: the deferred lights'
// volumes ("icosahedron.fbx" and "icosphere.fbx" enclose the unit sphere,
// "pyramid.fbx" is a spot light's cone from its apex at the origin to the square
// (±1, ±1, 1)) and the reflection probes' box ("Cube.fbx", the unit cube about
// the origin). Positions and normals, one sub-mesh.
namespace BuiltinRenderMeshes
{
struct Entry
{
    int64_t localID; // in the built-in resources file
    const char* name;
};
inline constexpr Entry kMeshes[] = {
    {10202, "Cube.fbx"}, {10211, "icosphere.fbx"}, {10212, "icosahedron.fbx"}, {10213, "pyramid.fbx"}};

// Fills the mesh of one of the names above (and names it); false for another name.
bool Fill(Mesh& mesh, const char* name);
} // namespace BuiltinRenderMeshes
