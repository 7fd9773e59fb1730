#pragma once

#include "Runtime/GfxDeviceGLES/ApiGLES.h"
#include "Runtime/GfxDeviceGLES/RenderSurfacesGLES.h"
#include "Runtime/Graphics/GraphicsCaps.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <utility>
#include <vector>

class TextureIdMap;

// The part of the OpenGL ES device the display surfaces of the shell reach: the
// entry-point table and capabilities of the main context, the texture records,
// the render-buffer handles that wrap the shell's GL objects, and the
// framebuffer each colour and depth pair is drawn through. Made when the GL
// context of the main display is current; main thread only.
class DisplayGlueGLES
{
public:
    // Null when no table could be initialised (no current context). The resolver
    // finds the GL functions (tests give the call logger's).
    static DisplayGlueGLES* Create(GfxDeviceLevelGL requestedLevel, GLProcResolver resolver = GetGLProcAddress);
    static DisplayGlueGLES* Get();
    static void Destroy();
    ~DisplayGlueGLES();

    GLApiTable& GL() { return *m_GL; }
    const GraphicsCaps& Caps() const { return m_Caps; }
    GfxDeviceLevelGL Level() const { return m_Level; }
    SurfaceDeviceGLES& Surfaces() { return *m_Surfaces; }
    TextureIdMap& Textures() { return *m_Textures; }

    // ---- Render-buffer handles ----
    // Wraps a GL texture (or, when it is 0, a renderbuffer) in an engine handle,
    // reusing `existing` when given.
    RenderSurfaceGLES* WrapRenderBuffer(RenderSurfaceGLES* existing, bool color, uint32_t glTexture,
                                        uint32_t glRenderbuffer, uint32_t internalFormat, const ShellSurfaceDesc& desc);
    // A handle with a size and no storage; an existing handle first loses its texture.
    RenderSurfaceGLES* CreatePlaceholder(RenderSurfaceGLES* existing, bool color, const ShellSurfaceDesc& desc);
    void DestroyRenderBuffer(RenderSurfaceGLES* handle);

    // ---- Framebuffers ----
    void RegisterFramebuffer(const RenderSurfaceBase* color, const RenderSurfaceBase* depth, uint32_t framebuffer);
    // 0 when the pair has none registered.
    uint32_t FramebufferOf(const RenderSurfaceBase* color, const RenderSurfaceBase* depth) const;
    void SetBackBuffers(RenderSurfaceGLES* color, RenderSurfaceGLES* depth);
    RenderSurfaceGLES* BackBufferColor() const { return m_BackColor; }
    RenderSurfaceGLES* BackBufferDepth() const { return m_BackDepth; }

private:
    DisplayGlueGLES() = default;

    GraphicsCaps m_Caps;
    std::unique_ptr<GLApiTable> m_GL;
    GfxDeviceLevelGL m_Level = 0;
    std::unique_ptr<TextureIdMap> m_OwnTextures;
    TextureIdMap* m_Textures = nullptr;
    std::unique_ptr<SurfaceDeviceGLES> m_Surfaces;
    std::map<std::pair<const RenderSurfaceBase*, const RenderSurfaceBase*>, uint32_t> m_Framebuffers;
    RenderSurfaceGLES* m_BackColor = nullptr;
    RenderSurfaceGLES* m_BackDepth = nullptr;
};
