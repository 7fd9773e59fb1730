/*
 * Resolves the GL functions by name into the slots of a table and answers questions about the
 * context's strings and extensions. Init drives the work: it makes the table the process-wide
 * current one, loads the entry points, hands the table to the capability code and builds the
 * translation tables from the result. Extension checks read the level and the GL query slots, so
 * both must be set before a guarded fallback is tried. Until Init or SetCaps supplies a capability
 * record, the process-wide one is used.
 */
#include "Runtime/GfxDeviceGLES/ApiGLES.h"

#include "External/OpenGLES/EAGLContext.h"
#include "Runtime/Core/CommandLine/CommandLine.h"
#include "Runtime/Core/Threads/ThreadUtility.h"
#include "Runtime/GfxDeviceGLES/CapsGLES.h"
#include "Runtime/GfxDeviceGLES/TranslationTablesGLES.h"
#include "Runtime/Graphics/GraphicsCaps.h"

#include <EGL/egl.h>
#include <dlfcn.h>

#include <cstring>
#include <mutex>

namespace
{
// One pointer for the whole process, not one per thread; it does not own the table.
GLApiTable* gCurrentApiTable = nullptr;
}

GLApiTable* GetCurrentGLApiTable()
{
    return gCurrentApiTable;
}

void SetCurrentGLApiTable(GLApiTable* table)
{
    gCurrentApiTable = table;
}

EAGLContext* GetCurrentEAGLContext()
{
    return EAGLContext::CurrentContext();
}

// ---- Name resolution ----
void* GetGLProcAddress(const char* name)
{
    static void* program = nullptr;
    static std::once_flag once;
    // A null file name gives a handle to the program itself, whose lookup also covers the
    // libraries loaded with it. The once flag keeps threads that arrive together from opening it
    // twice.
    std::call_once(once, [] { program = dlopen(nullptr, RTLD_LAZY | RTLD_LOCAL); });
    if (program)
        if (void* symbol = dlsym(program, name))
            return symbol;
    // EGL can answer a non-null pointer even for a function the current context does not support,
    // so a filled slot alone is no proof that the call may be used.
    return reinterpret_cast<void*>(eglGetProcAddress(name));
}

// ---- Construction ----
GLApiTable::GLApiTable(GLProcResolver resolver) : m_Resolver(resolver), m_Translation(new GLTranslationTables())
{
    // The zeros the field starts with are no texture target value, so each unit is set to 2D.
    for (int32_t& target : m_UnitTargets)
        target = kTextureTarget2D;
    m_NativeContext = GetCurrentEAGLContext();
    m_Thread = uint64_t(CurrentThreadID());
}

GLApiTable::~GLApiTable()
{
    delete m_Translation;
    // A table that is no longer current must leave the pointer alone, or destroying it would unset
    // its successor.
    if (gCurrentApiTable == this)
        gCurrentApiTable = nullptr;
}

const GraphicsCapsGLES& GLApiTable::Caps() const
{
    return FullCaps().gles;
}

const GraphicsCaps& GLApiTable::FullCaps() const
{
    return m_Caps ? *m_Caps : GetGraphicsCapabilities();
}

void GLApiTable::Init(GraphicsCaps& caps, GfxDeviceLevelGL& level)
{
    // The current context may differ from the one at construction, so it is recorded again; the
    // thread id stays the constructor's.
    m_NativeContext = GetCurrentEAGLContext();
    SetCurrentGLApiTable(this);
    // From here Caps() answers from this record instead of the process-wide one, even while the
    // steps below are still filling it.
    m_Caps = &caps;
    caps.gles.level = level;
    m_Level = level;
    LoadEntryPoints(level);
    InitGlesCapabilities(*this, caps, level);
    // The capability step takes the level by reference and can change it, so the member is brought
    // up to date before the translation tables are built.
    m_Level = level;
    m_Translation->Init(caps, level);
    InitGlesRenderTextureFormats(*this, caps);
}

