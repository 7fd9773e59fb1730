#pragma once

#include "Runtime/Utilities/DynamicArray.h"
#include "Runtime/Math/Vector3.h"

#include <cstdint>

// Triangle strips of 16-bit indices turned into indexed triangle lists. A
// triangle whose three indices are not all different is degenerate and skipped;
// the others keep the first triangle's winding, so the one at an odd strip
// position (skipped positions counted) is emitted as (b, a, c).

int32_t CountTrianglesInStrip(const uint16_t* strip, int32_t count);
// Appends the triangles, widened to 32 bits, after out's contents.
void AppendStripTriangles(const uint16_t* strip, int32_t count, dynamic_array<uint32_t>& out);
// out has room for 3 × CountTrianglesInStrip(strip, count) indices.
void DestripifyToUInt16(const uint16_t* strip, int32_t count, uint16_t* out);

constexpr int32_t kWeldAttributesPerVertex = 8;
// 16-bit indices reach 65,536 vertices; larger meshes are refused.
constexpr int32_t kMaxWeldVertexCount = 65536;

// Merges vertices with equal positions (and, when attributes are given — eight
// floats per vertex — the first four within 1e-6 and the last four bit for bit).
// Kept vertices move to the front in order; remap receives each vertex's kept
// index and indices are rewritten to the kept vertices. Returns false when nothing
// was merged (positions, attributes and indices unchanged, remap the identity), and
// also, with an error logged and nothing changed, for a mesh of more than 65,536
// vertices, an index that names no vertex or attributes not eight per vertex.
bool WeldVertices(dynamic_array<Vector3f>& positions, dynamic_array<float>& attributes, dynamic_array<uint16_t>& remap,
                  dynamic_array<uint16_t>& indices);
bool WeldVertexPositions(dynamic_array<Vector3f>& positions, dynamic_array<uint16_t>& remap,
                         dynamic_array<uint16_t>& indices);
