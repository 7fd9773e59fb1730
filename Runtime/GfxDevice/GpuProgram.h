#pragma once

#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Utilities/DynamicArray.h"

#include <cstdint>
#include <set>
#include <string>
#include <vector>

// A compiled shader sub-program as the current renderer holds it, the description
// of its parameters, and the byte stream in which parameter values reach a device.

class GfxDevice;
class ShaderPropertySheet;

class GpuProgram
{
public:
    GpuProgram() = default;
    virtual ~GpuProgram() = default;
    GpuProgram(const GpuProgram&) = delete;
    GpuProgram& operator=(const GpuProgram&) = delete;

    virtual bool IsSupported() const { return !m_NotSupported; }
    // The program kind it runs as: a stage (1 vertex, 2 fragment, ...) for a
    // program of one stage, kCombinedProgramKind for one linked program of all
    // its stages; -1 until the renderer's class sets it.
    int32_t GetKind() const { return m_Kind; }
    static constexpr int32_t kCombinedProgramKind = 6;

protected:
    int32_t m_Kind = -1;
    bool m_NotSupported = false;
    bool m_Flag = false;
    int32_t m_Counter = 1;
};

// What a renderer's program class is built from and what it reports back.
struct GpuProgramSource
{
    std::string text;
    // The shader the program belongs to, for the messages about it.
    std::string shaderName;
};
class GpuProgramParameters;
struct CreateGpuProgramOutput
{
    GpuProgramParameters* parameters = nullptr;
};

// ---- Program types ----
enum GpuProgramType : int32_t
{
    kGpuProgramGLES31AEP = 2,
    kGpuProgramGLES31 = 3,
    kGpuProgramGLES3 = 4,
    kGpuProgramGLES2 = 5,
    kGpuProgramGLCore32 = 6,
    kGpuProgramGLCore41 = 7,
    kGpuProgramGLCore43 = 8,
    kGpuProgramMetalVS = 23,
    kGpuProgramMetalFS = 24,
};

// A renderer family's program class: the OpenGL ES device registers one for types
// 2-8, the Metal device one for 23 and 24.
using GpuProgramCreator = GpuProgram* (*)(int32_t type, const GpuProgramSource& source, CreateGpuProgramOutput& output);
enum GpuProgramFamily : int32_t
{
    kGpuProgramFamilyGLES = 0,
    kGpuProgramFamilyMetal = 1,
};
void SetGpuProgramCreator(GpuProgramFamily family, GpuProgramCreator creator);

// The program of a type for the current real device; null for a type it cannot
// run, and with a warning for a type outside 1-24.
GpuProgram* CreateGpuProgramOfType(int32_t type, const GpuProgramSource& source, CreateGpuProgramOutput& output);
// Whether shader loading skips programs of the type on the current real device.
bool IsGpuProgramTypeUnsupported(int32_t type);

// ---- Channel assignments ----
void InitChannelAssignments(ChannelAssigns& assigns);
// Sets the input's byte and bit when the input is not -1, and always the channel's bit.
void BindChannel(ChannelAssigns& assigns, int32_t channel, int32_t input);
// "VERTEX", "NORMAL", "COLOR", "TEXCOORD", "TEXCOORD1"-"TEXCOORD3", "TANGENT" in
// any letter case; -1 for anything else.
int32_t ShaderChannelFromName(const std::string& name);

// ---- Parameters ----
enum GpuParamFlags : uint8_t
{
    kGpuParamMatrix = 1,
    kGpuParamColumnArray = 2,
};

struct GpuValueParameter
{
    int32_t name = -1;       // FastPropertyName ID
    int32_t index = 0;       // location or byte offset
    int32_t arraySize = 0;   // 0: not an array
    int32_t baseType = 0;    // given by the creator (0 float, 1 int, 2 bool, 5 unsigned)
    uint8_t columnCount = 1; // 1 for scalars and vectors, 3 or 4 for matrices
    uint8_t rowCount = 1;
    uint8_t flags = 0;
};

struct GpuTextureParameter
{
    int32_t name = -1;
    int32_t index = 0;
    int32_t samplerIndex = 0;
    int32_t dimension = 0;
};

struct GpuBufferParameter
{
    int32_t name = -1;
    int32_t index = 0;
    int32_t value = 0;
    int32_t type = 0;
};

// A value list with its three runs (scalars, vectors, matrices) once finished.
struct GpuValueList
{
    std::vector<GpuValueParameter> values;
    int32_t scalarCount = 0;
    int32_t vectorCount = 0;
    int32_t matrixCount = 0;
};

