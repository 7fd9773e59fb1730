/*
 * Opens media with FFmpeg, from a file or from bytes in memory, and turns one video track into
 * BGRA frames. Both ways of opening share one step that fills the track list and the container's
 * duration. After that, packets are read either to measure the real end of the media or to feed
 * the decoder, whose frames are converted one per call. Both uses advance the same demuxer and
 * share one packet and the progress counters; StartVideo must succeed before frames can be read.
 */
#include "External/AVFoundation/MediaSource.h"

#include "External/AVFoundation/FFmpegLibraries.h"

#include <algorithm>
#include <cstring>

std::string MediaSource::ErrorText(int error) const
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    m_FF->av_strerror(error, text, sizeof text);
    return text;
}

// ---- Reading from memory ----

struct MediaSourceMemoryIO
{
    static int Read(void* opaque, uint8_t* buffer, int size)
    {
        auto* source = static_cast<MediaSource*>(opaque);
        const std::string& bytes = *source->m_Bytes;
        // Clamping the position keeps this unsigned subtraction from wrapping. With 1000 bytes and
        // position 900, a request for 4096 copies 100, and the next call answers end of file.
        const size_t left = bytes.size() - std::min(source->m_BytesPosition, bytes.size());
        if (left == 0)
            return AVERROR_EOF;
        const size_t count = std::min(left, size_t(size));
        std::memcpy(buffer, bytes.data() + source->m_BytesPosition, count);
        source->m_BytesPosition += count;
        return int(count);
    }

    static int64_t Seek(void* opaque, int64_t offset, int whence)
    {
        auto* source = static_cast<MediaSource*>(opaque);
        const int64_t size = int64_t(source->m_Bytes->size());
        // AVSEEK_SIZE asks for the total size and must not move the position, so it is answered
        // before offset is looked at.
        if (whence == AVSEEK_SIZE)
            return size;
        int64_t position = offset;
        // AVSEEK_FORCE is a flag that may be combined with the origin, so it is masked off before
        // comparing. For 1000 bytes, SEEK_END with offset -128 gives 872; SEEK_SET leaves the
        // offset as it is.
        if ((whence & ~AVSEEK_FORCE) == SEEK_CUR)
            position += int64_t(source->m_BytesPosition);
        else if ((whence & ~AVSEEK_FORCE) == SEEK_END)
            position += size;
        // A position equal to the size is allowed: the next read then reports the end. A refused
        // seek leaves the old position in place.
        if (position < 0 || position > size)
            return AVERROR(EINVAL);
        source->m_BytesPosition = size_t(position);
        return position;
    }
};

// ---- Opening ----

std::unique_ptr<MediaSource> MediaSource::OpenFile(const std::string& path, std::string& error)
{
    const FFmpegLibraries* libraries = FFmpeg(error);
    if (libraries == nullptr)
        return nullptr;
    std::unique_ptr<MediaSource> source(new MediaSource(*libraries));
    // The explicit scheme keeps a path containing a colon from being taken for some other
    // protocol's URL.
    if (!source->Open("file:" + path, error))
        return nullptr;
    return source;
}

std::unique_ptr<MediaSource> MediaSource::OpenBytes(std::shared_ptr<const std::string> bytes, std::string& error)
{
    const FFmpegLibraries* libraries = FFmpeg(error);
    if (libraries == nullptr)
        return nullptr;
    std::unique_ptr<MediaSource> source(new MediaSource(*libraries));
    // The source shares ownership of the bytes because the demuxer goes on reading them after
    // opening, through the callbacks.
    source->m_Bytes = std::move(bytes);
    constexpr int kBufferSize = 64 * 1024;
    auto* buffer = static_cast<uint8_t*>(libraries->av_malloc(kBufferSize));
    // The callbacks receive the bare source pointer, so the object must stay at this address while
    // the context exists; it lives on the heap and cannot be copied. The 0 makes the context
    // read-only, hence the null write callback.
    source->m_MemoryIO = libraries->avio_alloc_context(buffer, kBufferSize, 0, source.get(), &MediaSourceMemoryIO::Read,
                                            nullptr, &MediaSourceMemoryIO::Seek);
    if (source->m_MemoryIO == nullptr)
    {
        // Without a context nothing else owns the buffer, so it is freed here.
        libraries->av_free(buffer);
        error = "out of memory";
        return nullptr;
    }
    if (!source->Open(std::string(), error))
        return nullptr;
    return source;
}

