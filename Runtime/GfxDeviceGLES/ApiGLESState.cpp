/*
 * Drives GL through a shadow copy of its state, so that calls which would change nothing are
 * skipped. ResetState brings the context and the shadow to a known start; it runs with
 * m_CacheValid false, which pushes the setters it uses through to GL, and raises the flag last.
 * From then on the setters trust the shadow, so GL state changed behind their back calls for
 * another reset. Deleting a buffer or framebuffer also removes its name from the binding shadows,
 * because GL may reuse that name. Draws take their primitive mode from the cached tessellation
 * flag.
 */
#include "Runtime/GfxDeviceGLES/ApiGLES.h"

#include "Runtime/Core/Threads/ThreadUtility.h"
#include "Runtime/GfxDeviceGLES/ContextTableGLES.h"
#include "Runtime/GfxDeviceGLES/TranslationTablesGLES.h"
#include "Runtime/Graphics/GraphicsCaps.h"

#include <algorithm>

// ---- Reset ----
int32_t GLApiTable::TextureUnitCount() const
{
    // At least one unit is assumed even if the caps report 0, and the upper bound keeps unit loops
    // within kMaxTextureUnits.
    return std::clamp(FullCaps().maxTextureUnits, 1, kMaxTextureUnits);
}

void GLApiTable::ResetState()
{
    const GraphicsCaps& caps = FullCaps();
    const GraphicsCapsGLES& gles = caps.gles;

    // GL state belongs to the context current on the calling thread, so the right context must be
    // current before this runs. Both are recorded here.
    m_NativeContext = GetCurrentEAGLContext();
    m_Thread = uint64_t(CurrentThreadID());
    // The capability bits are cleared while the cache is invalid. With a valid cache, the Disable
    // calls below would see zero bits and skip GL, leaving whatever the context had enabled.
    m_CacheValid = false;
    m_EnabledCaps = 0;

    for (int32_t capability :
         {kCapDepthTest, kCapBlend, kCapSampleAlphaToCoverage, kCapStencilTest, kCapPolygonOffsetFill, kCapScissorTest})
        Disable(capability);
    // Capabilities that a context doesn't know raise GL_INVALID_ENUM, hence the guards here and
    // below.
    if (gles.hasSRGBWriteControl)
        Disable(kCapFramebufferSRGB);
    Enable(kCapDither);
    if (IsDesktopLevel(m_Level) && caps.hasMultisampledRenderBuffers)
        Enable(kCapMultisample);
    // Desktop GL has a switch for filtering across cube faces; ES 3 does it without one.
    if (IsDesktopLevel(m_Level))
        Enable(kCapTextureCubeMapSeamless);

    // The depth test was disabled above, so GL_NEVER rejects nothing yet. Whoever enables the test
    // must also set a depth function, or no fragment will pass.
    glDepthFunc(GL_NEVER);
    glDepthMask(GL_FALSE);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    // Source times one plus destination times zero: the source simply replaces the destination,
    // even if blending is enabled before new factors are set.
    glBlendFuncSeparate(GL_ONE, GL_ZERO, GL_ONE, GL_ZERO);
    glBlendEquationSeparate(GL_FUNC_ADD, GL_FUNC_ADD);
    for (GLenum face : {GL_FRONT, GL_BACK})
    {
        glStencilFuncSeparate(face, GL_ALWAYS, 0, 0xFF);
        glStencilOpSeparate(face, GL_KEEP, GL_KEEP, GL_KEEP);
    }
    glStencilMask(0xFF);
    // SetStencilState ignores null and compares pointers, so a null here guarantees that the next
    // state is sent to GL.
    m_StencilState = nullptr;
    m_StencilReference = 0;

    // Mode 2 culls back faces. With clockwise winding as front, counter-clockwise triangles are
    // the ones dropped.
    SetCullMode(2);
    glFrontFace(GL_CW);
    if (IsDesktopLevel(m_Level))
        SetWireframe(false);

    const int32_t units = TextureUnitCount();
    // All entries are made unknown, including those beyond the units bound below.
    for (uint32_t& sampler : m_UnitSamplers)
        sampler = kInvalidGLName;
    if (gles.hasSamplerObjects)
        for (int32_t unit = 0; unit < units; ++unit)
            BindSampler(uint32_t(unit), 0);

    // The entries stay unknown although zero is bound to GL below. The first cached bind of each
    // target therefore reaches GL, even when it binds 0.
    for (int i = 0; i < 10; ++i)
        m_Buffers[i] = kInvalidGLName;
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    if (gles.hasQueryBufferObject)
        glBindBuffer(GL_QUERY_BUFFER, 0);
    if (gles.hasIndirectParameters)
        glBindBuffer(GL_PARAMETER_BUFFER_ARB, 0);
    if (gles.hasDrawIndirect)
        glBindBuffer(GL_DRAW_INDIRECT_BUFFER, 0);
    if (gles.hasCopyBuffer)
    {
        glBindBuffer(GL_COPY_READ_BUFFER, 0);
        glBindBuffer(GL_COPY_WRITE_BUFFER, 0);
    }
    // The caps of 64, 4, 24 and 8 in these loops are the lengths DeleteBuffer scans, so they must
    // change together. A device reporting 84 uniform bindings gets only 0 to 63 reset.
    if (gles.hasUniformBuffers)
        for (int32_t i = 0; i < std::min(gles.maxUniformBufferBindings, 64); ++i)
        {
            m_UniformBuffers[i] = kInvalidGLName;
            glBindBufferBase(GL_UNIFORM_BUFFER, GLuint(i), 0);
        }
    if (caps.hasTransformFeedback)
        for (int32_t i = 0; i < std::min(gles.maxTransformFeedbackBuffers, 4); ++i)
        {
            m_TransformFeedbackBuffers[i] = kInvalidGLName;
            glBindBufferBase(GL_TRANSFORM_FEEDBACK_BUFFER, GLuint(i), 0);
        }
    if (caps.hasComputeShaders)
    {
        for (int32_t i = 0; i < std::min(gles.maxShaderStorageBufferBindings, 24); ++i)
        {
            m_ShaderStorageBuffers[i] = kInvalidGLName;
            glBindBufferBase(GL_SHADER_STORAGE_BUFFER, GLuint(i), 0);
        }
        for (int32_t i = 0; i < std::min(gles.maxAtomicCounterBufferBindings, 8); ++i)
        {
            m_AtomicCounterBuffers[i] = kInvalidGLName;
            glBindBufferBase(GL_ATOMIC_COUNTER_BUFFER, GLuint(i), 0);
        }
        glBindBuffer(GL_DISPATCH_INDIRECT_BUFFER, 0);
    }

    m_PatchVertices = int32_t(kInvalidGLName);
    m_Program = 0;
    m_ProgramUsesTessellation = false;
    glUseProgram(0);

    // The loop runs downwards so that unit 0 is the active one at the end: with four units it
    // visits 3, 2, 1, 0.
    m_ActiveUnit = kInvalidGLName;
    for (int32_t unit = units - 1; unit >= 0; --unit)
    {
        m_UnitTextures[unit] = 0;
        SetActiveTextureUnit(uint32_t(unit));
        glBindTexture(GL_TEXTURE_2D, 0);
        m_UnitTargets[unit] = kTextureTarget2D;
    }

    // ES 2 has no GL_UNPACK_ROW_LENGTH in its core, so the call is limited to levels that do.
    if (IsDesktopLevel(m_Level) || IsES3OrLater(m_Level))
        glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    // Alignment 1 means rows have no padding: three RGB pixels of 8 bits per channel take 9 bytes,
    // where GL's default of 4 would expect 12.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);

    m_Framebuffers[0] = m_Framebuffers[1] = kInvalidGLName;
    BindFramebuffer(0, m_ContextTable ? m_ContextTable->GetCurrentDefaultFramebuffer() : 0);
    BindFramebuffer(1, 0);

    // Without a device's records (the display surfaces alone) the table keeps
    // one vertex-array object of its own.
    if (m_ContextTable)
        m_DefaultVertexArray = m_ContextTable->GetCurrentVertexArray();
    else if (ContextTableGLES::RequiresVertexArray(*this) && !IsVertexArray(m_DefaultVertexArray))
        m_DefaultVertexArray = CreateVertexArray();
    // This must come before the attribute arrays are disabled, as their enable flags live in the
    // bound vertex-array object. The element-array binding does too; its shadow is still unknown,
    // so the next bind of an index buffer reaches GL for this object.
    if (ContextTableGLES::RequiresVertexArray(*this))
    {
        m_VertexArray = kInvalidGLName;
        BindVertexArray(m_DefaultVertexArray);
    }

    const int32_t attributes = std::min(gles.maxVertexAttributes, kMaxVertexAttributes);
    for (int32_t i = 0; i < attributes; ++i)
        glDisableVertexAttribArray(GLuint(i));
    m_EnabledAttributes = 0;
    for (VertexAttributeSlot& slot : m_Attributes)
        slot = VertexAttributeSlot();

    // Raised last: any setter called above would have skipped its GL call had the shadow been
    // trusted earlier.
    m_CacheValid = true;
}

