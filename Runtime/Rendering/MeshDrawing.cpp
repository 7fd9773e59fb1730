#include "Runtime/Rendering/MeshDrawing.h"

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/GraphicsCaps.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Meshes/MeshVertexFormat.h"
#include "Runtime/Utilities/Containers/FixedBlockPool.h"

#include <algorithm>
#include <new>

// ---- Mesh draws ---------------------------------------------------------------------------------

bool DrawMeshSubset(GfxDevice& device, const ChannelAssigns& pass, Mesh& mesh, int32_t subMesh)
{
    MeshBufferSet buffers;
    if (!mesh.GetDeviceBuffers(buffers, pass.sourceMask))
        return false;
    return DrawSubMeshBuffers(device, buffers, mesh, pass, subMesh);
}

bool DrawSubMeshBuffers(GfxDevice& device, const MeshBufferSet& buffers, const Mesh& mesh, const ChannelAssigns& pass,
                        int32_t subMesh)
{
    if (buffers.indexBuffer == nullptr)
        return false;
    const uint32_t subMeshCount = mesh.GetSubMeshCount();
    const uint32_t index = subMeshCount == 0 ? 0 : std::min(uint32_t(std::max(subMesh, 0)), subMeshCount - 1);
    if (index >= subMeshCount)
        return false;
    // Strips are drawn as they are, quads from their triangle-list copy.
    const SubMeshDrawRange range = mesh.GetSubMeshDrawRange(index, false);
    if (range.indexCount == 0)
        return false;
    const DrawBuffersRange drawRange{range.topology,  range.firstByte,   range.indexCount, range.baseVertex,
                                     range.firstVertex, range.vertexCount, 0};
    device.DrawBuffers(buffers.indexBuffer, buffers.streams, int32_t(buffers.streamCount), &drawRange, 1,
                       buffers.declaration, pass);
    return true;
}

void DrawMeshNow(GfxDevice& device, const ChannelAssigns& pass, Mesh& mesh, const Matrix4x4f& matrix,
                 int32_t subMesh, uint32_t transformType)
{
    const Matrix4x4f saved = device.GetWorldMatrix();
    device.SetWorldMatrixAndType(matrix, transformType);
    if (subMesh >= 0)
        DrawMeshSubset(device, pass, mesh, subMesh);
    else
        for (uint32_t i = 0; i < mesh.GetSubMeshCount(); ++i)
            DrawMeshSubset(device, pass, mesh, int32_t(i));
    device.SetWorldMatrix(saved);
}

namespace mesh_drawing
{
// What a mesh node keeps: the mesh by identity, not by pointer.
struct MeshNodeData
{
    int32_t meshInstanceID;
};

Mesh* MeshOfNode(const RenderNode& node)
{
    const auto* data = static_cast<const MeshNodeData*>(node.customData);
    return data != nullptr ? PPtr<Mesh>::Dereference(data->meshInstanceID) : nullptr;
}
} // namespace mesh_drawing

void DrawMeshNode(RenderNodeQueue& queue, int32_t nodeIndex, void* passState, int32_t subMesh)
{
    GfxDevice* device = FindGfxDevice();
    Mesh* mesh = mesh_drawing::MeshOfNode(queue.GetNode(nodeIndex));
    if (device == nullptr || mesh == nullptr || passState == nullptr)
        return;
    const RenderNode& node = queue.GetNode(nodeIndex);
    if (node.customProperties != nullptr)
        device->SetShaderPropertiesCopied(*node.customProperties);
    DrawMeshSubset(*device, *static_cast<const ChannelAssigns*>(passState), *mesh, subMesh);
}

void DrawMeshNodeBatch(RenderNodeQueue& queue, const int32_t* nodeIndices, int32_t count, void* passState)
{
    GfxDevice* device = FindGfxDevice();
    if (device == nullptr)
        return;
    for (int32_t i = 0; i < count; ++i)
    {
        // A mesh node draws its one sub-mesh.
        const RenderNode& node = queue.GetNode(nodeIndices[i]);
        device->SetWorldMatrixAndType(node.worldMatrix, node.transformType);
        DrawMeshNode(queue, nodeIndices[i], passState, node.subsetIndices != nullptr ? node.subsetIndices[0] : 0);
    }
}

