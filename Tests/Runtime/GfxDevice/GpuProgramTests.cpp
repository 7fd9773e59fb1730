/*
 * Exercises program type checks, parameter streams, property lookup and source helpers against a
 * recording device, so results can be compared as plain words, ids and strings. Tests of program
 * creation and of the parameter stream each build on a fixture, while the remaining helpers are
 * tested on their own. Much of the tested code reads process-wide state: the current device, the
 * program creators, the graphics capabilities and the default texture lookup. A test therefore
 * installs what it needs first and clears it again before its local device is destroyed. Stream
 * tests fill parameters and a sheet, write the bytes, then compare them as 32-bit words.
 */
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/Graphics/GraphicsCaps.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Shaders/BuiltinShaderParamNames.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/RecordingGfxDevice.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace
{
// Holds only the requested type, so creating one compiles no shader and the tests can look purely
// at whether creation was allowed.
class CountedProgram : public GpuProgram
{
public:
    explicit CountedProgram(int32_t type) : type(type) {}
    int32_t type;
};

// Ignores the source and output and never returns null. A null result from the device in these
// tests therefore comes from its own checks before the creator is reached.
GpuProgram* CreateCountedProgram(int32_t type, const GpuProgramSource&, CreateGpuProgramOutput&)
{
    return new CountedProgram(type);
}

// Registers the same creator for the GLES and Metal families, so a refusal depends on the renderer
// and level set on the device, not on which creator is present. GoogleTest builds a new fixture
// for each test, which gives each one a new device.
class GpuProgramTypes : public testing::Test
{
protected:
    RecordingGfxDevice device;
    void SetUp() override
    {
        SetGfxDevice(&device);
        SetGpuProgramCreator(kGpuProgramFamilyGLES, &CreateCountedProgram);
        SetGpuProgramCreator(kGpuProgramFamilyMetal, &CreateCountedProgram);
    }
    // The device is a member of the fixture, so the global pointer has to be cleared before the
    // fixture goes away. Resetting the GLES capabilities keeps a flag set by one test, such as
    // hasES31Compatibility, from changing what the next one may create.
    void TearDown() override
    {
        SetGfxDevice(nullptr);
        SetGpuProgramCreator(kGpuProgramFamilyGLES, nullptr);
        SetGpuProgramCreator(kGpuProgramFamilyMetal, nullptr);
        GetGraphicsCapabilities().gles = GraphicsCapsGLES{};
    }
    // Asks the device for a program with empty source and reports whether it got one. The program
    // belongs to the caller, so it is deleted here; deleting null does nothing, so a refused type
    // needs no branch of its own.
    bool Creates(int32_t type)
    {
        GpuProgramSource source;
        CreateGpuProgramOutput output;
        GpuProgram* program = device.CreateGpuProgram(type, source, output);
        delete program;
        return program != nullptr;
    }
};

TEST_F(GpuProgramTypes, ProgramsNeedTheirRendererAndContextLevel)
{
    struct Case
    {
        int32_t renderer;
        int32_t level;
        int32_t type;
        bool created;
    };
    // Rows come in pairs around a limit where possible. On the ES 3.x renderer kGpuProgramGLES31
    // is refused at level 2 and created at level 3, while kGpuProgramGLES31AEP is refused at 3 and
    // needs 4. Other rows ask for a type of another renderer, which is refused at the given level.
    const Case cases[] = {
        {kGfxRendererOpenGLES3x, 3, kGpuProgramGLES31AEP, false},
        {kGfxRendererOpenGLES3x, 4, kGpuProgramGLES31AEP, true},
        {kGfxRendererOpenGLES3x, 3, kGpuProgramGLES31, true},
        {kGfxRendererOpenGLES3x, 2, kGpuProgramGLES31, false},
        {kGfxRendererOpenGLES20, 1, kGpuProgramGLES2, true},
        {kGfxRendererOpenGLES20, 1, kGpuProgramGLES3, false},
        {kGfxRendererOpenGLCore, 9, kGpuProgramGLCore41, true},
        {kGfxRendererOpenGLCore, 10, kGpuProgramGLCore43, false},
        {kGfxRendererMetal, 0, kGpuProgramMetalVS, true},
        {kGfxRendererMetal, 0, kGpuProgramGLES3, false},
        {kGfxRendererOpenGLES3x, 2, kGpuProgramMetalFS, false},
        {kGfxRendererOpenGLES3x, 2, 1, false},
    };
    for (const Case& test : cases)
    {
        device.SetRenderer(test.renderer);
        device.SetContextLevel(test.level);
        EXPECT_EQ(Creates(test.type), test.created)
            << "type " << test.type << " on renderer " << test.renderer << " level " << test.level;
        // The support query has to give the opposite answer to creation for each row, so that
        // types filtered out by the query are the ones the device would refuse.
        EXPECT_EQ(IsGpuProgramTypeUnsupported(test.type), !test.created) << "type " << test.type;
    }
}

TEST_F(GpuProgramTypes, TheCompatibilityFlagLetsADesktopContextRunES31)
{
    device.SetRenderer(kGfxRendererOpenGLES3x);
    device.SetContextLevel(3);
    EXPECT_FALSE(Creates(kGpuProgramGLES31AEP));
    // Level 3 alone was too low for this type a line earlier. The flag lifts that limit for
    // creation only, so here creation succeeds while the support query still reports the type as
    // unsupported.
    GetGraphicsCapabilities().gles.hasES31Compatibility = true;
    EXPECT_TRUE(Creates(kGpuProgramGLES31AEP));
    EXPECT_TRUE(IsGpuProgramTypeUnsupported(kGpuProgramGLES31AEP)) << "shader loading ignores the flag";
}

TEST_F(GpuProgramTypes, UnrecognisedTypesWarn)
{
    device.SetRenderer(kGfxRendererOpenGLES3x);
    for (int32_t type : {30, 0, -1})
    {
        // A new capture for each type makes the expected count of one apply to that type alone,
        // instead of adding up over the loop.
        LogCapture log;
        EXPECT_FALSE(Creates(type));
        EXPECT_EQ(log.CountContaining("GpuProgram creation error: shader program type is unrecognised. You might "
                                      "have a precompiled shader asset from an old Roved version."),
                  1u)
            << "type " << type;
    }
    LogCapture quiet;
    EXPECT_FALSE(Creates(kGpuProgramMetalVS));
    EXPECT_EQ(quiet.Count(), 0u) << "a type this device cannot run is refused silently";
    // The same Metal type was just refused under the ES renderer. With this renderer value the
    // query no longer reports it as unsupported.
    device.SetRenderer(4);
    EXPECT_FALSE(IsGpuProgramTypeUnsupported(kGpuProgramMetalVS)) << "without a renderer every type is kept";
}

// ---- Parameters and the value stream ----
std::vector<uint32_t> Words(const dynamic_array<uint8_t>& bytes)
{
    // Rounds down to whole words, so up to three trailing bytes would be dropped. Copying with
    // memcpy avoids reading the byte buffer through a pointer of another type.
    std::vector<uint32_t> words(bytes.size() / 4);
    std::memcpy(words.data(), bytes.data(), words.size() * 4);
    return words;
}

// Gives the bit pattern of a float, so that floats and integer keys can sit in one expected vector
// and are compared exactly, without a tolerance.
uint32_t Bits(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, 4);
    return bits;
}