// ---- Capabilities and fixed-function state ----
void GLApiTable::Enable(int32_t capability)
{
    // The capability number is a bit position, so it must be below 64: capability 3 gives mask 8.
    // The one is widened first because shifting a 32-bit value by 32 or more is undefined.
    const uint64_t bit = uint64_t(1) << capability;
    if (m_CacheValid && (m_EnabledCaps & bit))
        return;
    m_EnabledCaps |= bit;
    glEnable(GLTranslationTables::Capability(capability));
}

void GLApiTable::Disable(int32_t capability)
{
    const uint64_t bit = uint64_t(1) << capability;
    if (m_CacheValid && !(m_EnabledCaps & bit))
        return;
    m_EnabledCaps &= ~bit;
    glDisable(GLTranslationTables::Capability(capability));
}

void GLApiTable::SetCullMode(int32_t mode)
{
    if (m_CacheValid && m_CullMode == mode)
        return;
    m_CullMode = mode;
    // Mode 0 turns culling off, 1 culls front faces and 2 back faces. The switch goes through
    // Enable and Disable so that the capability bits stay correct.
    if (mode == 0)
        Disable(kCapCullFace);
    else if (mode == 1 || mode == 2)
    {
        glCullFace(mode == 1 ? GL_FRONT : GL_BACK);
        Enable(kCapCullFace);
    }
}

