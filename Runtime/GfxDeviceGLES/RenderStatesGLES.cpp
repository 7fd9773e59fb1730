/*
 * Keeps one shared record per distinct blend, depth, stencil or raster description and sends GL
 * only the differences when a state is applied. The Get functions intern descriptions, so equal
 * ones give the same pointer and the Apply functions can compare pointers first. Those pointers
 * must therefore come from the Get functions, which also lets BlendRecord and DepthRecord reach
 * the converted GL values. The current pointers in DeviceStateGLES mirror what GL was last told;
 * null means unknown and makes the next Apply send its settings in full.
 */
#include "Runtime/GfxDeviceGLES/DeviceStateGLES.h"
#include "Runtime/Graphics/GraphicsCaps.h"

#include <cmath>
#include <cstddef>
#include <cstring>

// ---- Interning ----
namespace renderstates_gles
{
// The key is the description's bytes (padding excluded), so equal descriptions
// meet in one record whatever their padding holds.
template <typename Desc> std::array<uint8_t, 12> KeyOf(const Desc& desc, size_t usedBytes)
{
    // The key has room for 12 bytes. Bytes beyond usedBytes stay zero, so they never tell two keys
    // apart.
    static_assert(sizeof(Desc) <= 12);
    std::array<uint8_t, 12> key{};
    std::memcpy(key.data(), &desc, usedBytes);
    return key;
}

// Looks the description up by its bytes and builds a record only on a miss. The map owns each
// record through a unique_ptr, so the returned pointer stays valid while further descriptions are
// added.
template <typename Record, typename Desc, typename Fill>
const Desc* Intern(std::map<std::array<uint8_t, 12>, std::unique_ptr<Record>>& set, const Desc& desc, size_t usedBytes,
                   Fill fill)
{
    const std::array<uint8_t, 12> key = KeyOf(desc, usedBytes);
    auto found = set.find(key);
    if (found == set.end())
    {
        auto record = std::make_unique<Record>();
        // Set before fill runs, because the fill functions for blend and depth compute their GL
        // values from record.source.
        record->source = desc;
        fill(*record);
        found = set.emplace(key, std::move(record)).first;
    }
    return &found->second->source;
}

// The blend key ends with the first byte of alphaToMask. A member placed behind it would not enter
// the key, and states differing only there would share one record.
constexpr size_t kBlendKeyBytes = offsetof(DeviceBlendState, alphaToMask) + 1;
// These three keys span the whole structure, so their layouts must stay free of padding for equal
// descriptions to meet.
constexpr size_t kStencilKeyBytes = sizeof(DeviceStencilState);
constexpr size_t kRasterKeyBytes = sizeof(DeviceRasterState);
constexpr size_t kDepthKeyBytes = sizeof(DeviceDepthState);
constexpr int32_t kCompareDisabled = 0;

// Factors of one and zero for both colour and alpha let the source through unchanged under an
// additive equation. Only the factors are looked at, not the equations.
bool IsBlendOff(const BlendStateGLES& s)
{
    return s.srcColor == GL_ONE && s.dstColor == GL_ZERO && s.srcAlpha == GL_ONE && s.dstAlpha == GL_ZERO;
}
} // namespace renderstates_gles

const DeviceDepthState* DeviceStateGLES::GetDepthState(bool write, int32_t compareFunction)
{
    DeviceDepthState desc;
    desc.depthWrite = write ? 1 : 0;
    desc.depthFunc = uint8_t(compareFunction);
    return renderstates_gles::Intern(m_DepthStates, desc, renderstates_gles::kDepthKeyBytes,
                                     [](DepthStateRecordGLES& record) {
                                         record.glFunc =
                                             uint16_t(GLTranslationTables::CompareFunction(record.source.depthFunc));
                                     });
}

const DeviceBlendState* DeviceStateGLES::GetBlendState(const DeviceBlendState& desc)
{
    // The conversion result replaces the whole record, including source, so it has to carry the
    // description along: Intern returns a pointer to that member.
    return renderstates_gles::Intern(m_BlendStates, desc, renderstates_gles::kBlendKeyBytes,
                                     [](BlendStateGLES& record) { record = ConvertBlendStateGLES(record.source); });
}

const DeviceStencilState* DeviceStateGLES::GetStencilState(const DeviceStencilState& desc)
{
    return renderstates_gles::Intern(m_StencilStates, desc, renderstates_gles::kStencilKeyBytes,
                                     [](StencilStateRecordGLES&) {});
}

