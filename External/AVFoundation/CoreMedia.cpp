/*
 * Does the arithmetic on rational media times, sizes pixel buffers, and recycles sample buffers by
 * their reference counts.
 */
#include "External/AVFoundation/CoreMedia.h"

#include <cmath>

double CMTimeGetSeconds(const CMTime& time)
{
    return CMTimeIsValid(time) ? double(time.value) / double(time.timescale) : std::nan("");
}

CMTime CMTimeMakeWithSeconds(double seconds, int32_t timescale)
{
    if (!std::isfinite(seconds) || timescale <= 0)
        return kCMTimeInvalid;
    // Half a second at timescale 600 becomes the value 300.
    return CMTimeMake(int64_t(std::llround(seconds * timescale)), timescale);
}

int32_t CMTimeCompare(const CMTime& a, const CMTime& b)
{
    const bool validA = CMTimeIsValid(a), validB = CMTimeIsValid(b);
    if (!validA || !validB)
        return validA == validB ? 0 : (validA ? 1 : -1);
    // Cross products in 128 bits: exact for every value and timescale.
    const __int128 left = __int128(a.value) * b.timescale;
    // For 1/3 against 333333/1000000 the products are 1000000 and 999999, so the first is later.
    const __int128 right = __int128(b.value) * a.timescale;
    return left < right ? -1 : (left > right ? 1 : 0);
}

void CVPixelBuffer::Resize(int32_t width, int32_t height)
{
    m_Width = width;
    m_Height = height;
    m_Pixels.resize(size_t(width) * size_t(height) * 4);
}

CMSampleBufferRef CMSampleBufferPool::Take()
{
    // Both counts must be 1: someone may drop the sample but keep its image, whose pixels would
    // then be overwritten by the next frame.
    for (const CMSampleBufferRef& buffer : m_Buffers)
        if (buffer.use_count() == 1 && buffer->imageBuffer.use_count() == 1)
            return buffer;
    auto buffer = std::make_shared<CMSampleBuffer>();
    buffer->imageBuffer = std::make_shared<CVPixelBuffer>();
    m_Buffers.push_back(buffer);
    return buffer;
}
