/*
 * Runs EAGL-style contexts on EGL and shows their layers in windows. One process-wide display is
 * opened on first use, and a window system has to be chosen before that. A context gives a
 * renderbuffer a layer's storage, which also ties it to the layer's window, if there is one.
 * Presenting then scales that renderbuffer into the window surface or a shared-memory picture,
 * draws the overlays on top and hands over the frame. GL state touched on the way is put back, and
 * window errors are kept as text in the window's failure, which blocks further presents.
 */
#include "External/OpenGLES/EAGLContext.h"

#include "External/OpenGLES/EAGLSharedMemoryPicture.h"
#include "External/OpenGLES/ExtensionList.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GLES3/gl3.h>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <mutex>
#include <string>

class EAGLSharegroup
{
public:
    // Contexts added to the group are created sharing objects with this handle. InitWithAPI sets
    // it for a new group, and the destructor of the context that owns the handle clears it.
    EGLContext firstContext = EGL_NO_CONTEXT;
};

namespace
{
// ---- Display ----
struct EGLDisplayState
{
    // Stays EGL_NO_DISPLAY when opening failed, which is how the callers recognise that no context
    // can be made.
    EGLDisplay display = EGL_NO_DISPLAY;
    // True when a context can be current with no surface at all. When false, each context carries
    // a 1x1 pbuffer just to be made current.
    bool surfaceless = false;
    // On a window system's display: the one configuration of every context and
    // window surface, that of the windows' visual.
    EGLConfig windowConfig = nullptr;
};

// The window system asked for before the display opened, and why its display
// could not serve.
struct WindowSystemRequest
{
    // Null selects the windowless display. It is read again later to create shared-memory
    // pictures, so the X connection has to outlive the windows shown through it.
    void* x11Display = nullptr;
    EGLint visualID = 0;
    std::string error;
};

// Filled by EAGLUseWindowSystem before the display opens; opening it writes only the error.
WindowSystemRequest gWindowSystem;
std::atomic<bool> gDisplayOpened{false};


// eglGetError returns the error of the latest EGL call on this thread and resets it, so this has
// to run straight after the failing call. A failed allocation, for example, ends the text with
// "(EGL error 0x3003)".
std::string EGLErrorText(const char* what)
{
    char code[16];
    std::snprintf(code, sizeof(code), "0x%04X", unsigned(eglGetError()));
    return std::string(what) + " (EGL error " + code + ")";
}

// The function belongs to an extension, so its address is asked for at run time. Where it is
// absent the result is EGL_NO_DISPLAY, the same as for a platform that cannot be opened.
EGLDisplay PlatformDisplay(EGLenum platform, void* nativeDisplay)
{
    auto getPlatformDisplay =
        reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    return getPlatformDisplay ? getPlatformDisplay(platform, nativeDisplay, nullptr) : EGL_NO_DISPLAY;
}

// Mesa's surfaceless platform first: it needs no window system, so a machine
// without one (CI) renders on llvmpipe all the same.
void OpenWindowlessDisplay(EGLDisplayState& state)
{
    // Asking without a display yields the client extensions, which are known before any display is
    // initialised.
    const char* clientExtensions = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
    EGLDisplay display = EGL_NO_DISPLAY;
    if (ExtensionListHas(clientExtensions, "EGL_MESA_platform_surfaceless"))
        display = PlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY);
    EGLint major = 0, minor = 0;
    // A display that cannot be initialised counts as none, so the default display below still gets
    // its turn.
    if (display != EGL_NO_DISPLAY && !eglInitialize(display, &major, &minor))
        display = EGL_NO_DISPLAY;
    if (display == EGL_NO_DISPLAY)
    {
        display = eglGetDisplay(EGL_DEFAULT_DISPLAY);
        if (display != EGL_NO_DISPLAY && !eglInitialize(display, &major, &minor))
            display = EGL_NO_DISPLAY;
    }
    // Returning here leaves the state at its defaults, so state.display tells of the failure. The
    // display is stored only once it is fully usable.
    if (display == EGL_NO_DISPLAY || !eglBindAPI(EGL_OPENGL_ES_API))
        return;
    state.display = display;
    state.surfaceless = ExtensionListHas(eglQueryString(display, EGL_EXTENSIONS), "EGL_KHR_surfaceless_context");
}

