/*
 * Runs compute work on GL: it links kernels, reflects their names into bindings, owns the buffers
 * they use and orders memory access around them. A kernel is created and resolved first, then its
 * resources are bound, then it is dispatched; binding marks the barriers that earlier writes call
 * for, and the dispatch or draw issues them together. The barrier tracker's counter serves as the
 * clock that stamps writes on buffers, counters and textures. Append and counter buffers keep
 * their count in a small buffer of their own and move it into a slot of one shared counter buffer
 * while bound. Random-write targets are remembered by slot and bound again before each draw.
 */
#include "Runtime/GfxDeviceGLES/ComputeGLES.h"

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/GfxDevice/TextureIdMap.h"
#include "Runtime/GfxDeviceGLES/BufferGLES.h"
#include "Runtime/GfxDeviceGLES/GlslGpuProgramGLES.h"
#include "Runtime/GfxDeviceGLES/RenderSurfacesGLES.h"
#include "Runtime/GfxDeviceGLES/TranslationTablesGLES.h"
#include "Runtime/Shaders/FastPropertyName.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace compute_gles
{
// Pool usages of compute storage and of the shared counter buffer.
constexpr int32_t kUsageComputeBuffer = 9;
constexpr int32_t kUsageCounterBuffer = 10;
// Each slot holds one 32-bit counter, so slot n starts at byte 4 * n.
constexpr size_t kSharedCounterBytes = ComputeResourcesGLES::kCounterSlots * 4;

// What a compute program handle points at.
struct ComputeProgramGLES
{
    // Zero stands for no program; ProgramName returns the same value for an empty handle.
    uint32_t name = 0;
};

// The glProgramUniform* setters of compute uniforms, by value type and shape.
// Every one is called as (program, location, count, data); matrices are not
// transposed.
struct ComputeUniformSetters
{
    using FloatSetter = void (*)(GLApiTable&, GLuint, GLint, GLsizei, const GLfloat*);

    // Float setters by (columns - 1, rows - 1); columns 2-4 with one row have none.
    static FloatSetter FloatSetterOf(int32_t columns, int32_t rows);
    // Signed or unsigned vectors of 1-4 rows; other row counts set nothing.
    static void SetIntegerUniform(GLApiTable& gl, bool isSigned, GLuint program, GLint location, GLsizei count,
                                  int32_t rows, const void* data);
};

// Looks the setter up in a table indexed by column and row. GL names matrices as columns by rows,
// so 2 columns and 3 rows reach entry [1][2], the Matrix2x3 call. The lambdas capture nothing and
// take the table as an argument, so plain function pointers work for any context.
ComputeUniformSetters::FloatSetter ComputeUniformSetters::FloatSetterOf(int32_t columns, int32_t rows)
{
    static const FloatSetter kSetters[4][4] = {
        {[](GLApiTable& gl, GLuint p, GLint l, GLsizei n, const GLfloat* v) { gl.glProgramUniform1fv(p, l, n, v); },
         [](GLApiTable& gl, GLuint p, GLint l, GLsizei n, const GLfloat* v) { gl.glProgramUniform2fv(p, l, n, v); },
         [](GLApiTable& gl, GLuint p, GLint l, GLsizei n, const GLfloat* v) { gl.glProgramUniform3fv(p, l, n, v); },
         [](GLApiTable& gl, GLuint p, GLint l, GLsizei n, const GLfloat* v) { gl.glProgramUniform4fv(p, l, n, v); }},
        {nullptr,
         [](GLApiTable& gl, GLuint p, GLint l, GLsizei n, const GLfloat* v)
         { gl.glProgramUniformMatrix2fv(p, l, n, GL_FALSE, v); },
         [](GLApiTable& gl, GLuint p, GLint l, GLsizei n, const GLfloat* v)
         { gl.glProgramUniformMatrix2x3fv(p, l, n, GL_FALSE, v); },
         [](GLApiTable& gl, GLuint p, GLint l, GLsizei n, const GLfloat* v)
         { gl.glProgramUniformMatrix2x4fv(p, l, n, GL_FALSE, v); }},
        {nullptr,
         [](GLApiTable& gl, GLuint p, GLint l, GLsizei n, const GLfloat* v)
         { gl.glProgramUniformMatrix3x2fv(p, l, n, GL_FALSE, v); },
         [](GLApiTable& gl, GLuint p, GLint l, GLsizei n, const GLfloat* v)
         { gl.glProgramUniformMatrix3fv(p, l, n, GL_FALSE, v); },
         [](GLApiTable& gl, GLuint p, GLint l, GLsizei n, const GLfloat* v)
         { gl.glProgramUniformMatrix3x4fv(p, l, n, GL_FALSE, v); }},
        {nullptr,
         [](GLApiTable& gl, GLuint p, GLint l, GLsizei n, const GLfloat* v)
         { gl.glProgramUniformMatrix4x2fv(p, l, n, GL_FALSE, v); },
         [](GLApiTable& gl, GLuint p, GLint l, GLsizei n, const GLfloat* v)
         { gl.glProgramUniformMatrix4x3fv(p, l, n, GL_FALSE, v); },
         [](GLApiTable& gl, GLuint p, GLint l, GLsizei n, const GLfloat* v)
         { gl.glProgramUniformMatrix4fv(p, l, n, GL_FALSE, v); }},
    };
    // Checked before indexing, because shapes come from reflected data. Callers must test for
    // null, which a valid size such as 3 columns by 1 row returns too.
    if (columns < 1 || columns > 4 || rows < 1 || rows > 4)
        return nullptr;
    return kSetters[columns - 1][rows - 1];
}

void ComputeUniformSetters::SetIntegerUniform(GLApiTable& gl, bool isSigned, GLuint program, GLint location,
                                              GLsizei count, int32_t rows, const void* data)
{
    // Both views refer to the same bytes; isSigned picks the one that is passed on. GL checks the
    // call against the declared type, so a signed setter on an unsigned uniform would be an error.
    const auto* ints = static_cast<const GLint*>(data);
    const auto* uints = static_cast<const GLuint*>(data);
    switch (rows)
    {
    case 1:
        isSigned ? gl.glProgramUniform1iv(program, location, count, ints)
                 : gl.glProgramUniform1uiv(program, location, count, uints);
        break;
    case 2:
        isSigned ? gl.glProgramUniform2iv(program, location, count, ints)
                 : gl.glProgramUniform2uiv(program, location, count, uints);
        break;
    case 3:
        isSigned ? gl.glProgramUniform3iv(program, location, count, ints)
                 : gl.glProgramUniform3uiv(program, location, count, uints);
        break;
    case 4:
        isSigned ? gl.glProgramUniform4iv(program, location, count, ints)
                 : gl.glProgramUniform4uiv(program, location, count, uints);
        break;
    default:
        break;
    }
}
} // namespace compute_gles

