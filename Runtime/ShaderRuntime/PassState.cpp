/*
 * Resolves a pass's render-state values, picks a shader variant per program kind and puts both on
 * the device. Pass::ApplyPass drives it: ChooseSubPrograms gives the variants, from a one-entry
 * memo while keywords and epoch still match, SetShaders binds them, and the state objects come
 * from PassState's cache or are built on the spot. The cache is used only where PrecomputeStates
 * has filled it and CollectPropertyIDs has not marked the pass as property-dependent. Changes to a
 * pass's programs bump a shared epoch, which makes memoised choices stale.
 */
#include "Runtime/ShaderRuntime/PassState.h"

#include "Runtime/BaseClasses/TimeManager.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/GfxDevice/BuiltinValuesByName.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/Math/ColorSpace.h"
#include "Runtime/ShaderRuntime/GraphicsHelper.h"
#include "Runtime/ShaderRuntime/ProgramData.h"
#include "Runtime/ShaderRuntime/ShaderObjects.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Utilities/Hash/MurmurHash.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace
{
const Shading::Shader* g_ErrorShader = nullptr;
Shading::ShaderRepairQueue g_ShaderRepairQueue = nullptr;
// Counts restarts after the first attempt, so ChooseSubPrograms makes at most 11 attempts.
constexpr int kMaxVariantChoiceRestarts = 10;
constexpr uint32_t kStateHashSeed = 0x9747b28cu;
// Keys of up to this many values are gathered on the stack.
constexpr size_t kStackStateKeyValues = 1999 / sizeof(uint32_t);

int32_t ClampState(float value, int32_t low, int32_t high)
{
    // Numbers become integers by truncation before clamping (NaN gives the low end).
    const double truncated = std::trunc(double(value));
    // Negated because NaN fails the comparison and so falls to the low end. With the range 0 to 8,
    // 2.9 gives 2 and -3 gives 0.
    if (!(truncated >= double(low)))
        return low;
    // Compared as double, where INT32_MAX is exact; as a float it would round up to 2147483648,
    // which the cast below could not hold.
    if (truncated > double(high))
        return high;
    return int32_t(truncated);
}

// Sets found on a hit and never clears it, so the caller starts it at false. The flag, not the
// returned number, tells a stored 0 from a missing property.
float LookupFloat(const ShaderPropertySheet* sheet, FastPropertyName name, bool* found)
{
    if (sheet == nullptr)
        return 0.0f;
    const int32_t index = sheet->FindPropertyIndex(name, kShaderPropertyFloat);
    if (index < 0)
        return 0.0f;
    *found = true;
    return sheet->GetFloat(index);
}

bool IsLiteralValue(const Shading::StateValue& value, float literal)
{
    return !value.property.IsValid() && value.value == literal;
}

// Keeps first-seen order, which matters because ComputeStateKey hashes ids in list order.
void AddUnique(std::vector<int32_t>& list, int32_t id)
{
    if (std::find(list.begin(), list.end(), id) == list.end())
        list.push_back(id);
}

DeviceStencilFace BuildStencilFace(const Shading::PassState& state, const Shading::StencilOpValues& block,
                                   const ShaderPropertySheet* local, const ShaderPropertySheet* global)
{
    DeviceStencilFace face;
    face.func = uint8_t(ClampState(state.ResolveValue(block.comparison, local, global), 0, 8));
    face.pass = uint8_t(ClampState(state.ResolveValue(block.pass, local, global), 0, 7));
    face.fail = uint8_t(ClampState(state.ResolveValue(block.fail, local, global), 0, 7));
    face.depthFail = uint8_t(ClampState(state.ResolveValue(block.depthFail, local, global), 0, 7));
    return face;
}
} // namespace

