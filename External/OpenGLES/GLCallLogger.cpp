/*
 * Plays the part of an OpenGL ES driver: it hands out function pointers that note each call and
 * give a prepared answer. ProcAddress looks a name up in a table with one GLRecorder function for
 * each entry point of ROVED_GL_ENTRY_POINTS. Such a function packs its arguments, passes them to
 * the current logger's Record and returns what Respond makes of them from the values set on the
 * logger. Loggers nest through one global pointer, so they must be destroyed in the reverse order
 * of their making.
 */
#include "External/OpenGLES/GLCallLogger.h"

#include <algorithm>
#include <cstring>
#include <string_view>
#include <type_traits>
#include <unordered_map>

namespace
{
// The recorders are plain static functions without an object, so they find their logger here. No
// lock guards it.
GLCallLogger* gCurrentLogger = nullptr;

// ---- Recording functions ----
template <typename T> GLCallLogger::Argument ToArgument(T value)
{
    // A number is kept both as integer and as real, so that a reader may take either: 0.75f gives
    // real 0.75 and integer 0, as the fraction is cut off. A pointer fills pointer and integer.
    GLCallLogger::Argument argument;
    if constexpr (std::is_pointer_v<T>)
    {
        argument.pointer = reinterpret_cast<const void*>(value);
        argument.integer = int64_t(reinterpret_cast<uintptr_t>(value));
    }
    else if constexpr (std::is_floating_point_v<T>)
    {
        argument.real = double(value);
        argument.integer = int64_t(value);
    }
    else
    {
        argument.integer = int64_t(value);
        argument.real = double(value);
    }
    return argument;
}

// Left undefined, so an entry point whose type is not a GL function pointer fails to compile.
template <const char* Name, typename Function> struct GLRecorder;

// Splits the pointer type into result and parameters. The name is a template argument too, which
// gives two entry points of the same signature separate functions.
template <const char* Name, typename Result, typename... Arguments>
struct GLRecorder<Name, Result(GL_APIENTRY*)(Arguments...)>
{
    static Result GL_APIENTRY Call(Arguments... arguments)
    {
        GLCallLogger* logger = GLCallLogger::Current();
        if (!logger)
            return Result();
        // Braces evaluate from left to right, so the order is that of the parameters. Of a pointer
        // argument only the address is kept, not the data behind it.
        std::vector<GLCallLogger::Argument> recorded{ToArgument(arguments)...};
        logger->Record(Name, recorded);
        const GLCallLogger::Argument answer = logger->Respond(Name, recorded);
        if constexpr (std::is_void_v<Result>)
            return;
        else if constexpr (std::is_pointer_v<Result>)
            return reinterpret_cast<Result>(const_cast<void*>(answer.pointer));
        else
            return static_cast<Result>(answer.integer);
    }
};

// A string literal cannot be a template argument, but a constexpr array with static storage can.
#define ROVED_GL_RECORDER_NAME(name, type) constexpr char kRecorderName_##name[] = #name;
ROVED_GL_ENTRY_POINTS(ROVED_GL_RECORDER_NAME)
#undef ROVED_GL_RECORDER_NAME

const std::unordered_map<std::string_view, void*>& RecorderTable()
{
#define ROVED_GL_RECORDER_ENTRY(name, type)                                                                            \
    {#name, reinterpret_cast<void*>(&GLRecorder<kRecorderName_##name, type>::Call)},
    // Built on first use; the keys are views of string literals, which last as long as the
    // process.
    static const std::unordered_map<std::string_view, void*> table{ROVED_GL_ENTRY_POINTS(ROVED_GL_RECORDER_ENTRY)};
#undef ROVED_GL_RECORDER_ENTRY
    return table;
}

// The slot a vendor-suffixed name stands for.
std::string_view WithoutVendorSuffix(std::string_view name)
{
    // Takes off one suffix at most: glBindVertexArrayOES becomes glBindVertexArray. The result is
    // a view into the caller's text.
    for (std::string_view suffix : {"EXT", "OES", "KHR", "ARB", "NV", "APPLE", "IMG"})
        if (name.size() > suffix.size() && name.ends_with(suffix))
            return name.substr(0, name.size() - suffix.size());
    return name;
}

bool IsGenerator(std::string_view name)
{
    // Respond relies on these all taking a count and then the array to fill.
    return name == "glGenTextures" || name == "glGenBuffers" || name == "glGenFramebuffers" ||
           name == "glGenRenderbuffers" || name == "glGenSamplers" || name == "glGenVertexArrays" ||
           name == "glGenQueries" || name == "glGenTransformFeedbacks";
}

void CopyText(const std::string& text, const GLCallLogger::Argument& size, const GLCallLogger::Argument& length,
              const GLCallLogger::Argument& buffer)
{
    // Nothing is written here, not even the length.
    if (!buffer.pointer || size.integer <= 0)
        return;
    // One byte is held back for the terminator: "error" with a size of 4 gives "err", and the
    // length reported is 3.
    const size_t count = std::min<size_t>(text.size(), size_t(size.integer) - 1);
    char* out = static_cast<char*>(const_cast<void*>(buffer.pointer));
    std::memcpy(out, text.data(), count);
    out[count] = '\0';
    if (length.pointer)
        *static_cast<GLsizei*>(const_cast<void*>(length.pointer)) = GLsizei(count);
}
} // namespace

// ---- Logger ----
GLCallLogger::GLCallLogger() : m_Previous(gCurrentLogger)
{
    gCurrentLogger = this;
}

GLCallLogger::~GLCallLogger()
{
    gCurrentLogger = m_Previous;
}

GLCallLogger* GLCallLogger::Current()
{
    return gCurrentLogger;
}

void* GLCallLogger::ProcAddress(const char* name)
{
    GLCallLogger* logger = Current();
    if (logger)
    {
        // The name is noted and checked exactly as asked, before any suffix goes: making
        // glBindVertexArray unavailable does not refuse glBindVertexArrayOES.
        logger->m_AskedNames.emplace_back(name);
        if (logger->unavailableNames.count(name))
            return nullptr;
    }
    const auto& table = RecorderTable();
    // Cutting the suffix alone would give glDiscardFramebuffer, which is not the core name of this
    // call; glInvalidateFramebuffer takes the same parameters.
    std::string_view wanted = name;
    if (wanted == "glDiscardFramebufferEXT")
        wanted = "glInvalidateFramebuffer";
    if (auto found = table.find(wanted); found != table.end())
        return found->second;
    // Calls through a pointer found this way are recorded under the unsuffixed name, which is the
    // one to give Count and CallsOf.
    if (auto found = table.find(WithoutVendorSuffix(wanted)); found != table.end())
        return found->second;
    return nullptr;
}

size_t GLCallLogger::Count(const std::string& name) const
{
    return size_t(std::count_if(m_Calls.begin(), m_Calls.end(), [&](const Call& call) { return call.name == name; }));
}

std::vector<GLCallLogger::Call> GLCallLogger::CallsOf(const std::string& name) const
{
    std::vector<Call> result;
    for (const Call& call : m_Calls)
        if (call.name == name)
            result.push_back(call);
    return result;
}

void GLCallLogger::Record(const char* name, std::vector<Argument> arguments)
{
    m_Calls.push_back(Call{name, std::move(arguments)});
}

// Branches index the arguments by each call's GL signature. A name without a branch gets the
// answer as constructed.
GLCallLogger::Argument GLCallLogger::Respond(const char* nameText, const std::vector<Argument>& arguments)
{
    const std::string_view name = nameText;
    Argument answer;
    auto outInt = [&](size_t index, GLint value)
    {
        if (arguments.size() > index && arguments[index].pointer)
            *static_cast<GLint*>(const_cast<void*>(arguments[index].pointer)) = value;
    };
    auto integerOf = [&](GLenum parameter)
    {
        auto found = integers.find(parameter);
        return found == integers.end() ? 0 : found->second;
    };

    if (IsGenerator(name))
    {
        // One counter serves all kinds of objects, shaders, programs and fences included: if it
        // stands at 5, generating three textures gives 5, 6 and 7, and the next shader is 8.
        GLuint* out = static_cast<GLuint*>(const_cast<void*>(arguments[1].pointer));
        for (int64_t i = 0; i < arguments[0].integer; ++i)
            out[i] = m_NextName++;
    }
    else if (name == "glCreateShader" || name == "glCreateProgram")
        answer.integer = m_NextName++;
    else if (name == "glGetString")
    {
        auto found = strings.find(GLenum(arguments[0].integer));
        if (found != strings.end())
            answer.pointer = found->second.c_str();
        else if (GLenum(arguments[0].integer) == GL_EXTENSIONS && !extensions.empty())
        {
            // The ES 2.0 form: one text of space-separated names.
            std::string joined;
            for (const std::string& extension : extensions)
                joined += (joined.empty() ? "" : " ") + extension;
            // Stored so that the returned pointer outlives this call. Later queries find this text
            // first, so extensions should be filled before the first one.
            strings[GL_EXTENSIONS] = joined;
            answer.pointer = strings[GL_EXTENSIONS].c_str();
        }
    }
    else if (name == "glGetStringi")
    {
        const size_t index = size_t(arguments[1].integer);
        if (index < extensions.size())
            answer.pointer = extensions[index].c_str();
    }
    else if (name == "glGetIntegerv")
    {
        const GLenum parameter = GLenum(arguments[0].integer);
        // A value set for GL_NUM_EXTENSIONS wins over the size of the list.
        outInt(1, parameter == GL_NUM_EXTENSIONS && !integers.count(parameter) ? GLint(extensions.size())
                                                                               : integerOf(parameter));
    }
    else if (name == "glGetShaderiv" || name == "glGetProgramiv" || name == "glGetTexParameteriv" ||
             name == "glGetFramebufferAttachmentParameteriv" || name == "glGetInternalformativ")
    {
        // The output comes third for most of these calls, fourth for the attachment query and
        // fifth for glGetInternalformativ, where a buffer size precedes it.
        const size_t parameterIndex = name == "glGetFramebufferAttachmentParameteriv" ? 2 : 1;
        const size_t outIndex = name == "glGetFramebufferAttachmentParameteriv" ? 3
                                : name == "glGetInternalformativ"               ? 4
                                                                                : 2;
        const GLenum parameter = GLenum(arguments[name == "glGetInternalformativ" ? 2 : parameterIndex].integer);
        GLint value = integerOf(parameter);
        // The length counts the terminator: a log of "bad" gives 4, just the size CopyText needs
        // to copy it whole. An empty log gives 0.
        if (parameter == GL_INFO_LOG_LENGTH && !integers.count(parameter))
            value = infoLog.empty() ? 0 : GLint(infoLog.size() + 1);
        if (parameter == GL_SHADER_SOURCE_LENGTH && !integers.count(parameter))
            value = shaderSource.empty() ? 0 : GLint(shaderSource.size() + 1);
        outInt(outIndex, value);
    }
    else if (name == "glGetShaderInfoLog" || name == "glGetProgramInfoLog")
        CopyText(infoLog, arguments[1], arguments[2], arguments[3]);
    else if (name == "glGetShaderSource")
        CopyText(shaderSource, arguments[1], arguments[2], arguments[3]);
    else if (name == "glGetShaderPrecisionFormat")
    {
        GLint* range = static_cast<GLint*>(const_cast<void*>(arguments[2].pointer));
        // One entry answers for both ends of the range and the precision, whichever shader and
        // number type were asked for.
        range[0] = range[1] = integerOf(GL_HIGH_FLOAT);
        outInt(3, integerOf(GL_HIGH_FLOAT));
    }
    else if (name == "glGetError")
    {
        if (!errors.empty())
        {
            // Errors come out oldest first, one a call, so a caller's loop that drains them comes
            // to an end.
            answer.integer = errors.front();
            errors.pop_front();
        }
    }
    else if (name == "glCheckFramebufferStatus")
        answer.integer = framebufferStatus;
    else if (name == "glFenceSync")
        answer.pointer = reinterpret_cast<const void*>(uintptr_t(m_NextName++));
    else if (name == "glClientWaitSync")
        answer.integer = arguments[2].integer == 0 ? clientWaitResult : blockingClientWaitResult;
    else if (name == "glMapBufferRange")
    {
        // All mappings share this storage: a new one refills it with 0xCD and may move it, so an
        // earlier pointer must not be used after that.
        m_MappedBytes.assign(size_t(arguments[2].integer), 0xCD);
        answer.pointer = m_MappedBytes.data();
    }
    else if (name == "glUnmapBuffer")
        answer.integer = GL_TRUE;
    else if (name == "glIsVertexArray")
        answer.integer = GL_TRUE;
    return answer;
}
