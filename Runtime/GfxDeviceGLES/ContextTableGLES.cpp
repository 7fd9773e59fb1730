#include "Runtime/GfxDeviceGLES/ContextTableGLES.h"

#include "Runtime/GfxDeviceGLES/ApiGLES.h"

#include <unordered_map>

namespace
{
struct ContextRecord
{
    uint32_t defaultFramebuffer = 0;
    uint32_t vertexArray = 0;
};

// Render thread only, like everything that uses GL.
std::unordered_map<void*, ContextRecord>& Records()
{
    static std::unordered_map<void*, ContextRecord> records;
    return records;
}
} // namespace

uint32_t ContextTableGLES::GetCurrentDefaultFramebuffer()
{
    return Records()[GetCurrentNativeGLContext()].defaultFramebuffer;
}

void ContextTableGLES::SetCurrentDefaultFramebuffer(uint32_t framebuffer)
{
    Records()[GetCurrentNativeGLContext()].defaultFramebuffer = framebuffer;
}

bool ContextTableGLES::RequiresVertexArray(const GLApiTable& gl)
{
    return IsDesktopLevel(gl.Level());
}

uint32_t ContextTableGLES::GetCurrentVertexArray()
{
    GLApiTable* gl = GetCurrentGLApiTable();
    ContextRecord& record = Records()[GetCurrentNativeGLContext()];
    if (record.vertexArray == 0 && gl && RequiresVertexArray(*gl) && gl->glGenVertexArrays)
        gl->glGenVertexArrays(1, &record.vertexArray);
    return record.vertexArray;
}

void ContextTableGLES::ForgetContext(void* nativeContext)
{
    Records().erase(nativeContext);
}