// ---- Memory barriers ----
uint32_t MemoryBarriersGLES::BitOf(int32_t kind)
{
    return GLTranslationTables::MemoryBarrier(kind);
}

// Records the need without issuing anything. Marks made for several resources before one draw or
// dispatch merge into a single glMemoryBarrier in FlushMemoryBarriers.
void MemoryBarriersGLES::MarkIfNeeded(int32_t kind, uint64_t writeTime)
{
    if (IsNeeded(kind, writeTime))
        m_Pending |= BitOf(kind);
}

// For operations that run right away, such as uploads, copies and mapping, which cannot wait for
// the next flush.
void MemoryBarriersGLES::ImmediateMemoryBarrier(int32_t kind, uint64_t writeTime)
{
    if (!IsNeeded(kind, writeTime))
        return;
    m_GL.glMemoryBarrier(BitOf(kind));
    // Stamps the barrier with the current time and then moves the clock. With the counter at 5 the
    // barrier is recorded as 5 and later writes get 6 or more, so they can be told from those
    // already covered.
    m_LastBarrier[kind] = m_Counter;
    ++m_Counter;
    // The kind has just been issued, so a mark left from earlier would cause a redundant barrier.
    m_Pending &= ~BitOf(kind);
}

void MemoryBarriersGLES::FlushMemoryBarriers()
{
    if (m_Pending == 0)
        return;
    // Only the kinds allowed for the coming work are issued. The others stay pending for a later
    // flush that allows them, so a mark is postponed rather than lost.
    const uint32_t issue = m_Pending & m_Allowed;
    if (issue != 0)
    {
        m_GL.glMemoryBarrier(issue);
        // One GL call can cover many kinds, and each needs its own stamp, or the next check would
        // ask for it again.
        for (int32_t kind = 0; kind < kBarrierKindCount; ++kind)
            if (issue & BitOf(kind))
                m_LastBarrier[kind] = m_Counter;
        m_Pending &= ~issue;
    }
    // Reached even when none of the pending bits was allowed. The clock moves on, and the
    // allowance returns to the draw set, so a dispatch must state its own set before flushing.
    ++m_Counter;
    m_Allowed = kDrawSet;
}

void MemoryBarriersGLES::WritesSubmitted()
{
    // The work just submitted performs the writes stamped NextWriteTime(): the
    // counter moves onto that time so the next barrier covers them.
    if (!m_WritesBound)
        return;
    m_WritesBound = false;
    ++m_Counter;
}

void MemoryBarriersGLES::Reset()
{
    // The clock restarts one above the barrier stamps, so the first write after a reset, stamped
    // 1, is later than each recorded barrier. Stamps held by resources from before the reset no
    // longer compare meaningfully.
    std::fill(std::begin(m_LastBarrier), std::end(m_LastBarrier), 0);
    m_Counter = 1;
    m_Pending = 0;
    m_Allowed = kDrawSet;
    m_WritesBound = false;
}

// ---- Lifetime ----
ComputeResourcesGLES::ComputeResourcesGLES(GLApiTable& gl, TextureIdMap& textures, BufferPoolGLES& pool,
                                           bool computeCapable)
    : m_GL(gl), m_Textures(textures), m_Pool(pool), m_ComputeCapable(computeCapable), m_Barriers(gl)
{
}