struct GpuConstantBuffer
{
    int32_t name = -1;
    int32_t bindIndex = 0;
    int32_t size = 0;
    GpuValueList values;
    bool boundElsewhere = false;
};

// The per-draw matrices a program may read: the model-view-projection, the
// model-view and the others the device uploads before each draw.
inline constexpr int32_t kBuiltinMatrixSlotCount = 6;

// One per-draw matrix binding; location -1 means unused.
struct GpuBuiltinMatrixSlot
{
    int32_t location = -1;
    int16_t columnCount = 0;
    int16_t rowCount = 0;
    int32_t constantBufferKey = -1;
    uint8_t columnArray = 0;
};

// A value that came from a property sheet, kept so a recorded command list can
// refresh it when replayed.
enum GpuParameterPatchKind : uint8_t
{
    kGpuPatchFloat = 0,
    kGpuPatchVector = 1,
    kGpuPatchMatrix = 2,
    kGpuPatchTexture = 3, // a 12-byte texture binding
    kGpuPatchWord = 4,    // a buffer parameter's 32-bit word
};
struct GpuParameterPatch
{
    int32_t sourceIndex = -1; // -1: the global sheet
    int32_t name = -1;
    uint32_t streamOffset = 0;
    // The parameter's element count (its array length, 1 for a plain value).
    uint16_t elementCount = 0;
    uint8_t kind = kGpuPatchFloat; // a GpuParameterPatchKind
    // Texture bindings: the binding's unit and sampler.
    uint16_t unit = 0;
    int32_t sampler = 0;
};
struct GpuParameterPatchList
{
    std::vector<GpuParameterPatch> patches;
    int32_t floatCount = 0;
    int32_t vectorCount = 0;
    int32_t matrixCount = 0;
    // A texture came from neither sheet (the program's default was bound): a
    // recording cannot bind it again from a sheet.
    bool unpatchableTexture = false;
};

using GpuNameSet = std::set<int32_t>;

class GpuProgramParameters
{
public:
    static constexpr uint32_t kListEnd = 0xFFFF;
    static constexpr uint32_t kStreamEnd = 0xFFFFFFFFu;

    // constantBuffer: index of a constant buffer, or -1 for the global list.
    void AddValueParam(const char* name, int32_t index, int32_t arraySize, int32_t baseType, uint8_t columnCount,
                       uint8_t rowCount, uint8_t flags, int32_t constantBuffer, GpuNameSet* names);
    void AddMatrixParam(const char* name, int32_t index, int32_t arraySize, int32_t baseType, uint8_t columnCount,
                        uint8_t rowCount, int32_t constantBuffer, GpuNameSet* names);
    void AddVectorParam(const char* name, int32_t index, int32_t arraySize, int32_t baseType, uint8_t rowCount,
                        int32_t constantBuffer, GpuNameSet* names);
    void AddTextureParam(const char* name, int32_t index, int32_t samplerIndex, int32_t dimension, GpuNameSet* names);
    void AddBufferParam(const char* name, int32_t index, int32_t value, int32_t type, GpuNameSet* names);
    // Returns the index of the new constant buffer.
    int32_t AddConstantBuffer(const char* name, int32_t bindIndex, int32_t size);
    // Sorts each value list into its runs and computes the stream size bound.
    void FinishParameters();

    const GpuValueList& GetValues() const { return m_Values; }
    const std::vector<GpuTextureParameter>& GetTextures() const { return m_Textures; }
    const std::vector<GpuBufferParameter>& GetBuffers() const { return m_Buffers; }
    std::vector<GpuConstantBuffer>& GetConstantBuffers() { return m_ConstantBuffers; }
    const std::vector<GpuConstantBuffer>& GetConstantBuffers() const { return m_ConstantBuffers; }
    const GpuBuiltinMatrixSlot& GetBuiltinMatrix(int32_t index) const { return m_BuiltinMatrices[index]; }
    uint32_t GetStreamSize() const { return m_StreamSize; }

    std::vector<std::pair<int32_t, int32_t>> imageParameters; // {name, image unit}
    std::vector<int32_t> atomicCounterBindings;

private:
    GpuValueList m_Values;
    std::vector<GpuTextureParameter> m_Textures;
    std::vector<GpuBufferParameter> m_Buffers;
    std::vector<GpuConstantBuffer> m_ConstantBuffers;
    GpuBuiltinMatrixSlot m_BuiltinMatrices[kBuiltinMatrixSlotCount];
    uint32_t m_StreamSize = 0;
};

