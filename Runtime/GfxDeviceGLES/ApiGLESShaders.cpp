/*
 * Compiles GLSL shaders, links programs, and turns GL status and error codes into log text.
 * Starting work and checking it are separate steps: CheckShader and CheckProgram read the status
 * later, log a failure, delete the object and overwrite the caller's name with kInvalidGLName. A
 * graphics program is only assembled by CreateProgram and needs LinkProgram before it can be
 * checked, while a compute program is linked on creation. UseProgram and DeleteProgram share the
 * cached current program and its tessellation flag, which must stay in step with GL.
 */
#include "Runtime/GfxDeviceGLES/ApiGLES.h"

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Logging/LogDispatch.h"
#include "Runtime/GfxDeviceGLES/TranslationTablesGLES.h"
#include "Runtime/Graphics/GraphicsCaps.h"

#include <string>
#include <string_view>
#include <vector>

namespace
{
// Zero is GL's "no object" and kInvalidGLName is what the delete functions write back, so deleting
// through the same variable twice does nothing the second time.
bool IsLiveName(uint32_t name)
{
    return name != 0 && name != kInvalidGLName;
}

// Indexed by the stage number that StageOfShaderType returns, so the order here must follow that
// numbering.
const char* const kStageNames[kShaderStageCount] = {"vertex shader",
                                                    "tessellation control shader",
                                                    "tessellation evaluation shader",
                                                    "geometry evaluation shader",
                                                    "fragment evaluation shader",
                                                    "compute evaluation shader"};

} // namespace

// ---- Compile ----
uint32_t GLApiTable::CreateShader(int32_t stage, const char* source)
{
    // The null length array tells GL that the source is null-terminated. The compile status is not
    // read here, since asking for it can make the driver wait for the compiler; several shaders
    // can be started before the first CheckShader.
    const GLuint shader = glCreateShader(GLTranslationTables::ShaderStage(stage));
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    return shader;
}

void GLApiTable::ReportShaderFailure(uint32_t shader)
{
    GLint logLength = 0;
    glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &logLength);
    if (logLength == 0)
    {
        LogMessage("GLSL compilation failed, no infolog provided", 0, __FILE__, __LINE__, kLogModeError);
        return;
    }
    // GL counts the terminator in the log length; the extra zeroed byte keeps the text terminated
    // even if the driver writes nothing.
    std::vector<char> log(size_t(logLength) + 1, '\0');
    glGetShaderInfoLog(shader, logLength, nullptr, log.data());

    GLint sourceLength = 0;
    glGetShaderiv(shader, GL_SHADER_SOURCE_LENGTH, &sourceLength);
    if (sourceLength > 0)
    {
        std::vector<char> source(size_t(sourceLength) + 1, '\0');
        glGetShaderSource(shader, sourceLength, nullptr, source.data());
        GLint type = 0;
        glGetShaderiv(shader, GL_SHADER_TYPE, &type);
        const uint32_t stage = GLTranslationTables::StageOfShaderType(uint32_t(type));
        PrintConsole("-------- Shader compilation failed\n");
        PrintLongText(source.data());
        PrintConsole("-------- failed compiling:\n");
        // The range test protects the name table from a shader type that maps to no known stage.
        PrintLongText(stage < kShaderStageCount ? kStageNames[stage] : "unknown shader");
    }
    // The log goes through "%s" because it may itself contain percent signs.
    PrintConsole("%s\n", log.data());
}

bool GLApiTable::CheckShader(uint32_t& shader)
{
    GLint status = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &status);
    if (status == 1)
        return true;
    // The report must precede the deletion: it reads the log, the source and the type from the
    // shader object.
    ReportShaderFailure(shader);
    glDeleteShader(shader);
    shader = kInvalidGLName;
    return false;
}

void GLApiTable::DeleteShader(uint32_t& shader)
{
    if (!IsLiveName(shader))
        return;
    // GL keeps a shader that is still attached to a program alive until it is detached or the
    // program goes, so shaders can be deleted once their program is linked.
    glDeleteShader(shader);
    shader = kInvalidGLName;
}

