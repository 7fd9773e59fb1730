#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

// The platform's OpenGL ES context kit, over EGL on Mesa. Contexts made with a
// share group share their GL objects; each thread has its own current context.
// A context is current without a surface (or on a 1 x 1 pixel buffer where the
// display cannot do that), and the screen's colour lives in a renderbuffer whose
// storage the layer supplies. Where a window system shows the screen (a window
// backend), the context that stores a layer shown in a window draws that
// window's surface too, and presenting copies the renderbuffer into it.

enum EAGLRenderingAPI : int32_t
{
    kEAGLRenderingAPIOpenGLES2 = 2,
    kEAGLRenderingAPIOpenGLES3 = 3,
};

// What the contexts of one group share; made with the group's first context.
class EAGLSharegroup;
class EAGLContext;
class EAGLSharedMemoryPicture;

// A rectangle of a window in pixels from its top-left corner.
struct EAGLWindowRect
{
    int32_t x = 0, y = 0;
    int32_t width = 0, height = 0;
    bool operator==(const EAGLWindowRect&) const = default;
};

// A panel the platform draws itself over the layer's picture (a system
// picker): opaque RGBA pixels, rows from the top, shown at `place`, a
// rectangle in the layer's pixels.
struct EAGLWindowOverlay
{
    EAGLWindowRect place;
    int32_t width = 0, height = 0;
    std::vector<uint8_t> rgba;
    // False: the pixels' alpha lets the frame show through (straight alpha).
    bool opaque = true;
};
using EAGLWindowOverlays = std::map<std::string, std::shared_ptr<const EAGLWindowOverlay>>;

// A window of the window system that shows a layer, kept by the window backend
// that owns the window. Each present scales the layer's pixels into the
// letterboxed picture of the window (EAGLLetterboxedPicture) and leaves the
// rest of it black.
struct EAGLWindow
{
    // The window system's handle of the window (an X11 window).
    unsigned long handle = 0;
    // The window's drawable size in pixels, kept current by its owner.
    int32_t width = 0, height = 0;
    // Set by each present: the layer's size in pixels and where its pixels went.
    int32_t layerWidth = 0, layerHeight = 0;
    EAGLWindowRect picture;
    // 1: a present waits for the display's vertical blank where the surface
    // offers one (it never tears); 0: it never waits (unpaced frames).
    int32_t swapInterval = 1;
    // Whether presents may go through the X server's shared memory where the
    // display allows (EAGLSharedMemoryPicture); false: always through the
    // window's OpenGL ES surface, the plain way.
    bool sharedMemoryPresent = true;
    // Set when the window's surface is made: whether its presents go through
    // shared memory.
    bool presentsThroughSharedMemory = false;
    // What went wrong when the window's surface could not be made or was lost
    // (empty while it works); a present into the window then fails.
    std::string failure;
    // The context that draws the window's surface (a window has one surface,
    // and so one such context at a time); kept by the contexts.
    EAGLContext* drawingContext = nullptr;
    // Shown over every present until cleared, by their owners' names (drawn in
    // the names' order); set and read through EAGLSetWindowOverlay and
    // EAGLWindowOverlayShown (the present may run on another thread than the
    // owners, and owners on several).
    std::shared_ptr<const EAGLWindowOverlays> overlays;
};

// The picture an owner shows over the window, in place of the one it showed;
// null takes its picture away.
void EAGLSetWindowOverlay(EAGLWindow& window, const std::string& owner,
                          std::shared_ptr<const EAGLWindowOverlay> overlay);
std::shared_ptr<const EAGLWindowOverlay> EAGLWindowOverlayShown(const EAGLWindow& window, const std::string& owner);

// The window is about to close: its surface is destroyed while the window
// system is still there, and the context that drew it goes on without it.
void EAGLReleaseWindowSurface(EAGLWindow& window);

// The largest rectangle of the content's shape that the window holds, in its
// middle: bars on the two other sides. Empty when either has no pixels.
EAGLWindowRect EAGLLetterboxedPicture(int32_t windowWidth, int32_t windowHeight, int32_t contentWidth,
                                      int32_t contentHeight);

// The layer a screen renderbuffer takes its storage from: a size in pixels and
// what presenting it does (shows the pixels in its window; headless nothing).
class CAEAGLLayer
{
public:
    uint32_t pixelWidth = 0;
    uint32_t pixelHeight = 0;
    bool opaque = false;
    bool retainedBacking = false;
    // The window that shows the layer, or null (headless: presents show nothing).
    EAGLWindow* window = nullptr;
    // Called by PresentRenderbuffer with the renderbuffer's context current.
    std::function<void(CAEAGLLayer&)> onPresent;
    uint64_t presentCount = 0;
};