// When the name is one of the six per-draw matrices (or an alias), stores the
// binding in that matrix's slot and answers true; otherwise false.
bool SetBuiltinMatrixStateParam(GpuBuiltinMatrixSlot slots[6], const char* name, int32_t location, int16_t columnCount,
                                int16_t rowCount, int32_t constantBufferKey, uint8_t columnArray);

// The sheets values are looked up in, most specific first.
struct GpuPropertySources
{
    const ShaderPropertySheet* sheets[2] = {nullptr, nullptr};
    int32_t count = 0;
    // Which of the sheets is the global one (its patches carry source -1).
    int32_t globalIndex = -1;

    // The local sheet, then the global one; either may be absent.
    static GpuPropertySources LocalThenGlobal(const ShaderPropertySheet* local, const ShaderPropertySheet* global)
    {
        GpuPropertySources sources;
        if (local != nullptr)
            sources.sheets[sources.count++] = local;
        if (global != nullptr)
        {
            sources.globalIndex = sources.count;
            sources.sheets[sources.count++] = global;
        }
        return sources;
    }
};

// ---- Property values for program parameters ----
// Where a parameter's value came from.
enum class PropertyValueSource : int32_t
{
    kNone = 0, // the default: zeros, or texture 0
    kLocal,
    kGlobal,
    kBuiltin, // the device's built-in values
};
struct PropertyValueRef
{
    const uint8_t* data = nullptr; // null for the default
    int32_t count = 0;             // array elements the source holds
    PropertyValueSource source = PropertyValueSource::kNone;
};
// The local sheet's run of the kind, then the global sheet's, then for a built-in
// ID the device's values; an ID of -1 or one nobody holds gives the default.
PropertyValueRef GetFloatPropertyValue(const ShaderPropertySheet* local, const ShaderPropertySheet* global,
                                       int32_t name);
PropertyValueRef GetVectorPropertyValue(const ShaderPropertySheet* local, const ShaderPropertySheet* global,
                                        int32_t name);
PropertyValueRef GetMatrixPropertyValue(const ShaderPropertySheet* local, const ShaderPropertySheet* global,
                                        int32_t name);
struct TextureParameterValue
{
    TextureID texture;
    PropertyValueSource source = PropertyValueSource::kNone;
};
// A sheet's entry counts when it holds a texture of the dimension (6 takes any);
// otherwise its default texture, when that is a built-in one the device has of a
// fitting dimension. The local sheet is asked first, then the global one.
TextureParameterValue GetTexturePropertyValue(const ShaderPropertySheet* local, const ShaderPropertySheet* global,
                                             int32_t name, int32_t dimension);
// The binding of a texture parameter; texture 0 binds the default texture of the
// parameter's dimension.
TextureBinding MakeTextureBinding(TextureID texture, int32_t unit, int32_t sampler, int32_t dimension);
// The default textures come from the texture code, which installs its lookup.
using DefaultTextureLookup = TextureID (*)(int32_t dimension);
void SetDefaultTextureLookup(DefaultTextureLookup lookup);

// Appends the parameters' value stream to output: for each value list, keys
// (element count << 16 | index) followed by the elements (missing ones zero),
// closed by 0xFFFF; a constant buffer bound elsewhere is 0xFFFF alone. Then the
// texture count and each texture's binding {unit, sampler, texture}, the buffers (index, ID) and 0xFFFFFFFF.
void WriteParameterValues(const GpuProgramParameters& parameters, const GpuPropertySources& sources,
                          GpuParameterPatchList* patches, dynamic_array<uint8_t>& output);
// The same from one sheet, skipping the values it does not have and the textures
// it holds none of (or of another dimension).
void WriteParameterValuesFromSheet(const GpuProgramParameters& parameters, const ShaderPropertySheet& sheet,
                                   dynamic_array<uint8_t>& output);
// Float offsets of every value (globals first, then each constant buffer), and a
// NaN-filled array of the total length.
void ComputeConstantBufferOffsets(const GpuProgramParameters& parameters, std::vector<int32_t>& offsets,
                                  std::vector<float>& values);

// Whether a uniform is an array: its name ends in "[0]" (names of 4 characters or
// more) or its array size is above 1.
bool IsArrayParameterName(const char* name, size_t length, int32_t arraySize, bool* isArray);
// Binds a texture list (a u32 count, then 12-byte bindings) and answers the
// position after it.
const uint8_t* ApplyTextureParams(const uint8_t* list, GfxDevice& device, int32_t shaderType);

// The text of every "#ifdef <name>" block of a source (nested #if blocks kept
// whole); with a remainder, what lies outside the blocks goes there.
std::string ExtractIfdefBlock(const char* name, const std::string& source, std::string* remainder);