void GLApiTable::SetWireframe(bool wireframe)
{
    if (!IsDesktopLevel(m_Level) || !glPolygonMode)
        return;
    if (m_CacheValid && m_Wireframe == wireframe)
        return;
    m_Wireframe = wireframe;
    if (wireframe)
    {
        // GL has separate depth-offset switches for filled and line polygons. Without this one, a
        // depth offset would stop applying once triangles are drawn as lines.
        Enable(kCapPolygonOffsetLine);
        glPolygonMode(GL_FRONT_AND_BACK, GL_POLYGON_MODE_LINE);
    }
    else
    {
        Disable(kCapPolygonOffsetLine);
        glPolygonMode(GL_FRONT_AND_BACK, GL_POLYGON_MODE_FILL);
    }
}

void GLApiTable::SetStencilState(const DeviceStencilState* state, int32_t reference)
{
    // States are compared by address, not by content. A state must therefore not be edited in
    // place while it is current, nor another one be placed at its address, or the change would go
    // unnoticed. m_CacheValid isn't needed here, since the reset nulls the pointer.
    if (!state || (m_StencilState == state && m_StencilReference == reference))
        return;
    m_StencilState = state;
    m_StencilReference = reference;
    if (state->enabled)
        Enable(kCapStencilTest);
    else
        Disable(kCapStencilTest);
    // Functions, operations and masks are sent even when the test is disabled, so GL always
    // matches the recorded state. Both faces share the reference and the masks.
    const StencilStateGLES gl = ConvertStencilStateGLES(*state);
    glStencilFuncSeparate(GL_FRONT, gl.frontFunc, reference, state->readMask);
    glStencilOpSeparate(GL_FRONT, gl.frontFail, gl.frontDepthFail, gl.frontPass);
    glStencilFuncSeparate(GL_BACK, gl.backFunc, reference, state->readMask);
    glStencilOpSeparate(GL_BACK, gl.backFail, gl.backDepthFail, gl.backPass);
    glStencilMask(state->writeMask);
}

void GLApiTable::SetPatchVertices(int32_t count)
{
    if (m_CacheValid && m_PatchVertices == count)
        return;
    m_PatchVertices = count;
    // The entry point may be null where tessellation isn't available; the count is recorded all
    // the same.
    if (glPatchParameteri)
        glPatchParameteri(GL_PATCH_VERTICES, count);
}

// ---- Framebuffers ----
uint32_t GLApiTable::CreateFramebuffer()
{
    GLuint name = 0;
    glGenFramebuffers(1, &name);
    return name;
}

void GLApiTable::BindFramebuffer(int index, uint32_t name)
{
    // Compared even while the cache is invalid: the reset writes unknown values first.
    if (m_Framebuffers[index] == name)
        return;
    const GLenum target = Translation().FramebufferTarget(index);
    glBindFramebuffer(target, name);
    // GL_FRAMEBUFFER binds for drawing and reading at once, so both entries must change. Updating
    // only one would leave the other naming a framebuffer that is no longer bound.
    if (target == GL_FRAMEBUFFER)
        m_Framebuffers[0] = m_Framebuffers[1] = name;
    else
        m_Framebuffers[index] = name;
}

