/*
 * Builds a combined GLSL program, reads back the uniforms, samplers, blocks, images and counters
 * it has, and later feeds it values from a packed byte stream. Reflection fills the parameter
 * lists, and those lists steer the decoding: plain values first, then one list per constant
 * buffer, then textures, then compute buffers. Each decoding step returns the position after what
 * it read, so the stream must have been written against the same lists in the same order. Both
 * halves make the program current first, because sampler units and plain uniforms are set on the
 * current program.
 */
#include "Runtime/GfxDeviceGLES/GlslGpuProgramGLES.h"

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDeviceGLES/ApiGLES.h"
#include "Runtime/GfxDeviceGLES/BufferGLES.h"
#include "Runtime/GfxDeviceGLES/ComputeGLES.h"
#include "Runtime/GfxDeviceGLES/DeviceStateGLES.h"
#include "Runtime/Graphics/GraphicsCaps.h"
#include "Runtime/Shaders/FastPropertyName.h"

#include <array>
#include <cmath>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

// ---- The program ----
GlslGpuProgramGLES::GlslGpuProgramGLES(GLApiTable& gl, DeviceStateGLES& state, const std::string& source,
                                       GpuProgramParameters& parameters, GpuNameSet* names, const char* shaderName)
    : m_GL(gl)
{
    m_Kind = kCombinedProgramKind;
    // Empty source is not reported as a failure: the constructor leaves before the unsupported
    // mark is set, with no program built.
    if (source.empty())
        return;
    // Marked unsupported up front and cleared only by the last statement, so every early return
    // from here on leaves the program unsupported.
    m_NotSupported = true;
    InitChannelAssignments(m_Channels);
    const char* label = shaderName ? shaderName : "<unknown>";
    if (!SplitStageSources(gl, source, m_Channels, m_Build))
    {
        PrintConsole("Note: Creation of internal variant of shader '%s' failed.\n", label);
        return;
    }

    // Reflection has to run first, since the value offsets are computed from the lists it fills.
    // Of the initial values only their number is used, to size the cache that those offsets index.
    InitParameters(state, parameters, names);
    std::vector<float> initialValues;
    ComputeConstantBufferOffsets(parameters, m_ValueOffsets, initialValues);
    m_ValueCache = UniformValueCacheGLES(initialValues.size());

    // With 16 units available, 16 textures pass and 17 are refused. The refused program stays in
    // m_Build until the destructor releases it.
    if (int32_t(parameters.GetTextures().size()) > gl.FullCaps().maxTextureUnits)
    {
        PrintConsole("Warning: Shader '%s' exceeds the number of texture image units, marking as unsupported.\n",
                     label);
        return;
    }
    m_NotSupported = false;
}

// The program is made current so that its samplers and blocks can be reflected.
// The device that made the program registers its constant buffers.
void GlslGpuProgramGLES::InitParameters(DeviceStateGLES& state, GpuProgramParameters& parameters, GpuNameSet* names)
{
    // Program 0 has nothing to query, so the parameters stay untouched.
    if (m_Build.program == 0)
        return;
    // Activation goes through the device state and not straight to GL, so that the cached current
    // program stays true.
    state.SetActiveProgram(m_Build.program, UsesTessellation(), m_Build.patchVertices);
    ReflectGlslProgram(m_GL, m_Build.program, parameters, names);
}

GlslGpuProgramGLES::~GlslGpuProgramGLES()
{
    // This also runs for programs marked unsupported, so whatever m_Build still holds is handed
    // back here.
    DestroyGlslProgramGLES(m_GL, m_Build);
}

