#pragma once

#include "Runtime/Animation/vuzezuz/blob/RelativePointer.h"
#include "Runtime/Animation/vuzezuz/clip/ClipConstant.h"
#include "Runtime/Animation/vuzezuz/memory/Allocator.h"
#include "Runtime/Animation/vuzezuz/values/ValueArrays.h"

#include <cstdint>

// Blend trees: inner nodes split their weight among their children by one or two
// controller parameters, leaves are clips. An evaluation turns the parameter
// values into a list of weighted clips and one blended duration.
namespace vuzezuz
{
// Stored as a plain word in the node data; the names read qualified (BlendKind::Axis1D).
enum BlendKind : uint32_t
{
    Axis1D = 0,
    SimpleDirectional = 1,
    FreeformDirectional = 2,
    FreeformXY = 3,
    DirectWeights = 4,
};

constexpr uint32_t kBlendInnerNode = 0xFFFFFFFFu;
constexpr uint32_t kBlendNoParameter = 0xFFFFFFFFu;

struct float2
{
    float x = 0.0f, y = 0.0f;
};

struct LinearBlendData
{
    BlobArray<float> thresholds; // one per child, ascending
};

struct TwoAxisBlendData
{
    BlobArray<float2> positions;
    BlobArray<float> magnitudes;
    BlobArray<float2> pairVectors; // pair (i, j) at i + j n
    BlobArray<float> pairScales;
    BlobArray<BlobArray<uint32_t>> neighbours;
};

struct DirectBlendData
{
    BlobArray<uint32_t> parameterIds; // per child, kBlendNoParameter = none
    uint8_t normalize = 0;
};

struct BlendNodeData
{
    uint32_t kind = BlendKind::Axis1D;
    uint32_t firstParameterId = 0;
    uint32_t secondParameterId = 0;
    BlobArray<uint32_t> children;
    RelativePointer<LinearBlendData> linear;
    RelativePointer<TwoAxisBlendData> twoAxis;
    RelativePointer<DirectBlendData> direct;
    uint32_t clipIndex = kBlendInnerNode;
    float durationFactor = 0.0f; // 1 / the child's speed; 0 = speed 1
    float cycleOffset = 0.0f;
    uint8_t mirror = 0;
};

// Node 0 is the root; every node comes after its parent.
struct BlendTreeData
{
    uint32_t nodeCount = 0;
    RelativePointerArray<BlendNodeData> nodes;
};

struct BlendTreeSources
{
    const ParameterTable* table = nullptr;
    const ParameterValueArray* values = nullptr;
};

struct BlendLeafRecord
{
    float weight = 0.0f;
    int32_t clipIndex = 0; // -1: the record holds no clip (and ends the list)
    float timeScale = 1.0f;
    uint8_t mirror = 0;
    float cycleOffset = 0.0f;
    int32_t leafOrdinal = 0;
};

struct BlendTreeResult
{
    BlendLeafRecord* records = nullptr;
    uint32_t recordCount = 0;
    float duration = 0.0f;
};

struct BlendTreeScratch
{
    float* nodeWeights = nullptr;
    float* childWeights = nullptr;
    float* spare = nullptr;
    float2* offsets = nullptr;
    uint32_t size = 0;
};

// The clips of a controller as the tree's clip indices address them; an entry
// may be null (no clip, or a clip without curves).
struct BlendClipList
{
    const ClipConstant* const* clips = nullptr;
    uint32_t count = 0;
};

void EvaluateBlendTree(const BlendTreeData& tree, const BlendTreeSources& sources, BlendTreeResult& result,
                       BlendTreeScratch& scratch, const BlendClipList& clips);

void ComputeBlendNodeWeights(const BlendNodeData& node, BlendTreeScratch& scratch, float* weights, float x, float y);
void ComputeLinearBlendWeights(const LinearBlendData& data, float* weights, float x);
float ComputeLinearChildWeight(const float* thresholds, uint32_t count, uint32_t child, float x);
void ComputeSimpleDirectionalWeights(const TwoAxisBlendData& data, float* weights, float x, float y);
void ComputeFreeformDirectionalWeights(const TwoAxisBlendData& data, float* weights, float2* offsets, float x, float y);
float ComputePolarPairWeight(const TwoAxisBlendData& data, const float2* offsets, uint32_t i, uint32_t j,
                             const float2& input);
void ComputeFreeformXYWeights(const TwoAxisBlendData& data, float* weights, float2* offsets, float x, float y);

BlendTreeSources* CreateBlendTreeSources(memory::Allocator& allocator);
void DestroyBlendTreeSources(BlendTreeSources* sources, memory::Allocator& allocator);
BlendTreeResult* CreateBlendTreeResult(uint32_t recordCount, memory::Allocator& allocator);
void DestroyBlendTreeResult(BlendTreeResult* result, memory::Allocator& allocator);
BlendTreeScratch* CreateBlendTreeScratch(uint32_t size, memory::Allocator& allocator);
void DestroyBlendTreeScratch(BlendTreeScratch* scratch, memory::Allocator& allocator);

// ---- Building trees from separate allocations ----
BlendTreeData* CreateBlendTreeData(uint32_t nodeCount, memory::Allocator& allocator);
// A node with childCount children (indices to fill) and, by kind, its linear,
// two-axis or direct data sized for them; a leaf for childCount 0.
BlendNodeData* CreateBlendNodeData(uint32_t kind, uint32_t childCount, memory::Allocator& allocator);
void AllocateNeighbourList(BlobArray<uint32_t>& list, uint32_t count, memory::Allocator& allocator);
void DestroyBlendNodeData(BlendNodeData* node, memory::Allocator& allocator);
void DestroyBlendTreeData(BlendTreeData* tree, memory::Allocator& allocator);
// The clip leaves of a tree and the largest scratch it needs.
uint32_t CountBlendTreeLeaves(const BlendTreeData& tree);
uint32_t BlendTreeScratchSize(const BlendTreeData& tree);
} // namespace vuzezuz