// Gives back the buffers this object acquired. Programs are not tracked here, so each handle from
// CreateProgram has to go through DestroyProgram.
ComputeResourcesGLES::~ComputeResourcesGLES()
{
    // DestroyBuffer erases the entry it is given, so the loop takes the first element afresh each
    // time instead of advancing an iterator that would be invalid.
    while (!m_Buffers.empty())
        DestroyBuffer(m_Buffers.begin()->first);
    for (DataBufferGLES* buffer : m_ConstantBuffers)
        buffer->Release();
    if (m_SharedCounters)
        m_SharedCounters->Release();
}

// ---- Programs ----
ComputeProgramHandle ComputeResourcesGLES::CreateProgram(const char* source, size_t size)
{
    if (!m_ComputeCapable || !source)
        return ComputeProgramHandle{};
    // The copy supplies the terminating zero that GL needs, so the source may be a plain range of
    // bytes of the given size.
    const std::string text(source, size);
    uint32_t shader = m_GL.CreateShader(kShaderStageCompute, text.c_str());
    if (!m_GL.CheckShader(shader))
        return ComputeProgramHandle{};
    uint32_t program = m_GL.CreateComputeProgram(shader);
    // A linked program no longer needs its shader object, so it goes whether or not the link check
    // below succeeds.
    m_GL.DeleteShader(shader);
    if (!m_GL.CheckProgram(program))
    {
        LogMessage("ERROR: Unable to link compute shader!", 0, __FILE__, __LINE__, kLogModeError);
        return ComputeProgramHandle{};
    }
    // The caller owns this small heap object through the handle. Copies of the handle share it, so
    // destroying one copy leaves the others dangling.
    return ComputeProgramHandle{new compute_gles::ComputeProgramGLES{program}};
}

void ComputeResourcesGLES::DestroyProgram(ComputeProgramHandle& program)
{
    auto* object = static_cast<compute_gles::ComputeProgramGLES*>(program.object);
    if (!object)
        return;
    // GL merely flags a program for deletion while it is current, so it is unbound first and the
    // delete takes effect at once.
    if (m_GL.GetCurrentProgram() == object->name)
        m_GL.UseProgram(0, false);
    m_GL.DeleteProgram(object->name);
    delete object;
    // Clears the caller's handle, which makes a second call with the same handle return early.
    program.object = nullptr;
}

uint32_t ComputeResourcesGLES::ProgramName(ComputeProgramHandle program)
{
    const auto* object = static_cast<const compute_gles::ComputeProgramGLES*>(program.object);
    return object ? object->name : 0;
}

void ComputeResourcesGLES::SetUniform(ComputeProgramHandle program, const ComputeUniformParam& uniform, size_t byteSize,
                                      const void* data)
{
    const uint32_t name = ProgramName(program);
    if (name == 0 || !data)
        return;
    // A plain uniform may carry an array size of 0, which counts as one element. A 4 by 4 matrix
    // with array size 2 expects 4 * 4 * 2 = 32 values, or 128 bytes.
    const int32_t arraySize = std::max(uniform.arraySize, 1);
    const int32_t expected = uniform.rows * uniform.columns * arraySize;
    const int32_t given = int32_t(byteSize / 4);
    // Too little data has to be stopped before a setter runs, because GL would read past the end
    // of the caller's memory. Too much is harmless: the setter gets the declared array size and
    // never reads the rest.
    ROVED_CHECK_VOID(given >= expected,
                     "ComputeShader: Trying to set uniform with %i elements whereas %i were expected. Could "
                     "not set uniform.",
                     given, expected);
    if (given > expected)
        WarningString(Format("ComputeShader: Trying to set uniform with %i elements whereas only %i were expected. "
                             "The excess data is being discarded.",
                             given, expected));
    if (uniform.valueType == 0)
    {
        // A shape without a setter is skipped silently. The setters name the program explicitly,
        // so it need not be the current one.
        if (const auto setter = compute_gles::ComputeUniformSetters::FloatSetterOf(uniform.columns, uniform.rows))
            setter(m_GL, name, uniform.location, arraySize, static_cast<const GLfloat*>(data));
        return;
    }
    // GL has no integer matrix uniforms, so integer values are set only in vector form. Type 1
    // selects the signed calls, any other non-zero type the unsigned ones.
    if (uniform.columns == 1)
        compute_gles::ComputeUniformSetters::SetIntegerUniform(m_GL, uniform.valueType == 1, name, uniform.location,
                                                               arraySize, uniform.rows, data);
}

