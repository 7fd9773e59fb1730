#include "Runtime/iPhone/CameraCapture.h"
#include "Tests/Support/RecordingGfxDevice.h"

#include <gtest/gtest.h>

namespace
{
class NativeTextureDevice final : public RecordingGfxDevice
{
public:
    void RegisterNativeTexture(TextureID texture, void* nativeTexture, int32_t dimension) override
    {
        registered = texture;
        native = nativeTexture;
        registeredDimension = dimension;
    }
    TextureID registered;
    void* native = nullptr;
    int32_t registeredDimension = 0;
};
} // namespace

TEST(CameraCapture, AFrameIsKeptMarkedNewAndBoundToTheRecordsTextureIn2D)
{
    NativeTextureDevice device;
    GfxDevice* previous = FindGfxDevice();
    SetGfxDevice(&device);
    int frame = 0;
    CameraCaptureRecord record;
    record.textureID = TextureID{42};
    CameraFrameCaptured(&frame, &record);
    SetGfxDevice(previous);
    EXPECT_EQ(&frame, record.nativeTexture);
    EXPECT_EQ(1u, record.newFrame);
    EXPECT_EQ(42u, device.registered.id);
    EXPECT_EQ(&frame, device.native);
    EXPECT_EQ(2, device.registeredDimension);
}
