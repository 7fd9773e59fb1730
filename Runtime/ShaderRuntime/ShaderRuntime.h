#pragma once

#include "Runtime/Shaders/ShaderTags.h"

#include <cstdint>
#include <map>
#include <set>
#include <string>

// What every part of the shader runtime shares: the tag table (its IDs), the error list a
// shader load fills, and the load context (the shader being loaded, the maximum
// LOD).

using ShaderTagMap = std::map<int32_t, int32_t>;

// ---- Errors ----
struct ShaderError
{
    std::string message;
    std::string details;
    std::string file;
    int32_t platform = -1;
    int32_t line = 0;
    bool warning = false;
    bool programError = false;

    // Errors first, then by file, line, platform and message; equal records once.
    bool operator<(const ShaderError& other) const;
};

class ShaderErrors
{
public:
    void AddShaderError(const std::string& message, int32_t line, bool warning, bool programError = false);
    bool HasErrors() const;
    void ClearNonProgramErrors();
    void Clear() { m_Errors.clear(); }
    const std::set<ShaderError>& GetErrors() const { return m_Errors; }
    bool Contains(const std::string& messageStart) const;

private:
    std::set<ShaderError> m_Errors;
};

// ---- Load context ----
namespace Shading
{
// The runtime's start-up: keywords, tags, maximum LOD (run through the static
// initialisation table; tests may call it again).
void InitializeShaderRuntime();
void CleanupShaderRuntime();

// The name of the shader being (or last) parsed: messages and new variants use it.
const std::string& GetCurrentShaderName();
void SetCurrentShaderName(const std::string& name);

int32_t GetGlobalMaximumLOD();
void SetGlobalMaximumLOD(int32_t lod);
} // namespace Shading