const DeviceRasterState* DeviceStateGLES::GetRasterState(const DeviceRasterState& desc)
{
    return renderstates_gles::Intern(m_RasterStates, desc, renderstates_gles::kRasterKeyBytes,
                                     [](RasterStateRecordGLES&) {});
}

// A null state stands for the current one, and if that is unknown too, for the default
// description. Interned states are shared, so the change is made on a copy and interned anew; an
// unchanged mask gives the base pointer back without a lookup.
const DeviceBlendState* DeviceStateGLES::GetBlendStateWithWriteMask(const DeviceBlendState* state, uint32_t mask)
{
    const DeviceBlendState* base = state ? state : currentBlend;
    if (!base)
        base = GetBlendState(DeviceBlendState());
    if (base->renderTargetWriteMask == mask)
        return base;
    DeviceBlendState desc = *base;
    desc.renderTargetWriteMask = mask;
    return GetBlendState(desc);
}

const DeviceDepthState* DeviceStateGLES::GetDepthStateWithWrite(const DeviceDepthState* state, bool write)
{
    const DeviceDepthState* base = state ? state : currentDepth;
    // This fallback is made by InitSpecialStates, which must have run before this point is
    // reached.
    if (!base)
        base = m_DepthOff;
    if ((base->depthWrite != 0) == write)
        return base;
    return GetDepthState(write, base->depthFunc);
}

const DeviceStencilState* DeviceStateGLES::GetStencilStateWithWriteMask(const DeviceStencilState* state, uint8_t mask)
{
    const DeviceStencilState* base = state ? state : currentStencil;
    if (!base)
        base = GetStencilState(DeviceStencilState());
    if (base->writeMask == mask)
        return base;
    DeviceStencilState desc = *base;
    desc.writeMask = mask;
    return GetStencilState(desc);
}

// Adds to the base state's bias and slope and does not replace them, so feeding a result back in
// accumulates. The sum is cut toward zero: a base bias of 1 plus 1.5 gives 2.5 and is stored as 2.
const DeviceRasterState* DeviceStateGLES::GetRasterStateWithBias(const DeviceRasterState* state, float bias,
                                                                 float slope)
{
    const DeviceRasterState* base = state ? state : currentRaster;
    if (!base)
        base = GetRasterState(DeviceRasterState());
    DeviceRasterState desc = *base;
    desc.depthBias = int32_t(std::trunc(float(base->depthBias) + bias));
    desc.slopeScaledDepthBias = base->slopeScaledDepthBias + slope;
    // A fraction that truncation removes can leave the description as it was, for example bias 2
    // plus 0.5 with slope 0; the base pointer then still holds.
    if (desc == *base)
        return base;
    return GetRasterState(desc);
}

void DeviceStateGLES::InitSpecialStates()
{
    m_DepthOff = GetDepthState(false, renderstates_gles::kCompareDisabled);
    DeviceBlendState noColor;
    noColor.renderTargetWriteMask = 0;
    m_NoColorWrite = GetBlendState(noColor);
    ForgetCurrentStates();
}

// Drops only the knowledge of what GL currently holds; the interned records and the pointers to
// them stay valid. Needed whenever GL state may no longer match the current pointers.
void DeviceStateGLES::ForgetCurrentStates()
{
    currentBlend = nullptr;
    currentDepth = nullptr;
    currentStencil = nullptr;
    stencilReference = -1;
    currentRaster = nullptr;
}

