/*
 * Keeps a material's values in two forms: saved maps, which are serialized, and a
 * reference-counted shared block with the property sheet that passes are drawn from. Setters first
 * make the block unique, then update the sheet and any matching saved entry. BuildPropertySheet
 * fills the sheet from the shader's defaults and the saved values, and RefreshStateHashes derives
 * a shadow caster hash and a state key from it. The built and stale flags tell which of these two
 * steps must run again before the block is drawn with or handed out.
 */
#include "Runtime/ShaderAssets/Material.h"

#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Camera/Renderer.h"
#include "Runtime/Core/Allocator/Memory.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Serialize/SerializeTraitsValueTypes.h"
#include "Runtime/Serialize/TransferFunctions.h"
#include "Runtime/ShaderAssets/ScriptMapper.h"
#include "Runtime/ShaderAssets/Shader.h"
#include "Runtime/ShaderRuntime/PassState.h"
#include "Runtime/ShaderRuntime/ShaderObjects.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <string>

ROVED_IMPLEMENT_OBJECT_CLASS(Material, "Material", false)

void Material::MarkReferencedAssets(MarkReferenceFunction mark, void* collector) const
{
    mark(m_ShaderInstanceID, collector);
    // Texture references are taken from the saved maps, so they are found even while no sheet is
    // built.
    for (const auto& [name, texEnv] : m_SavedProperties.m_TexEnvs)
        mark(texEnv.textureInstanceID, collector);
}

// ---- The saved maps' serialized form ----
namespace MaterialSerialization
{
// A texture reference in the saved maps; the texture class lives above this module.
struct TextureReference
{
    int32_t instanceID = 0;
};

// The saved maps are written ordered by property name, whatever the IDs' order.
struct PropertyNameOrder
{
    bool operator()(FastPropertyName a, FastPropertyName b) const
    {
        // A name must not come before itself, or the order would not be strict as std::map
        // requires.
        if (a.index == b.index)
            return false;
        // An invalid ID has no text to compare, so the index decides.
        if (!a.IsValid() || !b.IsValid())
            return a.index < b.index;
        const int order = std::strcmp(a.GetName(), b.GetName());
        // Two IDs with equal text still differ by index, so the map keeps both instead of dropping
        // one.
        return order != 0 ? order < 0 : a.index < b.index;
    }
};

// Gives one saved texture entry a Transfer method with typed fields, since the value itself holds
// scale and offset as plain arrays.
struct TexEnvWalk
{
    RovedTexEnv value;

    static const char* GetTypeString() { return "RovedTexEnv"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};

// Name-ordered copy of a property sheet that lives for one transfer: From fills it, Transfer walks
// it and To writes the result back.
struct SavedPropertiesWalk
{
    std::map<FastPropertyName, TexEnvWalk, PropertyNameOrder> texEnvs;
    std::map<FastPropertyName, float, PropertyNameOrder> floats;
    std::map<FastPropertyName, ColorRGBAf, PropertyNameOrder> colors;

