/*
 * Checks how a property sheet keeps a texture together with the vectors derived from it: scale and
 * offset, texel size and HDR decode values. Each test builds its own sheets, writes through the
 * texture setters and reads the vectors back by name with the helpers at the top. The cases cover
 * which companions an assignment adds, what a dimension mismatch does, when scale and offset snap,
 * and whether companions are still found after other properties arrive or the texture is copied to
 * another sheet.
 */
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// Entries of one kind lie next to each other, from that kind's boundary up to the boundary of the
// next kind. The names come back in sheet order, so comparing the whole list also pins the order
// of the companions.
std::vector<std::string> VectorNamesOf(const ShaderPropertySheet& sheet)
{
    std::vector<std::string> names;
    for (int32_t i = sheet.GetKindBoundary(kShaderPropertyVector); i < sheet.GetKindBoundary(kShaderPropertyVector + 1);
         ++i)
        names.emplace_back(sheet.GetName(i).GetName());
    return names;
}

Vector4f VectorNamed(const ShaderPropertySheet& sheet, const char* name)
{
    const int32_t index = sheet.FindPropertyIndex(FastPropertyName::GetID(name), kShaderPropertyVector);
    // A missing name is reported without stopping the test, so the return must not index with the
    // negative result and gives a default vector instead.
    EXPECT_GE(index, 0) << name;
    return index >= 0 ? sheet.GetVector(index) : Vector4f{};
}

// Compares without tolerance, since the snapping cases differ from their snapped values by less
// than a millionth.
void ExpectVector(const Vector4f& actual, const Vector4f& expected)
{
    EXPECT_EQ(actual.x, expected.x);
    EXPECT_EQ(actual.y, expected.y);
    EXPECT_EQ(actual.z, expected.z);
    EXPECT_EQ(actual.w, expected.w);
}
} // namespace

TEST(ShaderPropertySheetTextures, SetTextureAddsTheEntryAndItsThreeCompanions)
{
    ShaderPropertySheet sheet(kMemShader);
    const FastPropertyName mainTex = FastPropertyName::GetID("_MainTex");
    ShaderTextureSource texture;
    texture.textureID = 7;
    texture.dimension = kTexDim2D;
    texture.texelWidth = 1.0f / 256;
    texture.texelHeight = 1.0f / 128;
    texture.width = 256;
    texture.height = 128;
    sheet.SetTexture(mainTex, &texture);

    EXPECT_EQ(VectorNamesOf(sheet), (std::vector<std::string>{"_MainTex_ST", "_MainTex_TexelSize", "_MainTex_HDR"}));
    // Every vector in this sheet came with the texture, so each descriptor has to carry the
    // companion bit.
    for (int32_t i = sheet.GetKindBoundary(kShaderPropertyVector); i < sheet.GetKindBoundary(kShaderPropertyVector + 1);
         ++i)
        EXPECT_NE(sheet.GetDescriptor(i) & kShaderPropertyCompanionBit, 0u);
    ExpectVector(VectorNamed(sheet, "_MainTex_ST"), {1, 1, 0, 0});
    // 1/256 and 1/128 are exact in binary, so they can be compared exactly; the size in texels
    // follows in z and w.
    ExpectVector(VectorNamed(sheet, "_MainTex_TexelSize"), {0.00390625f, 0.0078125f, 256, 128});
    ExpectVector(VectorNamed(sheet, "_MainTex_HDR"), kNeutralHDRDecode);
    EXPECT_EQ(sheet.TextureEntryAt(sheet.FindTextureOffset(mainTex)).textureID, 7);
}

TEST(ShaderPropertySheetTextures, DimensionMismatchIsLoggedAndTheAssignmentKept)
{
    struct Case
    {
        int32_t required;
        int32_t assigned;
        int32_t id;
        const char* logged; // null: nothing
    };
    // A mismatch is only logged: the ID is stored in all four cases. Nothing is logged when the
    // property takes any dimension or when the assigned dimension is none, as in the third case
    // with ID 0.
    const Case cases[] = {
        {kTexDim2D, kTexDim2DArray, 5,
         "Error assigning 2DArray texture to 2D texture property '_MainTex': Dimensions must match"},
        {kTexDimAny, kTexDimCube, 5, nullptr},
        {kTexDim3D, kTexDimNone, 0, nullptr},
        {kTexDimCube, kTexDim2D, 3, "Error assigning 2D texture to cubemap texture property '_MainTex'"},
    };
    const FastPropertyName mainTex = FastPropertyName::GetID("_MainTex");
    for (const Case& c : cases)
    {
        ShaderPropertySheet sheet(kMemShader);
        const int32_t offset = sheet.AddTexture(mainTex, c.required, "white");
        EXPECT_EQ(sheet.TextureEntryAt(offset).defaultTexture.index, int32_t(0xC0000000));
        // Capturing starts after AddTexture, so the counts cover the assignment alone.
        LogCapture log;
        sheet.SetTextureID(mainTex, c.id, c.assigned);
        EXPECT_EQ(sheet.TextureEntryAt(sheet.FindTextureOffset(mainTex)).textureID, c.id);
        if (c.logged)
            EXPECT_EQ(log.CountContaining(c.logged), 1u) << c.logged;
        else
            EXPECT_EQ(log.Count(), 0u);
    }
}