void GLApiTable::DeleteFramebuffer(uint32_t& name, uint32_t& replacement)
{
    if (name == 0 || name == kInvalidGLName)
        return;
    // replacement is a reference: if it names the framebuffer being deleted, the caller's variable
    // becomes 0 as well.
    if (replacement == name)
        replacement = 0;
    // Rebinding before the deletion keeps the dead name out of the shadow. Otherwise a new
    // framebuffer given the same name would look already bound.
    if (m_Framebuffers[0] == name)
        BindFramebuffer(0, replacement);
    if (m_Framebuffers[1] == name)
        BindFramebuffer(1, replacement);
    glDeleteFramebuffers(1, &name);
    name = kInvalidGLName;
}

void GLApiTable::DrawBuffers(int32_t count, const uint32_t* buffers)
{
    // ES has no glDrawBuffer, so it takes the array form even for one buffer. The desktop path
    // reads buffers[0] whatever the count, so the array needs at least one element.
    if (count > 1 || !IsDesktopLevel(m_Level))
        glDrawBuffers(count, buffers);
    else
        glDrawBuffer(buffers[0]);
}

// Copies a rectangle between framebuffers, scaling and resolving samples as needed, then restores
// both bindings. Index 0 is the draw side and index 1 the read side. temporary is used only for a
// scaled multisampled source without the scaled-resolve extension.
void GLApiTable::BlitFramebuffer(uint32_t source, int32_t readBufferIndex, uint32_t destination, uint32_t temporary,
                                 int32_t sourceX, int32_t sourceY, int32_t sourceWidth, int32_t sourceHeight,
                                 int32_t destinationX, int32_t destinationY, int32_t destinationWidth,
                                 int32_t destinationHeight, int32_t maskIndex)
{
    const GraphicsCapsGLES& gles = Caps();
    const bool scaled = sourceWidth != destinationWidth || sourceHeight != destinationHeight;
    const uint32_t savedDraw = m_Framebuffers[0];
    const uint32_t savedRead = m_Framebuffers[1];
    // GL_SAMPLE_BUFFERS describes the draw framebuffer, so the source is bound there for a moment
    // just to ask.
    BindFramebuffer(0, source);
    const bool multisampled = GetInteger(GL_SAMPLE_BUFFERS) != 0;
    // Equal sizes need no interpolation. For example, 100x50 to 200x100 is scaled and uses
    // GL_LINEAR when the source has a single sample.
    const GLenum filter = !scaled ? GL_NEAREST
                          : multisampled && gles.hasMultisampleBlitScaled ? GL_SCALED_RESOLVE_NICEST_EXT
                                                                          : GL_LINEAR;
    const GLbitfield mask = GLTranslationTables::BlitMask(maskIndex);
    // Index 1 means the read buffer is left as it is.
    const bool setsReadBuffer = readBufferIndex != 1;
    // The read buffer is part of the framebuffer it was set on. This value belongs to the one
    // bound for reading before the source, so it is fetched before that bind and written back only
    // after the old binding returns.
    const GLint savedReadBuffer = setsReadBuffer ? GetInteger(GL_READ_BUFFER) : 0;
    BindFramebuffer(1, source);
    // The default framebuffer has no colour attachments, so its back buffer is named instead.
    if (setsReadBuffer)
        glReadBuffer(source == 0 ? GL_BACK : GLTranslationTables::DrawBuffer(readBufferIndex));
    const int32_t sourceRight = sourceX + sourceWidth, sourceTop = sourceY + sourceHeight;
    if (scaled && multisampled && !gles.hasMultisampleBlitScaled)
    {
        // Resolved at its own size first, then scaled from the resolved copy.
        BindFramebuffer(0, temporary);
        // GL requires equal rectangles when resolving samples, so the copy keeps the source
        // position. A 100x50 source at (10, 20) lands at (10, 20) to (110, 70), and temporary must
        // be at least that large.
        glBlitFramebuffer(sourceX, sourceY, sourceRight, sourceTop, sourceX, sourceY, sourceRight, sourceTop, mask,
                          GL_NEAREST);
        BindFramebuffer(1, temporary);
        BindFramebuffer(0, destination);
        glBlitFramebuffer(sourceX, sourceY, sourceRight, sourceTop, destinationX, destinationY,
                          destinationX + destinationWidth, destinationY + destinationHeight, mask, GL_LINEAR);
    }
    else
    {
        BindFramebuffer(0, destination);
        glBlitFramebuffer(sourceX, sourceY, sourceRight, sourceTop, destinationX, destinationY,
                          destinationX + destinationWidth, destinationY + destinationHeight, mask, filter);
    }
    BindFramebuffer(1, savedRead);
    if (setsReadBuffer)
        glReadBuffer(GLenum(savedReadBuffer));
    BindFramebuffer(0, savedDraw);
}