// Supplies one parameter of each kind plus two special cases: _Missing, which the sheet never
// sets, and _Tint, which has two elements but gets only one. Together they show what is written
// when a value is absent or too short.
class GpuParameterStream : public testing::Test
{
protected:
    void SetUp() override
    {
        GetFastPropertyNameRegistry().InitializeNameMap();
        // The second argument is the index that reappears in the low half of the stream key: 3
        // here, 5 for _Tint, 9 for _Bend and 4 for _Missing.
        parameters.AddValueParam("_Glossiness", 3, 0, 0, 1, 1, 0, -1, nullptr);
        parameters.AddVectorParam("_Tint", 5, 2, 0, 4, -1, nullptr);
        parameters.AddMatrixParam("_Bend", 9, 0, 0, 4, 4, -1, nullptr);
        parameters.AddValueParam("_Missing", 4, 0, 0, 1, 1, 0, -1, nullptr);
        parameters.AddValueParam("glstate_matrix_mvp", 0, 0, 0, 4, 4, kGpuParamMatrix | kGpuParamColumnArray, -1,
                                 nullptr);
        parameters.AddTextureParam("_MainTex", 1, 2, 2, nullptr);
        parameters.AddBufferParam("_Data", 6, 44, 0, nullptr);
        // Comes after the last parameter is added and before anything reads the lists; the other
        // test that fills parameters keeps the same order.
        parameters.FinishParameters();

        sheet.SetFloat(FastPropertyName::GetID("_Glossiness"), 0, 0.25f);
        const Vector4f tint[1] = {Vector4f{1, 2, 3, 4}}; // one of the two elements
        sheet.SetArray(FastPropertyName::GetID("_Tint"), kShaderPropertyVector, tint, sizeof(Vector4f), 1);
        Matrix4x4f bend;
        bend.SetTranslate(Vector3f{7, 8, 9});
        sheet.SetMatrix(FastPropertyName::GetID("_Bend"), bend, 0);
    }

