#pragma once

#include "Runtime/Lighting/LightProbes.h"

#include <string>
#include <vector>

// Tetrahedralizes probe positions: the Delaunay cells with their neighbours, one
// outer cell per hull triangle, the hull rays (mean of the adjacent hull normals)
// and the outer cells' polynomial coefficients. False with a message when the
// positions span no volume (fewer than four, or all in one plane).
bool BuildProbeTetrahedralization(const std::vector<Vector3f>& positions, ProbeSetTetrahedralization& result,
                                  std::string& error);

// The matrix of an inner cell: it maps (p - v3) to the weights of v0, v1 and v2.
Matrix3x4f InnerCellMatrix(const Vector3f& v0, const Vector3f& v1, const Vector3f& v2, const Vector3f& v3);
