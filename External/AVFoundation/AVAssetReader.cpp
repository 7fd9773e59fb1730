/*
 * Hands out the decoded video frames of an asset one by one, cut to a time range. AddOutput ties
 * reader and output together with raw pointers, and the output's CopyNextSampleBuffer then
 * forwards to the reader's ReadNext. The status gates the order of calls: an output is accepted
 * and StartReading succeeds while it is Unknown, and frames come out while it is Reading.
 */
#include "External/AVFoundation/AVAssetReader.h"

#include "External/AVFoundation/MediaSource.h"

CMSampleBufferRef AVAssetReaderTrackOutput::CopyNextSampleBuffer()
{
    return m_Reader != nullptr ? m_Reader->ReadNext(*this) : nullptr;
}

std::unique_ptr<AVAssetReader> AVAssetReader::AssetReaderWithAsset(const AVURLAssetRef& asset, NSErrorRef* error)
{
    std::string message;
    std::unique_ptr<MediaSource> media = asset ? asset->OpenMedia(message) : nullptr;
    if (!media)
    {
        if (error != nullptr)
            *error = MakeNSError(AVFoundationErrorDomain, -11829, "Cannot Open", message);
        return nullptr;
    }
    std::unique_ptr<AVAssetReader> reader(new AVAssetReader());
    reader->m_Media = std::move(media);
    return reader;
}

AVAssetReader::~AVAssetReader()
{
    // The output may outlive the reader; with the pointer cleared, its CopyNextSampleBuffer
    // answers null instead of reaching a destroyed object.
    if (m_Output != nullptr)
        m_Output->m_Reader = nullptr;
}

void AVAssetReader::SetTimeRange(const CMTime& start, const CMTime& duration)
{
    m_Start = start;
    m_Duration = duration;
}

bool AVAssetReader::CanAddOutput(const AVAssetReaderTrackOutput& output) const
{
    if (m_Output != nullptr || m_Status != AVAssetReaderStatusUnknown ||
        output.PixelFormat() != kCVPixelFormatType_32BGRA)
        return false;
    for (const MediaSource::Track& track : m_Media->Tracks())
        if (track.trackID == output.Track().trackID && track.isVideo)
            return true;
    return false;
}

void AVAssetReader::AddOutput(AVAssetReaderTrackOutput* output)
{
    if (output != nullptr && CanAddOutput(*output))
    {
        m_Output = output;
        output->m_Reader = this;
    }
}

bool AVAssetReader::StartReading()
{
    std::string message;
    // StartVideo runs last, once an output is known to exist. The first two conditions leave the
    // message empty, which selects the fallback text below.
    if (m_Status != AVAssetReaderStatusUnknown || m_Output == nullptr ||
        !m_Media->StartVideo(m_Output->Track().trackID, message))
    {
        m_Status = AVAssetReaderStatusFailed;
        m_Error = MakeNSError(AVFoundationErrorDomain, -11800, "The operation could not be completed",
                              message.empty() ? "The reader has no output to read." : message);
        return false;
    }
    m_Status = AVAssetReaderStatusReading;
    return true;
}

void AVAssetReader::CancelReading()
{
    if (m_Status == AVAssetReaderStatusReading || m_Status == AVAssetReaderStatusUnknown)
        m_Status = AVAssetReaderStatusCancelled;
}

CMSampleBufferRef AVAssetReader::ReadNext(AVAssetReaderTrackOutput& output)
{
    while (m_Status == AVAssetReaderStatusReading)
    {
        CMSampleBufferRef sample = output.m_Pool.Take();
        std::string message;
        // False means two things: an empty message is the end of the track, a filled one a
        // decoding error.
        if (!m_Media->ReadVideoFrame(*sample->imageBuffer, sample->presentationTimeStamp, message))
        {
            m_Status = message.empty() ? AVAssetReaderStatusCompleted : AVAssetReaderStatusFailed;
            if (!message.empty())
                m_Error = MakeNSError(AVFoundationErrorDomain, -11821, "Cannot Decode", message);
            return nullptr;
        }
        const CMTime& time = sample->presentationTimeStamp;
        // Frames ahead of the range are still decoded, then let go.
        if (CMTimeCompare(time, m_Start) < 0)
            continue;
        if (CMTimeIsValid(m_Duration))
        {
            // The end is exclusive: start 2 s and duration 3 s give 5 s, so a frame stamped
            // exactly 5 s completes the reader.
            const CMTime end = CMTimeMakeWithSeconds(CMTimeGetSeconds(m_Start) + CMTimeGetSeconds(m_Duration), 1000000);
            if (CMTimeCompare(time, end) >= 0)
            {
                m_Status = AVAssetReaderStatusCompleted;
                return nullptr;
            }
        }
        return sample;
    }
    return nullptr;
}
