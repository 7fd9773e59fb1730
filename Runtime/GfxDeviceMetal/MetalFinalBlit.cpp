/*
 * Copies one texture over the whole colour texture of a render surface by drawing a textured quad.
 * PrepareFinalBlit has to succeed first: it fills m_FinalBlit with the shaders, buffers, target
 * and pipeline, and DrawFinalBlitOf then records a render pass of its own from that state.
 * DrawFinalBlit gets there from a texture ID, while BlitSurfaceOnto does both steps for a pair of
 * surfaces. A draw goes to the target that was prepared last.
 */
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/GfxDeviceMetal/GfxDeviceMetal.h"

// ---- The display's final blit ----

namespace
{
const char kBlitShaderSource[] = R"(#include <metal_stdlib>
using namespace metal;
struct VertexInput { float4 in_pos [[attribute(0)]]; };
struct VertexOutput { float4 position [[position]]; float2 uv; };
vertex VertexOutput vprog(VertexInput input [[stage_in]])
{
    VertexOutput output;
    output.position = float4(input.in_pos.xy, 0.0, 1.0);
    output.uv = input.in_pos.zw;
    return output;
}
constexpr sampler blitSampler(address::clamp_to_edge, filter::linear);
fragment half4 fshader(VertexOutput input [[stage_in]], texture2d<half> source [[texture(0)]])
{
    return source.sample(blitSampler, input.uv);
}
)";

// The quad over the whole target: position xy, texture coordinate zw.
const float kQuad[4][4] = {{-1, 1, 0, 0}, {-1, -1, 0, 1}, {1, -1, 1, 1}, {1, 1, 1, 0}};
// Two triangles share the diagonal from vertex 0, top left, to vertex 2, bottom right. Clip space
// y points up and texture v points down, so (-1, 1) carries (0, 0) and the image stays upright.
const uint16_t kQuadIndices[6] = {0, 1, 2, 2, 3, 0};
} // namespace

bool GfxDeviceMetal::PrepareFinalBlit(RenderSurfaceBase* target)
{
    auto* surface = static_cast<MetalRenderSurface*>(target);
    ROVED_CHECK(surface != nullptr && surface->texture, false, "The final blit needs a target colour texture");
    MetalFinalBlit& blit = m_FinalBlit;
    // The vertex buffer marks the shared objects as built. If the library fails, it stays null and
    // the next call tries again.
    if (!blit.vertices)
    {
        std::string error;
        auto library = metal::MetalRef<metal::Library>::Adopt(
            m_Device.NewLibraryWithSource(std::string(kBlitShaderSource, sizeof(kBlitShaderSource)), error));
        ROVED_CHECK(library, false, "Metal: the final blit's library could not be made: %s", error.c_str());
        blit.vertexFunction = metal::MetalRef<metal::Function>::Adopt(library->NewFunctionWithName("vprog"));
        blit.fragmentFunction = metal::MetalRef<metal::Function>::Adopt(library->NewFunctionWithName("fshader"));
        blit.vertices = metal::MetalRef<metal::Buffer>::Adopt(m_Device.NewBufferWithBytes(kQuad, sizeof(kQuad)));
        blit.indices =
            metal::MetalRef<metal::Buffer>::Adopt(m_Device.NewBufferWithBytes(kQuadIndices, sizeof(kQuadIndices)));
    }
    // Taken on every call, even when the pipeline is kept: another surface may have the same
    // format.
    blit.target = surface->texture;
    const metal::PixelFormat format = surface->texture->Format();
    // A pipeline is tied to its colour format and only the latest is kept, so targets alternating
    // between two formats rebuild it each time.
    if (blit.pipeline && format == blit.pixelFormat)
        return true;
    metal::RenderPipelineDescriptor descriptor;
    descriptor.vertexFunction = blit.vertexFunction.Get();
    descriptor.fragmentFunction = blit.fragmentFunction.Get();
    descriptor.colorAttachments[0].pixelFormat = format;
    descriptor.vertexDescriptor.attributes[0] = {metal::VertexFormat::Float4, 0, 0};
    // The stride of 16 is one row of kQuad: four floats of 4 bytes, read as a single Float4.
    descriptor.vertexDescriptor.layouts[0] = {16, false};
    descriptor.label = "Final Blit";
    std::string error;
    blit.pipeline = metal::MetalRef<metal::RenderPipelineState>::Adopt(m_Device.NewRenderPipelineState(descriptor, error));
    // After a failure no format counts as built, and DrawFinalBlit refuses to draw.
    blit.pixelFormat = blit.pipeline ? format : metal::PixelFormat::Invalid;
    if (!blit.pipeline)
        PrintConsole("Metal: Error creating pipeline state: %s\n%s\n", error.c_str(), "");
    return bool(blit.pipeline);
}

