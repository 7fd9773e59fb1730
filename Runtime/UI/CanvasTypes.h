#pragma once

// The records of the canvas pipeline: a canvas's render entries (one per drawn
// element, written by its canvas renderer), the draw records the geometry jobs
// expand them into, and the batches, draw calls and vertex transfers the batch
// pass makes of the sorted records.

#include "Runtime/Geometry/AABB.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Math/ColorRGBAf.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Utilities/DynamicArray.h"

#include <cstdint>

class SharedGfxBuffer;
class ShaderPropertySheet;
class VertexDeclaration;

namespace UI
{
class Canvas;

// Canvas rebuild flags: a new entry order (which implies new batches), new batches.
enum CanvasRebuildFlags : uint16_t
{
    kCanvasRebuildBatches = 2,
    kCanvasRebuildOrder = 4,
};

// At most this many submeshes of an element are drawn.
inline constexpr int32_t kMaxSubMeshesPerEntry = 8;
// One draw call never spans more vertices than 16-bit indices reach.
inline constexpr uint32_t kMaxVerticesPerDrawCall = 65535;
// The vertex of every canvas buffer: position, normal, colour (4 bytes), uv0, uv1, tangent.
inline constexpr uint32_t kCanvasVertexSize = 60;
inline constexpr uint32_t kCanvasVertexChannels = 0x9F; // vertex, normal, colour, uv0, uv1, tangent

// An element's place in its canvas's entry list. The canvas attaches and detaches
// it; the order pass numbers it.
struct RendererHandle
{
    Canvas* canvas = nullptr; // the canvas whose entry list it points into; null when not registered
    int32_t entryIndex = -1;
    int32_t handleIndex = -1;
    int32_t absoluteDepth = -1;

    bool IsAttached() const { return canvas != nullptr; }
    void Reset() { *this = RendererHandle{}; }
};

// The canvas-space bounds as the two vectors of the overlap test: A and B overlap
// exactly when every component of A's first vector is below the same component of
// B's second vector.
struct OverlapVectors
{
    Vector4f first{0.0f, 0.0f, 0.0f, 0.0f};  // (min x, min y, -max x, -max y)
    Vector4f second{0.0f, 0.0f, 0.0f, 0.0f}; // (max x, max y, -min x, -min y)
};
OverlapVectors MakeOverlapVectors(const MinMaxAABB& bounds);
inline bool Overlaps(const Vector4f& first, const Vector4f& second)
{
    return first.x < second.x && first.y < second.y && first.z < second.z && first.w < second.w;
}
// Both z extremes within 0.001 of 0.
bool IsFlat(const MinMaxAABB& bounds);

// What one element hands its canvas, in the canvas's entry list (drawing order).
struct RenderEntry
{
    int32_t materials[kMaxSubMeshesPerEntry] = {};
    SubMesh subMeshes[kMaxSubMeshesPerEntry];
    uint32_t usedSubMeshCount = 0; // min(submesh count, material count, 8)
    int32_t mainTexture = 0;
    int32_t alphaTexture = 0;
    Vector4f texelSize{0.0f, 0.0f, 0.0f, 0.0f};
    SharedMeshData* vertexData = nullptr; // counted; null: nothing to draw
    int32_t ownIndex = 0;
    Matrix4x4f matrix = Matrix4x4f().SetIdentity(); // element space to canvas space
    MinMaxAABB localBounds;
    MinMaxAABB canvasBounds;
    OverlapVectors overlap;
    ColorRGBAf color{1.0f, 1.0f, 1.0f, 1.0f};
    float groupAlpha = 1.0f;
    Rectf clipRect;
    uint8_t alphaOnly = 0;
    uint8_t clipEnabled = 0;
    uint8_t nestedCanvas = 0;
    uint8_t flat = 1;
    uint8_t cull = 0;