// ---- Reflection into the kernel ----
namespace compute_gles
{
// A reflected value as the compute uniform setters take it. A matrix declared
// as an array of column vectors is set as those vectors.
ComputeUniformParam UniformOf(const GpuValueParameter& value)
{
    ComputeUniformParam uniform;
    uniform.nameID = value.name;
    // Folds the reflected base types into three: 0 stays float, 1 and 2 become signed integers,
    // and the rest become unsigned.
    uniform.valueType = value.baseType == 0 ? 0 : value.baseType == 1 || value.baseType == 2 ? 1 : 2;
    uniform.location = value.index;
    uniform.arraySize = std::max(value.arraySize, 1);
    uniform.rows = value.rowCount;
    uniform.columns = value.columnCount;
    // The total number of values stays the same. A 4 by 4 matrix with array size 3 turns into 12
    // vectors of 4 rows, 48 values either way, and then matches the vector setters rather than the
    // matrix ones.
    if (value.flags & kGpuParamColumnArray)
    {
        uniform.arraySize *= uniform.columns;
        uniform.columns = 1;
    }
    return uniform;
}

// Returns the first match, as a pointer into the vector. It becomes invalid once the vector grows,
// so use it before adding entries.
template <typename Entry> Entry* FindByName(std::vector<Entry>& entries, int32_t nameID)
{
    for (Entry& entry : entries)
        if (entry.nameID == nameID)
            return &entry;
    return nullptr;
}
} // namespace compute_gles

// Fills the kernel from the linked program. With keep set, the kernel's own lists decide which
// resources matter, and just their bindings are refreshed by name; without it, the lists are
// rebuilt from what reflection finds.
void ComputeResourcesGLES::ResolveProgram(ComputeProgramHandle program, ComputeKernelDescription& kernel,
                                          std::vector<ComputeConstantBufferLayout>& layouts,
                                          ComputeProgramResources& resources, bool keep)
{
    using compute_gles::FindByName;
    const uint32_t name = ProgramName(program);
    if (name == 0)
        return;
    if (!keep)
    {
        kernel.textures.clear();
        kernel.samplers.clear();
        kernel.buffers.clear();
        kernel.writeTargets.clear();
    }
    // Rebuilt in both modes, since the loop below adds every reflected block; entries from an
    // earlier call would otherwise appear twice.
    kernel.constantBuffers.clear();

    m_GL.UseProgram(name, false);
    GpuProgramParameters reflected;
    ReflectGlslProgram(m_GL, name, reflected, nullptr);
    // GL writes three integers here, one per dimension, so the target has to be an array of at
    // least three.
    m_GL.glGetProgramiv(name, GL_COMPUTE_WORK_GROUP_SIZE, kernel.workGroupSize);

    // Appends without clearing, so resolving several kernels into the same resources gathers the
    // uniforms of all of them.
    for (const GpuValueParameter& value : reflected.GetValues().values)
        resources.uniforms.push_back(compute_gles::UniformOf(value));

    for (const GpuConstantBuffer& block : reflected.GetConstantBuffers())
    {
        // Layouts are shared by name across kernels. A block seen before reuses its entry, and its
        // members are filled in only while the list is empty, so the first description wins.
        ComputeConstantBufferLayout* layout = FindByName(layouts, block.name);
        if (!layout)
        {
            layouts.push_back(ComputeConstantBufferLayout{block.name, block.size, {}});
            layout = &layouts.back();
        }
        if (layout->members.empty())
            for (const GpuValueParameter& member : block.values.values)
                layout->members.push_back(compute_gles::UniformOf(member));
        kernel.constantBuffers.push_back({block.name, block.bindIndex});
    }

    const std::vector<GpuTextureParameter>& textures = reflected.GetTextures();
    if (keep)
    {
        // Samplers run parallel to textures: entry i of one belongs to entry i of the other. The
        // two lists must have equal length before the loop indexes and erases both.
        kernel.samplers.resize(kernel.textures.size());
        // Walks backwards so that erasing entry i shifts only entries already visited. The
        // decrement inside the test keeps the unsigned index from passing below zero within the
        // body.
        for (size_t i = kernel.textures.size(); i-- > 0;)
        {
            const auto found = std::find_if(textures.begin(), textures.end(), [&](const GpuTextureParameter& texture)
                                            { return texture.name == kernel.textures[i].nameID; });
            if (found == textures.end())
            {
                // A texture the linked program does not use is dropped from both lists, otherwise
                // the pairing of the remaining entries would slip.
                kernel.textures.erase(kernel.textures.begin() + std::ptrdiff_t(i));
                kernel.samplers.erase(kernel.samplers.begin() + std::ptrdiff_t(i));
                continue;
            }
            kernel.textures[i].unit = found->index;
            kernel.samplers[i].unit = found->index;
        }
    }
    else
        for (const GpuTextureParameter& texture : textures)
        {
            kernel.textures.push_back({texture.name, texture.index});
            ComputeKernelDescription::SamplerUse sampler;
            sampler.unit = texture.index;
            kernel.samplers.push_back(sampler);
        }

    // Storage blocks by binding, with placeholders for the bindings no block
    // uses; the placeholders are no resource of the kernel.
    const int32_t placeholder = FastPropertyName::GetID("<noninit>").index;
    for (const GpuBufferParameter& buffer : reflected.GetBuffers())
    {
        if (buffer.name == placeholder)
            continue;
        // A negative value means the block has no counter, and both counter fields are then set to
        // -1. Otherwise value and type travel on together as the counter's description.
        const bool counter = buffer.value >= 0;
        const ComputeKernelDescription::ResourceUse use{buffer.name, buffer.index, counter ? buffer.value : -1,
                                                        counter ? buffer.type : -1};
        // In keep mode a block is looked up among the read buffers first and then among the write
        // targets. A name found in neither list is left out of the kernel.
        if (!keep)
            kernel.buffers.push_back(use);
        else if (ComputeKernelDescription::ResourceUse* entry = FindByName(kernel.buffers, buffer.name))
            *entry = use;
        else if (ComputeKernelDescription::ResourceUse* target = FindByName(kernel.writeTargets, buffer.name))
            *target = use;
    }

    for (const auto& [imageName, unit] : reflected.imageParameters)
    {
        if (!keep)
            kernel.writeTargets.push_back({imageName, unit, -1, -1});
        else if (ComputeKernelDescription::ResourceUse* target = FindByName(kernel.writeTargets, imageName))
            target->binding = unit;
    }
}

