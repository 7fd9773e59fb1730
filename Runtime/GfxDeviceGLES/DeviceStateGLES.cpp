/*
 * Drops repeated texture, viewport and scissor calls by comparing each request with the values
 * remembered from the last one. This works only while the remembered values match GL, so code that
 * changes the same bindings elsewhere has to call the matching reset or forget method, or a needed
 * call is skipped. ResetToDefaults clears that memory and GL's state together.
 */
#include "Runtime/GfxDeviceGLES/DeviceStateGLES.h"

#include "Runtime/Graphics/GraphicsCaps.h"

DeviceStateGLES::~DeviceStateGLES()
{
    for (uint32_t& sampler : m_InlineSamplers)
        if (sampler != 0)
            m_GL.DeleteSampler(sampler);
}

void DeviceStateGLES::SetTexture(uint32_t texture, int32_t targetIndex, uint32_t unit, int32_t inlineSamplerKind)
{
    if (unit != m_ActiveUnit)
    {
        m_GL.SetActiveTextureUnit(unit);
        m_ActiveUnit = unit;
    }
    UnitRecord& record = m_Units[unit];
    if (inlineSamplerKind != record.samplerKind && m_GL.FullCaps().hasComputeShaders)
    {
        // Kinds outside 0-3 keep sampler 0, and binding 0 makes GL use the texture's own sampling
        // parameters again.
        uint32_t sampler = 0;
        if (inlineSamplerKind >= 0 && inlineSamplerKind < 4)
        {
            uint32_t& shared = m_InlineSamplers[inlineSamplerKind];
            if (shared == 0)
            {
                // Kind 3, for example, is both bilinear and repeat, which gives CreateSampler(1,
                // 0, 0).
                const bool bilinear = inlineSamplerKind == 1 || inlineSamplerKind == 3;
                const bool repeat = inlineSamplerKind >= 2;
                shared = m_GL.CreateSampler(bilinear ? 1 : 0, repeat ? 0 : 1, 0);
            }
            sampler = shared;
        }
        m_GL.BindSampler(unit, sampler);
        record.samplerKind = inlineSamplerKind;
    }
    // The count is one past the highest unit bound since the reset: unit 5 makes it 6. A unit at
    // or past the count binds without comparing.
    if (unit >= m_BoundUnits)
        m_BoundUnits = unit + 1;
    else if (record.texture == texture)
        return;
    m_GL.BindTexture(texture, targetIndex);
    record.texture = texture;
    record.target = targetIndex;
}

void DeviceStateGLES::SetActiveProgram(uint32_t program, bool usesTessellation, int32_t patchVertices)
{
    if (program != m_GL.GetCurrentProgram())
        m_GL.UseProgram(program, usesTessellation);
    if (usesTessellation && m_GL.Caps().hasTessellationShaders)
        m_GL.SetPatchVertices(patchVertices);
    // Raised even when the program was already current and UseProgram was skipped.
    DirtyFlags() |= 7;
}

void DeviceStateGLES::ResetToDefaults()
{
    for (UnitRecord& record : m_Units)
        record = UnitRecord();
    m_BoundUnits = 0;
    m_ActiveUnit = kInvalidGLName;
    rectanglesKnown = false;
    scissorEnabled = false;
    ForgetCurrentStates();
    m_GL.ResetState();
}

// ---- Viewport and scissor ----
void DeviceStateGLES::SetViewport(const RectInt& rect)
{
    if (rectanglesKnown && rect == viewport)
        return;
    viewport = rect;
    m_GL.glViewport(rect.x, rect.y, rect.width, rect.height);
    // One flag covers both rectangles, so whichever is set first after a reset sends the other
    // too; otherwise the flag would vouch for a scissor GL never got.
    if (!rectanglesKnown)
    {
        rectanglesKnown = true;
        m_GL.glScissor(scissor.x, scissor.y, scissor.width, scissor.height);
    }
}

void DeviceStateGLES::SetScissor(const RectInt& rect)
{
    if (!scissorEnabled)
    {
        m_GL.Enable(kCapScissorTest);
        scissorEnabled = true;
    }
    SetScissorRect(rect);
}

void DeviceStateGLES::SetScissorRect(const RectInt& rect)
{
    if (rectanglesKnown && rect == scissor)
        return;
    scissor = rect;
    if (!rectanglesKnown)
    {
        rectanglesKnown = true;
        m_GL.glViewport(viewport.x, viewport.y, viewport.width, viewport.height);
    }
    m_GL.glScissor(rect.x, rect.y, rect.width, rect.height);
}

void DeviceStateGLES::DisableScissor()
{
    if (!scissorEnabled)
        return;
    // The rectangle stays remembered, so turning the test on again with the same one sends no
    // glScissor.
    m_GL.Disable(kCapScissorTest);
    scissorEnabled = false;
}
