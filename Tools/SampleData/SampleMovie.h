#pragma once

#include <cstdint>
#include <functional>
#include <string>

// Movies written with FFmpeg's FFV1 encoder in a Matroska file, for the sample
// and the video benchmarks: frames painted as BGRA, stored as YUV 4:2:0.
using MoviePainter = std::function<void(int32_t frame, uint8_t* bgra, int32_t bytesPerRow)>;
bool WriteFFV1Movie(const std::string& path, int32_t width, int32_t height, int32_t frameCount,
                    int32_t framesPerSecond, const MoviePainter& paint, std::string& error);

// The sample's movie, "Data/Raw/sample-movie.mkv": 64 x 48, 32 frames at 30 per
// second, frame k all grey 8k.
inline constexpr int32_t kSampleMovieWidth = 64;
inline constexpr int32_t kSampleMovieHeight = 48;
inline constexpr int32_t kSampleMovieFrames = 32;
inline constexpr int32_t kSampleMovieFramesPerSecond = 30;
inline constexpr const char kSampleMovieFile[] = "sample-movie.mkv";
bool WriteSampleMovie(const std::string& dataFolder, std::string& error);
