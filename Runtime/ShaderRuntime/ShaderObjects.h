#pragma once

#include "Runtime/ShaderRuntime/PassState.h"
#include "Runtime/ShaderRuntime/ShaderRuntime.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

struct ChannelAssigns;

// The runtime form of a shader: subshaders of passes with tags, the choice of the
// subshader a device runs, which passes count as supported, fallbacks and
// dependencies.

namespace Shading
{
constexpr int kRenderPathCount = 6;
// Indices of Shader::renderPathSubShader.
enum ShaderRenderPath : int32_t
{
    kShaderPathVertexLit = 0,
    kShaderPathVertexLitLightmapped = 1,
    kShaderPathForward = 2,
};
enum PassKind : int32_t
{
    kPassNormal = 0,
    kPassUse = 1,
    kPassGrab = 2,
};
enum PassType : int32_t
{
    kPassTypeAlways = 0,
    kPassTypeVertex = 1,
    kPassTypeForwardBase = 4,
    kPassTypeForwardAdd = 5,
    kPassTypePrepassBase = 6,
    kPassTypePrepassFinal = 7,
    kPassTypeShadowCaster = 8,
    kPassTypeDeferred = 10,
    kPassTypeMotionVectors = 12,
    kPassTypeCount = 13,
};
// The render path a pass type serves, -1 for none.
int32_t RenderPathOfPassType(int32_t type);
// The number a "Queue" tag value names ("Geometry+1" 2001); false when unparsable.
bool ParseRenderQueue(const char* value, int32_t* queue);

class Pass
{
public:
    explicit Pass(PassKind kind);
    void AddRef() { ++m_RefCount; }
    void Release();

    // Applies the pass: programs for the context's keywords, then the state objects
    // (the cached set of the key, or the first). Returns the vertex program's
    // channel assigns, null for grab and use passes.
    // A grab pass grabs through the camera's cache when one is given.
    const ChannelAssigns* ApplyPass(uint32_t stateKey, const ShaderPropertySheet* local, ShaderPassContext& context,
                                    const Shader* shader, GrabPassCache* grabCache = nullptr,
                                    const SubProgram* outPrograms[6] = nullptr);
    bool IsSupported(const Shader& shader) const;
    void ComputeLightMode();

    PassKind GetKind() const { return m_Kind; }
    PassState& GetState() { return m_State; }
    const PassState& GetState() const { return m_State; }
    int32_t GetPassType() const { return m_PassType; }
    uint32_t GetRequirements() const { return m_Requirements; }
    int32_t GetRefCount() const { return m_RefCount; }

    std::string name;
    ShaderTagMap tags;
    FastPropertyName grabTexture; // -1: "_GrabTexture"
    std::vector<int32_t> programPropertyIDs;

private:
    ~Pass() = default;
    void ChooseSubPrograms(ShaderPassContext& context, const Shader* shader, const SubProgram* chosen[6]);
    bool RecallChoice(const ShaderKeywordSet& keywords, const SubProgram* chosen[6]) const;
    void RememberChoice(const ShaderKeywordSet& keywords, uint64_t epoch, const SubProgram* const chosen[6]);

    // The sub-programs last chosen cleanly, with the keywords and the choice
    // epoch they were chosen for: a pass applied again for the same keywords
    // (an unchanged sheet, the common case) takes them without asking each of
    // its programs again. Render jobs apply one pass at the same time, so the
    // memo is a sequence lock over atomics: odd while a job writes it.
    struct ChoiceMemo
    {
        std::atomic<uint32_t> sequence{0};
        std::atomic<uint64_t> keywords[2] = {};
        std::atomic<uint64_t> epoch{~uint64_t(0)};
        std::atomic<const SubProgram*> chosen[6] = {};
    };
    ChoiceMemo m_ChoiceMemo;

    PassState m_State;
    int32_t m_RefCount = 1;
    PassKind m_Kind;
    int32_t m_PassType = 0;
    uint32_t m_Requirements = 0;
};

class SubShader
{
public:
    SubShader() = default;
    // A copy sharing the passes (fallbacks).
    SubShader(const SubShader& other);
    SubShader& operator=(const SubShader&) = delete;
    ~SubShader();

    void AddPass(Pass* pass) { m_Passes.push_back(pass); }
    int32_t GetValidPassCount() const { return int32_t(m_Passes.size()); }
    Pass* GetPass(int32_t index) const { return m_Passes[size_t(index)]; }
    const std::vector<Pass*>& GetPasses() const { return m_Passes; }
    // Appends the passes named `name`, each counted once more.
    void CollectPassesNamed(const std::string& passName, std::vector<Pass*>& out) const;
    bool CheckSupported(const Shader& shader);
    void ComputeInfo();

    ShaderTagMap tags;
    int32_t lod = 0;
    uint32_t renderPathMask = 0;
    bool hasForwardAddPass = false;
    bool forwardBaseOnlyDirectional = false;
    bool forwardAddShadows = false;
    // No forward base or additive pass: whatever lights it takes, it takes per vertex.
    bool noPerPixelLighting = true;
    // No pass of a lit light mode (vertex or forward): it is drawn without lights.
    bool usesNoLights = true;
    bool hasClassicPath = false;
    bool castsShadows = true;
    int32_t shadowCasterPass = -1;
    int32_t renderQueue = -1;

private:
    void ComputeShadowCasterPass();
    std::vector<Pass*> m_Passes;
};

// Finds the runtime shader of a shader name for fallbacks, use passes and
// dependencies; answers whether the name exists at all.
struct FoundShader
{
    bool exists = false;
    class Shader* shader = nullptr;
};
using ShaderFinder = std::function<FoundShader(const std::string& name)>;

class Shader
{
public:
    Shader();
    ~Shader();
    Shader(const Shader&) = delete;
    Shader& operator=(const Shader&) = delete;

    void PostLoad();
    int32_t GetTag(int32_t tagName, bool activeOnly) const;
    int32_t GetRenderQueue(int32_t subShaderIndex) const;
    void SetFallback(const ShaderFinder& lookup);
    void ResolveDependencies(const ShaderFinder& lookup);
    void RemoveUnsupportedSubShaders();
    void PrecomputeStates(uint32_t stateKey, const ShaderPropertySheet* local, const ShaderPropertySheet* global);

    std::vector<SubShader*> subShaders;
    std::vector<SubShader*> removedSubShaders;
    int32_t renderPathSubShader[kRenderPathCount] = {-1, -1, -1, -1, -1, -1};
    int32_t activeSubShader = 0;
    int32_t renderQueue = 2000;
    int32_t maximumLOD = -1;
    bool ignoreProjector = false;
    int32_t batchingMode = 0;
    bool hasClassicPath = false;
    std::vector<int32_t> propertyIDs;
    ShaderPropertySheet* defaultProperties = nullptr;
    std::string name;
    std::string fallbackName;
    std::string customEditorName;
    std::vector<std::pair<std::string, std::string>> dependencies;
};
} // namespace Shading