bool MediaSource::Open(const std::string& url, std::string& error)
{
    // Allocated here rather than by avformat_open_input, because a memory reader has to be
    // attached before opening begins.
    m_Format = m_FF->avformat_alloc_context();
    if (m_Format == nullptr)
    {
        error = "out of memory";
        return false;
    }
    AVDictionary* options = nullptr;
    if (m_MemoryIO != nullptr)
        m_Format->pb = m_MemoryIO;
    else
        // Only the file protocol: a name can never make FFmpeg open a network
        // connection or run anything.
        m_FF->av_dict_set(&options, "protocol_whitelist", "file", 0);
    // A null URL goes with the memory reader. On failure FFmpeg also sets m_Format to null, so the
    // destructor does not close it twice.
    int result = m_FF->avformat_open_input(&m_Format, url.empty() ? nullptr : url.c_str(), nullptr, &options);
    m_FF->av_dict_free(&options);
    if (result < 0)
    {
        error = ErrorText(result);
        return false; // avformat_open_input freed the context
    }
    // Reads ahead into the media to fill in stream parameters that the header alone may not give,
    // such as sizes and frame rates.
    result = m_FF->avformat_find_stream_info(m_Format, nullptr);
    if (result < 0)
    {
        error = ErrorText(result);
        return false;
    }
    for (unsigned i = 0; i < m_Format->nb_streams; ++i)
    {
        const AVStream* stream = m_Format->streams[i];
        Track track;
        track.trackID = int32_t(i) + 1;
        track.streamIndex = int32_t(i);
        track.isVideo = stream->codecpar->codec_type == AVMEDIA_TYPE_VIDEO;
        track.isAudio = stream->codecpar->codec_type == AVMEDIA_TYPE_AUDIO;
        track.width = stream->codecpar->width;
        track.height = stream->codecpar->height;
        // The average rate is preferred and r_frame_rate is the fallback. A zero denominator gives
        // 0.0 instead of a division by zero; 30000/1001 gives about 29.97.
        const AVRational rate = stream->avg_frame_rate.num > 0 ? stream->avg_frame_rate : stream->r_frame_rate;
        track.nominalFrameRate = rate.den > 0 ? av_q2d(rate) : 0.0;
        m_Tracks.push_back(track);
    }
    // FFmpeg counts this duration in microseconds: 2500000 at timescale 1000000 is 2.5 seconds.
    // When it is unknown, m_Duration stays invalid, which MeasureDuration tests for.
    if (m_Format->duration != AV_NOPTS_VALUE && m_Format->duration >= 0)
        m_Duration = CMTimeMake(m_Format->duration, AV_TIME_BASE);
    return true;
}

// These FFmpeg calls accept null, so a source that failed halfway through opening is released the
// same way.
MediaSource::~MediaSource()
{
    m_FF->sws_freeContext(m_Scaler);
    m_FF->av_packet_free(&m_Packet);
    m_FF->av_frame_free(&m_Frame);
    m_FF->avcodec_free_context(&m_Decoder);
    // The demuxer goes before the memory reader it may still use. Closing it does not free a
    // reader supplied by the caller, so that is done below.
    m_FF->avformat_close_input(&m_Format);
    if (m_MemoryIO != nullptr)
    {
        // The buffer is taken from the context, not from the pointer first allocated, because
        // FFmpeg may have replaced it while probing. avio_context_free does not release it.
        m_FF->av_freep(&m_MemoryIO->buffer);
        m_FF->avio_context_free(&m_MemoryIO);
    }
}

// ---- Packets ----

namespace
{
// Packets in a row that leave the demuxer where it was in the data: a damaged
// file can make one answer the same empty packet for ever.
constexpr int32_t kMaxPacketsWithoutProgress = 4096;
} // namespace

