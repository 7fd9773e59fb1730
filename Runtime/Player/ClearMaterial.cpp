#include "Runtime/Player/ClearMaterial.h"

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/ShaderAssets/Material.h"
#include "Runtime/ShaderAssets/Shader.h"
#include "Runtime/Textures/RenderTargetUtilities.h"

namespace
{
// The material is an engine object that the shutdown sweep may destroy before
// the clear goes away, so it is held by reference and looked up at each use.
class ClearShaderMaterial final : public RenderTargetClearMaterial
{
public:
    explicit ClearShaderMaterial(Material& material) : m_Material(&material) {}

    int32_t GetPassCount() const override
    {
        const Material* material = m_Material;
        return material != nullptr ? material->GetPassCount() : 0;
    }
    void ApplyPass(int32_t pass, ShaderPassContext& context) override
    {
        if (Material* material = m_Material)
            material->SetPass(pass, context, 0);
    }

private:
    PPtr<Material> m_Material;
};

RenderTargetClearMaterial* MakeClearShaderMaterial()
{
    Shader* shader = Shader::GetClearShader();
    if (shader == nullptr)
        return nullptr;
    // Hidden, never saved: the engine's own material.
    constexpr uint32_t kHiddenEngineObject = 61;
    Material* material = Material::CreateMaterial(shader, kHiddenEngineObject);
    return material != nullptr ? new ClearShaderMaterial(*material) : nullptr;
}
} // namespace

void InstallRenderTargetClearMaterial()
{
    SetRenderTargetClearMaterialFactory(&MakeClearShaderMaterial);
}
