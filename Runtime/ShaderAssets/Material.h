#pragma once

#include "Runtime/BaseClasses/Component.h"
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/Core/Threads/ThreadSharedObject.h"
#include "Runtime/Math/ColorRGBAf.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Shaders/RovedPropertySheet.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Utilities/EngineString.h"

#include <cstdint>
#include <utility>
#include <vector>

class Renderer;
class Shader;
struct ChannelAssigns;
struct ShaderPassContext;
namespace Shading
{
struct GrabPassCache;
class Pass;
class SubProgram;
} // namespace Shading

// ---- The data a material draws with ----
// Shared by reference with renderers and render loops, possibly on other threads:
// the material changes only data nobody else holds (copy on write).
class SharedMaterialData : public ThreadSharedObject
{
public:
    using TagOverride = std::pair<int32_t, int32_t>; // (tag ID, value ID)

    SharedMaterialData();
    // A deep copy with a count of 1.
    SharedMaterialData(const SharedMaterialData& source);

    bool IsBuilt() const { return built; }
    bool IsStale() const { return stale; }
    // -1 when the material overrides nothing for the tag.
    int32_t GetTagOverride(int32_t tagID) const;
    void SetTagOverride(int32_t tagID, int32_t valueID);
    void RemoveTagOverride(int32_t tagID);

    // A pass application for code that holds the data instead of the material:
    // no building, no refreshing; the context's keywords are restored afterwards.
    static const ChannelAssigns* ApplyPass(const SharedMaterialData& data, ShaderPassContext& context,
                                           const Shader* shader, Shading::Pass* pass,
                                           Shading::GrabPassCache* grabCache = nullptr,
                                           const Shading::SubProgram* outPrograms[6] = nullptr);

    const Shader* shader = nullptr;
    ShaderPropertySheet properties;
    ShaderKeywordSet keywords;
    uint32_t shadowCasterHash = 0;
    uint32_t stateKey = 0;
    bool built = false;
    bool stale = false;
    int32_t owner = 0;
    std::vector<TagOverride> tagOverrides; // sorted by tag ID
    // The properties whose values the hashes cover (the shadow caster's and those
    // pass state references), sorted: a setter of any other name leaves the hashes.
    std::vector<int32_t> hashedProperties;
};

// ---- The asset ----
// A shader with saved property values (kept across shader changes), keywords, a
// render-queue override and tag overrides. What is drawn with is the shared data
// built from the shader's defaults and the saved values.
class Material : public NamedObject
{
    ROVED_DECLARE_OBJECT_CLASS(Material, NamedObject, ClassID::Material)
    ROVED_DECLARE_TRANSFER()
public:
    Material(MemoryLabel label, ObjectCreationMode mode);
    ~Material() override;

    void CleanupBeforeDelete() override;
    void AwakeAfterLoad(int32_t awakeMode) override;
    void ResetToDefaults() override;
    int GetMemorySize() const override;

    // ---- Creation ----
    // A runtime material drawing with the shader (not null), named after it.
    static Material* CreateMaterial(Shader* shader, uint32_t hideFlags);
    // A runtime material with the source's name, shader, saved values and settings.
    static Material* CreateMaterialCopy(const Material& source, uint32_t hideFlags);
    // The per-renderer instance of a material (null: the default material); a
    // material already made for this renderer is returned as it is.
    static Material* GetInstanceForRenderer(Material* material, int32_t rendererInstanceID);
    static void CopySettingsFrom(Material& destination, const Material& source);
    void ResetWithShader(Shader* shader);

