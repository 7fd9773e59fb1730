/*
 * Gives threadable devices their shared defaults: binding shaders from the main thread reports an
 * error and binds nothing, and the creation hook is empty.
 */
#include "Runtime/GfxDevice/GfxThreadableDevice.h"

#include "Runtime/Core/Logging/LogAssert.h"

void GfxThreadableDevice::SetShadersMainThread(const Shading::SubProgram* const*, const ShaderPropertySheet*,
                                               const ShaderPropertySheet*)
{
    ErrorString("Don't call SetShadersMainThread on threadable device! Use GraphicsHelper instead");
}

void GfxThreadableDevice::OnDeviceCreated(bool) {}