// ---- Link ----
uint32_t GLApiTable::CreateProgram(uint32_t vertex, uint32_t tessControl, uint32_t tessEvaluation, uint32_t geometry,
                                   uint32_t fragment)
{
    const GLuint program = glCreateProgram();
    // Zero marks an unused stage. It is the only value skipped, so a name that CheckShader has set
    // to kInvalidGLName must not be passed in.
    for (uint32_t shader : {vertex, tessControl, tessEvaluation, geometry, fragment})
        if (shader != 0)
            glAttachShader(program, shader);
    return program;
}

uint32_t GLApiTable::CreateComputeProgram(uint32_t compute)
{
    const GLuint program = glCreateProgram();
    glAttachShader(program, compute);
    glLinkProgram(program);
    return program;
}

void GLApiTable::LinkProgram(uint32_t program)
{
    glLinkProgram(program);
}

bool GLApiTable::CheckProgram(uint32_t& program)
{
    GLint status = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &status);
    if (status == 1)
        return true;
    GLint logLength = 0;
    glGetProgramiv(program, GL_INFO_LOG_LENGTH, &logLength);
    if (logLength != 0)
    {
        std::vector<char> log(size_t(logLength) + 1, '\0');
        glGetProgramInfoLog(program, logLength, nullptr, log.data());
        LogMessage(Format("-------- GLSL link error: %s\n\n", log.data()).c_str(), 0, __FILE__, __LINE__,
                   kLogModeError);
    }
    else
        LogMessage("-------- GLSL link failed, no info log provided.", 0, __FILE__, __LINE__, kLogModeError);
    // Goes through DeleteProgram so that the cache is corrected if this program is current, and so
    // that the caller's name is invalidated.
    DeleteProgram(program);
    return false;
}

void GLApiTable::DeleteProgram(uint32_t& program)
{
    if (!IsLiveName(program))
        return;
    // A later program may get the same GL name: the cache must not think it bound.
    if (m_Program == program)
    {
        // Zero matches the glUseProgram(0) below. The flag is cleared with it, or later draws
        // would still be issued as patches.
        m_Program = 0;
        m_ProgramUsesTessellation = false;
        glUseProgram(0);
    }
    glDeleteProgram(program);
    program = kInvalidGLName;
}

void GLApiTable::UseProgram(uint32_t program, bool usesTessellation)
{
    // Only the name is compared. A repeated call with the same program and a different flag
    // returns here, so usesTessellation must be constant for a given program.
    if (m_CacheValid && m_Program == program)
        return;
    m_Program = program;
    m_ProgramUsesTessellation = usesTessellation;
    glUseProgram(program);
}

// ---- Diagnostics ----
namespace
{
const char* FramebufferStatusName(GLenum status)
{
    switch (status)
    {
    case GL_FRAMEBUFFER_INCOMPLETE_ATTACHMENT:
        return "INCOMPLETE_ATTACHMENT";
    case GL_FRAMEBUFFER_INCOMPLETE_MISSING_ATTACHMENT:
        return "INCOMPLETE_MISSING_ATTACHMENT";
    case GL_FRAMEBUFFER_INCOMPLETE_DIMENSIONS:
        return "INCOMPLETE_DIMENSIONS";
    case 0x8CDA:
        return "INCOMPLETE_FORMATS"; // GL_FRAMEBUFFER_INCOMPLETE_FORMATS
    case 0x8CDB:
        return "INCOMPLETE_DRAW_BUFFER"; // GL_FRAMEBUFFER_INCOMPLETE_DRAW_BUFFER
    case 0x8CDC:
        return "INCOMPLETE_READ_BUFFER"; // GL_FRAMEBUFFER_INCOMPLETE_READ_BUFFER
    case GL_FRAMEBUFFER_UNSUPPORTED:
        return "UNSUPPORTED";
    case GL_FRAMEBUFFER_INCOMPLETE_MULTISAMPLE:
        return "GL_FRAMEBUFFER_INCOMPLETE_MULTISAMPLE";
    default:
        return "unknown error";
    }
}

const char* GLErrorText(GLenum error)
{
    switch (error)
    {
    case GL_INVALID_ENUM:
        return "GL_INVALID_ENUM: enum argument out of range";
    case GL_INVALID_VALUE:
        return "GL_INVALID_VALUE: Numeric argument out of range";
    case GL_INVALID_OPERATION:
        return "GL_INVALID_OPERATION: Operation illegal in current state";
    case 0x0503:
        return "GL_STACK_OVERFLOW_KHR: OpenGL stack overflow";
    case 0x0504:
        return "GL_STACK_UNDERFLOW_KHR: OpenGL stack underflow";
    case GL_OUT_OF_MEMORY:
        return "GL_OUT_OF_MEMORY: Not enough memory left to execute command";
    case GL_INVALID_FRAMEBUFFER_OPERATION:
        return "GL_INVALID_FRAMEBUFFER_OPERATION: Framebuffer is not complete or incompatible with command";
    default:
        return "Unknown error";
    }
}
} // namespace