    GpuProgramParameters parameters;
    ShaderPropertySheet sheet{kMemShader};
};

TEST_F(GpuParameterStream, WritesTheFixtureByteForByte)
{
    EXPECT_EQ(parameters.GetValues().scalarCount, 2);
    EXPECT_EQ(parameters.GetValues().vectorCount, 1);
    // Two matrices were added but only _Bend is counted. glstate_matrix_mvp is recognised by name
    // and goes to a built-in slot instead, so it does not appear in the value stream either.
    EXPECT_EQ(parameters.GetValues().matrixCount, 1);
    const GpuBuiltinMatrixSlot& mvp = parameters.GetBuiltinMatrix(0);
    EXPECT_EQ(mvp.location, 0);
    EXPECT_EQ(mvp.columnArray, 1);
    EXPECT_EQ(mvp.constantBufferKey, -1);

    GpuPropertySources sources;
    sources.sheets[0] = &sheet;
    sources.count = 1;
    GpuParameterPatchList patches;
    dynamic_array<uint8_t> stream;
    WriteParameterValues(parameters, sources, &patches, stream);

    // Each value starts with a key holding the element count in the upper 16 bits and the
    // parameter index in the lower 16. For _Tint that is (2 << 16) | 5 = 0x20005, followed by 2 *
    // 4 = 8 floats. Scalars come first, then vectors, then matrices, which is why _Missing
    // precedes _Tint although it was added later.
    std::vector<uint32_t> expected = {
        (1u << 16) | 3, Bits(0.25f),                                        // _Glossiness
        (1u << 16) | 4, 0,                                                  // _Missing: zero
        (2u << 16) | 5, Bits(1),     Bits(2), Bits(3), Bits(4), 0, 0, 0, 0, // _Tint: second element zero
        (1u << 16) | 9,                                                     // _Bend
    };
    // The translation 7, 8, 9 stands at elements 12 to 14, so the matrix is written column by
    // column. A transposed write would put these values at 3, 7 and 11 and fail the comparison.
    const float bend[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 7, 8, 9, 1};
    for (float value : bend)
        expected.push_back(Bits(value));
    // Ends the value part. A reader can tell it from a key because its upper half, the element
    // count, is zero.
    expected.push_back(0xFFFF);
    expected.insert(expected.end(), {1, 1, 2, 0}); // one texture: unit 1, sampler 2, none set
    expected.insert(expected.end(), {0, 0, 0xFFFFFFFFu}); // buffer 0 of the list, no sheet names one
    EXPECT_EQ(Words(stream), expected);
    EXPECT_LE(stream.size(), parameters.GetStreamSize());
    // One patch each for _Glossiness, _Tint and _Bend. _Missing was written as zero but has no
    // source in the sheet, so it gets no patch.
    EXPECT_EQ(patches.patches.size(), 3u);
    EXPECT_EQ(patches.floatCount, 1);
    EXPECT_EQ(patches.vectorCount, 1);
    EXPECT_EQ(patches.matrixCount, 1);
    // Offsets are in bytes and point at the value, not its key: _Glossiness has its key in bytes 0
    // to 3 and its float at byte 4.
    EXPECT_EQ(patches.patches[0].streamOffset, 4u);

    // From a sheet, values it does not have and empty textures are left out.
    dynamic_array<uint8_t> fromSheet;
    // Here the key of _Tint moves up to word 2, directly after the two words of _Glossiness,
    // because _Missing takes no space. In the full stream above it was at word 4.
    WriteParameterValuesFromSheet(parameters, sheet, fromSheet);
    const std::vector<uint32_t> words = Words(fromSheet);
    ASSERT_GE(words.size(), 4u);
    EXPECT_EQ(words[2], (2u << 16) | 5) << "the missing scalar's key is not written";
    // The buffer entry fills the last three words, as in the full stream, so the fourth word from
    // the end is the texture count.
    EXPECT_EQ(words[words.size() - 4], 0u) << "no textures";
}