void GLApiTable::BlitFramebufferSameSize(uint32_t source, int32_t readBufferIndex, uint32_t destination,
                                         int32_t width, int32_t height, int32_t maskIndex)
{
    if (!Caps().hasFramebufferBlit)
        return;
    // The temporary framebuffer can be 0, since equal sizes never reach the two-step path.
    BlitFramebuffer(source, readBufferIndex, destination, 0, 0, 0, width, height, 0, 0, width, height, maskIndex);
}

// ---- Buffers ----
uint32_t GLApiTable::BindBuffer(uint32_t name, int32_t targetIndex)
{
    const GraphicsCapsGLES& gles = Caps();
    // Data uploads go through one target, so that they never disturb the
    // bindings draws rely on; Mali drivers want the real target instead.
    if (!gles.isMali)
        targetIndex = gles.hasCopyBuffer ? kBufferTargetCopyWrite : kBufferTargetArray;
    // targetIndex now names the target really used, so the shadow entry and the GL binding stay
    // paired. Callers must issue their command on the returned target, not on the one they asked
    // for.
    const GLenum target = Translation().BufferTarget(targetIndex);
    if (m_CacheValid && m_Buffers[targetIndex] == name)
        return target;
    m_Buffers[targetIndex] = name;
    glBindBuffer(target, name);
    return target;
}

void GLApiTable::BindElementArrayBuffer(uint32_t name)
{
    if (m_CacheValid && m_Buffers[kBufferTargetElementArray] == name)
        return;
    m_Buffers[kBufferTargetElementArray] = name;
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, name);
    // Raised only when the binding really changes; DeleteBuffer raises the same bits when it drops
    // this binding.
    m_DeviceDirtyFlags |= 7;
}

void GLApiTable::BindDrawIndirectBuffer(uint32_t name)
{
    if (m_CacheValid && m_Buffers[kBufferTargetDrawIndirect] == name)
        return;
    m_Buffers[kBufferTargetDrawIndirect] = name;
    glBindBuffer(GL_DRAW_INDIRECT_BUFFER, name);
}

void GLApiTable::BindDispatchIndirectBuffer(uint32_t name)
{
    if (m_CacheValid && m_Buffers[kBufferTargetDispatchIndirect] == name)
        return;
    m_Buffers[kBufferTargetDispatchIndirect] = name;
    glBindBuffer(GL_DISPATCH_INDIRECT_BUFFER, name);
}

namespace
{
// Shared by the four indexed buffer kinds. binding indexes the shadow directly, so it must be
// below that array's length: 64 for uniform, 4 for transform feedback, 24 for shader storage and 8
// for atomic counters.
void BindIndexed(GLApiTable& gl, bool cacheValid, uint32_t* shadow, GLenum target, int32_t binding, uint32_t name)
{
    if (cacheValid && shadow[binding] == name)
        return;
    shadow[binding] = name;
    gl.glBindBufferBase(target, GLuint(binding), name);
}
} // namespace

void GLApiTable::BindUniformBufferBase(int32_t binding, uint32_t name)
{
    BindIndexed(*this, m_CacheValid, m_UniformBuffers, GL_UNIFORM_BUFFER, binding, name);
}

void GLApiTable::BindTransformFeedbackBufferBase(int32_t binding, uint32_t name)
{
    BindIndexed(*this, m_CacheValid, m_TransformFeedbackBuffers, GL_TRANSFORM_FEEDBACK_BUFFER, binding, name);
}

void GLApiTable::BindShaderStorageBufferBase(int32_t binding, uint32_t name)
{
    BindIndexed(*this, m_CacheValid, m_ShaderStorageBuffers, GL_SHADER_STORAGE_BUFFER, binding, name);
}

void GLApiTable::BindAtomicCounterBufferBase(int32_t binding, uint32_t name)
{
    BindIndexed(*this, m_CacheValid, m_AtomicCounterBuffers, GL_ATOMIC_COUNTER_BUFFER, binding, name);
}

