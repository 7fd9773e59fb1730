/*
 * Captures camera frames on a thread owned by the device and hands them to a delegate on the main
 * run loop. StartRunning turns preset and durations into a size and a rate, StartStreaming opens
 * the device and loops over ReadFrame, and DeliverFrame posts the frames in pooled sample buffers.
 * The camera classes supply opening, reading and closing, while the base class owns the thread and
 * the order of start and stop. StartRunning does nothing until an input and an output have been
 * added. The capture thread reaches the session through a raw pointer, so it is joined before the
 * session lets go of its input or output.
 */
#include "External/AVFoundation/AVCapture.h"

#include "External/UIKit/NSRunLoop.h"

#include <libv4l2.h>
#include <linux/videodev2.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

const char* const AVCaptureSessionPreset352x288 = "AVCaptureSessionPreset352x288";
const char* const AVCaptureSessionPreset640x480 = "AVCaptureSessionPreset640x480";
const char* const AVCaptureSessionPreset1280x720 = "AVCaptureSessionPreset1280x720";
const char* const AVCaptureSessionPreset1920x1080 = "AVCaptureSessionPreset1920x1080";
const char* const AVCaptureSessionPresetHigh = "AVCaptureSessionPresetHigh";

namespace
{
struct PresetSize
{
    const char* preset;
    int32_t width;
    int32_t height;
};
// Serves both the preset lookup and the formats of the test-pattern camera, so a new row also adds
// a camera format. "High" has no row: its size depends on the device.
const PresetSize kPresetSizes[] = {
    {AVCaptureSessionPreset352x288, 352, 288},
    {AVCaptureSessionPreset640x480, 640, 480},
    {AVCaptureSessionPreset1280x720, 1280, 720},
    {AVCaptureSessionPreset1920x1080, 1920, 1080},
};

std::atomic<AVAuthorizationStatus> gVideoAuthorization{AVAuthorizationStatusAuthorized};
std::atomic<AVAuthorizationStatus> gAudioAuthorization{AVAuthorizationStatusAuthorized};

// Null for a null or unknown media type; reading the status then gives NotDetermined, and setting
// it does nothing.
std::atomic<AVAuthorizationStatus>* AuthorizationOf(const char* mediaType)
{
    if (mediaType == nullptr)
        return nullptr;
    if (std::strcmp(mediaType, AVMediaTypeVideo) == 0)
        return &gVideoAuthorization;
    if (std::strcmp(mediaType, AVMediaTypeAudio) == 0)
        return &gAudioAuthorization;
    return nullptr;
}
std::atomic<bool> gTestPatternCamera{false};

// ---- The test-pattern camera ----

// Eight colour bars that move one bar width to the left per second of frames,
// paced by the steady clock at the asked rate.
class TestPatternCamera final : public AVCaptureDevice
{
public:
    TestPatternCamera() : AVCaptureDevice("roved.test-pattern", "Test Pattern Camera", Formats()) {}

private:
    static std::vector<AVCaptureDeviceFormat> Formats()
    {
        std::vector<AVCaptureDeviceFormat> formats;
        // The order of the ranges matters: StartRunning takes the maximum of the last one, so this
        // camera runs at 60 frames per second unless a frame duration says otherwise.
        for (const PresetSize& size : kPresetSizes)
            formats.push_back({size.width, size.height, {{1, 30}, {1, 60}}});
        return formats;
    }

    bool Open(int32_t width, int32_t height, double framesPerSecond) override
    {
        m_Width = width;
        m_Height = height;
        // Seconds per frame, so the rate must not be 0; 30 frames per second give about 0.033 s.
        m_Interval = std::chrono::duration<double>(1.0 / framesPerSecond);
        m_Next = std::chrono::steady_clock::now();
        m_Frame = 0;
        return true;
    }