    // ---- Shader, tags, queue ----
    void SetShader(Shader* shader);
    // The shader, else the error shader.
    Shader* GetShader() const;
    int32_t GetShaderInstanceID() const { return m_ShaderInstanceID; }
    // Reports the shader and every saved texture to the unused-asset collector.
    void MarkReferencedAssets(MarkReferenceFunction mark, void* collector) const;
    // An empty value removes the override.
    void SetTagOverride(const char* tag, const char* value);
    int32_t GetCustomRenderQueue() const { return m_CustomRenderQueue; }
    void SetCustomRenderQueue(int32_t queue) { m_CustomRenderQueue = queue; }
    uint32_t GetLightmapFlags() const { return m_LightmapFlags; }
    void SetLightmapFlags(uint32_t flags) { m_LightmapFlags = flags; }
    const EngineString& GetShaderKeywords() const { return m_ShaderKeywords; }
    int32_t GetOwnerRenderer() const { return m_OwnerRenderer; }
    RovedPropertySheet& GetSavedProperties() { return m_SavedProperties; }
    const RovedPropertySheet& GetSavedProperties() const { return m_SavedProperties; }
    const SharedMaterialData* GetSharedData() const { return m_SharedData; }

    // ---- Property data upkeep ----
    // Inline: every setter starts with it, and it rarely copies.
    void MakeSharedDataUnique()
    {
        if (m_SharedData != nullptr && m_SharedData->GetRefCount() != 1)
            CopySharedData();
    }
    void BuildPropertySheet();
    void RefreshStateHashes();
    void MarkStaleIfStateProperty(FastPropertyName name);
    void ClearPropertySheet();

    // ---- Properties ----
    void SetColor(FastPropertyName name, const ColorRGBAf& color);
    void SetColorComponent(FastPropertyName name, int component, float value);
    void SetFloat(FastPropertyName name, float value);
    void SetMatrix(FastPropertyName name, const Matrix4x4f& matrix);
    // Any texture object (null clears); the sheet binds what the texture module's
    // resolver makes of it.
    void SetTexture(FastPropertyName name, Object* texture);
    void SetTextureScaleAndOffset(FastPropertyName name, float scaleX, float scaleY, float offsetX, float offsetY);
    void SetTextureScaleOffsetComponent(FastPropertyName name, int component, float value);
    ColorRGBAf GetColor(FastPropertyName name);
    float GetFloat(FastPropertyName name);
    // The texture the saved entry references; null without an entry.
    Object* GetTexture(FastPropertyName name) const;
    bool HasProperty(FastPropertyName name);

    // ---- Keywords ----
    void EnableKeyword(const char* name);
    void DisableKeyword(const char* name);

    // ---- Drawing ----
    int32_t GetPassCount() const;
    const ChannelAssigns* SetPass(int32_t passIndex, ShaderPassContext& context, int32_t subShaderIndex);
    const ChannelAssigns* ApplyShaderPass(Shading::Pass* pass, ShaderPassContext& context, const Shader* shader);
    // A reference the holder releases with label Material.
    SharedMaterialData* AcquireSharedMaterialData();
    // Only fresh data built with the material's own shader; never builds (any thread).
    SharedMaterialData* TryAcquireSharedMaterialData() const;

    // ---- Process-wide materials ----
    static Material* GetEmptySlotMaterial();
    static Material* GetDefaultMaterial();
    static Material* GetStencilWriteMaterial();
    static void CreateEmptySlotMaterial();
    static void ClearProcessMaterials();

private:
    bool IsBuiltWithOwnShader(const SharedMaterialData& data) const;
    static Material* CreateRuntimeMaterial();
    void CopySharedData();
    void KeywordsChanged();
    void EnsureBuilt();
    void EnsureSharedData();
    Shader* GetOwnShader() const;

    int32_t m_ShaderInstanceID = 0;
    int32_t m_CustomRenderQueue = -1;
    int32_t m_OwnerRenderer = 0;
    RovedPropertySheet m_SavedProperties;
    EngineString m_ShaderKeywords;
    uint32_t m_LightmapFlags = 5;
    SharedMaterialData* m_SharedData = nullptr;
};

// The renderer's material of that slot, made its own first (and put in the slot):
// a change to it changes this renderer only. Null when it has no material there.
Material* GetInstantiatedMaterial(Renderer& renderer, int32_t index);
