#pragma once

#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/Graphics/GraphicsCaps.h"
#include "Runtime/Textures/Texture2D.h"
#include "Tests/Runtime/BaseClasses/ObjectModelTestSupport.h"
#include "Tests/Support/RecordingGfxDevice.h"

#include <gtest/gtest.h>

#include <vector>

// A recording device that keeps each texture upload and read-back as a record.
class TextureTestDevice : public RecordingGfxDevice
{
public:
    struct Upload
    {
        uint32_t texture;
        size_t size;
        int32_t width, height, format, mipCount;
        uint32_t flags;
        std::vector<uint8_t> bytes;
    };
    struct Readback
    {
        int32_t x, y, width, height, destX, destY;
    };

    void UploadTexture2D(TextureID texture, int32_t dimension, const void* data, size_t size, int32_t width,
                         int32_t height, int32_t format, int32_t mipCount, uint32_t uploadFlags, int32_t usageMode,
                         int32_t colorSpace) override
    {
        RecordingGfxDevice::UploadTexture2D(texture, dimension, data, size, width, height, format, mipCount,
                                            uploadFlags, usageMode, colorSpace);
        const auto* bytes = static_cast<const uint8_t*>(data);
        uploads.push_back({texture.id, size, width, height, format, mipCount, uploadFlags,
                           std::vector<uint8_t>(bytes, bytes + size)});
    }
    bool ReadbackImage(ImageReference&, int32_t x, int32_t y, int32_t width, int32_t height, int32_t destX,
                       int32_t destY) override
    {
        readbacks.push_back({x, y, width, height, destX, destY});
        return true;
    }

    std::vector<Upload> uploads;
    std::vector<Readback> readbacks;
};

// Installs the device with conservative capabilities for a test and restores both.
class TextureTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EnsureEngineClassesRegistered();
        m_SavedCaps = GetGraphicsCapabilities().npotTextureSupport;
        m_SavedMaxSize = GetGraphicsCapabilities().maxTextureSize;
        m_SavedS3TC = GetGraphicsCapabilities().hasS3TCCompression;
        GetGraphicsCapabilities().npotTextureSupport = 2;
        m_Previous = FindGfxDevice();
        SetGfxDevice(&device);
    }
    void TearDown() override
    {
        for (Texture2D* texture : m_Textures)
            DeleteObject(texture);
        SetGfxDevice(m_Previous);
        GetGraphicsCapabilities().npotTextureSupport = m_SavedCaps;
        GetGraphicsCapabilities().maxTextureSize = m_SavedMaxSize;
        GetGraphicsCapabilities().hasS3TCCompression = m_SavedS3TC;
        Texture::SetMasterTextureLimit(0, false);
    }

    // A Texture2D, or a kind derived from it.
    Texture2D& NewTexture(int32_t classID = ClassID::Texture2D)
    {
        auto* texture =
            static_cast<Texture2D*>(Object::CreateByClassID(classID, 0, kMemBaseObject, kCreateObjectDefault));
        texture->ResetToDefaults();
        m_Textures.push_back(texture);
        return *texture;
    }

    TextureTestDevice device;

private:
    std::vector<Texture2D*> m_Textures;
    GfxDevice* m_Previous = nullptr;
    int32_t m_SavedCaps = 0;
    int32_t m_SavedMaxSize = 0;
    bool m_SavedS3TC = false;
};
