/*
 * Finds shaders by name, for callers and for references inside shader text. A lookup asks the name
 * index first and, if that fails, tries the name a renamed built-in shader has now.
 * FindShaderReference sits on top: it searches either a shader's own dependency list or the
 * project table, and parses what it finds. Parsing one shader can set off the parsing of another,
 * so the lookups save and restore the parser's current shader name around it. The index is derived
 * from m_ObjectToName and has to be rebuilt whenever that map changes.
 */
#include "Runtime/ShaderAssets/ScriptMapper.h"

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Serialize/TransferFunctions.h"
#include "Runtime/ShaderAssets/Shader.h"
#include "Runtime/ShaderRuntime/ShaderRuntime.h"

#include <algorithm>
#include <cstring>

ROVED_IMPLEMENT_OBJECT_CLASS(ScriptMapper, "ScriptMapper", false)

// ---- Renamed built-in shaders ----
namespace ScriptMapperRenames
{
// Old names whose current name is "Legacy Shaders/" + the old name.
const char* const kLegacyNames[] = {
    "Diffuse",
    "Bumped Specular",
    "Bumped Diffuse",
    "VertexLit",
    "Parallax Specular",
    "Parallax Diffuse",
    "Specular",
    "Diffuse Detail",
    "Decal",
    "Reflective/Bumped Diffuse",
    "Reflective/VertexLit",
    "Reflective/Parallax Specular",
    "Reflective/Parallax Diffuse",
    "Reflective/Specular",
    "Reflective/Diffuse",
    "Reflective/Bumped VertexLit",
    "Reflective/Bumped Specular",
    "Reflective/Bumped Unlit",
    "Self-Illumin/Bumped Diffuse",
    "Self-Illumin/Parallax Specular",
    "Self-Illumin/Parallax Diffuse",
    "Self-Illumin/Specular",
    "Self-Illumin/Diffuse",
    "Self-Illumin/Bumped Specular",
    "Self-Illumin/VertexLit",
    "Transparent/Bumped Diffuse",
    "Transparent/VertexLit",
    "Transparent/Parallax Specular",
    "Transparent/Parallax Diffuse",
    "Transparent/Specular",
    "Transparent/Diffuse",
    "Transparent/Bumped Specular",
    "Transparent/Cutout/VertexLit",
    "Transparent/Cutout/Soft Edge Unlit",
    "Transparent/Cutout/Specular",
    "Transparent/Cutout/Diffuse",
    "Transparent/Cutout/Bumped Specular",
    "Transparent/Cutout/Bumped Diffuse",
    "Lightmapped/VertexLit",
    "Lightmapped/Diffuse",
    "Lightmapped/Specular",
    "Lightmapped/Bumped Diffuse",
    "Lightmapped/Bumped Specular",
    "Diffuse Fast",
};

struct Rename
{
    const char* oldName;
    const char* currentName;
};
// Old names starting with a space keep it: they are distinct names.
const Rename kRenames[] = {
    {"RenderFX/Skybox Cubed", "Skybox/Cubemap"},
    {"RenderFX/Skybox", "Skybox/6 Sided"},
    {" VertexLit", "Legacy Shaders/VertexLit"},
    {" Diffuse", "Legacy Shaders/Diffuse"},
    {" Glossy", "Legacy Shaders/Specular"},
    {" Bumped", "Legacy Shaders/Bumped Diffuse"},
    {" BumpedSpecular", "Legacy Shaders/Bumped Specular"},
    {"ParallaxBump/Diffuse", "Legacy Shaders/Parallax Diffuse"},
    {"ParallaxBump/Specular", "Legacy Shaders/Parallax Specular"},
    {"Alpha/VertexLit", "Legacy Shaders/Transparent/VertexLit"},
    {"Alpha/Diffuse", "Legacy Shaders/Transparent/Diffuse"},
    {"Alpha/Glossy", "Legacy Shaders/Transparent/Specular"},
    {"Alpha/Bumped", "Legacy Shaders/Transparent/Bumped Diffuse"},
    {"Alpha/BumpedSpecular", "Legacy Shaders/Transparent/Bumped Specular"},
    {"ParallaxBump/AlphaDiffuse", "Legacy Shaders/Transparent/Parallax Diffuse"},
    {"ParallaxBump/AlphaSpecular", "Legacy Shaders/Transparent/Parallax Specular"},
    {"Reflective/Glossy", "Legacy Shaders/Reflective/Specular"},
    {"Reflective/Bumped", "Legacy Shaders/Reflective/Bumped Diffuse"},
    {"Reflective/BumpedSpecular", "Legacy Shaders/Reflective/Bumped Specular"},
    {"ParallaxBump/ReflectDiffuse", "Legacy Shaders/Reflective/Parallax Diffuse"},
    {"ParallaxBump/ReflectSpecular", "Legacy Shaders/Reflective/Parallax Specular"},
    {"Lightmapped/Glossy", "Legacy Shaders/Lightmapped/Specular"},
    {"Lightmapped/Bumped", "Legacy Shaders/Lightmapped/Bumped Diffuse"},
    {"Lightmapped/BumpedSpecular", "Legacy Shaders/Lightmapped/Bumped Specular"},
    {"Self-Illumin/Glossy", "Legacy Shaders/Self-Illumin/Specular"},
    {"Self-Illumin/Bumped", "Legacy Shaders/Self-Illumin/Bumped Diffuse"},
    {"Self-Illumin/BumpedSpecular", "Legacy Shaders/Self-Illumin/Bumped Specular"},
    {"ParallaxBump/IlluminDiffuse", "Legacy Shaders/Self-Illumin/Parallax Diffuse"},
    {"ParallaxBump/IlluminSpecular", "Legacy Shaders/Self-Illumin/Parallax Specular"},
    {" DiffuseDetail", "Legacy Shaders/Diffuse Detail"},
    {" Diffuse (fast)", "Legacy Shaders/Diffuse Fast"},
    {" Decal", "Legacy Shaders/Decal"},
    {"Hidden/TerrainEngine/Splatmap/Lightmap-FirstPass", "Nature/Terrain/Diffuse"},
    {"Hidden/TerrainEngine/Splatmap/Lightmap-AddPass", "Hidden/TerrainEngine/Splatmap/Diffuse-AddPass"},
};

// The legacy names' current names, built once (the table hands out C strings).
const std::vector<std::string>& LegacyCurrentNames()
{
    // Built on first use and deliberately not freed, so the C strings handed out from it stay
    // valid until the process ends. Entry i belongs to kLegacyNames[i], and the vector must not
    // change afterwards, as growth could move the strings.
    static const std::vector<std::string>* names = []
    {
        auto* built = new std::vector<std::string>();
        for (const char* name : kLegacyNames)
            built->push_back(std::string("Legacy Shaders/") + name);
        return built;
    }();
    return *names;
}

// Every shader flagged with all of these is a fallback copy: a name's other
// shaders are preferred.
constexpr uint32_t kHiddenShaderFlags = 0x3D;
} // namespace ScriptMapperRenames

