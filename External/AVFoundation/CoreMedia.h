#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

// The platform's media times, pixel buffers and sample buffers as the shell's
// video and capture code use them.

// A rational time: value / timescale seconds. Invalid times (flags without the
// valid bit) compare below every valid one.
struct CMTime
{
    int64_t value = 0;
    int32_t timescale = 0;
    uint32_t flags = 0;
    int64_t epoch = 0;
};
constexpr uint32_t kCMTimeFlagsValid = 1;
constexpr CMTime kCMTimeZero{0, 1, kCMTimeFlagsValid, 0};
constexpr CMTime kCMTimeInvalid{};

inline CMTime CMTimeMake(int64_t value, int32_t timescale)
{
    return CMTime{value, timescale, kCMTimeFlagsValid, 0};
}
inline bool CMTimeIsValid(const CMTime& time)
{
    return (time.flags & kCMTimeFlagsValid) != 0 && time.timescale > 0;
}
double CMTimeGetSeconds(const CMTime& time);
// Seconds at the timescale, rounded to the nearest unit.
CMTime CMTimeMakeWithSeconds(double seconds, int32_t timescale);
// -1, 0 or 1, exactly (no rounding through seconds).
int32_t CMTimeCompare(const CMTime& a, const CMTime& b);

// The four-character pixel format of 32-bit BGRA pixels.
constexpr uint32_t kCVPixelFormatType_32BGRA = 0x42475241; // 'BGRA'

// Pixels in memory: BGRA rows of BytesPerRow bytes, top row first.
class CVPixelBuffer
{
public:
    int32_t Width() const { return m_Width; }
    int32_t Height() const { return m_Height; }
    int32_t BytesPerRow() const { return m_Width * 4; }
    uint32_t PixelFormat() const { return kCVPixelFormatType_32BGRA; }
    uint8_t* BaseAddress() { return m_Pixels.data(); }
    const uint8_t* BaseAddress() const { return m_Pixels.data(); }
    // Keeps the storage when the size stays: a buffer reused frame after frame
    // allocates nothing.
    void Resize(int32_t width, int32_t height);

private:
    int32_t m_Width = 0;
    int32_t m_Height = 0;
    std::vector<uint8_t> m_Pixels;
};
using CVPixelBufferRef = std::shared_ptr<CVPixelBuffer>;

// One decoded frame and its presentation time.
struct CMSampleBuffer
{
    CVPixelBufferRef imageBuffer;
    CMTime presentationTimeStamp;
};
using CMSampleBufferRef = std::shared_ptr<CMSampleBuffer>;

// Sample buffers handed out again once nobody but the pool holds them, so that a
// steady stream of frames allocates nothing. Single-threaded use per pool.
class CMSampleBufferPool
{
public:
    // A buffer nobody else holds (a new one when all are taken).
    CMSampleBufferRef Take();

private:
    std::vector<CMSampleBufferRef> m_Buffers;
};