// ---- Constant buffers ----
void ComputeResourcesGLES::CreateConstantBuffers(int32_t count, const uint32_t* sizes, ConstantBufferHandle* out)
{
    for (int32_t i = 0; i < count; ++i)
    {
        // Cleared before the capability test, so a device without compute hands back null handles
        // that the other calls skip.
        out[i].object = nullptr;
        if (!m_ComputeCapable)
            continue;
        DataBufferGLES* buffer = m_Pool.AcquireBuffer(sizes[i], kBufferUsageConstant, false);
        // The set records which buffers belong here. Destroying and updating check it before they
        // touch a handle.
        m_ConstantBuffers.insert(buffer);
        out[i].object = buffer;
    }
}

void ComputeResourcesGLES::DestroyConstantBuffers(int32_t count, ConstantBufferHandle* buffers)
{
    for (int32_t i = 0; i < count; ++i)
    {
        auto* buffer = static_cast<DataBufferGLES*>(buffers[i].object);
        // Erasing nothing means the buffer is unknown or already released, for example through a
        // copy of the handle. Skipping it prevents a second release.
        if (!buffer || m_ConstantBuffers.erase(buffer) == 0)
            continue;
        buffer->Release();
        buffers[i].object = nullptr;
    }
}

void ComputeResourcesGLES::UpdateConstantBuffers(int32_t count, ConstantBufferHandle* buffers, uint32_t dirtyMask,
                                                 const void* data, const uint32_t* sizes, const uint32_t* offsets,
                                                 const int32_t* bindPoints)
{
    for (int32_t i = 0; i < count; ++i)
    {
        auto* buffer = static_cast<DataBufferGLES*>(buffers[i].object);
        if (bindPoints[i] < 0 || !buffer || !m_ConstantBuffers.count(buffer))
            continue;
        // The mask has 32 bits, and shifting by 32 or more is undefined, so the index is tested
        // first. Entries from 32 on are bound below without an upload.
        if (i < 32 && (dirtyMask >> i) & 1u)
        {
            if (buffer->IsInFlight())
            {
                // Replaced rather than waited for; the pool takes the old one back later.
                m_ConstantBuffers.erase(buffer);
                buffer->Release();
                buffer = m_Pool.AcquireBuffer(sizes[i], kBufferUsageConstant, false);
                m_ConstantBuffers.insert(buffer);
                // The caller's handle now names the new buffer, so the handle array must be the
                // caller's lasting copy. The upload that follows covers the full size, so nothing
                // has to be carried over from the old buffer.
                buffers[i].object = buffer;
            }
            buffer->Upload(0, sizes[i], static_cast<const uint8_t*>(data) + offsets[i]);
        }
        // Runs for clean buffers too, because the binding point may have been used by another
        // kernel since the last update.
        m_GL.BindUniformBufferBase(bindPoints[i], buffer->GetName());
    }
}

// ---- Compute buffers ----
ComputeBufferGLES* ComputeResourcesGLES::Find(ComputeBufferID id)
{
    // The counter slots keep the addresses of these records, so the container must not move its
    // elements when others are added or removed.
    const auto found = m_Buffers.find(id);
    return found == m_Buffers.end() ? nullptr : &found->second;
}

const ComputeBufferGLES* ComputeResourcesGLES::FindBuffer(ComputeBufferID id) const
{
    const auto found = m_Buffers.find(id);
    return found == m_Buffers.end() ? nullptr : &found->second;
}

bool ComputeResourcesGLES::OwnsSlot(const ComputeBufferGLES& record) const
{
    // A slot number alone proves nothing, as another buffer may have taken the slot since.
    // Ownership holds only when the slot points back at this record.
    return record.counterSlot >= 0 && record.counterSlot < kCounterSlots &&
           m_CounterSlots[record.counterSlot] == &record;
}

