#pragma once

#include "External/AVFoundation/AVAsset.h"
#include "External/AVFoundation/CoreMedia.h"
#include "External/Foundation/NSError.h"

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// Camera capture: devices (the machine's V4L2 cameras through libv4l2, and a
// test-pattern camera that tests and demos switch on), their formats with
// frame-rate ranges, and a session that streams a device's frames as BGRA
// sample buffers to a video data output, delivered on the main run loop.

extern const char* const AVCaptureSessionPreset352x288;
extern const char* const AVCaptureSessionPreset640x480;
extern const char* const AVCaptureSessionPreset1280x720;
extern const char* const AVCaptureSessionPreset1920x1080;
extern const char* const AVCaptureSessionPresetHigh;
// The frame size of a preset; false for an unknown one ("High" is the device's largest).
bool AVCaptureSessionPresetSize(const std::string& preset, int32_t& width, int32_t& height);

enum AVAuthorizationStatus : int32_t
{
    AVAuthorizationStatusNotDetermined = 0,
    AVAuthorizationStatusRestricted = 1,
    AVAuthorizationStatusDenied = 2,
    AVAuthorizationStatusAuthorized = 3,
};

struct AVFrameRateRange
{
    double minFrameRate = 0;
    double maxFrameRate = 0;
    // 1 / maximum rate and 1 / minimum rate.
    CMTime MinFrameDuration() const;
    CMTime MaxFrameDuration() const;
};

struct AVCaptureDeviceFormat
{
    int32_t width = 0;
    int32_t height = 0;
    std::vector<AVFrameRateRange> videoSupportedFrameRateRanges;
};

class AVCaptureDevice
{
public:
    using FrameHandler = std::function<void(const CVPixelBuffer& pixels)>;

    virtual ~AVCaptureDevice() = default;

    // The cameras of the machine, the test-pattern camera first when it is on.
    static std::vector<std::shared_ptr<AVCaptureDevice>> Devices();
    static std::shared_ptr<AVCaptureDevice> DefaultVideoDevice();
    // The test-pattern camera: every preset size, with the ranges 1-30 and 1-60.
    static void SetTestPatternCameraEnabled(bool enabled);
    // Whether the user allowed the app to capture the media type
    // (AVMediaTypeVideo, AVMediaTypeAudio). No one asks here: both are
    // authorised unless set otherwise (tests); another type is not determined.
    static AVAuthorizationStatus AuthorizationStatusForMediaType(const char* mediaType);
    static void SetAuthorizationStatusForMediaType(const char* mediaType, AVAuthorizationStatus status);

    const std::string& UniqueID() const { return m_UniqueID; }
    const std::string& LocalizedName() const { return m_Name; }
    const std::vector<AVCaptureDeviceFormat>& Formats() const { return m_Formats; }
    // The format of the size the session chose; the first one before.
    const AVCaptureDeviceFormat* ActiveFormat() const;
    bool SupportsSize(int32_t width, int32_t height) const;

    bool LockForConfiguration(NSErrorRef* error);
    void UnlockForConfiguration();
    // Frame durations the session streams at (invalid: the format's fastest).
    void SetActiveMinFrameDuration(const CMTime& duration) { m_ActiveMinFrameDuration = duration; }
    void SetActiveMaxFrameDuration(const CMTime& duration) { m_ActiveMaxFrameDuration = duration; }
    const CMTime& ActiveMinFrameDuration() const { return m_ActiveMinFrameDuration; }
    const CMTime& ActiveMaxFrameDuration() const { return m_ActiveMaxFrameDuration; }

    // For the session: streams frames of the size at the rate on a capture
    // thread until StopStreaming. False when the device cannot.
    bool StartStreaming(int32_t width, int32_t height, double framesPerSecond, FrameHandler handler);
    void StopStreaming();

protected:
    AVCaptureDevice(std::string uniqueID, std::string name, std::vector<AVCaptureDeviceFormat> formats)
        : m_UniqueID(std::move(uniqueID)), m_Name(std::move(name)), m_Formats(std::move(formats))
    {
    }
    // Opens the device for the size and rate; the capture thread then calls
    // ReadFrame until it answers false or streaming stops.
    virtual bool Open(int32_t width, int32_t height, double framesPerSecond) = 0;
    virtual bool ReadFrame(CVPixelBuffer& pixels) = 0;
    virtual void Close() = 0;

private:
    std::string m_UniqueID;
    std::string m_Name;
    std::vector<AVCaptureDeviceFormat> m_Formats;
    int32_t m_ActiveWidth = 0;
    int32_t m_ActiveHeight = 0;
    CMTime m_ActiveMinFrameDuration = kCMTimeInvalid;
    CMTime m_ActiveMaxFrameDuration = kCMTimeInvalid;
    std::mutex m_ConfigurationLock;
    std::thread m_Thread;
    std::atomic<bool> m_Streaming{false};
};
using AVCaptureDeviceRef = std::shared_ptr<AVCaptureDevice>;

