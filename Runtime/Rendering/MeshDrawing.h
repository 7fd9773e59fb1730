#pragma once

#include "Runtime/Camera/IntermediateRenderer.h"
#include "Runtime/Camera/RenderNode.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Math/Matrix4x4.h"

#include <cstdint>

class Camera;
class GfxDevice;
class Mesh;
struct MeshBufferSet;
struct ChannelAssigns;
struct VertexFormatRequest;

// ---- Mesh draws ---------------------------------------------------------------------------------
// Draws a sub-mesh (clamped to the last one; 0 without sub-meshes) with the pass just
// applied: one device draw when the mesh has buffers for the pass's channels.
bool DrawMeshSubset(GfxDevice& device, const ChannelAssigns& pass, Mesh& mesh, int32_t subMesh);
// Draws one sub-mesh (clamped to the last) from buffers the mesh gave: one device
// draw when its range has indices; false when nothing was drawn.
bool DrawSubMeshBuffers(GfxDevice& device, const MeshBufferSet& buffers, const Mesh& mesh, const ChannelAssigns& pass,
                        int32_t subMesh);
// With the given world matrix (restored afterwards): one sub-mesh, or every one for -1.
void DrawMeshNow(GfxDevice& device, const ChannelAssigns& pass, Mesh& mesh, const Matrix4x4f& matrix,
                 int32_t subMesh, uint32_t transformType);

// Sub-mesh 0 with the pass just applied, for the GUI and text paths. Devices that
// cannot draw these small meshes from their own buffers (renderer codes 0 and 18)
// get the vertices, converted to the request's layout, and the sub-mesh's indices
// in a dynamic chunk instead.
void DrawMeshWithPass(GfxDevice& device, const ChannelAssigns& pass, Mesh& mesh, VertexFormatRequest& request);

// Render and cleanup callbacks of mesh nodes: a node draws the mesh data and
// buffers captured when it was made (held until the node is released), so an
// edit or a deletion of the mesh in between changes nothing it draws.
void DrawMeshNode(RenderNodeQueue& queue, int32_t nodeIndex, void* passState, int32_t subMesh);
void ReleaseMeshNode(RenderNodeQueue& queue, int32_t nodeIndex);
// A list of mesh nodes sharing the pass and their properties: runs of small meshes
// kept in memory are merged into one draw when dynamic batching is allowed (CPU
// transformed by each node's world matrix); every other node draws alone.
void DrawIntermediateMeshNodes(RenderNodeQueue& queue, const int32_t* nodeIndices, int32_t count, void* passState,
                               bool dynamicBatching);
// Makes the node draw the mesh through the callbacks above, its handle as the
// node's geometry key: the mesh's pending edits are uploaded, then its data and
// buffers captured into a record from the pages.
void SetMeshNodeDrawing(RenderNode& node, RenderNodePageAllocator& pages, RenderNodePageAllocator::Cursor& cursor,
                        Mesh& mesh, int32_t subMesh);

// Geometry without vertex data; two or more instances need instancing support
// ("Can't do instanced Graphics.DrawProcedural" otherwise).
void DrawProcedural(GfxDevice& device, int32_t topology, int32_t vertexCount, int32_t instanceCount);
// The same with the counts read by the device from a buffer at the offset; needs
// instancing and indirect draws, and a buffer.
void DrawProceduralIndirect(GfxDevice& device, int32_t topology, ComputeBufferID buffer, uint32_t argumentOffset);

// ---- Mesh intermediate renderers ------------------------------------------------------------------
// One frame's draw of a mesh with a material, as Graphics.DrawMesh asks for it.
class MeshIntermediateRenderer final : public IntermediateRenderer
{
public:
    // Sub-mesh indices out of range become 0, layers above 31 become 0. The renderer
    // joins the camera's list, or the scene's without a camera.
    static MeshIntermediateRenderer* Create(const Matrix4x4f& matrix, Mesh* mesh, int32_t materialInstanceID,
                                            int32_t layer, int32_t castShadows, bool receiveShadows,
                                            int32_t subMesh, Camera* camera);

    int32_t PrepareRenderNode(RenderNode* nodes, const RenderNodePreparationEntry& entry) override;
    int32_t GetSubsetIndex(int32_t) const override { return m_SubMesh; }
    void Destroy() override;
    // The mesh forgets itself from the renderer when deleted: no node is made then.
    void OnAssetDeleted() override { m_Mesh = nullptr; }
    Mesh* GetMesh() const override { return m_Mesh; }

private:
    MeshIntermediateRenderer() = default;
    Mesh* m_Mesh = nullptr;
    int32_t m_SubMesh = 0;
};
