#pragma once

#include "Runtime/GfxDeviceGLES/FramebufferTrackerGLES.h"

#include <cstdint>
#include <map>
#include <memory>

class GLApiTable;

// What the device keeps per native GL context it has drawn with: the context's
// framebuffer objects and back buffer (its tracker), and the vertex-array object
// a core context needs bound.
struct ContextRecordGLES
{
    void* handle = nullptr;
    GLApiTable* api = nullptr;
    std::unique_ptr<FramebufferTrackerGLES> framebuffers;
    uint32_t vertexArray = 0; // 0 where vertex-array objects are not used
};

// The device's context records by native handle; the first one made is the
// master context. GL objects made in one context cannot be deleted from
// another, so a surface destroyed in one is queued in the others.
class ContextTableGLES
{
public:
    // The handle that always stands for the master context.
    static constexpr uintptr_t kMasterHandle = 1;

    explicit ContextTableGLES(FramebufferTrackerGLES::Owner& owner) : m_Owner(owner) {}
    ContextTableGLES(const ContextTableGLES&) = delete;
    ContextTableGLES& operator=(const ContextTableGLES&) = delete;

    // The record of the handle made current (made first when new); the table
    // tells the entry-point table which context is in use.
    ContextRecordGLES& Activate(GLApiTable& api, void* handle);
    // The contexts were lost: trackers forget their framebuffers without GL
    // calls, and no context is current until the next activation.
    void ReleaseAll();
    ContextRecordGLES* Current() { return m_Current; }
    ContextRecordGLES* Master() { return m_Master; }
    size_t Count() const { return m_Records.size(); }

    FramebufferTrackerGLES* GetCurrentFramebufferTracker();
    uint32_t GetCurrentDefaultFramebuffer();
    // Made again when the context no longer knows the name.
    uint32_t GetCurrentVertexArray();
    void ForgetSurfaceInOtherContexts(const RenderSurfaceBase& surface);

    static bool RequiresVertexArray(const GLApiTable& gl);

private:
    FramebufferTrackerGLES::Owner& m_Owner;
    std::map<void*, std::unique_ptr<ContextRecordGLES>> m_Records;
    ContextRecordGLES* m_Current = nullptr;
    ContextRecordGLES* m_Master = nullptr;
};