// The X11 display's EGL display and the configuration of the requested visual,
// or nothing with the request's error.
void OpenWindowSystemDisplay(EGLDisplayState& state, WindowSystemRequest& request)
{
    const char* clientExtensions = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
    if (!ExtensionListHas(clientExtensions, "EGL_EXT_platform_x11") &&
        !ExtensionListHas(clientExtensions, "EGL_KHR_platform_x11"))
    {
        request.error = "EGL offers no X11 platform";
        return;
    }
    EGLDisplay display = PlatformDisplay(EGL_PLATFORM_X11_KHR, request.x11Display);
    EGLint major = 0, minor = 0;
    if (display == EGL_NO_DISPLAY || !eglInitialize(display, &major, &minor) || !eglBindAPI(EGL_OPENGL_ES_API))
    {
        request.error = EGLErrorText("the X11 display has no OpenGL ES display");
        return;
    }
    const bool surfaceless = ExtensionListHas(eglQueryString(display, EGL_EXTENSIONS), "EGL_KHR_surfaceless_context");
    // Without surfaceless contexts, InitWithAPI makes a pbuffer with this same configuration, so
    // it then has to support both kinds of surface.
    const EGLint surfaces = EGL_WINDOW_BIT | (surfaceless ? 0 : EGL_PBUFFER_BIT);
    // Both bits are required because the one configuration serves OpenGL ES 2 and ES 3 contexts
    // alike.
    const EGLint renderable = EGL_OPENGL_ES2_BIT | EGL_OPENGL_ES3_BIT;
    const EGLint attributes[] = {EGL_SURFACE_TYPE, surfaces, EGL_RENDERABLE_TYPE, renderable, EGL_RED_SIZE, 8,
                                 EGL_GREEN_SIZE,   8,        EGL_BLUE_SIZE,       8,          EGL_NONE};
    EGLConfig configs[256];
    EGLint count = 0;
    // A failed query is treated as an empty list and ends in the error for a missing visual below.
    if (!eglChooseConfig(display, attributes, configs, EGLint(std::size(configs)), &count))
        count = 0;
    for (EGLint i = 0; i < count && !state.windowConfig; ++i)
    {
        // EGL cannot be relied on to filter by visual ID in eglChooseConfig, so the candidates are
        // compared one by one. The first match wins, which keeps EGL's own order of preference.
        EGLint visual = 0;
        if (eglGetConfigAttrib(display, configs[i], EGL_NATIVE_VISUAL_ID, &visual) && visual == request.visualID)
            state.windowConfig = configs[i];
    }
    if (!state.windowConfig)
    {
        char visual[16];
        std::snprintf(visual, sizeof(visual), "0x%X", unsigned(request.visualID));
        request.error = std::string("no OpenGL ES configuration draws windows of the X visual ") + visual;
        // The state has not received the display yet, so it is closed here and later calls see
        // EGL_NO_DISPLAY.
        eglTerminate(display);
        return;
    }
    state.display = display;
    state.surfaceless = surfaceless;
}

// Written only inside the call_once of Display() and constant afterwards, so threads may read it
// without a lock.
EGLDisplayState gDisplay;

// The first call opens the display while concurrent callers wait for it. The outcome is final:
// after a failure, later calls return the same empty state and do not try again.
const EGLDisplayState& Display()
{
    static std::once_flag once;
    std::call_once(once,
                   []
                   {
                       // Set before the opening starts, so that EAGLUseWindowSystem refuses a
                       // change from then on.
                       gDisplayOpened = true;
                       if (gWindowSystem.x11Display)
                           OpenWindowSystemDisplay(gDisplay, gWindowSystem);
                       else
                           OpenWindowlessDisplay(gDisplay);
                   });
    return gDisplay;
}

// Each thread's current context, matching EGL's own per-thread rule. SetCurrentContext changes it
// only after EGL has accepted the switch.
thread_local EAGLContext* tCurrentContext = nullptr;
} // namespace

