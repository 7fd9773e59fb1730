#pragma once

#include "Runtime/GfxDevice/AsyncUploadManager.h"
#include "Runtime/Math/ColorRGBAf.h"
#include "Runtime/Serialize/SerializeTraits.h"
#include "Runtime/Textures/Texture.h"
#include "Runtime/Utilities/DynamicArray.h"
#include "Runtime/Utilities/Math/Color.h"

#include <cstdint>

class SharedTextureData;
struct JobGroupFence;

// Creation options of Texture2D::InitTexture.
enum TextureCreationOptions : int32_t
{
    kTextureCreateMipmaps = 1,
    kTextureCreateDeviceFlag = 2, // forwarded to the device as upload flag 4
    kTextureCreateNoFill = 4,
    kTextureCreateKeepDeviceTextures = 8,
    kTextureCreateNoStorage = 16, // an external device texture
};

// A 2D texture with a CPU copy of its pixels, uploaded to the device.
class Texture2D : public Texture
{
    ROVED_DECLARE_OBJECT_CLASS(Texture2D, Texture, ClassID::Texture2D)
    ROVED_DECLARE_TRANSFER()
public:
    Texture2D(MemoryLabel label, ObjectCreationMode mode);
    ~Texture2D() override;

    // ---- Object ----
    void CleanupBeforeDelete() override;
    void AwakeAfterLoad(int32_t awakeMode) override;
    void PrepareAfterRead() override;
    void ResetToDefaults() override;

    // ---- Texture ----
    void ApplySettings() override;
    TextureID GetAlternateTextureID() const override;
    int32_t GetGPUWidth() const override { return m_GPUWidth; }
    int32_t GetGPUHeight() const override { return m_GPUHeight; }
    bool HasAlternateTexture() const override { return m_AlternateUploaded; }
    bool CanUseNPOTSize() const override;
    int32_t GetDataWidth() const override { return m_Width; }
    int32_t GetDataHeight() const override { return m_Height; }
    int32_t GetImageCount() const override;
    int32_t GetDimension() const override { return m_TextureDimension; }
    void UnloadFromGfxDevice(bool force) override;
    void UploadToGfxDevice() override;
    bool ExtractImage(const ImageReference& destination, int32_t blitMode, bool chooseMip, int32_t image) override;

    // ---- Storage and uploads ----
    virtual bool InitTexture(int32_t width, int32_t height, int32_t format, int32_t options, int32_t imageCount,
                             int32_t mipCount, void* nativeTexture = nullptr);
    virtual void UploadTexture(bool force);
    void RebuildMipsAndUpload();
    void UploadWithoutMips() { UploadTexture(false); }
    void RebuildMipMap();
    void DeleteGpuTextures();
    // Makes the pixel storage private before a write.
    void UnshareTextureData();
    bool GetWriteImageReference(ImageReference& image, int32_t imageIndex, int32_t mip);

    int32_t GetTextureFormat() const { return m_TextureFormat; }
    // The data's format, else the stored one (-1 reads as ARGB32).
    int32_t GetEffectiveFormat() const;
    int32_t GetCreationOptions() const { return m_CreationOptions; }
    bool IsReadable() const { return m_IsReadable; }
    void SetIsReadable(bool readable) { m_IsReadable = readable; }
    // Whether the pixels' source let scripts read them back (a download without the
    // site's permission does not).
    bool GetReadAllowed() const { return m_ReadAllowed; }
    void SetReadAllowed(bool allowed) { m_ReadAllowed = allowed; }
    bool IsUploaded() const { return m_Uploaded; }
    const SharedTextureData* GetTextureData() const { return m_TexData; }
    const StreamingInfo& GetStreamData() const { return m_StreamData; }
    void SetStreamData(const StreamingInfo& data) { m_StreamData = data; }

    // ---- Streamed uploads ----
    // The asynchronous request of a streamed texture's pixels, queued when the
    // object was read (null when none is pending) and its completion ticket.
    AsyncUploadManager::Request* GetPendingUpload(uint32_t& ticket) const override
    {
        ticket = m_PendingUploadTicket;
        return m_PendingUpload;
    }
    // Sizes, conversion and the alternate texture of the request, from the data.
    virtual void FillUploadDescriptor(AsyncUploadManager::Request& request);
    // The buffer the wait for a streamed texture gives the uploader (the quality
    // level's "asyncUploadBufferSize", in MB).
    static void SetAsyncUploadBufferSize(int32_t megabytes);

