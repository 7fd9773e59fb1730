#pragma once

#include <cstdint>

class GLApiTable;

// What the device keeps per native GL context: the framebuffer that stands for
// the context's screen (0 unless the shell registered one) and the vertex-array
// object a core context needs bound.
namespace ContextTableGLES
{
uint32_t GetCurrentDefaultFramebuffer();
void SetCurrentDefaultFramebuffer(uint32_t framebuffer);
// The current context's default vertex-array object (made on first use where
// the level needs one, else 0).
uint32_t GetCurrentVertexArray();
bool RequiresVertexArray(const GLApiTable& gl);
// Forgets what was kept for a context that goes away.
void ForgetContext(void* nativeContext);
} // namespace ContextTableGLES
