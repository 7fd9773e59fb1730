/*
 * Keeps one record per native context handle and points at the one in use, which the getters read
 * for the framebuffer tracker, the back buffer name and the vertex array. Activate has to come
 * first: until then, and again after ReleaseAll, the getters answer null or 0. ReleaseAll leaves
 * the records in the map, so activating the same handle later finds its old record.
 */
#include "Runtime/GfxDeviceGLES/ContextTableGLES.h"

#include "Runtime/GfxDeviceGLES/ApiGLES.h"

ContextRecordGLES& ContextTableGLES::Activate(GLApiTable& api, void* handle)
{
    if (handle == reinterpret_cast<void*>(kMasterHandle) && m_Master)
        m_Current = m_Master;
    else if (!m_Current || m_Current->handle != handle)
    {
        auto found = m_Records.find(handle);
        if (found != m_Records.end())
            m_Current = found->second.get();
        else
        {
            auto record = std::make_unique<ContextRecordGLES>();
            record->handle = handle;
            record->api = &api;
            record->framebuffers = std::make_unique<FramebufferTrackerGLES>(api, record.get(), m_Owner);
            if (RequiresVertexArray(api))
                record->vertexArray = api.CreateVertexArray();
            m_Current = record.get();
            // The test has to come before the emplace: only the first record still sees an empty
            // map and becomes master.
            if (m_Records.empty())
                m_Master = m_Current;
            // Moving the owner into the map leaves the record at its address, so m_Current and
            // m_Master stay valid as the map grows.
            m_Records.emplace(handle, std::move(record));
        }
    }
    api.SetContextTable(this);
    return *m_Current;
}

void ContextTableGLES::ReleaseAll()
{
    for (auto& [handle, record] : m_Records)
    {
        record->framebuffers->Forget();
        record->api->BindVertexArray(record->vertexArray);
    }
    m_Current = nullptr;
}

FramebufferTrackerGLES* ContextTableGLES::GetCurrentFramebufferTracker()
{
    return m_Current ? m_Current->framebuffers.get() : nullptr;
}

uint32_t ContextTableGLES::GetCurrentDefaultFramebuffer()
{
    return m_Current ? m_Current->framebuffers->BackBufferFramebuffer() : 0;
}

bool ContextTableGLES::RequiresVertexArray(const GLApiTable& gl)
{
    return IsDesktopLevel(gl.Level());
}

uint32_t ContextTableGLES::GetCurrentVertexArray()
{
    if (!m_Current)
        return 0;
    GLApiTable& gl = *m_Current->api;
    if (RequiresVertexArray(gl) && !gl.IsVertexArray(m_Current->vertexArray))
        m_Current->vertexArray = gl.CreateVertexArray();
    return m_Current->vertexArray;
}

void ContextTableGLES::ForgetSurfaceInOtherContexts(const RenderSurfaceBase& surface)
{
    for (auto& [handle, record] : m_Records)
        if (record.get() != m_Current)
            record->framebuffers->ForgetSurface(surface);
}