    // ---- Pixel access ----
    bool CheckReadable();
    bool GetPixels(int32_t x, int32_t y, int32_t width, int32_t height, int32_t mip, ColorRGBA8* colors,
                   int32_t image = 0);
    void SetPixels(int32_t x, int32_t y, int32_t width, int32_t height, size_t colorCount, const ColorRGBAf* colors,
                   int32_t mip, int32_t image = 0);
    ColorRGBAf GetPixelBilinear(int32_t image, float u, float v);
    bool GetPixels32(int32_t mip, ColorRGBA8* colors, size_t capacity);
    void SetPixels32(int32_t mip, const ColorRGBA8* colors, size_t count);
    void ReadPixels(int32_t image, int32_t x, int32_t y, int32_t width, int32_t height, int32_t destX, int32_t destY,
                    bool flip, bool recalculateMipMaps);
    bool EncodeTo(dynamic_array<uint8_t>& output, int32_t kind, int32_t quality);
    bool EncodeToPNG(dynamic_array<uint8_t>& output) { return EncodeTo(output, 0, 75); }
    void Apply(bool updateMipmaps, bool makeNoLongerReadable);
    void MarkReleasedByScript() { m_ReleasedByScript = true; }

protected:
    // The cube kind shares the storage and upload state.
    void ReinitializeStorage(int32_t width, int32_t height, int32_t format, uint32_t imageSize, int32_t options,
                             int32_t imageCount, int32_t mipCount);
    void PrepareUploadData(SharedTextureData*& main, SharedTextureData*& alternate);
    SharedTextureData* MakeConvertedCopy(int32_t format, bool keepCompressed, bool filtered);
    void ReleaseTextureData();
    bool IsStreamed() const { return !m_StreamData.path.empty(); }
    void QueueStreamedUpload();
    void WaitForStreamedUpload();

    int32_t m_TextureDimension = 0;
    int32_t m_Width = 0;
    int32_t m_Height = 0;
    int32_t m_TextureFormat = -1;
    int32_t m_GPUWidth = 0;
    int32_t m_GPUHeight = 0;
    int32_t m_CreationOptions = 0;
    bool m_IsPowerOfTwo = true;
    bool m_Uploaded = false;
    bool m_AlternateUploaded = false;
    bool m_IsReadable = true;
    bool m_ReadAllowed = true;
    bool m_ReleasedByScript = false;
    TextureID m_AlternateTexID;
    StreamingInfo m_StreamData;
    SharedTextureData* m_TexData = nullptr;
    AsyncUploadManager::Request* m_PendingUpload = nullptr;
    uint32_t m_PendingUploadTicket = 0;
};

// ---- Loading image bytes ----
// Decodes PNG or JPEG bytes into the texture (undecodable bytes give the 8×8
// placeholder); false only when the texture cannot be initialised.
bool LoadImageIntoTexture(Texture2D& texture, const void* data, size_t size, bool compress, bool markNonReadable);
// The same, then uploads.
bool LoadImageData(Texture2D& texture, const void* data, size_t size, bool compress, bool markNonReadable);
// A new texture holding the decoded bytes (the placeholder when they do not
// decode); null when it cannot be initialised. It is neither registered nor
// uploaded yet: ScheduleTextureFromImageBytes does both.
Texture2D* CreateTextureFromImageBytes(const void* data, size_t size, bool markNonReadable);
// Decodes on the calling thread (any thread), then queues the main-thread job that
// gives the texture its instance ID, uploads it and awakes it. The texture is
// null when it cannot be made; waiting for the fence on the main thread runs the job.
JobGroupFence ScheduleTextureFromImageBytes(const void* data, size_t size, bool markNonReadable, Texture2D*& texture);

// ---- Streamed uploads ----
// Gives the upload manager the conversion of a streamed texture's bytes into the
// images its request asks for (once, with the texture classes).
void InstallStreamedImageConversion();
