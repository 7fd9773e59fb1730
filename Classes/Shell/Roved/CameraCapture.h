#pragma once

#include "Classes/Shell/Roved/CVTextureCache.h"
#include "External/AVFoundation/AVCapture.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

// Captures one camera's frames, turns each into a texture and hands it to the
// engine with the engine's record for this capture. Frames arrive on the main
// run loop. Nothing in the engine starts a capture yet; tools and tests do.
class CameraCaptureController : public std::enable_shared_from_this<CameraCaptureController>
{
public:
    static std::shared_ptr<CameraCaptureController> Create()
    {
        return std::shared_ptr<CameraCaptureController>(new CameraCaptureController());
    }
    ~CameraCaptureController();

    // False, making nothing, when the app may not use the camera or the device
    // gives no input; the preset nearest the width and the frame-rate range
    // nearest the rate are chosen.
    bool InitCapture(const AVCaptureDeviceRef& device, uint64_t width, uint64_t height, float framesPerSecond);
    void Start();
    void Pause();
    void Stop();

    // The preset whose width is nearest (the first of equals) among those the
    // session can use; the height is not used.
    std::string PickPresetFromWidth(int32_t width, int32_t height);
    // The range the rate is nearest to (the first of equals); none without an active format.
    std::optional<AVFrameRateRange> PickFrameRateRange(float rate);

    void SetUserData(void* userData) { m_UserData = userData; }
    const AVCaptureDeviceRef& CaptureDevice() const { return m_CaptureDevice; }
    const std::shared_ptr<AVCaptureSession>& CaptureSession() const { return m_CaptureSession; }
    const std::shared_ptr<AVCaptureDeviceInput>& CaptureInput() const { return m_CaptureInput; }
    const std::shared_ptr<AVCaptureVideoDataOutput>& CaptureOutput() const { return m_CaptureOutput; }
    // Size of the last frame, 0 before the first.
    uint64_t Width() const { return m_Width; }
    uint64_t Height() const { return m_Height; }

private:
    CameraCaptureController() = default;
    void CaptureOutput(const CMSampleBufferRef& sample);

    AVCaptureDeviceRef m_CaptureDevice;
    std::shared_ptr<AVCaptureSession> m_CaptureSession;
    std::shared_ptr<AVCaptureDeviceInput> m_CaptureInput;
    std::shared_ptr<AVCaptureVideoDataOutput> m_CaptureOutput;
    CMVideoSampling m_CMVideoSampling;
    void* m_UserData = nullptr;
    uint64_t m_Width = 0;
    uint64_t m_Height = 0;
};