void GLApiTable::DeleteBuffer(uint32_t& name)
{
    if (name == 0 || name == kInvalidGLName)
        return;
    const GraphicsCaps& caps = FullCaps();
    const GraphicsCapsGLES& gles = caps.gles;
    // Deleting a buffer makes GL drop it from the current context's bindings, but the shadow would
    // keep the name. A later buffer given that name would then be taken as already bound, and its
    // bind would be skipped.
    auto unbind = [&](int32_t index, GLenum target)
    {
        if (m_Buffers[index] == name)
        {
            m_Buffers[index] = 0;
            glBindBuffer(target, 0);
        }
    };
    unbind(kBufferTargetArray, GL_ARRAY_BUFFER);
    // Handled apart from the others because losing the index buffer must also raise the dirty
    // flags.
    if (m_Buffers[kBufferTargetElementArray] == name)
    {
        unbind(kBufferTargetElementArray, GL_ELEMENT_ARRAY_BUFFER);
        m_DeviceDirtyFlags |= 7;
    }
    if (gles.hasQueryBufferObject)
        unbind(kBufferTargetQuery, GL_QUERY_BUFFER);
    if (gles.hasIndirectParameters)
        unbind(kBufferTargetParameter, GL_PARAMETER_BUFFER_ARB);
    if (gles.hasCopyBuffer)
    {
        unbind(kBufferTargetCopyRead, GL_COPY_READ_BUFFER);
        unbind(kBufferTargetCopyWrite, GL_COPY_WRITE_BUFFER);
    }
    if (caps.hasComputeShaders)
        unbind(kBufferTargetDispatchIndirect, GL_DISPATCH_INDIRECT_BUFFER);
    if (gles.hasDrawIndirect)
        unbind(kBufferTargetDrawIndirect, GL_DRAW_INDIRECT_BUFFER);
    auto unbindIndexed = [&](uint32_t* shadow, int count, GLenum target)
    {
        // The scan does not stop at the first match, as one buffer can sit in several slots: a
        // buffer in uniform slots 2 and 5 is cleared from both.
        for (int i = 0; i < count; ++i)
            if (shadow[i] == name)
            {
                shadow[i] = 0;
                glBindBufferBase(target, GLuint(i), 0);
            }
    };
    unbindIndexed(m_UniformBuffers, 64, GL_UNIFORM_BUFFER);
    unbindIndexed(m_TransformFeedbackBuffers, 4, GL_TRANSFORM_FEEDBACK_BUFFER);
    unbindIndexed(m_ShaderStorageBuffers, 24, GL_SHADER_STORAGE_BUFFER);
    unbindIndexed(m_AtomicCounterBuffers, 8, GL_ATOMIC_COUNTER_BUFFER);
    glDeleteBuffers(1, &name);
    name = kInvalidGLName;
}

// ---- Vertex input ----
uint32_t GLApiTable::CreateVertexArray()
{
    GLuint name = 0;
    glGenVertexArrays(1, &name);
    return name;
}

void GLApiTable::BindVertexArray(uint32_t name)
{
    if (m_CacheValid && m_VertexArray == name)
        return;
    m_VertexArray = name;
    glBindVertexArray(name);
}

bool GLApiTable::IsVertexArray(uint32_t name)
{
    // Also false for a name that was generated but never bound, as GL creates the object on its
    // first bind. ResetState relies on this to create its own vertex array when the stored name
    // isn't one in the current context.
    return glIsVertexArray && glIsVertexArray(name);
}

namespace
{
// Packs the layout into one byte for comparison only: kind in bits 0 and 1, component count in
// bits 2 and 3, format from bit 4 up. Kind 1 with 3 components and format 2 gives 1 | 8 | 48 = 57.
// Both table indices must lie in 0 to 4.
uint8_t VertexLayoutKey(int32_t kind, int32_t componentCount, int32_t vertexFormat)
{
    static const uint8_t kCountBits[5] = {3, 0, 4, 8, 12};
    static const uint8_t kFormatBits[5] = {0, 16, 48, 32, 64};
    return uint8_t((kind & 3) | kCountBits[componentCount] | kFormatBits[vertexFormat]);
}
} // namespace