// On 1 the packet holds data that the caller must unref; on 0 and -1 it holds none.
int MediaSource::ReadPacket(std::string& error)
{
    if (m_FF->av_read_frame(m_Format, m_Packet) < 0)
        return 0;
    // Seeking by 0 from the current place moves nothing and returns the byte position.
    const int64_t position = m_Format->pb != nullptr ? m_FF->avio_seek(m_Format->pb, 0, SEEK_CUR) : -1;
    // Progress means passing the furthest position seen so far, so several packets from one block,
    // or a step back between interleaved tracks, are tolerated for a while. 4095 such packets in a
    // row are still handed out; the 4096th ends the reading with an error.
    if (position > m_LastPacketPosition)
    {
        m_LastPacketPosition = position;
        m_PacketsWithoutProgress = 0;
        return 1;
    }
    if (++m_PacketsWithoutProgress < kMaxPacketsWithoutProgress)
        return 1;
    m_FF->av_packet_unref(m_Packet);
    error = "the demuxer stopped making progress at byte " + std::to_string(position);
    return -1;
}

bool MediaSource::MeasureDuration(std::string& error)
{
    if (m_Packet == nullptr)
        m_Packet = m_FF->av_packet_alloc();
    if (m_Packet == nullptr)
    {
        error = "out of memory";
        return false;
    }
    int64_t end = AV_NOPTS_VALUE; // in AV_TIME_BASE units
    int read = 0;
    while ((read = ReadPacket(error)) > 0)
    {
        const AVStream* stream = m_Format->streams[m_Packet->stream_index];
        // The decoding time stands in for a missing presentation time; a packet with neither does
        // not count towards the end.
        const int64_t start = m_Packet->pts != AV_NOPTS_VALUE ? m_Packet->pts : m_Packet->dts;
        if (start != AV_NOPTS_VALUE)
        {
            // Streams have different time bases, so ends are compared in microseconds. At 1/1000,
            // a packet at 4960 lasting 40 ends at 5000, which becomes 5000000.
            const int64_t packetEnd =
                m_FF->av_rescale_q(start + std::max<int64_t>(m_Packet->duration, 0), stream->time_base, AV_TIME_BASE_Q);
            // The maximum is kept because packets arrive in decoding order and from several
            // tracks, so the last one read need not end last.
            end = end == AV_NOPTS_VALUE ? packetEnd : std::max(end, packetEnd);
        }
        m_FF->av_packet_unref(m_Packet);
    }
    if (read < 0)
        return false;
    // Media may start at a time other than zero, so the start is subtracted: an end of 7 s with a
    // start of 2 s measures 5 s.
    const int64_t first = m_Format->start_time != AV_NOPTS_VALUE ? m_Format->start_time : 0;
    if (end == AV_NOPTS_VALUE || end <= first)
    {
        error = "no packet of the media has a time: there is nothing to play";
        return false;
    }
    const CMTime measured = CMTimeMake(end - first, AV_TIME_BASE);
    // The measurement can shorten the container's duration but not lengthen it: 5 s measured
    // replaces a claimed 90 s, while a claimed 4 s stays.
    if (!CMTimeIsValid(m_Duration) || CMTimeCompare(measured, m_Duration) < 0)
        m_Duration = measured;
    return true;
}

// ---- Decoding ----

bool MediaSource::StartVideo(int32_t trackID, std::string& error)
{
    const auto track = std::find_if(m_Tracks.begin(), m_Tracks.end(),
                                    [trackID](const Track& t) { return t.trackID == trackID && t.isVideo; });
    if (track == m_Tracks.end())
    {
        error = "no such video track";
        return false;
    }
    const AVCodecParameters* parameters = m_Format->streams[track->streamIndex]->codecpar;
    const AVCodec* codec = m_FF->avcodec_find_decoder(parameters->codec_id);
    if (codec == nullptr)
    {
        error = "no decoder for the track's codec";
        return false;
    }
    // Frees the decoder of an earlier StartVideo; on the first call the pointer is null and
    // nothing happens.
    m_FF->avcodec_free_context(&m_Decoder);
    m_Decoder = m_FF->avcodec_alloc_context3(codec);
    int result = m_Decoder ? m_FF->avcodec_parameters_to_context(m_Decoder, parameters) : AVERROR(ENOMEM);
    if (result >= 0)
    {
        // One thread: the frames' cost stays on the reading thread, and runs repeat exactly.
        m_Decoder->thread_count = 1;
        result = m_FF->avcodec_open2(m_Decoder, codec, nullptr);
    }
    if (result < 0)
    {
        error = ErrorText(result);
        return false;
    }
    // The frame and packet are reused across calls; the packet may already exist from
    // MeasureDuration.
    if (m_Frame == nullptr)
        m_Frame = m_FF->av_frame_alloc();
    if (m_Packet == nullptr)
        m_Packet = m_FF->av_packet_alloc();
    if (m_Frame == nullptr || m_Packet == nullptr)
    {
        error = "out of memory";
        return false;
    }
    m_VideoStream = track->streamIndex;
    m_DemuxerDone = false;
    m_LastPacketPosition = -1;
    m_PacketsWithoutProgress = 0;
    return true;
}

