#pragma once

#include "Runtime/GfxDevice/GfxDeviceTypes.h"

#include <cstdint>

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
