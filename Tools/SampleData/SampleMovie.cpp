/*
 * Paints frames into a BGRA buffer, converts each to YUV 4:2:0, compresses it with FFV1 and writes
 * the packets into a Matroska file. One struct owns the FFmpeg objects, so an early return on
 * failure still releases whatever was made. The order of the steps matters: the encoder is opened
 * before its parameters are copied to the stream, the header precedes the first packet, and the
 * encoder is drained before the trailer. The sample's own movie is a call of the general writer
 * with a painter of plain greys.
 */
#include "Tools/SampleData/SampleMovie.h"

extern "C"
{
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

#include <cstring>
#include <filesystem>
#include <memory>
#include <vector>

namespace
{
// The status av_strerror returns is not needed: for a code it does not know it still writes a
// generic text.
std::string FFmpegText(int error)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(error, text, sizeof text);
    return text;
}

// Owns the FFmpeg objects of one movie. Every pointer starts null and the free functions accept
// null, so the destructor works after a failure at any step. Pass it by reference, since a copy
// would free the same objects twice.
struct MovieFile
{
    AVFormatContext* format = nullptr;
    AVCodecContext* encoder = nullptr;
    AVFrame* frame = nullptr;
    AVPacket* packet = nullptr;
    SwsContext* scaler = nullptr;
    ~MovieFile()
    {
        sws_freeContext(scaler);
        av_packet_free(&packet);
        av_frame_free(&frame);
        avcodec_free_context(&encoder);
        // The file handle was opened separately and is not closed by freeing the context. It is
        // reached through the context, so it has to go first.
        if (format != nullptr && format->pb != nullptr)
            avio_closep(&format->pb);
        avformat_free_context(format);
    }
};

// Sends a frame (null: the end) and writes every packet the encoder gives back.
int Encode(MovieFile& movie, AVStream* stream, const AVFrame* frame)
{
    // A null frame puts the encoder into draining mode, after which it accepts no more frames.
    int result = avcodec_send_frame(movie.encoder, frame);
    while (result >= 0)
    {
        result = avcodec_receive_packet(movie.encoder, movie.packet);
        // Both codes are normal ends: the encoder wants another frame, or it has been drained
        // completely. Reading until one of them appears leaves room for the next frame to be sent.
        if (result == AVERROR(EAGAIN) || result == AVERROR_EOF)
            return 0;
        if (result < 0)
            return result;
        // The encoder counts in frames, but the muxer may have chosen another unit while writing
        // the header. With Matroska's milliseconds, frame 3 at 30 per second moves from 3 to 100.
        av_packet_rescale_ts(movie.packet, movie.encoder->time_base, stream->time_base);
        movie.packet->stream_index = stream->index;
        // The call takes over the packet's data and leaves the packet blank, so it can be reused
        // without an unref.
        result = av_interleaved_write_frame(movie.format, movie.packet);
    }
    return result;
}
} // namespace

