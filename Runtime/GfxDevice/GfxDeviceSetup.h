#pragma once

#include <cstdint>

class GfxDevice;

// Creating the process's one graphics device at start-up: which renderer, whether
// calls reach it directly or through the command-recording client, and whether
// that client feeds a render thread.

enum GfxThreadingRequest : int32_t
{
    kGfxThreadingRequestDirect = 0,
    kGfxThreadingRequestMultiThreaded = 1,
    kGfxThreadingRequestSingleThreaded = 2,
    kGfxThreadingRequestAutomatic = 3,
};

enum GfxDeviceCreationFlags : uint32_t
{
    kGfxCreateThreaded = 1,
    kGfxCreatePassToRealDevice = 2,
    kGfxCreateDirect = 4,
    kGfxCreateClientWithoutRealDevice = 8,
    kGfxCreateWorkerOnCallingThread = 0x10,
    kGfxCreateWithoutInstalling = 0x20,
};

constexpr int32_t kGfxRendererNone = 4;

// Reads "force-gfx-direct", "force-gfx-st" and "force-gfx-mt" in that order; the
// first present sets the request. Called while the process arguments are parsed.
void ParseGfxThreadingOptions();
int32_t GetGfxThreadingRequest();
void SetGfxThreadingRequest(int32_t request);

// The rendering API the app shell chose: 2 OpenGL ES 2.0, 3 OpenGL ES 3.x, 4 Metal.
void SetGfxRenderingAPI(int32_t api);
int32_t GetGfxRenderingAPI();

// Renderer numbers whose devices may run on a render thread.
bool IsThreadableRenderer(int32_t renderer);
int32_t RendererForRenderingAPI(int32_t api);

// What the device creation decides from its inputs.
struct GfxDeviceCreationChoice
{
    int32_t renderer = kGfxRendererNone;
    uint32_t flags = 0;
};
struct GfxDeviceCreationInputs
{
    int32_t renderingAPI = 0;
    int32_t cpuCount = 1;
    bool interactive = true;
    int32_t threadingRequest = kGfxThreadingRequestAutomatic;
};
GfxDeviceCreationChoice ChooseGfxDeviceCreation(const GfxDeviceCreationInputs& inputs, uint32_t callerFlags);

// The factories device creation calls. The real-device factory gets the renderer
// number and the pass-on flag; the client factory the renderer and the flags.
using RealGfxDeviceFactory = GfxDevice* (*)(int32_t renderer, uint32_t flag);
using ClientGfxDeviceFactory = GfxDevice* (*)(int32_t renderer, uint32_t flags);
void SetRealGfxDeviceFactory(RealGfxDeviceFactory factory);
void SetClientGfxDeviceFactory(ClientGfxDeviceFactory factory);

// The real device of a renderer; null for renderers without one.
GfxDevice* CreateRealGfxDevice(int32_t renderer, uint32_t flag);
// With kGfxCreateDirect, the real device itself; otherwise the client in front of it.
GfxDevice* CreateClientGfxDevice(int32_t renderer, uint32_t flags);

// Creates, installs and prepares the device; null on failure.
GfxDevice* InitializeGfxDevice(uint32_t flags);
