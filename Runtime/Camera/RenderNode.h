#pragma once

#include "Runtime/Core/Allocator/MemoryLabels.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Utilities/DynamicArray.h"

#include <cstdint>
#include <mutex>

class BaseRenderer;
class RenderNodeQueue;
class ShaderPropertySheet;
class ThreadSharedObject;

// ---- Per-frame pages ---------------------------------------------------------------
// Hands out pages of at least 32 KB for per-frame node data; each job keeps its own
// cursor, so only taking a page locks. Everything is freed with the allocator.
class RenderNodePageAllocator
{
public:
    static constexpr size_t kMinimumPageSize = 32 * 1024;

    struct Cursor
    {
        uint8_t* current = nullptr;
        size_t remaining = 0;
    };

    explicit RenderNodePageAllocator(MemoryLabel label = kMemTempJobAlloc) : m_Label(label) {}
    ~RenderNodePageAllocator() { FreeAllPages(); }
    RenderNodePageAllocator(const RenderNodePageAllocator&) = delete;
    RenderNodePageAllocator& operator=(const RenderNodePageAllocator&) = delete;

    // size bytes (rounded up to 8) from the cursor's page, taking a new page when
    // the current one lacks room.
    void* Allocate(Cursor& cursor, size_t size);
    void FreeAllPages();
    size_t GetPageCount() const { return m_Pages.size(); }

private:
    void AcquirePage(Cursor& cursor, size_t size);

    MemoryLabel m_Label;
    std::mutex m_PagesMutex;
    dynamic_array<void*> m_Pages{kMemTempJobAlloc};
};

// ---- Render node ---------------------------------------------------------------------
// One material of a node: its counted shared data (null when the material system
// has none) and its custom render queue (-1 for the default material).
struct RenderNodeMaterial
{
    ThreadSharedObject* sharedMaterialData;
    int32_t customRenderQueue;
};

// Bit 0 of a node's kind (not its node kind, which tells renderer nodes from
// those of render-node sources): the batcher may hand the node to its type's
// batch callback together with its neighbours.
constexpr int32_t kRenderNodeMayBatch = 1;

// Flag word bits of a renderer, copied into its nodes.
enum RendererFlagBits : uint32_t
{
    kRendererTypeMask = 0x3F,
    kRendererCastShadowsShift = 6,
    kRendererCastShadowsMask = 0x3u << 6,
    kRendererReceiveShadows = 1u << 8,
    kRendererMotionVectors = 1u << 10,
    kRendererVisible = 1u << 11,
    kRendererSkipLightProbeSampling = 1u << 12,
    kRendererReflectionProbeUsageShift = 13,
    kRendererReflectionProbeUsageMask = 0x3u << 13,
    kRendererLightProbeUsageShift = 15,
    kRendererLightProbeUsageMask = 0x3u << 15,
    // A canvas batch none of whose draw calls clips to its rectangle (drawn with
    // kUnclippedCanvasKeyword).
    kRendererUnclippedCanvas = 1u << 17,
    // A sprite whose vertex colour and material tint are both white (drawn with
    // kUntintedSpriteKeyword).
    kRendererUntintedSprite = 1u << 18,
    // A canvas batch whose draw calls all sample colour textures, or all
    // alpha-only ones (drawn with kColourTextureCanvasKeyword or
    // kAlphaTextureCanvasKeyword).
    kRendererColourTextureCanvas = 1u << 19,
    kRendererAlphaTextureCanvas = 1u << 20,
};

// The self-contained draw record of one visible renderer for one frame: the render
// loops, their jobs and the render thread read only this.
struct RenderNode
{
    using RenderCallback = void (*)(RenderNodeQueue& queue, int32_t nodeIndex, void* passState, int32_t subsetIndex);
    // dynamicBatching: the loop and the pass let small meshes be merged on the CPU.
    using BatchCallback = void (*)(RenderNodeQueue& queue, const int32_t* nodeIndices, int32_t count, void* passState,
                                   bool dynamicBatching);
    using CleanupCallback = void (*)(RenderNodeQueue& queue, int32_t nodeIndex);