bool WriteFFV1Movie(const std::string& path, int32_t width, int32_t height, int32_t frameCount,
                    int32_t framesPerSecond, const MoviePainter& paint, std::string& error)
{
    MovieFile movie;
    // FFmpeg's explanation is appended only to a negative result; callers pass 0 when there is no
    // error code to explain. It returns false so that a failing step can return it directly.
    auto fail = [&error](const std::string& what, int result)
    {
        error = what + (result < 0 ? ": " + FFmpegText(result) : std::string());
        return false;
    };
    int result = avformat_alloc_output_context2(&movie.format, nullptr, "matroska", path.c_str());
    const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_FFV1);
    if (result < 0 || codec == nullptr)
        return fail("no Matroska writer or FFV1 encoder", result);
    AVStream* stream = avformat_new_stream(movie.format, nullptr);
    movie.encoder = avcodec_alloc_context3(codec);
    movie.frame = av_frame_alloc();
    movie.packet = av_packet_alloc();
    if (stream == nullptr || movie.encoder == nullptr || movie.frame == nullptr || movie.packet == nullptr)
        return fail("out of memory", 0);
    movie.encoder->width = width;
    movie.encoder->height = height;
    movie.encoder->pix_fmt = AV_PIX_FMT_YUV420P;
    // One tick is one frame, which lets the frame's index serve as its timestamp.
    movie.encoder->time_base = AVRational{1, framesPerSecond};
    movie.encoder->framerate = AVRational{framesPerSecond, 1};
    movie.encoder->thread_count = 1;
    // Has to be set before the encoder is opened, because opening it produces the header data that
    // such a container stores once, up front.
    if (movie.format->oformat->flags & AVFMT_GLOBALHEADER)
        movie.encoder->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if ((result = avcodec_open2(movie.encoder, codec, nullptr)) < 0)
        return fail("the FFV1 encoder refused the settings", result);
    // Copied after opening, so that the encoder's header data is included.
    avcodec_parameters_from_context(stream->codecpar, movie.encoder);
    stream->time_base = movie.encoder->time_base;
    stream->avg_frame_rate = movie.encoder->framerate;
    // A failure here is left for avio_open to report, since it cannot create the file without its
    // folder.
    std::error_code ignored;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ignored);
    if ((result = avio_open(&movie.format->pb, path.c_str(), AVIO_FLAG_WRITE)) < 0)
        return fail("cannot write " + path, result);
    if ((result = avformat_write_header(movie.format, nullptr)) < 0)
        return fail("cannot write the Matroska header", result);

    movie.frame->format = AV_PIX_FMT_YUV420P;
    movie.frame->width = width;
    movie.frame->height = height;
    // The buffer's size follows from the format, width and height set just above.
    if ((result = av_frame_get_buffer(movie.frame, 0)) < 0)
        return fail("out of memory", result);
    movie.scaler = sws_getContext(width, height, AV_PIX_FMT_BGRA, width, height, AV_PIX_FMT_YUV420P, SWS_POINT,
                                  nullptr, nullptr, nullptr);
    if (movie.scaler == nullptr)
        return fail("no BGRA to YUV conversion", 0);
    // One tightly packed buffer serves all frames, so a painter finds the previous frame's pixels
    // in it. At 64 x 48 it holds 12,288 bytes.
    std::vector<uint8_t> bgra(size_t(width) * size_t(height) * 4);
    for (int32_t index = 0; index < frameCount; ++index)
    {
        paint(index, bgra.data(), width * 4);
        // The encoder may still hold a reference to the last frame's buffer. In that case this
        // gives the frame a new one, so the conversion does not overwrite pixels in use.
        if ((result = av_frame_make_writable(movie.frame)) < 0)
            return fail("out of memory", result);
        const uint8_t* planes[1] = {bgra.data()};
        const int strides[1] = {width * 4};
        sws_scale(movie.scaler, planes, strides, 0, height, movie.frame->data, movie.frame->linesize);
        movie.frame->pts = index;
        if ((result = Encode(movie, stream, movie.frame)) < 0)
            return fail("encoding frame " + std::to_string(index) + " failed", result);
    }
    // Draining comes first, because packets still held back must be in the file before the trailer
    // completes it.
    if ((result = Encode(movie, stream, nullptr)) < 0 || (result = av_write_trailer(movie.format)) < 0)
        return fail("finishing " + path + " failed", result);
    return true;
}

bool WriteSampleMovie(const std::string& dataFolder, std::string& error)
{
    return WriteFFV1Movie(dataFolder + "/Raw/" + kSampleMovieFile, kSampleMovieWidth, kSampleMovieHeight,
                          kSampleMovieFrames, kSampleMovieFramesPerSecond,
                          [](int32_t frame, uint8_t* bgra, int32_t bytesPerRow)
                          {
                              // The last of the 32 frames, number 31, gives 248. A frame 32 would
                              // give 256, which wraps to 0 in a byte.
                              const uint8_t grey = uint8_t(8 * frame);
                              std::memset(bgra, grey, size_t(bytesPerRow) * kSampleMovieHeight);
                              // The fill also wrote the grey into the alpha bytes, at offsets 3,
                              // 7, 11 and so on; this makes them opaque again.
                              for (int32_t i = 3; i < bytesPerRow * kSampleMovieHeight; i += 4)
                                  bgra[i] = 255;
                          },
                          error);
}
