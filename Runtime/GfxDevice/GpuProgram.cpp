/*
 * Creates GPU programs that suit the running device, and turns their parameter lists plus property
 * sheets into a flat byte stream of values. The Add methods fill the lists, with constant buffers
 * added before the values that name them, and FinishParameters then sorts the lists and bounds the
 * stream size. The stream writers walk those sorted lists, look each name up in the local sheet,
 * the global sheet or the device's built-ins, and can record patches that tell where each value
 * landed. ApplyTextureParams reads the texture part back. Separate helpers handle vertex channel
 * assignments and the splitting of #ifdef blocks out of shader source.
 */
#include "Runtime/GfxDevice/GpuProgram.h"

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/GraphicsCaps.h"
#include "Runtime/Shaders/BuiltinShaderParamNames.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

// ---- Program types ----
namespace
{
// Indexed by GpuProgramFamily. An entry stays null until SetGpuProgramCreator fills it, and
// creation for that family returns null until then.
GpuProgramCreator gProgramCreators[2];

bool IsGLESRenderer(int32_t renderer)
{
    return renderer == kGfxRendererOpenGLES20 || renderer == kGfxRendererOpenGLES3x ||
           renderer == kGfxRendererOpenGLCore;
}

// Whether the context level runs a GLES program type, the compatibility flags aside.
bool LevelRunsType(int32_t type, int32_t level)
{
    // The ranges overlap, so one level can run several types: level 9 runs GLCore32 and GLCore41
    // but not GLCore43, and level 4 runs all four ES types. Level 5 lies in no range and runs
    // none.
    switch (type)
    {
    case kGpuProgramGLES31AEP:
        return level == 4;
    case kGpuProgramGLES31:
        return level == 3 || level == 4;
    case kGpuProgramGLES3:
        return level >= 2 && level <= 4;
    case kGpuProgramGLES2:
        return level >= 1 && level <= 4;
    case kGpuProgramGLCore32:
        return level >= 6 && level <= 13;
    case kGpuProgramGLCore41:
        return level >= 9 && level <= 13;
    case kGpuProgramGLCore43:
        return level >= 11 && level <= 13;
    default:
        return false;
    }
}

// A desktop context that offers the ES compatibility extensions runs ES programs too.
bool CompatibilityRunsType(int32_t type)
{
    // The GLCore types have no compatibility flag and fall to the default, so for them the context
    // level alone decides.
    const GraphicsCapsGLES& gles = GetGraphicsCapabilities().gles;
    switch (type)
    {
    case kGpuProgramGLES31AEP:
    case kGpuProgramGLES31:
        return gles.hasES31Compatibility;
    case kGpuProgramGLES3:
        return gles.hasES3Compatibility;
    case kGpuProgramGLES2:
        return gles.hasES2Compatibility;
    default:
        return false;
    }
}

// Relies on the GLES and GLCore enumerators forming one unbroken range; a value of another family
// placed between the two ends would be taken for a GLES type.
bool IsGLESType(int32_t type)
{
    return type >= kGpuProgramGLES31AEP && type <= kGpuProgramGLCore43;
}

bool IsMetalType(int32_t type)
{
    return type == kGpuProgramMetalVS || type == kGpuProgramMetalFS;
}
} // namespace

void SetGpuProgramCreator(GpuProgramFamily family, GpuProgramCreator creator)
{
    gProgramCreators[family] = creator;
}

GpuProgram* CreateGpuProgramOfType(int32_t type, const GpuProgramSource& source, CreateGpuProgramOutput& output)
{
    ROVED_CHECK_WARNING(type >= 1 && type <= 24, nullptr,
                        "GpuProgram creation error: shader program type is unrecognised. You might have a "
                        "precompiled shader asset from an old Roved version.");
    // The checks ask the real device, since its renderer and context level determine what can be
    // built.
    GfxDevice& device = GetRealGfxDevice();
    const int32_t renderer = device.GetRenderer();
    if (IsGLESType(type))
    {
        if (!IsGLESRenderer(renderer))
            return nullptr;
        // Either test is enough: an ES type whose level range excludes the context is still
        // created when the matching compatibility flag is set.
        if (!LevelRunsType(type, device.GetContextLevel()) && !CompatibilityRunsType(type))
            return nullptr;
        GpuProgramCreator creator = gProgramCreators[kGpuProgramFamilyGLES];
        return creator != nullptr ? creator(type, source, output) : nullptr;
    }
    if (IsMetalType(type))
    {
        if (renderer != kGfxRendererMetal)
            return nullptr;
        GpuProgramCreator creator = gProgramCreators[kGpuProgramFamilyMetal];
        return creator != nullptr ? creator(type, source, output) : nullptr;
    }
    // Types within 1 to 24 that belong to neither family end here with a null result and no
    // message.
    return nullptr;
}

