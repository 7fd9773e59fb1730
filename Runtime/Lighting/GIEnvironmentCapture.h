#pragma once

#include <cstddef>
#include <cstdint>

struct ImageReference;

// The environment that lights realtime GI: six faces of resolution² texels, four
// linear floats each (r, g, b, a), filled from the render settings' ambient: the
// rendered skybox, the three trilight colours or one flat colour.

struct EnvironmentFaceContext
{
    float* buffer;
    int32_t resolution;
    float scale;
};

// The buffer's size in bytes for a resolution.
inline size_t GetGIEnvironmentBufferSize(int32_t resolution)
{
    return size_t(resolution) * size_t(resolution) * 6 * 4 * sizeof(float);
}
// False when the buffer is null or a skybox capture cannot run.
bool CaptureGIEnvironment(int32_t resolution, float* buffer);
// Writes face f from an ARGB32 or ARGB float image of resolution × resolution; an
// image of another format or size leaves the face untouched (false).
bool CopyImageToEnvironmentFace(const EnvironmentFaceContext& context, const ImageReference& image, int32_t face);
// The pass a six-pass skybox draws for each capture face.
int32_t GetEnvironmentFacePass(int32_t face);