class EAGLContext
{
public:
    // Null when the API cannot be created here (no display, no such context).
    static std::shared_ptr<EAGLContext> InitWithAPI(int32_t api,
                                                    const std::shared_ptr<EAGLSharegroup>& sharegroup = nullptr);
    ~EAGLContext();
    EAGLContext(const EAGLContext&) = delete;
    EAGLContext& operator=(const EAGLContext&) = delete;

    int32_t API() const { return m_API; }
    const std::shared_ptr<EAGLSharegroup>& Sharegroup() const { return m_Sharegroup; }

    // Current on the calling thread; null makes none current. False when EGL refused.
    static bool SetCurrentContext(EAGLContext* context);
    static EAGLContext* CurrentContext();

    // Gives the renderbuffer bound to `target` the layer's size as RGBA8 colour
    // storage; a null layer takes the storage away. The context must be current.
    // A layer shown in a window also gives the context that window's surface
    // (false, with the window's failure, when it cannot be made).
    bool RenderbufferStorageFromDrawable(uint32_t target, CAEAGLLayer* layer);
    // Shows the renderbuffer bound to `target` through the layer that gave its
    // storage: in its window, the renderbuffer is copied into the layer's
    // picture of the window (the GL state the copy touches is put back) and the
    // window's buffers are swapped. False, with the window's failure, when the
    // window's surface is missing or lost.
    bool PresentRenderbuffer(uint32_t target);

    void* NativeContext() const { return m_Context; }

private:
    friend void EAGLReleaseWindowSurface(EAGLWindow& window);

    EAGLContext() = default;
    bool AttachWindowSurface(EAGLWindow& window);
    void DetachWindowSurface();
    bool PresentIntoWindow(EAGLWindow& window);

    int32_t m_API = 0;
    void* m_Context = nullptr;
    void* m_Surface = nullptr; // the pixel buffer, when the display needs one
    std::shared_ptr<EAGLSharegroup> m_Sharegroup;
    CAEAGLLayer* m_StorageLayer = nullptr;
    // The surface of the window its layer is shown in, and the framebuffer the
    // renderbuffer is read from for the copy into the window.
    void* m_WindowSurface = nullptr;
    // Or, instead of the window's surface, its picture through shared memory.
    std::unique_ptr<EAGLSharedMemoryPicture> m_SharedPicture;
    EAGLWindow* m_SurfaceWindow = nullptr;
    uint32_t m_PresentFramebuffer = 0;
    uint32_t m_PresentRenderbuffer = 0;
    // Each owner's overlay pixels as a texture, the framebuffer they are read
    // from, and the overlay they were last taken from.
    struct OverlayUpload
    {
        uint32_t texture = 0;
        uint32_t framebuffer = 0;
        std::shared_ptr<const EAGLWindowOverlay> uploaded;
    };
    std::map<std::string, OverlayUpload> m_OverlayUploads;
    // Rows from `bottom` up, or from the picture's top down into a framebuffer
    // drawn upside down.
    void PresentOverlays(const EAGLWindow& window, int32_t bottom, bool upsideDown);
    void PresentOverlay(const std::shared_ptr<const EAGLWindowOverlay>& shown, OverlayUpload& upload,
                        const EAGLWindow& window, int32_t bottom, bool upsideDown);
    // The program and vertex array that draw a see-through overlay blended.
    uint32_t m_OverlayProgram = 0;
    uint32_t m_OverlayVertexArray = 0;
    void DrawBlendedOverlay(uint32_t texture, const EAGLWindow& window, int32_t x0, int32_t y0, int32_t x1,
                            int32_t y1);
    bool AttachSharedMemoryPicture(EAGLWindow& window);
};

// Whether an EGL display with OpenGL ES exists in this process (tests that need
// a real GL skip without one).
bool IsOpenGLESAvailable();

// Makes the process's EGL display the X11 display's (an Xlib Display*), whose
// windows of that visual (an X visual ID) layers can be shown in; the
// window-system-free display otherwise serves. Before the first context: false
// with the reason when a display is already in use, or this one offers no
// OpenGL ES configuration for the windows.
bool EAGLUseWindowSystem(void* x11Display, unsigned long visualID, std::string& error);
