#pragma once

#include <cstdint>
#include <functional>
#include <memory>

// The platform's OpenGL ES context kit, over EGL on Mesa. Contexts made with a
// share group share their GL objects; each thread has its own current context.
// Surfaces are never window surfaces: a context is current without one (or on a
// 1 x 1 pixel buffer where the display cannot do that), and the screen's colour
// lives in a renderbuffer whose storage the layer supplies.

enum EAGLRenderingAPI : int32_t
{
    kEAGLRenderingAPIOpenGLES2 = 2,
    kEAGLRenderingAPIOpenGLES3 = 3,
};

// What the contexts of one group share; made with the group's first context.
class EAGLSharegroup;

// The layer a screen renderbuffer takes its storage from: a size in pixels and
// what presenting it does (a window backend shows the pixels; headless nothing).
class CAEAGLLayer
{
public:
    uint32_t pixelWidth = 0;
    uint32_t pixelHeight = 0;
    bool opaque = false;
    bool retainedBacking = false;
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
    bool RenderbufferStorageFromDrawable(uint32_t target, CAEAGLLayer* layer);
    // Shows the renderbuffer bound to `target` through the layer that gave its storage.
    bool PresentRenderbuffer(uint32_t target);

    void* NativeContext() const { return m_Context; }

private:
    EAGLContext() = default;

    int32_t m_API = 0;
    void* m_Context = nullptr;
    void* m_Surface = nullptr; // the pixel buffer, when the display needs one
    std::shared_ptr<EAGLSharegroup> m_Sharegroup;
    CAEAGLLayer* m_StorageLayer = nullptr;
};

// Whether an EGL display with OpenGL ES exists in this process (tests that need
// a real GL skip without one).
bool IsOpenGLESAvailable();