// ---- Contexts ----
std::shared_ptr<EAGLContext> EAGLContext::InitWithAPI(int32_t api, const std::shared_ptr<EAGLSharegroup>& sharegroup)
{
    // Returns null for another API, a missing display, no fitting configuration or a refused
    // context. The new context is not made current.
    if (api != kEAGLRenderingAPIOpenGLES2 && api != kEAGLRenderingAPIOpenGLES3)
        return nullptr;
    const EGLDisplayState& state = Display();
    if (state.display == EGL_NO_DISPLAY)
        return nullptr;

    // On a window system every context takes the windows' configuration, so
    // that the one storing a shown layer can draw the window's surface.
    EGLConfig config = state.windowConfig;
    if (!config)
    {
        const EGLint renderable = api == kEAGLRenderingAPIOpenGLES3 ? EGL_OPENGL_ES3_BIT : EGL_OPENGL_ES2_BIT;
        // A surface type of 0 asks for no particular kind of surface, which is enough when the
        // context can be current without one.
        const EGLint configAttributes[] = {EGL_RENDERABLE_TYPE, renderable, EGL_SURFACE_TYPE,
                                           state.surfaceless ? 0 : EGL_PBUFFER_BIT, EGL_NONE};
        EGLint configCount = 0;
        if (!eglChooseConfig(state.display, configAttributes, &config, 1, &configCount) || configCount < 1)
            return nullptr;
    }

    const EGLint contextAttributes[] = {EGL_CONTEXT_MAJOR_VERSION, api == kEAGLRenderingAPIOpenGLES3 ? 3 : 2, EGL_NONE};
    // A null group, or one whose first handle is gone, gives a context that shares with none.
    const EGLContext shareWith = sharegroup ? static_cast<EGLContext>(sharegroup->firstContext) : EGL_NO_CONTEXT;
    EGLContext context = eglCreateContext(state.display, config, shareWith, contextAttributes);
    if (context == EGL_NO_CONTEXT)
        return nullptr;

    // The object is built only after the EGL context exists, so the destructor can destroy
    // m_Context without a test.
    std::shared_ptr<EAGLContext> result(new EAGLContext());
    result->m_API = api;
    result->m_Context = context;
    // EGL needs some surface to make this context current. One pixel is enough because layers are
    // drawn into renderbuffers, not into this surface.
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

// The context is first released from this thread, so that DetachWindowSurface has no surface to
// switch back to. The surfaces go next and the EGL context last.
EAGLContext::~EAGLContext()
{
    const EGLDisplayState& state = Display();
    if (tCurrentContext == this)
        SetCurrentContext(nullptr);
    if (m_Surface)
        eglDestroySurface(state.display, static_cast<EGLSurface>(m_Surface));
    DetachWindowSurface();
    // The group's first context stays alive while others may share with it: EGL
    // keeps shared objects alive with any context of the group, so destroying it
    // only drops the handle the group made new contexts with.
    if (m_Sharegroup && m_Sharegroup->firstContext == m_Context)
        m_Sharegroup->firstContext = EGL_NO_CONTEXT;
    eglDestroyContext(state.display, static_cast<EGLContext>(m_Context));
}

// Null releases the thread's context. With no display there is nothing to release, so null
// succeeds and a real context fails. On a refused switch tCurrentContext keeps its former value.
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
        // The window's surface takes precedence, so that framebuffer 0 is the window while one is
        // attached. Otherwise the context's own pbuffer is used, or no surface if it has none.
        void* drawable = context->m_WindowSurface ? context->m_WindowSurface : context->m_Surface;
        EGLSurface surface = drawable ? static_cast<EGLSurface>(drawable) : EGL_NO_SURFACE;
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
    // Storage goes to whichever renderbuffer is bound on the current context, so this one has to
    // be current.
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
    // New storage may be a new renderbuffer under a reused name: the copy into
    // the window attaches it afresh.
    m_PresentRenderbuffer = 0;
    if (glGetError() != GL_NO_ERROR)
        return false;
    // A layer without a window needs storage only. With a window, the result also depends on
    // whether its surface could be attached.
    return !layer->window || AttachWindowSurface(*layer->window);
}

// Makes this context the one that draws the window, through shared memory if the window asks for
// it and that works, otherwise through an EGL surface. The links between context and window are
// set only on success; failures leave their reason in window.failure.
bool EAGLContext::AttachWindowSurface(EAGLWindow& window)
{
    // Storage is set again for the same window when a layer changes size, for instance, and the
    // surface already attached is kept.
    if ((m_WindowSurface || m_SharedPicture) && m_SurfaceWindow == &window)
        return true;
    const EGLDisplayState& state = Display();
    if (!state.windowConfig)
    {
        window.failure = "the OpenGL ES display has no window system to show the window on";
        return false;
    }
    // A window has one surface: the context that drew it, or this one's other
    // window, lets go first.
    DetachWindowSurface();
    if (window.drawingContext)
        window.drawingContext->DetachWindowSurface();
    if (window.sharedMemoryPresent && AttachSharedMemoryPicture(window))
        return true;
    // Reached also when the shared-memory picture could not be made, so the flag reports the path
    // in use and not the one requested.
    window.presentsThroughSharedMemory = false;
    EGLSurface surface = eglCreateWindowSurface(state.display, state.windowConfig,
                                                static_cast<EGLNativeWindowType>(window.handle), nullptr);
    if (surface == EGL_NO_SURFACE)
    {
        window.failure = EGLErrorText("no OpenGL ES surface can be made on the window");
        return false;
    }
    const EGLContext context = static_cast<EGLContext>(m_Context);
    // The surface is tried at once, so a window that cannot be drawn is found here and not at the
    // first present. If it fails, the context returns to its own surface before the new one is
    // destroyed.
    if (!eglMakeCurrent(state.display, surface, surface, context))
    {
        window.failure = EGLErrorText("the window's OpenGL ES surface cannot be drawn");
        EGLSurface own = m_Surface ? static_cast<EGLSurface>(m_Surface) : EGL_NO_SURFACE;
        eglMakeCurrent(state.display, own, own, context);
        eglDestroySurface(state.display, surface);
        return false;
    }
    m_WindowSurface = surface;
    m_SurfaceWindow = &window;
    window.drawingContext = this;
    // The interval applies to the surface current on this thread, so it can be set only after
    // eglMakeCurrent.
    eglSwapInterval(state.display, window.swapInterval);
    return true;
}

