#pragma once

#include "Runtime/Graphics/GraphicsCaps.h"
#include "Runtime/Meshes/Mesh.h"
#include "Tests/Runtime/Serialize/SerializeTestSupport.h"
#include "Tests/Support/RecordingGfxDevice.h"

#include <gtest/gtest.h>

#include <vector>

// Meshes on the recording device; the capabilities the meshes read are restored
// and the vertex formats (whose declarations belong to the device) dropped at the end.
class MeshTest : public SerializeTest
{
protected:
    void SetUp() override
    {
        SerializeTest::SetUp();
        if (Object::GetRTTIByClassID(ClassID::Mesh) == nullptr)
            Mesh::RegisterClass();
        m_SavedCaps = GetGraphicsCapabilities();
        SetGfxDevice(&device);
    }
    void TearDown() override
    {
        SerializeTest::TearDown();
        GetMeshVertexFormatManager().Clear();
        SetGfxDevice(nullptr);
        GetGraphicsCapabilities() = m_SavedCaps;
    }

    Mesh* NewMesh() { return New<Mesh>(ClassID::Mesh); }

    // A unit quad in the xy plane with colours and one triangle-list submesh.
    Mesh* NewQuad()
    {
        Mesh* mesh = NewMesh();
        const Vector3f positions[4] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
        const ColorRGBA8 colors[4] = {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {9, 9, 9, 9}};
        const uint32_t indices[6] = {0, 1, 2, 0, 2, 3};
        mesh->SetVertices(positions, 4);
        mesh->SetColors(colors, 4);
        EXPECT_TRUE(mesh->SetIndicesChecked(indices, 6, 0, kMeshTopologyTriangles, true));
        return mesh;
    }

    static std::vector<uint16_t> UploadedIndices(const Mesh& mesh)
    {
        const auto* buffer = static_cast<const RecordingGfxDevice::HostBuffer*>(mesh.GetRenderingData().indexBuffer);
        if (buffer == nullptr)
            return {};
        std::vector<uint16_t> indices(buffer->bytes.size() / 2);
        std::memcpy(indices.data(), buffer->bytes.data(), indices.size() * 2);
        return indices;
    }

    static std::vector<uint32_t> Triangles(const Mesh& mesh, uint32_t subMesh)
    {
        dynamic_array<uint32_t> out(kMemTempAlloc);
        mesh.GetTriangles(out, subMesh);
        return std::vector<uint32_t>(out.begin(), out.end());
    }

    RecordingGfxDevice device;

private:
    GraphicsCaps m_SavedCaps;
};
