#include "Runtime/iPhone/DisplayEntryPoints.h"

#include "Runtime/GfxDeviceGLES/DisplayGlueGLES.h"
#include "Runtime/GfxDeviceGLES/TranslationTablesGLES.h"
#include "Runtime/Misc/BuildSettings.h"

#include <vector>

namespace
{
int32_t gSelectedRenderingAPI = kRenderingAPINone;
ScreenshotHandler gScreenshotHandler;

ShellSurfaceDesc ToShellDesc(const RenderBufferDesc& desc)
{
    return ShellSurfaceDesc{desc.width, desc.height, desc.depth, desc.samples, desc.backBuffer};
}
} // namespace

// ---- Rendering APIs ----
int32_t GetAllowedRenderingAPIs(int32_t capacity, int32_t* out)
{
    std::vector<int32_t> allowed;
    if (const BuildSettings* settings = GetBuildSettings())
    {
        const size_t considered = std::min<size_t>(settings->m_GraphicsAPIs.size(), 3);
        for (size_t i = 0; i < considered; ++i)
        {
            switch (settings->m_GraphicsAPIs[i])
            {
            case 16: allowed.push_back(kRenderingAPIMetal); break;
            case 11: allowed.push_back(kRenderingAPIOpenGLES3); break;
            case 8: allowed.push_back(kRenderingAPIOpenGLES2); break;
            default: break;
            }
        }
    }
    if (allowed.empty())
        allowed.push_back(kRenderingAPIOpenGLES2);
    const int32_t count = std::min<int32_t>(int32_t(allowed.size()), capacity);
    for (int32_t i = 0; i < count; ++i)
        out[i] = allowed[size_t(i)];
    return count;
}

int32_t GetSelectedRenderingAPI()
{
    return gSelectedRenderingAPI;
}

void SetSelectedRenderingAPI(int32_t api)
{
    gSelectedRenderingAPI = api;
}

// ---- Render buffers ----
bool GLESHasExtension(const char* name)
{
    DisplayGlueGLES* glue = DisplayGlueGLES::Get();
    return glue && glue->GL().HasExtension(name);
}

RenderSurfaceGLES* WrapGLESRenderBuffer(RenderSurfaceGLES* existing, bool color, uint32_t glTexture,
                                        uint32_t glRenderbuffer, uint32_t glFormat, const RenderBufferDesc& desc)
{
    DisplayGlueGLES* glue = DisplayGlueGLES::Get();
    if (!glue)
        return existing;
    return glue->WrapRenderBuffer(existing, color, glTexture, glRenderbuffer, glFormat, ToShellDesc(desc));
}

RenderSurfaceGLES* CreatePlaceholderRenderBuffer(RenderSurfaceGLES* existing, bool color, const RenderBufferDesc& desc)
{
    DisplayGlueGLES* glue = DisplayGlueGLES::Get();
    if (!glue)
        return existing;
    return glue->CreatePlaceholder(existing, color, ToShellDesc(desc));
}

void DestroyRenderBuffer(RenderSurfaceGLES* handle)
{
    if (DisplayGlueGLES* glue = DisplayGlueGLES::Get())
        glue->DestroyRenderBuffer(handle);
}

void ReleaseDisplayRenderBuffers(RenderSurfaceGLES*, RenderSurfaceGLES*)
{
    if (DisplayGlueGLES* glue = DisplayGlueGLES::Get())
        glue->GL().Submit(1);
}

void RegisterFramebufferGLES(RenderSurfaceGLES* color, RenderSurfaceGLES* depth, uint32_t framebuffer)
{
    if (DisplayGlueGLES* glue = DisplayGlueGLES::Get())
        glue->RegisterFramebuffer(color, depth, framebuffer);
}

void BindFramebufferGLES(int32_t target, uint32_t framebuffer)
{
    if (DisplayGlueGLES* glue = DisplayGlueGLES::Get())
        glue->GL().BindFramebuffer(target == 1 ? 1 : 0, framebuffer);
}

void BlitToSystemBuffers(RenderSurfaceGLES* sourceColor, RenderSurfaceGLES* systemColor,
                         RenderSurfaceGLES* systemDepth)
{
    DisplayGlueGLES* glue = DisplayGlueGLES::Get();
    if (!glue || !sourceColor || !systemColor)
        return;
    GLApiTable& gl = glue->GL();
    const uint32_t source = glue->FramebufferOf(sourceColor, nullptr) ? glue->FramebufferOf(sourceColor, nullptr)
                                                                      : 0;
    uint32_t sourceFramebuffer = source;
    // The source's framebuffer is the one registered with its depth; find it by colour.
    if (sourceFramebuffer == 0)
        for (RenderSurfaceGLES* depth : {glue->BackBufferDepth(), systemDepth})
            if (uint32_t found = glue->FramebufferOf(sourceColor, depth))
                sourceFramebuffer = found;
    const uint32_t destination = glue->FramebufferOf(systemColor, systemDepth);
    // A framebuffer blit scales with linear filtering; it needs no program of its own.
    gl.BindFramebuffer(1, sourceFramebuffer);
    gl.BindFramebuffer(0, destination);
    if (gl.glBlitFramebuffer)
        gl.glBlitFramebuffer(0, 0, sourceColor->width, sourceColor->height, 0, 0, systemColor->width,
                             systemColor->height, GL_COLOR_BUFFER_BIT, GL_LINEAR);
}

void SetMainDisplayBackBuffers(RenderSurfaceGLES* color, RenderSurfaceGLES* depth)
{
    if (DisplayGlueGLES* glue = DisplayGlueGLES::Get())
        glue->SetBackBuffers(color, depth);
}

// ---- Screenshots ----
void RequestScreenshot(ScreenshotHandler handler)
{
    gScreenshotHandler = std::move(handler);
}

bool IsScreenshotRequested()
{
    return static_cast<bool>(gScreenshotHandler);
}

void CaptureScreenshot()
{
    DisplayGlueGLES* glue = DisplayGlueGLES::Get();
    if (!glue || !gScreenshotHandler)
        return;
    const RenderSurfaceGLES* color = glue->BackBufferColor();
    const int32_t width = color ? color->width : 0;
    const int32_t height = color ? color->height : 0;
    std::vector<uint8_t> pixels(size_t(width) * size_t(height) * 4);
    if (!pixels.empty())
        glue->GL().glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    ScreenshotHandler handler = std::move(gScreenshotHandler);
    gScreenshotHandler = nullptr;
    handler(width, height, pixels.data());
}