// Here the context keeps its own EGL surface: frames are drawn into the picture's framebuffer and
// handed over by Put(). A false result changes no link, and the caller goes on to an EGL surface.
bool EAGLContext::AttachSharedMemoryPicture(EAGLWindow& window)
{
    m_SharedPicture = EAGLSharedMemoryPicture::Create(gWindowSystem.x11Display, window.handle, window.width,
                                                      window.height);
    if (!m_SharedPicture)
        return false;
    m_SurfaceWindow = &window;
    window.drawingContext = this;
    window.presentsThroughSharedMemory = true;
    return true;
}

// Current on this thread, the context goes on with its own surface (or none).
void EAGLContext::DetachWindowSurface()
{
    // A context holds either a shared-memory picture or a window surface, and both forms are
    // undone here. With neither, the call does nothing, so it may be repeated.
    if (m_SharedPicture)
    {
        // GL calls act on the thread's current context, so the picture's GL objects are released
        // only when that is this one.
        if (tCurrentContext == this)
            m_SharedPicture->ReleaseGL();
        m_SharedPicture.reset();
        if (m_SurfaceWindow && m_SurfaceWindow->drawingContext == this)
            m_SurfaceWindow->drawingContext = nullptr;
        m_SurfaceWindow = nullptr;
    }
    if (!m_WindowSurface)
        return;
    const EGLDisplayState& state = Display();
    // A surface that is still current is only marked by eglDestroySurface and lives on, so the
    // context moves off it first.
    if (tCurrentContext == this)
    {
        EGLSurface own = m_Surface ? static_cast<EGLSurface>(m_Surface) : EGL_NO_SURFACE;
        eglMakeCurrent(state.display, own, own, static_cast<EGLContext>(m_Context));
    }
    eglDestroySurface(state.display, static_cast<EGLSurface>(m_WindowSurface));
    m_WindowSurface = nullptr;
    // The window's link is cleared only if it still names this context, so that another context's
    // claim survives.
    if (m_SurfaceWindow && m_SurfaceWindow->drawingContext == this)
        m_SurfaceWindow->drawingContext = nullptr;
    m_SurfaceWindow = nullptr;
}

void EAGLReleaseWindowSurface(EAGLWindow& window)
{
    if (window.drawingContext)
        window.drawingContext->DetachWindowSurface();
}

// The parameter is not used: what reaches a window is the renderbuffer bound to GL_RENDERBUFFER at
// the time of the call. The count and the callback follow only a successful present.
bool EAGLContext::PresentRenderbuffer(uint32_t)
{
    if (tCurrentContext != this || !m_StorageLayer)
        return false;
    if (m_StorageLayer->window)
    {
        if (!PresentIntoWindow(*m_StorageLayer->window))
            return false;
    }
    else
        glFlush();
    ++m_StorageLayer->presentCount;
    if (m_StorageLayer->onPresent)
        m_StorageLayer->onPresent(*m_StorageLayer);
    return true;
}

// Fits the content into the window at its own proportions, centred. Content of 1024x768 in a
// 1920x1080 window compares 1474560 > 1105920, so the width becomes 1440 and x 240. In an 800x1000
// window the height becomes 600 and y 200. Equal proportions take the second branch and fill the
// window.
EAGLWindowRect EAGLLetterboxedPicture(int32_t windowWidth, int32_t windowHeight, int32_t contentWidth,
                                      int32_t contentHeight)
{
    if (windowWidth <= 0 || windowHeight <= 0 || contentWidth <= 0 || contentHeight <= 0)
        return EAGLWindowRect{};
    EAGLWindowRect picture{0, 0, windowWidth, windowHeight};
    // Compared crosswise, in whole numbers: the window is wider than the content
    // exactly when windowWidth / windowHeight > contentWidth / contentHeight.
    if (int64_t(windowWidth) * contentHeight > int64_t(windowHeight) * contentWidth)
        picture.width = int32_t(std::llround(double(contentWidth) * windowHeight / contentHeight));
    else
        picture.height = int32_t(std::llround(double(contentHeight) * windowWidth / contentWidth));
    // Halving drops the remainder, so with an odd gap the right or lower bar is one pixel larger.
    picture.x = (windowWidth - picture.width) / 2;
    picture.y = (windowHeight - picture.height) / 2;
    return picture;
}

