#pragma once

#include <cstdint>

// The bone matrices of one skinned renderer's pose, kept where a device's GPU
// skinning reads them. Devices derive their own; a device without GPU skinning
// makes none and the engine skins on the CPU.
class GPUSkinPoseBuffer
{
public:
    virtual int32_t GetBoneCapacity() const = 0;
    virtual ~GPUSkinPoseBuffer() = default;
};