namespace Shading
{
void SetErrorShader(const Shader* shader)
{
    g_ErrorShader = shader;
}

void SetShaderRepairQueue(ShaderRepairQueue queue)
{
    g_ShaderRepairQueue = queue;
}

// Looks at how the values are written, not at what they resolve to: a block whose pass operation
// names a property counts as set even when that property holds 0.
bool StencilOpValues::IsSet() const
{
    return !(IsLiteralValue(comparison, 8) && IsLiteralValue(pass, 0) && IsLiteralValue(fail, 0) &&
             IsLiteralValue(depthFail, 0));
}

// ---- PassState ----
PassState::PassState() = default;

PassState::~PassState()
{
    for (Program*& program : m_Programs)
    {
        if (program != nullptr)
            program->Release(kMemShader);
        program = nullptr;
    }
}

// The flag alone would not do: ChooseSubPrograms tests it only after a full choice, so a memo that
// still matched would go on returning the old variants.
void PassState::MarkUnusable()
{
    m_Unusable = true;
    BumpSubProgramChoiceEpoch();
}

// Holds one reference per filled kind, given back by the destructor. A null program or a kind out
// of range is ignored; a program without variants makes the pass unusable and leaves the earlier
// program in place.
void PassState::SetProgram(int32_t kind, Program* program)
{
    if (kind < 0 || kind >= kProgramKindCount || program == nullptr)
        return;
    BumpSubProgramChoiceEpoch();
    if (!program->HasVariants())
    {
        m_Unusable = true;
        return;
    }
    // Taken before the old reference is dropped: setting the same program again could otherwise
    // release its last reference first.
    program->AddRef();
    if (m_Programs[kind] != nullptr)
        m_Programs[kind]->Release(kMemShader);
    m_Programs[kind] = program;
    MergeUnsupportedFrom(*program);
}

// The program's list is copied before locking, so the write lock spans only the merge. Sets
// already present are skipped.
void PassState::MergeUnsupportedFrom(const Program& program)
{
    const std::vector<ShaderKeywordSet> unsupported = program.GetUnsupportedKeywords();
    WriteLockScope lock(m_UnsupportedLock);
    for (const ShaderKeywordSet& keywords : unsupported)
        if (std::find(m_Unsupported.begin(), m_Unsupported.end(), keywords) == m_Unsupported.end())
            m_Unsupported.push_back(keywords);
}

std::vector<ShaderKeywordSet> PassState::GetUnsupportedKeywords() const
{
    ReadLockScope lock(m_UnsupportedLock);
    return m_Unsupported;
}

// The first hit wins whatever its number: a local 0 hides a global 2. A name found nowhere
// resolves to 0. No member of the pass state is read, which lets ComputeStateKey call this on an
// empty one.
float PassState::ResolveValue(const StateValue& value, const ShaderPropertySheet* local,
                              const ShaderPropertySheet* global) const
{
    if (!value.property.IsValid())
        return value.value;
    bool found = false;
    float resolved = LookupFloat(local, value.property, &found);
    if (found)
        return resolved;
    resolved = LookupFloat(global, value.property, &found);
    if (found)
        return resolved;
    // Only the x component of a built-in vector serves as a value. The kind bits are masked off to
    // get the array index, which is checked before use.
    if ((value.property.GetBuiltinKindBits()) == kFastPropertyBuiltinVectorBits)
    {
        GfxDevice* device = FindRealGfxDevice();
        const uint32_t index = uint32_t(value.property.index) & kFastPropertyIndexMask;
        if (device != nullptr && index < uint32_t(kBuiltinVectorParamCount))
            return device->GetBuiltinValues().vectors[index].x;
    }
    return 0.0f;
}

// Out-of-range input is clamped, not refused, so a blend factor of 12 becomes 10. Clamping comes
// before narrowing to a byte, where 260 would wrap to 4.
DeviceStateSet PassState::BuildStates(const ShaderPropertySheet* local, const ShaderPropertySheet* global) const
{
    const RenderStateValues& v = values;
    auto resolve = [&](const StateValue& value) { return ResolveValue(value, local, global); };

    DeviceBlendState blend;
    blend.renderTargetWriteMask = uint32_t(ClampState(resolve(v.colorMask), 0, 15));
    blend.srcBlend = uint8_t(ClampState(resolve(v.srcBlend), 0, 10));
    blend.dstBlend = uint8_t(ClampState(resolve(v.dstBlend), 0, 10));
    blend.srcBlendAlpha = uint8_t(ClampState(resolve(v.srcBlendAlpha), 0, 10));
    blend.dstBlendAlpha = uint8_t(ClampState(resolve(v.dstBlendAlpha), 0, 10));
    blend.blendOp = uint8_t(ClampState(resolve(v.blendOp), 0, 35));
    blend.blendOpAlpha = uint8_t(ClampState(resolve(v.blendOpAlpha), 0, 35));
    blend.alphaToMask = uint8_t(ClampState(resolve(v.alphaToMask), 0, 1));

    DeviceDepthState depth;
    depth.depthWrite = uint8_t(ClampState(resolve(v.zWrite), 0, 1));
    depth.depthFunc = uint8_t(ClampState(resolve(v.zTest), 0, 8));

    DeviceRasterState raster;
    // Resolved before the stencil part, which picks its blocks by the clamped cull mode.
    raster.cullMode = ClampState(resolve(v.cull), 0, 2);
    raster.depthBias = ClampState(resolve(v.depthBias), INT32_MIN, INT32_MAX);
    raster.slopeScaledDepthBias = resolve(v.slopeDepthBias);

    DeviceStencilState stencil;
    stencil.readMask = uint8_t(ClampState(resolve(v.stencilReadMask), 0, 255));
    stencil.writeMask = uint8_t(ClampState(resolve(v.stencilWriteMask), 0, 255));
    const StencilOpValues* frontBlock = &v.stencilFront;
    const StencilOpValues* backBlock = &v.stencilBack;
    // A set common block replaces the front block, the back block or both. With cull 2 the front
    // face uses stencilBoth and the back face keeps stencilBack; with cull 1 it is the other way
    // round; with cull 0 both use stencilBoth.
    if (v.stencilBoth.IsSet())
    {
        switch (raster.cullMode)
        {
        case 0:
            frontBlock = backBlock = &v.stencilBoth;
            break;
        case 1:
            backBlock = &v.stencilBoth;
            break;
        default:
            frontBlock = &v.stencilBoth;
            break;
        }
    }
    // One set block is enough to enable the stencil; the face of an unset block keeps the
    // descriptor's defaults.
    if (frontBlock->IsSet())
    {
        stencil.front = BuildStencilFace(*this, *frontBlock, local, global);
        stencil.enabled = 1;
    }
    if (backBlock->IsSet())
    {
        stencil.back = BuildStencilFace(*this, *backBlock, local, global);
        stencil.enabled = 1;
    }

    GfxDevice& device = GetGfxDevice();
    DeviceStateSet set;
    set.blend = device.CreateBlendState(blend);
    set.depth = device.CreateDepthState(depth);
    set.raster = device.CreateRasterState(raster);
    set.stencil = device.CreateStencilState(stencil);
    return set;
}

// The first set stored for a key stays; a repeated key builds nothing. The very first set is also
// ApplyPass's fallback for unknown keys, so call order matters. ApplyPass points into this vector,
// so it must not grow while a pass is being applied.
bool PassState::PrecomputeStates(uint32_t stateKey, const ShaderPropertySheet* local, const ShaderPropertySheet* global)
{
    for (const DeviceStateSet& set : m_CachedStates)
        if (set.key == stateKey)
            return false;
    DeviceStateSet set = BuildStates(local, global);
    set.key = stateKey;
    m_CachedStates.push_back(set);
    return true;
}

bool PassState::IsUsable() const
{
    // Blend capabilities are not told apart by the devices this player runs on.
    return !m_Unusable;
}

void PassState::CollectPropertyIDs(const ShaderPropertySheet* defaults, std::vector<int32_t>& shaderPropertyIDs)
{
    // stencilRef is not listed: ApplyPass resolves it on each call, so it is no part of the cached
    // objects.
    const RenderStateValues& v = values;
    const StateValue* const all[] = {
        &v.srcBlend,
        &v.dstBlend,
        &v.srcBlendAlpha,
        &v.dstBlendAlpha,
        &v.colorMask,
        &v.alphaToMask,
        &v.blendOp,
        &v.blendOpAlpha,
        &v.zWrite,
        &v.zTest,
        &v.cull,
        &v.depthBias,
        &v.slopeDepthBias,
        &v.stencilReadMask,
        &v.stencilWriteMask,
        &v.stencilBoth.comparison,
        &v.stencilBoth.pass,
        &v.stencilBoth.fail,
        &v.stencilBoth.depthFail,
        &v.stencilFront.comparison,
        &v.stencilFront.pass,
        &v.stencilFront.fail,
        &v.stencilFront.depthFail,
        &v.stencilBack.comparison,
        &v.stencilBack.pass,
        &v.stencilBack.fail,
        &v.stencilBack.depthFail,
    };
    for (const StateValue* value : all)
    {
        if (!value->property.IsValid() || value->property.IsBuiltin())
            continue;
        AddUnique(m_ReferencedProperties, value->property.index);
        AddUnique(shaderPropertyIDs, value->property.index);
        // A property the defaults lack makes the pass build its states on each apply instead of
        // using the cache; without a defaults sheet, one listed property is enough.
        if (defaults == nullptr || !defaults->HasProperty(value->property))
            m_PropertyDependent = true;
    }
}

void PassState::RemoveUnsupportedVariants()
{
    const std::vector<ShaderKeywordSet> unsupported = GetUnsupportedKeywords();
    for (Program* program : m_Programs)
    {
        if (program == nullptr)
            continue;
        program->RemoveVariantsIn(unsupported);
        // One program left without variants makes the whole pass unusable, even if other kinds
        // still have some.
        if (!program->HasVariants())
            MarkUnusable();
    }
}

// ---- Applying a pass ----
bool Pass::RecallChoice(const ShaderKeywordSet& keywords, const SubProgram* chosen[6]) const
{
    // The memo is a sequence lock, odd while a write is under way. If this reads 4 and a writer
    // starts meanwhile, the last check sees 5 or 6 and the recall fails, so a mix of old and new
    // entries is not taken for a hit.
    const uint32_t before = m_ChoiceMemo.sequence.load(std::memory_order_acquire);
    if ((before & 1) != 0)
        return false;
    // Read straight into the caller's array: a failed recall leaves it to the full choice, which sets every kind.
    for (int32_t kind = 0; kind < kProgramKindCount; ++kind)
        chosen[kind] = m_ChoiceMemo.chosen[kind].load(std::memory_order_relaxed);
    const bool same = m_ChoiceMemo.keywords[0].load(std::memory_order_relaxed) == keywords.words[0] &&
                      m_ChoiceMemo.keywords[1].load(std::memory_order_relaxed) == keywords.words[1] &&
                      m_ChoiceMemo.epoch.load(std::memory_order_relaxed) == SubProgramChoiceEpoch();
    // Keeps the data loads above from moving past the second look at the sequence, where a torn
    // read would go unnoticed.
    std::atomic_thread_fence(std::memory_order_acquire);
    return same && m_ChoiceMemo.sequence.load(std::memory_order_relaxed) == before;
}

// Holds the latest choice only, so a pass alternating between two keyword sets makes the full
// choice each time. The epoch comes from the caller; reading it here could mark a choice made from
// old programs as current.
void Pass::RememberChoice(const ShaderKeywordSet& keywords, uint64_t epoch, const SubProgram* const chosen[6])
{
    uint32_t sequence = m_ChoiceMemo.sequence.load(std::memory_order_relaxed);
    // Another job writing the memo: its choice is as good as this one.
    if ((sequence & 1) != 0 ||
        !m_ChoiceMemo.sequence.compare_exchange_strong(sequence, sequence + 1, std::memory_order_acquire))
        return;
    // Orders the odd number before the stores below, so a reader who sees new data also sees that
    // the sequence moved.
    std::atomic_thread_fence(std::memory_order_release);
    m_ChoiceMemo.keywords[0].store(keywords.words[0], std::memory_order_relaxed);
    m_ChoiceMemo.keywords[1].store(keywords.words[1], std::memory_order_relaxed);
    m_ChoiceMemo.epoch.store(epoch, std::memory_order_relaxed);
    for (int32_t kind = 0; kind < kProgramKindCount; ++kind)
        m_ChoiceMemo.chosen[kind].store(chosen[kind], std::memory_order_relaxed);
    m_ChoiceMemo.sequence.store(sequence + 2, std::memory_order_release);
}

// Tries the memo, then a full choice with restarts, then the error shader; chosen may end up all
// null. Only a choice that met nothing unsupported is remembered, so a failing pass repeats the
// full choice on each call.
void Pass::ChooseSubPrograms(ShaderPassContext& context, const Shader* shader, const SubProgram* chosen[6])
{
    if (RecallChoice(context.keywords, chosen))
        return;
    // Read before choosing: a change made meanwhile leaves the memo stale.
    const uint64_t epoch = SubProgramChoiceEpoch();
    bool foundUnsupported = false;
    for (int restart = 0; restart <= kMaxVariantChoiceRestarts; ++restart)
    {
        bool retry = false;
        // An unsupported variant voids the whole attempt: if the vertex kind succeeds and the
        // fragment kind is refused, both are chosen again with the refused keyword sets recorded.
        for (int32_t kind = 0; kind < kProgramKindCount && !retry; ++kind)
        {
            chosen[kind] = nullptr;
            Program* program = m_State.GetProgram(kind);
            if (program == nullptr)
                continue;
            ShaderKeywordSet chosenKeywords;
            int32_t status;
            chosen[kind] = program->GetSubProgram(context.keywords, &chosenKeywords, &status);
            if (status != Program::kChoiceUnsupported)
                continue;
            // Every program of the pass forgets the pair, so all kinds agree again.
            for (int32_t other = 0; other < kProgramKindCount; ++other)
            {
                if (Program* each = m_State.GetProgram(other))
                {
                    each->AddUnsupportedKeywords(context.keywords);
                    each->AddUnsupportedKeywords(chosenKeywords);
                }
            }
            foundUnsupported = true;
            retry = true;
        }
        if (!retry)
            break;
        // Drops the picks of the abandoned attempt; when the last restart fails too, these nulls
        // lead to the error shader.
        std::fill(chosen, chosen + kProgramKindCount, nullptr);
    }

    bool lostVariants = false;
    if (foundUnsupported)
    {
        const std::vector<ShaderKeywordSet> before = m_State.GetUnsupportedKeywords();
        // The programs recorded the new sets themselves; the pass needs them in its own list,
        // which both the test below and RemoveUnsupportedVariants work from.
        for (Program* program : m_State.m_Programs)
            if (program != nullptr)
                m_State.MergeUnsupportedFrom(*program);
        const std::vector<ShaderKeywordSet> unsupported = m_State.GetUnsupportedKeywords();
        bool stillHeld = false;
        for (Program* program : m_State.m_Programs)
            stillHeld |= program != nullptr && program->HasVariantIn(unsupported);
        if (stillHeld)
        {
            if (context.jobifiedRendering)
                WarningString("ShaderProgram is unsupported, but because jobified rendering is enabled the "
                              "ShaderProgram can not be removed.");
            else
            {
                // The picks may point at variants removed here, so this call turns to the error
                // shader; a later one chooses from what remains.
                m_State.RemoveUnsupportedVariants();
                lostVariants = true;
            }
        }
    }

    const SubProgram* vertex = chosen[kProgramVertex];
    const SubProgram* fragment = chosen[kProgramFragment];
    constexpr int32_t kCombinedGLESProgram = 6;
    // A vertex variant is required, except that a fragment variant of program type 6 is accepted
    // alone.
    const bool usable =
        (vertex != nullptr || (fragment != nullptr && fragment->GetProgramType() == kCombinedGLESProgram));
    if (usable && !m_State.IsUnusable() && !lostVariants)
    {
        if (!foundUnsupported)
            RememberChoice(context.keywords, epoch, chosen);
        return;
    }

    // Cleared first, so a kind the error pass lacks stays null instead of mixing with picks of the
    // failed pass.
    std::fill(chosen, chosen + kProgramKindCount, nullptr);
    if (g_ErrorShader != nullptr && !g_ErrorShader->subShaders.empty())
    {
        const SubShader* errorSubShader = g_ErrorShader->subShaders[size_t(g_ErrorShader->activeSubShader)];
        if (errorSubShader->GetValidPassCount() > 0)
        {
            const PassState& errorState = errorSubShader->GetPass(0)->GetState();
            for (int32_t kind = 0; kind < kProgramKindCount; ++kind)
            {
                Program* program = errorState.GetProgram(kind);
                if (program != nullptr && !program->GetVariants().empty())
                {
                    // The first variant is taken without matching keywords. This path bypasses
                    // GetSubProgram, so the GPU program is ensured here; packing would treat a
                    // variant without one as an empty kind.
                    program->GetVariants().front()->EnsureGpuProgram();
                    chosen[kind] = program->GetVariants().front();
                }
            }
        }
    }
    // Reached on each failed choice, with or without an error shader, so the queue can be handed
    // the same shader repeatedly.
    if (g_ShaderRepairQueue != nullptr && shader != nullptr)
        g_ShaderRepairQueue(shader, foundUnsupported);
}

const ChannelAssigns* Pass::ApplyPass(uint32_t stateKey, const ShaderPropertySheet* local, ShaderPassContext& context,
                                      const Shader* shader, GrabPassCache* grabCache, const SubProgram* outPrograms[6])
{
    GfxDevice& device = GetGfxDevice();
    device.AddSetPassCall();
    // Other kinds of pass bind no programs or states and are still counted as a call.
    if (m_Kind != kPassNormal)
    {
        if (m_Kind == kPassGrab && grabCache != nullptr)
            ApplyGrabPassCached(grabTexture, context, *grabCache);
        else if (m_Kind == kPassGrab)
            ApplyGrabPass(grabTexture, context);
        if (outPrograms != nullptr)
            std::fill(outPrograms, outPrograms + kProgramKindCount, nullptr);
        return nullptr;
    }

    const SubProgram* chosen[kProgramKindCount] = {};
    ChooseSubPrograms(context, shader, chosen);
    if (outPrograms != nullptr)
        std::copy(chosen, chosen + kProgramKindCount, outPrograms);
    GraphicsHelper::SetShaders(device, chosen, local, context.globalProperties);

    // Declared outside the branch because states may point at it until the last device call.
    DeviceStateSet built;
    const DeviceStateSet* states = nullptr;
    if (m_State.IsPropertyDependent() || m_State.m_CachedStates.empty())
    {
        built = m_State.BuildStates(local, context.globalProperties);
        states = &built;
    }
    else
    {
        // An unknown key falls back to the first set: with keys 0 and 77 stored in that order, key
        // 5 gets the set of key 0.
        states = &m_State.m_CachedStates.front();
        for (const DeviceStateSet& set : m_State.m_CachedStates)
        {
            if (set.key == stateKey)
            {
                states = &set;
                break;
            }
        }
    }
    device.SetBlendState(states->blend);
    device.SetDepthState(states->depth);
    device.SetRasterState(states->raster);
    const int32_t stencilRef =
        ClampState(m_State.ResolveValue(m_State.stencilRef, local, context.globalProperties), 0, 255);
    // Without the pass's stencil only the reference reaches the device; the set's stencil object
    // goes unused.
    if (context.passStencil)
        device.SetStencilState(states->stencil, stencilRef);
    else
        device.SetUserStencilBits(stencilRef);
    // Null when no vertex variant was bound, which includes the case of a lone fragment variant.
    return chosen[kProgramVertex] != nullptr ? &chosen[kProgramVertex]->GetChannels() : nullptr;
}
// ---- State keys and hashes ----
uint32_t ComputeStateKey(const std::vector<int32_t>& propertyIDs, const ShaderPropertySheet* local,
                         const ShaderPropertySheet* global)
{
    if (propertyIDs.empty())
        return 0;
    // Room for 1999 / 4 = 499 values; a list of 500 goes to the heap.
    uint32_t onStack[kStackStateKeyValues];
    std::vector<uint32_t> onHeap;
    uint32_t* values = onStack;
    if (propertyIDs.size() > kStackStateKeyValues)
    {
        onHeap.resize(propertyIDs.size());
        values = onHeap.data();
    }
    const PassState resolver;
    for (size_t i = 0; i < propertyIDs.size(); ++i)
    {
        const float value =
            resolver.ResolveValue(StateValue::Property(FastPropertyName(propertyIDs[i])), local, global);
        // The bits are hashed, not the number: 0.0 and -0.0 give different keys, while a missing
        // property counts as 0.0.
        std::memcpy(&values[i], &value, 4);
    }
    return MurmurHash2A(values, int32_t(propertyIDs.size() * 4), kStateHashSeed);
}

uint32_t ComputeProgramParameterHash(const Pass& pass, const ShaderKeywordSet& keywords,
                                     const ShaderPropertySheet* local, const ShaderPropertySheet* global)
{
    dynamic_array<uint8_t> buffer(kMemTempAlloc);
    // The pass's address leads the hashed bytes, so passes with equal values still differ. It also
    // limits the hash to this run and to the lifetime of the pass.
    const Pass* identity = &pass;
    buffer.resize_uninitialized(sizeof(identity) + sizeof(keywords.words));
    std::memcpy(buffer.data(), &identity, sizeof(identity));
    std::memcpy(buffer.data() + sizeof(identity), keywords.words, sizeof(keywords.words));
    const GpuPropertySources sources = GpuPropertySources::LocalThenGlobal(local, global);
    for (int32_t kind = 0; kind < kProgramKindCount; ++kind)
    {
        Program* program = pass.GetState().GetProgram(kind);
        if (program == nullptr)
            continue;
        ShaderKeywordSet chosenKeywords;
        int32_t status = Program::kChoiceOk;
        // Values are appended after the header, kind by kind. Unlike ChooseSubPrograms, an
        // unsupported status neither restarts the choice nor records anything.
        if (const SubProgram* variant = program->GetSubProgram(keywords, &chosenKeywords, &status))
            WriteParameterValues(variant->GetParameters(), sources, nullptr, buffer);
    }
    return MurmurHash2A(buffer.data(), int32_t(buffer.size()), kStateHashSeed);
}

// ---- Per-frame built-in values ----
void SetBuiltinTimeParams(GfxDevice& device, double time)
{
    const TimeManager* manager = GetTimeManager();
    // A negative time without a manager gives 0.
    const float t = float(time >= 0.0 ? time : manager != nullptr ? manager->GetCurTime() : 0.0);
    // Clamped so that shaders dividing by them stay finite on the first frame and
    // sane after a hitch.
    auto clampDelta = [](float value) { return std::clamp(value, 0.005f, 0.2f); };
    // A delta of 0 becomes 0.005, with an inverse of 200; 0.5 becomes 0.2, with an inverse of 5.
    const float dt = clampDelta(manager != nullptr ? manager->GetDeltaTime() : 0.0f);
    const float smoothDt = clampDelta(manager != nullptr ? manager->GetSmoothDeltaTime() : 0.0f);
    constexpr float kPi = 3.14159265358979f;
    SetBuiltinVector(device, "_Time", Vector4f{t / 20.0f, t, t * 2.0f, t * 3.0f});
    SetBuiltinVector(device, "_SinTime",
                     Vector4f{std::sin(t / 8.0f), std::sin(t / 4.0f), std::sin(t / 2.0f), std::sin(t)});
    SetBuiltinVector(device, "_CosTime",
                     Vector4f{std::cos(t / 8.0f), std::cos(t / 4.0f), std::cos(t / 2.0f), std::cos(t)});
    // Remainders stay below pi: t = 4 gives about 0.858 for x and 1.717 for y.
    SetBuiltinVector(device, "_PiTime",
                     Vector4f{std::fmod(t, kPi), std::fmod(t * 2.0f, kPi), std::fmod(t * 3.0f, kPi),
                              std::fmod(t * 4.0f, kPi)});
    SetBuiltinVector(device, "roved_DeltaTime", Vector4f{dt, 1.0f / dt, smoothDt, 1.0f / smoothDt});

    // Both branches set the same four names, so switching the colour space leaves no constant of
    // the other behind.
    if (GetActiveColorSpace() == kLinearColorSpace)
    {
        SetBuiltinVector(device, "roved_ColorSpaceGrey", Vector4f{0.21404114f, 0.21404114f, 0.21404114f, 0.5f});
        SetBuiltinVector(device, "roved_ColorSpaceDouble", Vector4f{4.594794f, 4.594794f, 4.594794f, 2.0f});
        SetBuiltinVector(device, "roved_ColorSpaceDielectricSpec", Vector4f{0.04f, 0.04f, 0.04f, 0.96f});
        SetBuiltinVector(device, "roved_ColorSpaceLuminance", Vector4f{0.0396819f, 0.4580218f, 0.0060965f, 1.0f});
    }
    else
    {
        // The fourth component is one minus the first, here about 0.779, just as 0.96 goes with
        // 0.04 in the linear branch.
        constexpr float kGammaDielectric = 0.2209163f;
        SetBuiltinVector(device, "roved_ColorSpaceGrey", Vector4f{0.5f, 0.5f, 0.5f, 0.5f});
        SetBuiltinVector(device, "roved_ColorSpaceDouble", Vector4f{2.0f, 2.0f, 2.0f, 2.0f});
        SetBuiltinVector(device, "roved_ColorSpaceDielectricSpec",
                         Vector4f{kGammaDielectric, kGammaDielectric, kGammaDielectric, 1.0f - kGammaDielectric});
        SetBuiltinVector(device, "roved_ColorSpaceLuminance", Vector4f{0.22f, 0.707f, 0.071f, 0.0f});
    }
}

} // namespace Shading