// Light, ambient and SH values the render loops write on the device reach the
// programs that declare them; a sheet's value of the same name still wins.
TEST(GpuProgramHelpers, BuiltinValuesComeFromTheDeviceUnlessASheetHasThem)
{
    RecordingGfxDevice device;
    SetGfxDevice(&device);
    GpuProgramParameters parameters;
    parameters.AddVectorParam("_LightColor0", 1, 0, 0, 4, -1, nullptr);
    parameters.AddVectorParam("roved_SHAr", 2, 0, 0, 4, -1, nullptr);
    parameters.AddMatrixParam("roved_WorldToLight", 3, 0, 0, 4, 4, -1, nullptr);
    parameters.FinishParameters();
    // The device tables are indexed by the property index after masking, whereas the sheets take
    // the whole name. Leaving out the mask would address a different entry whenever higher bits
    // are set.
    device.GetBuiltinValues().vectors[FastPropertyName::GetID("_LightColor0").index & kFastPropertyIndexMask] =
        Vector4f{0.5f, 0.25f, 1.0f, 1.0f};
    Matrix4x4f toLight;
    toLight.SetScale(Vector3f{2.0f, 2.0f, 2.0f});
    device.GetBuiltinValues().matrices[FastPropertyName::GetID("roved_WorldToLight").index & kFastPropertyIndexMask] =
        toLight;
    ShaderPropertySheet sheet{kMemShader};
    sheet.SetVector(FastPropertyName::GetID("roved_SHAr"), Vector4f{9, 9, 9, 9}, 0);
    GpuPropertySources sources;
    sources.sheets[0] = &sheet;
    sources.count = 1;
    GpuParameterPatchList patches;
    dynamic_array<uint8_t> stream;
    WriteParameterValues(parameters, sources, &patches, stream);
    // The stream already holds copies of the values, so the device is no longer needed. Clearing
    // the pointer before the ASSERT below matters, since a failed ASSERT returns at once and would
    // leave the global pointing at a destroyed device.
    SetGfxDevice(nullptr);

    const std::vector<uint32_t> words = Words(stream);
    // Two vectors take 5 words each, the matrix takes 17 and the end marker 1, which makes 28
    // before the texture and buffer parts.
    ASSERT_GE(words.size(), 28u);
    EXPECT_EQ((std::vector<uint32_t>(words.begin(), words.begin() + 10)),
              (std::vector<uint32_t>{(1u << 16) | 1, Bits(0.5f), Bits(0.25f), Bits(1.0f), Bits(1.0f), (1u << 16) | 2,
                                     Bits(9), Bits(9), Bits(9), Bits(9)}));
    EXPECT_EQ(words[10], (1u << 16) | 3);
    EXPECT_EQ(words[11], Bits(2.0f));
    EXPECT_EQ(patches.patches.size(), 3u) << "sheet and built-in values are both patched on replay";
}

