#pragma once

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
    std::unique_ptr<class MetalDisplay> m_Display;
    GfxDevice* m_Device = nullptr;
    MetalFrameScene m_Scene;
    bool m_Ready = false;
};

// Draws the frames on a fresh Metal device over a fresh stand-in and answers
// the Metal call log (empty when logging is off).
std::vector<std::string> RunMetalFrames(MetalFrameMode mode, int32_t frames, int32_t quadDraws, bool log);
