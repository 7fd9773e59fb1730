#pragma once

#include <cstdint>

class Material;
class Shader;

// A hidden material made on first use from one of the graphics settings' built-in
// shader entries, or from an engine shader found by name. It is kept by instance ID,
// not by pointer: the engine deletes every object at shutdown (and a scene may delete
// it sooner), after which the ID no longer resolves and the next use makes a new one.
// Made again, too, when the entry names another shader.
class BuiltinShaderMaterial
{
public:
    // What a named material is made from when no shader has that name.
    enum class WhenShaderMissing
    {
        kUseDefaultShader,
        kMakeNone,
    };

    explicit BuiltinShaderMaterial(int32_t builtinShaderType) : m_BuiltinShaderType(builtinShaderType) {}
    // A render path's material: the entry's shader must give the active subshader at
    // least this many passes (else the settings log their error and nothing is made),
    // and a material made before is switched to a newly assigned shader.
    BuiltinShaderMaterial(int32_t builtinShaderType, int32_t requiredPasses)
        : m_BuiltinShaderType(builtinShaderType), m_RequiredPasses(requiredPasses)
    {
    }
    explicit BuiltinShaderMaterial(const char* shaderName,
                                   WhenShaderMissing missing = WhenShaderMissing::kUseDefaultShader)
        : m_ShaderName(shaderName), m_WhenShaderMissing(missing)
    {
    }

    // Null while the entry (or the name) gives no shader whose first subshader has a pass.
    Material* Get();
    // Deletes the material now.
    void Cleanup();

private:
    Shader* FindShader() const;

    int32_t m_BuiltinShaderType = -1;
    int32_t m_RequiredPasses = 0;
    const char* m_ShaderName = nullptr;
    WhenShaderMissing m_WhenShaderMissing = WhenShaderMissing::kUseDefaultShader;
    int32_t m_MaterialID = 0;
};
