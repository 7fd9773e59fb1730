/*
 * Decides how the process gets its graphics device and then creates it. The threading request and
 * rendering API sit in file-level variables that must be set before InitializeGfxDevice reads
 * them, as must the factory pointers. InitializeGfxDevice gathers these with the processor count,
 * ChooseGfxDeviceCreation turns them into a renderer and flags, and CreateClientGfxDevice builds
 * either the real device or a client. A missing factory or an unmapped API ends in a null device.
 */
#include "Runtime/GfxDevice/GfxDeviceSetup.h"

#include "External/Platform/SystemInfo.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Core/CommandLine/CommandLine.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/TextureIdMap.h"
#include "Runtime/Graphics/GfxDeviceState.h"
#include "Runtime/Graphics/GraphicsCaps.h"

namespace
{
int32_t gThreadingRequest = kGfxThreadingRequestAutomatic;
int32_t gRenderingAPI = 0;
RealGfxDeviceFactory gRealFactory;
ClientGfxDeviceFactory gClientFactory;

// Renderers 0, 1, 2, 6, 12, 13, 14, 16 and 20 (one bit each).
constexpr uint32_t kThreadableRenderers = 0x117047;
} // namespace

void ParseGfxThreadingOptions()
{
    // Without any of the three arguments the request goes back to automatic, replacing a value set
    // earlier through SetGfxThreadingRequest.
    if (HasCommandLineArgument("force-gfx-direct"))
        gThreadingRequest = kGfxThreadingRequestDirect;
    else if (HasCommandLineArgument("force-gfx-st"))
        gThreadingRequest = kGfxThreadingRequestSingleThreaded;
    else if (HasCommandLineArgument("force-gfx-mt"))
        gThreadingRequest = kGfxThreadingRequestMultiThreaded;
    else
        gThreadingRequest = kGfxThreadingRequestAutomatic;
}

int32_t GetGfxThreadingRequest()
{
    return gThreadingRequest;
}

void SetGfxThreadingRequest(int32_t request)
{
    gThreadingRequest = request;
}

void SetGfxRenderingAPI(int32_t api)
{
    gRenderingAPI = api;
}

int32_t GetGfxRenderingAPI()
{
    return gRenderingAPI;
}

bool IsThreadableRenderer(int32_t renderer)
{
    // The range test comes first because shifting a 32-bit value by 32 or more, or by a negative
    // count, is undefined. Renderer 6 gives bit 1, renderer 4 (none) gives 0.
    return renderer >= 0 && renderer < 32 && ((kThreadableRenderers >> renderer) & 1) != 0;
}

int32_t RendererForRenderingAPI(int32_t api)
{
    switch (api)
    {
    case 2:
        return kGfxRendererOpenGLES20;
    case 3:
        return kGfxRendererOpenGLES3x;
    case 4:
        return kGfxRendererMetal;
    default:
        return kGfxRendererNone;
    }
}

GfxDeviceCreationChoice ChooseGfxDeviceCreation(const GfxDeviceCreationInputs& inputs, uint32_t callerFlags)
{
    const int32_t request = inputs.threadingRequest;
    // An explicit multi-threaded request wins even on one processor. Otherwise threading needs an
    // interactive session and a second processor, and a direct request can still set this bit,
    // which the direct flag then overrides.
    const bool threaded = request == kGfxThreadingRequestMultiThreaded ||
                          (inputs.cpuCount > 1 && inputs.interactive && request != kGfxThreadingRequestSingleThreaded);
    GfxDeviceCreationChoice choice;
    choice.renderer = RendererForRenderingAPI(inputs.renderingAPI);
    uint32_t flags = threaded ? uint32_t(kGfxCreateThreaded) : 0u;
    // Only threadable renderers ever go through the client.
    if (!IsThreadableRenderer(choice.renderer) || request == kGfxThreadingRequestDirect)
        flags |= kGfxCreateDirect;
    // With API 0, four processors and an automatic interactive session, the renderer is 4 and the
    // flags are threaded | direct = 5, plus the caller's.
    choice.flags = flags | callerFlags;
    return choice;
}

void SetRealGfxDeviceFactory(RealGfxDeviceFactory factory)
{
    gRealFactory = factory;
}

void SetClientGfxDeviceFactory(ClientGfxDeviceFactory factory)
{
    gClientFactory = factory;
}

GfxDevice* CreateRealGfxDevice(int32_t renderer, uint32_t flag)
{
    switch (renderer)
    {
    case kGfxRendererOpenGLES20:
    case kGfxRendererOpenGLES3x:
    case kGfxRendererOpenGLCore:
    case kGfxRendererMetal:
        return gRealFactory != nullptr ? gRealFactory(renderer, flag) : nullptr;
    default:
        return nullptr;
    }
}

GfxDevice* CreateClientGfxDevice(int32_t renderer, uint32_t flags)
{
    // Tested before the threaded bit, as both may be set; the threading mode is left as it was on
    // this path.
    if ((flags & kGfxCreateDirect) != 0)
        return CreateRealGfxDevice(renderer, flags & kGfxCreatePassToRealDevice);
    const bool threaded = (flags & kGfxCreateThreaded) != 0;
    PrintConsole("GfxDevice: creating device client; threaded=%i\n", threaded ? 1 : 0);
    // The mode is set before the factory runs and put back to direct if no client results.
    SetGfxThreadingMode(threaded ? kGfxThreadingModeThreaded : kGfxThreadingModeNonThreadedClient);
    GfxDevice* client = gClientFactory != nullptr ? gClientFactory(renderer, flags) : nullptr;
    if (client == nullptr)
        SetGfxThreadingMode(kGfxThreadingModeDirect);
    return client;
}

GfxDevice* InitializeGfxDevice(uint32_t flags)
{
    if ((flags & kGfxCreateWithoutInstalling) == 0)
        GetGlobalCallbacks().beforeGfxDeviceInitialized.Invoke();

    GfxDeviceCreationInputs inputs;
    inputs.renderingAPI = gRenderingAPI;
    inputs.cpuCount = GetCPUCount();
    inputs.interactive = IsInteractiveSession();
    inputs.threadingRequest = gThreadingRequest;
    const GfxDeviceCreationChoice choice = ChooseGfxDeviceCreation(inputs, flags);

    GfxDevice* device = CreateClientGfxDevice(choice.renderer, choice.flags);
    if (device == nullptr)
        return nullptr;
    // A device that is not installed still gets its capabilities completed, but no callbacks, no
    // global registration and no texture ID map.
    if ((flags & kGfxCreateWithoutInstalling) != 0)
    {
        GetGraphicsCapabilities().SharedCapsPostInit();
        return device;
    }
    // Installed and marked as created before the callbacks run.
    SetGfxDevice(device);
    SetGfxDeviceCreated(true);
    GetGlobalCallbacks().afterGfxDeviceCreated.Invoke();
    GetGraphicsCapabilities().SharedCapsPostInit();
    CreateTextureIdMap();
    return device;
}