// ---- Entry points ----
void GLApiTable::LoadEntryPoints(GfxDeviceLevelGL level)
{
    // HasExtension chooses its query by m_Level, so the level is stored before the guarded
    // fallbacks ask.
    m_Level = level;
    // Overwrites the slot with whatever the resolver answers, null included.
    auto resolve = [this](auto& slot, const char* name)
    { slot = reinterpret_cast<std::remove_reference_t<decltype(slot)>>(m_Resolver(name)); };
    // Leaves a filled slot alone, so the order of the calls below is the order of preference.
    auto resolveIfEmpty = [&](auto& slot, const char* name)
    {
        if (!slot)
            resolve(slot, name);
    };

#define ROVED_GL_RESOLVE_CORE(name, type) resolve(name, #name);
    ROVED_GL_CORE_ENTRY_POINTS(ROVED_GL_RESOLVE_CORE)
#undef ROVED_GL_RESOLVE_CORE

    // Buffer storage.
    resolve(glBufferStorage, "glBufferStorage");
    resolveIfEmpty(glBufferStorage, "glBufferStorageEXT");

    // Multisampling: the EXT renderbuffer form wins over the core one, it pairs
    // with the render-to-texture form of the same extension.
    if (auto storage = reinterpret_cast<PFNGLRENDERBUFFERSTORAGEMULTISAMPLEPROC>(
            m_Resolver("glRenderbufferStorageMultisampleEXT")))
        glRenderbufferStorageMultisample = storage;
    resolveIfEmpty(glFramebufferTexture2DMultisample, "glFramebufferTexture2DMultisampleEXT");
    // The storage slot prefers EXT, then core, IMG, APPLE and NV. With core and NV both present,
    // the core pointer stays and NV is not looked up.
    resolveIfEmpty(glRenderbufferStorageMultisample, "glRenderbufferStorageMultisampleIMG");
    resolveIfEmpty(glFramebufferTexture2DMultisample, "glFramebufferTexture2DMultisampleIMG");
    resolveIfEmpty(glRenderbufferStorageMultisample, "glRenderbufferStorageMultisampleAPPLE");
    resolveIfEmpty(glResolveMultisampleFramebufferAPPLE, "glResolveMultisampleFramebufferAPPLE");
    resolveIfEmpty(glRenderbufferStorageMultisample, "glRenderbufferStorageMultisampleNV");

    // Debug functions.
    if (level >= kGfxLevelES2 && level <= kGfxLevelES31AEP)
    {
        // On ES the debug functions carry the KHR suffix, on desktop GL they have none. Level 5
        // falls in neither branch and goes straight on to the ARB names.
        resolveIfEmpty(glDebugMessageControl, "glDebugMessageControlKHR");
        resolveIfEmpty(glDebugMessageCallback, "glDebugMessageCallbackKHR");
        resolveIfEmpty(glDebugMessageInsert, "glDebugMessageInsertKHR");
        resolveIfEmpty(glObjectLabel, "glObjectLabelKHR");
        resolveIfEmpty(glGetObjectLabel, "glGetObjectLabelKHR");
        resolveIfEmpty(glPushDebugGroup, "glPushDebugGroupKHR");
        resolveIfEmpty(glPopDebugGroup, "glPopDebugGroupKHR");
    }
    else if (IsDesktopLevel(level))
    {
        resolveIfEmpty(glDebugMessageControl, "glDebugMessageControl");
        resolveIfEmpty(glDebugMessageCallback, "glDebugMessageCallback");
        resolveIfEmpty(glDebugMessageInsert, "glDebugMessageInsert");
        resolveIfEmpty(glObjectLabel, "glObjectLabel");
        resolveIfEmpty(glGetObjectLabel, "glGetObjectLabel");
        resolveIfEmpty(glPushDebugGroup, "glPushDebugGroup");
        resolveIfEmpty(glPopDebugGroup, "glPopDebugGroup");
    }
    resolveIfEmpty(glDebugMessageControl, "glDebugMessageControlARB");
    resolveIfEmpty(glDebugMessageCallback, "glDebugMessageCallbackARB");
    resolveIfEmpty(glDebugMessageInsert, "glDebugMessageInsertARB");
    resolveIfEmpty(glPushGroupMarkerEXT, "glPushGroupMarkerEXT");
    resolveIfEmpty(glPopGroupMarkerEXT, "glPopGroupMarkerEXT");
    resolveIfEmpty(glLabelObjectEXT, "glLabelObjectEXT");
    resolveIfEmpty(glGetObjectLabelEXT, "glGetObjectLabelEXT");

    // Timer queries.
    resolveIfEmpty(glGenQueries, "glGenQueriesEXT");
    resolveIfEmpty(glDeleteQueries, "glDeleteQueriesEXT");
    resolveIfEmpty(glQueryCounter, "glQueryCounterEXT");
    resolveIfEmpty(glGetQueryObjectui64v, "glGetQueryObjectui64vEXT");
    resolveIfEmpty(glGenQueries, "glGenQueriesEXT");
    resolveIfEmpty(glDeleteQueries, "glDeleteQueriesEXT");
    // The NV form stands in only where neither an earlier lookup nor the EXT name filled the slot.
    resolveIfEmpty(glQueryCounter, "glQueryCounterNV");
    resolveIfEmpty(glGetQueryObjectui64v, "glGetQueryObjectui64vNV");

    // Extension-guarded fallbacks.
    if (HasExtension("GL_OES_texture_3D"))
    {
        resolveIfEmpty(glTexImage3D, "glTexImage3DOES");
        resolveIfEmpty(glTexSubImage3D, "glTexSubImage3DOES");
    }
    if (HasExtension("GL_OES_vertex_array_object"))
    {
        resolveIfEmpty(glBindVertexArray, "glBindVertexArrayOES");
        resolveIfEmpty(glDeleteVertexArrays, "glDeleteVertexArraysOES");
        resolveIfEmpty(glGenVertexArrays, "glGenVertexArraysOES");
    }
    if (HasExtension("GL_EXT_draw_buffers"))
        resolveIfEmpty(glDrawBuffers, "glDrawBuffersEXT");
    else if (HasExtension("GL_NV_draw_buffers"))
        resolveIfEmpty(glDrawBuffers, "glDrawBuffersNV");
    if (HasExtension("GL_NV_read_buffer"))
        resolveIfEmpty(glReadBuffer, "glReadBufferNV");
    if (HasExtension("GL_NV_framebuffer_blit"))
        resolveIfEmpty(glBlitFramebuffer, "glBlitFramebufferNV");
    // The EXT discard call takes the same target, count and attachment list as
    // glInvalidateFramebuffer, so it fits the slot.
    if (HasExtension("GL_EXT_discard_framebuffer"))
        resolveIfEmpty(glInvalidateFramebuffer, "glDiscardFramebufferEXT");
    if (HasExtension("GL_EXT_map_buffer_range"))
    {
        resolveIfEmpty(glMapBufferRange, "glMapBufferRangeEXT");
        resolveIfEmpty(glFlushMappedBufferRange, "glFlushMappedBufferRangeEXT");
        // The EXT range mapping extension shares the unmap function of the older OES one, so the
        // OES name is tried first.
        resolveIfEmpty(glUnmapBuffer, "glUnmapBufferOES");
        resolveIfEmpty(glUnmapBuffer, "glUnmapBufferEXT");
    }
    if (HasExtension("GL_OES_get_program_binary"))
    {
        resolveIfEmpty(glGetProgramBinary, "glGetProgramBinaryOES");
        resolveIfEmpty(glProgramBinary, "glProgramBinaryOES");
    }
    // The choice follows what the driver advertises, not whether the slot got filled: with both
    // extensions present, only the OES name is looked up.
    if (HasExtension("GL_OES_copy_image"))
        resolveIfEmpty(glCopyImageSubData, "glCopyImageSubDataOES");
    else if (HasExtension("GL_EXT_copy_image"))
        resolveIfEmpty(glCopyImageSubData, "glCopyImageSubDataEXT");
    if (HasExtension("GL_OES_tessellation_shader"))
    {
        resolveIfEmpty(glPatchParameteri, "glPatchParameteriOES");
        resolveIfEmpty(glPatchParameterfv, "glPatchParameterfvOES");
    }
    else if (HasExtension("GL_EXT_tessellation_shader"))
    {
        resolveIfEmpty(glPatchParameteri, "glPatchParameteriEXT");
        resolveIfEmpty(glPatchParameterfv, "glPatchParameterfvEXT");
    }
    if (HasExtension("GL_OES_draw_elements_base_vertex"))
    {
        resolveIfEmpty(glDrawElementsBaseVertex, "glDrawElementsBaseVertexOES");
        resolveIfEmpty(glDrawElementsInstancedBaseVertex, "glDrawElementsInstancedBaseVertexOES");
    }
    else if (HasExtension("GL_EXT_draw_elements_base_vertex"))
    {
        resolveIfEmpty(glDrawElementsBaseVertex, "glDrawElementsBaseVertexEXT");
        resolveIfEmpty(glDrawElementsInstancedBaseVertex, "glDrawElementsInstancedBaseVertexEXT");
    }
    if (HasExtension("GL_ARB_sparse_texture"))
        resolveIfEmpty(glTexPageCommitment, "glTexPageCommitmentARB");
    else if (HasExtension("GL_EXT_sparse_texture"))
        resolveIfEmpty(glTexPageCommitment, "glTexPageCommitmentEXT");
    if (HasExtension("GL_EXT_texture_storage"))
    {
        resolveIfEmpty(glTexStorage2D, "glTexStorage2DEXT");
        resolveIfEmpty(glTexStorage3D, "glTexStorage3DEXT");
    }
    if (HasExtension("GL_KHR_blend_equation_advanced"))
        resolveIfEmpty(glBlendBarrier, "glBlendBarrierKHR");
    else if (HasExtension("GL_NV_blend_equation_advanced"))
        resolveIfEmpty(glBlendBarrier, "glBlendBarrierNV");
}

