/*
 * Runs a capture session for one camera and passes its frames to the engine as textures.
 * InitCapture joins the device's input and a video output in a session; from then on the output
 * calls back with each sample, which goes through the video sampling state to become a texture
 * handle. Start and Pause only run and halt the session, while Stop takes it apart, so a new
 * InitCapture is needed after it. The controller must be owned by a shared_ptr, because the
 * callback reaches it through a weak reference.
 */
#include "Classes/Shell/Roved/CameraCapture.h"

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/iPhone/CameraFrames.h"
#include "Runtime/iPhone/PlatformUtilities.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr int32_t kCaptureKindCamera = 1;
constexpr int32_t kAuthorizationRefused = 2;

struct PresetWidth
{
    const char* preset;
    int32_t width;
};
const PresetWidth kPresets[] = {
    {AVCaptureSessionPreset352x288, 352},
    {AVCaptureSessionPreset640x480, 640},
    {AVCaptureSessionPreset1280x720, 1280},
    {AVCaptureSessionPreset1920x1080, 1920},
};
} // namespace

CameraCaptureController::~CameraCaptureController()
{
    Stop();
}

bool CameraCaptureController::InitCapture(const AVCaptureDeviceRef& device, uint64_t width, uint64_t height,
                                          float framesPerSecond)
{
    // Only a refusal ends the attempt here; any other status goes on to open the device.
    if (GetCaptureAuthorizationStatus(kCaptureKindCamera) == kAuthorizationRefused)
        return false;
    m_CaptureDevice = device;
    m_CaptureInput = AVCaptureDeviceInput::DeviceInputWithDevice(device, nullptr);
    m_CaptureOutput = std::make_shared<AVCaptureVideoDataOutput>();
    if (!m_CaptureInput || !m_CaptureOutput)
    {
        m_CaptureDevice.reset();
        m_CaptureOutput.reset();
        return false;
    }
    m_CaptureOutput->SetAlwaysDiscardsLateVideoFrames(true);
    // The device's frame durations may be changed only under its configuration lock. If the lock
    // is not granted, the capture goes on with the rate the device already has.
    if (device->LockForConfiguration(nullptr))
    {
        if (std::optional<AVFrameRateRange> range = PickFrameRateRange(framesPerSecond))
        {
            // The limits are those of the whole range, not the requested rate: asking for 24 in a
            // range of 2 to 30 still allows the full 2 to 30.
            device->SetActiveMinFrameDuration(range->MinFrameDuration());
            device->SetActiveMaxFrameDuration(range->MaxFrameDuration());
        }
        else
            m_CaptureOutput->SetMinFrameDuration(CMTimeMake(1, int32_t(framesPerSecond)));
        device->UnlockForConfiguration();
    }
    // The controller owns the output and the output keeps this callback, so a strong reference
    // here would be a cycle and the destructor would never run.
    m_CaptureOutput->SetSampleBufferDelegate(
        [weak = weak_from_this()](const CMSampleBufferRef& sample)
        {
            if (auto self = weak.lock())
                self->CaptureOutput(sample);
        });
    // NewCacheTexture reads the pixels as BGRA, so the output must deliver them in that order.
    m_CaptureOutput->SetVideoPixelFormat(kCVPixelFormatType_32BGRA);
    m_CaptureSession = AVCaptureSession::Create();
    m_CaptureSession->AddInput(m_CaptureInput);
    m_CaptureSession->AddOutput(m_CaptureOutput);
    // The preset is picked last because PickPresetFromWidth asks the session, and what a session
    // can use depends on the input attached to it.
    m_CaptureSession->SetSessionPreset(PickPresetFromWidth(int32_t(width), int32_t(height)));
    VideoSamplingInit(m_CMVideoSampling);
    m_Width = m_Height = 0;
    return true;
}

std::string CameraCaptureController::PickPresetFromWidth(int32_t width, int32_t /*height*/)
{
    const char* best = nullptr;
    // Far enough from real widths that the first usable preset replaces it. For a width of 1000
    // the distances are 648, 360, 280 and 920, so 1280x720 wins; for 960 both 640 and 1280 are 320
    // away and the earlier 640 stays.
    int32_t bestWidth = -10000;
    for (const PresetWidth& preset : kPresets)
    {
        if (std::abs(width - preset.width) < std::abs(width - bestWidth) && m_CaptureSession &&
            m_CaptureSession->CanSetSessionPreset(preset.preset))
        {
            best = preset.preset;
            bestWidth = preset.width;
        }
    }
    if (best == nullptr)
    {
        ReportCheck(kLogModeError, 0, __FILE__, __LINE__, "Cannot pick capture preset");
        return AVCaptureSessionPresetHigh;
    }
    return best;
}

std::optional<AVFrameRateRange> CameraCaptureController::PickFrameRateRange(float rate)
{
    const AVCaptureDeviceFormat* format = m_CaptureDevice ? m_CaptureDevice->ActiveFormat() : nullptr;
    if (format == nullptr)
        return std::nullopt;
    const AVFrameRateRange* best = nullptr;
    double bestDistance = 0;
    for (const AVFrameRateRange& range : format->videoSupportedFrameRateRanges)
    {
        // The distance is 0 inside a range and otherwise runs to its nearer end. With ranges 2 to
        // 30 and 60 to 60, a rate of 50 is 20 and 10 away, so the second is taken.
        const double distance = std::fabs(rate - std::clamp(double(rate), range.minFrameRate, range.maxFrameRate));
        if (best == nullptr || distance < bestDistance)
        {
            best = &range;
            bestDistance = distance;
        }
    }
    // Reached when the format lists no ranges; the caller then sets a minimum duration on the
    // output instead.
    if (best == nullptr)
    {
        ReportCheck(kLogModeError, 0, __FILE__, __LINE__, "Cannot pick frame rate range");
        return format->videoSupportedFrameRateRanges.empty()
                   ? std::nullopt
                   : std::optional<AVFrameRateRange>(format->videoSupportedFrameRateRanges.front());
    }
    return *best;
}

void CameraCaptureController::CaptureOutput(const CMSampleBufferRef& sample)
{
    size_t width = 0, height = 0;
    // A sample without a usable image still reaches the engine, with handle 0.
    const uintptr_t texture = VideoSamplingSample(m_CMVideoSampling, sample, width, height);
    m_Width = width;
    m_Height = height;
    HandCameraFrameToEngine(texture, m_UserData);
}

void CameraCaptureController::Start()
{
    if (m_CaptureSession)
        m_CaptureSession->StartRunning();
}

void CameraCaptureController::Pause()
{
    if (m_CaptureSession)
        m_CaptureSession->StopRunning();
}

void CameraCaptureController::Stop()
{
    // The destructor calls this too, so it must cope with a capture that never began or was
    // already stopped.
    if (m_CaptureSession)
    {
        m_CaptureSession->StopRunning();
        m_CaptureSession->RemoveInput(m_CaptureInput.get());
        m_CaptureSession->RemoveOutput(m_CaptureOutput.get());
    }
    m_CaptureDevice.reset();
    m_CaptureInput.reset();
    m_CaptureOutput.reset();
    m_CaptureSession.reset();
    VideoSamplingRelease(m_CMVideoSampling);
}
