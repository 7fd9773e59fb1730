/*
 * Owns the Metal objects behind the display and lends them out one frame at a time. StartFrame
 * takes a drawable and EndFrame presents it on the caller's command buffer and drops it; outside
 * that span there is no colour texture.
 */
#include "Runtime/GfxDevice/metal/MetalDisplay.h"

namespace
{
MetalDisplay* gDisplay = nullptr;
}

void SetMetalDisplay(MetalDisplay* display)
{
    gDisplay = display;
}

MetalDisplay* GetMetalDisplay()
{
    return gDisplay;
}

MetalDisplay::MetalDisplay(uint32_t width, uint32_t height, const char* deviceName)
    : MetalDisplay(metal::MetalRef<metal::Device>::Adopt(new metal::Device(deviceName)), width, height)
{
}

MetalDisplay::MetalDisplay(metal::MetalRef<metal::Device> device, uint32_t width, uint32_t height)
    : m_Device(std::move(device))
{
    m_Queue = metal::MetalRef<metal::CommandQueue>::Adopt(m_Device->NewCommandQueue());
    m_Layer = metal::MetalRef<metal::MetalLayer>::Adopt(new metal::MetalLayer(width, height));
    metal::TextureDescriptor depth;
    depth.pixelFormat = metal::PixelFormat::Depth32Float;
    depth.width = width;
    depth.height = height;
    // Made once at the layer's initial size and kept for all frames.
    m_Depth = metal::MetalRef<metal::Texture>::Adopt(m_Device->NewTextureWithDescriptor(depth));
}

MetalDisplay::~MetalDisplay()
{
    // Destroying a display that has been replaced leaves the newer one installed.
    if (gDisplay == this)
        gDisplay = nullptr;
}

void MetalDisplay::StartFrame()
{
    // A second call within a frame keeps the drawable already taken.
    if (!m_Drawable)
        m_Drawable = metal::MetalRef<metal::Drawable>::Adopt(m_Layer->NextDrawable());
}

metal::Texture* MetalDisplay::GetColorTexture() const
{
    return m_Drawable ? m_Drawable->texture.Get() : nullptr;
}

void MetalDisplay::EndFrame(metal::CommandBuffer& commandBuffer)
{
    if (!m_Drawable)
        return;
    commandBuffer.PresentDrawable(m_Drawable.Get());
    // Until this reference is dropped, StartFrame would not take a new drawable.
    m_Drawable = metal::MetalRef<metal::Drawable>();
}