// The renderbuffer's pixels into the window's default framebuffer, scaled to
// the picture (linearly where the sizes differ), the bars black. The callers'
// framebuffer bindings, scissor test, clear colour and colour mask are theirs
// again afterwards: the engine's device keeps them cached.
bool EAGLContext::PresentIntoWindow(EAGLWindow& window)
{
    // An earlier failure ends the present at once and keeps its first reason.
    if (!window.failure.empty())
        return false;
    if ((!m_WindowSurface && !m_SharedPicture) || m_SurfaceWindow != &window)
    {
        if (window.failure.empty())
            window.failure = "the window has no OpenGL ES surface";
        return false;
    }
    // The bound renderbuffer is the source of the copy; the two framebuffer bindings are saved to
    // be put back.
    GLint renderbuffer = 0, readFramebuffer = 0, drawFramebuffer = 0;
    glGetIntegerv(GL_RENDERBUFFER_BINDING, &renderbuffer);
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &readFramebuffer);
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &drawFramebuffer);
    const GLboolean scissor = glIsEnabled(GL_SCISSOR_TEST);
    // Framebuffer objects are not shared within a sharegroup, so each context makes its own on its
    // first present.
    if (!m_PresentFramebuffer)
        glGenFramebuffers(1, &m_PresentFramebuffer);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, m_PresentFramebuffer);
    // Attaching is skipped while the same renderbuffer is presented frame after frame. The 0 left
    // by new storage matches no real name and forces it.
    if (m_PresentRenderbuffer != GLuint(renderbuffer))
    {
        glFramebufferRenderbuffer(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, GLuint(renderbuffer));
        m_PresentRenderbuffer = GLuint(renderbuffer);
    }
    if (m_SharedPicture && (m_SharedPicture->Width() != window.width || m_SharedPicture->Height() != window.height))
    {
        // The window was resized: a picture of its new size.
        m_SharedPicture->ReleaseGL();
        m_SharedPicture = EAGLSharedMemoryPicture::Create(gWindowSystem.x11Display, window.handle, window.width,
                                                          window.height);
        if (!m_SharedPicture)
        {
            window.failure = "the window's picture in shared memory cannot be made at its new size";
            // The draw binding has not been changed yet, so restoring the read binding is enough.
            glBindFramebuffer(GL_READ_FRAMEBUFFER, GLuint(readFramebuffer));
            return false;
        }
    }
    const bool upsideDown = m_SharedPicture != nullptr;
    // Framebuffer 0 is the window here, because its surface was made current when it was attached.
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, upsideDown ? m_SharedPicture->Framebuffer() : 0);
    if (scissor)
        glDisable(GL_SCISSOR_TEST);

    const GLint width = GLint(m_StorageLayer->pixelWidth), height = GLint(m_StorageLayer->pixelHeight);
    // Stored in the window because PresentOverlays maps layer coordinates to window pixels with
    // these sizes and the picture below.
    window.layerWidth = width;
    window.layerHeight = height;
    window.picture = EAGLLetterboxedPicture(window.width, window.height, width, height);
    const EAGLWindowRect& picture = window.picture;
    // Clearing is needed only when bars remain, since otherwise the copy covers every pixel. The
    // colour mask would limit the clear, so it is opened for it; a blit ignores the mask.
    if (picture != EAGLWindowRect{0, 0, window.width, window.height})
    {
        GLfloat clearColour[4];
        GLboolean colourMask[4];
        glGetFloatv(GL_COLOR_CLEAR_VALUE, clearColour);
        glGetBooleanv(GL_COLOR_WRITEMASK, colourMask);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        glClearColor(clearColour[0], clearColour[1], clearColour[2], clearColour[3]);
        glColorMask(colourMask[0], colourMask[1], colourMask[2], colourMask[3]);
    }
    // Window rows run from the top, GL's from the bottom: the window surface's
    // picture is drawn from `bottom` up, the shared-memory one upside down (its
    // first GL row is the window's top one, the first the X server reads).
    const GLint bottom = window.height - picture.y - picture.height;
    const GLint firstRow = upsideDown ? picture.y + picture.height : bottom;
    const GLint lastRow = upsideDown ? picture.y : bottom + picture.height;
    // At equal sizes each pixel is copied as it is, with no filtering.
    const bool sameSize = picture.width == width && picture.height == height;
    glBlitFramebuffer(0, 0, width, height, picture.x, firstRow, picture.x + picture.width, lastRow,
                      GL_COLOR_BUFFER_BIT, sameSize ? GL_NEAREST : GL_LINEAR);
    // Overlays come after the picture so that they lie over it, and before the bindings are
    // restored, because they bind read framebuffers of their own.
    PresentOverlays(window, bottom, upsideDown);

    if (scissor)
        glEnable(GL_SCISSOR_TEST);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, GLuint(readFramebuffer));
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, GLuint(drawFramebuffer));
    if (m_SharedPicture)
    {
        m_SharedPicture->Put();
        return window.failure.empty();
    }
    // The swap shows the frame. Its failure is recorded, so later presents stop at the check at
    // the top.
    if (!eglSwapBuffers(Display().display, static_cast<EGLSurface>(m_WindowSurface)))
    {
        window.failure = EGLErrorText("the window's OpenGL ES surface was lost");
        return false;
    }
    return true;
}

namespace
{
// Owners set their pictures from several threads: each change copies the list under
// this lock and publishes the copy, which the present reads without it.
std::mutex gOverlaysMutex;
} // namespace