class AVCaptureDeviceInput
{
public:
    // Null with an error for a missing device.
    static std::shared_ptr<AVCaptureDeviceInput> DeviceInputWithDevice(const AVCaptureDeviceRef& device,
                                                                       NSErrorRef* error);
    const AVCaptureDeviceRef& Device() const { return m_Device; }

private:
    explicit AVCaptureDeviceInput(AVCaptureDeviceRef device) : m_Device(std::move(device)) {}
    AVCaptureDeviceRef m_Device;
};

class AVCaptureVideoDataOutput
{
public:
    // Called on the main run loop with each frame.
    using Delegate = std::function<void(const CMSampleBufferRef& sample)>;

    void SetSampleBufferDelegate(Delegate delegate) { m_Delegate = std::move(delegate); }
    // A frame that arrives while the one before still waits for the main run
    // loop is dropped.
    void SetAlwaysDiscardsLateVideoFrames(bool discards) { m_DiscardsLateFrames = discards; }
    bool AlwaysDiscardsLateVideoFrames() const { return m_DiscardsLateFrames; }
    // Only BGRA output exists.
    void SetVideoPixelFormat(uint32_t format) { m_PixelFormat = format; }
    // The shortest time between frames (invalid: the device's own rate).
    void SetMinFrameDuration(const CMTime& duration) { m_MinFrameDuration = duration; }
    const CMTime& MinFrameDuration() const { return m_MinFrameDuration; }

private:
    friend class AVCaptureSession;
    Delegate m_Delegate;
    bool m_DiscardsLateFrames = true;
    uint32_t m_PixelFormat = kCVPixelFormatType_32BGRA;
    CMTime m_MinFrameDuration = kCMTimeInvalid;
};

class AVCaptureSession : public std::enable_shared_from_this<AVCaptureSession>
{
public:
    static std::shared_ptr<AVCaptureSession> Create()
    {
        return std::shared_ptr<AVCaptureSession>(new AVCaptureSession());
    }
    ~AVCaptureSession();

    bool CanAddInput(const AVCaptureDeviceInput& input) const { return !m_Input && input.Device() != nullptr; }
    void AddInput(std::shared_ptr<AVCaptureDeviceInput> input);
    void RemoveInput(const AVCaptureDeviceInput* input);
    void AddOutput(std::shared_ptr<AVCaptureVideoDataOutput> output);
    void RemoveOutput(const AVCaptureVideoDataOutput* output);
    // Whether the input's device has the preset's size.
    bool CanSetSessionPreset(const std::string& preset) const;
    void SetSessionPreset(const std::string& preset) { m_Preset = preset; }
    const std::string& SessionPreset() const { return m_Preset; }

    void StartRunning();
    void StopRunning();
    bool IsRunning() const { return m_Running; }
    // The size frames are captured at once running.
    int32_t CaptureWidth() const { return m_Width; }
    int32_t CaptureHeight() const { return m_Height; }

private:
    AVCaptureSession() = default;
    void DeliverFrame(const CVPixelBuffer& pixels);

    std::shared_ptr<AVCaptureDeviceInput> m_Input;
    std::shared_ptr<AVCaptureVideoDataOutput> m_Output;
    std::string m_Preset = "AVCaptureSessionPresetHigh";
    bool m_Running = false;
    int32_t m_Width = 0;
    int32_t m_Height = 0;
    // Frames cross from the capture thread to the main run loop in these.
    std::mutex m_FramesMutex;
    CMSampleBufferPool m_Frames;
    std::shared_ptr<std::atomic<int>> m_FramesWaiting = std::make_shared<std::atomic<int>>(0);
    int64_t m_FrameNumber = 0;
};