// ---- Applying ----
void ApplyBlendStateGLES(GLApiTable& gl, DeviceStateGLES& state, const DeviceBlendState* newBlend)
{
    const DeviceBlendState* oldBlend = state.currentBlend;
    if (newBlend == oldBlend)
        return;
    state.currentBlend = newBlend;
    const BlendStateGLES& next = DeviceStateGLES::BlendRecord(newBlend);
    const uint32_t mask = newBlend->renderTargetWriteMask;
    // Mask bit 3 is red, bit 2 green, bit 1 blue and bit 0 alpha, so a mask of 8 writes red alone
    // and 15 writes all four.
    if (!oldBlend || oldBlend->renderTargetWriteMask != mask)
        gl.glColorMask((mask >> 3) & 1, (mask >> 2) & 1, (mask >> 1) & 1, mask & 1);

    // An unknown old state counts as off here, which makes the branch for active blending send
    // everything. The disable branch tests oldBlend separately, so that it also acts on an unknown
    // state.
    const bool oldOff = !oldBlend || renderstates_gles::IsBlendOff(DeviceStateGLES::BlendRecord(oldBlend));
    if (renderstates_gles::IsBlendOff(next))
    {
        if (!oldBlend || !oldOff)
            gl.Disable(kCapBlend);
    }
    else
    {
        // Factors and equations are not sent while blending is off, so GL may still hold those of
        // some earlier state. Coming from off, nothing is compared and both are sent again.
        const BlendStateGLES* previous = oldOff ? nullptr : &DeviceStateGLES::BlendRecord(oldBlend);
        if (!previous)
            gl.Enable(kCapBlend);
        if (!previous || previous->srcColor != next.srcColor || previous->dstColor != next.dstColor ||
            previous->srcAlpha != next.srcAlpha || previous->dstAlpha != next.dstAlpha)
            gl.glBlendFuncSeparate(next.srcColor, next.dstColor, next.srcAlpha, next.dstAlpha);
        if (!previous || previous->colorOp != next.colorOp || previous->alphaOp != next.alphaOp)
        {
            enum
            {
                kSeparate,
                kSingle,
                kNone
            } mode = kSeparate;
            const GraphicsCaps& caps = gl.FullCaps();
            // Equations of this class go through the single-equation call, as GL's advanced
            // equations are not accepted by the separate one; alphaOp is then unused.
            if (next.featureClass & 2)
                mode = caps.hasBlendAdvanced ? kSingle : kNone;
            // Comes second so that it overrides the choice above: featureClass 3 without min/max
            // support gives kNone even where advanced blending exists. With kNone no call is made
            // and GL keeps its equation.
            if (!caps.hasBlendMinMax && (next.featureClass & 1))
                mode = kNone;
            if (mode == kSingle)
                gl.glBlendEquation(next.colorOp);
            else if (mode == kSeparate)
                gl.glBlendEquationSeparate(next.colorOp, next.alphaOp);
        }
    }
    if (newBlend->alphaToMask)
        gl.Enable(kCapSampleAlphaToCoverage);
    else
        gl.Disable(kCapSampleAlphaToCoverage);
}

void ApplyDepthStateGLES(GLApiTable& gl, DeviceStateGLES& state, const DeviceDepthState* newDepth)
{
    const DeviceDepthState* oldDepth = state.currentDepth;
    if (newDepth == oldDepth)
        return;
    state.currentDepth = newDepth;
    // -1 lies outside the stored range, so an unknown state differs from every function, including
    // the disabled one at 0.
    const int32_t oldFunc = oldDepth ? oldDepth->depthFunc : -1;
    if (oldFunc != newDepth->depthFunc)
    {
        if (newDepth->depthFunc == renderstates_gles::kCompareDisabled)
            gl.Disable(kCapDepthTest);
        else
        {
            // True for both unknown (-1) and disabled (0). Going from 0 to 4 enables the test and
            // sets the function; going from 4 to 3 only sets the function.
            if (oldFunc <= renderstates_gles::kCompareDisabled)
                gl.Enable(kCapDepthTest);
            gl.glDepthFunc(DeviceStateGLES::DepthRecord(newDepth).glFunc);
        }
    }
    // Compared apart from the function, because depth writing can change while the comparison
    // stays the same.
    if (!oldDepth || oldDepth->depthWrite != newDepth->depthWrite)
        gl.glDepthMask(newDepth->depthWrite ? GL_TRUE : GL_FALSE);
}

void ApplyRasterStateGLES(GLApiTable& gl, DeviceStateGLES& state, const DeviceRasterState* newRaster)
{
    const DeviceRasterState* oldRaster = state.currentRaster;
    if (newRaster == oldRaster)
        return;
    state.currentRaster = newRaster;
    if (!oldRaster || oldRaster->cullMode != newRaster->cullMode)
        gl.SetCullMode(newRaster->cullMode);
    // Compared as floats, the form in which GL receives them. Biases of 16777216 and 16777217
    // become the same float and cause no call.
    const float bias = float(newRaster->depthBias);
    const float slope = newRaster->slopeScaledDepthBias;
    if (!oldRaster || float(oldRaster->depthBias) != bias || oldRaster->slopeScaledDepthBias != slope)
    {
        // glPolygonOffset takes the slope factor first and the constant bias second. The offset is
        // enabled if either is nonzero, so bias 0 with slope 1 still counts.
        gl.glPolygonOffset(slope, bias);
        if (bias != 0.0f || slope != 0.0f)
            gl.Enable(kCapPolygonOffsetFill);
        else
            gl.Disable(kCapPolygonOffsetFill);
    }
}