// Adds or replaces the owner's picture; a null overlay removes it. The change shows at the next
// present, as nothing is drawn here.
void EAGLSetWindowOverlay(EAGLWindow& window, const std::string& owner,
                          std::shared_ptr<const EAGLWindowOverlay> overlay)
{
    // Held from the load to the store: otherwise two owners copying the same list at once would
    // lose one of the changes.
    std::lock_guard<std::mutex> lock(gOverlaysMutex);
    const std::shared_ptr<const EAGLWindowOverlays> shown = std::atomic_load(&window.overlays);
    // Copying the list copies pointers, not pixels. The old list stays untouched for a present
    // that is still reading it.
    auto changed = std::make_shared<EAGLWindowOverlays>(shown != nullptr ? *shown : EAGLWindowOverlays());
    if (overlay != nullptr)
        (*changed)[owner] = std::move(overlay);
    else
        changed->erase(owner);
    std::atomic_store(&window.overlays, std::shared_ptr<const EAGLWindowOverlays>(std::move(changed)));
}

// Reads the published list without the lock. The returned pointer keeps the overlay alive even if
// its owner replaces it meanwhile; null means that the owner shows none.
std::shared_ptr<const EAGLWindowOverlay> EAGLWindowOverlayShown(const EAGLWindow& window, const std::string& owner)
{
    const std::shared_ptr<const EAGLWindowOverlays> shown = std::atomic_load(&window.overlays);
    if (shown == nullptr)
        return nullptr;
    const auto found = shown->find(owner);
    return found == shown->end() ? nullptr : found->second;
}

void EAGLContext::PresentOverlays(const EAGLWindow& window, int32_t bottom, bool upsideDown)
{
    // Holding this pointer keeps one consistent list for the whole pass, whatever other threads
    // publish. The layer sizes are tested because PresentOverlay divides by them.
    const std::shared_ptr<const EAGLWindowOverlays> shown = std::atomic_load(&window.overlays);
    if (shown == nullptr || window.layerWidth <= 0 || window.layerHeight <= 0)
        return;
    // Indexing by owner creates an empty upload record the first time an owner appears.
    for (const auto& [owner, overlay] : *shown)
        if (overlay != nullptr)
            PresentOverlay(overlay, m_OverlayUploads[owner], window, bottom, upsideDown);
    // An owner that took its picture away leaves no texture behind.
    for (auto upload = m_OverlayUploads.begin(); upload != m_OverlayUploads.end();)
    {
        if (shown->count(upload->first) != 0)
        {
            ++upload;
            continue;
        }
        // The names may still be 0 if the overlay was never uploaded, and GL ignores 0 when
        // deleting. Deleting a bound read framebuffer resets that binding, which PresentIntoWindow
        // sets again afterwards.
        glDeleteFramebuffers(1, &upload->second.framebuffer);
        glDeleteTextures(1, &upload->second.texture);
        upload = m_OverlayUploads.erase(upload);
    }
}