bool IsGpuProgramTypeUnsupported(int32_t type)
{
    GfxDevice& device = GetRealGfxDevice();
    const int32_t renderer = device.GetRenderer();
    constexpr int32_t kNoRenderer = 4;
    // With no renderer there is nothing to judge against, so no type is reported as unsupported.
    if (renderer == kNoRenderer)
        return false;
    if (IsGLESType(type))
        return !IsGLESRenderer(renderer) || !LevelRunsType(type, device.GetContextLevel());
    if (IsMetalType(type))
        return renderer != kGfxRendererMetal;
    return true;
}

// ---- Channel assignments ----
void InitChannelAssignments(ChannelAssigns& assigns)
{
    // A fresh object has both masks at 0 and each input at 0xFF. Filling the unfed entries matters
    // because assignments are compared as raw bytes.
    assigns = ChannelAssigns();
}

// Records the link in both directions: channel 3 to input 5 stores channels[5] = 3, sets bit 5
// (0x20) in the target mask and bit 3 (0x8) in the source mask. The two range checks are
// independent, so an input outside 0 to 27 still marks its channel as read. The masks only gain
// bits here; InitChannelAssignments clears them.
void BindChannel(ChannelAssigns& assigns, int32_t channel, int32_t input)
{
    if (input >= 0 && input < kVertexInputCount)
    {
        assigns.channels[input] = uint8_t(channel);
        assigns.targetMask |= 1u << input;
    }
    if (channel >= 0 && channel < 32)
        assigns.sourceMask |= 1u << channel;
}

int32_t ShaderChannelFromName(const std::string& name)
{
    // The order must follow the ShaderChannel enumerators, because the position in this table is
    // the returned channel number.
    static const char* const kNames[kShaderChannelCount] = {"VERTEX",    "NORMAL",    "COLOR",     "TEXCOORD",
                                                            "TEXCOORD1", "TEXCOORD2", "TEXCOORD3", "TANGENT"};
    // Upper-casing covers a to z alone and so does not depend on the locale. "TexCoord1" gives 4,
    // while "TexCoord0" matches nothing and gives -1, as the first set is named without a digit.
    std::string upper = name;
    for (char& c : upper)
        if (c >= 'a' && c <= 'z')
            c = char(c - 'a' + 'A');
    for (int32_t i = 0; i < kShaderChannelCount; ++i)
        if (upper == kNames[i])
            return i;
    return -1;
}

// ---- Parameters ----
namespace
{
// Looks up the ID and, when a set is given, notes the name in it. The unknown ID -1 needs its own
// test there: as an unsigned number it has all bits set and would fail the kind check.
int32_t NameID(const char* name, GpuNameSet* names)
{
    const int32_t id = FastPropertyName::GetID(name).index;
    // Registered names (kind bits 0) and unknown ones; built-ins have no entry.
    if (names != nullptr && (id == -1 || (uint32_t(id) & kFastPropertyKindMask) == 0))
        names->insert(id);
    return id;
}

// These numbers index kRunElementBytes and kRunKinds and are also stored in patches as the value's
// kind, so the three must stay in step.
enum ValueRun
{
    kRunScalar = 0,
    kRunVector = 1,
    kRunMatrix = 2,
};
// One float, four floats and sixteen floats per element. Vectors and matrices take the full size
// in the stream whatever their declared row and column counts.
constexpr uint32_t kRunElementBytes[3] = {4, 16, 64};

// Orders a list so that each run is contiguous and can be described by a count alone. A vec4, a
// float and a 4 × 4 matrix added in that order become float, vec4, matrix with counts 1, 1 and 1.
// The stable sort keeps the order of addition among equal shapes.
void SortIntoRuns(GpuValueList& list)
{
    std::stable_sort(list.values.begin(), list.values.end(),
                     [](const GpuValueParameter& a, const GpuValueParameter& b)
                     {
                         if (a.columnCount != b.columnCount)
                             return a.columnCount < b.columnCount;
                         if (a.rowCount != b.rowCount)
                             return a.rowCount < b.rowCount;
                         return (a.flags & kGpuParamMatrix) < (b.flags & kGpuParamMatrix);
                     });
    const int32_t count = int32_t(list.values.size());
    int32_t i = 0;
    // The counts come from scans that stop at the first entry that does not fit, so everything
    // from the first matrix-flagged entry onwards counts as a matrix.
    while (i < count && list.values[size_t(i)].rowCount == 1 && (list.values[size_t(i)].flags & kGpuParamMatrix) == 0)
        ++i;
    list.scalarCount = i;
    while (i < count && (list.values[size_t(i)].flags & kGpuParamMatrix) == 0)
        ++i;
    list.vectorCount = i - list.scalarCount;
    list.matrixCount = count - i;
}

// Space for the list when each value is present: a header word and the padded elements per value,
// plus the end word. One float and a vector array of 3 need 4 + (4 + 4) + (4 + 48) = 64 bytes.
// Values skipped during writing make the real list shorter.
uint32_t ListStreamBound(const GpuValueList& list)
{
    uint32_t size = 4; // list end
    for (int32_t i = 0; i < int32_t(list.values.size()); ++i)
    {
        const GpuValueParameter& value = list.values[size_t(i)];
        const int run = i < list.scalarCount                      ? kRunScalar
                        : i < list.scalarCount + list.vectorCount ? kRunVector
                                                                  : kRunMatrix;
        size += 4 + uint32_t(std::max(value.arraySize, 1)) * kRunElementBytes[run];
    }
    return size;
}
} // namespace