    Matrix4x4f worldMatrix{};
    Matrix4x4f previousWorldMatrix{};
    AABB worldBounds{};
    AABB localBounds{};
    uint32_t transformType = 0;
    uint32_t sortKey = 0;
    ShaderPropertySheet* customProperties = nullptr; // counted
    float lightmapScaleOffset[4] = {};
    float realtimeLightmapScaleOffset[4] = {};
    uint16_t lightmapIndex = 0;
    uint16_t realtimeLightmapIndex = 0;
    int32_t lightProbeHint = 0;
    uint32_t flags = 0; // 24 bits, RendererFlagBits
    int32_t nodeKind = 0;
    int32_t layer = 0;
    int32_t materialCount = 0;
    int32_t geometryKey = 0;
    // The renderer's static batch (BaseRenderer::GetStaticBatchIndex); 0 for none.
    int32_t staticBatchKey = 0;
    int32_t lightmapIgnore = 0;
    float lodFade = 0.0f;
    float sortingFudge = 0.0f;
    uint32_t propertySheetHash[2] = {};
    int16_t lightProbeProxyVolumeIndex = 0;
    uint16_t canvasOrder = 0;
    int16_t reflectionProbeIndices[2] = {};
    AABB reflectionProbeLookupBox{};
    // Light-probe coordinates: the cell (-1: not located yet), its weights and
    // the outer cells' t; or a single probe, used instead when not -1.
    float lightProbeWeights[4] = {};
    float lightProbeExtra = 0.0f;
    int32_t lightProbeTetrahedron = -1;
    int32_t lightProbeIndex = -1;
    RenderNodeMaterial* materials = nullptr;
    int32_t* subsetIndices = nullptr;
    void* customData = nullptr;
    RenderCallback renderCallback = nullptr;
    RenderCallback alternateRenderCallback = nullptr;
    BatchCallback batchCallback = nullptr;
    CleanupCallback cleanupCallback = nullptr;
    int32_t kind = 0; // bit 0: kRenderNodeMayBatch
    int32_t rendererInstanceID = 0;
    BaseRenderer* renderer = nullptr;
};

// ---- Render-node queue -----------------------------------------------------------------
// Owns a frame's nodes and the counted references they hold; released only by Clear,
// so jobs may still read nodes after the main thread moved on.
class RenderNodeQueue
{
public:
    explicit RenderNodeQueue(MemoryLabel label = kMemTempJobAlloc);
    ~RenderNodeQueue();
    RenderNodeQueue(const RenderNodeQueue&) = delete;
    RenderNodeQueue& operator=(const RenderNodeQueue&) = delete;

    // Runs each node's cleanup callback, drops its property-sheet and material
    // references and frees the nodes. Harmless when repeated.
    void Clear();

    int32_t GetNodeCount() const { return int32_t(m_Nodes.size()); }
    RenderNode& GetNode(int32_t index) { return m_Nodes[size_t(index)]; }
    const RenderNode& GetNode(int32_t index) const { return m_Nodes[size_t(index)]; }
    int32_t GetPreparedCount() const { return m_PreparedCount; }
    int32_t GetExtraCount() const { return m_ExtraCount; }

    // Room for count nodes, every one zeroed, so that a node that is never written
    // holds no callback or reference that Clear would act on.
    void ResizeZeroed(int32_t count);
    // Room for count nodes without resizing.
    void Reserve(int32_t count) { m_Nodes.reserve(size_t(count)); }
    void SetCounts(int32_t prepared, int32_t extra);
    RenderNode* GetNodeArray() { return m_Nodes.data(); }
    RenderNodePageAllocator& GetPageAllocator() { return m_Pages; }

private:
    MemoryLabel m_Label;
    dynamic_array<RenderNode> m_Nodes;
    RenderNodePageAllocator m_Pages;
    int32_t m_PreparedCount = 0;
    int32_t m_ExtraCount = 0;
};