    static const char* GetTypeString() { return "RovedPropertySheet"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        transfer.Transfer(texEnvs, "m_TexEnvs");
        transfer.Transfer(floats, "m_Floats");
        transfer.Transfer(colors, "m_Colors");
    }
    // Neither emplace nor insert replaces an existing key, so this gives a true copy only when the
    // maps start out empty.
    void From(const RovedPropertySheet& sheet)
    {
        for (const auto& [name, value] : sheet.m_TexEnvs)
            texEnvs.emplace(name, TexEnvWalk{value});
        floats.insert(sheet.m_Floats.begin(), sheet.m_Floats.end());
        colors.insert(sheet.m_Colors.begin(), sheet.m_Colors.end());
    }
    // The sheet is cleared first, so names absent from the walked maps disappear from it instead
    // of surviving a read.
    void To(RovedPropertySheet& sheet) const
    {
        sheet.m_TexEnvs.clear();
        sheet.m_Floats.clear();
        sheet.m_Colors.clear();
        for (const auto& [name, walk] : texEnvs)
            sheet.m_TexEnvs.emplace(name, walk.value);
        sheet.m_Floats.insert(floats.begin(), floats.end());
        sheet.m_Colors.insert(colors.begin(), colors.end());
    }
};
} // namespace MaterialSerialization

// Sends the ID through TransferPPtrInstanceID, so that it is handled as an object reference and
// not as a plain integer.
template <> struct SerializeTraits<MaterialSerialization::TextureReference>
{
    static constexpr bool kIsBasicType = false;
    static constexpr bool kMayHoldReferences = true;
    static constexpr uint64_t kMinimumSerializedSize = 12;
    static const char* GetTypeString() { return "PPtr<Texture>"; }
    template <class TransferFunction>
    static void Transfer(MaterialSerialization::TextureReference& data, TransferFunction& transfer)
    {
        transfer.TransferPPtrInstanceID(data.instanceID);
    }
};

// Serves both directions through locals: they are loaded from the value, transferred and stored
// back. A field the transfer leaves alone therefore keeps its earlier value.
template <class TransferFunction> void MaterialSerialization::TexEnvWalk::Transfer(TransferFunction& transfer)
{
    TextureReference texture{value.textureInstanceID};
    Vector2f scale{value.scale[0], value.scale[1]};
    Vector2f offset{value.offset[0], value.offset[1]};
    transfer.Transfer(texture, "m_Texture");
    transfer.Transfer(scale, "m_Scale");
    transfer.Transfer(offset, "m_Offset");
    value.textureInstanceID = texture.instanceID;
    value.scale[0] = scale.x;
    value.scale[1] = scale.y;
    value.offset[0] = offset.x;
    value.offset[1] = offset.y;
}

// ---- Process-wide materials ----
namespace MaterialState
{
// Raw pointers cached for the process. They do not own the objects: ClearProcessMaterials forgets
// them without destroying anything.
Material* gEmptySlotMaterial = nullptr;
Material* gDefaultMaterial = nullptr;
Material* gStencilWriteMaterial = nullptr;

// Materials the engine makes for itself are hidden and never saved.
constexpr uint32_t kEngineMaterialHideFlags = 61;

// Uses the error shader when there is no mapper or the mapper finds no such shader, and gives null
// when the error shader is missing too.
Material* CreateEngineMaterial(const char* shaderName)
{
    Shader* shader = nullptr;
    if (ScriptMapper* mapper = GetScriptMapper())
        shader = mapper->FindShader(shaderName);
    if (shader == nullptr)
        shader = Shader::GetErrorShader();
    return shader != nullptr ? Material::CreateMaterial(shader, kEngineMaterialHideFlags) : nullptr;
}
} // namespace MaterialState

// ---- Shared data ----
SharedMaterialData::SharedMaterialData() : properties(kMemMaterial) {}

// The base is default-constructed, so the copy does not inherit the source's reference count. A
// member missing from this list would silently take its default value in the copy.
SharedMaterialData::SharedMaterialData(const SharedMaterialData& source)
    : ThreadSharedObject(), shader(source.shader), properties(kMemMaterial, source.properties),
      keywords(source.keywords), shadowCasterHash(source.shadowCasterHash), stateKey(source.stateKey),
      built(source.built), stale(source.stale), owner(source.owner), tagOverrides(source.tagOverrides),
      hashedProperties(source.hashedProperties)
{
}

// The overrides are sorted by tag ID, with one entry per tag. Searching for the lowest possible
// value lands on a tag's entry whatever its value is. With (3,7) and (5,2) stored, a search for 5
// stops at (5,2) and returns 2; a search for 4 stops there too, fails the ID test and returns -1.
int32_t SharedMaterialData::GetTagOverride(int32_t tagID) const
{
    const auto found = std::lower_bound(tagOverrides.begin(), tagOverrides.end(), TagOverride(tagID, INT32_MIN));
    return found != tagOverrides.end() && found->first == tagID ? found->second : -1;
}

// A new entry goes in exactly where the search stopped, which keeps the vector sorted for the next
// binary search.
void SharedMaterialData::SetTagOverride(int32_t tagID, int32_t valueID)
{
    const auto found = std::lower_bound(tagOverrides.begin(), tagOverrides.end(), TagOverride(tagID, INT32_MIN));
    if (found != tagOverrides.end() && found->first == tagID)
        found->second = valueID;
    else
        tagOverrides.insert(found, TagOverride(tagID, valueID));
}

// A tag without an override is left alone, so callers need not test for one first.
void SharedMaterialData::RemoveTagOverride(int32_t tagID)
{
    const auto found = std::lower_bound(tagOverrides.begin(), tagOverrides.end(), TagOverride(tagID, INT32_MIN));
    if (found != tagOverrides.end() && found->first == tagID)
        tagOverrides.erase(found);
}

namespace MaterialState
{
// Restores the context's keywords however the pass application ends.
struct KeywordScope
{
    // The old set is copied in the initializer list, before the body adds to it. Keywords the
    // context already had stay enabled during the pass.
    KeywordScope(ShaderPassContext& context, const ShaderKeywordSet& added)
        : m_Context(context), m_Saved(context.keywords)
    {
        context.keywords |= added;
    }
    ~KeywordScope() { m_Context.keywords = m_Saved; }
    // A copy would restore the same context a second time, undoing whatever was set in between.
    KeywordScope(const KeywordScope&) = delete;
    KeywordScope& operator=(const KeywordScope&) = delete;

private:
    ShaderPassContext& m_Context;
    ShaderKeywordSet m_Saved;
};
} // namespace MaterialState

// Works from the shared data alone, so a holder of an acquired block can draw without touching the
// material. The material's keywords are in the context only for the length of this call. A null
// shader is accepted and passed on as a null runtime shader.
const ChannelAssigns* SharedMaterialData::ApplyPass(const SharedMaterialData& data, ShaderPassContext& context,
                                                    const Shader* shader, Shading::Pass* pass,
                                                    Shading::GrabPassCache* grabCache,
                                                    const Shading::SubProgram* outPrograms[6])
{
    MaterialState::KeywordScope keywords(context, data.keywords);
    return pass->ApplyPass(data.stateKey, &data.properties, context,
                           shader != nullptr ? shader->GetRuntimeShader() : nullptr, grabCache, outPrograms);
}

// ---- Lifecycle ----
Material::Material(MemoryLabel label, ObjectCreationMode mode) : NamedObject(label, mode) {}

Material::~Material()
{
    // Once CleanupBeforeDelete has run the pointer is null, so the reference is not released
    // twice.
    if (m_SharedData != nullptr)
        m_SharedData->Release(kMemMaterial);
}

void Material::CleanupBeforeDelete()
{
    if (m_SharedData != nullptr)
    {
        // Holders keep their reference; the flag tells them the material is gone.
        m_SharedData->built = false;
        // Comes after the flag is written, because releasing the last reference may free the
        // block.
        m_SharedData->Release(kMemMaterial);
        m_SharedData = nullptr;
    }
    Super::CleanupBeforeDelete();
}

void Material::EnsureSharedData()
{
    if (m_SharedData == nullptr)
        m_SharedData = NewWithLabel<SharedMaterialData>(kMemMaterial);
}

void Material::ResetToDefaults()
{
    Super::ResetToDefaults();
    ResetWithShader(GetOwnShader());
}

// Drops the saved values, the custom render queue and the RenderType override, then builds again
// from defaults. The argument is only recorded in the block: BuildPropertySheet picks its shader
// through GetShader, that is by m_ShaderInstanceID, and overwrites the field.
void Material::ResetWithShader(Shader* shader)
{
    m_CustomRenderQueue = -1;
    EnsureSharedData();
    // Needed before the writes below, or other holders of the block would see their sheet emptied.
    MakeSharedDataUnique();
    m_SharedData->RemoveTagOverride(ShaderTagID("RenderType"));
    m_SharedData->properties.Clear(false);
    m_SharedData->built = false;
    m_SavedProperties.m_TexEnvs.clear();
    m_SavedProperties.m_Floats.clear();
    m_SavedProperties.m_Colors.clear();
    m_SharedData->shader = shader;
    // With neither shader there is nothing to build from. The flag built stays false, so a later
    // EnsureBuilt tries again.
    if (shader == nullptr && Shader::GetErrorShader() == nullptr)
        return;
    // Parsed before the build, because the build ends in RefreshStateHashes, which puts the
    // keywords into the shadow caster hash.
    m_SharedData->keywords = ShaderKeywordSet::Parse(m_ShaderKeywords.c_str());
    BuildPropertySheet();
}

// Turns the serialized fields into runtime data: the keyword string becomes a set, and the sheet
// is rebuilt from the saved maps. Unlike ResetWithShader it keeps the saved maps, render queue and
// tag overrides, which may just have been read.
void Material::AwakeAfterLoad(int32_t awakeMode)
{
    Super::AwakeAfterLoad(awakeMode);
    EnsureSharedData();
    MakeSharedDataUnique();
    m_SharedData->keywords = ShaderKeywordSet::Parse(m_ShaderKeywords.c_str());
    m_SharedData->properties.Clear(false);
    m_SharedData->built = false;
    BuildPropertySheet();
}

int Material::GetMemorySize() const
{
    int size = Super::GetMemorySize();
    // A block shared by several materials is counted in full for each. On top of the value bytes,
    // a property costs its name and four bytes more: with a 4-byte name, 10 properties add 80
    // bytes.
    if (m_SharedData != nullptr && m_SharedData->built)
        size += int(sizeof(ShaderPropertySheet) + m_SharedData->properties.GetValueSize() +
                    size_t(m_SharedData->properties.GetPropertyCount()) * (sizeof(FastPropertyName) + 4));
    return size;
}

// ---- Creation ----
Material* Material::CreateRuntimeMaterial()
{
    // The common first step of the creation functions here. No shader has been assigned yet, so
    // both calls below build from the error shader when there is one. They also leave m_SharedData
    // non-null, which the callers rely on when they write to it directly.
    auto* material =
        static_cast<Material*>(Object::CreateByClassID(ClassID::Material, 0, kMemBaseObject, kCreateObjectDefault));
    material->ResetToDefaults();
    material->AwakeAfterLoad(kAwakeFromCode);
    return material;
}

Material* Material::CreateMaterial(Shader* shader, uint32_t hideFlags)
{
    ROVED_CHECK(shader != nullptr, nullptr, "A material needs a shader");
    Material* material = CreateRuntimeMaterial();
    material->SetHideFlags(hideFlags);
    material->SetName(shader->GetName());
    material->m_ShaderInstanceID = shader->GetInstanceID();
    // Nobody else holds the new material's block yet, so it is changed without being made unique
    // first.
    material->m_SharedData->shader = shader;
    material->m_SharedData->built = false;
    // Made without a shader, it holds the error shader's values as its own: its
    // shader's defaults must not lose to them (a tint would come out magenta).
    material->m_SavedProperties = {};
    // The build fills the emptied maps again, this time with the defaults of the shader passed in.
    material->BuildPropertySheet();
    return material;
}

Material* Material::CreateMaterialCopy(const Material& source, uint32_t hideFlags)
{
    Material* material = CreateRuntimeMaterial();
    material->SetHideFlags(hideFlags);
    material->SetName(source.GetName());
    material->m_ShaderInstanceID = source.m_ShaderInstanceID;
    // Replaces the error shader's values gathered at creation. The sheet is then built from these
    // maps rather than copied, so values the source holds only in its sheet, such as matrices, do
    // not come along.
    material->m_SavedProperties = source.m_SavedProperties;
    material->m_SharedData->built = false;
    material->BuildPropertySheet();
    CopySettingsFrom(*material, source);
    return material;
}

// Copies what lies outside the saved maps and the sheet. Keywords are copied both as string and as
// set, because saving uses the one and drawing the other.
void Material::CopySettingsFrom(Material& destination, const Material& source)
{
    destination.m_ShaderKeywords = source.m_ShaderKeywords;
    destination.m_CustomRenderQueue = source.m_CustomRenderQueue;
    destination.m_LightmapFlags = source.m_LightmapFlags;
    destination.EnsureSharedData();
    destination.MakeSharedDataUnique();
    if (source.m_SharedData != nullptr)
    {
        destination.m_SharedData->keywords = source.m_SharedData->keywords;
        destination.m_SharedData->tagOverrides = source.m_SharedData->tagOverrides;
    }
}

// Gives the renderer a material it can change without affecting others. The owner is noted on the
// instance, so passing that instance in again for the same renderer returns it unchanged and
// copies do not pile up. A null material means the default one.
Material* Material::GetInstanceForRenderer(Material* material, int32_t rendererInstanceID)
{
    if (material == nullptr)
        material = GetDefaultMaterial();
    if (material == nullptr)
        return nullptr;
    // A renderer ID of 0 matches no owner, so it leads to a new instance.
    if (material->m_OwnerRenderer == rendererInstanceID && rendererInstanceID != 0)
        return material;
    // Built before the copy, so that the instance receives a finished sheet and need not build its
    // own.
    material->EnsureBuilt();

    Material* instance = CreateRuntimeMaterial();
    instance->SetName((std::string(material->GetName()) + " (Instance)").c_str());
    instance->m_ShaderInstanceID = material->m_ShaderInstanceID;
    instance->m_OwnerRenderer = rendererInstanceID;
    // The source's built sheet is reused as it stands.
    if (material->m_SharedData != nullptr)
    {
        SharedMaterialData* copy = NewWithLabel<SharedMaterialData>(kMemMaterial, *material->m_SharedData);
        copy->owner = instance->GetInstanceID();
        // The block from CreateRuntimeMaterial has to be released before its pointer is
        // overwritten, or that reference would be lost.
        instance->m_SharedData->Release(kMemMaterial);
        instance->m_SharedData = copy;
    }
    CopySettingsFrom(*instance, *material);
    // Replaces the error shader's values that the instance saved at creation. No build follows, as
    // the sheet came with the copied block.
    instance->m_SavedProperties = material->m_SavedProperties;
    return instance;
}

// ---- Shader, tags ----
Shader* Material::GetOwnShader() const
{
    return PPtr<Shader>(m_ShaderInstanceID).Get();
}

// Used for building and drawing, where the error shader is an acceptable substitute; the result is
// null if that is missing as well. Code concerned with the material's real shader, such as the
// state hashes and the serializer, calls GetOwnShader.
Shader* Material::GetShader() const
{
    if (Shader* shader = GetOwnShader())
        return shader;
    return Shader::GetErrorShader();
}

// The saved maps are kept, so a property that both shaders define retains its value, and the build
// adds defaults for those the maps lack.
void Material::SetShader(Shader* shader)
{
    m_ShaderInstanceID = shader != nullptr ? shader->GetInstanceID() : 0;
    EnsureSharedData();
    MakeSharedDataUnique();
    // The build returns early without a usable shader; the old shader's sheet would then still
    // pass as built.
    m_SharedData->built = false;
    BuildPropertySheet();
    // The render queue and RenderType overrides do not carry over to the new shader, while other
    // tag overrides stay.
    m_CustomRenderQueue = -1;
    m_SharedData->RemoveTagOverride(ShaderTagID("RenderType"));
}

// A null or empty value removes the override, after which GetTagOverride returns -1 for the tag.
void Material::SetTagOverride(const char* tag, const char* value)
{
    EnsureSharedData();
    MakeSharedDataUnique();
    if (value == nullptr || value[0] == '\0')
        m_SharedData->RemoveTagOverride(ShaderTagID(tag));
    else
        m_SharedData->SetTagOverride(ShaderTagID(tag), ShaderTagID(value));
}

// ---- Property data upkeep ----
void Material::CopySharedData()
{
    // Needs a non-null block. The copy comes before the release, since that release may be the
    // last and free the source.
    SharedMaterialData* copy = NewWithLabel<SharedMaterialData>(kMemMaterial, *m_SharedData);
    m_SharedData->Release(kMemMaterial);
    m_SharedData = copy;
}

// Builds the sheet in layers: the shader's defaults, then the saved values on top. With a default
// of 0.5 and a saved 0.8 the sheet gets 0.8; with nothing saved, both map and sheet get 0.5. The
// entries added to the maps are what later setters find and update. Without a usable shader
// nothing is touched, so callers that need a rebuild lower built beforehand.
void Material::BuildPropertySheet()
{
    Shader* shader = GetShader();
    if (shader == nullptr || shader->GetRuntimeShader() == nullptr)
        return;
    EnsureSharedData();
    MakeSharedDataUnique();
    const Shading::Shader& runtimeShader = *shader->GetRuntimeShader();
    if (runtimeShader.defaultProperties != nullptr)
    {
        m_SharedData->properties.CopyFrom(*runtimeShader.defaultProperties);
        m_SavedProperties.AddMissingPropertiesFrom(*runtimeShader.defaultProperties);
    }
    else
    {
        m_SharedData->properties.Clear(false);
    }
    m_SavedProperties.AssignDefinedPropertiesTo(m_SharedData->properties);
    // This may be the error shader. EnsureBuilt and IsBuiltWithOwnShader compare the field to tell
    // when the sheet belongs to another shader.
    m_SharedData->shader = shader;
    // Must be set before RefreshStateHashes, which stops early on data that is not built.
    m_SharedData->built = true;
    m_SharedData->owner = GetInstanceID();
    RefreshStateHashes();
}

// Recomputes what is derived from the sheet. The results are reset first, so an early return
// leaves zeros and an empty list rather than values from an earlier shader; stale is cleared in
// that case too.
void Material::RefreshStateHashes()
{
    EnsureSharedData();
    MakeSharedDataUnique();
    SharedMaterialData& data = *m_SharedData;
    data.stale = false;
    data.shadowCasterHash = 0;
    data.stateKey = 0;
    data.hashedProperties.clear();
    // The error shader does not count here: a material without its own shader keeps a zero hash
    // and key.
    Shader* shader = GetOwnShader();
    if (shader == nullptr || !data.built || shader->GetRuntimeShader() == nullptr)
        return;
    const ShaderPropertySheet* global = GetDefaultPassContext().globalProperties;
    Shading::Shader& runtimeShader = *shader->GetRuntimeShader();
    data.shader = shader;
    // Starts with the shader's own IDs; the shadow caster's program and state properties are
    // appended because its hash is derived from the sheet as well.
    data.hashedProperties = runtimeShader.propertyIDs;
    if (const Shading::Pass* caster = shader->GetShadowCasterPass())
    {
        const auto& programIDs = caster->programPropertyIDs;
        const auto& stateIDs = caster->GetState().GetReferencedProperties();
        data.hashedProperties.insert(data.hashedProperties.end(), programIDs.begin(), programIDs.end());
        data.hashedProperties.insert(data.hashedProperties.end(), stateIDs.begin(), stateIDs.end());
    }
    // Sorting serves the binary search in MarkStaleIfStateProperty and brings duplicates together,
    // as std::unique removes only neighbours: 7, 3, 7, 5 becomes 3, 5, 7.
    std::sort(data.hashedProperties.begin(), data.hashedProperties.end());
    data.hashedProperties.erase(std::unique(data.hashedProperties.begin(), data.hashedProperties.end()),
                                data.hashedProperties.end());

    // Keywords enter this hash, which is why KeywordsChanged marks the data stale.
    if (const Shading::Pass* caster = shader->GetShadowCasterPass())
        data.shadowCasterHash = Shading::ComputeProgramParameterHash(*caster, data.keywords, &data.properties, global);
    data.stateKey = Shading::ComputeStateKey(runtimeShader.propertyIDs, &data.properties, global);
    // Prepared under the same key that ApplyPass later hands to the pass, so both must come from
    // the same sheet contents.
    runtimeShader.PrecomputeStates(data.stateKey, &data.properties, global);
}

// Only raises a flag. The recomputation waits until the material is drawn or its data acquired, so
// many changes in a row cost one refresh.
void Material::MarkStaleIfStateProperty(FastPropertyName name)
{
    // Data that is not built needs no mark, since the next build refreshes the hashes anyway.
    if (m_ShaderInstanceID == 0 || m_SharedData == nullptr || !m_SharedData->built)
        return;
    // Setters run per frame: the list of the properties the hashes cover was taken
    // from the shader when the data was built or refreshed.
    const std::vector<int32_t>& hashed = m_SharedData->hashedProperties;
    if (std::binary_search(hashed.begin(), hashed.end(), name.index))
    {
        // This call may replace the block that the list above refers to, so the list must not be
        // used after it.
        MakeSharedDataUnique();
        m_SharedData->stale = true;
    }
}

// The saved maps stay, and the next EnsureBuilt fills the sheet from them again.
void Material::ClearPropertySheet()
{
    if (m_SharedData == nullptr)
        return;
    MakeSharedDataUnique();
    m_SharedData->properties.Clear(false);
    m_SharedData->built = false;
}

// Can still leave the data null or not built when no shader is usable, which is why GetColor and
// other readers test the pointer afterwards.
void Material::EnsureBuilt()
{
    // A material that woke before its shader could be found was built with the
    // error shader: it is built again once its own shader is there.
    if (m_SharedData == nullptr || !m_SharedData->built || m_SharedData->shader != GetShader())
        BuildPropertySheet();
}

// ---- Properties ----
void Material::SetColor(FastPropertyName name, const ColorRGBAf& color)
{
    // The order shared by most setters: make the block unique, update the saved entry, build if
    // needed, write the sheet, then mark the hashes. The saved entry comes before the build
    // because the build copies saved values into the sheet. A name without a saved entry is
    // changed in the sheet alone and lasts until the next rebuild.
    EnsureSharedData();
    MakeSharedDataUnique();
    if (auto saved = m_SavedProperties.m_Colors.find(name); saved != m_SavedProperties.m_Colors.end())
        saved->second = color;
    EnsureBuilt();
    m_SharedData->properties.SetVector(name, Vector4f{color.r, color.g, color.b, color.a}, 0);
    MarkStaleIfStateProperty(name);
}

void Material::SetColorComponent(FastPropertyName name, int component, float value)
{
    if (component < 0 || component > 3)
        return;
    EnsureSharedData();
    MakeSharedDataUnique();
    // Relies on r, g, b and a lying in a row as floats, so component 2 reaches b.
    if (auto saved = m_SavedProperties.m_Colors.find(name); saved != m_SavedProperties.m_Colors.end())
        (&saved->second.r)[component] = value;
    EnsureBuilt();
    m_SharedData->properties.SetVectorComponent(name, component, Vector4f{0, 0, 0, 0}, 0, value);
    MarkStaleIfStateProperty(name);
}

void Material::SetFloat(FastPropertyName name, float value)
{
    EnsureSharedData();
    MakeSharedDataUnique();
    if (auto saved = m_SavedProperties.m_Floats.find(name); saved != m_SavedProperties.m_Floats.end())
        saved->second = value;
    // Tests only the flag and so spares the shader lookup of EnsureBuilt; a changed shader is
    // noticed by the next call that uses that method.
    if (!m_SharedData->built)
        BuildPropertySheet();
    m_SharedData->properties.SetFloat(name, 0, value);
    MarkStaleIfStateProperty(name);
}

// There is no saved map for matrices: the value lives in the sheet alone, is not serialized and is
// dropped by a rebuild.
void Material::SetMatrix(FastPropertyName name, const Matrix4x4f& matrix)
{
    EnsureSharedData();
    MakeSharedDataUnique();
    EnsureBuilt();
    m_SharedData->properties.SetMatrix(name, matrix, 0);
    MarkStaleIfStateProperty(name);
}

void Material::SetTexture(FastPropertyName name, Object* texture)
{
    EnsureSharedData();
    MakeSharedDataUnique();
    const int32_t instanceID = texture != nullptr ? texture->GetInstanceID() : 0;
    if (auto saved = m_SavedProperties.m_TexEnvs.find(name); saved != m_SavedProperties.m_TexEnvs.end())
        saved->second.textureInstanceID = instanceID;
    Shader* shader = GetOwnShader();
    // Without a usable shader of its own the material changes only the saved ID, which a later
    // build carries into the sheet.
    if (shader != nullptr && shader->GetRuntimeShader() != nullptr)
    {
        EnsureBuilt();
        ShaderTextureSource source;
        // An ID that cannot be resolved sets a null texture in the sheet, while the saved entry
        // keeps the ID.
        const bool resolved = instanceID != 0 && ResolveSavedTexture(instanceID, source);
        m_SharedData->properties.SetTexture(name, resolved ? &source : nullptr);
    }
    MarkStaleIfStateProperty(name);
    // The shadow caster's programs learn the textures they sample only when they
    // are first made, which may be after the list above was taken.
    const Shading::Pass* caster = shader != nullptr ? shader->GetShadowCasterPass() : nullptr;
    // The cheap tests come first, so the linear search is skipped once a refresh is already due.
    if (caster != nullptr && m_SharedData->built && !m_SharedData->stale &&
        std::find(caster->programPropertyIDs.begin(), caster->programPropertyIDs.end(), name.index) !=
            caster->programPropertyIDs.end())
        m_SharedData->stale = true;
}

void Material::SetTextureScaleAndOffset(FastPropertyName name, float scaleX, float scaleY, float offsetX, float offsetY)
{
    EnsureSharedData();
    MakeSharedDataUnique();
    if (auto saved = m_SavedProperties.m_TexEnvs.find(name); saved != m_SavedProperties.m_TexEnvs.end())
    {
        saved->second.scale[0] = scaleX;
        saved->second.scale[1] = scaleY;
        saved->second.offset[0] = offsetX;
        saved->second.offset[1] = offsetY;
    }
    EnsureBuilt();
    m_SharedData->properties.SetTextureScaleOffset(name, scaleX, scaleY, offsetX, offsetY);
    MarkStaleIfStateProperty(name);
}

void Material::SetTextureScaleOffsetComponent(FastPropertyName name, int component, float value)
{
    if (component < 0 || component > 3)
        return;
    EnsureSharedData();
    MakeSharedDataUnique();
    // Components 0 and 1 are scale x and y, 2 and 3 are offset x and y. For 3, the first choice
    // picks offset and 3 & 1 = 1 picks its y.
    if (auto saved = m_SavedProperties.m_TexEnvs.find(name); saved != m_SavedProperties.m_TexEnvs.end())
        (component < 2 ? saved->second.scale : saved->second.offset)[component & 1] = value;
    EnsureBuilt();
    m_SharedData->properties.SetTextureScaleOffsetComponent(name, component, value);
    MarkStaleIfStateProperty(name);
}

ColorRGBAf Material::GetColor(FastPropertyName name)
{
    // Reading may have to build the sheet, so this getter is not const.
    EnsureBuilt();
    if (m_SharedData == nullptr)
        return ColorRGBAf{};
    // Looks for vectors only, so a float property of the same name counts as absent and gives the
    // default color.
    const int32_t index = m_SharedData->properties.FindPropertyIndex(name, kShaderPropertyVector);
    if (index < 0)
        return ColorRGBAf{};
    const Vector4f value = m_SharedData->properties.GetVector(index);
    return ColorRGBAf{value.x, value.y, value.z, value.w};
}

float Material::GetFloat(FastPropertyName name)
{
    EnsureBuilt();
    if (m_SharedData == nullptr)
        return 0.0f;
    const int32_t index = m_SharedData->properties.FindPropertyIndex(name, kShaderPropertyFloat);
    return index >= 0 ? m_SharedData->properties.GetFloat(index) : 0.0f;
}

// Answers from the saved maps, so unlike GetColor and GetFloat it needs no build and can be const.
Object* Material::GetTexture(FastPropertyName name) const
{
    const auto saved = m_SavedProperties.m_TexEnvs.find(name);
    return saved != m_SavedProperties.m_TexEnvs.end() ? DereferenceInstanceID(saved->second.textureInstanceID) : nullptr;
}

bool Material::HasProperty(FastPropertyName name)
{
    EnsureBuilt();
    return m_SharedData != nullptr && m_SharedData->properties.HasProperty(name);
}

// ---- Keywords ----
void Material::EnableKeyword(const char* name)
{
    EnsureSharedData();
    const int32_t index = ShaderKeyword::Create(name);
    // Leaving early keeps a repeated call from copying a shared block and forcing a new refresh.
    if (m_SharedData->keywords.IsEnabled(index))
        return;
    MakeSharedDataUnique();
    m_SharedData->keywords.Enable(index);
    KeywordsChanged();
}

void Material::DisableKeyword(const char* name)
{
    EnsureSharedData();
    const int32_t index = ShaderKeyword::Create(name);
    if (!m_SharedData->keywords.IsEnabled(index))
        return;
    MakeSharedDataUnique();
    m_SharedData->keywords.Disable(index);
    KeywordsChanged();
}

// Brings the serialized string back in line with the set. Callers must have made the block unique,
// because stale is written straight into it.
void Material::KeywordsChanged()
{
    m_ShaderKeywords = m_SharedData->keywords.ToString().c_str();
    m_SharedData->stale = true;
}

// ---- Drawing ----
int32_t Material::GetPassCount() const
{
    Shader* shader = GetShader();
    if (shader == nullptr || shader->GetRuntimeShader() == nullptr)
        return 0;
    const Shading::Shader& runtimeShader = *shader->GetRuntimeShader();
    // Counts passes of the active subshader only; an index outside the list gives 0. SetPass, in
    // contrast, takes its subshader from the caller.
    const int32_t active = runtimeShader.activeSubShader;
    if (active < 0 || size_t(active) >= runtimeShader.subShaders.size())
        return 0;
    return runtimeShader.subShaders[size_t(active)]->GetValidPassCount();
}

// The indices are checked against the shader that will really be used, which is the error shader
// while the material's own is missing. A failed check returns null and applies nothing.
const ChannelAssigns* Material::SetPass(int32_t passIndex, ShaderPassContext& context, int32_t subShaderIndex)
{
    Shader* shader = GetShader();
    ROVED_CHECK(shader != nullptr && shader->GetRuntimeShader() != nullptr, nullptr,
                "Material '%s' has no shader to draw with", GetName());
    const Shading::Shader& runtimeShader = *shader->GetRuntimeShader();
    ROVED_CHECK(subShaderIndex >= 0 && size_t(subShaderIndex) < runtimeShader.subShaders.size(), nullptr,
                "Material '%s': no subshader %d", GetName(), subShaderIndex);
    const Shading::SubShader& subShader = *runtimeShader.subShaders[size_t(subShaderIndex)];
    ROVED_CHECK(passIndex >= 0 && passIndex < subShader.GetValidPassCount(), nullptr, "Material '%s': no pass %d",
                GetName(), passIndex);
    return ApplyShaderPass(subShader.GetPass(passIndex), context, shader);
}

const ChannelAssigns* Material::ApplyShaderPass(Shading::Pass* pass, ShaderPassContext& context, const Shader* shader)
{
    EnsureBuilt();
    if (m_SharedData == nullptr)
        return nullptr;
    // Tested after EnsureBuilt, because a build clears stale itself and the refresh is then not
    // done twice.
    if (m_SharedData->stale)
        RefreshStateHashes();
    return SharedMaterialData::ApplyPass(*m_SharedData, context, shader, pass);
}

// Data built before the material's shader could be found holds the error shader
// and is built again by the main thread once the shader is there. The shader is
// looked up live only (a lookup that loads is the main thread's), and the data's
// shader is compared, never used: it may be gone.
bool Material::IsBuiltWithOwnShader(const SharedMaterialData& data) const
{
    // Null is ruled out here so that a shader that is not found cannot match an empty field.
    if (m_ShaderInstanceID == 0 || data.shader == nullptr)
        return false;
    const ObjectRegistryLock lock;
    return GetInstanceIDMap().Find(m_ShaderInstanceID) == data.shader;
}

// Brings the data up to date and returns it with an added reference, which the caller must
// release. Setters called afterwards work on a block of their own, so the holder keeps a steady
// view.
SharedMaterialData* Material::AcquireSharedMaterialData()
{
    EnsureBuilt();
    // EnsureBuilt may return without making a block when no shader is usable; the result is then
    // an empty one that is not built.
    EnsureSharedData();
    if (m_SharedData->stale)
        RefreshStateHashes();
    m_SharedData->AddRef();
    return m_SharedData;
}

// The form for callers that must not build: it changes nothing but the reference count and returns
// null whenever a build or refresh is still due.
SharedMaterialData* Material::TryAcquireSharedMaterialData() const
{
    SharedMaterialData* data = m_SharedData;
    if (data == nullptr || !data->built || data->stale || !IsBuiltWithOwnShader(*data))
        return nullptr;
    data->AddRef();
    return data;
}

// ---- Serialized form ----
template <class TransferFunction> void Material::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(6);
    if constexpr (TransferFunction::kIsWriting)
    {
        // The file holds every property of the shader.
        Shader* shader = GetOwnShader();
        // A build merges the shader's defaults into the saved maps. Data that is not built may
        // lack them, so they are added before writing.
        if ((m_SharedData == nullptr || !m_SharedData->built) && shader != nullptr &&
            shader->GetRuntimeShader() != nullptr && shader->GetRuntimeShader()->defaultProperties != nullptr)
            m_SavedProperties.AddMissingPropertiesFrom(*shader->GetRuntimeShader()->defaultProperties);
    }
    Super::Transfer(transfer);
    // The bare ID is wrapped for the transfer and read back, so that a loaded or remapped
    // reference takes effect.
    PPtr<Shader> shaderReference(m_ShaderInstanceID);
    transfer.Transfer(shaderReference, "m_Shader");
    m_ShaderInstanceID = shaderReference.GetInstanceID();
    transfer.Transfer(m_ShaderKeywords, "m_ShaderKeywords");
    // The string before this can have any length, so the position is aligned again for the
    // integers that follow.
    transfer.Align();
    transfer.Transfer(m_LightmapFlags, "m_LightmapFlags");
    transfer.Transfer(m_CustomRenderQueue, "m_CustomRenderQueue");