void GpuProgramParameters::AddValueParam(const char* name, int32_t index, int32_t arraySize, int32_t baseType,
                                         uint8_t columnCount, uint8_t rowCount, uint8_t flags, int32_t constantBuffer,
                                         GpuNameSet* names)
{
    int32_t builtin = -1;
    // Per-object matrices go to fixed slots instead of a value list, so the stream never carries
    // them and their names do not enter the name set.
    if (IsBuiltinPerObjectMatrixParam(name, &builtin))
    {
        GpuBuiltinMatrixSlot& slot = m_BuiltinMatrices[builtin];
        slot.location = index;
        slot.columnCount = columnCount;
        slot.rowCount = rowCount;
        if (constantBuffer >= 0 && size_t(constantBuffer) < m_ConstantBuffers.size())
        {
            const GpuConstantBuffer& buffer = m_ConstantBuffers[size_t(constantBuffer)];
            // Packs the low 16 bits of the buffer's name ID with its size in the upper half: name
            // 0x12 and size 256 give 0x01000012. The buffer must have been added already;
            // otherwise the key is -1, as for a matrix outside any buffer.
            slot.constantBufferKey = (buffer.name & 0xFFFF) | (buffer.size << 16);
        }
        else
            slot.constantBufferKey = -1;
        // Takes bit 1 of the flags, so flags 2 gives 1.
        slot.columnArray = (flags >> 1) & 1;
        return;
    }
    GpuValueParameter value;
    value.name = NameID(name, names);
    value.index = index;
    value.arraySize = arraySize;
    value.baseType = baseType;
    value.columnCount = columnCount;
    value.rowCount = rowCount;
    value.flags = flags;
    if (constantBuffer >= 0)
    {
        // An index that AddConstantBuffer has not handed out drops the value instead of moving it
        // to the global list.
        ROVED_CHECK_VOID(size_t(constantBuffer) < m_ConstantBuffers.size(), "Constant buffer %d does not exist",
                         constantBuffer);
        m_ConstantBuffers[size_t(constantBuffer)].values.values.push_back(value);
    }
    else
        m_Values.values.push_back(value);
}

// Goes through AddValueParam so that per-object matrices are diverted to their slots here as well.
void GpuProgramParameters::AddMatrixParam(const char* name, int32_t index, int32_t arraySize, int32_t baseType,
                                          uint8_t columnCount, uint8_t rowCount, int32_t constantBuffer,
                                          GpuNameSet* names)
{
    AddValueParam(name, index, arraySize, baseType, columnCount, rowCount, kGpuParamMatrix, constantBuffer, names);
}

void GpuProgramParameters::AddVectorParam(const char* name, int32_t index, int32_t arraySize, int32_t baseType,
                                          uint8_t rowCount, int32_t constantBuffer, GpuNameSet* names)
{
    GpuValueParameter value;
    value.name = NameID(name, names);
    value.index = index;
    value.arraySize = arraySize;
    value.baseType = baseType;
    // One column and no matrix flag put the entry in the scalar run when rowCount is 1 and in the
    // vector run above that.
    value.columnCount = 1;
    value.rowCount = rowCount;
    value.flags = 0;
    // A negative or unknown buffer index selects the global list here.
    GpuValueList& list = constantBuffer >= 0 && size_t(constantBuffer) < m_ConstantBuffers.size()
                             ? m_ConstantBuffers[size_t(constantBuffer)].values
                             : m_Values;
    list.values.push_back(value);
}

void GpuProgramParameters::AddTextureParam(const char* name, int32_t index, int32_t samplerIndex, int32_t dimension,
                                           GpuNameSet* names)
{
    m_Textures.push_back(GpuTextureParameter{NameID(name, names), index, samplerIndex, dimension});
}

void GpuProgramParameters::AddBufferParam(const char* name, int32_t index, int32_t value, int32_t type,
                                          GpuNameSet* names)
{
    // The position in this list identifies the buffer in the value stream, so the order of the
    // calls matters to whoever reads the stream.
    m_Buffers.push_back(GpuBufferParameter{NameID(name, names), index, value, type});
}