// The overlay's pixels over the picture, scaled as the layer's are. Its
// texture is uploaded again only for a new overlay; the caller's texture and
// unpacking state are theirs again afterwards.
void EAGLContext::PresentOverlay(const std::shared_ptr<const EAGLWindowOverlay>& shown, OverlayUpload& upload,
                                 const EAGLWindow& window, int32_t bottom, bool upsideDown)
{
    const EAGLWindowOverlay& overlay = *shown;
    // The upload reads width * height * 4 bytes, so an overlay with any other amount is not drawn:
    // 200x100 needs exactly 80000.
    if (overlay.width <= 0 || overlay.height <= 0 ||
        overlay.rgba.size() != size_t(overlay.width) * size_t(overlay.height) * 4)
        return;
    // Overlays are compared by identity, not by content, so changed pixels show only when
    // published as a new object. The record holds a shared pointer, so a new overlay cannot turn
    // up at the old one's address.
    if (shown != upload.uploaded)
    {
        GLint texture = 0, unpackBuffer = 0, alignment = 4, rowLength = 0, skipRows = 0, skipPixels = 0;
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &texture);
        glGetIntegerv(GL_PIXEL_UNPACK_BUFFER_BINDING, &unpackBuffer);
        glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
        glGetIntegerv(GL_UNPACK_ROW_LENGTH, &rowLength);
        glGetIntegerv(GL_UNPACK_SKIP_ROWS, &skipRows);
        glGetIntegerv(GL_UNPACK_SKIP_PIXELS, &skipPixels);
        if (!upload.texture)
            glGenTextures(1, &upload.texture);
        glBindTexture(GL_TEXTURE_2D, upload.texture);
        // With an unpack buffer bound, GL would take the data pointer as an offset into that
        // buffer. The settings after it describe tightly packed rows of four-byte pixels.
        glBindBuffer(GL_PIXEL_UNPACK_BUFFER, 0);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
        glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
        glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, overlay.width, overlay.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     overlay.rgba.data());
        // The default minifying filter expects mipmaps. With only level 0 present the texture
        // would be incomplete and could not be sampled properly.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glPixelStorei(GL_UNPACK_ALIGNMENT, alignment);
        glPixelStorei(GL_UNPACK_ROW_LENGTH, rowLength);
        glPixelStorei(GL_UNPACK_SKIP_ROWS, skipRows);
        glPixelStorei(GL_UNPACK_SKIP_PIXELS, skipPixels);
        glBindBuffer(GL_PIXEL_UNPACK_BUFFER, GLuint(unpackBuffer));
        glBindTexture(GL_TEXTURE_2D, GLuint(texture));
        // A blit reads from a framebuffer, so the texture is attached to one; the attachment stays
        // valid when the texture is uploaded again.
        if (!upload.framebuffer)
            glGenFramebuffers(1, &upload.framebuffer);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, upload.framebuffer);
        glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, upload.texture, 0);
        upload.uploaded = shown;
    }
    glBindFramebuffer(GL_READ_FRAMEBUFFER, upload.framebuffer);
    const EAGLWindowRect& picture = window.picture;
    // Maps a layer column to a window column in 64-bit arithmetic. With a picture at x 240, 1440
    // wide, and a layer 1024 wide, column 512 gives 240 + 720 = 960.
    const auto x = [&](int64_t layerX) { return GLint(picture.x + layerX * picture.width / window.layerWidth); };
    // Window rows from the top of the picture, GL's from the bottom of the window
    // (or from its top, upside down).
    const auto y = [&](int64_t layerY)
    {
        // With a window 1000 high, a picture at y 200, 600 high, and a layer 768 high, layer row
        // 192 lies 150 below the picture's top. That gives GL row 350 upside down and 200 + 600 -
        // 150 = 650 otherwise.
        const int64_t fromTop = layerY * picture.height / window.layerHeight;
        return GLint(upsideDown ? picture.y + fromTop : bottom + picture.height - fromTop);
    };
    // The place is in layer pixels. Both edges are mapped instead of a size, so overlays that
    // touch in the layer also touch in the window.
    const EAGLWindowRect& place = overlay.place;
    // The texture's first row is the overlay's top: drawn at the row y(place.y).
    if (overlay.opaque)
        glBlitFramebuffer(0, 0, overlay.width, overlay.height, x(place.x), y(place.y), x(place.x + place.width),
                          y(place.y + place.height), GL_COLOR_BUFFER_BIT, GL_LINEAR);
    else
        DrawBlendedOverlay(upload.texture, window, x(place.x), y(place.y), x(place.x + place.width),
                           y(place.y + place.height));
}

namespace
{
// The caller owns the returned shader and deletes it after linking.
GLuint CompileOverlayShader(GLenum kind, const char* source)
{
    const GLuint shader = glCreateShader(kind);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    return shader;
}
} // namespace

