/*
 * Builds the process-wide capability record and judges from it whether a GPU will do.
 * GetGraphicsCapabilities constructs the record with cautious defaults and a device overwrites
 * them. SharedCapsPostInit has to come after that, because it derives the rendering path flags
 * from the device's values and then tells the graphicsCapsReady listeners. CheckGPUCapabilities
 * reads just the renderer name, level and version, and answers with an empty string for
 * acceptance.
 */
#include "Runtime/Graphics/GraphicsCaps.h"

#include "External/Platform/SystemInfo.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Core/Callbacks/StaticInitialization.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Graphics/GraphicsBindings.h"
#include "Runtime/Mono/ScriptingRuntime.h"

#include <new>

GraphicsCaps::GraphicsCaps()
{
    for (int format = 0; format < kDefaultSampleableTextureFormats; ++format)
        supportsTextureFormat[format] = true;
    supportsRenderTextureFormat[7] = true;
    supportsRenderTextureFormat[9] = true;
    // The member initializer leaves these at zero, so -1 has to be written entry by entry.
    for (int32_t& value : perFormatDeviceValues)
        value = -1;
}

void GraphicsCaps::SharedCapsPostInit()
{
    SharedCapsPostInit(GetPhysicalMemoryMB());
}

void GraphicsCaps::SharedCapsPostInit(int32_t physicalMemoryMB)
{
    // Zero passes because the size is unknown then; 449 MB fails and 450 MB passes.
    const bool enoughMemory = physicalMemoryMB == 0 || physicalMemoryMB >= kMinPhysicalMemoryMBForRenderingPath2;
    // One missing feature is enough to refuse the path. The untouched defaults do so, with level
    // 20 and format 1 unsupported.
    renderingPath2Allowed = shaderCapabilityLevel >= 30 && supportsRenderTextures && supportsRenderTextureFormat[1] &&
                            supportsRenderTargetStencil && featureFlag20 && enoughMemory;
    renderingPath3Allowed = false;
    // Invoked last so that listeners already see both derived flags.
    GetGlobalCallbacks().graphicsCapsReady.Invoke();
}

void GraphicsCaps::ReleaseTexts()
{
    driverText = EngineString();
    versionText = EngineString();
    apiVersionText = EngineString();
    vendorName = EngineString();
    rendererName = EngineString();
}

// Joins the scripting layer's lists when the program starts (this file is linked
// wherever the capabilities are read).
[[maybe_unused]] const bool gSystemInfoInternalCallsAdded =
    (AddModuleInternalCalls(&RegisterSystemInfoInternalCalls), true);

namespace
{
void ReleaseGraphicsCapsTexts(void*)
{
    GetGraphicsCapabilities().ReleaseTexts();
}

// Constructs the record during static construction and frees its texts in the
// static cleanup, while the allocators still exist.
[[maybe_unused]] const int gGraphicsCapsRegistration =
    (GetGraphicsCapabilities(), RegisterStaticInitAndCleanup(nullptr, &ReleaseGraphicsCapsTexts, 0), 0);

int32_t CombinedVersion(const GraphicsCapsGLES& gles)
{
    // Folds the version into one comparable number: 3.1 becomes 31. The order holds while the
    // minor number stays below 10.
    return gles.glMajorVersion * 10 + gles.glMinorVersion;
}

std::string CheckOpenGLESCapabilities(const GraphicsCaps& caps)
{
    const GraphicsCapsGLES& gles = caps.gles;
    const int32_t version = CombinedVersion(gles);
    const char* gpu = caps.rendererName.c_str();
    switch (gles.level)
    {
    case 1:
        if (version > 19)
            return {};
        return Format("OpenGL ES 2.0 is required. Your GPU (%s) or OpenGL ES drivers only supports OpenGL %i.%i", gpu,
                      gles.glMajorVersion, gles.glMinorVersion);
    case 2:
        if (version > 29)
            return {};
        // Both numbers are still zero, as in a freshly built record, so this text leaves the
        // version out.
        if (version == 0)
            return Format("Your GPU (%s) or driver doesn't support OpenGL ES 3", gpu);
        return Format("OpenGL ES 3.0 is required. Your GPU (%s) or OpenGL ES drivers only supports OpenGL %i.%i", gpu,
                      gles.glMajorVersion, gles.glMinorVersion);
    case 3:
    case 4:
        if (version > 30)
            return {};
        return Format("OpenGL ES 3.1 is required. Your GPU (%s) or OpenGL ES drivers only supports OpenGL %i.%i", gpu,
                      gles.glMajorVersion, gles.glMinorVersion);
    default:
        // Level 0, the default, and the desktop levels are accepted whatever version is recorded.
        return {};
    }
}
} // namespace

GraphicsCaps& GetGraphicsCapabilities()
{
    // Never destroyed: the C++ exit would run after the allocators are gone; the
    // static cleanup frees the texts instead.
    alignas(GraphicsCaps) static unsigned char storage[sizeof(GraphicsCaps)];
    // Construction happens on the first call, so static initializers may call this in any order.
    static GraphicsCaps* const caps = new (storage) GraphicsCaps();
    return *caps;
}

std::string CheckGPUCapabilities(const GraphicsCaps& caps, int32_t rendererCode)
{
    switch (rendererCode)
    {
    case kGfxRendererOpenGLES20:
    case kGfxRendererOpenGLES3x:
        return CheckOpenGLESCapabilities(caps);
    case kGfxRendererOpenGLCore:
        // 3.1 gives 31 and is refused; 3.2 gives 32 and is accepted.
        if (CombinedVersion(caps.gles) > 31)
            return {};
        return Format("OpenGL 3.2 is required. Your GPU (%s) or OpenGL drivers only supports OpenGL %i.%i",
                      caps.rendererName.c_str(), caps.gles.glMajorVersion, caps.gles.glMinorVersion);
    default:
        return {};
    }
}
