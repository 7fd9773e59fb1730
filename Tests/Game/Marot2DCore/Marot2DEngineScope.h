#pragma once

// What drawing a model needs of the engine, for as long as the scope lives: the
// recording device, the engine's classes with their managed classes, the
// Marot2D shaders in a shader table of the test's own, and a time manager for
// the frames; the runtime's process-wide drawing state starts afresh.

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/TimeManager.h"
#include "Runtime/Graphics/GraphicsCaps.h"
#include "Tests/Runtime/BaseClasses/ObjectModelTestSupport.h"
#include "Tests/Runtime/ShaderRuntime/ShaderTestDevice.h"

#include <memory>
#include <string>

namespace Marot2DTests
{
class Marot2DEngineScope
{
public:
    Marot2DEngineScope();
    ~Marot2DEngineScope();
    // Empty when the shaders were installed.
    const std::string& Error() const { return m_Error; }
    void NextFrame() { time->Update(); }

    ShaderTestDevice device;
    TimeManager* time = nullptr;

private:
    std::unique_ptr<ScopedManagerContext> m_Context;
    GraphicsCaps m_Caps;
    std::string m_Error;
};
} // namespace Marot2DTests
