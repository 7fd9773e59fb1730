#pragma once

#include "Runtime/Textures/LayeredTexture.h"

#include <cstdint>

// A volume texture of an uncompressed format: the levels one after the other,
// each level's slices one after the other, in one block owned by the object
// (with one spare pixel at its end).
class Texture3D : public LayeredTexture
{
    ROVED_DECLARE_OBJECT_CLASS(Texture3D, LayeredTexture, ClassID::Texture3D)
    ROVED_DECLARE_TRANSFER()
public:
    Texture3D(MemoryLabel label, ObjectCreationMode mode) : LayeredTexture(label, mode) {}

    int32_t GetDimension() const override { return kTexDim3D; }

    bool InitTexture(int32_t width, int32_t height, int32_t depth, int32_t format, bool mipChain);
    void UploadTexture(bool force) override;
    void RebuildMipMap() override;

    static constexpr int32_t kMaxEdge = 2048;
};
