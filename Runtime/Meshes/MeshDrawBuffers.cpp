/*
 * Holds a mesh's data and device buffers for a draw that runs later and turns them into a bindable
 * set. Capture takes one reference to each, the bind methods only read them, and Release gives
 * them back.
 */
#include "Runtime/Meshes/MeshDrawBuffers.h"

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/GraphicsCaps.h"

#include <algorithm>

void MeshDrawBuffers::Capture(Mesh& mesh, int32_t subMesh)
{
    // The fields are simply overwritten, so references from an earlier Capture must be released
    // first.
    meshData = mesh.AcquireSharedMeshData();
    meshRenderingData = mesh.AcquireRenderingData();
    subMeshIndex = subMesh;
}

void MeshDrawBuffers::Release()
{
    if (meshData != nullptr)
        meshData->Release(kMemVertexData);
    if (meshRenderingData != nullptr)
        meshRenderingData->Release(kMemVertexData);
    // Nulling the pointers makes a second Release do nothing and a later bind return false.
    meshData = nullptr;
    meshRenderingData = nullptr;
}

bool MeshDrawBuffers::BindStreams(uint32_t channelsRequested, MeshBufferSet& out) const
{
    const uint32_t vertexCount = meshData != nullptr ? meshData->vertexData.GetVertexCount() : 0;
    if (meshRenderingData == nullptr || meshRenderingData->vertexFormat == nullptr || vertexCount == 0)
    {
        out.Clear();
        return false;
    }
    out.indexBuffer = meshRenderingData->indexBuffer;
    // AppendStreams and the default streams add to the set, so its count must start at zero.
    out.streamCount = 0;
    meshRenderingData->AppendStreams(out);
    AddDefaultChannelStreams(GetGfxDevice(), out, vertexCount, channelsRequested,
                             meshData->vertexData.GetChannelMask());
    out.declaration = meshRenderingData->vertexFormat->GetVertexDeclaration(channelsRequested, nullptr);
    return out.indexBuffer != nullptr || out.streamCount > 0;
}

bool MeshDrawBuffers::BindSubMesh(uint32_t channelsRequested, int32_t subMesh, MeshBufferSet& out,
                                  SubMeshDrawRange& range) const
{
    if (!BindStreams(channelsRequested, out))
        return false;
    // Success above implies meshData is not null. A negative submesh becomes 0 before the unsigned
    // conversion, which would otherwise make it huge.
    range = meshData->GetSubMeshDrawRange(uint32_t(std::max(subMesh, 0)), DeviceDrawsStripsAsLists());
    return true;
}

bool DeviceDrawsStripsAsLists()
{
    return GetGraphicsCapabilities().hasNativeQuads;
}