void GLApiTable::EnableVertexAttribute(uint32_t attribute, uint32_t buffer, int32_t kind, int32_t componentCount,
                                       int32_t vertexFormat, uint32_t stride, uint64_t offset)
{
    // One bit per attribute in a 32-bit mask, so attribute must be below 32.
    const uint32_t bit = 1u << attribute;
    if (!(m_CacheValid && (m_EnabledAttributes & bit)))
    {
        glEnableVertexAttribArray(attribute);
        m_EnabledAttributes |= bit;
    }
    // A count outside 0 to 4 becomes 0, which keeps the lookup in VertexLayoutKey inside its
    // table.
    const int32_t count = componentCount >= 0 && componentCount <= 4 ? componentCount : 0;
    const VertexAttributeSlot slot{offset, stride, buffer, VertexLayoutKey(kind, count, vertexFormat)};
    // The enable flag is tracked apart from the layout. GL keeps the pointer of a disabled
    // attribute, so enabling it again with the same layout needs no new pointer call.
    if (m_CacheValid && m_Attributes[attribute] == slot)
        return;
    m_Attributes[attribute] = slot;
    // The pointer call below captures whichever buffer is on GL_ARRAY_BUFFER, so this bind must
    // come first. It can't go through BindBuffer, which may choose the copy-write target.
    if (!(m_CacheValid && m_Buffers[kBufferTargetArray] == buffer))
    {
        m_Buffers[kBufferTargetArray] = buffer;
        glBindBuffer(GL_ARRAY_BUFFER, buffer);
    }
    const GLenum type = Translation().VertexType(vertexFormat);
    const void* pointer = reinterpret_cast<const void*>(uintptr_t(offset));
    // Kind 2 reaches the shader as integers. Kind 1 is normalised, so an unsigned byte of 255
    // becomes 1.0, while other kinds convert it to 255.0.
    if (kind == 2)
        glVertexAttribIPointer(attribute, count, type, GLsizei(stride), pointer);
    else
        glVertexAttribPointer(attribute, count, type, kind == 1 ? GL_TRUE : GL_FALSE, GLsizei(stride), pointer);
}

void GLApiTable::DisableVertexAttribute(uint32_t attribute)
{
    const uint32_t bit = 1u << attribute;
    if (m_CacheValid && !(m_EnabledAttributes & bit))
        return;
    // The recorded layout is kept, since disabling doesn't alter the pointer held by GL.
    m_EnabledAttributes &= ~bit;
    glDisableVertexAttribArray(attribute);
}

// ---- Textures and samplers ----
void GLApiTable::SetActiveTextureUnit(uint32_t unit)
{
    if (m_CacheValid && m_ActiveUnit == unit)
        return;
    m_ActiveUnit = unit;
    glActiveTexture(GL_TEXTURE0 + unit);
}

void GLApiTable::BindTexture(uint32_t texture, int32_t targetIndex)
{
    // An unknown active unit is treated as unit 0, so that the shadow arrays are never indexed
    // with kInvalidGLName.
    const uint32_t unit = m_ActiveUnit == kInvalidGLName ? 0 : m_ActiveUnit;
    // The target isn't compared: GL ties a texture to one target at its first bind, so an equal
    // nonzero name implies an equal target.
    if (m_CacheValid && m_UnitTextures[unit] == texture)
        return;
    glBindTexture(Translation().TextureTarget(targetIndex), texture);
    m_UnitTextures[unit] = texture;
    m_UnitTargets[unit] = targetIndex;
}

void GLApiTable::BindTextureOnUnit(uint32_t unit, uint32_t texture, int32_t targetIndex)
{
    // The unit comes first because glBindTexture acts on the active unit.
    SetActiveTextureUnit(unit);
    BindTexture(texture, targetIndex);
}

void GLApiTable::BindSampler(uint32_t unit, uint32_t sampler)
{
    // Samplers are bound by unit number, so the active texture unit plays no part here. Sampler 0
    // hands filtering back to the texture's own parameters.
    if (m_CacheValid && m_UnitSamplers[unit] == sampler)
        return;
    m_UnitSamplers[unit] = sampler;
    glBindSampler(unit, sampler);
}

// ---- Draws, clears and queries ----
void GLApiTable::DrawArrays(int32_t topology, int32_t firstVertex, int32_t vertexCount, int32_t instanceCount)
{
    // A program with tessellation stages accepts only patches, so the requested topology is
    // ignored for it.
    const GLenum mode = m_ProgramUsesTessellation ? GL_PATCHES : GLTranslationTables::Topology(topology);
    if (instanceCount > 1 && FullCaps().hasInstancing)
        glDrawArraysInstanced(mode, firstVertex, vertexCount, instanceCount);
    else
        glDrawArrays(mode, firstVertex, vertexCount);
}

void GLApiTable::DrawElements(int32_t topology, uintptr_t byteOffset, int32_t indexCount, int32_t baseVertex,
                              int32_t instanceCount)
{
    const GLenum mode = m_ProgramUsesTessellation ? GL_PATCHES : GLTranslationTables::Topology(topology);
    // With an index buffer bound, GL reads this pointer as a byte offset. Indices are 16 bits
    // wide, so starting at index 6 means offset 12.
    const void* indices = reinterpret_cast<const void*>(byteOffset);
    const bool instanced = instanceCount > 1 && FullCaps().hasInstancing;
    // The base vertex is added to every index after it is read: index 3 with base 100 fetches
    // vertex 103.
    if (baseVertex != 0 && Caps().hasBaseVertex)
    {
        if (instanced)
            glDrawElementsInstancedBaseVertex(mode, indexCount, GL_UNSIGNED_SHORT, indices, instanceCount, baseVertex);
        else
            glDrawElementsBaseVertex(mode, indexCount, GL_UNSIGNED_SHORT, indices, baseVertex);
        return;
    }
    // Without base-vertex support the base vertex is dropped.
    if (instanced)
        glDrawElementsInstanced(mode, indexCount, GL_UNSIGNED_SHORT, indices, instanceCount);
    else
        glDrawElements(mode, indexCount, GL_UNSIGNED_SHORT, indices);
}