// Covers the search order for single values. _LookupA is in both sheets and must give the local 1,
// not the global 2; _LookupB is only in the global sheet and gives 3; _LightColor0 is in neither
// and comes from the device.
TEST(GpuProgramHelpers, ParameterValuesComeFromTheLocalSheetThenTheGlobalOneThenTheDevice)
{
    RecordingGfxDevice device;
    SetGfxDevice(&device);
    const auto id = [](const char* name) { return FastPropertyName::GetID(name).index; };
    ShaderPropertySheet local{kMemShader};
    ShaderPropertySheet global{kMemShader};
    local.SetVector(FastPropertyName::GetID("_LookupA"), Vector4f{1, 1, 1, 1}, 0);
    global.SetVector(FastPropertyName::GetID("_LookupA"), Vector4f{2, 2, 2, 2}, 0);
    global.SetVector(FastPropertyName::GetID("_LookupB"), Vector4f{3, 3, 3, 3}, 0);
    local.SetFloat(FastPropertyName::GetID("_LookupF"), 0, 4.0f);
    device.GetBuiltinValues().vectors[id("_LightColor0") & kFastPropertyIndexMask] = Vector4f{0.5f, 0, 0, 1};
    Matrix4x4f toLight;
    toLight.SetScale(Vector3f{2.0f, 2.0f, 2.0f});
    device.GetBuiltinValues().matrices[id("roved_WorldToLight") & kFastPropertyIndexMask] = toLight;

    using Lookup = PropertyValueRef (*)(const ShaderPropertySheet*, const ShaderPropertySheet*, int32_t);
    struct Case
    {
        Lookup lookup;
        int32_t name;
        PropertyValueSource source;
        float first; // the value's first float
    };
    // The vector lookup of _LookupF shows that a name stored with another type counts as not
    // found, although the float lookup in the next row finds it. A name of -1 also yields no
    // source.
    const Case cases[] = {
        {&GetVectorPropertyValue, id("_LookupA"), PropertyValueSource::kLocal, 1.0f},
        {&GetVectorPropertyValue, id("_LookupB"), PropertyValueSource::kGlobal, 3.0f},
        {&GetVectorPropertyValue, id("_LightColor0"), PropertyValueSource::kBuiltin, 0.5f},
        {&GetVectorPropertyValue, id("_LookupNeverSet"), PropertyValueSource::kNone, 0.0f},
        {&GetVectorPropertyValue, -1, PropertyValueSource::kNone, 0.0f},
        {&GetVectorPropertyValue, id("_LookupF"), PropertyValueSource::kNone, 0.0f}, // a float, not a vector
        {&GetFloatPropertyValue, id("_LookupF"), PropertyValueSource::kLocal, 4.0f},
        {&GetMatrixPropertyValue, id("roved_WorldToLight"), PropertyValueSource::kBuiltin, 2.0f},
    };
    for (const Case& c : cases)
    {
        const PropertyValueRef found = c.lookup(&local, &global, c.name);
        EXPECT_EQ(found.source, c.source) << FastPropertyName(c.name).GetName();
        // Nothing found means a null data pointer, so the row must stop here before the copy below
        // reads through it.
        if (c.source == PropertyValueSource::kNone)
        {
            EXPECT_EQ(found.data, nullptr);
            continue;
        }
        ASSERT_NE(found.data, nullptr);
        float first = 0;
        std::memcpy(&first, found.data, 4);
        EXPECT_EQ(first, c.first) << FastPropertyName(c.name).GetName();
        EXPECT_EQ(found.count, 1);
    }
    SetGfxDevice(nullptr);
}

// A texture is accepted only if its dimension fits the parameter, and a mismatch lets the search
// go on rather than end it. The order is local sheet, global sheet, then the built-in texture
// named as the property's default.
TEST(GpuProgramHelpers, TextureParametersNeedATextureOfTheirDimensionAndFallBackToDefaults)
{
    RecordingGfxDevice device;
    SetGfxDevice(&device);
    int32_t grey = -1;
    // The lookup writes the table index that the next line uses. The ASSERT keeps a failed lookup
    // from indexing the table with the initial -1.
    ASSERT_TRUE(IsBuiltinTexEnvParam("grey", &grey));
    device.GetBuiltinValues().textures[grey] = BuiltinTexEnvValue{TextureID{77}, 0, kTexDim2D, -1};
    const auto name = [](const char* text) { return FastPropertyName::GetID(text); };
    ShaderPropertySheet local{kMemShader};
    ShaderPropertySheet global{kMemShader};
    local.SetTextureID(name("_TexA"), 21, kTexDim2D);
    global.SetTextureID(name("_TexA"), 31, kTexDim2D);
    global.SetTextureID(name("_TexCube"), 41, kTexDimCube);
    local.SetTextureID(name("_TexWrongDim"), 51, kTexDim3D);
    global.SetTextureID(name("_TexWrongDim"), 52, kTexDim2D);
    local.AddTexture(name("_TexGrey"), kTexDim2D, "grey"); // no texture yet, grey by default

    struct Case
    {
        const char* property; // null: -1
        int32_t dimension;
        uint32_t texture;
        PropertyValueSource source;
    };
    // For _TexWrongDim the local texture 51 is 3D, so a 2D request passes over it and takes 52
    // from the global sheet. _TexGrey has no texture of its own and gets 77 for a 2D request, but
    // nothing for a cube, because the grey default is itself 2D.
    const Case cases[] = {
        {"_TexA", kTexDim2D, 21, PropertyValueSource::kLocal},
        {"_TexA", kTexDimAny, 21, PropertyValueSource::kLocal},
        {"_TexCube", kTexDimCube, 41, PropertyValueSource::kGlobal},
        {"_TexCube", kTexDim2D, 0, PropertyValueSource::kNone},
        {"_TexWrongDim", kTexDim2D, 52, PropertyValueSource::kGlobal},
        {"_TexGrey", kTexDim2D, 77, PropertyValueSource::kBuiltin},
        {"_TexGrey", kTexDimCube, 0, PropertyValueSource::kNone},
        {nullptr, kTexDim2D, 0, PropertyValueSource::kNone},
    };
    for (const Case& c : cases)
    {
        const int32_t property = c.property != nullptr ? name(c.property).index : -1;
        const TextureParameterValue found = GetTexturePropertyValue(&local, &global, property, c.dimension);
        EXPECT_EQ(found.texture.id, c.texture) << (c.property ? c.property : "-1") << " dimension " << c.dimension;
        EXPECT_EQ(found.source, c.source) << (c.property ? c.property : "-1") << " dimension " << c.dimension;
    }
    SetGfxDevice(nullptr);

    // Texture 0 binds the default texture of the parameter's dimension once the
    // texture code has installed its lookup.
    EXPECT_EQ(MakeTextureBinding(TextureID{0}, 3, 1, kTexDimCube).texture.id, 0u);
    // Returns an id that depends on the dimension, so the result shows which dimension was passed:
    // 904 below is 900 plus the value of kTexDimCube. Texture 21 keeps its id, since the lookup is
    // for texture 0 only.
    SetDefaultTextureLookup([](int32_t dimension) { return TextureID{uint32_t(900 + dimension)}; });
    const TextureBinding fallback = MakeTextureBinding(TextureID{0}, 3, 1, kTexDimCube);
    EXPECT_EQ(fallback.textureUnit, 3);
    EXPECT_EQ(fallback.samplerUnit, 1);
    EXPECT_EQ(fallback.texture.id, 904u);
    EXPECT_EQ(MakeTextureBinding(TextureID{21}, 0, 0, kTexDim2D).texture.id, 21u);
    // The lookup is global and would otherwise stay installed for later tests, which could then no
    // longer see texture 0 stay 0.
    SetDefaultTextureLookup(nullptr);
}

