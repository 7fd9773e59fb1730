#pragma once

// Collision meshes taken from engine meshes (welded positions and a 16-bit
// triangle list), and the growable byte stream the kit cooks into and reads
// cooked meshes from.

#include "External/PhysicsKit/PhysicsKit.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Utilities/DynamicArray.h"

#include <string>

class Mesh;

// True when the three arrays were filled; errors name the mesh.
bool ExtractCollisionMesh(const Mesh& mesh, dynamic_array<Vector3f>& vertices, dynamic_array<uint16_t>& triangles,
                          dynamic_array<uint16_t>& remap);
std::string GetMeshDescription(const Mesh& mesh);

class MemoryStream final : public PhysicsKit::OutputStream, public PhysicsKit::InputStream
{
public:
    // Over a caller's bytes (read only, not owned: the written length is the
    // capacity), or a buffer of its own of that capacity when data is null.
    MemoryStream(const uint8_t* data, uint32_t capacity);
    ~MemoryStream() override;
    MemoryStream(const MemoryStream&) = delete;
    MemoryStream& operator=(const MemoryStream&) = delete;

    uint32_t write(const void* source, uint32_t count) override;
    // Reads stop at the bytes written; a caller's buffer counts as written.
    uint32_t read(void* destination, uint32_t count) override;

    const uint8_t* GetData() const { return m_Buffer; }
    uint32_t GetLength() const { return m_Length; }
    uint32_t GetCapacity() const { return m_Capacity; }

private:
    bool m_Owned = false;
    uint32_t m_ReadPosition = 0;
    uint32_t m_Length = 0;
    uint32_t m_Capacity = 0;
    uint8_t* m_Buffer = nullptr;
};