// Returns the index that the later Add calls expect as their constantBuffer argument. Buffers are
// appended, so indices given out earlier keep their meaning.
int32_t GpuProgramParameters::AddConstantBuffer(const char* name, int32_t bindIndex, int32_t size)
{
    GpuConstantBuffer buffer;
    buffer.name = FastPropertyName::GetID(name).index;
    buffer.bindIndex = bindIndex;
    buffer.size = size;
    m_ConstantBuffers.push_back(std::move(buffer));
    return int32_t(m_ConstantBuffers.size()) - 1;
}

// Must run after the last Add call and before any stream is written, because the writers tell a
// value's run from its position in the sorted list.
void GpuProgramParameters::FinishParameters()
{
    SortIntoRuns(m_Values);
    m_StreamSize = ListStreamBound(m_Values);
    for (GpuConstantBuffer& buffer : m_ConstantBuffers)
    {
        SortIntoRuns(buffer.values);
        m_StreamSize += ListStreamBound(buffer.values);
    }
    // An upper bound: 12 bytes per texture binding, 20 per buffer although its record takes 8, and
    // 8 for the texture count and the stream end. Lists of constant buffers bound elsewhere are
    // counted in full too.
    m_StreamSize += uint32_t(m_Textures.size()) * 12 + uint32_t(m_Buffers.size()) * 20 + 8;
}

// Fills a slot for a per-object matrix from a key that is already packed. For other names it
// returns false and leaves the slots alone, so the caller can treat the name as an ordinary
// parameter.
bool SetBuiltinMatrixStateParam(GpuBuiltinMatrixSlot slots[6], const char* name, int32_t location, int16_t columnCount,
                                int16_t rowCount, int32_t constantBufferKey, uint8_t columnArray)
{
    int32_t index = -1;
    if (!IsBuiltinPerObjectMatrixParam(name, &index))
        return false;
    slots[index] = GpuBuiltinMatrixSlot{location, columnCount, rowCount, constantBufferKey, columnArray};
    return true;
}

// ---- The value stream ----
namespace
{
// Appends to a byte array that may move as it grows, so places in it are remembered as offsets and
// not as pointers.
class StreamWriter
{
public:
    explicit StreamWriter(dynamic_array<uint8_t>& output) : m_Output(output) {}