// Binds the framebuffer, asks GL for its status and puts the earlier binding back. Bit 0 of
// reportFlags requests a report for an incomplete one; the text goes to description if given,
// otherwise to the log. description is left untouched when the framebuffer is complete.
bool GLApiTable::CheckFramebuffer(uint32_t framebuffer, uint32_t reportFlags, std::string* description)
{
    const uint32_t previous = m_Framebuffers[0];
    BindFramebuffer(0, framebuffer);
    const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    const bool complete = status == GL_FRAMEBUFFER_COMPLETE;
    if (!complete && (reportFlags & 1))
    {
        std::string text = Format("Framebuffer fail: %s\nDetailed description:\n", FramebufferStatusName(status));
        // The attachment's type text and object name; no name: nothing attached.
        auto attached = [&](GLenum attachment, const char*& typeText, GLint& object)
        {
            GLint type = 0;
            object = 0;
            glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, attachment, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME,
                                                  &object);
            if (object == 0)
                return false;
            glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, attachment, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE,
                                                  &type);
            typeText = type == GL_RENDERBUFFER ? "GL_RENDERBUFFER" : type == GL_TEXTURE ? "GL_TEXTURE" : "GL_NONE";
            return true;
        };
        const char* typeText = nullptr;
        GLint object = 0;
        // Colour attachment enums are consecutive, so i = 2 queries GL_COLOR_ATTACHMENT2. maxMRTs
        // keeps the loop within what the device accepts.
        for (int32_t i = 0; i < FullCaps().maxMRTs; ++i)
            if (attached(GL_COLOR_ATTACHMENT0 + GLenum(i), typeText, object))
                text += Format("GL_COLOR_ATTACHMENT%d Type:%s Value:%d\n", i, typeText, object);
        if (attached(GL_DEPTH_ATTACHMENT, typeText, object))
            text += Format("GL_DEPTH_ATTACHMENT Type:%s Value:%d\n", typeText, object);
        if (attached(GL_STENCIL_ATTACHMENT, typeText, object))
            text += Format("GL_STENCIL_ATTACHMENT Type:%s Value:%d\n", typeText, object);
        if (description)
            *description = text;
        else
            LogMessage(text.c_str(), 0, __FILE__, __LINE__, kLogModeError);
    }
    // kInvalidGLName means the earlier binding was unknown; it is not a name GL could bind, so
    // framebuffer 0 is used instead.
    BindFramebuffer(0, previous == kInvalidGLName ? 0 : previous);
    return complete;
}

void GLApiTable::CheckErrors(const char* context, const char* file, int32_t line)
{
    if (!glGetError)
        return;
    constexpr int kReportLimit = 10;
    int reported = 0;
    // GL can hold several error flags and returns one per call, so the loop runs until none is
    // left. Errors may stem from any earlier GL call, not just the one before this check.
    for (GLenum error = glGetError(); error != GL_NO_ERROR; error = glGetError())
    {
        const char* text = GLErrorText(error);
        const std::string message = context ? std::string(context) + ": " + text : std::string(text);
        LogMessage(message.c_str(), 0, file, line, kLogModeAssert);
        // The limit also ends the loop if glGetError never stops returning errors, as can happen
        // without a usable context. With a limit of 10, the eleventh error is still logged, then
        // 11 > 10 prints the notice and returns.
        if (++reported > kReportLimit)
        {
            PrintConsole("GLES: error count exceeds %i, stop reporting errors\n", kReportLimit);
            return;
        }
    }
}
