#pragma once

#include <cstdint>

// Stands for the platform's reduced-resolution render surface so that it can be
// drawn like a texture. Never loaded from data: the platform layer sets its
// texture ID and its surface's size.
class LowerResBlitTexture
{
public:
    // Two-dimensional.
    static constexpr int32_t kDimension = 2;

    int32_t GetTextureID() const { return m_TextureID; }
    void SetTextureID(int32_t textureID) { m_TextureID = textureID; }
    void SetSize(int32_t width, int32_t height)
    {
        m_Width = width;
        m_Height = height;
    }
    int32_t GetDataWidth() const { return m_Width; }
    int32_t GetDataHeight() const { return m_Height; }
    int32_t GetDimension() const { return kDimension; }

private:
    int32_t m_TextureID = 0;
    int32_t m_Width = 0;
    int32_t m_Height = 0;
};