    void U32(uint32_t value) { Bytes(&value, 4); }
    // The offset is taken before growing and the address after it, since growing may reallocate.
    // For the same reason the data must not lie inside the output array.
    void Bytes(const void* data, size_t size)
    {
        const size_t at = m_Output.size();
        m_Output.resize_uninitialized(at + size);
        std::memcpy(m_Output.data() + at, data, size);
    }
    void Zeros(size_t size)
    {
        const size_t at = m_Output.size();
        m_Output.resize_uninitialized(at + size);
        std::memset(m_Output.data() + at, 0, size);
    }
    // Counts from the start of the output array, including bytes that were there before this
    // stream began.
    uint32_t Position() const { return uint32_t(m_Output.size()); }

private:
    dynamic_array<uint8_t>& m_Output;
};

// The sheet property kind to search for, indexed by ValueRun.
constexpr ShaderPropertyKind kRunKinds[3] = {kShaderPropertyFloat, kShaderPropertyVector, kShaderPropertyMatrix};

// Built-in values (light, ambient, SH, ...) live on the device, which the render
// loops write before they apply a pass; no sheet holds them.
PropertyValueRef FindBuiltinValue(int32_t name, int run)
{
    GfxDevice* device = FindGfxDevice();
    // A built-in ID carries its kind and its index. The kind has to match the requested run, so a
    // built-in vector asked for as a matrix yields nothing, and scalars have no built-in values at
    // all.
    const uint32_t kind = FastPropertyName(name).GetBuiltinKindBits();
    const uint32_t index = uint32_t(name) & kFastPropertyIndexMask;
    if (device == nullptr)
        return PropertyValueRef{};
    BuiltinShaderParamValues& values = device->GetBuiltinValues();
    if (run == kRunVector && kind == kFastPropertyBuiltinVectorBits && index < uint32_t(kBuiltinVectorParamCount))
        return PropertyValueRef{reinterpret_cast<const uint8_t*>(&values.vectors[index]), 1,
                                PropertyValueSource::kBuiltin};
    if (run == kRunMatrix && kind == kFastPropertyBuiltinMatrixBits && index < uint32_t(kBuiltinMatrixParamCount))
        return PropertyValueRef{reinterpret_cast<const uint8_t*>(values.matrices[index].m_Data), 1,
                                PropertyValueSource::kBuiltin};
    return PropertyValueRef{};
}

// Treats a null sheet like one without the property. The result points into the sheet's own value
// data instead of copying it, so it must be used before that data changes.
PropertyValueRef FindInSheet(const ShaderPropertySheet* sheet, int32_t name, int run, PropertyValueSource source)
{
    const int32_t index = sheet != nullptr ? sheet->FindPropertyIndex(FastPropertyName(name), kRunKinds[run]) : -1;
    if (index < 0)
        return PropertyValueRef{};
    const uint32_t descriptor = sheet->GetDescriptor(index);
    return PropertyValueRef{sheet->GetValueData() + GetShaderPropertyOffset(descriptor),
                            std::max(GetShaderPropertyArrayCount(descriptor), 1), source};
}

PropertyValueRef FindPropertyValue(const ShaderPropertySheet* local, const ShaderPropertySheet* global, int32_t name,
                                   int run)
{
    // -1 marks a name without an ID. Checking it first matters because its set bits could
    // otherwise be read as a built-in kind.
    if (name == -1)
        return PropertyValueRef{};
    // A sheet may carry a built-in value of its own (a renderer's probe lighting
    // in its property block): it wins over the device's.
    if (const PropertyValueRef fromLocal = FindInSheet(local, name, run, PropertyValueSource::kLocal); fromLocal.data)
        return fromLocal;
    if (const PropertyValueRef fromGlobal = FindInSheet(global, name, run, PropertyValueSource::kGlobal);
        fromGlobal.data)
        return fromGlobal;
    // Reached when neither sheet has the name; ordinary names then stay empty, and the caller
    // decides between zeros and leaving the value out.
    return FastPropertyName(name).IsBuiltin() ? FindBuiltinValue(name, run) : PropertyValueRef{};
}

bool DimensionFits(int32_t requested, int32_t actual)
{
    return requested == kTexDimAny || actual == requested;
}

// The device's built-in texture of a built-in ID, when it has one that fits.
bool FindBuiltinTexture(FastPropertyName name, int32_t dimension, TextureParameterValue& out)
{
    GfxDevice* device = FindGfxDevice();
    const uint32_t index = uint32_t(name.index) & kFastPropertyIndexMask;
    if (device == nullptr || !name.IsBuiltin() || name.GetBuiltinKindBits() != kFastPropertyBuiltinTextureBits ||
        index >= uint32_t(kBuiltinTexEnvParamCount))
        return false;
    // An empty built-in slot or one of another dimension counts as missing, and out is left
    // untouched.
    const BuiltinTexEnvValue& builtin = device->GetBuiltinValues().textures[index];
    if (builtin.texture.id == 0 || !DimensionFits(dimension, builtin.dimension))
        return false;
    out = TextureParameterValue{builtin.texture, PropertyValueSource::kBuiltin};
    return true;
}

bool FindSheetTexture(const ShaderPropertySheet* sheet, int32_t name, int32_t dimension, PropertyValueSource source,
                      TextureParameterValue& out)
{
    const int32_t offset = sheet != nullptr ? sheet->FindTextureOffset(FastPropertyName(name)) : -1;
    if (offset < 0)
        return false;
    // Copied out because the value data is a plain byte array with no alignment promised for the
    // entry.
    ShaderTextureEntry entry;
    std::memcpy(&entry, sheet->GetValueData() + offset, sizeof(entry));
    if (entry.textureID != 0 && DimensionFits(dimension, entry.dimension))
    {
        out = TextureParameterValue{TextureID{uint32_t(entry.textureID)}, source};
        return true;
    }
    // The sheet has the property but no texture that fits, so the default named by the entry is
    // tried. A hit is marked as built-in, not as coming from the sheet, which keeps WriteStream
    // from patching it. A miss lets the caller go on to the next sheet.
    return FindBuiltinTexture(entry.defaultTexture, dimension, out);
}

DefaultTextureLookup gDefaultTextureLookup = nullptr;
} // namespace

PropertyValueRef GetFloatPropertyValue(const ShaderPropertySheet* local, const ShaderPropertySheet* global,
                                       int32_t name)
{
    return FindPropertyValue(local, global, name, kRunScalar);
}

PropertyValueRef GetVectorPropertyValue(const ShaderPropertySheet* local, const ShaderPropertySheet* global,
                                        int32_t name)
{
    return FindPropertyValue(local, global, name, kRunVector);
}

PropertyValueRef GetMatrixPropertyValue(const ShaderPropertySheet* local, const ShaderPropertySheet* global,
                                        int32_t name)
{
    return FindPropertyValue(local, global, name, kRunMatrix);
}

TextureParameterValue GetTexturePropertyValue(const ShaderPropertySheet* local, const ShaderPropertySheet* global,
                                             int32_t name, int32_t dimension)
{
    TextureParameterValue found;
    if (name == -1)
        return found;
    // Built-in texture names go straight to the device without a look at the sheets, unlike
    // built-in vectors and matrices, where a sheet's value wins.
    if (FastPropertyName(name).IsBuiltin())
    {
        FindBuiltinTexture(FastPropertyName(name), dimension, found);
        return found;
    }
    if (FindSheetTexture(local, name, dimension, PropertyValueSource::kLocal, found) ||
        FindSheetTexture(global, name, dimension, PropertyValueSource::kGlobal, found))
        return found;
    return TextureParameterValue{};
}