void GfxDeviceMetal::DrawFinalBlit(TextureID source)
{
    MetalFinalBlit& blit = m_FinalBlit;
    // Nothing is drawn without a pipeline: a nil pipeline would be a GPU fault.
    ROVED_CHECK_VOID(blit.pipeline && blit.target, "DrawFinalBlit without a prepared final blit");
    MetalTextureRecord* texture = FindTexture(source);
    ROVED_CHECK_VOID(texture != nullptr, "DrawFinalBlit: texture %d is unknown to the device", source.id);
    DrawFinalBlitOf(texture->texture.Get());
}

void GfxDeviceMetal::BlitSurfaceOnto(RenderSurfaceBase* source, RenderSurfaceBase* target)
{
    auto* from = static_cast<MetalRenderSurface*>(source);
    // The second texture wins when there is one: on a colour surface it holds the resolved image,
    // and the shader's texture2d cannot read a multisampled texture.
    metal::Texture* texture = from == nullptr ? nullptr : from->second ? from->second.Get() : from->texture.Get();
    ROVED_CHECK_VOID(texture != nullptr, "BlitSurfaceOnto: the source has no colour texture");
    if (PrepareFinalBlit(target))
        DrawFinalBlit(RegisterSurfaceTexture(source, texture));
}

TextureID GfxDeviceMetal::RegisterSurfaceTexture(RenderSurfaceBase* surface, metal::Texture* texture)
{
    // An ID of 0 means none was given yet. The surface keeps its ID over later blits, but the
    // texture is registered again each time because it may have changed.
    if (surface->textureID.id == 0)
        surface->textureID = AllocTextureID();
    RegisterNativeTexture(surface->textureID, texture, 2);
    return surface->textureID;
}

void GfxDeviceMetal::DrawFinalBlitOf(metal::Texture* source)
{
    MetalFinalBlit& blit = m_FinalBlit;
    // Metal allows one open encoder per command buffer, so the running pass must end before this
    // one begins.
    EndRenderPass();
    EnsureCommandBuffer();
    metal::RenderPassDescriptor pass;
    pass.colorAttachments[0].texture = blit.target.Get();
    // The quad covers every pixel, so the old contents need not be loaded.
    pass.colorAttachments[0].loadAction = metal::LoadAction::DontCare;
    pass.colorAttachments[0].storeAction = metal::StoreAction::Store;
    auto encoder =
        metal::MetalRef<metal::RenderCommandEncoder>::Adopt(m_Context.commandBuffer->RenderCommandEncoderWithDescriptor(pass));
    encoder->SetRenderPipelineState(blit.pipeline.Get());
    encoder->SetCullMode(metal::CullMode::None);
    encoder->SetVertexBuffer(blit.vertices.Get(), 0, 0);
    encoder->SetFragmentTexture(source, 0);
    encoder->DrawIndexedPrimitives(metal::PrimitiveType::Triangle, 6, blit.indices.Get(), 0);
    // This closes the pass but commits nothing; the draw runs once the command buffer is
    // committed.
    encoder->EndEncoding();
}
