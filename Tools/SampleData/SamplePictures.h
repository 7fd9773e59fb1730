#pragma once

#include <cstdint>
#include <string>
#include <vector>

// What the sample's frame shows, made in code: the pictures its writer stores as
// textures, where the camera sees them, and its line of rich text. The sample's
// writer builds the scene from these; roved-plain-frame draws the same with
// nothing but OpenGL ES, for the player's frame to be measured against.

// An RGBA picture, its bottom row first, as textures keep them.
struct SamplePicture
{
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint8_t> rgba;
};

// The evening sky behind everything, drawn with bilinear filtering: it spans the
// camera's height at kSampleSkyPixelsPerUnit and is 16:9 wide.
SamplePicture SampleSkyPicture();
constexpr float kSampleSkyPixelsPerUnit = 36.0f;

// The quad's picture, drawn with point sampling on a square of
// 2 x kSampleQuadHalfSize units in the middle of the view.
SamplePicture SampleMarkerPicture();
constexpr float kSampleQuadHalfSize = 0.8f;

// The orthographic camera's half height in units.
constexpr float kSampleCameraOrthographicSize = 1.0f;

// The line of rich text: runs of one style each, laid out at kSampleFontSize
// pixels with DejaVu Sans, centred kSampleTextRaise pixels above the middle of
// the screen, white where a run sets no colour.
struct SampleTextRun
{
    const char* text;
    bool bold = false;
    uint32_t rgb = 0xFFFFFF;
    int32_t size = 0; // 0: kSampleFontSize
};
const std::vector<SampleTextRun>& SampleTextRuns();
constexpr int32_t kSampleFontSize = 20;
constexpr float kSampleTextRaise = 50.0f;
const char* const kSampleFontFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
// The runs as rich-text markup: "<b>Bold</b>, <color=#ff8000>orange</color> ...".
std::string SampleTextMarkup();