void ComputeResourcesGLES::CreateBuffer(ComputeBufferID id, size_t count, size_t stride, uint32_t flags)
{
    if (!m_ComputeCapable || id == 0)
        return;
    // Creating an existing id replaces it: the old storage, counter and slot are released before
    // the new record is made.
    DestroyBuffer(id);
    ComputeBufferGLES& record = m_Buffers[id];
    // Zeroed storage from the start: a kernel may write a buffer that was
    // never given data, and a buffer without storage would swallow its writes.
    record.data = m_Pool.AcquireBuffer(count * stride, compute_gles::kUsageComputeBuffer, true);
    record.count = count;
    record.stride = stride;
    record.flags = flags;
    // The counter's own four bytes start at zero, so an append buffer begins empty.
    if (flags & (kComputeBufferAppend | kComputeBufferCounter))
        record.counter = m_Pool.AcquireBuffer(4, compute_gles::kUsageComputeBuffer, true);
}

void ComputeResourcesGLES::DestroyBuffer(ComputeBufferID id)
{
    ComputeBufferGLES* record = Find(id);
    if (!record)
        return;
    // The slot holds a pointer to this record and has to let go before the record is erased. The
    // count in it is not saved, since its own storage is released as well.
    if (OwnsSlot(*record))
        m_CounterSlots[record->counterSlot] = nullptr;
    if (record->data)
        record->data->Release();
    if (record->counter)
        record->counter->Release();
    m_Buffers.erase(id);
}

void ComputeResourcesGLES::SetBufferData(ComputeBufferID id, const void* data, size_t size)
{
    ComputeBufferGLES* record = Find(id);
    if (!record || !data)
        return;
    // Storage the GPU still uses, or that is too small, is replaced, which avoids a wait. A new
    // buffer has no earlier shader writes to order against, so the barrier is needed only when the
    // old one stays.
    if (record->data->IsInFlight() || record->data->GetSize() < size)
    {
        record->data->Release();
        record->data = m_Pool.AcquireBuffer(size, compute_gles::kUsageComputeBuffer, false);
    }
    else
        m_Barriers.ImmediateMemoryBarrier(kBarrierBufferUpdate, record->writeTime);
    record->data->Upload(0, size, data);
    // The upload counts as a write at the current time, so later uses are judged against it.
    record->writeTime = m_Barriers.Counter();
    m_Barriers.MarkIfNeeded(kBarrierBufferUpdate, record->writeTime);
}

void ComputeResourcesGLES::GetBufferData(ComputeBufferID id, void* destination, size_t size)
{
    ComputeBufferGLES* record = Find(id);
    if (!record || !destination)
        return;
    // Shader writes to the buffer must be visible before it is mapped, or the copy could return
    // old contents.
    m_Barriers.ImmediateMemoryBarrier(kBarrierBufferUpdate, record->writeTime);
    // Never reads beyond the storage. Asking for 256 bytes from a buffer of 100 copies 100 and
    // leaves the rest of the destination as it was, as does a failed mapping for all of it.
    size = std::min(size, record->data->GetSize());
    if (const void* mapped = record->data->Map(0, size, GL_MAP_READ_BIT))
    {
        std::memcpy(destination, mapped, size);
        record->data->Unmap();
    }
}

void ComputeResourcesGLES::SetCounterValue(ComputeBufferID id, uint32_t value)
{
    ComputeBufferGLES* record = Find(id);
    if (!record || !record->counter)
        return;
    // The buffer's own counter is always updated. While the record owns a slot, the live count is
    // the one in the shared buffer, so that copy has to change as well.
    record->counter->Upload(0, 4, &value);
    if (OwnsSlot(*record) && m_SharedCounters)
        m_SharedCounters->Upload(size_t(record->counterSlot) * 4, 4, &value);
}

void ComputeResourcesGLES::CopyCounterInto(DataBufferGLES& destination, size_t destinationOffset,
                                           const ComputeBufferGLES& source)
{
    // The live count sits in the shared slot while the record owns one, and in its own counter
    // buffer otherwise. A buffer with neither leaves the destination unchanged.
    if (OwnsSlot(source))
        destination.CopyFrom(*m_SharedCounters, size_t(source.counterSlot) * 4, destinationOffset, 4);
    else if (source.counter)
        destination.CopyFrom(*source.counter, 0, destinationOffset, 4);
}

void ComputeResourcesGLES::CopyCount(ComputeBufferID source, ComputeBufferID destination, uint32_t destinationOffset)
{
    ComputeBufferGLES* from = Find(source);
    ComputeBufferGLES* to = Find(destination);
    if (!from || !to || from->counterBinding < 0 || !m_SharedCounters)
        return;
    // The copy reads the source count and writes the destination, so earlier shader writes to
    // either side must be ordered before it.
    m_Barriers.ImmediateMemoryBarrier(kBarrierBufferUpdate, from->writeTime);
    m_Barriers.ImmediateMemoryBarrier(kBarrierAtomicCounter, from->writeTime);
    m_Barriers.ImmediateMemoryBarrier(kBarrierBufferUpdate, to->writeTime);
    CopyCounterInto(*to->data, destinationOffset, *from);
}