// Matching is exact, with case and leading spaces. "Diffuse" is entry 0 of the first table and
// gives "Legacy Shaders/Diffuse"; "Alpha/Glossy" is only in the second and gives "Legacy
// Shaders/Transparent/Specular". The result lives as long as the process, so callers need not copy
// it.
const char* GetRenamedShaderName(const char* name)
{
    using namespace ScriptMapperRenames;
    if (name == nullptr)
        return nullptr;
    for (size_t index = 0; index < std::size(kLegacyNames); ++index)
        if (std::strcmp(kLegacyNames[index], name) == 0)
            return LegacyCurrentNames()[index].c_str();
    for (const Rename& rename : kRenames)
        if (std::strcmp(rename.oldName, name) == 0)
            return rename.currentName;
    return nullptr;
}

// ---- The name table ----
Shader* NameToObjectMap::FindObject(const char* name) const
{
    Shader* result = nullptr;
    const auto range = m_NameIndex.equal_range(name);
    // The first shader that resolves is taken whatever its flags; later ones replace it only if at
    // least one of the 0x3D bits is missing. With flags 0x3D, 0x00 and 0x01 in this order the
    // third wins; with 0x3D and 0x3F the first stays, since 0x3F holds all the bits.
    for (auto entry = range.first; entry != range.second; ++entry)
    {
        Shader* shader = entry->second.Get();
        if (shader == nullptr)
            continue;
        if (result == nullptr ||
            (shader->GetHideFlags() & ScriptMapperRenames::kHiddenShaderFlags) != ScriptMapperRenames::kHiddenShaderFlags)
            result = shader;
    }
    return result;
}

