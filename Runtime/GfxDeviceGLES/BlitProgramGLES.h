#pragma once

#include "Runtime/GfxDevice/GfxDeviceTypes.h"

#include <cstdint>
#include <string>

class GLApiTable;
class DeviceStateGLES;
class TextureIdMap;

// The device's own small GLSL program: one triangle covering the viewport that
// copies a texture into the current render target, whole or a sub-rectangle,
// optionally converting linear colour to sRGB. Presenting, the framebuffer
// tracker's copies and texture copies GL cannot blit all use it.
class BlitProgramGLES
{
public:
    // What drawing needs of the device: the GL table, the bindings above it,
    // and the texture records that map IDs to GL names.
    struct Target
    {
        GLApiTable& gl;
        DeviceStateGLES& state;
        TextureIdMap& textures;
    };

    // Alpha mode 0 writes opaque colour, 1 keeps the texture's alpha. Builds the
    // program on first use; a built program is kept whatever later arguments
    // ask. False when none exists (a failed build is reported and callers skip
    // the copy).
    bool Create(GLApiTable& gl, DeviceStateGLES& state, int32_t alphaMode, bool srgb);
    void Destroy(GLApiTable& gl);
    // Drops the names without GL calls: the context that owned them is gone.
    void Forget() { *this = BlitProgramGLES(); }
    bool IsCreated() const { return m_Program != 0; }

    void Blit(Target& target, TextureID source);
    // Keeps the viewport and the scissor (enabled or not) as it found them.
    void BlitRect(Target& target, int32_t textureWidth, int32_t textureHeight, TextureID source, int32_t sourceX,
                  int32_t sourceY, int32_t sourceWidth, int32_t sourceHeight, int32_t destinationX,
                  int32_t destinationY, int32_t destinationWidth, int32_t destinationHeight);

    // The two shader texts for a context level (exposed for tests).
    static std::string VertexSource(int32_t level);
    static std::string FragmentSource(int32_t level, int32_t alphaMode, bool srgb);

private:
    void Draw(Target& target, TextureID source, const float uvOffsetAndScale[4]);

    uint32_t m_Program = 0;
    uint32_t m_VertexBuffer = 0;
    uint32_t m_IndexBuffer = 0;
    int32_t m_TextureLocation = -1;
    int32_t m_UVLocation = -1;
    const DeviceDepthState* m_DepthState = nullptr;
    const DeviceStencilState* m_StencilState = nullptr;
    const DeviceBlendState* m_BlendState = nullptr;
    const DeviceRasterState* m_RasterState = nullptr;
};