// Moves a buffer's count into the slot its kernel expects and binds the shared buffer. A count has
// one live place at a time, so whatever occupies the slot is saved first, then this record's count
// is brought in, and the ownership fields change last.
void ComputeResourcesGLES::PlaceCounter(ComputeBufferGLES& record, int32_t binding, int32_t offset)
{
    record.counterBinding = binding;
    record.counterOffset = offset;
    if (!m_SharedCounters)
        m_SharedCounters =
            m_Pool.AcquireBuffer(compute_gles::kSharedCounterBytes, compute_gles::kUsageCounterBuffer, true);
    // The offset is in bytes and a counter takes four, so offset 12 means slot 3. The clamp keeps
    // an offset outside the buffer on the nearest valid slot.
    const int32_t slot = std::clamp(offset >> 2, 0, kCounterSlots - 1);
    ComputeBufferGLES* holder = m_CounterSlots[slot];
    if (holder && holder != &record)
    {
        // The other buffer's count goes home before its slot is taken.
        m_Barriers.ImmediateMemoryBarrier(kBarrierAtomicCounter, holder->counterTime);
        if (holder->counter)
            holder->counter->CopyFrom(*m_SharedCounters, size_t(slot) * 4, 0, 4);
        m_CounterSlots[slot] = nullptr;
    }
    // The count is copied only when the record is not already in this slot. It comes from its old
    // slot if it owns one, else from its own counter buffer. In the first case source and target
    // slots differ, so the copy within one buffer does not overlap.
    if (m_CounterSlots[slot] != &record)
    {
        m_Barriers.ImmediateMemoryBarrier(kBarrierAtomicCounter, record.counterTime);
        if (OwnsSlot(record))
            m_SharedCounters->CopyFrom(*m_SharedCounters, size_t(record.counterSlot) * 4, size_t(slot) * 4, 4);
        else if (record.counter)
            m_SharedCounters->CopyFrom(*record.counter, 0, size_t(slot) * 4, 4);
    }
    else
        m_Barriers.MarkIfNeeded(kBarrierAtomicCounter, record.counterTime);
    record.counterTime = m_Barriers.Counter();
    // The old slot is freed after the copy, because OwnsSlot needs the old slot number and pointer
    // until then.
    if (record.counterSlot != slot && OwnsSlot(record))
        m_CounterSlots[record.counterSlot] = nullptr;
    // Both directions must be set together, since OwnsSlot compares the slot's pointer with the
    // record's number.
    m_CounterSlots[slot] = &record;
    record.counterSlot = slot;
    m_GL.BindAtomicCounterBufferBase(binding, m_SharedCounters->GetName());
}

void ComputeResourcesGLES::BindComputeBuffer(ComputeBufferID id, int32_t storageBinding, uint64_t counterDescription,
                                             bool markUsed, bool written)
{
    ComputeBufferGLES* record = id != 0 ? Find(id) : nullptr;
    if (!record)
        return;
    if (storageBinding != kNoStorageBinding && storageBinding >= 0)
        m_GL.BindShaderStorageBufferBase(storageBinding, record->data->GetName());
    if (markUsed)
        record->data->RecordUse();
    // Barriers are judged against the previous write, so they are marked before the new write time
    // is set below. Reversed, the buffer would appear to need a barrier for a write that has not
    // happened yet.
    m_Barriers.MarkIfNeeded(kBarrierShaderStorage, record->writeTime);
    if (record->flags & kComputeBufferIndirectArguments)
        m_Barriers.MarkIfNeeded(kBarrierCommand, record->writeTime);
    if (written)
    {
        record->writeTime = m_Barriers.NextWriteTime();
        record->data->RecordWrite();
        // Tells the tracker that a write is bound, which lets WritesSubmitted advance the clock
        // once the work is issued.
        m_Barriers.WritesBound();
    }
    // The binding is in the low 32 bits and the byte offset in the high 32. 0x0000000800000001
    // gives binding 1 and offset 8, which is slot 2. If either half is negative, no counter is
    // placed.
    const auto binding = int32_t(uint32_t(counterDescription));
    const auto offset = int32_t(uint32_t(counterDescription >> 32));
    if (binding >= 0 && offset >= 0)
        PlaceCounter(*record, binding, offset);
}

void ComputeResourcesGLES::BindImageForWrite(TextureID texture, int32_t unit)
{
    auto* record = texture.id != 0 ? static_cast<TextureRecordGLES*>(m_Textures.Find(texture.id)) : nullptr;
    if (!record || record->glName == 0)
        return;
    // Same order as for buffers: the mark looks at the last write, then the stamp records the
    // coming one.
    m_Barriers.MarkIfNeeded(kBarrierShaderImageAccess, record->writeTime);
    record->writeTime = m_Barriers.NextWriteTime();
    m_Barriers.WritesBound();
    // Render textures state their image format; plain textures use their storage's.
    const uint32_t format = record->imageAccessFormat != 0 ? record->imageAccessFormat
                                                           : m_GL.Translation().Format(record->format).internalFormat;
    // Binds mip 0 with layering on, so a kernel can reach all slices or faces rather than one
    // layer. The access is write-only, so shaders cannot load through this binding.
    m_GL.glBindImageTexture(GLuint(unit), record->glName, 0, GL_TRUE, 0, GL_WRITE_ONLY, format);
}

