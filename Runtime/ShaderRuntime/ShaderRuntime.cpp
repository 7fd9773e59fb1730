/*
 * Keeps the shader runtime's process-wide load context and implements the error list that a shader
 * load fills. Start-up and cleanup are registered while this file's globals are constructed, and
 * the two callbacks only forward to the public functions, which can also be called directly. The
 * current shader name and the maximum LOD are plain globals reached through the accessors at the
 * end.
 */
#include "Runtime/ShaderRuntime/ShaderRuntime.h"

#include "Runtime/Core/Callbacks/StaticInitialization.h"
#include "Runtime/Meshes/MeshVertexFormat.h"
#include "Runtime/Shaders/ShaderKeywords.h"

#include <climits>
#include <tuple>

namespace
{
std::string g_CurrentShaderName;
int32_t g_MaximumLOD = INT_MAX;

void InitializeShaderRuntimeCallback(void*)
{
    Shading::InitializeShaderRuntime();
}
void CleanupShaderRuntimeCallback(void*)
{
    Shading::CleanupShaderRuntime();
}
// The variable exists only for its initializer: the comma expression makes the registration call
// and then yields 0.
[[maybe_unused]] const int g_ShaderRuntimeRegistration =
    (RegisterStaticInitAndCleanup(&InitializeShaderRuntimeCallback, &CleanupShaderRuntimeCallback, 0), 0);

// Position, normal, colour, two uv sets and tangent in one packed stream.
struct ShaderRuntimeVertexFormatRequest
{
    VertexFormatRequest request;
    ShaderRuntimeVertexFormatRequest()
    {
        VertexFormatRequest::Register(request, (1u << kShaderChannelVertex) | (1u << kShaderChannelNormal) |
                                                   (1u << kShaderChannelColor) | (1u << kShaderChannelTexCoord0) |
                                                   (1u << kShaderChannelTexCoord1) | (1u << kShaderChannelTangent));
    }
} g_ShaderRuntimeVertexFormat;
} // namespace

// ---- Errors ----
bool ShaderError::operator<(const ShaderError& other) const
{
    // The error set treats two records as duplicates when neither sorts before the other, so every
    // field takes part. False sorts before true, which puts errors ahead of warnings.
    return std::tie(warning, file, line, platform, message, details, programError) <
           std::tie(other.warning, other.file, other.line, other.platform, other.message, other.details,
                    other.programError);
}

void ShaderErrors::AddShaderError(const std::string& message, int32_t line, bool warning, bool programError)
{
    ShaderError error;
    error.message = message;
    error.line = line;
    error.warning = warning;
    error.programError = programError;
    // A record equal in all fields is dropped silently. File, details and platform keep their
    // defaults here, so the same message on another line stays a separate record.
    m_Errors.insert(std::move(error));
}

bool ShaderErrors::HasErrors() const
{
    for (const ShaderError& error : m_Errors)
    {
        if (!error.warning)
            return true;
    }
    return false;
}

void ShaderErrors::ClearNonProgramErrors()
{
    // Warnings go too, unless they were added as program errors.
    std::erase_if(m_Errors, [](const ShaderError& error) { return !error.programError; });
}

bool ShaderErrors::Contains(const std::string& messageStart) const
{
    for (const ShaderError& error : m_Errors)
    {
        // This is a prefix test: an empty messageStart matches the first record, but an empty list
        // still gives false.
        if (error.message.compare(0, messageStart.size(), messageStart) == 0)
            return true;
    }
    return false;
}

// ---- Load context ----
namespace Shading
{
void InitializeShaderRuntime()
{
    ShaderKeyword::InitializeKeywordMap();
    InitializeShaderTags();
    g_MaximumLOD = INT_MAX;
}

void CleanupShaderRuntime()
{
    CleanupShaderTags();
    g_CurrentShaderName.clear();
    // Clearing alone may keep the string's buffer, so this asks for it to be given back as well.
    g_CurrentShaderName.shrink_to_fit();
}

const std::string& GetCurrentShaderName()
{
    // The reference is to the global itself, so its text changes with the next
    // SetCurrentShaderName; copy it to keep a name.
    return g_CurrentShaderName;
}

void SetCurrentShaderName(const std::string& name)
{
    g_CurrentShaderName = name;
}

int32_t GetGlobalMaximumLOD()
{
    return g_MaximumLOD;
}

void SetGlobalMaximumLOD(int32_t lod)
{
    g_MaximumLOD = lod;
}
} // namespace Shading
