#pragma once

#include "External/AVFoundation/AVAsset.h"

#include <memory>
#include <string>

class MediaSource;

enum AVAssetReaderStatus : int32_t
{
    AVAssetReaderStatusUnknown = 0,
    AVAssetReaderStatusReading = 1,
    AVAssetReaderStatusCompleted = 2,
    AVAssetReaderStatusFailed = 3,
    AVAssetReaderStatusCancelled = 4,
};

class AVAssetReader;

// Decoded frames of one video track as BGRA sample buffers, in presentation
// order. Buffers come from a pool: one the caller has let go of is filled again,
// so that reading frame after frame allocates nothing of its own.
class AVAssetReaderTrackOutput
{
public:
    // Only BGRA output exists (kCVPixelFormatType_32BGRA).
    AVAssetReaderTrackOutput(const AVAssetTrack& track, uint32_t pixelFormat)
        : m_Track(track), m_PixelFormat(pixelFormat)
    {
    }
    void SetAlwaysCopiesSampleData(bool copies) { m_AlwaysCopiesSampleData = copies; }
    const AVAssetTrack& Track() const { return m_Track; }
    uint32_t PixelFormat() const { return m_PixelFormat; }
    // The next frame; null at the end (the reader is then completed) or on a
    // decoding error (the reader has failed).
    CMSampleBufferRef CopyNextSampleBuffer();

private:
    friend class AVAssetReader;
    AVAssetTrack m_Track;
    uint32_t m_PixelFormat;
    bool m_AlwaysCopiesSampleData = true;
    AVAssetReader* m_Reader = nullptr;
    CMSampleBufferPool m_Pool;
};

class AVAssetReader
{
public:
    // Null with the error when the asset's media cannot be opened for reading.
    static std::unique_ptr<AVAssetReader> AssetReaderWithAsset(const AVURLAssetRef& asset, NSErrorRef* error);
    ~AVAssetReader();

    // Frames before `start` are skipped and reading stops after `start +
    // duration` (an invalid duration reads to the end).
    void SetTimeRange(const CMTime& start, const CMTime& duration);
    bool CanAddOutput(const AVAssetReaderTrackOutput& output) const;
    // One output per reader here.
    void AddOutput(AVAssetReaderTrackOutput* output);
    bool StartReading();
    void CancelReading();
    AVAssetReaderStatus Status() const { return m_Status; }
    const NSErrorRef& Error() const { return m_Error; }

private:
    friend class AVAssetReaderTrackOutput;
    AVAssetReader() = default;
    CMSampleBufferRef ReadNext(AVAssetReaderTrackOutput& output);

    std::unique_ptr<MediaSource> m_Media;
    AVAssetReaderTrackOutput* m_Output = nullptr;
    AVAssetReaderStatus m_Status = AVAssetReaderStatusUnknown;
    NSErrorRef m_Error;
    CMTime m_Start = kCMTimeZero;
    CMTime m_Duration = kCMTimeInvalid;
};
