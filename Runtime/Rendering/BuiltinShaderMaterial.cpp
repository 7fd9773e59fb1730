/*
 * Resolves a shader, by name or from a graphics settings entry, and keeps one material made from
 * it. Each request looks the shader up again and compares it with the kept material's, so a
 * changed setting takes effect on the next call. Materials with a required pass count leave these
 * checks to the shared settings helper instead.
 */
#include "Runtime/Rendering/BuiltinShaderMaterial.h"

#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/ShaderAssets/Material.h"
#include "Runtime/ShaderAssets/RenderingMaterials.h"
#include "Runtime/ShaderAssets/ScriptMapper.h"
#include "Runtime/ShaderAssets/Shader.h"
#include "Runtime/ShaderRuntime/ShaderObjects.h"

namespace
{
constexpr uint32_t kBuiltinMaterialHideFlags = 61;

Shader* EntryShader(int32_t builtinShaderType)
{
    GraphicsSettings* settings = GetGraphicsSettings();
    const int32_t id = settings != nullptr ? settings->GetBuiltinShaderSettings(builtinShaderType).m_Shader.instanceID : 0;
    return dynamic_cast<Shader*>(DereferenceInstanceID(id));
}

// A missing script mapper counts as a name not found. The fallback goes from the default runtime
// shader back to the asset object owning it, because materials are made from the asset.
Shader* NamedShader(const char* name, BuiltinShaderMaterial::WhenShaderMissing missing)
{
    const ScriptMapper* shaders = GetScriptMapper();
    if (Shader* shader = shaders != nullptr ? shaders->FindShader(name) : nullptr)
        return shader;
    if (missing == BuiltinShaderMaterial::WhenShaderMissing::kMakeNone)
        return nullptr;
    return dynamic_cast<Shader*>(DereferenceInstanceID(Shader::FindOwnerOfRuntimeShader(Shader::GetDefaultRuntimeShader())));
}

// Only the first subshader counts; later ones with passes don't help. The empty test must precede
// the index.
bool HasAPass(const Shader* shader)
{
    const Shading::Shader* runtime = shader != nullptr ? shader->GetRuntimeShader() : nullptr;
    return runtime != nullptr && !runtime->subShaders.empty() && runtime->subShaders[0]->GetValidPassCount() >= 1;
}
} // namespace

Shader* BuiltinShaderMaterial::FindShader() const
{
    // A named material leaves the entry type at -1, so the name has to be tested first.
    return m_ShaderName != nullptr ? NamedShader(m_ShaderName, m_WhenShaderMissing) : EntryShader(m_BuiltinShaderType);
}

Material* BuiltinShaderMaterial::Get()
{
    if (m_RequiredPasses > 0)
    {
        GraphicsSettings* settings = GetGraphicsSettings();
        // Without settings no material can be made, but one made earlier is still returned while
        // its ID resolves.
        return settings != nullptr
                   ? CreateMaterialIfNeeded(settings->GetBuiltinShaderSettings(m_BuiltinShaderType), m_MaterialID,
                                            m_RequiredPasses, kBuiltinMaterialHideFlags)
                   : PPtr<Material>::Dereference(m_MaterialID);
    }
    Shader* shader = FindShader();
    Material* material = PPtr<Material>::Dereference(m_MaterialID);
    // Also true when the shader is now null: the old material is deleted and the call returns
    // null. Pointers from earlier calls dangle after this, so callers should ask again instead of
    // storing them.
    if (material != nullptr && material->GetShader() != shader)
    {
        Cleanup();
        material = nullptr;
    }
    // When the shader has no pass nothing is made, and the next call tries again.
    if (material == nullptr && HasAPass(shader))
    {
        material = Material::CreateMaterial(shader, kBuiltinMaterialHideFlags);
        m_MaterialID = material != nullptr ? material->GetInstanceID() : 0;
    }
    return material;
}

void BuiltinShaderMaterial::Cleanup()
{
    if (Material* material = PPtr<Material>::Dereference(m_MaterialID))
        DeleteObject(material);
    // Cleared even if the object was already gone, so a stale ID is not looked up again.
    m_MaterialID = 0;
}