    // Tags travel as text and become IDs again on reading. The map orders them by name, whatever
    // their IDs.
    std::map<std::string, std::string> tags;
    if constexpr (TransferFunction::kIsWriting)
    {
        if (m_SharedData != nullptr)
            for (const auto& [tag, value] : m_SharedData->tagOverrides)
                tags.emplace(ShaderTagName(tag), ShaderTagName(value));
    }
    const bool tagsPresent = TransferReportingPresence(transfer, tags, "stringTagMap", 0);
    if constexpr (TransferFunction::kIsReading)
    {
        // When the field is absent the overrides stay as they are; when present, its entries are
        // added or replaced one by one.
        if (tagsPresent)
        {
            EnsureSharedData();
            MakeSharedDataUnique();
            for (const auto& [tag, value] : tags)
            {
                const int32_t valueID = ShaderTagID(value.c_str());
                m_SharedData->SetTagOverride(ShaderTagID(tag.c_str()), valueID);
            }
        }
    }

    MaterialSerialization::SavedPropertiesWalk saved;
    // Writing and remapping work on the current values. A converting read starts from them too, so
    // a map the transfer leaves untouched keeps its entries, while a plain read starts empty.
    if constexpr (!TransferFunction::kIsReading)
        saved.From(m_SavedProperties);
    else if constexpr (TransferFunction::kIsConvertingRead)
        saved.From(m_SavedProperties);
    // To clears the maps before filling them, so it must not run when the field was absent. A
    // plain write leaves the maps alone.
    if (TransferReportingPresence(transfer, saved, "m_SavedProperties", 0) &&
        (TransferFunction::kIsReading || TransferFunction::kIsRemapping))
        saved.To(m_SavedProperties);
}

