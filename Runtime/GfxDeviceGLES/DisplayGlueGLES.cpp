/*
 * Sets up and holds the one glue object through which the shell's render buffers become engine
 * surface handles. Create needs a current EAGL context; after it succeeds, Get returns the object
 * until Destroy. The handles then serve as keys for framebuffer names and as back buffers, and
 * DestroyRenderBuffer removes them from both before freeing them.
 */
#include "Runtime/GfxDeviceGLES/DisplayGlueGLES.h"

#include "Runtime/GfxDevice/TextureIdMap.h"
#include "Runtime/GfxDeviceGLES/TranslationTablesGLES.h"

namespace
{
std::unique_ptr<DisplayGlueGLES> gDisplayGlue;
}

DisplayGlueGLES* DisplayGlueGLES::Create(GfxDeviceLevelGL requestedLevel, GLProcResolver resolver)
{
    if (!GetCurrentEAGLContext())
        return nullptr;
    std::unique_ptr<DisplayGlueGLES> glue(new DisplayGlueGLES());
    glue->m_GL = std::make_unique<GLApiTable>(resolver);
    // The engine's texture map when the device set-up made one, else our own.
    glue->m_Textures = GetTextureIdMap();
    if (!glue->m_Textures)
    {
        glue->m_OwnTextures = std::make_unique<TextureIdMap>();
        glue->m_Textures = glue->m_OwnTextures.get();
    }
    // The entry-point table and the texture map are dereferenced here, so both have to exist by
    // now.
    glue->m_Surfaces.reset(new SurfaceDeviceGLES{*glue->m_GL, *glue->m_Textures, glue->m_Caps, {}, {}, {}});
    UseDefaultSurfaceHooks(*glue->m_Surfaces);
    glue->m_Level = requestedLevel;
    glue->m_GL->Init(glue->m_Caps, glue->m_Level);
    glue->m_GL->ResetState();
    // An earlier glue is destroyed by this assignment, once the new one is fully set up; after the
    // early null return above it stays in place.
    gDisplayGlue = std::move(glue);
    return gDisplayGlue.get();
}

DisplayGlueGLES* DisplayGlueGLES::Get()
{
    return gDisplayGlue.get();
}

void DisplayGlueGLES::Destroy()
{
    gDisplayGlue.reset();
}

DisplayGlueGLES::~DisplayGlueGLES()
{
    // The current table is cleared only when it is this object's own, so an old glue that is being
    // replaced does not unset the table of a newer one.
    if (GetCurrentGLApiTable() == m_GL.get())
        SetCurrentGLApiTable(nullptr);
}

// ---- Render-buffer handles ----
RenderSurfaceGLES* DisplayGlueGLES::WrapRenderBuffer(RenderSurfaceGLES* existing, bool color, uint32_t glTexture,
                                                     uint32_t glRenderbuffer, uint32_t internalFormat,
                                                     const ShellSurfaceDesc& desc)
{
    // A texture first: a renderbuffer handle has no texture record.
    return SetupShellSurfaceWithInternalFormat(*m_Surfaces, existing, color, kTextureTarget2D, glTexture,
                                               glTexture ? 0 : glRenderbuffer, internalFormat, 0, desc);
}

RenderSurfaceGLES* DisplayGlueGLES::CreatePlaceholder(RenderSurfaceGLES* existing, bool color,
                                                      const ShellSurfaceDesc& desc)
{
    // Find has to come before Erase, because the record's pointer is needed for the delete. The ID
    // is then cleared, or the handle would still name an erased entry.
    if (existing && existing->textureID.id != 0)
    {
        auto* record = static_cast<TextureRecordGLES*>(m_Textures->Find(existing->textureID.id));
        m_Textures->Erase(existing->textureID.id);
        delete record;
        existing->textureID = TextureID{};
    }
    return SetupShellSurface(*m_Surfaces, existing, color, kTextureTarget2D, 0, 0, 0, kSurfaceFlagNoStorage, desc);
}

void DisplayGlueGLES::DestroyRenderBuffer(RenderSurfaceGLES* handle)
{
    if (!handle)
        return;
    // The keys are raw addresses: a pair left behind could match a later handle allocated at the
    // same address and return the wrong framebuffer. Both halves are checked, since a handle can
    // be the colour or the depth side.
    for (auto it = m_Framebuffers.begin(); it != m_Framebuffers.end();)
        it = (it->first.first == handle || it->first.second == handle) ? m_Framebuffers.erase(it) : std::next(it);
    if (m_BackColor == handle)
        m_BackColor = nullptr;
    if (m_BackDepth == handle)
        m_BackDepth = nullptr;
    // The GL objects belong to the shell: only the record of the handle goes.
    if (handle->textureID.id != 0)
    {
        auto* record = static_cast<TextureRecordGLES*>(m_Textures->Find(handle->textureID.id));
        m_Textures->Erase(handle->textureID.id);
        delete record;
    }
    // The count is a separate allocation, so it has to go while the handle can still be read.
    delete handle->refCount;
    FreeRenderSurfaceGLES(handle);
}

// ---- Framebuffers ----
void DisplayGlueGLES::RegisterFramebuffer(const RenderSurfaceBase* color, const RenderSurfaceBase* depth,
                                          uint32_t framebuffer)
{
    // Registering a pair again overwrites its earlier framebuffer name.
    m_Framebuffers[{color, depth}] = framebuffer;
}

uint32_t DisplayGlueGLES::FramebufferOf(const RenderSurfaceBase* color, const RenderSurfaceBase* depth) const
{
    auto found = m_Framebuffers.find({color, depth});
    return found == m_Framebuffers.end() ? 0 : found->second;
}

void DisplayGlueGLES::SetBackBuffers(RenderSurfaceGLES* color, RenderSurfaceGLES* depth)
{
    // Plain pointers without ownership; DestroyRenderBuffer sets them to null when their handle
    // goes.
    m_BackColor = color;
    m_BackDepth = depth;
}