void SetDefaultTextureLookup(DefaultTextureLookup lookup)
{
    gDefaultTextureLookup = lookup;
}

TextureBinding MakeTextureBinding(TextureID texture, int32_t unit, int32_t sampler, int32_t dimension)
{
    // Replaces ID 0 with the default for the dimension. With no lookup installed, the binding
    // keeps ID 0.
    if (texture.id == 0 && gDefaultTextureLookup != nullptr)
        texture = gDefaultTextureLookup(dimension);
    return TextureBinding{unit, sampler, texture};
}

namespace
{
// The sheets a stream reads, and the index a patch names the local one by (the
// global sheet is -1 in patches).
struct StreamSources
{
    const ShaderPropertySheet* local = nullptr;
    const ShaderPropertySheet* global = nullptr;
    int32_t localIndex = 0;

    // Built-in values share -1 with the global sheet, as anything not from the local sheet does.
    int32_t PatchSource(PropertyValueSource source) const
    {
        return source == PropertyValueSource::kLocal ? localIndex : -1;
    }
};

// Writes one record per value, a header word followed by the data, and then the end word, which is
// present even for an empty list. The run is worked out from the position, so the list must have
// been sorted.
void WriteValueList(StreamWriter& writer, const GpuValueList& list, const StreamSources& sources, bool skipMissing,
                    GpuParameterPatchList* patches)
{
    for (int32_t i = 0; i < int32_t(list.values.size()); ++i)
    {
        const GpuValueParameter& value = list.values[size_t(i)];
        const int run = i < list.scalarCount                      ? kRunScalar
                        : i < list.scalarCount + list.vectorCount ? kRunVector
                                                                  : kRunMatrix;
        const PropertyValueRef found = FindPropertyValue(sources.local, sources.global, value.name, run);
        // In single-sheet mode a missing value leaves no record at all; otherwise it is written as
        // zeros.
        if (found.data == nullptr && skipMissing)
            continue;
        const uint32_t elements = uint32_t(std::max(value.arraySize, 1));
        const uint32_t elementBytes = kRunElementBytes[run];
        // The element count sits in the upper half and the index in the lower: a vector array of 3
        // at index 5 has the header 0x00030005.
        writer.U32((elements << 16) | uint32_t(value.index & 0xFFFF));
        // A sheet may hold fewer or more elements than the program declares. Extra ones are
        // dropped, and the shortfall is zero-filled below: with 2 of 3 vectors present, 32 bytes
        // are copied and 16 are zeros.
        const uint32_t copied = std::min(elements, uint32_t(found.count));
        // Sheet values and the device's built-in ones are read again when a recording is replayed.
        if (found.data != nullptr && patches != nullptr)
        {
            // Recorded before the data is written, so the position is that of the first value byte
            // just after the header. The patch covers the declared element count, not the copied
            // one.
            patches->patches.push_back(GpuParameterPatch{sources.PatchSource(found.source), value.name,
                                                         writer.Position(), uint16_t(elements), uint8_t(run)});
            (run == kRunScalar   ? patches->floatCount
             : run == kRunVector ? patches->vectorCount
                                 : patches->matrixCount)++;
        }
        if (found.data != nullptr)
            writer.Bytes(found.data, size_t(copied) * elementBytes);
        // Padding to the declared size keeps the record as long as its header says.
        writer.Zeros(size_t(elements - (found.data != nullptr ? copied : 0)) * elementBytes);
    }
    writer.U32(GpuProgramParameters::kListEnd);
}

// Lays out the stream as the global values, one list per constant buffer, the textures, the
// buffers and the end word. With one empty constant buffer and nothing else, that is four words,
// or 16 bytes, which equals the bound from FinishParameters.
void WriteStream(const GpuProgramParameters& parameters, const StreamSources& sources, bool fromSheet,
                 GpuParameterPatchList* patches, dynamic_array<uint8_t>& output)
{
    output.reserve(output.size() + parameters.GetStreamSize());
    StreamWriter writer(output);
    WriteValueList(writer, parameters.GetValues(), sources, fromSheet, patches);
    for (const GpuConstantBuffer& buffer : const_cast<GpuProgramParameters&>(parameters).GetConstantBuffers())
    {
        // An end word still stands in for the list, so that the lists match the constant buffers
        // one to one by position.
        if (buffer.boundElsewhere)
            writer.U32(GpuProgramParameters::kListEnd);
        else
            WriteValueList(writer, buffer.values, sources, fromSheet, patches);
    }

    // Textures: the count, then each binding as SetTextures takes it; the count
    // is filled in once the bindings are written (no list of them is kept). From
    // one sheet only the textures it holds are written.
    static_assert(sizeof(TextureBinding) == 12);
    // Kept as an offset because the bindings written next may move the array.
    const uint32_t countAt = writer.Position();
    writer.U32(0);
    uint32_t textureCount = 0;
    for (const GpuTextureParameter& parameter : parameters.GetTextures())
    {
        const TextureParameterValue found =
            GetTexturePropertyValue(sources.local, sources.global, parameter.name, parameter.dimension);
        const bool fromASheet =
            found.source == PropertyValueSource::kLocal || found.source == PropertyValueSource::kGlobal;
        // In this mode the one sheet is the local source, so a default or built-in texture is left
        // out as well.
        if (fromSheet && found.source != PropertyValueSource::kLocal)
            continue;
        // A texture that came from no sheet cannot be looked up by a patch; the flag tells the
        // caller, and the binding is still written with its present texture.
        if (patches != nullptr && !fromASheet)
            patches->unpatchableTexture = true;
        else if (patches != nullptr)
            patches->patches.push_back(GpuParameterPatch{sources.PatchSource(found.source), parameter.name,
                                                         writer.Position(), 1, kGpuPatchTexture,
                                                         uint16_t(parameter.index), parameter.samplerIndex});
        const TextureBinding binding =
            MakeTextureBinding(found.texture, parameter.index, parameter.samplerIndex, parameter.dimension);
        writer.Bytes(&binding, sizeof(binding));
        ++textureCount;
    }
    // The array's address is fetched again here, after all growth by the bindings.
    std::memcpy(output.data() + countAt, &textureCount, 4);

    // Per buffer parameter its position in the list and the buffer ID a sheet
    // names in its fifth run (0, no buffer, when none does). The position, not
    // the storage binding, leads the record: a counter without a storage block
    // has binding -1, which would read as the end of the stream.
    const std::vector<GpuBufferParameter>& buffers = parameters.GetBuffers();
    for (size_t position = 0; position < buffers.size(); ++position)
    {
        const GpuBufferParameter& buffer = buffers[position];
        writer.U32(uint32_t(position));
        uint32_t word = 0;
        // The local sheet is asked first and the first hit ends the search. In single-sheet mode
        // buffers without a value are still written, unlike values and textures.
        for (const PropertyValueSource source : {PropertyValueSource::kLocal, PropertyValueSource::kGlobal})
        {
            const ShaderPropertySheet* sheet = source == PropertyValueSource::kLocal ? sources.local : sources.global;
            const int32_t index =
                sheet != nullptr ? sheet->FindPropertyIndex(FastPropertyName(buffer.name), kShaderPropertyWord) : -1;
            if (index < 0)
                continue;
            std::memcpy(&word, sheet->GetValueData() + GetShaderPropertyOffset(sheet->GetDescriptor(index)), 4);
            // The position already lies past the leading word, so the patch points at the buffer
            // ID itself. Without a hit no patch is made.
            if (patches != nullptr)
                patches->patches.push_back(
                    GpuParameterPatch{sources.PatchSource(source), buffer.name, writer.Position(), 1, kGpuPatchWord});
            break;
        }
        writer.U32(word);
    }
    writer.U32(GpuProgramParameters::kStreamEnd);
}
} // namespace