// ---- Random-write targets ----
void ComputeResourcesGLES::SetRandomWriteTexture(int32_t index, TextureID texture)
{
    // The cast turns a negative index into a very large one, so a single comparison covers both
    // ends.
    ROVED_CHECK_WARNING_VOID(uint32_t(index) < kRandomWriteSlots, "Random write target index out of bounds");
    m_HighestRandomWrite = std::max(m_HighestRandomWrite, index);
    // A slot holds a texture or a buffer, not both. Setting one clears the other, or a stale
    // texture would win over a newly set buffer in BeforeDraw.
    m_RandomWriteTextures[index] = texture;
    m_RandomWriteBuffers[index] = 0;
}

void ComputeResourcesGLES::SetRandomWriteBuffer(int32_t index, ComputeBufferID buffer)
{
    ROVED_CHECK_WARNING_VOID(uint32_t(index) < kRandomWriteSlots, "Random write target index out of bounds");
    m_HighestRandomWrite = std::max(m_HighestRandomWrite, index);
    m_RandomWriteBuffers[index] = buffer;
    m_RandomWriteTextures[index] = TextureID{};
}

void ComputeResourcesGLES::ClearRandomWriteTargets()
{
    // Only slots up to the highest one used can hold a target. With none set the limit is -1 and
    // the loop does not run.
    for (int32_t slot = 0; slot <= m_HighestRandomWrite; ++slot)
    {
        m_RandomWriteTextures[slot] = TextureID{};
        m_RandomWriteBuffers[slot] = 0;
    }
    m_HighestRandomWrite = -1;
}

// ---- Work ----
void ComputeResourcesGLES::Dispatch(ComputeProgramHandle program, uint32_t x, uint32_t y, uint32_t z)
{
    const uint32_t name = ProgramName(program);
    if (name == 0)
        return;
    m_GL.UseProgram(name, false);
    // The allowed set has to be chosen before the flush, and the flush has to precede the
    // dispatch, so that the kernel sees the results of earlier work.
    m_Barriers.Allow(MemoryBarriersGLES::kDispatchSet);
    m_Barriers.FlushMemoryBarriers();
    m_GL.glDispatchCompute(x, y, z);
    // Comes after the dispatch: the clock may move onto the write time only when the writes have
    // been issued.
    m_Barriers.WritesSubmitted();
}

void ComputeResourcesGLES::DispatchIndirect(ComputeProgramHandle program, ComputeBufferID buffer, uint32_t offset)
{
    const uint32_t name = ProgramName(program);
    const ComputeBufferGLES* record = buffer != 0 ? Find(buffer) : nullptr;
    if (name == 0 || !record)
        return;
    m_GL.UseProgram(name, false);
    m_Barriers.Allow(MemoryBarriersGLES::kDispatchSet);
    m_Barriers.FlushMemoryBarriers();
    // With a buffer bound here, GL takes the offset as a byte position inside it instead of a
    // pointer.
    m_GL.BindDispatchIndirectBuffer(record->data->GetName());
    m_GL.glDispatchComputeIndirect(GLintptr(offset));
    m_Barriers.WritesSubmitted();
}

void ComputeResourcesGLES::BeforeDraw(std::span<const uint64_t> slotCounterDescriptions, bool indirect)
{
    // Without compute no barriers or image bindings are attempted, so draws can call this
    // unconditionally.
    if (!m_ComputeCapable)
        return;
    // The slot number doubles as the image unit or storage binding. A slot past the end of the
    // descriptions gets no counter, so the span may be shorter than the targets in use.
    for (int32_t slot = 0; slot <= m_HighestRandomWrite; ++slot)
    {
        if (m_RandomWriteTextures[slot].id != 0)
            BindImageForWrite(m_RandomWriteTextures[slot], slot);
        else if (m_RandomWriteBuffers[slot] != 0)
            BindComputeBuffer(m_RandomWriteBuffers[slot], slot,
                              size_t(slot) < slotCounterDescriptions.size() ? slotCounterDescriptions[size_t(slot)]
                                                                            : kNoCounter,
                              false, true);
    }
    // An indirect draw also reads its arguments from a buffer, so it flushes with a different set
    // than the default one.
    if (indirect)
        m_Barriers.Allow(MemoryBarriersGLES::kIndirectDrawSet);
    m_Barriers.FlushMemoryBarriers();
    // The draw follows at once and performs the writes just bound.
    m_Barriers.WritesSubmitted();
}

void ComputeResourcesGLES::TextureSampled(const TextureRecordGLES& record)
{
    // The write time was set when the texture was bound as an image. Sampling and updating read it
    // back with different barrier kinds, since GL orders each kind of access separately.
    m_Barriers.MarkIfNeeded(kBarrierTextureFetch, record.writeTime);
}

void ComputeResourcesGLES::TextureUpdated(const TextureRecordGLES& record)
{
    m_Barriers.MarkIfNeeded(kBarrierTextureUpdate, record.writeTime);
}
