#pragma once

// Drawing of sprite render nodes: one at a time into a chunk of the device's
// dynamic geometry, or a run of them batched into shared chunks by jobs that
// bake each sprite's world matrix into its vertices.

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Meshes/Sprite.h"

#include <cstdint>

class RenderNodeQueue;

// The vertex layout a pass gets: position, [normal], colour, uv, [tangent].
struct SpriteVertexFormat
{
    uint32_t channelMask = 0;
    uint32_t stride = 0;
    VertexDeclaration* declaration = nullptr;
};
// The layout for the channels a pass reads (ChannelAssigns::sourceMask).
SpriteVertexFormat GetSpriteVertexFormat(uint32_t passSourceMask);

// Writes count sprite vertices transformed by the matrix in the mask's layout:
// the normal is minus the matrix's z axis, the tangent its x axis with w -1.
void WriteSpriteVertices(uint8_t* destination, const Matrix4x4f& matrix, const SpriteVertex* vertices, size_t count,
                         uint32_t packedColor, uint32_t channelMask);

// Appends a sprite's vertices, transformed by the matrix, in the mask's layout
// (stride 24, 36 or 52 bytes) and its indices plus the vertex base to batch
// buffers, moving both write positions on; answers the next vertex base.
uint32_t AppendSpriteGeometry(uint8_t*& vertices, uint16_t*& indices, const Matrix4x4f& matrix,
                              const SharedSpriteRenderData& mesh, uint32_t packedColor, uint32_t channelMask,
                              uint32_t stride, uint32_t vertexBase);

// Limits of one batched draw.
inline constexpr uint32_t kSpriteBatchMaxVertices = 0x7FFF;
inline constexpr int32_t kSpriteBatchJobEntries = 64;
inline constexpr int32_t kSpriteBatchMaxJobs = 128;

// Render-node callbacks; passState is the ChannelAssigns of the pass drawn.
void DrawSpriteNode(RenderNodeQueue& queue, int32_t nodeIndex, void* passState, int32_t subsetIndex);
void DrawSpriteBatch(RenderNodeQueue& queue, const int32_t* nodeIndices, int32_t count, void* passState,
                     bool dynamicBatching);
