#pragma once

#include <cstdint>

class Material;
class Shader;

// A hidden material made on first use from one of the graphics settings' built-in
// shader entries, or from an engine shader found by name (the default shader when
// that one is missing). It is kept by instance ID, not by pointer: the engine deletes
// every object at shutdown (and a scene may delete it sooner), after which the ID
// no longer resolves and the next use makes a new one. Made again, too, when the
// entry names another shader.
class BuiltinShaderMaterial
{
public:
    explicit BuiltinShaderMaterial(int32_t builtinShaderType) : m_BuiltinShaderType(builtinShaderType) {}
    explicit BuiltinShaderMaterial(const char* shaderName) : m_ShaderName(shaderName) {}

    // Null while the entry (or the name) gives no shader whose first subshader has a pass.
    Material* Get();
    // Deletes the material now.
    void Cleanup();

private:
    Shader* FindShader() const;

    int32_t m_BuiltinShaderType = -1;
    const char* m_ShaderName = nullptr;
    int32_t m_MaterialID = 0;
};
