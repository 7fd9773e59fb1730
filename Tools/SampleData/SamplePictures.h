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

// The moon in that sky: a pale disc whose edge fades out over one texel, on
// transparent black, drawn with bilinear filtering at kSampleSkyPixelsPerUnit,
// kSampleMoonX units right of the middle. It rises from kSampleMoonRiseFromY to
// kSampleMoonRiseToY units in kSampleMoonRiseSeconds (eased at both ends), then
// glows: its alpha eases from 1 to kSampleMoonDimmestAlpha and back, each way in
// kSampleMoonGlowSeconds. Right of the line of text and above the windows, it
// never covers either.
SamplePicture SampleMoonPicture();
constexpr float kSampleMoonX = 1.55f;
constexpr float kSampleMoonRiseFromY = 0.25f;
constexpr float kSampleMoonRiseToY = 0.7f;
constexpr float kSampleMoonRiseSeconds = 2.0f;
constexpr float kSampleMoonGlowSeconds = 1.25f;
constexpr float kSampleMoonDimmestAlpha = 0.4f;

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

// A square picture with rounded corners: a frame of the given width around a
// fill, all of it within kSampleSlicedBorder pixels of the edge, which slicing
// keeps unstretched (the sprites made of it have that border on every side).
struct SampleRoundedLook
{
    uint8_t fill[4];  // the fill's colour and full alpha
    uint8_t frame[4]; // the frame's
    float cornerRadius;
    float frameWidth;
};
SamplePicture SampleRoundedPicture(const SampleRoundedLook& look);
constexpr int32_t kSampleRoundedSize = 32;
constexpr float kSampleSlicedBorder = 8.0f;

// The sprites of the UI's default controls in the samples: white buttons and
// slider fills, light backgrounds, framed input fields, round knobs.
constexpr SampleRoundedLook kSampleStandardLook{{255, 255, 255, 255}, {190, 190, 200, 255}, 6.0f, 1.0f};
constexpr SampleRoundedLook kSampleBackgroundLook{{235, 238, 245, 255}, {235, 238, 245, 255}, 4.0f, 0.0f};
constexpr SampleRoundedLook kSampleInputFieldLook{{255, 255, 255, 255}, {120, 130, 150, 255}, 3.0f, 2.0f};
constexpr SampleRoundedLook kSampleKnobLook{{250, 250, 255, 255}, {90, 100, 130, 255}, 16.0f, 2.0f};
