/*
 * Keeps the global state that shader loading works with: the tag table, the name of the current
 * shader and the maximum LOD, together with the error list's methods. Static registration hooks
 * InitializeShaderRuntime and CleanupShaderRuntime into the engine's start and end. The tag table
 * also builds itself on first use, so a look-up works before initialization and after cleanup.
 */
#include "Runtime/Shaders/runtime/ShaderRuntime.h"

#include "Runtime/Core/Callbacks/StaticInitialization.h"
#include "Runtime/Shaders/ShaderKeywords.h"

#include <climits>
#include <memory>
#include <strings.h>
#include <tuple>
#include <vector>

namespace
{
struct CaseInsensitiveLess
{
    bool operator()(const std::string& a, const std::string& b) const { return strcasecmp(a.c_str(), b.c_str()) < 0; }
};

struct ShaderTagTable
{
    std::map<std::string, int32_t, CaseInsensitiveLess> ids;
    std::vector<std::string> names;
};
std::unique_ptr<ShaderTagTable> g_ShaderTags;
std::string g_CurrentShaderName;
int32_t g_MaximumLOD = INT_MAX;

// The position is the ID: "QUEUE" stands at index 7 and so gets kTagQueue. A new fixed tag belongs
// at the end, with its enum value.
const char* const kFixedShaderTags[] = {
    "LIGHTMODE", "SHADOWCASTER",   "SHADOWCOLLECTOR",      "Vertex",          "VertexLM",      "VertexLMRGBM", "true",
    "QUEUE",     "REQUIREOPTIONS", "FORCENOSHADOWCASTING", "IGNOREPROJECTOR", "SHADOWSUPPORT", "PASSFLAGS",
};

ShaderTagTable& Tags()
{
    if (!g_ShaderTags)
    {
        // Must be in place before the loop, because ShaderTagID comes back through Tags() for each
        // fixed tag.
        g_ShaderTags = std::make_unique<ShaderTagTable>();
        for (const char* tag : kFixedShaderTags)
            ShaderTagID(tag);
    }
    return *g_ShaderTags;
}

void InitializeShaderRuntimeCallback(void*)
{
    Shading::InitializeShaderRuntime();
}
void CleanupShaderRuntimeCallback(void*)
{
    Shading::CleanupShaderRuntime();
}
// The comma expression runs the registration during static initialization and yields 0 for the
// otherwise unused constant.
[[maybe_unused]] const int g_ShaderRuntimeRegistration =
    (RegisterStaticInitAndCleanup(&InitializeShaderRuntimeCallback, &CleanupShaderRuntimeCallback, 0), 0);
} // namespace

int32_t ShaderTagID(const char* text)
{
    ShaderTagTable& table = Tags();
    const auto found = table.ids.find(text);
    if (found != table.ids.end())
        return found->second;
    // The next free index of names is the new ID, so map and vector must grow together and entries
    // are never removed singly.
    const int32_t id = int32_t(table.names.size());
    table.ids.emplace(text, id);
    table.names.emplace_back(text);
    return id;
}

int32_t FindShaderTagID(const char* text)
{
    ShaderTagTable& table = Tags();
    const auto found = table.ids.find(text);
    return found != table.ids.end() ? found->second : -1;
}

const char* ShaderTagName(int32_t id)
{
    ShaderTagTable& table = Tags();
    // The pointer belongs to the table: registering another tag can move the strings, and cleanup
    // frees them.
    return id >= 0 && size_t(id) < table.names.size() ? table.names[size_t(id)].c_str() : "<unknown tag>";
}

// ---- Errors ----
bool ShaderError::operator<(const ShaderError& other) const
{
    // The warning flag is compared first, and false sorts before true, so real errors come ahead
    // of warnings.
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
    m_Errors.insert(std::move(error));
}

bool ShaderErrors::HasErrors() const
{
    for (const ShaderError& error : m_Errors)
    {
        // Warnings alone do not count as errors.
        if (!error.warning)
            return true;
    }
    return false;
}

void ShaderErrors::ClearNonProgramErrors()
{
    std::erase_if(m_Errors, [](const ShaderError& error) { return !error.programError; });
}

bool ShaderErrors::Contains(const std::string& messageStart) const
{
    for (const ShaderError& error : m_Errors)
    {
        // A message shorter than messageStart compares unequal, so only a full prefix matches.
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
    Tags();
    // Cleanup leaves the limit alone; it goes back to "no limit" here.
    g_MaximumLOD = INT_MAX;
}

void CleanupShaderRuntime()
{
    g_ShaderTags.reset();
    g_CurrentShaderName.clear();
    // clear() alone may keep the capacity; this asks for the memory back as well.
    g_CurrentShaderName.shrink_to_fit();
}

const std::string& GetCurrentShaderName()
{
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