    bool ReadFrame(CVPixelBuffer& pixels) override
    {
        std::this_thread::sleep_until(m_Next);
        // The next time is counted from the planned one, not from now. A late frame therefore
        // doesn't delay those after it: the sleeps return at once until the camera has caught up.
        m_Next += std::chrono::duration_cast<std::chrono::steady_clock::duration>(m_Interval);
        static const uint8_t kBars[8][3] = {{255, 255, 255}, {0, 255, 255}, {255, 255, 0}, {0, 255, 0},
                                            {255, 0, 255},   {0, 0, 255},   {255, 0, 0},   {0, 0, 0}};
        pixels.Resize(m_Width, m_Height);
        // Grows by one with each frame and wraps after eight, when the picture repeats.
        const int32_t shift = int32_t(m_Frame++ % 8);
        uint8_t* row = pixels.BaseAddress();
        for (int32_t x = 0; x < m_Width; ++x)
        {
            // With a width of 640, x = 100 lies in bar 100 * 8 / 640 = 1; a shift of 2 makes it
            // entry 3, green. The entries are in blue, green, red order, as BGRA needs.
            const uint8_t* bar = kBars[(x * 8 / m_Width + shift) % 8];
            row[x * 4] = bar[0];
            row[x * 4 + 1] = bar[1];
            row[x * 4 + 2] = bar[2];
            row[x * 4 + 3] = 255;
        }
        // All rows are alike, so the first is drawn once and copied down by the buffer's own row
        // stride.
        for (int32_t y = 1; y < m_Height; ++y)
            std::memcpy(row + size_t(y) * size_t(pixels.BytesPerRow()), row, size_t(pixels.BytesPerRow()));
        return true;
    }

    void Close() override {}

    int32_t m_Width = 0;
    int32_t m_Height = 0;
    std::chrono::duration<double> m_Interval{};
    std::chrono::steady_clock::time_point m_Next;
    int64_t m_Frame = 0;
};

// ---- V4L2 cameras ----

int Control(int fd, unsigned long request, void* argument)
{
    int result;
    do
        result = v4l2_ioctl(fd, request, argument);
    while (result < 0 && errno == EINTR);
    return result;
}

// Frame-rate ranges of one size: discrete intervals each give a range of one
// rate; a stepwise interval gives its whole span.
std::vector<AVFrameRateRange> FrameRates(int fd, uint32_t width, uint32_t height)
{
    std::vector<AVFrameRateRange> ranges;
    v4l2_frmivalenum interval{};
    interval.pixel_format = V4L2_PIX_FMT_BGR24;
    interval.width = width;
    interval.height = height;
    for (interval.index = 0; Control(fd, VIDIOC_ENUM_FRAMEINTERVALS, &interval) == 0; ++interval.index)
    {
        if (interval.type == V4L2_FRMIVAL_TYPE_DISCRETE && interval.discrete.numerator > 0)
        {
            // The driver reports seconds per frame as a fraction, and the rate is its inverse:
            // 1/30 s becomes 30. The numerator is checked above because it is the divisor here.
            const double rate = double(interval.discrete.denominator) / interval.discrete.numerator;
            ranges.push_back({rate, rate});
        }
        else if (interval.stepwise.min.numerator > 0 && interval.stepwise.max.numerator > 0)
        {
            // Inverting swaps the ends: the longest interval gives the lowest rate. Intervals from
            // 1/60 s to 1/5 s become the range 5 to 60. One such entry describes the whole span,
            // so the enumeration ends here.
            ranges.push_back({double(interval.stepwise.max.denominator) / interval.stepwise.max.numerator,
                              double(interval.stepwise.min.denominator) / interval.stepwise.min.numerator});
            break;
        }
    }
    // A driver that lists no intervals still gets a range, so each format from Probe has at least
    // one.
    if (ranges.empty())
        ranges.push_back({1, 30});
    return ranges;
}

// Reads packed BGR24 frames from a device node through libv4l2 and widens them to BGRA. Probe
// opens the node briefly to collect the formats; streaming opens it again and keeps the descriptor
// until Close.
class V4L2Camera final : public AVCaptureDevice
{
public:
    static std::shared_ptr<AVCaptureDevice> Probe(const std::string& path)
    {
        const int fd = v4l2_open(path.c_str(), O_RDWR);
        if (fd < 0)
            return nullptr;
        v4l2_capability capability{};
        std::vector<AVCaptureDeviceFormat> formats;
        if (Control(fd, VIDIOC_QUERYCAP, &capability) == 0 && (capability.capabilities & V4L2_CAP_VIDEO_CAPTURE))
        {
            v4l2_frmsizeenum size{};
            size.pixel_format = V4L2_PIX_FMT_BGR24; // libv4l2 converts from what the camera sends
            for (size.index = 0; Control(fd, VIDIOC_ENUM_FRAMESIZES, &size) == 0; ++size.index)
            {
                // Just discrete sizes are collected. A node that reports a stepwise span ends up
                // with no formats and is left out of the devices, as is one that cannot capture
                // video.
                if (size.type != V4L2_FRMSIZE_TYPE_DISCRETE)
                    break;
                formats.push_back({int32_t(size.discrete.width), int32_t(size.discrete.height),
                                   FrameRates(fd, size.discrete.width, size.discrete.height)});
            }
        }
        v4l2_close(fd);
        if (formats.empty())
            return nullptr;
        // The name field is a fixed-size array, so the length is bounded by its size rather than
        // by a terminator.
        const std::string name(reinterpret_cast<const char*>(capability.card),
                               strnlen(reinterpret_cast<const char*>(capability.card), sizeof capability.card));
        // The constructor is private, which rules out std::make_shared here.
        return std::shared_ptr<AVCaptureDevice>(new V4L2Camera(path, name, std::move(formats)));
    }

private:
    V4L2Camera(const std::string& path, const std::string& name, std::vector<AVCaptureDeviceFormat> formats)
        : AVCaptureDevice(path, name, std::move(formats)), m_Path(path)
    {
    }

