#pragma once

#include <cstdint>

// What a frame cost the graphics device, and an estimate of the memory the screen
// buffers take. Each device keeps a live record and a saved copy.
class GfxDeviceStats
{
public:
    // Per-frame draw counters: the renderers add their draws, dynamic batching its
    // batches, AddSetPassCall the pass set-ups.
    struct DrawCounters
    {
        int32_t drawCalls = 0;
        int32_t triangles = 0;
        int32_t vertices = 0;
        int32_t indices = 0;
        int32_t instances = 0;
        int32_t batches = 0;
        int32_t batchedDrawCalls = 0;
        int32_t batchedPrimitives = 0;
        int32_t batchedVertices = 0;
        // Further per-frame counters: the meshes skinned on the GPU and their
        // vertices, the shadow casters drawn into shadow maps.
        int32_t further[14] = {};
        int32_t setPassCalls = 0;
        int64_t dynamicBatchingTicks = 0; // monotonic clock ticks
    };

    enum FurtherDrawCounter
    {
        kGPUSkinnedMeshes = 0,
        kGPUSkinnedVertices = 1,
        kShadowCasters = 2,
    };
    struct ScreenParams
    {
        int32_t width = 64;
        int32_t height = 64;
        int32_t bytesPerPixelA = 4; // front buffer
        int32_t bytesPerPixelB = 4; // colour, per sample
        int32_t bytesPerPixelC = 4; // depth, per sample
        int32_t antialiasing = 0;
        int32_t memoryEstimate = 0xC000;
        int64_t reserved = 0;
    };

    GfxDeviceStats() = default;
    virtual ~GfxDeviceStats() = default;

    // Negative values keep the stored ones; the estimate is recomputed either way:
    // width × height × (A + max(S, 1) × (B + C)).
    virtual void SetScreenParams(int32_t width, int32_t height, int32_t bytesB, int32_t bytesA, int32_t bytesC,
                                 int32_t antialiasing);

    void ResetFrame();
    void BeginFrame(double now);
    void EndFrame(double now);
    // The counters (not the screen parameters) to and from another record.
    void CopyCountersFrom(const GfxDeviceStats& other);

    int32_t renderTargetChanges = 0;
    int32_t uploadCount[2] = {};
    int32_t uploadBytes[2] = {};
    DrawCounters draws;
    int64_t accumulators[2] = {};
    int32_t furtherCounters[4] = {};
    ScreenParams screen;
    int32_t furtherValues[16] = {};
    double frameStartTime = 0.0;
    float frameTime = 0.0f;
    int32_t frameValue = 0;
    bool insideFrame = false;
};
