#pragma once

#include "Runtime/Textures/LayeredTexture.h"

#include <cstdint>

// An array of equally sized 2D slices sampled as one device texture. Its pixels
// are one block owned by the object: the slices one after the other, each with
// its mip chain.
class Texture2DArray : public LayeredTexture
{
    ROVED_DECLARE_OBJECT_CLASS(Texture2DArray, LayeredTexture, ClassID::Texture2DArray)
    ROVED_DECLARE_TRANSFER()
public:
    Texture2DArray(MemoryLabel label, ObjectCreationMode mode) : LayeredTexture(label, mode) {}

    int32_t GetDimension() const override { return kTexDim2DArray; }

    bool InitTexture(int32_t width, int32_t height, int32_t depth, int32_t format, bool mipChain);
    void UploadTexture(bool force) override;
    void RebuildMipMap() override;

    uint32_t GetSliceSize() const { return m_SliceSize; }

private:
    uint32_t m_SliceSize = 0;
};