    bool Open(int32_t width, int32_t height, double framesPerSecond) override
    {
        m_Descriptor = v4l2_open(m_Path.c_str(), O_RDWR);
        if (m_Descriptor < 0)
            return false;
        v4l2_format format{};
        format.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        format.fmt.pix.width = uint32_t(width);
        format.fmt.pix.height = uint32_t(height);
        format.fmt.pix.pixelformat = V4L2_PIX_FMT_BGR24;
        format.fmt.pix.field = V4L2_FIELD_NONE;
        v4l2_streamparm rate{};
        rate.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        // Thousandths keep fractional rates: 29.97 frames per second become 1000/29970 s.
        rate.parm.capture.timeperframe = {1000, uint32_t(std::lround(framesPerSecond * 1000))};
        // A driver may change the request and still report success, so the pixel format is checked
        // again; ReadFrame depends on three bytes per pixel.
        if (Control(m_Descriptor, VIDIOC_S_FMT, &format) < 0 || format.fmt.pix.pixelformat != V4L2_PIX_FMT_BGR24)
        {
            Close();
            return false;
        }
        Control(m_Descriptor, VIDIOC_S_PARM, &rate); // a camera may keep its own rate
        // The size the driver settled on, which may differ from the one asked for; ReadFrame
        // measures frames by it.
        m_Width = int32_t(format.fmt.pix.width);
        m_Height = int32_t(format.fmt.pix.height);
        m_Row.resize(size_t(format.fmt.pix.sizeimage));
        return true;
    }

    bool ReadFrame(CVPixelBuffer& pixels) override
    {
        const ssize_t got = v4l2_read(m_Descriptor, m_Row.data(), m_Row.size());
        // A short or interrupted read leaves the pixels untouched and answers true, so that the
        // capture loop tries again. Other errors answer false and end the loop.
        if (got < ssize_t(size_t(m_Width) * size_t(m_Height) * 3))
            return got >= 0 || errno == EAGAIN || errno == EINTR;
        pixels.Resize(m_Width, m_Height);
        const uint8_t* from = m_Row.data();
        uint8_t* to = pixels.BaseAddress();
        // Both buffers are walked as one run of pixels. Pixel 2 is read from bytes 6 to 8 and
        // written to bytes 8 to 10, with its opaque alpha in byte 11.
        for (size_t i = 0, count = size_t(m_Width) * size_t(m_Height); i < count; ++i)
        {
            to[i * 4] = from[i * 3];
            to[i * 4 + 1] = from[i * 3 + 1];
            to[i * 4 + 2] = from[i * 3 + 2];
            to[i * 4 + 3] = 255;
        }
        return true;
    }