// A picture with see-through pixels is drawn as a quad blended over the frame
// (a blit copies its clear pixels too); every state the draw changes is the
// caller's again afterwards.
void EAGLContext::DrawBlendedOverlay(uint32_t texture, const EAGLWindow& window, int32_t x0, int32_t y0, int32_t x1,
                                     int32_t y1)
{
    // Built at the first blended overlay and kept for the context's later frames.
    if (!m_OverlayProgram)
    {
        // Corners from the vertex number: a strip over the rectangle; the texture's
        // first row at y0.
        const GLuint vertex = CompileOverlayShader(GL_VERTEX_SHADER, R"(#version 300 es
uniform vec4 u_Rect;
out vec2 v_UV;
void main()
{
    vec2 corner = vec2(float(gl_VertexID & 1), float(gl_VertexID >> 1));
    v_UV = corner;
    gl_Position = vec4(mix(u_Rect.xy, u_Rect.zw, corner), 0.0, 1.0);
})");
        const GLuint fragment = CompileOverlayShader(GL_FRAGMENT_SHADER, R"(#version 300 es
precision mediump float;
uniform sampler2D u_Picture;
in vec2 v_UV;
out vec4 o_Colour;
void main()
{
    o_Colour = texture(u_Picture, v_UV);
})");
        m_OverlayProgram = glCreateProgram();
        glAttachShader(m_OverlayProgram, vertex);
        glAttachShader(m_OverlayProgram, fragment);
        glLinkProgram(m_OverlayProgram);
        // A shader attached to a program is only marked for deletion and goes when the program
        // does.
        glDeleteShader(vertex);
        glDeleteShader(fragment);
        // The shader takes no vertex attributes, so this array stays empty. It keeps the caller's
        // enabled attributes out of the draw.
        glGenVertexArrays(1, &m_OverlayVertexArray);
    }
    GLint program = 0, vertexArray = 0, activeTexture = 0, boundTexture = 0, sampler = 0, viewport[4];
    GLint blendSrcRGB = 0, blendDstRGB = 0, blendSrcAlpha = 0, blendDstAlpha = 0, blendRGB = 0, blendAlpha = 0;
    GLboolean colourMask[4];
    glGetIntegerv(GL_CURRENT_PROGRAM, &program);
    glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &vertexArray);
    glGetIntegerv(GL_ACTIVE_TEXTURE, &activeTexture);
    // Texture and sampler bindings belong to the active unit. The caller's unit is therefore saved
    // first, and unit 0 selected before its bindings are read.
    glActiveTexture(GL_TEXTURE0);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &boundTexture);
    glGetIntegerv(GL_SAMPLER_BINDING, &sampler);
    glGetIntegerv(GL_VIEWPORT, viewport);
    glGetIntegerv(GL_BLEND_SRC_RGB, &blendSrcRGB);
    glGetIntegerv(GL_BLEND_DST_RGB, &blendDstRGB);
    glGetIntegerv(GL_BLEND_SRC_ALPHA, &blendSrcAlpha);
    glGetIntegerv(GL_BLEND_DST_ALPHA, &blendDstAlpha);
    glGetIntegerv(GL_BLEND_EQUATION_RGB, &blendRGB);
    glGetIntegerv(GL_BLEND_EQUATION_ALPHA, &blendAlpha);
    glGetBooleanv(GL_COLOR_WRITEMASK, colourMask);
    const GLboolean blend = glIsEnabled(GL_BLEND), depth = glIsEnabled(GL_DEPTH_TEST),
                    stencil = glIsEnabled(GL_STENCIL_TEST), cull = glIsEnabled(GL_CULL_FACE);

    // The rectangle is given relative to the whole window, so the viewport has to cover all of it.
    glViewport(0, 0, window.width, window.height);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_STENCIL_TEST);
    // The corners run in the opposite direction when y1 lies below y0, so culling could drop the
    // quad on one of the two paths.
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendEquation(GL_FUNC_ADD);
    // Colour is weighted by the overlay's alpha, while alpha itself is accumulated:
    // half-transparent over an opaque frame gives 0.5 + 1 * 0.5 = 1, so the frame stays opaque.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glUseProgram(m_OverlayProgram);
    glBindVertexArray(m_OverlayVertexArray);
    glBindTexture(GL_TEXTURE_2D, texture);
    // A bound sampler object would override the filters set on the texture.
    glBindSampler(0, 0);
    glUniform1i(glGetUniformLocation(m_OverlayProgram, "u_Picture"), 0);
    // Window pixels become GL's -1 to 1 range: in a window 1920 wide, 0 gives -1, 240 gives -0.75
    // and 1920 gives 1.
    const auto ndcX = [&](int32_t px) { return 2.0f * float(px) / float(window.width) - 1.0f; };
    const auto ndcY = [&](int32_t py) { return 2.0f * float(py) / float(window.height) - 1.0f; };
    glUniform4f(glGetUniformLocation(m_OverlayProgram, "u_Rect"), ndcX(x0), ndcY(y0), ndcX(x1), ndcY(y1));
    // Vertices 0 to 3 yield the corners (0,0), (1,0), (0,1) and (1,1), which the strip joins into
    // two triangles.
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);

    // Unit 0 is still active here, so its sampler and texture go back before the caller's unit is
    // selected again.
    glBindSampler(0, GLuint(sampler));
    glBindTexture(GL_TEXTURE_2D, GLuint(boundTexture));
    glActiveTexture(GLenum(activeTexture));
    glBindVertexArray(GLuint(vertexArray));
    glUseProgram(GLuint(program));
    glColorMask(colourMask[0], colourMask[1], colourMask[2], colourMask[3]);
    // Colour and alpha may have had different equations and factors, so they are restored
    // separately.
    glBlendEquationSeparate(GLenum(blendRGB), GLenum(blendAlpha));
    glBlendFuncSeparate(GLenum(blendSrcRGB), GLenum(blendDstRGB), GLenum(blendSrcAlpha), GLenum(blendDstAlpha));
    (blend ? glEnable : glDisable)(GL_BLEND);
    (depth ? glEnable : glDisable)(GL_DEPTH_TEST);
    (stencil ? glEnable : glDisable)(GL_STENCIL_TEST);
    (cull ? glEnable : glDisable)(GL_CULL_FACE);
    glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
}

// Asking opens the display if it is not open yet, after which EAGLUseWindowSystem can no longer
// choose a window system.
bool IsOpenGLESAvailable()
{
    return Display().display != EGL_NO_DISPLAY;
}

// Has to come before anything that calls Display(), including IsOpenGLESAvailable. The error text
// is written only when the result is false.
bool EAGLUseWindowSystem(void* x11Display, unsigned long visualID, std::string& error)
{
    if (gDisplayOpened)
    {
        error = "the OpenGL ES display is already open: a window system is chosen before the first context";
        return false;
    }
    gWindowSystem.x11Display = x11Display;
    gWindowSystem.visualID = EGLint(visualID);
    // The display is opened right away, so the caller learns here whether the visual can be
    // served. A failure is final for the process: the windowless display is not tried instead.
    if (!Display().windowConfig)
    {
        error = gWindowSystem.error;
        return false;
    }
    return true;
}