ROVED_IMPLEMENT_TRANSFER(Material)

// ---- Process-wide materials ----
Material* Material::GetEmptySlotMaterial()
{
    return MaterialState::gEmptySlotMaterial;
}

void Material::CreateEmptySlotMaterial()
{
    if (MaterialState::gEmptySlotMaterial != nullptr)
        return;
    // No shader is assigned, so GetShader resolves this material to the error shader.
    Material* material = CreateRuntimeMaterial();
    material->SetHideFlags(MaterialState::kEngineMaterialHideFlags);
    MaterialState::gEmptySlotMaterial = material;
}

Material* Material::GetDefaultMaterial()
{
    // Made on first request. A null result is not remembered, so the next call tries again.
    if (MaterialState::gDefaultMaterial == nullptr)
        MaterialState::gDefaultMaterial = MaterialState::CreateEngineMaterial("Standard");
    return MaterialState::gDefaultMaterial;
}

Material* Material::GetStencilWriteMaterial()
{
    if (MaterialState::gStencilWriteMaterial == nullptr)
        MaterialState::gStencilWriteMaterial = MaterialState::CreateEngineMaterial("Hidden/Internal-StencilWrite");
    return MaterialState::gStencilWriteMaterial;
}

// The next request makes the default and stencil materials anew, while the empty-slot one needs
// CreateEmptySlotMaterial again.
void Material::ClearProcessMaterials()
{
    MaterialState::gEmptySlotMaterial = nullptr;
    MaterialState::gDefaultMaterial = nullptr;
    MaterialState::gStencilWriteMaterial = nullptr;
}

Material* GetInstantiatedMaterial(Renderer& renderer, int32_t index)
{
    if (index < 0)
        return nullptr;
    // A slot past the list (or an empty one) gets an instance of the default
    // material, and the list grows to hold it.
    const int32_t count = renderer.GetMaterialCount();
    Material* shared = index < count ? PPtr<Material>::Dereference(renderer.GetMaterial(index)) : nullptr;
    Material* own = Material::GetInstanceForRenderer(shared, renderer.GetInstanceID());
    // Getting the same material back means the slot already holds this renderer's own instance, so
    // the list needs no change.
    if (own == nullptr || own == shared)
        return own;
    // The list can grow but not shrink: with 2 materials, index 4 makes it 5 long and index 0
    // leaves it at 2.
    renderer.SetMaterialCount(std::max(count, index + 1));
    renderer.SetMaterial(index, own->GetInstanceID());
    return own;
}
