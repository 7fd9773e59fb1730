#pragma once

// The engine as the Marot2D tools need it: started as the player starts without
// graphics, with the scripting runtime, the Marot2D assembly and the script
// manager that maps engine classes to their managed classes; and an OpenGL ES
// device to draw models on, headless, into a render texture.

#include <initializer_list>
#include <memory>
#include <string>

class EAGLContext;
class GfxDeviceGLES;
class RenderTexture;
namespace Marot2D
{
struct Marot2DRovedModel;
}

namespace ri2var
{
struct AssemblyDefinition;
}

// The console stays quiet; with printLog the runtime's own lines and the
// engine's errors go to standard error. Further assemblies (a story's) join the
// Marot2D one.
void StartMarot2DEngine(const char* name, bool printLog,
                        std::initializer_list<const ri2var::AssemblyDefinition*> moreAssemblies = {});
// While one lives, the runtime's lines are not printed (an expected warning).
class QuietMarot2DLog
{
public:
    QuietMarot2DLog();
    ~QuietMarot2DLog();
};

// The OpenGL ES 3 device (Mesa without a window), current while it lives, with a
// time manager for the clipping masks' texture pool.
class Marot2DRenderDevice
{
public:
    Marot2DRenderDevice();
    ~Marot2DRenderDevice();
    // False when no context or device can be made.
    bool Start();

private:
    std::shared_ptr<EAGLContext> m_Context;
    std::unique_ptr<GfxDeviceGLES> m_Device;
};

RenderTexture* MakeMarot2DTarget(int32_t width, int32_t height);
// The target's pixels read back and written as a PNG file; false when they
// cannot be read or written.
bool WriteMarot2DTarget(RenderTexture* target, const std::string& path);

// Draws the updated model into the target (made active and cleared), its canvas
// filling the target, from inside a rendering callback as a behaviour's
// OnRenderObject would. False when the target cannot be made active.
bool DrawMarot2DFrame(Marot2D::Marot2DRovedModel* model, RenderTexture* target);
// The same for a frame body that updates and draws on its own, its world seen
// through an orthographic projection of the rectangle (left, right, bottom, top).
bool DrawMarot2DFrame(void (*body)(void* context), void* context, RenderTexture* target, float left, float right,
                      float bottom, float top);
