#pragma once

#include "External/Metal/MetalStandIn.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GpuProgram.h"

#include <memory>
#include <string>
#include <vector>

// A quad-and-text scene: a cleared back buffer, quads alternating two coloured
// materials, and a line of "text" drawn from an alpha glyph atlas. It draws
// through any device: the Metal device itself or the client in front of it.
class MetalFrameScene
{
public:
    MetalFrameScene();
    ~MetalFrameScene();
    bool Create(GfxDevice& device);
    // One frame: begin, clear, draws, present.
    void DrawFrame(GfxDevice& device, int32_t frame, int32_t quadDraws);
    void Destroy(GfxDevice& device);

private:
    struct Material;
    void Bind(GfxDevice& device, const Material& material);

    std::vector<std::unique_ptr<Material>> m_Materials;
    GfxBuffer* m_Vertices = nullptr;
    GfxBuffer* m_Indices = nullptr;
    VertexDeclaration* m_Declaration = nullptr;
    const DeviceBlendState* m_Opaque = nullptr;
    const DeviceBlendState* m_Alpha = nullptr;
    const DeviceDepthState* m_Depth = nullptr;
    const DeviceRasterState* m_Raster = nullptr;
};

// How the scene reaches the Metal device.
enum class MetalFrameMode
{
    Direct,         // GfxDeviceMetal called directly
    SingleThreaded, // "-force-gfx-st": the client, calling the device at once
    MultiThreaded,  // "-force-gfx-mt": the client, the device on its render thread
};
const char* MetalFrameModeName(MetalFrameMode mode);

// What the app shell gives the Metal device, for a device run without the
// shell (this tool, the device's own tests): a layer, a command queue, the
// colour buffer pointed at each frame's drawable, and a depth buffer beside it.
// It is the device's shell while it lives.
class MetalFrameDisplay
{
public:
    MetalFrameDisplay(uint32_t width, uint32_t height);
    ~MetalFrameDisplay();
    MetalFrameDisplay(const MetalFrameDisplay&) = delete;
    MetalFrameDisplay& operator=(const MetalFrameDisplay&) = delete;

    metal::Device& GetDevice() { return *m_Device; }
    metal::MetalLayer& GetLayer() { return *m_Layer; }
    // Presents handed to the display so far.
    int32_t GetPresentCount() const { return m_Presents; }

private:
    static MetalFrameDisplay* s_Current;
    static void StartFrame();
    static void EndFrame();
    static void Present();

    metal::MetalRef<metal::Device> m_Device;
    metal::MetalRef<metal::CommandQueue> m_Queue;
    metal::MetalRef<metal::MetalLayer> m_Layer;
    metal::MetalRef<metal::Drawable> m_Drawable;
    std::unique_ptr<RenderSurfaceBase> m_Color;
    std::unique_ptr<RenderSurfaceBase> m_Depth;
    int32_t m_Presents = 0;
};

// A Metal device over a fresh stand-in display, reached in one of the modes,
// with the scene created on it.
class MetalFrameSession
{
public:
    explicit MetalFrameSession(MetalFrameMode mode);
    ~MetalFrameSession();
    // Null when the device or the scene could not be made.
    GfxDevice* GetDevice() const { return m_Ready ? m_Device : nullptr; }
    void DrawFrame(int32_t frame, int32_t quadDraws) { m_Scene.DrawFrame(*m_Device, frame, quadDraws); }

private:
    std::unique_ptr<MetalFrameDisplay> m_Display;
    GfxDevice* m_Device = nullptr;
    MetalFrameScene m_Scene;
    bool m_Ready = false;
};

// Draws the frames on a fresh Metal device over a fresh stand-in and answers
// the Metal call log (empty when logging is off).
std::vector<std::string> RunMetalFrames(MetalFrameMode mode, int32_t frames, int32_t quadDraws, bool log);
