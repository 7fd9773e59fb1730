#pragma once

// RovedEngine.Material: a shader with property values as scripts hold it. Every
// property member exists with the property's name and with its ID
// (Shader.PropertyToID): hot paths convert the name once.

#include "External/ManagedRuntime/InternalCall.h"
#include "Managed/Engine/BaseClasses/Object.h"
#include "Managed/Engine/Math/Color.h"
#include "Managed/Engine/Math/Matrix4x4.h"
#include "Managed/Engine/Math/Vector4.h"
#include "Managed/Engine/Mono/HandleHolder.h"
#include "Managed/Engine/Shaders/Shader.h"

#include <cstdint>

namespace RovedEngine
{
struct Material;
struct Texture;
namespace MaterialCalls
{
using ri2var::InternalCall;
using System::String;
inline constexpr InternalCall<"RovedEngine.Material::Internal_CreateWithShader(RovedEngine.Material,RovedEngine.Shader)",
                              void(Material*, Shader*)>
    Internal_CreateWithShader;
inline constexpr InternalCall<"RovedEngine.Material::Internal_CreateWithMaterial(RovedEngine.Material,"
                              "RovedEngine.Material)",
                              void(Material*, Material*)>
    Internal_CreateWithMaterial;
inline constexpr InternalCall<"RovedEngine.Material::INTERNAL_CALL_SetColor(RovedEngine.Material,System.Int32,"
                              "RovedEngine.Color&)",
                              void(Material*, int32_t, Color*)>
    INTERNAL_CALL_SetColor;
inline constexpr InternalCall<"RovedEngine.Material::INTERNAL_CALL_GetColor(RovedEngine.Material,System.Int32,"
                              "RovedEngine.Color&)",
                              void(Material*, int32_t, Color*)>
    INTERNAL_CALL_GetColor;
inline constexpr InternalCall<"RovedEngine.Material::SetTexture(System.Int32,RovedEngine.Texture)",
                              void(Material*, int32_t, Texture*)>
    SetTexture;
inline constexpr InternalCall<"RovedEngine.Material::GetTexture(System.Int32)", Texture*(Material*, int32_t)> GetTexture;
inline constexpr InternalCall<"RovedEngine.Material::INTERNAL_CALL_SetMatrix(RovedEngine.Material,System.Int32,"
                              "RovedEngine.Matrix4x4&)",
                              void(Material*, int32_t, Matrix4x4*)>
    INTERNAL_CALL_SetMatrix;
inline constexpr InternalCall<"RovedEngine.Material::SetFloat(System.Int32,System.Single)", void(Material*, int32_t, float)>
    SetFloat;
inline constexpr InternalCall<"RovedEngine.Material::HasProperty(System.Int32)", bool(Material*, int32_t)> HasProperty;
inline constexpr InternalCall<"RovedEngine.Material::SetPass(System.Int32)", bool(Material*, int32_t)> SetPass;
inline constexpr InternalCall<"RovedEngine.Material::EnableKeyword(System.String)", void(Material*, String*)>
    EnableKeyword;
inline constexpr InternalCall<"RovedEngine.Material::DisableKeyword(System.String)", void(Material*, String*)>
    DisableKeyword;
} // namespace MaterialCalls

struct Material : Object
{
    using String = System::String;

    // A new material drawing with the shader, or a copy of another material.
    void Ctor(Shader* shader) { MaterialCalls::Internal_CreateWithShader(this, shader); }
    void Ctor(Material* source) { MaterialCalls::Internal_CreateWithMaterial(this, source); }

    // ---- Properties ----
    void SetColor(int32_t id, Color value) { MaterialCalls::INTERNAL_CALL_SetColor(this, id, &value); }
    void SetColor(String* name, Color value) { SetColor(Shader::PropertyToID(name), value); }
    // (0, 0, 0, 0) when the shader has no such colour.
    Color GetColor(int32_t id)
    {
        Color value{};
        MaterialCalls::INTERNAL_CALL_GetColor(this, id, &value);
        return value;
    }
    Color GetColor(String* name) { return GetColor(Shader::PropertyToID(name)); }
    Color get_color();
    void set_color(Color value);
    // Vectors are kept as colours of the same name.
    void SetVector(String* name, Vector4 value) { SetColor(name, Color{value.x, value.y, value.z, value.w}); }
    void SetTexture(int32_t id, Texture* value) { MaterialCalls::SetTexture(this, id, value); }
    void SetTexture(String* name, Texture* value) { SetTexture(Shader::PropertyToID(name), value); }
    Texture* GetTexture(int32_t id) { return MaterialCalls::GetTexture(this, id); }
    Texture* GetTexture(String* name) { return GetTexture(Shader::PropertyToID(name)); }
    Texture* get_mainTexture();
    void SetMatrix(int32_t id, Matrix4x4 value) { MaterialCalls::INTERNAL_CALL_SetMatrix(this, id, &value); }
    void SetMatrix(String* name, Matrix4x4 value) { SetMatrix(Shader::PropertyToID(name), value); }
    void SetFloat(int32_t id, float value) { MaterialCalls::SetFloat(this, id, value); }
    void SetFloat(String* name, float value) { SetFloat(Shader::PropertyToID(name), value); }
    // There is no integer property: the value is stored as a float.
    void SetInt(String* name, int32_t value) { SetFloat(name, float(value)); }
    bool HasProperty(int32_t id) { return MaterialCalls::HasProperty(this, id); }
    bool HasProperty(String* name) { return HasProperty(Shader::PropertyToID(name)); }

