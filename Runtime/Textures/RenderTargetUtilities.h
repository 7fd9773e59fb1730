#pragma once

#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Math/ColorRGBAf.h"

#include <cstdint>

class GfxDevice;
struct ShaderPassContext;

// Clear flags: bit 0 colour, bit 1 depth, bit 2 stencil. The low three bits also
// pick the pass of the clear material.
enum RenderTargetClearFlags : uint32_t
{
    kClearColor = 1,
    kClearDepth = 2,
    kClearStencil = 4,
    kClearAll = 7,
};

// The material the quad clear draws with: one pass per combination of the three
// clear flags. The shader and material side supplies it through the factory.
class RenderTargetClearMaterial
{
public:
    virtual ~RenderTargetClearMaterial() = default;
    virtual int32_t GetPassCount() const = 0;
    virtual void ApplyPass(int32_t pass, ShaderPassContext& context) = 0;
};
using RenderTargetClearMaterialFactory = RenderTargetClearMaterial* (*)();

// Installs what makes the clear material (from the built-in "Internal-Clear.shader").
void SetRenderTargetClearMaterialFactory(RenderTargetClearMaterialFactory factory);
// The clear material, made once on first use from any thread and kept for the
// run; null while no factory is installed or the factory made none.
RenderTargetClearMaterial* GetRenderTargetClearMaterial();

// Clears the active render target: with the device clear, or on devices whose
// clear ignores the viewport, with a quad where only part of the target is meant.
void ClearRenderTarget(uint32_t flags, const ColorRGBAf& color, int32_t stencil, ShaderPassContext& context,
                       float depth);
// Draws a full-screen quad with the clear material's pass for the flags.
void ClearRenderTargetWithQuad(uint32_t flags, const ColorRGBAf& color, ShaderPassContext& context);

struct UVRect
{
    float x = 0.0f;
    float y = 0.0f;
    float width = 1.0f;
    float height = 1.0f;
};
// One immediate quad over the viewport (normalized coordinates, z 0.1) textured
// with the rectangle; flipV maps the rectangle's top to the bottom vertices.
void DrawUVRectQuad(GfxDevice& device, bool flipV, const UVRect& rect);

// Binds the surfaces as the render targets, taking over each surface's pending
// load and store actions (which are reset on the surface).
void BindRenderTargets(GfxDevice& device, int32_t colorCount, RenderSurfaceBase* const* colors,
                       RenderSurfaceBase* depth, int32_t mipLevel, int32_t cubeFace, int32_t depthSlice,
                       uint32_t flags);