// ---- Reflection ----
namespace glslreflection_gles
{
// Marks in uniform names that reflection acts on and then removes, so that the parameter is
// recorded under the bare name.
constexpr std::string_view kMatrixPrefix = "hlslcc_mtx";
constexpr std::string_view kShadowPrefix = "hlslcc_zcmp";
constexpr std::string_view kCounterSuffix = "_counter";

struct BuiltinAlias
{
    const char* legacy;
    const char* engine;
};
// Searched in this order: the model-view name is a prefix of the two after it.
constexpr BuiltinAlias GLBuiltinMatrixNameMap[5] = {
    {"gl_ProjectionMatrix", "glstate_matrix_projection"},
    {"gl_ModelViewProjectionMatrix", "glstate_matrix_mvp"},
    {"gl_ModelViewMatrixTranspose", "glstate_matrix_transpose_modelview0"},
    {"gl_ModelViewMatrixInverseTranspose", "glstate_matrix_invtrans_modelview0"},
    {"gl_ModelViewMatrix", "glstate_matrix_modelview0"},
};

bool StartsWith(std::string_view text, std::string_view prefix)
{
    // substr stops at the end of the text, so a text shorter than the prefix compares unequal and
    // does not fail.
    return text.substr(0, prefix.size()) == prefix;
}
bool EndsWith(std::string_view text, std::string_view suffix)
{
    // The size test must come first: for a shorter text the subtraction would wrap around and
    // substr would throw.
    return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

// Decides which parameter list a uniform ends up in. None means the uniform is dropped.
enum class UniformKind
{
    None,
    Vector,
    Matrix,
    Texture,
    Image,
    Counter,
};

// What a GL uniform type becomes: its kind, base type (0 float, 1 int, 2 bool,
// 5 unsigned), rows or matrix size, or texture dimension.
struct TypeInfo
{
    UniformKind kind = UniformKind::None;
    int32_t baseType = 0;
    int32_t size = 0;
};

// Maps a GL type to what the parameter lists need, so GL_INT_VEC3 becomes a Vector of base type 1
// with 3 rows. Only 3 x 3 and 4 x 4 matrices are produced, and WriteBufferValue handles just these
// two.
TypeInfo TypeInfoOf(GLenum type)
{
    switch (type)
    {
    case GL_FLOAT:
        return {UniformKind::Vector, 0, 1};
    case GL_FLOAT_VEC2:
        return {UniformKind::Vector, 0, 2};
    case GL_FLOAT_VEC3:
        return {UniformKind::Vector, 0, 3};
    case GL_FLOAT_VEC4:
        return {UniformKind::Vector, 0, 4};
    case GL_INT:
        return {UniformKind::Vector, 1, 1};
    case GL_INT_VEC2:
        return {UniformKind::Vector, 1, 2};
    case GL_INT_VEC3:
        return {UniformKind::Vector, 1, 3};
    case GL_INT_VEC4:
        return {UniformKind::Vector, 1, 4};
    case GL_UNSIGNED_INT:
        return {UniformKind::Vector, 5, 1};
    case GL_UNSIGNED_INT_VEC2:
        return {UniformKind::Vector, 5, 2};
    case GL_UNSIGNED_INT_VEC3:
        return {UniformKind::Vector, 5, 3};
    case GL_UNSIGNED_INT_VEC4:
        return {UniformKind::Vector, 5, 4};
    case GL_BOOL:
        return {UniformKind::Vector, 2, 1};
    case GL_BOOL_VEC2:
        return {UniformKind::Vector, 2, 2};
    case GL_BOOL_VEC3:
        return {UniformKind::Vector, 2, 3};
    case GL_BOOL_VEC4:
        return {UniformKind::Vector, 2, 4};
    case GL_FLOAT_MAT3:
        return {UniformKind::Matrix, 0, 3};
    case GL_FLOAT_MAT4:
        return {UniformKind::Matrix, 0, 4};
    // Shadow and integer samplers share the entry of the plain float sampler, because a texture
    // parameter records the dimension and not the sampled type.
    case GL_SAMPLER_2D:
    case GL_SAMPLER_2D_SHADOW:
    case GL_INT_SAMPLER_2D:
    case GL_UNSIGNED_INT_SAMPLER_2D:
        return {UniformKind::Texture, 0, 2};
    case GL_SAMPLER_3D:
    case GL_INT_SAMPLER_3D:
    case GL_UNSIGNED_INT_SAMPLER_3D:
        return {UniformKind::Texture, 0, 3};
    case GL_SAMPLER_CUBE:
    case GL_SAMPLER_CUBE_SHADOW:
    case GL_INT_SAMPLER_CUBE:
    case GL_UNSIGNED_INT_SAMPLER_CUBE:
        return {UniformKind::Texture, 0, 4};
    case GL_SAMPLER_2D_ARRAY:
        return {UniformKind::Texture, 0, 5};
    case GL_IMAGE_2D:
    case GL_IMAGE_3D:
    case GL_IMAGE_CUBE:
    case GL_IMAGE_2D_ARRAY:
    case GL_INT_IMAGE_2D:
    case GL_INT_IMAGE_3D:
    case GL_INT_IMAGE_CUBE:
    case GL_INT_IMAGE_2D_ARRAY:
    case GL_UNSIGNED_INT_IMAGE_2D:
    case GL_UNSIGNED_INT_IMAGE_3D:
    case GL_UNSIGNED_INT_IMAGE_CUBE:
    case GL_UNSIGNED_INT_IMAGE_2D_ARRAY:
        // Images and counters carry no size here. Their unit or binding is queried from the
        // program during reflection.
        return {UniformKind::Image, 0, 0};
    case GL_UNSIGNED_INT_ATOMIC_COUNTER:
        return {UniformKind::Counter, 0, 0};
    default:
        // A type outside the cases above yields None, and the uniform adds no parameter.
        return {};
    }
}

// Reads one property of a program resource. The callers use it only when compute shaders are
// available, as the query arrived in GLES together with them.
GLint ResourceProperty(GLApiTable& gl, uint32_t program, GLenum interface, GLuint index, GLenum property)
{
    GLint value = 0;
    gl.glGetProgramResourceiv(program, interface, index, 1, &property, 1, nullptr, &value);
    return value;
}

GLint UniformProperty(GLApiTable& gl, uint32_t program, GLuint index, GLenum property)
{
    // Starts at 0 so that a query that writes nothing still returns a defined value.
    GLint value = 0;
    gl.glGetActiveUniformsiv(program, 1, &index, property, &value);
    return value;
}

// An atomic counter held back until the storage blocks are known. The name has already lost its
// suffix, the binding is -1 when the counter's buffer could not be determined, and the offset is
// in bytes within that buffer.
struct CounterRecord
{
    int32_t nameID;
    std::string name;
    int32_t binding;
    int32_t offset;
};

void ReflectUniformBlocks(GLApiTable& gl, uint32_t program, GpuProgramParameters& parameters)
{
    // Cleared first so that reflecting into used parameters does not list the blocks twice.
    parameters.GetConstantBuffers().clear();
    GLint blocks = 0;
    gl.glGetProgramiv(program, GL_ACTIVE_UNIFORM_BLOCKS, &blocks);
    char name[1024];
    for (GLint i = 0; i < blocks; ++i)
    {
        GLsizei length = 0;
        gl.glGetActiveUniformBlockName(program, GLuint(i), sizeof(name), &length, name);
        GLint size = 0;
        gl.glGetActiveUniformBlockiv(program, GLuint(i), GL_UNIFORM_BLOCK_DATA_SIZE, &size);
        // Block i is tied to binding point i, and the same number is recorded with the constant
        // buffer. Changing one without the other would make the shader read another block's data.
        gl.glUniformBlockBinding(program, GLuint(i), GLuint(i));
        parameters.AddConstantBuffer(name, i, size);
    }
}

// Storage blocks become buffer parameters by binding, gaps filled with
// placeholders; a counter named after its block rides along with it, the other
// counters follow on their own.
void ReflectStorageBlocks(GLApiTable& gl, uint32_t program, GpuProgramParameters& parameters,
                          std::vector<CounterRecord>& counters, GpuNameSet* names)
{
    // One entry per storage binding: the position in the vector is the binding. The defaults
    // describe a gap.
    struct Slot
    {
        int32_t nameID = -1;
        std::string name = "<noninit>";
        int32_t binding = 0;
        int32_t counterBinding = -1;
        int32_t counterOffset = -1;
    };
    std::vector<Slot> slots;
    GLint blocks = 0;
    gl.glGetProgramInterfaceiv(program, GL_SHADER_STORAGE_BLOCK, GL_ACTIVE_RESOURCES, &blocks);
    char name[1024];
    for (GLint i = 0; i < blocks; ++i)
    {
        GLsizei length = 0;
        gl.glGetProgramResourceName(program, GL_SHADER_STORAGE_BLOCK, GLuint(i), sizeof(name), &length, name);
        const GLint binding = ResourceProperty(gl, program, GL_SHADER_STORAGE_BLOCK, GLuint(i), GL_BUFFER_BINDING);
        // Without a binding the block has no position in the vector, so it is left out.
        if (binding < 0)
            continue;
        const int32_t nameID = FastPropertyName::GetID(name).index;
        Slot slot{nameID, name, binding, -1, 0};
        // Counters are matched by name: one declared as Foo_counter was stored as Foo and so joins
        // the block Foo. It is erased to keep the last loop from adding it again, and the break is
        // needed because erasing invalidates the iterator.
        for (auto it = counters.begin(); it != counters.end(); ++it)
            if (it->nameID == nameID)
            {
                slot.counterBinding = it->binding;
                slot.counterOffset = it->offset;
                counters.erase(it);
                break;
            }
        // Blocks at bindings 0 and 3 produce four slots, with 1 and 2 left as gaps. Buffer records
        // refer to parameters by position, so the gaps count too. If two blocks share a binding,
        // the later one stays.
        if (slots.size() < size_t(binding) + 1)
            slots.resize(size_t(binding) + 1);
        slots[size_t(binding)] = slot;
    }
    for (const Slot& slot : slots)
        parameters.AddBufferParam(slot.name.c_str(), slot.binding, slot.counterBinding, slot.counterOffset, names);
    // The counters left over have no storage block. Their storage binding of -1 is what
    // ApplyBufferRecords later turns into kNoStorageBinding.
    for (const CounterRecord& counter : counters)
        parameters.AddBufferParam(counter.name.c_str(), -1, counter.binding, counter.offset, names);
}
} // namespace glslreflection_gles

// Returns null when the name needs no replacement. For a shadow name the result points into the
// argument, so hlslcc_zcmp_Map yields the tail _Map and stays valid only as long as the argument
// does.
const char* LookupBuiltinUniformName(const char* name)
{
    using namespace glslreflection_gles;
    for (const BuiltinAlias& alias : GLBuiltinMatrixNameMap)
        if (std::strcmp(name, alias.legacy) == 0)
            return alias.engine;
    if (StartsWith(name, kShadowPrefix))
        return name + kShadowPrefix.size();
    return nullptr;
}

// Fills the parameter lists from a linked program, which must be current because sampler units are
// assigned along the way. Uniform blocks and atomic buffers come first, since the uniform loop
// refers to them by index, and storage blocks come last, since they claim counters found in that
// loop.
void ReflectGlslProgram(GLApiTable& gl, uint32_t program, GpuProgramParameters& parameters, GpuNameSet* names)
{
    using namespace glslreflection_gles;
    const GraphicsCaps& caps = gl.FullCaps();
    const bool uniformBuffers = caps.gles.hasUniformBuffers;
    const bool compute = caps.hasComputeShaders;
    if (uniformBuffers)
        ReflectUniformBlocks(gl, program, parameters);
    if (compute)
    {
        // Entry i holds the binding of atomic buffer i. The uniform loop uses the list to turn a
        // counter's buffer index into a binding.
        parameters.atomicCounterBindings.clear();
        GLint buffers = 0;
        gl.glGetProgramInterfaceiv(program, GL_ATOMIC_COUNTER_BUFFER, GL_ACTIVE_RESOURCES, &buffers);
        for (GLint i = 0; i < buffers; ++i)
            parameters.atomicCounterBindings.push_back(
                ResourceProperty(gl, program, GL_ATOMIC_COUNTER_BUFFER, GLuint(i), GL_BUFFER_BINDING));
    }

    std::vector<CounterRecord> counters;
    GLint uniforms = 0;
    gl.glGetProgramiv(program, GL_ACTIVE_UNIFORMS, &uniforms);
    char buffer[1024];
    for (GLint i = 0; i < uniforms; ++i)
    {
        GLsizei length = 0;
        GLint arraySize = 0;
        GLenum type = 0;
        gl.glGetActiveUniform(program, GLuint(i), sizeof(buffer), &length, &arraySize, &type, buffer);
        // The clamp keeps a negative length from becoming a huge size_t; it gives an empty name
        // instead.
        std::string name(buffer, size_t(std::max<GLsizei>(length, 0)));
        // Names starting with gl_ are reserved for GL itself and are not set through parameters.
        if (StartsWith(name, "gl_"))
            continue;

        // Block members and atomic counters have no location and report -1. For a block member the
        // byte offset then takes the place of the location, and block holds the block's index: a
        // vec4 at byte 16 of block 1 becomes location 16, block 1. A plain uniform keeps block -1.
        int32_t location = gl.glGetUniformLocation(program, name.c_str());
        int32_t block = -1;
        if (location == -1 && uniformBuffers)
        {
            location = UniformProperty(gl, program, GLuint(i), GL_UNIFORM_OFFSET);
            block = UniformProperty(gl, program, GLuint(i), GL_UNIFORM_BLOCK_INDEX);
            // An atomic counter lies in no uniform block, so block is reused for the index of its
            // atomic buffer.
            if (block < 0 && compute)
                block = ResourceProperty(gl, program, GL_UNIFORM, GLuint(i), GL_ATOMIC_COUNTER_BUFFER_INDEX);
        }

        // Matrices declared as arrays of column vectors.
        uint8_t matrixFlags = kGpuParamMatrix;
        if (StartsWith(name, kMatrixPrefix))
        {
            // The array size is turned from columns into matrices: 8 vec4 columns become 2
            // matrices, and 3 vec3 columns become 1.
            if (type == GL_FLOAT_VEC4)
            {
                type = GL_FLOAT_MAT4;
                arraySize /= 4;
            }
            else if (type == GL_FLOAT_VEC3)
            {
                type = GL_FLOAT_MAT3;
                arraySize /= 3;
            }
            // Removes the prefix and the one character that follows it.
            name.erase(0, kMatrixPrefix.size() + 1);
            // A single matrix loses its "[0]" here so that it counts as a lone value below. With
            // two or more matrices the index stays and is stripped by the array branch.
            if (arraySize == 1 && name.size() >= 3)
                name.erase(name.size() - 3);
            matrixFlags = kGpuParamMatrix | kGpuParamColumnArray;
        }

        // GL reports an array under the name of its first element. The size is kept in this
        // branch, so an array of one has size 1 while a lone value gets 0.
        if (EndsWith(name, "[0]"))
            name.erase(name.size() - 3);
        else if (arraySize > 1)
        {
            LogMessage(Format("GLSL: unsupported array parameter '%s'", name.c_str()), kLogModeError);
            continue;
        }
        else
        {
            arraySize = 0;
            // Only lone values are looked up for an engine name; arrays keep the name they have.
            if (const char* replacement = LookupBuiltinUniformName(name.c_str()))
                name = replacement;
        }

        const TypeInfo info = TypeInfoOf(type);
        switch (info.kind)
        {
        case UniformKind::Vector:
            parameters.AddVectorParam(name.c_str(), location, arraySize, info.baseType, uint8_t(info.size), block,
                                      names);
            break;
        case UniformKind::Matrix:
            parameters.AddValueParam(name.c_str(), location, arraySize, 0, uint8_t(info.size), uint8_t(info.size),
                                     matrixFlags, block, names);
            break;
        case UniformKind::Texture:
        {
            // Units are handed out in the order samplers are found: with two textures already
            // recorded, the next one gets unit 2. The constructor later compares the total with
            // the device limit.
            const int32_t unit = int32_t(parameters.GetTextures().size());
            gl.glUniform1i(location, unit);
            parameters.AddTextureParam(name.c_str(), unit, -1, info.size, names);
            break;
        }
        case UniformKind::Image:
        {
            // The unit is read and not assigned, because GLES fixes image units with a layout
            // qualifier in the shader and does not allow setting them with glUniform1i.
            GLint unit = 0;
            gl.glGetUniformiv(program, location, &unit);
            parameters.imageParameters.emplace_back(FastPropertyName::GetID(name.c_str()).index, unit);
            break;
        }
        case UniformKind::Counter:
            // The suffix has 8 characters, so requiring 9 guarantees that a name remains after it
            // is removed. A counter without the suffix is not recorded.
            if (compute && name.size() >= 9 && EndsWith(name, kCounterSuffix))
            {
                name.erase(name.size() - kCounterSuffix.size());
                // The index is checked against the collected bindings; a counter whose buffer was
                // not found keeps binding -1.
                const bool known = block >= 0 && size_t(block) < parameters.atomicCounterBindings.size();
                counters.push_back({FastPropertyName::GetID(name.c_str()).index, name,
                                    known ? parameters.atomicCounterBindings[size_t(block)] : -1,
                                    UniformProperty(gl, program, GLuint(i), GL_UNIFORM_OFFSET)});
            }
            break;
        case UniformKind::None:
            break;
        }
    }
    if (compute)
        ReflectStorageBlocks(gl, program, parameters, counters, names);
    parameters.FinishParameters();
}

// ---- Value upload ----
namespace glslreflection_gles
{
// Packing space on the stack for the usual sizes; larger values use the heap.
class Scratch
{
public:
    // The memory is not cleared, and it belongs to the Scratch object: a second call can hand out
    // the same bytes, so one object serves one value at a time.
    void* Get(size_t bytes)
    {
        if (bytes <= sizeof(m_Stack))
            return m_Stack;
        // Rounded up to whole 32-bit words. Packed in 16-byte slots, 124 elements take 1984 bytes
        // and stay on the stack, while 125 take 2000 and become 500 words on the heap.
        m_Heap.resize((bytes + 3) / 4);
        return m_Heap.data();
    }

private:
    // Aligned because the bytes are written through float and integer pointers.
    alignas(16) uint8_t m_Stack[1999];
    std::vector<uint32_t> m_Heap;
};

// What the record loop and the writers share. ApplyGlslProgramValues keeps one instance and moves
// the entry, the base and the list flag along from list to list.
struct UniformUploadContext
{
    GLApiTable& gl;
    GlslGpuProgramGLES& program;
    ConstantBufferCacheGLES& constantBuffers;
    int32_t entry;      // constant-buffer cache entry; -1 for plain uniforms
    int32_t offsetBase; // the list's first value among the program's value offsets
    bool isBufferList;  // a constant buffer's list (the entry may be unknown)
};

bool IsIntegerBase(int32_t baseType)
{
    // Base types 1, 2 and 5 are int, bool and unsigned as TypeInfoOf assigns them. Bool belongs
    // here because a block stores it as a 32-bit integer.
    return baseType == 1 || baseType == 2 || baseType == 5;
}

// n values into the constant buffer's bytes, laid out as the table of the
// block layout asks: lone scalars and vectors tightly, arrays in 16-byte slots.
void WriteBufferValue(UniformUploadContext& context, const GpuValueParameter& value, const float* data, int32_t n)
{
    Scratch scratch;
    // For a block member the index is the byte offset that reflection stored in place of a
    // location.
    const size_t offset = size_t(value.index);
    if (value.flags & kGpuParamMatrix)
    {
        // The stream already holds a 4 x 4 matrix as 64 contiguous bytes, so it is copied without
        // repacking.
        if (value.columnCount == 4 && value.rowCount == 4)
            context.constantBuffers.SetData(context.entry, offset, data, size_t(n) * 64);
        else if (value.columnCount == 3 && value.rowCount == 3)
        {
            // A block lays a 3 x 3 matrix out as three 16-byte columns: packed
            // tightly, every column after the first would be read shifted.
            auto* columns = static_cast<float*>(scratch.Get(size_t(n) * 48));
            // The source advances 16 floats per matrix and the target 12: for matrix 1, column 2,
            // data[24] goes to columns[20]. The fourth float of each column is set to 0 because
            // the scratch memory is not cleared.
            for (int32_t m = 0; m < n; ++m)
                for (int32_t c = 0; c < 3; ++c)
                {
                    std::memcpy(&columns[m * 12 + c * 4], &data[m * 16 + c * 4], 3 * sizeof(float));
                    columns[m * 12 + c * 4 + 3] = 0.0f;
                }
            context.constantBuffers.SetData(context.entry, offset, columns, size_t(n) * 48);
        }
        return;
    }
    const bool integer = IsIntegerBase(value.baseType);
    if (value.rowCount == 1)
    {
        if (n < 2)
        {
            // Values arrive as floats, so integers are truncated toward zero: 2.9 becomes 2 and
            // -2.9 becomes -2.
            int32_t converted = int32_t(std::trunc(data[0]));
            context.constantBuffers.SetData(
                context.entry, offset, integer ? static_cast<const void*>(&converted) : static_cast<const void*>(data),
                4);
            return;
        }
        // Every scalar of an array takes a 16-byte slot, so three values land at bytes 0, 16 and
        // 32 of a 48-byte write. The rest of each slot is zeroed.
        auto* slots = static_cast<uint32_t*>(scratch.Get(size_t(n) * 16));
        std::memset(slots, 0, size_t(n) * 16);
        for (int32_t i = 0; i < n; ++i)
        {
            if (integer)
            {
                const int32_t converted = int32_t(std::trunc(data[i]));
                std::memcpy(&slots[i * 4], &converted, 4);
            }
            else
                std::memcpy(&slots[i * 4], &data[i], 4);
        }
        context.constantBuffers.SetData(context.entry, offset, slots, size_t(n) * 16);
        return;
    }
    // A lone vec3 writes 12 bytes, because the block layout may place a scalar right behind it at
    // byte 12, which a 16-byte write would overwrite. Two vec3 in an array write 32.
    const size_t bytes = n == 1 ? size_t(value.rowCount) * 4 : size_t(n) * 16;
    // Float vectors already sit in 16-byte slots in the stream, so they are written without a
    // copy.
    if (!integer)
    {
        context.constantBuffers.SetData(context.entry, offset, data, bytes);
        return;
    }
    auto* slots = static_cast<int32_t*>(scratch.Get(size_t(n) * 16));
    std::memset(slots, 0, size_t(n) * 16);
    // Only the rows the vector has are converted; the remaining words of each slot stay 0.
    for (int32_t i = 0; i < n; ++i)
        for (int32_t r = 0; r < value.rowCount; ++r)
            slots[i * 4 + r] = int32_t(std::trunc(data[i * 4 + r]));
    context.constantBuffers.SetData(context.entry, offset, slots, bytes);
}

void UploadPlainValue(UniformUploadContext& context, const GpuValueParameter& value, int32_t position, const float* data,
                      int32_t n)
{
    UniformDescGLES desc;
    desc.location = value.index;
    // The position within the list plus the base gives the value's place among all of the
    // program's values. Past the end of the offsets, the cache offset is -1.
    const size_t at = size_t(context.offsetBase + position);
    desc.cacheOffset = at < context.program.ValueOffsets().size() ? context.program.ValueOffsets()[at] : -1;
    desc.baseType = value.baseType;
    desc.rows = value.rowCount;
    desc.columns = value.columnCount;
    desc.flags = value.flags;
    // Scalars and vectors go through the program's value cache, while the matrix upload is not
    // given it.
    if (value.flags & kGpuParamMatrix)
        UploadMatrixValue(context.gl, desc, data, n);
    else if (value.rowCount == 1)
        UploadScalarValue(context.gl, context.program.ValueCache(), desc, data, n);
    else
        UploadVectorValue(context.gl, context.program.ValueCache(), desc, data, n);
}

// The records of one value list up to its end marker. A record names its value
// by the value's index (location or byte offset); records come in list order,
// so the search starts after the previous match. Null when a record names no
// value of the list: the rest of the buffer cannot be read.
const uint8_t* ApplyValueRecords(UniformUploadContext& context, const GpuValueList& list, const uint8_t* position)
{
    const std::vector<GpuValueParameter>& values = list.values;
    // When the records follow the list, each search hits on its first step. The modulo lets it
    // wrap around, so a record out of order is still found within one pass over the list.
    size_t next = 0;
    for (;;)
    {
        uint32_t key;
        std::memcpy(&key, position, 4);
        position += 4;
        // The key packs the index into the low 16 bits and the element count into the high 16:
        // 0x00030010 means index 16 with 3 elements. The end marker has no data behind it.
        const uint32_t index = key & 0xFFFF;
        if (index == GpuProgramParameters::kListEnd)
            return position;
        const int32_t count = int32_t(key >> 16);
        size_t found = values.size();
        for (size_t step = 0; step < values.size(); ++step)
        {
            const size_t candidate = (next + step) % values.size();
            // The value's index is cut to 16 bits as well, because the key has no room for more.
            if (uint32_t(values[candidate].index & 0xFFFF) == index)
            {
                found = candidate;
                break;
            }
        }
        ROVED_CHECK(found < values.size(), nullptr, "Shader value record names index %u, which the program lacks",
                    index);
        next = found + 1;
        const GpuValueParameter& value = values[found];
        // Element sizes in the stream depend on the kind alone: 64 bytes for a matrix even if it
        // is 3 x 3, 4 for a scalar and 16 for a vector of any length. Three vec2 therefore take 48
        // bytes.
        const size_t elementBytes = (value.flags & kGpuParamMatrix) ? 64 : value.rowCount == 1 ? 4 : 16;
        // The stream keeps floats 4-byte aligned only.
        alignas(16) float local[16 * 4];
        const size_t bytes = elementBytes * size_t(count);
        std::vector<float> large;
        const float* data = local;
        // The local array holds 256 bytes, enough for four matrices; five need 320 and go to the
        // heap.
        if (bytes <= sizeof(local))
            std::memcpy(local, position, bytes);
        else
        {
            large.resize(bytes / 4);
            std::memcpy(large.data(), position, bytes);
            data = large.data();
        }
        // The position moves on before it is decided whether the value is written, so the records
        // of a constant buffer without a cache entry are still consumed and the next list starts
        // in the right place.
        position += bytes;
        if (!context.isBufferList)
            UploadPlainValue(context, value, int32_t(found), data, count);
        else if (context.entry >= 0)
            WriteBufferValue(context, value, data, count);
    }
}

// Compute-buffer records {buffer parameter position, buffer ID} up to a position
// of -1. A buffer goes to its parameter's storage binding (none when negative)
// with the parameter's counter; ID 0, or a device without compute, binds nothing.
const uint8_t* ApplyBufferRecords(ComputeResourcesGLES* compute, const std::vector<GpuBufferParameter>& buffers,
                                  const uint8_t* position)
{
    for (;;)
    {
        int32_t parameter;
        uint32_t id;
        std::memcpy(&parameter, position, 4);
        position += 4;
        // The end marker stands alone, so it has to be tested before an ID is read.
        if (parameter == -1)
            return position;
        std::memcpy(&id, position, 4);
        position += 4;
        ROVED_CHECK(parameter >= 0 && size_t(parameter) < buffers.size(), nullptr,
                    "Shader buffer record names buffer parameter %d of %zu", parameter, buffers.size());
        // This skip comes after both fields were read, which keeps the stream in step.
        if (id == 0 || compute == nullptr)
            continue;
        const GpuBufferParameter& buffer = buffers[size_t(parameter)];
        const uint64_t counter = ComputeResourcesGLES::CounterDescriptionOf(buffer.value, buffer.type);
        // Parameters made from a counter without a storage block carry a negative index, and for
        // them only the counter remains to be bound.
        const int32_t storage = buffer.index < 0 ? ComputeResourcesGLES::kNoStorageBinding : buffer.index;
        compute->BindComputeBuffer(id, storage, counter, false, false);
    }
}
} // namespace glslreflection_gles

// Applies one program's part of the stream and returns the position behind it, or null when a
// record does not fit the parameters. A program without a GL name consumes nothing and returns the
// buffer position unchanged.
const uint8_t* ApplyGlslProgramValues(UniformUploadTargetGLES& target, GlslGpuProgramGLES& program,
                                      const GpuProgramParameters& parameters, const uint8_t* buffer)
{
    using namespace glslreflection_gles;
    const uint32_t name = program.GetProgramName();
    if (name == 0)
        return buffer;
    target.state.SetActiveProgram(name, program.UsesTessellation(), program.GetPatchVertices());
    // Bindings are reset before this program's constant buffers are looked up, so that those of
    // the previous program do not carry over.
    target.constantBuffers.ResetBindings();

    UniformUploadContext context{target.gl, program, target.constantBuffers, -1, 0, false};
    const uint8_t* position = ApplyValueRecords(context, parameters.GetValues(), buffer);
    if (!position)
        return nullptr;
    // The base counts the values of all lists already passed: with 5 plain values and 3 in the
    // first constant buffer, the first buffer starts at 5 and the second at 8.
    context.offsetBase = int32_t(parameters.GetValues().values.size());
    context.isBufferList = true;
    // The cast is there to reach the accessor; the loop only reads the buffers.
    for (const GpuConstantBuffer& constantBuffer : const_cast<GpuProgramParameters&>(parameters).GetConstantBuffers())
    {
        // The cache entry is found by name, binding and size. A negative result does not stop the
        // loop: the records are then read but not written.
        context.entry = target.constantBuffers.Find(uint32_t(constantBuffer.name), constantBuffer.bindIndex,
                                                    uint32_t(constantBuffer.size));
        position = ApplyValueRecords(context, constantBuffer.values, position);
        if (!position)
            return nullptr;
        context.offsetBase += int32_t(constantBuffer.values.values.size());
    }
    constexpr int32_t kFragmentStage = 2;
    // Textures must be read before the compute buffers because their records come first in the
    // stream.
    position = ApplyTextureParams(position, target.device, kFragmentStage);

    return ApplyBufferRecords(target.compute, parameters.GetBuffers(), position);
}