// Walks the map in instance-ID order, and a multimap keeps equal keys in insertion order.
// FindObject relies on this for a stable choice between shaders of the same name.
void NameToObjectMap::RebuildNameIndex()
{
    m_NameIndex.clear();
    for (const auto& [reference, name] : m_ObjectToName)
        m_NameIndex.emplace(name, reference);
}

// A shader already in the table keeps its first name, because emplace does not overwrite. The
// whole index is rebuilt for each call, so adding many shaders one by one costs quadratic time.
void NameToObjectMap::Add(Shader* shader, const std::string& name)
{
    m_ObjectToName.emplace(PPtr<Shader>(shader), name);
    RebuildNameIndex();
}

// Only the map is serialized. The index holds copies of the references, so it is rebuilt after
// remapping as well as after reading; otherwise it would still carry the old instance IDs.
template <class TransferFunction> void NameToObjectMap::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_ObjectToName, "m_ObjectToName");
    if constexpr (TransferFunction::kIsReading || TransferFunction::kIsRemapping)
        RebuildNameIndex();
}

// ---- The manager ----
ScriptMapper::ScriptMapper(MemoryLabel label, ObjectCreationMode mode) : GlobalGameManager(label, mode) {}

ScriptMapper::~ScriptMapper() = default;

template <class TransferFunction> void ScriptMapper::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // Player data built without preloading leaves the table out under this option.
    if (!transfer.HasOption(kSkipShaderTableOption) || m_PreloadShaders)
        transfer.Transfer(m_Shaders, "m_Shaders");
    transfer.Transfer(m_PreloadShaders, "m_PreloadShaders");
}

ROVED_IMPLEMENT_TRANSFER(ScriptMapper)

Shader* ScriptMapper::FindShader(const char* name) const
{
    if (Shader* shader = m_Shaders.FindObject(name))
        return shader;
    // Tried only after the exact name failed, so a project shader that is itself called "Diffuse"
    // wins over the renamed built-in one.
    if (const char* currentName = GetRenamedShaderName(name))
        return m_Shaders.FindObject(currentName);
    return nullptr;
}

// Null while the slot holds no manager; FindShaderReference then finds nothing.
ScriptMapper* GetScriptMapper()
{
    return static_cast<ScriptMapper*>(GetManagerPtrBySlot(kScriptMapperSlot));
}

// ---- Lookups of shader text ----
void EnsureShaderParsed(Shader* shader)
{
    if (shader == nullptr || !shader->NeedsParse())
        return;
    // Kept as a copy, since parsing overwrites the current name. This may run in the middle of
    // another shader's parse, and Shader::Parse takes its m_ParsedName from the current name at
    // the end; without the restore it would get the name of its fallback.
    const std::string currentName = Shading::GetCurrentShaderName();
    shader->ParseIfNeeded();
    Shading::SetCurrentShaderName(currentName);
}

Shader* FindShaderReference(const char* name, std::vector<PPtr<Shader>>& dependencies, bool dependenciesOnly)
{
    // Finding a shader may parse it, which changes the parser's current name.
    const std::string currentName = Shading::GetCurrentShaderName();
    Shader* result = nullptr;
    if (dependenciesOnly)
    {
        // The list may hold a built-in shader under its present name while the text still uses the
        // old one, so both are compared.
        const char* renamed = GetRenamedShaderName(name);
        for (const PPtr<Shader>& reference : dependencies)
        {
            Shader* shader = reference.Get();
            if (shader == nullptr)
                continue;
            // Parsed before the comparison, so that the name compared is the one the shader has
            // after its text was read. Dependencies behind the match are left unparsed.
            EnsureShaderParsed(shader);
            if (std::strcmp(shader->GetName(), name) == 0 ||
                (renamed != nullptr && std::strcmp(shader->GetName(), renamed) == 0))
            {
                result = shader;
                break;
            }
        }
    }
    else if (ScriptMapper* mapper = GetScriptMapper())
    {
        result = mapper->FindShader(name);
    }
    Shading::SetCurrentShaderName(currentName);
    if (result == nullptr)
        return nullptr;
    EnsureShaderParsed(result);
    // This is how the list gets complete: each shader found through the table is recorded, so a
    // later lookup with dependenciesOnly can find it without the table. In that mode the result
    // came from the list, so nothing is added.
    if (!dependenciesOnly && std::find(dependencies.begin(), dependencies.end(), PPtr<Shader>(result)) ==
                                 dependencies.end())
        dependencies.push_back(PPtr<Shader>(result));
    return result;
}