TEST(ShaderPropertySheetTextures, ScaleOffsetSnapsOnlyWhenBothComponentsAreClose)
{
    struct Case
    {
        Vector4f given;
        Vector4f stored;
    };
    // Scale (x, y) and offset (z, w) are judged as separate pairs, and a pair snaps as a whole or
    // not at all. 1.0000005 beside 2 stays as given, but beside 0.9999996 both become 1. In the
    // same way 0.0000004 stays beside 0.5 and becomes 0 beside -0.0000002.
    const Case cases[] = {
        {{1.0000005f, 2, 0, 0}, {1.0000005f, 2, 0, 0}},
        {{1.0000005f, 0.9999996f, 0, 0}, {1, 1, 0, 0}},
        {{1, 1, 0.0000004f, 0.5f}, {1, 1, 0.0000004f, 0.5f}},
        {{3, 4, 0.0000004f, -0.0000002f}, {3, 4, 0, 0}},
    };
    const FastPropertyName mainTex = FastPropertyName::GetID("_MainTex");
    for (const Case& c : cases)
    {
        ShaderPropertySheet sheet(kMemShader);
        sheet.SetTextureScaleOffset(mainTex, c.given.x, c.given.y, c.given.z, c.given.w);
        ExpectVector(VectorNamed(sheet, "_MainTex_ST"), c.stored);
    }
}

TEST(ShaderPropertySheetTextures, CompanionIndicesSurviveLaterFloatsAndComponentWrites)
{
    ShaderPropertySheet sheet(kMemShader);
    const FastPropertyName mainTex = FastPropertyName::GetID("_MainTex");
    // The sheet does not hold the texture yet, so this write has to create the companions first;
    // component 2 then changes only z of the default {1, 1, 0, 0}.
    sheet.SetTextureScaleOffsetComponent(mainTex, 2, 0.5f);
    ExpectVector(VectorNamed(sheet, "_MainTex_ST"), {1, 1, 0.5f, 0});
    // Properties of another kind arrive between the two writes. The second write must still reach
    // the same _ST vector, and the final count of three shows that no companion was added twice.
    sheet.SetFloat(FastPropertyName::GetID("_Cutoff"), 0, 0.25f);
    sheet.SetFloat(FastPropertyName::GetID("_Glossiness"), 0, 0.75f);
    sheet.SetTextureScaleOffset(mainTex, 2, 3, 0.25f, 0);
    ExpectVector(VectorNamed(sheet, "_MainTex_ST"), {2, 3, 0.25f, 0});
    EXPECT_EQ(VectorNamesOf(sheet).size(), 3u);
}

TEST(ShaderPropertySheetTextures, WithoutScaleOffsetAndCopies)
{
    const FastPropertyName mainTex = FastPropertyName::GetID("_MainTex");
    ShaderPropertySheet bare(kMemShader);
    // A null source still adds the texel size and HDR companions; only _ST is left out.
    bare.SetTextureWithoutScaleOffset(mainTex, nullptr);
    EXPECT_EQ(VectorNamesOf(bare), (std::vector<std::string>{"_MainTex_TexelSize", "_MainTex_HDR"}));

    ShaderPropertySheet source(kMemShader);
    source.AddTexture(mainTex, kTexDim2D, "bump");
    source.SetTextureScaleOffset(mainTex, 2, 2, 0, 0);
    source.SetTextureID(mainTex, 9, kTexDim2D);
    ShaderPropertySheet copy(kMemShader);
    // The copy already holds a float that the source lacks, so positions in the source cannot be
    // assumed to fit here.
    copy.SetFloat(FastPropertyName::GetID("_Cutoff"), 0, 1);
    copy.CopyTextureProperty(mainTex, source);
    const ShaderTextureEntry& entry = copy.TextureEntryAt(copy.FindTextureOffset(mainTex));
    EXPECT_EQ(entry.textureID, 9);
    EXPECT_EQ(entry.requiredDimension, kTexDim2D);
    ExpectVector(VectorNamed(copy, "_MainTex_ST"), {2, 2, 0, 0});
    // The copy resolves its companions by name on its next write.
    copy.SetTextureScaleOffset(mainTex, 4, 4, 0, 0);
    ExpectVector(VectorNamed(copy, "_MainTex_ST"), {4, 4, 0, 0});
    EXPECT_EQ(VectorNamesOf(copy).size(), 3u);
}