    // ---- Drawing and keywords ----
    // Applies the pass for Graphics.DrawMeshNow; false when it cannot be used.
    bool SetPass(int32_t pass) { return MaterialCalls::SetPass(this, pass); }
    void EnableKeyword(String* keyword) { MaterialCalls::EnableKeyword(this, keyword); }
    void DisableKeyword(String* keyword) { MaterialCalls::DisableKeyword(this, keyword); }

    static void Describe(ri2var::ClassBuilder<Material>& c);
};

struct MaterialPropertyBlock;
namespace MaterialPropertyBlockCalls
{
using ri2var::InternalCall;
inline constexpr InternalCall<"RovedEngine.MaterialPropertyBlock::InitBlock()", void(MaterialPropertyBlock*)> InitBlock;
inline constexpr InternalCall<"RovedEngine.MaterialPropertyBlock::DestroyBlock()", void(MaterialPropertyBlock*)>
    DestroyBlock;
inline constexpr InternalCall<"RovedEngine.MaterialPropertyBlock::SetFloat(System.Int32,System.Single)",
                              void(MaterialPropertyBlock*, int32_t, float)>
    SetFloat;
inline constexpr InternalCall<"RovedEngine.MaterialPropertyBlock::INTERNAL_CALL_SetColor("
                              "RovedEngine.MaterialPropertyBlock,System.Int32,RovedEngine.Color&)",
                              void(MaterialPropertyBlock*, int32_t, Color*)>
    INTERNAL_CALL_SetColor;
inline constexpr InternalCall<"RovedEngine.MaterialPropertyBlock::INTERNAL_CALL_SetMatrix("
                              "RovedEngine.MaterialPropertyBlock,System.Int32,RovedEngine.Matrix4x4&)",
                              void(MaterialPropertyBlock*, int32_t, Matrix4x4*)>
    INTERNAL_CALL_SetMatrix;
inline constexpr InternalCall<"RovedEngine.MaterialPropertyBlock::SetTexture(System.Int32,RovedEngine.Texture)",
                              void(MaterialPropertyBlock*, int32_t, Texture*)>
    SetTexture;
} // namespace MaterialPropertyBlockCalls

// RovedEngine.MaterialPropertyBlock: property values a drawn mesh uses over its
// material's, held in a native property sheet the block owns until its finalizer.
struct MaterialPropertyBlock : System::Object
{
    using String = System::String;

    void* m_Ptr;

    void Ctor() { MaterialPropertyBlockCalls::InitBlock(this); }
    void Finalize();

    void SetFloat(int32_t id, float value) { MaterialPropertyBlockCalls::SetFloat(this, id, value); }
    void SetFloat(String* name, float value) { SetFloat(Shader::PropertyToID(name), value); }
    void SetColor(int32_t id, Color value) { MaterialPropertyBlockCalls::INTERNAL_CALL_SetColor(this, id, &value); }
    void SetColor(String* name, Color value) { SetColor(Shader::PropertyToID(name), value); }
    void SetMatrix(int32_t id, Matrix4x4 value) { MaterialPropertyBlockCalls::INTERNAL_CALL_SetMatrix(this, id, &value); }
    void SetMatrix(String* name, Matrix4x4 value) { SetMatrix(Shader::PropertyToID(name), value); }
    // A null or destroyed texture throws ArgumentException.
    void SetTexture(int32_t id, Texture* value) { MaterialPropertyBlockCalls::SetTexture(this, id, value); }
    void SetTexture(String* name, Texture* value) { SetTexture(Shader::PropertyToID(name), value); }

    static void Describe(ri2var::ClassBuilder<MaterialPropertyBlock>& c);
};
} // namespace RovedEngine
