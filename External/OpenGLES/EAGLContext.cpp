#include "External/OpenGLES/EAGLContext.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GLES3/gl3.h>

#include <cstring>
#include <mutex>

class EAGLSharegroup
{
public:
    EGLContext firstContext = EGL_NO_CONTEXT;
};

namespace
{
// ---- Display ----
struct EGLDisplayState
{
    EGLDisplay display = EGL_NO_DISPLAY;
    bool surfaceless = false;
};

bool HasEGLExtension(const char* list, const char* name)
{
    if (!list)
        return false;
    const size_t length = std::strlen(name);
    for (const char* at = std::strstr(list, name); at; at = std::strstr(at + 1, name))
        if ((at == list || at[-1] == ' ') && (at[length] == ' ' || at[length] == '\0'))
            return true;
    return false;
}

// Mesa's surfaceless platform first: it needs no window system, so a machine
// without one (CI) renders on llvmpipe all the same.
const EGLDisplayState& Display()
{
    static EGLDisplayState state;
    static std::once_flag once;
    std::call_once(
        once,
        []
        {
            const char* clientExtensions = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
            EGLDisplay display = EGL_NO_DISPLAY;
            if (HasEGLExtension(clientExtensions, "EGL_MESA_platform_surfaceless"))
            {
                auto getPlatformDisplay =
                    reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
                if (getPlatformDisplay)
                    display = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
            }
            EGLint major = 0, minor = 0;
            if (display != EGL_NO_DISPLAY && !eglInitialize(display, &major, &minor))
                display = EGL_NO_DISPLAY;
            if (display == EGL_NO_DISPLAY)
            {
                display = eglGetDisplay(EGL_DEFAULT_DISPLAY);
                if (display != EGL_NO_DISPLAY && !eglInitialize(display, &major, &minor))
                    display = EGL_NO_DISPLAY;
            }
            if (display == EGL_NO_DISPLAY || !eglBindAPI(EGL_OPENGL_ES_API))
                return;
            state.display = display;
            state.surfaceless = HasEGLExtension(eglQueryString(display, EGL_EXTENSIONS), "EGL_KHR_surfaceless_context");
        });
    return state;
}

thread_local EAGLContext* tCurrentContext = nullptr;
} // namespace

// ---- Contexts ----
std::shared_ptr<EAGLContext> EAGLContext::InitWithAPI(int32_t api, const std::shared_ptr<EAGLSharegroup>& sharegroup)
{
    if (api != kEAGLRenderingAPIOpenGLES2 && api != kEAGLRenderingAPIOpenGLES3)
        return nullptr;
    const EGLDisplayState& state = Display();
    if (state.display == EGL_NO_DISPLAY)
        return nullptr;

    const EGLint renderable = api == kEAGLRenderingAPIOpenGLES3 ? EGL_OPENGL_ES3_BIT : EGL_OPENGL_ES2_BIT;
    const EGLint configAttributes[] = {EGL_RENDERABLE_TYPE, renderable, EGL_SURFACE_TYPE,
                                       state.surfaceless ? 0 : EGL_PBUFFER_BIT, EGL_NONE};
    EGLConfig config = nullptr;
    EGLint configCount = 0;
    if (!eglChooseConfig(state.display, configAttributes, &config, 1, &configCount) || configCount < 1)
        return nullptr;

    const EGLint contextAttributes[] = {EGL_CONTEXT_MAJOR_VERSION, api == kEAGLRenderingAPIOpenGLES3 ? 3 : 2, EGL_NONE};
    const EGLContext shareWith = sharegroup ? static_cast<EGLContext>(sharegroup->firstContext) : EGL_NO_CONTEXT;
    EGLContext context = eglCreateContext(state.display, config, shareWith, contextAttributes);
    if (context == EGL_NO_CONTEXT)
        return nullptr;

    std::shared_ptr<EAGLContext> result(new EAGLContext());
    result->m_API = api;
    result->m_Context = context;
    if (!state.surfaceless)
    {
        const EGLint pbufferAttributes[] = {EGL_WIDTH, 1, EGL_HEIGHT, 1, EGL_NONE};
        result->m_Surface = eglCreatePbufferSurface(state.display, config, pbufferAttributes);
    }
    result->m_Sharegroup = sharegroup ? sharegroup : std::make_shared<EAGLSharegroup>();
    if (!sharegroup)
        result->m_Sharegroup->firstContext = context;
    return result;
}

EAGLContext::~EAGLContext()
{
    const EGLDisplayState& state = Display();
    if (tCurrentContext == this)
        SetCurrentContext(nullptr);
    if (m_Surface)
        eglDestroySurface(state.display, static_cast<EGLSurface>(m_Surface));
    // The group's first context stays alive while others may share with it: EGL
    // keeps shared objects alive with any context of the group, so destroying it
    // only drops the handle the group made new contexts with.
    if (m_Sharegroup && m_Sharegroup->firstContext == m_Context)
        m_Sharegroup->firstContext = EGL_NO_CONTEXT;
    eglDestroyContext(state.display, static_cast<EGLContext>(m_Context));
}

bool EAGLContext::SetCurrentContext(EAGLContext* context)
{
    const EGLDisplayState& state = Display();
    if (state.display == EGL_NO_DISPLAY)
        return context == nullptr;
    bool made;
    if (!context)
        made = eglMakeCurrent(state.display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    else
    {
        EGLSurface surface = context->m_Surface ? static_cast<EGLSurface>(context->m_Surface) : EGL_NO_SURFACE;
        made = eglMakeCurrent(state.display, surface, surface, static_cast<EGLContext>(context->m_Context));
    }
    if (made)
        tCurrentContext = context;
    return made;
}

EAGLContext* EAGLContext::CurrentContext()
{
    return tCurrentContext;
}

// ---- Drawables ----
bool EAGLContext::RenderbufferStorageFromDrawable(uint32_t target, CAEAGLLayer* layer)
{
    if (tCurrentContext != this)
        return false;
    if (!layer)
    {
        // No storage: a zero-sized renderbuffer, as a detached layer leaves it.
        glRenderbufferStorage(target, GL_RGBA8, 0, 0);
        m_StorageLayer = nullptr;
        return true;
    }
    glRenderbufferStorage(target, GL_RGBA8, GLsizei(layer->pixelWidth), GLsizei(layer->pixelHeight));
    m_StorageLayer = layer;
    return glGetError() == GL_NO_ERROR;
}

bool EAGLContext::PresentRenderbuffer(uint32_t)
{
    if (tCurrentContext != this || !m_StorageLayer)
        return false;
    glFlush();
    ++m_StorageLayer->presentCount;
    if (m_StorageLayer->onPresent)
        m_StorageLayer->onPresent(*m_StorageLayer);
    return true;
}

bool IsOpenGLESAvailable()
{
    return Display().display != EGL_NO_DISPLAY;
}