// A recognised name fills its fixed slot and returns true: _Object2World goes to slot 2 and
// glstate_matrix_invtrans_modelview0 to slot 5. An unrecognised name such as roved_MatrixV returns
// false, and slot 0 still has its initial location of -1.
TEST(GpuProgramHelpers, PerDrawMatricesTakeTheirSlotByNameOrAlias)
{
    GpuBuiltinMatrixSlot slots[6];
    EXPECT_TRUE(SetBuiltinMatrixStateParam(slots, "_Object2World", 7, 4, 4, -1, 0));
    EXPECT_EQ(slots[2].location, 7);
    EXPECT_TRUE(SetBuiltinMatrixStateParam(slots, "glstate_matrix_invtrans_modelview0", 3, 3, 3, 0x400012, 1));
    EXPECT_EQ(slots[5].constantBufferKey, 0x400012);
    EXPECT_EQ(slots[5].columnArray, 1);
    EXPECT_FALSE(SetBuiltinMatrixStateParam(slots, "roved_MatrixV", 1, 4, 4, -1, 0));
    EXPECT_EQ(slots[0].location, -1);
}

TEST_F(GpuParameterStream, ConstantBufferOffsetsCountFloats)
{
    std::vector<int32_t> offsets;
    std::vector<float> values;
    ComputeConstantBufferOffsets(parameters, offsets, values);
    // Offsets follow the stream's order of scalars, vectors and matrices: _Glossiness at 0,
    // _Missing at 1, _Tint at 2 and _Bend at 2 + 2 * 4 = 10. The 16 floats of _Bend bring the
    // total to 26.
    EXPECT_EQ(offsets, (std::vector<int32_t>{0, 1, 2, 10}));
    ASSERT_EQ(values.size(), 26u);
    // Values start as NaN, which compares unequal to everything including itself, so a first
    // comparison with any real value sees a change.
    EXPECT_TRUE(std::isnan(values[0]));
}

