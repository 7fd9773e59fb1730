#pragma once

#include "Runtime/GfxDevice/GfxDeviceTypes.h"

#include <cstdint>
#include <vector>

// What one compute kernel reads and writes for its next dispatch, as parallel
// arrays. Counter descriptions pack a counter binding (low 32 bits) and its byte
// offset (high 32 bits); -1 in either means no counter. A write target with a
// negative binding is a texture image whose unit is the binding without bit 31.
struct ComputeKernelResources
{
    int32_t textureCount = 0;
    const TextureID* textures = nullptr;
    const int32_t* textureUnits = nullptr;
    const int32_t* samplerKinds = nullptr;

    int32_t bufferCount = 0;
    const ComputeBufferID* buffers = nullptr;
    const int32_t* bufferBindings = nullptr;
    const uint64_t* bufferCounters = nullptr;

    int32_t writeTargetCount = 0;
    const TextureID* writeTextures = nullptr;
    const ComputeBufferID* writeBuffers = nullptr;
    const int32_t* writeBindings = nullptr;
    const uint64_t* writeCounters = nullptr;
};

// A uniform of a compute program: where reflection found it and what it holds.
// SetComputeUniform takes one to set its value.
struct ComputeUniformParam
{
    int32_t nameID = 0;
    int32_t valueType = 0; // 0 float, 1 int, otherwise unsigned
    int32_t location = -1; // a block member's byte offset
    int32_t arraySize = 1;
    int32_t rows = 1;
    int32_t columns = 1;
};

// What a compute kernel binds, as reflecting its program finds it: the uniform
// blocks with the binding each is read from, the sampled textures with a sampler
// entry each, the storage buffers with their counters, the write targets (images
// by unit, or storage buffers the kernel writes) and the work-group size.
struct ComputeKernelDescription
{
    struct ConstantBufferUse
    {
        int32_t nameID = -1;
        int32_t binding = 0;
    };
    struct TextureUse
    {
        int32_t nameID = -1;
        int32_t unit = 0;
    };
    struct SamplerUse
    {
        int32_t kind = 4; // no inline sampler
        int32_t unit = 0;
    };
    // A storage buffer or a write target; `binding` is an image's unit.
    struct ResourceUse
    {
        int32_t nameID = -1;
        int32_t binding = 0;
        int32_t counterBinding = -1;
        int32_t counterOffset = -1;
    };

    std::vector<ConstantBufferUse> constantBuffers;
    std::vector<TextureUse> textures;
    std::vector<SamplerUse> samplers; // one per texture
    std::vector<ResourceUse> buffers;
    std::vector<ResourceUse> writeTargets;
    int32_t workGroupSize[3] = {0, 0, 0};
};

// A uniform block's layout: its size and its members (each at its byte offset).
struct ComputeConstantBufferLayout
{
    int32_t nameID = -1;
    int32_t dataSize = 0;
    std::vector<ComputeUniformParam> members;
};

// The loose uniforms of a compute program.
struct ComputeProgramResources
{
    std::vector<ComputeUniformParam> uniforms;
};