void GLApiTable::DrawArraysCapture(int32_t topology, int32_t vertexCount)
{
    // Transform feedback accepts only points, lines or triangles here, so topology must translate
    // to one of those.
    glBeginTransformFeedback(GLTranslationTables::Topology(topology));
    DrawArrays(topology, 0, vertexCount, 1);
    glEndTransformFeedback();
}

void GLApiTable::DrawArraysIndirect(int32_t topology, uintptr_t offset)
{
    // The offset is in bytes into the buffer bound by BindDrawIndirectBuffer, which must be bound
    // before this call.
    glDrawArraysIndirect(GLTranslationTables::Topology(topology), reinterpret_cast<const void*>(offset));
}

void GLApiTable::Clear(uint32_t clearBits, const float color[4], bool alphaOnly, int32_t stencil, float depth)
{
    if (clearBits == 0)
        return;
    // glClear obeys the colour mask, so masking out red, green and blue limits the clear to alpha.
    // Afterwards the mask is left fully on.
    if (alphaOnly)
        glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_TRUE);
    if (clearBits & GL_COLOR_BUFFER_BIT)
        glClearColor(color[0], color[1], color[2], color[3]);
    if (clearBits & GL_DEPTH_BUFFER_BIT)
    {
        // ES provides only the float version, while older desktop GL has only the double one.
        if (glClearDepthf)
            glClearDepthf(depth);
        else
            glClearDepth(double(depth));
    }
    if (clearBits & GL_STENCIL_BUFFER_BIT)
        glClearStencil(stencil);
    glClear(clearBits);
    if (alphaOnly)
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
}

void GLApiTable::Submit(int32_t mode)
{
    // A flush hands the queued commands over without waiting; a finish blocks until they have
    // completed. Other modes do nothing.
    if (mode == 0)
        glFlush();
    else if (mode == 1)
        glFinish();
}

int32_t GLApiTable::GetInteger(uint32_t name)
{
    // GL leaves the variable alone when it rejects a name, so the result is then 0. There is room
    // for one value only, so names that return several must not be used.
    GLint value = 0;
    glGetIntegerv(name, &value);
    return value;
}

FramebufferBitsGLES GLApiTable::QueryFramebufferBits()
{
    const GraphicsCaps& caps = FullCaps();
    FramebufferBitsGLES bits;
    bits.red = GetInteger(GL_RED_BITS);
    bits.green = GetInteger(GL_GREEN_BITS);
    bits.blue = GetInteger(GL_BLUE_BITS);
    bits.alpha = GetInteger(GL_ALPHA_BITS);
    bits.depth = GetInteger(GL_DEPTH_BITS);
    // Optional values are queried only where supported; otherwise those fields keep their initial
    // values. All the numbers describe the framebuffer bound at the time of the call.
    if (caps.supportsRenderTargetStencil)
        bits.stencil = GetInteger(GL_STENCIL_BITS);
    if (caps.hasMultisampledRenderBuffers)
    {
        bits.sampleBuffers = GetInteger(GL_SAMPLE_BUFFERS);
        bits.samples = GetInteger(GL_SAMPLES);
    }
    if (caps.gles.hasCoverageSample)
    {
        bits.coverageBuffers = GetInteger(GL_COVERAGE_BUFFERS_NV);
        bits.coverageSamples = GetInteger(GL_COVERAGE_SAMPLES_NV);
    }
    return bits;
}

void GLApiTable::SetObjectLabel(int32_t nameSpace, uint32_t object, int32_t length, const char* text)
{
    if (Caps().hasDebugLabel && glLabelObjectEXT)
        glLabelObjectEXT(GLTranslationTables::LabelNamespace(nameSpace), object, length, text);
}

void GLApiTable::GetObjectLabel(int32_t nameSpace, uint32_t object, int32_t bufferSize, int32_t* length, char* text)
{
    // Without label support neither length nor text is written, so the caller should initialise
    // both before reading them.
    if (Caps().hasDebugLabel && glGetObjectLabelEXT)
        glGetObjectLabelEXT(GLTranslationTables::LabelNamespace(nameSpace), object, bufferSize, length, text);
}
