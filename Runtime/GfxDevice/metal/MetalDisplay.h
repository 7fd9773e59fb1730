#pragma once

#include "External/Metal/MetalStandIn.h"

#include <cstdint>

// The shell's side of Metal rendering: the Metal device, the display's command
// queue and layer, and per frame the drawable the back buffer renders into and
// the depth texture beside it. The device presents through it at the end of
// each frame.
class MetalDisplay
{
public:
    MetalDisplay(uint32_t width, uint32_t height, const char* deviceName = "Stand-in GPU");
    // On a device the shell already made (the one it tested Metal with).
    MetalDisplay(metal::MetalRef<metal::Device> device, uint32_t width, uint32_t height);
    ~MetalDisplay();

    metal::Device& GetDevice() { return *m_Device; }
    metal::CommandQueue& GetQueue() { return *m_Queue; }
    uint32_t GetWidth() const { return m_Layer->width; }
    uint32_t GetHeight() const { return m_Layer->height; }

    // Takes the next drawable (once per frame); its texture is the back buffer's colour.
    void StartFrame();
    metal::Texture* GetColorTexture() const;
    metal::Texture* GetDepthTexture() const { return m_Depth.Get(); }
    // Presents the frame's drawable on the command buffer and lets it go.
    void EndFrame(metal::CommandBuffer& commandBuffer);

private:
    metal::MetalRef<metal::Device> m_Device;
    metal::MetalRef<metal::CommandQueue> m_Queue;
    metal::MetalRef<metal::MetalLayer> m_Layer;
    metal::MetalRef<metal::Drawable> m_Drawable;
    metal::MetalRef<metal::Texture> m_Depth;
};

// The display the Metal device renders to; the shell installs it before the
// device is created (null: no Metal device can be made).
void SetMetalDisplay(MetalDisplay* display);
MetalDisplay* GetMetalDisplay();