// Asks the decoder for a frame before giving it more data, since one packet may yield none or
// several frames. False with an empty error means the track ended or no track was started.
bool MediaSource::ReadVideoFrame(CVPixelBuffer& pixels, CMTime& presentationTime, std::string& error)
{
    error.clear();
    if (m_Decoder == nullptr)
        return false;
    for (;;)
    {
        bool gotFrame = false;
        if (!ReceiveFrame(error, gotFrame))
            return false;
        if (gotFrame)
            return ConvertFrame(pixels, presentationTime, error);
        if (m_DemuxerDone)
            return false;
        // Feed the decoder: the next packet of the track, or the end.
        const int result = ReadPacket(error);
        if (result < 0)
            return false;
        if (result == 0)
        {
            // The null packet tells the decoder that no more data follows, so it releases the
            // frames it held back for reordering. The loop then collects them, one per call, until
            // the decoder reports its end.
            m_DemuxerDone = true;
            m_FF->avcodec_send_packet(m_Decoder, nullptr);
            continue;
        }
        // The demuxer returns packets of all tracks interleaved; those of other tracks are dropped
        // by the unref below.
        if (m_Packet->stream_index == m_VideoStream)
        {
            const int sent = m_FF->avcodec_send_packet(m_Decoder, m_Packet);
            if (sent < 0 && sent != AVERROR(EAGAIN))
            {
                m_FF->av_packet_unref(m_Packet);
                error = ErrorText(sent);
                return false;
            }
        }
        m_FF->av_packet_unref(m_Packet);
    }
}

// Three outcomes: true with gotFrame set for a frame, true without it when the decoder wants
// another packet, and false for the end or an error. At the end error is left empty, which is how
// callers tell the two apart.
bool MediaSource::ReceiveFrame(std::string& error, bool& gotFrame)
{
    const int result = m_FF->avcodec_receive_frame(m_Decoder, m_Frame);
    gotFrame = result >= 0;
    if (result < 0 && result != AVERROR(EAGAIN) && result != AVERROR_EOF)
    {
        error = ErrorText(result);
        return false;
    }
    return !(result == AVERROR_EOF);
}

bool MediaSource::ConvertFrame(CVPixelBuffer& pixels, CMTime& presentationTime, std::string& error)
{
    const int width = m_Frame->width, height = m_Frame->height;
    // The cached context is reused while size and format stay the same and is rebuilt when they
    // change mid-stream. Source and target sizes are equal, so only the pixel format is converted
    // and point sampling is enough.
    m_Scaler = m_FF->sws_getCachedContext(m_Scaler, width, height, AVPixelFormat(m_Frame->format), width, height,
                                    AV_PIX_FMT_BGRA, SWS_POINT, nullptr, nullptr, nullptr);
    if (m_Scaler == nullptr || width <= 0 || height <= 0)
    {
        m_FF->av_frame_unref(m_Frame);
        error = "the frame's pixel format cannot be converted";
        return false;
    }
    pixels.Resize(width, height);
    uint8_t* planes[4] = {pixels.BaseAddress(), nullptr, nullptr, nullptr};
    int strides[4] = {pixels.BytesPerRow(), 0, 0, 0};
    m_FF->sws_scale(m_Scaler, m_Frame->data, m_Frame->linesize, 0, height, planes, strides);
    const AVRational timeBase = m_Format->streams[m_VideoStream]->time_base;
    // A frame with no usable timestamp is given time 0.
    const int64_t pts = m_Frame->best_effort_timestamp != AV_NOPTS_VALUE ? m_Frame->best_effort_timestamp : 0;
    // Kept in the stream's own units: value = pts x num at timescale den.
    presentationTime = CMTimeMake(pts * timeBase.num, timeBase.den);
    m_FF->av_frame_unref(m_Frame);
    return true;
}