    void Close() override
    {
        if (m_Descriptor >= 0)
            v4l2_close(m_Descriptor);
        // Marks the descriptor as closed, so a second Close does nothing.
        m_Descriptor = -1;
    }

    std::string m_Path;
    int m_Descriptor = -1;
    int32_t m_Width = 0;
    int32_t m_Height = 0;
    std::vector<uint8_t> m_Row;
};
} // namespace

// Leaves width and height as they were when it answers false; StartRunning counts on that for
// "High".
bool AVCaptureSessionPresetSize(const std::string& preset, int32_t& width, int32_t& height)
{
    for (const PresetSize& size : kPresetSizes)
        if (preset == size.preset)
        {
            width = size.width;
            height = size.height;
            return true;
        }
    return false;
}

CMTime AVFrameRateRange::MinFrameDuration() const
{
    // The rate is kept in thousandths: 30 gives 1000/30000 s and 29.97 gives 1000/29970 s. The
    // highest rate yields the shortest duration.
    return CMTimeMake(1000, int32_t(std::lround(maxFrameRate * 1000)));
}

CMTime AVFrameRateRange::MaxFrameDuration() const
{
    return CMTimeMake(1000, int32_t(std::lround(minFrameRate * 1000)));
}

// ---- AVCaptureDevice ----

std::vector<std::shared_ptr<AVCaptureDevice>> AVCaptureDevice::Devices()
{
    std::vector<std::shared_ptr<AVCaptureDevice>> devices;
    if (gTestPatternCamera)
    {
        // One shared instance, so the settings made on this camera persist across calls. The V4L2
        // cameras are probed afresh and come back as new objects each time.
        static const std::shared_ptr<AVCaptureDevice> testPattern = std::make_shared<TestPatternCamera>();
        devices.push_back(testPattern);
    }
    // Tries /dev/video0 to /dev/video15. Gaps in the numbering are harmless, since a node that
    // yields no camera is skipped.
    for (int number = 0; number < 16; ++number)
        if (auto camera = V4L2Camera::Probe("/dev/video" + std::to_string(number)))
            devices.push_back(std::move(camera));
    return devices;
}

std::shared_ptr<AVCaptureDevice> AVCaptureDevice::DefaultVideoDevice()
{
    std::vector<std::shared_ptr<AVCaptureDevice>> devices = Devices();
    return devices.empty() ? nullptr : devices.front();
}

void AVCaptureDevice::SetTestPatternCameraEnabled(bool enabled)
{
    gTestPatternCamera = enabled;
}

AVAuthorizationStatus AVCaptureDevice::AuthorizationStatusForMediaType(const char* mediaType)
{
    const std::atomic<AVAuthorizationStatus>* status = AuthorizationOf(mediaType);
    return status != nullptr ? status->load() : AVAuthorizationStatusNotDetermined;
}

void AVCaptureDevice::SetAuthorizationStatusForMediaType(const char* mediaType, AVAuthorizationStatus status)
{
    if (std::atomic<AVAuthorizationStatus>* stored = AuthorizationOf(mediaType))
        *stored = status;
}

const AVCaptureDeviceFormat* AVCaptureDevice::ActiveFormat() const
{
    // The active size is 0 x 0 until streaming has started, which normally matches no format and
    // leads to the first one. The pointer refers into the device's own list and is valid as long
    // as the device; it is null when the list is empty.
    for (const AVCaptureDeviceFormat& format : m_Formats)
        if (format.width == m_ActiveWidth && format.height == m_ActiveHeight)
            return &format;
    return m_Formats.empty() ? nullptr : &m_Formats.front();
}

