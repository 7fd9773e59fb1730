#pragma once

#include "External/OpenGLES/GLCallLogger.h"
#include "Runtime/Core/CommandLine/CommandLine.h"
#include "Runtime/GfxDeviceGLES/ApiGLES.h"
#include "Runtime/Graphics/GraphicsCaps.h"

#include <set>
#include <string>
#include <utility>
#include <vector>

// A GL entry-point table filled with the call logger and initialised as the
// device does, over a context that reports the given version, renderer and
// extensions.
struct LoggedGLContext
{
    std::string version = "OpenGL ES 3.0 Mesa 22.3.6";
    std::string renderer = "llvmpipe (LLVM 15.0.6, 256 bits)";
    int32_t major = 3;
    int32_t minor = 0;
    std::vector<std::string> extensions;
    GfxDeviceLevelGL requestedLevel = kGfxLevelES3;
    // Names the context cannot resolve.
    std::set<std::string> unavailable;
};

class LoggedGL
{
public:
    explicit LoggedGL(const LoggedGLContext& context = {}) : gl(&GLCallLogger::ProcAddress)
    {
        log.strings[GL_VENDOR] = "Mesa";
        log.strings[GL_RENDERER] = context.renderer;
        log.strings[GL_VERSION] = context.version;
        log.extensions = context.extensions;
        log.unavailableNames = context.unavailable;
        log.integers[GL_MAJOR_VERSION] = context.major;
        log.integers[GL_MINOR_VERSION] = context.minor;
        log.integers[GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS] = 16;
        log.integers[GL_MAX_VERTEX_ATTRIBS] = 16;
        log.integers[GL_MAX_SAMPLES] = 4;
        log.integers[GL_MAX_COLOR_ATTACHMENTS] = 8;
        log.integers[GL_MAX_UNIFORM_BUFFER_BINDINGS] = 24;
        log.integers[GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT] = 16;
        level = context.requestedLevel;
        gl.Init(caps, level);
        initCalls = log.Calls();
        log.ClearCalls();
    }
    ~LoggedGL() { SetCurrentGLApiTable(nullptr); }

    GLCallLogger log;
    GraphicsCaps caps;
    GLApiTable gl;
    GfxDeviceLevelGL level = 0;
    // What Init called.
    std::vector<GLCallLogger::Call> initCalls;
};

// Engine switches for the length of a test.
class ScopedSwitches
{
public:
    // The command line keeps the pointers: the list lives as long as this.
    explicit ScopedSwitches(std::vector<const char*> switches) : m_Arguments(std::move(switches))
    {
        m_Arguments.insert(m_Arguments.begin(), "tests");
        SetCommandLine(int(m_Arguments.size()), m_Arguments.data());
    }
    ~ScopedSwitches()
    {
        static const char* const kArguments[] = {"tests"};
        SetCommandLine(1, kArguments);
    }

private:
    std::vector<const char*> m_Arguments;
};