void DrawProcedural(GfxDevice& device, int32_t topology, int32_t vertexCount, int32_t instanceCount)
{
    ROVED_CHECK_VOID(instanceCount < 2 || GetGraphicsCapabilities().hasInstancing,
                     "Can't do instanced Graphics.DrawProcedural");
    device.DrawNullGeometry(topology, vertexCount, instanceCount);
}

void DrawProceduralIndirect(GfxDevice& device, int32_t topology, ComputeBufferID buffer, uint32_t argumentOffset)
{
    const GraphicsCaps& caps = GetGraphicsCapabilities();
    ROVED_CHECK_VOID(caps.hasInstancing && caps.gles.hasDrawIndirect, "Can't do indirect Graphics.DrawProcedural");
    ROVED_CHECK_VOID(buffer != 0, "Graphics.DrawProcedural with invalid buffer");
    device.DrawNullGeometryIndirect(topology, buffer, argumentOffset);
}

// ---- Mesh intermediate renderers ------------------------------------------------------------------

namespace mesh_drawing
{
constexpr int32_t kPoolAllocationSize = 64 * 1024;
constexpr int32_t kNodeKindMayBatch = 3;

FixedBlockPool& RendererPool()
{
    static FixedBlockPool* pool = [] {
        auto* created = NewWithLabel<FixedBlockPool>(kMemPoolAlloc, 0, "MeshIntermediateRenderer",
                                                     int32_t(sizeof(MeshIntermediateRenderer)), kPoolAllocationSize,
                                                     kMemPoolAlloc);
        FixedBlockPool::Register(created);
        return created;
    }();
    return *pool;
}
} // namespace mesh_drawing

MeshIntermediateRenderer* MeshIntermediateRenderer::Create(const Matrix4x4f& matrix, Mesh* mesh,
                                                           int32_t materialInstanceID, int32_t layer,
                                                           int32_t castShadows, bool receiveShadows, int32_t subMesh,
                                                           Camera* camera)
{
    void* block = mesh_drawing::RendererPool().Allocate();
    if (block == nullptr)
        return nullptr;
    auto* renderer = new (block) MeshIntermediateRenderer();
    const AABB bounds = mesh != nullptr ? mesh->GetLocalAABB() : AABB::zero;
    renderer->m_Mesh = mesh;
    if (mesh != nullptr)
        mesh->AddRendererWatcher(renderer->m_AssetLink);
    const int32_t subMeshCount = mesh != nullptr ? int32_t(mesh->GetSubMeshCount()) : 0;
    renderer->m_SubMesh = subMesh >= 0 && subMesh < subMeshCount ? subMesh : 0;
    renderer->Initialize(matrix, bounds, materialInstanceID, layer, castShadows, receiveShadows);
    (camera != nullptr ? camera->GetIntermediateRenderers() : GetSceneIntermediateRenderers()).Add(*renderer);
    return renderer;
}

void MeshIntermediateRenderer::Destroy()
{
    this->~MeshIntermediateRenderer();
    mesh_drawing::RendererPool().Deallocate(this);
}

void SetMeshNodeDrawing(RenderNode& node, RenderNodePageAllocator& pages, RenderNodePageAllocator::Cursor& cursor,
                        const Mesh& mesh)
{
    node.geometryKey = int32_t(mesh.GetMeshHandle());
    auto* data = static_cast<mesh_drawing::MeshNodeData*>(pages.Allocate(cursor, sizeof(mesh_drawing::MeshNodeData)));
    data->meshInstanceID = mesh.GetInstanceID();
    node.customData = data;
    node.nodeKind = mesh_drawing::kNodeKindMayBatch;
    node.renderCallback = &DrawMeshNode;
    node.batchCallback = &DrawMeshNodeBatch;
}

int32_t MeshIntermediateRenderer::PrepareRenderNode(RenderNode* nodes, const RenderNodePreparationEntry& entry)
{
    if (m_Mesh == nullptr)
        return -1;
    const int32_t index = IntermediateRenderer::PrepareRenderNode(nodes, entry);
    SetMeshNodeDrawing(nodes[index], *entry.pages, *entry.cursor, *m_Mesh);
    return index;
}
