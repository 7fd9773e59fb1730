/*
 * Decides which passes and subshaders of a shader can be used, and which subshader serves each
 * render path. A pass gets its type from its light-mode tag, a SubShader drops unsupported passes
 * and sums up the rest, and a Shader sets failing subshaders aside and picks the active one.
 * Passes are reference counted because copied subshaders share them, while a Shader owns its
 * SubShader objects. PostLoad stores indexes into the subshader list, so it has to run again after
 * subshaders are added or removed.
 */
#include "Runtime/ShaderRuntime/ShaderObjects.h"

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/GraphicsCaps.h"
#include "Runtime/ShaderRuntime/ProgramData.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <strings.h>

namespace
{
// Indexed by pass type, as is the render path table below, so both must keep the same order.
// FORWARDBASE at 4 maps to path 2; -1 marks a type that belongs to no path, such as SHADOWCASTER.
const char* const kLightModeNames[Shading::kPassTypeCount] = {
    "ALWAYS",       "VERTEX",       "VERTEXLM",        "VERTEXLMRGBM", "FORWARDBASE", "FORWARDADD",    "PREPASSBASE",
    "PREPASSFINAL", "SHADOWCASTER", "SHADOWCOLLECTOR", "DEFERRED",     "META",        "MOTIONVECTORS",
};
const int32_t kRenderPathOfPassType[Shading::kPassTypeCount] = {-1, 0, 1, 1, 2, 2, 3, 3, -1, -1, 4, -1, 5};

struct RenderQueueName
{
    const char* name;
    int32_t queue;
};
const RenderQueueName kRenderQueueNames[] = {
    {"BACKGROUND", 1000}, {"GEOMETRY", 2000}, {"ALPHATEST", 2450}, {"TRANSPARENT", 3000}, {"OVERLAY", 4000},
};

std::string UpperCase(const char* text)
{
    std::string upper(text);
    // The cast is needed because toupper is undefined for negative values other than EOF, which a
    // plain char can hold.
    for (char& c : upper)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    return upper;
}

// A missing tag gives -1, so callers test the result for being below 0.
int32_t TagValue(const ShaderTagMap& tags, int32_t tag)
{
    const auto found = tags.find(tag);
    return found != tags.end() ? found->second : -1;
}

// The queue of a "Queue" tag, logging an unparsable value; -1 when there is none.
int32_t QueueFromTags(const ShaderTagMap& tags)
{
    const int32_t value = TagValue(tags, kTagQueue);
    if (value < 0)
        return -1;
    int32_t queue;
    if (Shading::ParseRenderQueue(ShaderTagName(value), &queue))
        return queue;
    ErrorString(std::string("Undefined Queue: '") + ShaderTagName(value) + "'");
    return -1;
}
} // namespace