bool AVCaptureDevice::SupportsSize(int32_t width, int32_t height) const
{
    return std::any_of(m_Formats.begin(), m_Formats.end(),
                       [&](const AVCaptureDeviceFormat& f) { return f.width == width && f.height == height; });
}

bool AVCaptureDevice::LockForConfiguration(NSErrorRef* error)
{
    // Answers at once instead of waiting for the other holder. Each success needs one
    // UnlockForConfiguration on the same thread, as std::mutex demands.
    if (m_ConfigurationLock.try_lock())
        return true;
    if (error != nullptr)
        *error = MakeNSError("AVFoundationErrorDomain", -11817, "The device is being configured elsewhere");
    return false;
}

void AVCaptureDevice::UnlockForConfiguration()
{
    m_ConfigurationLock.unlock();
}

bool AVCaptureDevice::StartStreaming(int32_t width, int32_t height, double framesPerSecond, FrameHandler handler)
{
    // Ends any earlier stream first: assigning to a std::thread that is still joinable would
    // terminate the program.
    StopStreaming();
    if (!Open(width, height, framesPerSecond))
        return false;
    m_ActiveWidth = width;
    m_ActiveHeight = height;
    // Must be set before the thread starts, or its loop could see false and end at once.
    m_Streaming = true;
    m_Thread = std::thread(
        [this, handler = std::move(handler)]
        {
            CVPixelBuffer pixels;
            // ReadFrame can block for a whole frame interval, so the flag is tested again before
            // the handler is called. One buffer serves all frames; the handler must take what it
            // needs before it returns.
            while (m_Streaming && ReadFrame(pixels))
                if (pixels.Width() > 0 && m_Streaming)
                    handler(pixels);
        });
    return true;
}

void AVCaptureDevice::StopStreaming()
{
    m_Streaming = false;
    if (m_Thread.joinable())
    {
        // Close follows the join because ReadFrame uses the device until the thread has ended. A
        // loop that ended by itself leaves the thread joinable, so the device is still closed
        // here. The frame handler must not call this, since a thread cannot join itself.
        m_Thread.join();
        Close();
    }
}

std::shared_ptr<AVCaptureDeviceInput> AVCaptureDeviceInput::DeviceInputWithDevice(const AVCaptureDeviceRef& device,
                                                                                  NSErrorRef* error)
{
    if (!device)
    {
        if (error != nullptr)
            *error = MakeNSError("AVFoundationErrorDomain", -11814, "Cannot Record");
        return nullptr;
    }
    return std::shared_ptr<AVCaptureDeviceInput>(new AVCaptureDeviceInput(device));
}

// ---- AVCaptureSession ----

AVCaptureSession::~AVCaptureSession()
{
    // The frame handler holds a raw pointer to this session, so the capture thread has to end
    // before the members are destroyed.
    StopRunning();
}

void AVCaptureSession::AddInput(std::shared_ptr<AVCaptureDeviceInput> input)
{
    if (input && CanAddInput(*input))
        m_Input = std::move(input);
}

void AVCaptureSession::RemoveInput(const AVCaptureDeviceInput* input)
{
    if (m_Input.get() == input)
    {
        // Stopping comes first because StopRunning reaches the device through the input.
        StopRunning();
        m_Input.reset();
    }
}

void AVCaptureSession::AddOutput(std::shared_ptr<AVCaptureVideoDataOutput> output)
{
    // The first output stays; another is ignored until RemoveOutput has been called.
    if (!m_Output)
        m_Output = std::move(output);
}

void AVCaptureSession::RemoveOutput(const AVCaptureVideoDataOutput* output)
{
    if (m_Output.get() == output)
    {
        // DeliverFrame uses the output on the capture thread without a null check, so that thread
        // must have ended before the reset.
        StopRunning();
        m_Output.reset();
    }
}

