/*
 * Keeps the shell's OpenGL ES contexts and hands them to the engine's device. The main context has
 * to be set first; initialisation then brings up the main display, makes that display's context
 * current and builds the device's function table while it is current. Later make-current calls
 * reuse the remembered display context. Shutdown takes down the displays, the table and the main
 * context, in that order.
 */
#include "Classes/Shell/Roved/GLESContextGlue.h"

#include "Classes/Shell/Roved/DisplayManager.h"
#include "Classes/Shell/Roved/DisplaySurfaceGLES.h"
#include "External/OpenGLES/EAGLContext.h"
#include "Runtime/GfxDeviceGLES/DisplayGlueGLES.h"
#include "Runtime/iPhone/DisplayEntryPoints.h"

namespace
{
std::shared_ptr<EAGLContext> gMainContext;
// Borrowed from the main display and not kept alive here, so shutdown clears it.
EAGLContext* gDisplayContext = nullptr;
} // namespace

void SetMainEAGLContext(std::shared_ptr<EAGLContext> context)
{
    gMainContext = std::move(context);
}

EAGLContext* GetMainEAGLContext()
{
    return gMainContext.get();
}

std::shared_ptr<EAGLContext> GLESContextGetMainShared()
{
    return gMainContext;
}

bool GLESContextInit()
{
    return GLESContextInitWithResolver(GetGLProcAddress);
}

bool GLESContextInitWithResolver(void* (*resolver)(const char* name))
{
    if (!gMainContext)
        return false;
    InitMainDisplayRendering();
    gDisplayContext = GetMainDisplayGLESContext();
    SetCurrentContext(gDisplayContext ? gDisplayContext : gMainContext.get());
    // An ES 3 context gives kGfxLevelES31; whatever else it reports gives kGfxLevelES2.
    const GfxDeviceLevelGL level = gMainContext->API() == kEAGLRenderingAPIOpenGLES3 ? kGfxLevelES31 : kGfxLevelES2;
    return DisplayGlueGLES::Create(level, resolver) != nullptr;
}

bool GLESContextIsValid()
{
    return true;
}

bool GLESContextHandleInvalid(bool* needsReset)
{
    *needsReset = false;
    return true;
}

bool GLESContextMakeCurrent()
{
    // While no display context is known, as after a shutdown, each call asks the main display
    // again.
    if (!gDisplayContext)
        gDisplayContext = GetMainDisplayGLESContext();
    SetCurrentContext(gDisplayContext);
    return true;
}

void GLESContextClearCurrent()
{
    SetCurrentContext(nullptr);
}

EAGLContext* GLESContextGetCurrent()
{
    return GetCurrentContext();
}

EAGLContext* GLESContextGetMain()
{
    return gMainContext.get();
}

void GLESContextReleaseBlitter()
{
    // The screen copy is a framebuffer blit: there is no program to release.
}

void GLESContextShutdown()
{
    // The displays free their GL objects with their own contexts current.
    DisplayManager::Shutdown();
    gDisplayContext = nullptr;
    DisplayGlueGLES::Destroy();
    EAGLContext::SetCurrentContext(nullptr);
    gDisplayContext = nullptr;
    gMainContext.reset();
}