void WriteParameterValues(const GpuProgramParameters& parameters, const GpuPropertySources& sources,
                          GpuParameterPatchList* patches, dynamic_array<uint8_t>& output)
{
    StreamSources read;
    // The sheet at globalIndex becomes the global one. Of the others, the last in the list serves
    // as the local sheet, and its index is kept for the patches.
    for (int32_t s = 0; s < sources.count; ++s)
    {
        if (s == sources.globalIndex)
            read.global = sources.sheets[s];
        else
        {
            read.local = sources.sheets[s];
            read.localIndex = s;
        }
    }
    // The stream is appended to whatever output already holds.
    WriteStream(parameters, read, false, patches, output);
}

// Writes the values this sheet holds and skips missing ones. Built-in vectors and matrices absent
// from the sheet are still taken from the device.
void WriteParameterValuesFromSheet(const GpuProgramParameters& parameters, const ShaderPropertySheet& sheet,
                                   dynamic_array<uint8_t>& output)
{
    StreamSources read;
    read.local = &sheet;
    WriteStream(parameters, read, true, nullptr, output);
}

// Gives each value its offset, counted in floats, in the order of the sorted lists: global values
// first, then each constant buffer. A vec4 followed by a 4 × 4 matrix gets offsets 0 and 4, with
// 20 floats in total. Call it after FinishParameters, as sorting changes the order.
void ComputeConstantBufferOffsets(const GpuProgramParameters& parameters, std::vector<int32_t>& offsets,
                                  std::vector<float>& values)
{
    offsets.clear();
    int32_t total = 0;
    auto addList = [&](const GpuValueList& list)
    {
        for (const GpuValueParameter& value : list.values)
        {
            offsets.push_back(total);
            total += int32_t(value.rowCount) * std::max(value.arraySize, 1) * int32_t(value.columnCount);
        }
    };
    addList(parameters.GetValues());
    for (const GpuConstantBuffer& buffer : const_cast<GpuProgramParameters&>(parameters).GetConstantBuffers())
        addList(buffer.values);
    // NaN compares unequal to any number, itself included, so an entry not yet written never
    // matches a new value.
    values.assign(size_t(total), std::numeric_limits<float>::quiet_NaN());
}

