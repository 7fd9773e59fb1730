#pragma once

extern "C"
{
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

#include <string>

// FFmpeg's demuxers, decoders and scaler bring some 130 shared libraries with
// them (their codecs' and protocols' own): a process opens them when its first
// media opens, not at start-up, so that a run that plays no movie never maps them.

// The FFmpeg entry points the media sources call, by library.
#define ROVED_FFMPEG_AVUTIL(X)                                                                                        \
    X(av_dict_free) X(av_dict_set) X(av_frame_alloc) X(av_frame_free) X(av_frame_unref) X(av_free) X(av_freep)        \
        X(av_malloc) X(av_rescale_q) X(av_strerror)
#define ROVED_FFMPEG_AVCODEC(X)                                                                                       \
    X(av_packet_alloc) X(av_packet_free) X(av_packet_unref) X(avcodec_find_decoder) X(avcodec_free_context)           \
        X(avcodec_alloc_context3) X(avcodec_open2) X(avcodec_parameters_to_context) X(avcodec_receive_frame)          \
            X(avcodec_send_packet)
#define ROVED_FFMPEG_AVFORMAT(X)                                                                                      \
    X(av_read_frame) X(avformat_alloc_context) X(avformat_close_input) X(avformat_find_stream_info)                   \
        X(avformat_open_input) X(avio_alloc_context) X(avio_context_free) X(avio_seek)
#define ROVED_FFMPEG_SWSCALE(X) X(sws_freeContext) X(sws_getCachedContext) X(sws_scale)

struct FFmpegLibraries
{
#define ROVED_FFMPEG_ENTRY(name) decltype(&::name) name = nullptr;
    ROVED_FFMPEG_AVUTIL(ROVED_FFMPEG_ENTRY)
    ROVED_FFMPEG_AVCODEC(ROVED_FFMPEG_ENTRY)
    ROVED_FFMPEG_AVFORMAT(ROVED_FFMPEG_ENTRY)
    ROVED_FFMPEG_SWSCALE(ROVED_FFMPEG_ENTRY)
#undef ROVED_FFMPEG_ENTRY
};

// The shared libraries' names, those of the versions the build was compiled against.
struct FFmpegLibraryNames
{
    const char* avutil;
    const char* avcodec;
    const char* avformat;
    const char* swscale;
};
FFmpegLibraryNames DefaultFFmpegLibraryNames();

// Opens the named libraries and finds every entry point in them; false with a
// message naming the library that cannot be opened, or the entry point missing
// from it (the libraries are closed again).
bool LoadFFmpegLibraries(const FFmpegLibraryNames& names, FFmpegLibraries& into, std::string& error);

// The process's FFmpeg, loaded at the first call from the default names and kept;
// null with the same message at every call when it cannot be loaded.
const FFmpegLibraries* FFmpeg(std::string& error);