TEST(GpuProgramHelpers, ArrayNamesChannelsAndAssignments)
{
    struct ArrayCase
    {
        const char* name;
        int32_t arraySize;
        bool isArray;
    };
    // A name counts as an array if it ends in an index after at least one other character, or if
    // its size is above 1. So "[0]" with size 1 is not an array, while "abc" with size 2 is.
    const ArrayCase arrays[] = {{"a[0]", 1, true}, {"[0]", 1, false}, {"abc", 2, true}, {"colors", 1, false}};
    for (const ArrayCase& test : arrays)
    {
        // Starts with the wrong answer, so the check on the output parameter fails if the function
        // returns the right value but does not write it.
        bool isArray = !test.isArray;
        EXPECT_EQ(IsArrayParameterName(test.name, std::strlen(test.name), test.arraySize, &isArray), test.isArray)
            << test.name;
        EXPECT_EQ(isArray, test.isArray) << test.name;
    }

    EXPECT_EQ(ShaderChannelFromName("texcoord1"), 4);
    EXPECT_EQ(ShaderChannelFromName("Tangent"), 7);
    EXPECT_EQ(ShaderChannelFromName("TEXCOORD4"), -1);

    ChannelAssigns assigns;
    InitChannelAssignments(assigns);
    BindChannel(assigns, kShaderChannelColor, 5);
    // A target of -1 still marks the channel in sourceMask but binds nothing, so targetMask keeps
    // only bit 5 from the colour channel.
    BindChannel(assigns, kShaderChannelNormal, -1);
    EXPECT_EQ(assigns.targetMask, 1u << 5);
    EXPECT_EQ(assigns.sourceMask, (1u << kShaderChannelColor) | (1u << kShaderChannelNormal));
    EXPECT_EQ(assigns.channels[5], kShaderChannelColor);
    EXPECT_EQ(assigns.channels[0], kNoShaderChannel);
}

TEST(GpuProgramHelpers, TextureListsBindAndAdvance)
{
    RecordingGfxDevice device;
    // The list starts with a count of 2, followed by two triples of texture unit, sampler unit and
    // texture id. The final word lies beyond the list and must not be consumed: the returned
    // pointer is 1 + 2 * 3 = 7 words in, where the next part of a stream would begin.
    const uint32_t list[] = {2, 2, 0, 10, 4, 1, 11, 0xDEAD};
    const uint8_t* end = ApplyTextureParams(reinterpret_cast<const uint8_t*>(list), device, 2);
    EXPECT_EQ(end, reinterpret_cast<const uint8_t*>(list + 7));
    EXPECT_EQ(device.calls, (std::vector<std::string>{"SetTextures(2, 2, 0, 10)", "SetTextures(2, 4, 1, 11)"}));
}

// ---- #ifdef blocks ----
TEST(GpuProgramHelpers, IfdefBlocksAreCutOutWhole)
{
    struct Case
    {
        const char* source;
        const char* block;
        const char* remainder;
    };
    // The cut runs from "#ifdef" through "#endif" and leaves the line break after it, hence the
    // empty line in the first remainder. The name must match whole, so VERTEXLIGHT is not VERTEX,
    // though a tab may follow it. Nested conditionals are counted to find the right "#endif",
    // several blocks are joined in order, and an unclosed block stays in the remainder.
    const Case cases[] = {
        {"common\n#ifdef VERTEX\nvs\n#endif\ntail\n", "vs\n", "common\n\ntail\n"},
        {"#ifdef VERTEXLIGHT\nlight\n#endif\n", "", "#ifdef VERTEXLIGHT\nlight\n#endif\n"},
        {"#ifdef VERTEXLIGHT\nx\n#endif\n#ifdef VERTEX\ny\n#endif", "y\n", "#ifdef VERTEXLIGHT\nx\n#endif\n"},
        {"#ifdef VERTEX\na\n#if B\nb\n#endif\nc\n#endif\nrest", "a\n#if B\nb\n#endif\nc\n", "\nrest"},
        {"#ifdef VERTEX\n1\n#endif\nmid\n#ifdef VERTEX\t\n2\n#endif\n", "1\n2\n", "\nmid\n\n"},
        {"#ifdef VERTEX\nnever closed\n", "", "#ifdef VERTEX\nnever closed\n"},
    };
    for (const Case& test : cases)
    {
        std::string remainder;
        EXPECT_EQ(ExtractIfdefBlock("VERTEX", test.source, &remainder), test.block) << test.source;
        EXPECT_EQ(remainder, test.remainder) << test.source;
    }
    // The remainder is optional: with null only the block is returned.
    EXPECT_EQ(ExtractIfdefBlock("FRAGMENT", "#ifdef FRAGMENT\nfs\n#endif\n", nullptr), "fs\n");
}
} // namespace
