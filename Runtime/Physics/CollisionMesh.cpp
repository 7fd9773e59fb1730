/*
 * Flattens an engine mesh into plain arrays for collision use and supplies a byte buffer that can
 * be written and read back. Extraction runs in a fixed order: copy and check the positions, gather
 * each submesh's indices as a triangle list, range-check the indices, then weld the positions. A
 * failed check ends the extraction with false, and all but the empty-mesh case log an error first.
 * The stream keeps separate write and read positions, so bytes can be appended and then read from
 * the start without a rewind.
 */
#include "Runtime/Physics/CollisionMesh.h"

#include "Runtime/Core/Allocator/Memory.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Geometry/TriangleStrips.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Settings/GameObjectUtility.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
// The table is indexed by the topology number, so its order matters: 2 gives "Quads", while -1 or
// 6 gives "Unknown type".
const char* TopologyName(int32_t topology)
{
    static const char* const kNames[] = {"Triangles", "TriangleStrip", "Quads", "Lines", "LineStrip", "Points"};
    return topology >= 0 && topology <= 5 ? kNames[topology] : "Unknown type";
}

// Logs against the mesh's instance ID and returns false, so a failed check can report and leave in
// one return statement.
bool Fail(const Mesh& mesh, const std::string& message)
{
    ErrorString(message + " " + GetMeshDescription(mesh), mesh.GetInstanceID());
    return false;
}
} // namespace

std::string GetMeshDescription(const Mesh& mesh)
{
    // The cast only satisfies the non-const parameter. The asset path in the text is a fixed pair
    // of empty quotes.
    std::string text = GetHierarchyPath(const_cast<Mesh*>(&mesh));
    text += ", Mesh asset path \"\" Mesh name \"";
    text += mesh.GetName();
    text += "\"";
    return text;
}

// A mesh without vertices returns false silently. On other failures the output arrays may already
// hold partial data, so callers must use them only after true.
bool ExtractCollisionMesh(const Mesh& mesh, dynamic_array<Vector3f>& vertices, dynamic_array<uint16_t>& triangles,
                          dynamic_array<uint16_t>& remap)
{
    const uint32_t vertexCount = mesh.GetVertexCount();
    if (vertexCount == 0)
        return false;
    if (!mesh.IsReadable())
        return Fail(mesh, "CollisionMeshData couldn't be created because the mesh has been marked as non-accessible.");
    // 16-bit indices name at most 65,536 vertices: larger meshes are refused, not wrapped.
    if (vertexCount > uint32_t(kMaxWeldVertexCount))
        return Fail(mesh, Format("Failed extracting collision mesh because it has %u vertices; at most %d are "
                                 "supported.",
                                 vertexCount, kMaxWeldVertexCount));
    vertices.resize_uninitialized(vertexCount);
    mesh.GetVertices(vertices.data());
    for (uint32_t i = 0; i < vertexCount; ++i)
    {
        const Vector3f& v = vertices[i];
        if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z))
            return Fail(mesh, Format("Failed extracting collision mesh because vertex at index %i contains a non-finite "
                                     "value (%f, %f, %f).",
                                     int32_t(i), v.x, v.y, v.z));
    }
    // Submeshes are appended one after another below, so triangles left from an earlier use of the
    // array must go first.
    triangles.clear();
    const SharedMeshData& shared = mesh.GetSharedMeshData();
    for (uint32_t s = 0; s < mesh.GetSubMeshCount(); ++s)
    {
        const SubMesh& sub = mesh.GetSubMesh(s);
        // The index range must lie wholly inside the buffer, or the pointer stays null. firstByte
        // is in bytes and the indices are 16-bit, so firstByte 12 starts at index 6. A submesh
        // with no indices also ends up null and fails the whole mesh.
        const uint16_t* indices =
            sub.indexCount > 0 && shared.indexBuffer.size() >= sub.firstByte + sub.indexCount * 2u
                ? shared.GetIndices() + sub.firstByte / 2
                : nullptr;
        if (indices == nullptr)
            return Fail(mesh, Format("Failed getting triangles. Submesh %u has no indices.", s));
        if (sub.topology == kMeshTopologyTriangles)
            triangles.insert(triangles.end(), indices, indices + sub.indexCount);
        else if (sub.topology == kMeshTopologyTriangleStrip)
        {
            const int32_t count = CountTrianglesInStrip(indices, int32_t(sub.indexCount));
            const size_t start = triangles.size();
            // Room is made before data() is read, since resizing can move the storage. With 6
            // indices already stored and a strip of 2 triangles, the array grows to 12 and the
            // strip fills slots 6 to 11.
            triangles.resize_uninitialized(start + size_t(count) * 3);
            DestripifyToUInt16(indices, int32_t(sub.indexCount), triangles.data() + start);
        }
        else
        {
            std::string message = Format("Failed to extract collision data: Submesh %u uses unsupported primitive "
                                         "type \"%s\". Please use either \"%s\" or \"%s\".",
                                         s, TopologyName(sub.topology), "TriangleStrip", "Triangles");
            if (sub.topology == kMeshTopologyQuads)
                message += " Please make sure you have unchecked \"Keep Quads\" on your model's Import Settings.";
            return Fail(mesh, message);
        }
    }
    // This check comes before welding, so the weld is handed only indices that name an existing
    // vertex.
    for (uint16_t index : triangles)
    {
        if (index >= vertexCount)
            return Fail(mesh, Format("Failed extracting collision mesh because index %u names no vertex.", index));
    }
    // When the weld reports false and has not left one remap entry per source vertex, an identity
    // map is written: 3 vertices give 0, 1, 2. The cast to 16 bits holds because the vertex limit
    // was checked earlier.
    if (!WeldVertexPositions(vertices, remap, triangles) && remap.size() != vertexCount)
    {
        remap.resize_uninitialized(vertexCount);
        for (uint32_t i = 0; i < vertexCount; ++i)
            remap[i] = uint16_t(i);
    }
    return true;
}