// ---- Extensions ----
bool GLApiTable::HasExtension(const char* name) const
{
    // The switch also turns off every guarded fallback in LoadEntryPoints, while the unguarded
    // lookups still run.
    if (HasCommandLineArgument("no-extensions"))
        return false;
    // ES 2 offers only one space-separated list; the indexed query further down came with ES 3.
    if (m_Level == kGfxLevelES2)
    {
        const char* list = glGetString ? reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS)) : nullptr;
        if (!list)
            return false;
        // An occurrence followed by more name characters is a longer name.
        const size_t length = std::strlen(name);
        // Looking for GL_EXT_draw_buffers in "GL_EXT_draw_buffers_indexed GL_EXT_draw_buffers",
        // the first hit is followed by '_' and passed over, and the second ends the list and
        // counts.
        for (const char* at = std::strstr(list, name); at; at = std::strstr(at + length, name))
            if (at[length] == ' ' || at[length] == '\0')
                return true;
        return false;
    }
    if (!glGetIntegerv || !glGetStringi)
        return false;
    // Starts at 0 so that a failed query, which writes nothing, leads to an empty loop.
    GLint count = 0;
    glGetIntegerv(GL_NUM_EXTENSIONS, &count);
    for (GLint i = 0; i < count; ++i)
    {
        const char* extension = reinterpret_cast<const char*>(glGetStringi(GL_EXTENSIONS, GLuint(i)));
        if (extension && std::strcmp(extension, name) == 0)
            return true;
    }
    return false;
}

std::string GLApiTable::GetExtensionString() const
{
    if (m_Level == kGfxLevelES2)
    {
        const char* list = GetString(3);
        // A std::string cannot be built from a null pointer, so a missing list becomes empty text.
        return list ? list : "";
    }
    std::string text;
    if (!glGetIntegerv || !glGetStringi)
        return text;
    GLint count = 0;
    glGetIntegerv(GL_NUM_EXTENSIONS, &count);
    // Each name gets a space in front, so this text starts with one, unlike the ES 2 list, which
    // is returned as the driver wrote it.
    for (GLint i = 0; i < count; ++i)
        if (const char* extension = reinterpret_cast<const char*>(glGetStringi(GL_EXTENSIONS, GLuint(i))))
            text += std::string(" ") + extension;
    return text;
}

const char* GLApiTable::GetString(int index) const
{
    if (!glGetString)
        return nullptr;
    // The four names have consecutive values from GL_VENDOR on, so index 2 asks for GL_VERSION;
    // index must be 0 to 3.
    return reinterpret_cast<const char*>(glGetString(GLenum(GL_VENDOR + index)));
}