namespace Shading
{
int32_t RenderPathOfPassType(int32_t type)
{
    return type >= 0 && type < kPassTypeCount ? kRenderPathOfPassType[type] : -1;
}

// Takes a queue name in any letter case, alone or with a signed offset: "Geometry+10" gives 2010
// and "Transparent-1" gives 2999. Text after the digits is ignored. On false, as for an empty
// value or a bare "2000", `queue` is not written.
bool ParseRenderQueue(const char* value, int32_t* queue)
{
    const std::string upper = UpperCase(value);
    for (const RenderQueueName& entry : kRenderQueueNames)
    {
        const size_t length = std::strlen(entry.name);
        if (upper.compare(0, length, entry.name) != 0)
            continue;
        if (upper.size() == length)
        {
            *queue = entry.queue;
            return true;
        }
        const char* rest = upper.c_str() + length;
        char* end = nullptr;
        const long offset = std::strtol(rest, &end, 10);
        // strtol leaves `end` at `rest` when no number follows, so "GeometryX" does not match and
        // is not taken for plain Geometry.
        if (end != rest)
        {
            *queue = entry.queue + int32_t(offset);
            return true;
        }
    }
    return false;
}

// ---- Pass ----
Pass::Pass(PassKind kind) : m_Kind(kind) {}

// The last release deletes the pass, so a caller must not touch it after giving up its reference.
void Pass::Release()
{
    if (--m_RefCount == 0)
        delete this;
}

// Rebuilds the type and requirements from the tags alone, so repeated calls are harmless. A pass
// without the light-mode tag gets type 0, and so does one with an unknown value, after an error is
// logged.
void Pass::ComputeLightMode()
{
    m_PassType = 0;
    m_Requirements = 0;
    const int32_t lightMode = TagValue(tags, kTagLightMode);
    if (lightMode >= 0)
    {
        const char* value = ShaderTagName(lightMode);
        int32_t type = -1;
        for (int32_t i = 0; i < kPassTypeCount; ++i)
            if (strcasecmp(value, kLightModeNames[i]) == 0)
                type = i;
        if (type < 0)
            ErrorString(std::string("Invalid lightMode: ") + value);
        m_PassType = std::max(type, 0);
    }
    const int32_t options = TagValue(tags, kTagRequireOptions);
    if (options >= 0 && UpperCase(ShaderTagName(options)).find("SOFTVEGETATION") != std::string::npos)
        m_Requirements |= 1;
    // The word is searched for anywhere in the tag's text, so other flags may stand beside it.
    // ComputeInfo reads bit value 2 to set forwardBaseOnlyDirectional.
    const int32_t flags = TagValue(tags, kTagPassFlags);
    if (flags >= 0 && UpperCase(ShaderTagName(flags)).find("ONLYDIRECTIONAL") != std::string::npos)
        m_Requirements |= 2;
}

// Only a normal pass is asked for its programs and state. A kPassUse pass still in the list always
// fails, and a grab pass depends on render textures alone.
bool Pass::IsSupported(const Shader& shader) const
{
    switch (m_Kind)
    {
    case kPassUse:
        return false;
    case kPassGrab:
        return GetGraphicsCapabilities().supportsRenderTextures;
    case kPassNormal:
    default:
        break;
    }
    if (m_State.GetProgram(kProgramVertex) == nullptr)
    {
        PrintConsole("WARNING: Shader ");
        PrintConsole("Unsupported: '%s' - Pass '%s' has no vertex shader\n", shader.name.c_str(), name.c_str());
        return false;
    }
    if (m_State.GetProgram(kProgramFragment) == nullptr)
    {
        PrintConsole("WARNING: Shader ");
        PrintConsole("Unsupported: '%s' - Pass '%s' has no fragment shader\n", shader.name.c_str(), name.c_str());
        return false;
    }
    return m_State.IsUsable();
}

// ---- SubShader ----
SubShader::SubShader(const SubShader& other)
    : tags(other.tags), lod(other.lod), renderPathMask(other.renderPathMask),
      hasForwardAddPass(other.hasForwardAddPass), forwardBaseOnlyDirectional(other.forwardBaseOnlyDirectional),
      forwardAddShadows(other.forwardAddShadows), hasClassicPath(other.hasClassicPath),
      castsShadows(other.castsShadows), shadowCasterPass(other.shadowCasterPass), renderQueue(other.renderQueue),
      m_Passes(other.m_Passes)
{
    // The copied list points at the same Pass objects, so each needs one more reference; the
    // destructor gives it back.
    for (Pass* pass : m_Passes)
        pass->AddRef();
}

SubShader::~SubShader()
{
    for (Pass* pass : m_Passes)
        pass->Release();
}

void SubShader::CollectPassesNamed(const std::string& passName, std::vector<Pass*>& out) const
{
    for (Pass* pass : m_Passes)
    {
        if (pass->name == passName)
        {
            // Each pass handed out carries a reference that the caller has to release.
            pass->AddRef();
            out.push_back(pass);
        }
    }
}

void SubShader::ComputeShadowCasterPass()
{
    // Stays -1 when no pass has the tag. Otherwise it is the index of the first such pass, valid
    // only until m_Passes changes.
    shadowCasterPass = -1;
    for (size_t i = 0; i < m_Passes.size(); ++i)
    {
        const int32_t lightMode = TagValue(m_Passes[i]->tags, kTagLightMode);
        if (lightMode >= 0 && strcasecmp(ShaderTagName(lightMode), "SHADOWCASTER") == 0)
        {
            shadowCasterPass = int32_t(i);
            return;
        }
    }
}

// Works in two rounds. The first removes failing passes and notes their types and render paths.
// The second removes supported passes that share one of these, so that no path is left half
// served: a failing FORWARDADD pass takes FORWARDBASE with it, both being on path 2.
bool SubShader::CheckSupported(const Shader& shader)
{
    uint32_t removedTypes = 0;
    uint32_t removedPaths = 0;
    bool removedAny = false;
    for (size_t i = 0; i < m_Passes.size();)
    {
        Pass* pass = m_Passes[i];
        // Needed for the passes that stay as well, since the second round compares their types.
        pass->ComputeLightMode();
        if (pass->IsSupported(shader))
        {
            ++i;
            continue;
        }
        // A pass without a light-mode tag is treated like a vertex-lit one: its failure fails the
        // subshader. The range test relies on the vertex tags having neighbouring ids.
        const int32_t lightMode = TagValue(pass->tags, kTagLightMode);
        // Vertex-lit passes carry the whole subshader.
        if (lightMode < 0 || (lightMode >= kTagVertex && lightMode <= kTagVertexLMRGBM))
            return false;
        removedTypes |= 1u << pass->GetPassType();
        const int32_t path = RenderPathOfPassType(pass->GetPassType());
        if (path >= 0)
            removedPaths |= 1u << path;
        pass->Release();
        // The next pass moves into slot `i`, so the index is not advanced.
        m_Passes.erase(m_Passes.begin() + std::ptrdiff_t(i));
        removedAny = true;
    }
    if (removedAny)
    {
        std::erase_if(m_Passes,
                      [&](Pass* pass)
                      {
                          const int32_t path = RenderPathOfPassType(pass->GetPassType());
                          const bool drop = (path >= 0 && (removedPaths & (1u << path)) != 0) ||
                                            (removedTypes & (1u << pass->GetPassType())) != 0;
                          if (drop)
                              pass->Release();
                          return drop;
                      });
        // Removing passes shifts the ones behind them, so the stored index may now name another
        // pass or none.
        if (shadowCasterPass >= 0)
            ComputeShadowCasterPass();
    }
    if (m_Passes.empty())
    {
        PrintConsole("WARNING: Shader ");
        PrintConsole("Unsupported: '%s' - All passes removed\n", shader.name.c_str());
        return false;
    }
    return true;
}

// Describes the passes present at the time of the call, so it must run again after passes are
// removed.
void SubShader::ComputeInfo()
{
    renderPathMask = 0;
    hasForwardAddPass = forwardBaseOnlyDirectional = forwardAddShadows = false;
    noPerPixelLighting = usesNoLights = true;
    bool hasAlwaysPass = false;
    for (Pass* pass : m_Passes)
    {
        pass->ComputeLightMode();
        const int32_t type = pass->GetPassType();
        const int32_t path = RenderPathOfPassType(type);
        if (path >= 0)
            renderPathMask |= 1u << path;
        hasAlwaysPass |= type == kPassTypeAlways;
        // The three vertex passes and the two forward ones are the lit ones.
        usesNoLights &= !(type >= kPassTypeVertex && type <= kPassTypeForwardAdd);
        noPerPixelLighting &= type != kPassTypeForwardBase && type != kPassTypeForwardAdd;
        if (type == kPassTypeForwardAdd)
        {
            hasForwardAddPass = true;
            // Either sign is enough: a program with a shadow variant, or the mere presence of the
            // shadow support tag, whatever its value.
            for (int32_t kind = 0; kind < kProgramKindCount; ++kind)
            {
                const Program* program = pass->GetState().GetProgram(kind);
                forwardAddShadows |= program != nullptr && program->HasShadowVariants();
            }
            forwardAddShadows |= pass->tags.count(kTagShadowSupport) != 0;
        }
        if (type == kPassTypeForwardBase && (pass->GetRequirements() & 2) != 0)
            forwardBaseOnlyDirectional = true;
    }
    // A subshader whose passes belong to no path, but with an ALWAYS pass among them, is offered
    // to paths 0 and 2. It therefore also counts as having a classic path, which the next test
    // finds in bits 0, 2 and 3.
    if (renderPathMask == 0 && hasAlwaysPass)
        renderPathMask = 0b101;
    hasClassicPath = (renderPathMask & 0b1101) != 0;
    ComputeShadowCasterPass();
    castsShadows = TagValue(tags, kTagForceNoShadowCasting) != kTagTrue;
    renderQueue = QueueFromTags(tags);
}

// ---- Shader ----
Shader::Shader() = default;

Shader::~Shader()
{
    for (SubShader* subShader : subShaders)
        delete subShader;
    for (SubShader* subShader : removedSubShaders)
        delete subShader;
    if (defaultProperties != nullptr)
        defaultProperties->Release(kMemShader);
}

void Shader::PostLoad()
{
    hasClassicPath = false;
    for (SubShader* subShader : subShaders)
    {
        // Must come before the choices below, which read each subshader's render path mask.
        subShader->ComputeInfo();
        hasClassicPath |= subShader->hasClassicPath;
    }
    // A shader's own limit of -1 means the global one applies. With a limit of 200, a subshader of
    // LOD 300 is passed over and one of 150 can be chosen.
    const int32_t limit = maximumLOD == -1 ? GetGlobalMaximumLOD() : maximumLOD;
    auto eligible = [&](const SubShader* subShader)
    { return subShader->GetValidPassCount() > 0 && subShader->lod <= limit; };
    // Remains 0 when no subshader is eligible, which is still a valid index as long as the list is
    // not empty.
    activeSubShader = 0;
    for (size_t i = 0; i < subShaders.size(); ++i)
    {
        if (eligible(subShaders[i]))
        {
            activeSubShader = int32_t(i);
            break;
        }
    }
    // Each path takes the first eligible subshader that serves it, then gives it up if a
    // lower-numbered path settled on an earlier one. With subshader 0 on path 2 and subshader 1 on
    // path 4, path 4 ends at -1. Path 1 is exempt from giving up. The paths must go upwards,
    // because the test reads the final answers of the lower ones.
    for (int32_t path = 0; path < kRenderPathCount; ++path)
    {
        renderPathSubShader[path] = -1;
        for (size_t i = 0; i < subShaders.size(); ++i)
        {
            if (eligible(subShaders[i]) && (subShaders[i]->renderPathMask & (1u << path)) != 0)
            {
                renderPathSubShader[path] = int32_t(i);
                break;
            }
        }
        if (path == 1 || renderPathSubShader[path] < 0)
            continue;
        // A subshader earlier in the list already serves a lower-numbered path.
        for (int32_t earlier = 0; earlier < path; ++earlier)
        {
            if (renderPathSubShader[earlier] >= 0 && renderPathSubShader[earlier] < renderPathSubShader[path])
            {
                renderPathSubShader[path] = -1;
                break;
            }
        }
    }
    // These defaults hold for an empty list and for missing tags; 2000 is the GEOMETRY queue. A
    // negative queue, such as an offset below zero in total, also leaves the default.
    renderQueue = 2000;
    ignoreProjector = false;
    batchingMode = 0;
    if (subShaders.empty())
        return;
    const SubShader& active = *subShaders[size_t(activeSubShader)];
    const int32_t queue = QueueFromTags(active.tags);
    if (queue >= 0)
        renderQueue = queue;
    ignoreProjector = TagValue(active.tags, kTagIgnoreProjector) == kTagTrue;
    const int32_t batching = TagValue(active.tags, ShaderTagID("DisableBatching"));
    if (batching == kTagTrue)
        batchingMode = 1;
    else if (batching >= 0 && batching == ShaderTagID("LodFading"))
        batchingMode = 2;
}

int32_t Shader::GetTag(int32_t tagName, bool activeOnly) const
{
    if (activeOnly)
    {
        if (subShaders.empty())
            return -1;
        return TagValue(subShaders[size_t(activeSubShader)]->tags, tagName);
    }
    // Without activeOnly, the first subshader in list order that has the tag answers, even if it
    // is not the active one.
    for (const SubShader* subShader : subShaders)
    {
        const int32_t value = TagValue(subShader->tags, tagName);
        if (value >= 0)
            return value;
    }
    return -1;
}

// An index out of range, or a subshader without a queue of its own, falls back on the shader's
// queue that PostLoad worked out.
int32_t Shader::GetRenderQueue(int32_t subShaderIndex) const
{
    if (subShaderIndex >= 0 && size_t(subShaderIndex) < subShaders.size() &&
        subShaders[size_t(subShaderIndex)]->renderQueue >= 0)
        return subShaders[size_t(subShaderIndex)]->renderQueue;
    return renderQueue;
}

void Shader::SetFallback(const ShaderFinder& lookup)
{
    if (fallbackName.empty())
        return;
    const FoundShader found = lookup ? lookup(fallbackName) : FoundShader{};
    if (found.shader != nullptr)
    {
        // Appended behind the shader's own subshaders, so PostLoad prefers those when both are
        // eligible. The copies belong to this shader, but their passes are shared with the
        // fallback.
        for (const SubShader* subShader : found.shader->subShaders)
            subShaders.push_back(new SubShader(*subShader));
    }
    else if (found.exists)
        PrintConsole("Shader '%s': failed to set fallback shader '%s'\n", name.c_str(), fallbackName.c_str());
    else
        PrintConsole("Shader '%s': fallback shader '%s' not found\n", name.c_str(), fallbackName.c_str());
}

void Shader::ResolveDependencies(const ShaderFinder& lookup)
{
    for (const auto& [dependency, shaderName] : dependencies)
    {
        // A missing dependency is only reported; the loop changes nothing in the shader.
        if (!lookup || !lookup(shaderName).exists)
            PrintConsole("Shader '%s': dependency '%s' shader '%s' not found\n", name.c_str(), dependency.c_str(),
                         shaderName.c_str());
    }
    // This releases their passes too, but one that another subshader still references lives on.
    for (SubShader* subShader : removedSubShaders)
        delete subShader;
    removedSubShaders.clear();
    for (SubShader* subShader : subShaders)
        for (Pass* pass : subShader->GetPasses())
            pass->GetState().CollectPropertyIDs(defaultProperties, propertyIDs);
}

void Shader::RemoveUnsupportedSubShaders()
{
    // Goes from the back so that erasing does not shift the subshaders still to be tested. Failing
    // ones are set aside, not deleted; ResolveDependencies or the destructor frees them.
    for (size_t i = subShaders.size(); i-- > 0;)
    {
        if (!subShaders[i]->CheckSupported(*this))
        {
            removedSubShaders.push_back(subShaders[i]);
            subShaders.erase(subShaders.begin() + std::ptrdiff_t(i));
        }
    }
}

// Covers each pass still in the list, those copied from a fallback included; subshaders set aside
// are left out.
void Shader::PrecomputeStates(uint32_t stateKey, const ShaderPropertySheet* local, const ShaderPropertySheet* global)
{
    for (SubShader* subShader : subShaders)
        for (Pass* pass : subShader->GetPasses())
            pass->GetState().PrecomputeStates(stateKey, local, global);
}
} // namespace Shading
