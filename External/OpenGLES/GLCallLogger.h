#pragma once

#include "External/OpenGLES/GLEntryPointList.h"

#include <cstdint>
#include <deque>
#include <map>
#include <set>
#include <string>
#include <vector>

// A stand-in GL: every entry point of the device's list records its call and
// answers from values a test sets (strings, extensions, integers, queued errors,
// framebuffer status, shader and program logs). Object names are handed out in
// increasing order from 1. The recording functions reach the logger that is
// current (the newest one alive), so a test makes one and fills the device's
// entry-point table through ProcAddress.
class GLCallLogger
{
public:
    struct Argument
    {
        int64_t integer = 0;
        double real = 0;
        const void* pointer = nullptr;
    };
    struct Call
    {
        std::string name;
        std::vector<Argument> arguments;
        int64_t Int(size_t index) const { return arguments.at(index).integer; }
    };

    GLCallLogger();
    ~GLCallLogger();
    GLCallLogger(const GLCallLogger&) = delete;
    GLCallLogger& operator=(const GLCallLogger&) = delete;

    static GLCallLogger* Current();

    // The recording function of a GL name: a name of the list, or such a name
    // with a vendor suffix (EXT, OES, KHR, ARB, NV, APPLE, IMG), or
    // glDiscardFramebufferEXT; null for other names and for names made
    // unavailable. Every name asked for is remembered.
    static void* ProcAddress(const char* name);

    // ---- Answers ----
    std::map<GLenum, std::string> strings; // glGetString; absent: null
    std::vector<std::string> extensions;   // glGetStringi and GL_NUM_EXTENSIONS
    std::map<GLenum, GLint> integers;      // glGetIntegerv, glGet*iv by parameter name
    std::deque<GLenum> errors;             // glGetError pops them, then GL_NO_ERROR
    GLenum framebufferStatus = GL_FRAMEBUFFER_COMPLETE;
    GLenum clientWaitResult = GL_ALREADY_SIGNALED;
    GLenum blockingClientWaitResult = GL_ALREADY_SIGNALED; // glClientWaitSync with a timeout
    std::string infoLog;                    // shader and program info logs
    std::string shaderSource;               // glGetShaderSource
    std::set<std::string> unavailableNames; // ProcAddress answers null for these (exact names)

    // ---- Records ----
    const std::vector<Call>& Calls() const { return m_Calls; }
    const std::vector<std::string>& AskedNames() const { return m_AskedNames; }
    size_t Count(const std::string& name) const;
    // The calls of one name, oldest first.
    std::vector<Call> CallsOf(const std::string& name) const;
    void ClearCalls() { m_Calls.clear(); }

    // Used by the recording functions.
    void Record(const char* name, std::vector<Argument> arguments);
    Argument Respond(const char* name, const std::vector<Argument>& arguments);

private:
    std::vector<Call> m_Calls;
    std::vector<std::string> m_AskedNames;
    GLuint m_NextName = 1;
    std::vector<uint8_t> m_MappedBytes;
    GLCallLogger* m_Previous = nullptr;
};