    // Drops the counted vertex data.
    void ReleaseVertexData();
};

// One used submesh of an entry, as the geometry jobs sort and batch it.
struct DrawRecord
{
    int32_t material;
    int32_t mainTexture;
    int32_t alphaTexture;
    int32_t ownIndex;
    Vector4f texelSize;
    SharedMeshData* vertexData; // counted
    int32_t firstIndex;         // byte offset, as the submesh stores it
    int32_t indexCount;
    int32_t firstVertex;
    int32_t vertexCount;
    Matrix4x4f matrix;
    OverlapVectors overlap;
    MinMaxAABB bounds;
    ColorRGBAf color;
    float groupAlpha;
    Rectf clipRect;
    uint8_t alphaOnly;
    uint8_t clipEnabled;
    uint8_t nestedCanvas;
    uint8_t flat;
    uint8_t cull;
    uint8_t valid;
};

// A run of draw calls with one material, or the place of a nested canvas.
struct Batch
{
    uint8_t nestedCanvas; // 1: draw the next nested canvas here; the rest is 0
    uint8_t clipsRect;    // 1: a draw call of the batch clips to its rectangle
    int32_t material;
    int32_t firstDrawCall;
    int32_t drawCallCount;
};

struct DrawCall
{
    ShaderPropertySheet* properties; // one counted reference
    int32_t firstIndex;              // byte offset into the 16-bit index buffer
    int32_t indexCount;
    int32_t firstVertex;             // in the shared vertex buffer
    int32_t vertexCount;
    int32_t reserved[2];
    uint8_t alphaOnly; // 1: its main texture is alpha-only ("_TextureSampleAdd" white)
};

// What the vertex fill copies for one sorted record.
struct VertexTransfer
{
    SharedMeshData* vertexData; // counted while valid
    int32_t firstVertex;
    int32_t vertexCount;
    int32_t firstIndex; // byte offset
    int32_t indexCount;
    Matrix4x4f matrix;
    ColorRGBAf color;
    int32_t destinationBaseVertex; // first vertex of the record's draw call
    uint8_t valid;
};

// What a record's depth order is made from: its place (bounds and overlap
// vectors), its batch key and its flat and nested-canvas flags. Colours, matrices
// and geometry take no part, so a canvas whose elements only changed colour keeps
// its order; all fields are 4 bytes wide, so that two inputs compare as bytes.
struct DepthOrderInput
{
    float bounds[4]; // min x, min y, max x, max y
    float overlap[8];
    float clipRect[4];
    int32_t material;
    int32_t mainTexture;
    uint32_t flags; // alpha-only, clip switch, nested-canvas marker, flat: a byte each
};

// The order the depth pass gave the last build's records (positions into them),
// with the inputs it was made from, in that order.
struct DepthOrderMemo
{
    dynamic_array<DepthOrderInput> inputs{kMemRenderer}; // inputs[i]: of the record drawn i-th
    dynamic_array<int32_t> order{kMemRenderer};
    int32_t cellSize = 0;
};

// A canvas's batches and the buffers they draw from.
struct CanvasBatchData
{
    dynamic_array<Batch> batches{kMemRenderer};
    dynamic_array<DrawCall> drawCalls{kMemRenderer}; // the front drawCallCount are in use
    dynamic_array<ShaderPropertySheet*> sheetPool{kMemRenderer};
    int32_t drawCallCount = 0;
    MinMaxAABB bounds;
    SharedGfxBuffer* vertexBuffer = nullptr;
    SharedGfxBuffer* indexBuffer = nullptr;
    uint32_t vertexStride = 0;
    VertexDeclaration* vertexDeclaration = nullptr;
    // The geometry chain's working arrays, kept from rebuild to rebuild (one chain
    // runs at a time): whether each record's material is loaded (answered when the
    // chain is scheduled), the records as made, in depth order, and what the fill copies.
    dynamic_array<uint8_t> materialLoaded{kMemRenderer};
    dynamic_array<DrawRecord> records{kMemRenderer};
    dynamic_array<DrawRecord> sortedRecords{kMemRenderer};
    dynamic_array<VertexTransfer> transfers{kMemRenderer};
    DepthOrderMemo depthOrder;
    JobGroupFence fence;       // of the last geometry chain
    uint32_t deviceHandle = 0; // of the last fill command; 0: none
    bool reportedNonFiniteBounds = false;
};
} // namespace UI
