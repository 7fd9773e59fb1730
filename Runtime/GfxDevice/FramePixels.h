#pragma once

#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector4.h"

#include <atomic>
#include <cstdint>

// Where the pixels of one frame go, recorded by the graphics device for a frame
// that someone asked to see: each render pass (a run of clears and draws into one
// target) with the target's size, what it clears, its draw calls and the pixels
// they cover, and the copies between targets and to memory (resolves, blits,
// screen reads). The shell asks for one steady frame and prints it with its
// timings; outside that frame recording costs one test of a flag.
//
// A frame runs from one BeginFrame of the device to the next, so that the
// shell's present after the device's (its resolve, its copy to the screen, a
// screenshot) counts with it. The device records on the thread that runs it; the
// record is read once the frame has ended (Done), so no lock is needed.

// ---- The record ----
struct FramePass
{
    // What the pass draws into, a fixed text ("the screen", "a render texture").
    const char* target = "";
    int32_t width = 0;
    int32_t height = 0;
    int32_t samples = 1;
    // Pixels cleared in the colour buffer and in the depth (and stencil) buffer.
    uint64_t clearedColour = 0;
    uint64_t clearedDepth = 0;
    int32_t drawCalls = 0;
    // Draw calls whose covered pixels are not known: lines, points, geometry made
    // on the GPU or in buffers the device cannot read back, vertices a program
    // places with matrices of its own.
    int32_t uncountedDrawCalls = 0;
    // Pixels the draws cover, counted once per draw that covers them.
    uint64_t drawn = 0;
    // Of those, the pixels drawn with blending (read back and mixed).
    uint64_t blended = 0;

    uint64_t Area() const { return uint64_t(width) * uint64_t(height) * uint64_t(samples); }
};

// One draw call of the frame: the pass it went to, what the render loop said it
// was drawing, and the pixels it covered.
struct FrameDraw
{
    static constexpr size_t kWhatSize = 72;
    int32_t pass = 0;
    char what[kWhatSize] = {};
    uint64_t pixels = 0;
    bool blended = false;
    bool counted = true;
};

struct FrameCopy
{
    // What was copied, a fixed text ("multisample resolve", "screen read").
    const char* what = "";
    int32_t width = 0;
    int32_t height = 0;
};

class FramePixels
{
public:
    static constexpr int32_t kMaxPasses = 16;
    static constexpr int32_t kMaxCopies = 16;
    static constexpr int32_t kMaxDraws = 96;

    FramePass passes[kMaxPasses];
    int32_t passCount = 0;
    // Passes beyond kMaxPasses: their work is added to the last one kept.
    int32_t passesNotListed = 0;
    // The draws in their order; those past kMaxDraws count in the passes only.
    FrameDraw draws[kMaxDraws];
    int32_t drawCount = 0;
    FrameCopy copies[kMaxCopies];
    int32_t copyCount = 0;
    uint64_t copiedPixels = 0;

    uint64_t ClearedPixels() const;
    uint64_t DrawnPixels() const;
    int32_t DrawCalls() const;

    // ---- Asking for a frame (the shell) ----
    // The next frame the device begins is recorded.
    static void InspectNextFrame();
    // True once that frame has ended; Inspected() is then complete.
    static bool Done();
    // Ends the frame being recorded now (the end of a run: no next frame begins).
    static void FrameEnds();
    static const FramePixels& Inspected();

    // ---- Recording (the device) ----
    static bool Recording() { return s_Recording.load(std::memory_order_relaxed); }
    // At the start of each device frame: ends the frame recorded before; true
    // when this one is recorded (one was asked for), the device then begins its
    // first pass.
    static bool FrameBegins();
    static void BeginPass(const char* target, int32_t width, int32_t height, int32_t samples);
    // Names what the draws that follow draw (the render loop's words: the
    // shader and the object), until the next name.
    static void Drawing(const char* shader, const char* object);
    static void Cleared(uint64_t colourPixels, uint64_t depthPixels);
    static void Drew(uint64_t pixels, bool blended);
    // A draw whose covered pixels the device does not know.
    static void DrewUncounted();
    static void Copied(const char* what, int32_t width, int32_t height);

private:
    FramePass& CurrentPass();
    void AddDraw(uint64_t pixels, bool blended, bool counted);

    static std::atomic<bool> s_Requested;
    static std::atomic<bool> s_Recording;
    static std::atomic<bool> s_Done;
};

// ---- Covered pixels ----
// Sums the pixels that triangles cover once the matrix takes their points to clip
// space and the viewport places them on the target, within the clip rectangle
// (the viewport, narrowed by the scissor). Parts behind the eye are cut away at
// the near side of clip space; a triangle's pixels count whichever way it faces.
class TriangleCoverage
{
public:
    TriangleCoverage(const Matrix4x4f& objectToClip, const RectInt& viewport, const RectInt& clip);

    void Add(const Vector4f& a, const Vector4f& b, const Vector4f& c);
    uint64_t Pixels() const;

private:
    Matrix4x4f m_ObjectToClip;
    RectInt m_Viewport;
    RectInt m_Clip;
    double m_Pixels = 0;
};

// The rectangle both rectangles cover (empty: zero width or height).
RectInt IntersectRects(const RectInt& a, const RectInt& b);
