#pragma once

// Builds one mesh from a list of mesh instances: vertices (optionally moved by
// each instance's matrix), indices (one submesh per instance or all in one),
// colours, texture coordinates, bone weights, bind poses and bone name hashes.

#include "Runtime/Math/Matrix4x4.h"

#include <cstdint>
#include <vector>

class Mesh;

struct MeshCombineInstance
{
    Mesh* mesh = nullptr;
    int32_t subMeshIndex = 0;
    Matrix4x4f transform;
};

// The target is rebuilt in place; problems go to the log. A combination that
// would need more vertices than 16-bit indices reach is refused, the target unchanged.
void CombineMeshesInto(const std::vector<MeshCombineInstance>& instances, Mesh& target, bool merge, bool applyTransforms);
