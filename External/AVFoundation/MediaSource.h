#pragma once

#include "External/AVFoundation/CoreMedia.h"

#include <memory>
#include <string>
#include <vector>

struct AVFormatContext;
struct AVCodecContext;
struct AVFrame;
struct AVPacket;
struct SwsContext;
struct AVIOContext;
struct FFmpegLibraries;

// A media file opened with FFmpeg's demuxers and decoders: its tracks, its
// duration and, for one video track, its frames converted to BGRA. The stand-in's
// assets, readers and capture all read through it. Not thread-safe.
class MediaSource
{
public:
    struct Track
    {
        int32_t trackID = 0; // 1-based, in stream order
        int32_t streamIndex = 0;
        bool isVideo = false;
        bool isAudio = false;
        int32_t width = 0;
        int32_t height = 0;
        double nominalFrameRate = 0;
    };

    // A file on disk, or bytes already in memory (a download). Null with a
    // message when the data is no media FFmpeg can read, or when FFmpeg's
    // libraries cannot be loaded (the first media loads them).
    static std::unique_ptr<MediaSource> OpenFile(const std::string& path, std::string& error);
    static std::unique_ptr<MediaSource> OpenBytes(std::shared_ptr<const std::string> bytes, std::string& error);
    ~MediaSource();
    MediaSource(const MediaSource&) = delete;
    MediaSource& operator=(const MediaSource&) = delete;

    const std::vector<Track>& Tracks() const { return m_Tracks; }
    // As the container tells it; invalid when it does not (until measured).
    CMTime Duration() const { return m_Duration; }
    // Reads through every packet for the end of the last timed one: the media's
    // duration becomes that end when the container tells none or a longer one (a
    // damaged header can claim any length; the media ends with its data). The
    // source is used up (open the media again to decode it). False with a
    // message when no packet has a time or the demuxer stops making progress.
    bool MeasureDuration(std::string& error);

    // Prepares decoding of one video track from the start; false with a message
    // when its codec cannot be opened.
    bool StartVideo(int32_t trackID, std::string& error);
    // The next frame of the started track as BGRA pixels into the buffer, with
    // its presentation time; false at the end of the track or on a decoding error
    // (then `error` says which).
    bool ReadVideoFrame(CVPixelBuffer& pixels, CMTime& presentationTime, std::string& error);

private:
    explicit MediaSource(const FFmpegLibraries& libraries) : m_FF(&libraries) {}
    // FFmpeg's text for one of its error numbers.
    std::string ErrorText(int error) const;
    bool Open(const std::string& url, std::string& error);
    bool ReceiveFrame(std::string& error, bool& gotFrame);
    // The next packet of any track: 1, 0 at the end of the data (or a read
    // error, as the end of damaged data), -1 with a message when the demuxer
    // keeps answering packets without reading further into the data.
    int ReadPacket(std::string& error);
    bool ConvertFrame(CVPixelBuffer& pixels, CMTime& presentationTime, std::string& error);

    const FFmpegLibraries* m_FF;
    AVFormatContext* m_Format = nullptr;
    AVIOContext* m_MemoryIO = nullptr;
    std::shared_ptr<const std::string> m_Bytes;
    size_t m_BytesPosition = 0;
    std::vector<Track> m_Tracks;
    CMTime m_Duration = kCMTimeInvalid;

    AVCodecContext* m_Decoder = nullptr;
    int32_t m_VideoStream = -1;
    AVFrame* m_Frame = nullptr;
    AVPacket* m_Packet = nullptr;
    SwsContext* m_Scaler = nullptr;
    bool m_DemuxerDone = false;
    int64_t m_LastPacketPosition = -1;
    int32_t m_PacketsWithoutProgress = 0;

    friend struct MediaSourceMemoryIO;
};
