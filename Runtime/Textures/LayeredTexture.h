#pragma once

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Serialize/SerializeTraits.h"
#include "Runtime/Textures/Texture.h"
#include "Runtime/Textures/TextureSizes.h"

#include <cstdint>

// What the textures of several layers share (the 2D array's slices, the volume's
// depth): the layers' pixels are one block owned by the object, with a width,
// height, layer count and uncompressed-or-not format, uploaded whole. The classes
// lay the block out and store it their own way; the lifetime, the device copy and
// the adoption of a block read or made are here.
class LayeredTexture : public Texture
{
public:
    LayeredTexture(MemoryLabel label, ObjectCreationMode mode) : Texture(label, mode) {}
    ~LayeredTexture() override;

    // ---- Object ----
    void CleanupBeforeDelete() override;
    void AwakeAfterLoad(int32_t awakeMode) override;
    void ResetToDefaults() override;
    int GetMemorySize() const override { return static_cast<int>(m_DataSize); }

    // ---- Texture ----
    int32_t GetDataWidth() const override { return m_Width; }
    int32_t GetDataHeight() const override { return m_Height; }
    int32_t GetImageCount() const override { return m_Depth; }
    void UnloadFromGfxDevice(bool force) override;
    void UploadToGfxDevice() override;
    // Blits the first layer's top level.
    bool ExtractImage(const ImageReference& destination, int32_t blitMode, bool chooseMip, int32_t image) override;

    // Sends the block to the device (again when forced).
    virtual void UploadTexture(bool force) = 0;
    virtual void RebuildMipMap() = 0;
    void Apply(bool updateMipmaps);

    int32_t GetDepth() const { return m_Depth; }
    int32_t GetFormat() const { return m_Format; }
    uint8_t* GetPixels() { return m_Pixels; }
    const uint8_t* GetPixels() const { return m_Pixels; }
    uint32_t GetDataSize() const { return m_DataSize; }
    bool IsUploaded() const { return m_Uploaded; }
    void SetIsReadable(bool readable) { m_IsReadable = readable; }

protected:
    // A positive power of two: the edges a layered texture may have.
    static bool IsPowerOfTwoEdge(int32_t value);
    // A block of the size (null when memory runs out; a texture can live without).
    static uint8_t* AllocatePixelBlock(uint64_t size);
    void FreePixels();
    void DeleteGpuTexture();
    // Replaces the block and the description by a new block of `dataSize` bytes.
    void AdoptPixels(uint8_t* pixels, uint32_t dataSize, int32_t width, int32_t height, int32_t depth, int32_t format,
                     int32_t mipCount);
    // The stored block, after the description: written as it is. Read, it replaces
    // the texture's block and device copy when its size is exactly the one the
    // description read before it needs (`expectedSize()`, called only when reading,
    // gives 0 for a description that is not valid); the block is allocated with
    // `spareBytes` after it. Otherwise the block is skipped and the texture left
    // empty with an error. True when the block was written or taken.
    template <class TransferFunction, class ExpectedSize>
    bool TransferPixelBlock(TransferFunction& transfer, ExpectedSize expectedSize, uint64_t spareBytes);

    int32_t m_Width = 0;
    int32_t m_Height = 0;
    int32_t m_Depth = 0;
    int32_t m_Format = 5;
    uint8_t* m_Pixels = nullptr;
    uint32_t m_DataSize = 0;
    bool m_Uploaded = false;
    bool m_IsReadable = true;

private:
    void UpdateTexelSize();
};

template <class TransferFunction, class ExpectedSize>
bool LayeredTexture::TransferPixelBlock(TransferFunction& transfer, ExpectedSize expectedSize, uint64_t spareBytes)
{
    int32_t dataSize = static_cast<int32_t>(m_DataSize);
    transfer.TransferTypelessDataSize(dataSize, "image data", kFieldHiddenFlag);
    if constexpr (!TransferFunction::kIsReading)
    {
        transfer.TransferTypelessDataBytes(dataSize, m_Pixels);
        return true;
    }
    FreePixels();
    DeleteGpuTexture();
    // Uploads and mip rebuilds walk every layer and level the description names:
    // a block of any other size would be read past its end.
    const uint64_t expected = expectedSize();
    const bool consistent =
        dataSize == 0 || (expected < kMaxPlainTextureBytes && static_cast<uint64_t>(dataSize) == expected);
    uint8_t* pixels = nullptr;
    if (consistent && dataSize > 0)
        pixels = AllocatePixelBlock(static_cast<uint64_t>(dataSize) + spareBytes);
    const bool taken = consistent && (dataSize == 0 || pixels != nullptr);
    if (taken)
    {
        transfer.TransferTypelessDataBytes(dataSize, pixels);
        m_Pixels = pixels;
        m_DataSize = static_cast<uint32_t>(dataSize);
    }
    else
    {
        ErrorString(Format("%s '%s' has pixel data that does not match its size and format; it is not loaded",
                           GetClassNameOfObject(this), GetName()),
                    GetInstanceID());
        transfer.TransferTypelessDataBytes(dataSize > 0 ? dataSize : 0, nullptr);
        m_Width = m_Height = m_Depth = 0;
        m_MipCount = 1;
        m_DataSize = 0;
    }
    UpdateTexelSize();
    return taken;
}
