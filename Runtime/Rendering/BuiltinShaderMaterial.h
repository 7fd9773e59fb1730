#pragma once

#include <cstdint>

class Material;

// A hidden material made on first use from one of the graphics settings' built-in
// shader entries. It is kept by instance ID, not by pointer: the engine deletes
// every object at shutdown (and a scene may delete it sooner), after which the ID
// no longer resolves and the next use makes a new one. Made again, too, when the
// entry names another shader.
class BuiltinShaderMaterial
{
public:
    explicit BuiltinShaderMaterial(int32_t builtinShaderType) : m_BuiltinShaderType(builtinShaderType) {}

    // Null while the entry names no shader whose first subshader has a pass.
    Material* Get();
    // Deletes the material now.
    void Cleanup();

private:
    int32_t m_BuiltinShaderType;
    int32_t m_MaterialID = 0;
};
