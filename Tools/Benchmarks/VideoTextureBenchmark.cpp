// A 640 x 360, 300-frame FFV1 movie played into OpenGL ES textures (the video
// player's texture path, one CurFrameTexture per display tick of a free-running
// headless application, Mesa's GLES) beside FFmpeg alone decoding it to BGRA
// with libswscale into one buffer. Both figures are processor time of the whole
// process (every thread) per movie frame; then the heap blocks the engine's
// allocator hands out over the steady frames of the texture path.

#include "Classes/Shell/Roved/VideoPlayer.h"
#include "External/Foundation/NSURLConnection.h"
#include "External/OpenGLES/EAGLContext.h"
#include "External/UIKit/CADisplayLink.h"
#include "External/UIKit/HeadlessBackend.h"
#include "External/UIKit/NSRunLoop.h"
#include "External/UIKit/UIApplication.h"
#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Utility/ToolStartup.h"
#include "Tools/Benchmarks/Support/BaselineReporter.h"
#include "Tools/SampleData/SampleMovie.h"

extern "C"
{
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace
{
constexpr int32_t kWidth = 640;
constexpr int32_t kHeight = 360;
constexpr int32_t kFrames = 300;
constexpr int32_t kFramesPerSecond = 30;
// The texture path's frames from this one on are steady: the reader, the
// texture cache and its textures exist.
constexpr int64_t kFirstSteadyFrame = 30;

double ProcessSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

// A moving diagonal gradient: every frame differs, as in a real movie.
const std::string& MoviePath()
{
    static const std::string path = []
    {
        const std::string made = (std::filesystem::temp_directory_path() / "roved-video-texture-benchmark.mkv").string();
        std::string error;
        const bool written = WriteFFV1Movie(
            made, kWidth, kHeight, kFrames, kFramesPerSecond,
            [](int32_t frame, uint8_t* bgra, int32_t bytesPerRow)
            {
                for (int32_t y = 0; y < kHeight; ++y)
                    for (int32_t x = 0; x < kWidth; ++x)
                    {
                        uint8_t* pixel = bgra + y * bytesPerRow + x * 4;
                        pixel[0] = uint8_t(x + frame * 3);
                        pixel[1] = uint8_t(y * 2 + frame);
                        pixel[2] = uint8_t((x + y) / 2 - frame);
                        pixel[3] = 255;
                    }
            },
            error);
        if (!written)
        {
            std::fprintf(stderr, "cannot write the benchmark's movie: %s\n", error.c_str());
            std::exit(EXIT_FAILURE);
        }
        return made;
    }();
    return path;
}

// ---- FFmpeg alone ----

// Decodes every frame and converts it into one BGRA buffer; the frames decoded.
int DecodeToBGRA(const std::string& path, std::vector<uint8_t>& bgra)
{
    AVFormatContext* format = nullptr;
    if (avformat_open_input(&format, path.c_str(), nullptr, nullptr) < 0)
        return 0;
    avformat_find_stream_info(format, nullptr);
    const int stream = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    const AVCodec* codec = avcodec_find_decoder(format->streams[stream]->codecpar->codec_id);
    AVCodecContext* decoder = avcodec_alloc_context3(codec);
    avcodec_parameters_to_context(decoder, format->streams[stream]->codecpar);
    avcodec_open2(decoder, codec, nullptr);
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    SwsContext* scaler = nullptr;
    uint8_t* planes[1] = {bgra.data()};
    const int strides[1] = {kWidth * 4};
    int frames = 0;
    auto receive = [&]
    {
        while (avcodec_receive_frame(decoder, frame) == 0)
        {
            scaler = sws_getCachedContext(scaler, frame->width, frame->height, AVPixelFormat(frame->format), kWidth,
                                          kHeight, AV_PIX_FMT_BGRA, SWS_POINT, nullptr, nullptr, nullptr);
            sws_scale(scaler, frame->data, frame->linesize, 0, frame->height, planes, strides);
            ++frames;
        }
    };
    while (av_read_frame(format, packet) >= 0)
    {
        if (packet->stream_index == stream && avcodec_send_packet(decoder, packet) == 0)
            receive();
        av_packet_unref(packet);
    }
    avcodec_send_packet(decoder, nullptr);
    receive();
    sws_freeContext(scaler);
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&decoder);
    avformat_close_input(&format);
    return frames;
}

void BM_FFmpegAloneToBGRA(benchmark::State& state)
{
    std::vector<uint8_t> bgra(size_t(kWidth) * kHeight * 4);
    for (auto _ : state)
    {
        const double before = ProcessSeconds();
        const int frames = DecodeToBGRA(MoviePath(), bgra);
        benchmark::DoNotOptimize(bgra.data());
        if (frames != kFrames)
            state.SkipWithError("the movie did not decode whole");
        state.SetIterationTime((ProcessSeconds() - before) / kFrames);
    }
}

// ---- The texture path ----

// Plays the movie to textures, reading once per display tick, and measures from
// the first tick after the player is ready to the movie's end.
class TexturePlayback : public VideoPlayerDelegate
{
public:
    void OnPlayerReady() override
    {
        if (!m_Player->PlayToTexture())
            Stop();
    }
    void OnPlayerDidFinishPlayingVideo() override { Stop(); }
    void OnPlayerError(const NSErrorRef&) override
    {
        m_Failed = true;
        Stop();
    }

    void Tick()
    {
        if (!m_Player || !m_Player->ReadyToPlay() || m_Stopped)
            return;
        if (m_StartSeconds == 0)
            m_StartSeconds = ProcessSeconds();
        const uintptr_t texture = m_Player->CurFrameTexture();
        benchmark::DoNotOptimize(texture);
        const int64_t frame =
            int64_t(std::floor(CMTimeGetSeconds(m_Player->Player()->CurrentTime()) * kFramesPerSecond));
        if (frame == kFirstSteadyFrame && m_SteadyBlocksBefore == 0)
            m_SteadyBlocksBefore = MemoryManager::GetProcessAllocationCount();
        // Up to the last tick's read: the end's notification is not a steady frame.
        if (m_SteadyBlocksBefore != 0)
            m_SteadyBlocksAfter = MemoryManager::GetProcessAllocationCount();
    }

    // Processor seconds of the playback; false when it failed.
    bool Run(double& seconds, uint64_t& steadyBlocks)
    {
        std::shared_ptr<EAGLContext> context;
        std::shared_ptr<CADisplayLink> link;
        auto launch = [&]
        {
            context = EAGLContext::InitWithAPI(3);
            if (!context)
            {
                m_Failed = true;
                NSRunLoop::Main().Stop();
                return;
            }
            EAGLContext::SetCurrentContext(context.get());
            link = CADisplayLink::DisplayLinkWithTarget([this](CADisplayLink&) { Tick(); });
            link->SetFrameInterval(1);
            link->AddToRunLoop(NSRunLoop::Main());
            m_Player = VideoPlayer::Create();
            m_Player->SetDelegate(this);
            if (!m_Player->LoadVideo(NSURLFileURLWithPath(MoviePath())))
                OnPlayerError(nullptr);
        };
        HeadlessConfiguration configuration;
        configuration.pacing = HeadlessPacing::FreeRunning;
        std::string error;
        // Far more ticks than the movie's 600 at 60 a second: loading runs meanwhile.
        configuration.script.Add("1000000 quit", error);
        UIApplicationMainWithLaunch(launch, std::make_unique<HeadlessBackend>(std::move(configuration)));
        if (m_Player)
            m_Player->UnloadPlayer();
        m_Player.reset();
        link.reset();
        EAGLContext::SetCurrentContext(nullptr);
        seconds = m_EndSeconds - m_StartSeconds;
        steadyBlocks = m_SteadyBlocksAfter - m_SteadyBlocksBefore;
        return !m_Failed && m_StartSeconds > 0;
    }

private:
    void Stop()
    {
        if (m_Stopped)
            return;
        m_Stopped = true;
        m_EndSeconds = ProcessSeconds();
        if (m_Player)
            m_Player->SetDelegate(nullptr);
        NSRunLoop::Main().Stop();
    }

    std::shared_ptr<VideoPlayer> m_Player;
    bool m_Failed = false;
    bool m_Stopped = false;
    double m_StartSeconds = 0;
    double m_EndSeconds = 0;
    uint64_t m_SteadyBlocksBefore = 0;
    uint64_t m_SteadyBlocksAfter = 0;
};

uint64_t gSteadyBlocks = 0;

void BM_VideoPlayerToTextures(benchmark::State& state)
{
    for (auto _ : state)
    {
        TexturePlayback playback;
        double seconds = 0;
        if (!playback.Run(seconds, gSteadyBlocks))
        {
            state.SkipWithError("the movie did not play to textures");
            break;
        }
        state.SetIterationTime(seconds / kFrames);
    }
}

BENCHMARK(BM_VideoPlayerToTextures)->Unit(benchmark::kMicrosecond)->UseManualTime()->Iterations(3);
BENCHMARK(BM_FFmpegAloneToBGRA)->Unit(benchmark::kMicrosecond)->UseManualTime()->Iterations(3);
} // namespace

int main(int argc, char** argv)
{
    StartEngineForTool("bench");
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return EXIT_FAILURE;
    // The movie is written before anything is measured.
    MoviePath();
    BaselineReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintComparisons(
        {{"BM_VideoPlayerToTextures/iterations:3/manual_time", "BM_FFmpegAloneToBGRA/iterations:3/manual_time"}},
        "processor time per frame (all threads) at most 1.5 times FFmpeg alone",
        "FFmpeg alone decoding the same movie and converting each frame to BGRA with libswscale into one buffer, the "
        "decoding the video player also calls");
    std::printf("\nheap blocks of the engine's allocator over the steady frames (from frame %lld of %d): %llu "
                "(goal 0)\n",
                static_cast<long long>(kFirstSteadyFrame), kFrames, static_cast<unsigned long long>(gSteadyBlocks));
    benchmark::Shutdown();
    return EXIT_SUCCESS;
}