bool AVCaptureSession::CanSetSessionPreset(const std::string& preset) const
{
    if (!m_Input)
        return false;
    int32_t width = 0, height = 0;
    if (preset == AVCaptureSessionPresetHigh)
        return !m_Input->Device()->Formats().empty();
    return AVCaptureSessionPresetSize(preset, width, height) && m_Input->Device()->SupportsSize(width, height);
}

void AVCaptureSession::StartRunning()
{
    if (m_Running || !m_Input || !m_Output)
        return;
    AVCaptureDevice& device = *m_Input->Device();
    // Still 0 x 0 after the lookup for "High", so the first format with a real area replaces it in
    // the search below.
    int32_t width = 0, height = 0;
    if (!AVCaptureSessionPresetSize(m_Preset, width, height) || !device.SupportsSize(width, height))
    {
        // "High": the largest size the device has.
        for (const AVCaptureDeviceFormat& format : device.Formats())
            if (format.width * format.height > width * height)
                width = format.width, height = format.height;
    }
    // A duration set on the device wins outright; one set on the output can just lower the rate.
    // With a format maximum of 60, an output duration of 1/15 s gives 15, while 1/120 s leaves 60.
    // Without ranges or durations the rate is 30.
    double rate = 30.0;
    for (const AVCaptureDeviceFormat& format : device.Formats())
        if (format.width == width && format.height == height && !format.videoSupportedFrameRateRanges.empty())
            rate = format.videoSupportedFrameRateRanges.back().maxFrameRate;
    if (CMTimeIsValid(device.ActiveMinFrameDuration()))
        rate = 1.0 / CMTimeGetSeconds(device.ActiveMinFrameDuration());
    else if (CMTimeIsValid(m_Output->MinFrameDuration()))
        rate = std::min(rate, 1.0 / CMTimeGetSeconds(m_Output->MinFrameDuration()));
    m_Width = width;
    m_Height = height;
    // Stays false when the device cannot be opened, so StartRunning can be tried again.
    m_Running =
        device.StartStreaming(width, height, rate, [this](const CVPixelBuffer& pixels) { DeliverFrame(pixels); });
}

void AVCaptureSession::StopRunning()
{
    if (!m_Running)
        return;
    // Cleared before the join, so blocks still queued on the main run loop find it false and skip
    // the delegate.
    m_Running = false;
    m_Input->Device()->StopStreaming();
}

void AVCaptureSession::DeliverFrame(const CVPixelBuffer& pixels)
{
    // Runs on the capture thread. The count covers posted blocks that have not begun, so a frame
    // arriving while the delegate is at work is still queued, but a further one is dropped.
    if (m_Output->m_DiscardsLateFrames && m_FramesWaiting->load() > 0)
        return;
    CMSampleBufferRef sample;
    {
        std::lock_guard lock(m_FramesMutex);
        sample = m_Frames.Take();
        *sample->imageBuffer = pixels;
        // The stamp is a running number in millionths of a second, not the capture time: the first
        // frames get 0, 1 and 2. Dropped frames use up no number.
        sample->presentationTimeStamp = CMTimeMake(m_FrameNumber++, 1000000);
    }
    ++*m_FramesWaiting;
    // The weak pointer keeps queued blocks from prolonging the session's life. The counter is
    // shared separately, so it can be lowered even when the session is gone.
    NSRunLoop::Main().PerformBlock(
        [weak = weak_from_this(), sample, waiting = m_FramesWaiting]() mutable
        {
            --*waiting;
            // Keeps the session alive through the delegate call. It is declared before the lock
            // below, so the mutex is released before the session can be destroyed with this last
            // reference.
            auto session = weak.lock();
            if (!session)
                return;
            if (session->m_Running && session->m_Output && session->m_Output->m_Delegate)
                session->m_Output->m_Delegate(sample);
            // Let go under the lock the capture thread takes buffers under: it
            // sees the buffer free only once the delegate is done with it.
            std::lock_guard lock(session->m_FramesMutex);
            sample.reset();
        });
}