// ---- MemoryStream -------------------------------------------------------------------------

MemoryStream::MemoryStream(const uint8_t* data, uint32_t capacity) : m_Capacity(capacity)
{
    if (data != nullptr)
    {
        // The const is dropped only to share one member. Length equals capacity here, so any write
        // first moves to an owned buffer and the caller's bytes stay unchanged.
        m_Buffer = const_cast<uint8_t*>(data);
        m_Length = capacity;
        return;
    }
    m_Owned = true;
    // A capacity of 0 still allocates one byte, while m_Capacity stays 0 and the first write grows
    // the buffer.
    m_Buffer = static_cast<uint8_t*>(AllocateWithOptions(std::max<uint32_t>(capacity, 1), 16, kMemFile,
                                                         kAllocateOptionNone, __FILE__, __LINE__));
}

MemoryStream::~MemoryStream()
{
    if (m_Owned)
        FreeWithLabel(m_Buffer, kMemFile);
}

uint32_t MemoryStream::write(const void* source, uint32_t count)
{
    // The sum is taken in 64 bits so it cannot wrap. A write that would exactly fill the buffer
    // grows it too: capacity 100, length 90 and count 10 lead to 4196 bytes, while a count of 5000
    // leads to 10100.
    if (uint64_t(m_Length) + count >= m_Capacity)
    {
        const uint32_t grown = m_Capacity + (count <= 4096 ? 4096 : 2 * count);
        auto* buffer = static_cast<uint8_t*>(AllocateWithOptions(grown, 16, kMemFile, kAllocateOptionNone, __FILE__,
                                                                 __LINE__));
        // The old contents must be copied before their buffer is released.
        if (m_Length > 0)
            std::memcpy(buffer, m_Buffer, m_Length);
        if (m_Owned)
            FreeWithLabel(m_Buffer, kMemFile);
        m_Buffer = buffer;
        m_Capacity = grown;
        m_Owned = true;
    }
    std::memcpy(m_Buffer + m_Length, source, count);
    m_Length += count;
    return count;
}

uint32_t MemoryStream::read(void* destination, uint32_t count)
{
    // The minimum keeps the subtraction from going below zero. With 10 bytes written and 8 read, a
    // request for 5 copies 2 and returns 2; at the end it returns 0.
    const uint32_t available = m_Length - std::min(m_ReadPosition, m_Length);
    count = std::min(count, available);
    if (count > 0)
        std::memcpy(destination, m_Buffer + m_ReadPosition, count);
    m_ReadPosition += count;
    return count;
}