bool IsArrayParameterName(const char* name, size_t length, int32_t arraySize, bool* isArray)
{
    // The length check requires at least one character before the suffix: "a[0]" counts as an
    // array, "[0]" alone does not. The given length marks the end of the name, so the text may go
    // on beyond it.
    const bool suffix = length >= 4 && std::strncmp(name + length - 3, "[0]", 3) == 0;
    const bool result = suffix || arraySize > 1;
    if (isArray != nullptr)
        *isArray = result;
    return result;
}

// Expects list to point at the texture count and returns the address just after the last binding,
// where the buffer records begin. With 20 textures the device gets calls of 16 and 4, and the
// result is 4 + 240 bytes further on. A count of 0 makes no call.
const uint8_t* ApplyTextureParams(const uint8_t* list, GfxDevice& device, int32_t shaderType)
{
    uint32_t count;
    std::memcpy(&count, list, 4);
    list += 4;
    // Copied out a few at a time (the list need not be aligned for them) into
    // a buffer on the stack: binding a program's textures allocates nothing.
    constexpr uint32_t kBindingsAtOnce = 16;
    TextureBinding bindings[kBindingsAtOnce];
    for (uint32_t done = 0; done < count;)
    {
        const uint32_t now = std::min(kBindingsAtOnce, count - done);
        std::memcpy(bindings, list + size_t(done) * sizeof(TextureBinding), size_t(now) * sizeof(TextureBinding));
        device.SetTextures(shaderType, int32_t(now), bindings);
        done += now;
    }
    return list + size_t(count) * 12;
}

// ---- #ifdef blocks ----
std::string ExtractIfdefBlock(const char* name, const std::string& source, std::string* remainder)
{
    // Matches exactly one space between the directive and the name.
    const std::string directive = std::string("#ifdef ") + name;
    std::string result;
    size_t copiedUpTo = 0;
    size_t search = 0;
    bool found = false;
    while (true)
    {
        const size_t at = source.find(directive, search);
        if (at == std::string::npos)
            break;
        const size_t after = at + directive.size();
        if (after >= source.size() || std::strchr(" \t\n\v\f\r", source[after]) == nullptr)
        {
            search = after; // a longer name, such as VERTEXLIGHT for VERTEX
            continue;
        }
        // The body starts on the next line; whatever follows the name on the directive's own line
        // goes to neither output.
        size_t bodyStart = source.find('\n', after);
        bodyStart = bodyStart == std::string::npos ? source.size() : bodyStart + 1;

        // Depth counts open conditionals, so an inner #endif does not end the block. For a body of
        // "A", "#if X", "B", "#endif", "C" it goes 1, 2, 1, 0, and the inner pair stays in the
        // result.
        int depth = 1;
        size_t position = bodyStart;
        size_t endifAt = std::string::npos;
        while (depth > 0)
        {
            const size_t nextEndif = source.find("#endif", position);
            if (nextEndif == std::string::npos)
                break;
            // This also finds #ifdef and #ifndef, which begin with the same characters, but not
            // #endif.
            const size_t nextIf = source.find("#if", position);
            if (nextIf != std::string::npos && nextIf < nextEndif)
            {
                ++depth;
                position = nextIf + 3;
                continue;
            }
            --depth;
            endifAt = nextEndif;
            // Moves past the six characters of "#endif"; text after it on that line stays in the
            // remainder.
            position = nextEndif + 6;
        }
        if (depth > 0)
            break; // an unterminated block: leave the rest to the remainder

        // endifAt now holds the #endif that brought the depth to 0, which is itself left out.
        result.append(source, bodyStart, endifAt - bodyStart);
        if (remainder != nullptr)
            remainder->append(source, copiedUpTo, at - copiedUpTo);
        // Marks where the next piece of remainder starts. It moves only after a complete block, so
        // an unterminated one is handed over whole, directive included.
        copiedUpTo = position;
        search = position;
        found = true;
    }
    // Adds the tail after the last block, or the whole source when no block was taken out.
    if (remainder != nullptr)
        remainder->append(source, found ? copiedUpTo : 0, std::string::npos);
    return result;
}
