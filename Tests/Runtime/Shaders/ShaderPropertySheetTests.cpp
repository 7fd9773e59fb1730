/*
 * Checks the property sheet, which groups names and descriptors into one run per kind and keeps
 * the values in a separate byte area, in the order they were added. A descriptor carries its
 * value's byte offset, so adding a property shifts entries in the runs but leaves earlier values
 * where they are. The tests follow this layout through colour conversion, arrays, hashes, copies,
 * the flat form and clearing. Later ones add through a pending list that CommitPendingProperties
 * merges into the runs. The last does the like with a per-draw sheet, whose new values wait for
 * CommitChanges.
 */
#include "Runtime/Math/ColorSpace.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Shaders/DynamicPropertySheet.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace
{
// Sheets compare IDs only; plain numbers serve as names unless a text is logged.
const FastPropertyName kA(101);
const FastPropertyName kB(102);
const FastPropertyName kC(103);
const FastPropertyName kD(104);
const FastPropertyName kE(105);

// Lists the names in descriptor order, that is run by run, not in the order of addition.
std::vector<int32_t> NamesOf(const ShaderPropertySheet& sheet)
{
    std::vector<int32_t> names;
    for (int32_t i = 0; i < sheet.GetPropertyCount(); ++i)
        names.push_back(sheet.GetName(i).index);
    return names;
}

// Six boundaries delimit five runs: kind k takes the indices from boundary k up to, but not
// including, boundary k + 1. With {0, 2, 3, 4, 5, 5} two floats come first, then one vector, one
// matrix and one texture, and the last run is empty. Boundary 5 thus equals the property count.
std::array<int32_t, 6> BoundsOf(const ShaderPropertySheet& sheet)
{
    std::array<int32_t, 6> bounds{};
    for (int i = 0; i < 6; ++i)
        bounds[i] = sheet.GetKindBoundary(i);
    return bounds;
}

int32_t OffsetOf(const ShaderPropertySheet& sheet, int32_t index)
{
    return GetShaderPropertyOffset(sheet.GetDescriptor(index));
}

// Reads the number as stored, without the conversion that GetFloat and GetVector apply to colours.
// The value area is plain bytes, so the float is copied out instead of being read through a cast
// pointer.
float FloatAt(const ShaderPropertySheet& sheet, int32_t offset, int component = 0)
{
    float value;
    std::memcpy(&value, sheet.GetValueData() + offset + 4 * component, sizeof(value));
    return value;
}

// AddProperty returns the place for the value, and the entry is written there by hand.
// GetValueData is called after the addition, because adding may move the storage.
int32_t AddTexture(ShaderPropertySheet& sheet, FastPropertyName name, int32_t textureID)
{
    const auto added = sheet.AddProperty(kShaderPropertyTexture, name, sizeof(ShaderTextureEntry), 0, 0);
    ShaderTextureEntry entry;
    entry.textureID = textureID;
    std::memcpy(sheet.GetValueData() + added.offset, &entry, sizeof(entry));
    return added.offset;
}

// The colour space the sheet sees for the length of a test.
class ScopedColorSpace
{
public:
    explicit ScopedColorSpace(int32_t colorSpace)
    {
        // Set before the callbacks are installed, so they report the right space from the first
        // query on. The value is static because the callbacks are static functions with no object
        // to ask.
        s_ColorSpace = colorSpace;
        SetActiveColorSpaceSources(ActiveColorSpaceSources{&Settings, &SRGB});
    }
    // Leaves an empty set of sources behind, not the previous one, so two of these scopes must not
    // overlap.
    ~ScopedColorSpace() { SetActiveColorSpaceSources(ActiveColorSpaceSources{}); }

private:
    static bool Settings(int32_t& colorSpace)
    {
        colorSpace = s_ColorSpace;
        return true;
    }
    static bool SRGB() { return true; }
    static inline int32_t s_ColorSpace = kGammaColorSpace;
};

TEST(ShaderPropertySheet, PropertiesJoinTheEndOfTheirKindsRunAndKeepTheirValueOffsets)
{
    ShaderPropertySheet sheet(kMemShader);
    sheet.SetFloat(kA, 0, 1.0f);
    sheet.SetVector(kB, Vector4f{1, 2, 3, 4}, 0);
    sheet.SetFloat(kC, 0, 3.0f);
    // kC came last but joins the float run at index 1, which moves kB from 1 to 2. The values stay
    // in order of addition, as the offsets 0, 4 and 20 below show.
    EXPECT_EQ(NamesOf(sheet), (std::vector<int32_t>{kA.index, kC.index, kB.index}));
    EXPECT_EQ(BoundsOf(sheet), (std::array<int32_t, 6>{0, 2, 3, 3, 3, 3}));
    EXPECT_EQ(sheet.FindFloatOffset(kA), 0);
    EXPECT_EQ(sheet.FindVectorOffset(kB), 4);
    EXPECT_EQ(sheet.FindFloatOffset(kC), 20);

    Matrix4x4f matrix;
    matrix.m_Data[12] = 7.0f;
    sheet.SetMatrix(kD, matrix, 0);
    const int32_t textureOffset = AddTexture(sheet, kE, 42);
    sheet.SetFloat(kA, 0, 5.0f); // an existing name is set in place
    EXPECT_EQ(NamesOf(sheet), (std::vector<int32_t>{kA.index, kC.index, kB.index, kD.index, kE.index}));
    EXPECT_EQ(BoundsOf(sheet), (std::array<int32_t, 6>{0, 2, 3, 4, 5, 5}));
    // The sizes add up in order of addition: 4 + 16 + 4 puts the matrix at 24, 64 more put the
    // texture at 88, and its 28 bytes end the area at 116. Setting kA again added nothing.
    EXPECT_EQ(sheet.GetValueSize(), size_t(4 + 16 + 4 + 64 + 28));
    EXPECT_EQ(sheet.FindMatrixOffset(kD), 24);
    EXPECT_EQ(sheet.FindTextureOffset(kE), textureOffset);
    EXPECT_EQ(textureOffset, 88);

    // Lookups stay inside one kind's run.
    EXPECT_EQ(sheet.FindPropertyIndex(kB, kShaderPropertyVector), 2);
    EXPECT_EQ(sheet.FindPropertyIndex(kB, kShaderPropertyFloat), -1);
    EXPECT_EQ(sheet.FindVectorOffset(kA), -1);
    EXPECT_TRUE(sheet.HasProperty(kE));
    EXPECT_FALSE(sheet.HasProperty(FastPropertyName(999)));
    EXPECT_EQ(sheet.GetFloat(0), 5.0f);
    EXPECT_EQ(sheet.GetVector(2), (Vector4f{1, 2, 3, 4}));
    // Element 12 of the matrix lies 48 bytes past the matrix's own offset of 24.
    EXPECT_EQ(FloatAt(sheet, 24, 12), 7.0f);

    // Adding without search trusts the caller: the name appears twice.
    sheet.SetFloat(kA, kShaderPropertyFlagAddWithoutSearch, 6.0f);
    // The float run now has three entries, with kA at index 0 and again at 2. A search returns the
    // first, so the value added last is not the one found by name.
    EXPECT_EQ(sheet.GetKindBoundary(1), 3);
    EXPECT_EQ(sheet.FindPropertyIndex(kA, kShaderPropertyFloat), 0);
}

TEST(ShaderPropertySheet, ColourValuesAreStoredLinearInLinearColourSpaceAndReadBackInGamma)
{
    struct Case
    {
        int32_t colorSpace;
        uint32_t flags;
        float value;
        float stored;
        float read;
    };
    // Conversion needs both a linear colour space and the colour flag; 0.5 is then stored as about
    // 0.214 by the sRGB curve. Above 1 a plain power of 2.2 is used, so 2 is stored as about 4.59.
    // Below 0 the straight part of the curve applies, which gives -1 / 12.92, and reading that
    // back gives 0 and not -1.
    const Case cases[] = {
        {kLinearColorSpace, kShaderPropertyFlagColor, 0.5f, 0.21404114f, 0.5f},
        {kGammaColorSpace, kShaderPropertyFlagColor, 0.5f, 0.5f, 0.5f},
        {kLinearColorSpace, kShaderPropertyFlagNone, 0.5f, 0.5f, 0.5f},
        {kLinearColorSpace, kShaderPropertyFlagColor, 2.0f, std::pow(2.0f, 2.2f), 2.0f},
        {kLinearColorSpace, kShaderPropertyFlagColor, -1.0f, -1.0f / 12.92f, 0.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "space " << c.colorSpace << " flags " << c.flags << " value " << c.value);
        ScopedColorSpace space(c.colorSpace);
        ShaderPropertySheet sheet(kMemShader);
        sheet.SetFloat(kA, c.flags, c.value);
        EXPECT_NEAR(FloatAt(sheet, 0), c.stored, 1e-6f);
        EXPECT_NEAR(sheet.GetFloat(0), c.read, 1e-5f);
    }

    // The scopes made in the loop have ended, so this one alone decides the colour space for the
    // rest of the test.
    ScopedColorSpace linear(kLinearColorSpace);
    ShaderPropertySheet sheet(kMemShader);
    // A plain set of a property once set as a colour still converts: the mark stays.
    sheet.SetFloat(kA, kShaderPropertyFlagColor, 0.5f);
    sheet.SetFloat(kA, kShaderPropertyFlagNone, 0.5f);
    EXPECT_NE(sheet.GetDescriptor(0) & kShaderPropertyColorBit, 0u);
    EXPECT_NEAR(FloatAt(sheet, 0), 0.21404114f, 1e-6f);

    // A colour vector converts r, g and b, never alpha.
    sheet.SetVector(kB, Vector4f{0.5f, 1.0f, 0.0f, 0.5f}, kShaderPropertyFlagColor);
    const int32_t b = sheet.FindVectorOffset(kB);
    EXPECT_NEAR(FloatAt(sheet, b, 0), 0.21404114f, 1e-6f);
    EXPECT_EQ(FloatAt(sheet, b, 1), 1.0f);
    EXPECT_EQ(FloatAt(sheet, b, 3), 0.5f);
    const Vector4f read = sheet.GetVector(sheet.FindPropertyIndex(kB, kShaderPropertyVector));
    EXPECT_NEAR(read.x, 0.5f, 1e-5f);
    EXPECT_EQ(read.w, 0.5f);

    // One component of a colour is converted whichever it is, alpha included.
    sheet.SetVectorComponent(kB, 3, Vector4f{}, kShaderPropertyFlagNone, 0.5f);
    // The mark from the earlier SetVector is still there, so the value is converted although no
    // colour flag is passed. SetVector left the same alpha of 0.5 as it was; here it becomes about
    // 0.214.
    EXPECT_NEAR(FloatAt(sheet, b, 3), 0.21404114f, 1e-6f);

    // A missing colour is first added with the default, converted.
    sheet.SetVectorComponent(kC, 1, Vector4f{0.5f, 0.5f, 0.5f, 0.5f}, kShaderPropertyFlagColor, 1.0f);
    const int32_t c = sheet.FindVectorOffset(kC);
    // Component 0 shows the converted default, component 1 the value just set, and alpha the
    // default left unconverted.
    EXPECT_NEAR(FloatAt(sheet, c, 0), 0.21404114f, 1e-6f);
    EXPECT_EQ(FloatAt(sheet, c, 1), 1.0f);
    EXPECT_EQ(FloatAt(sheet, c, 3), 0.5f);

    // Matrices never carry the colour mark.
    sheet.SetMatrix(kD, Matrix4x4f(), kShaderPropertyFlagColor);
    EXPECT_EQ(sheet.GetDescriptor(sheet.FindPropertyIndex(kD, kShaderPropertyMatrix)) & kShaderPropertyColorBit, 0u);
}

TEST(ShaderPropertySheet, ArraysAreCappedAndNeverGrowAfterTheirFirstSet)
{
    // Registered through GetID and not numbered by hand, because the log messages quote its text.
    const FastPropertyName name = FastPropertyName::GetID("_ShaderPropertySheetTests_Array");
    ShaderPropertySheet sheet(kMemShader);
    std::vector<float> values(2000);
    for (size_t i = 0; i < values.size(); ++i)
        values[i] = float(i);

    {
        LogCapture log;
        const int32_t index = sheet.SetArray(name, kShaderPropertyFloat, values.data(), 4, 2000);
        ASSERT_EQ(index, 0);
        EXPECT_TRUE(
            log.Contains("Property (_ShaderPropertySheetTests_Array) exceeds maximum allowed array size (2000). "
                         "Cap to (1023)."));
        // The descriptor holds the element count, which is capped at 1023. Elements 1023 to 1999
        // of the source are dropped, and the value area takes 4092 bytes.
        EXPECT_EQ(GetShaderPropertyArrayCount(sheet.GetDescriptor(index)), 1023);
        EXPECT_EQ(sheet.GetValueSize(), size_t(1023 * 4));
        EXPECT_EQ(FloatAt(sheet, 0, 1022), 1022.0f);
    }
    {
        LogCapture log;
        std::vector<float> larger(1500, -1.0f);
        // 1500 exceeds the general cap too, but for an existing array its own size is the limit,
        // and that is what the message names. The first 1023 elements are overwritten.
        sheet.SetArray(name, kShaderPropertyFloat, larger.data(), 4, 1500);
        EXPECT_TRUE(log.Contains("Property (_ShaderPropertySheetTests_Array) exceeds previous array size (1500 vs "
                                 "1023). Cap to previous size."));
        EXPECT_EQ(FloatAt(sheet, 0, 1022), -1.0f);
        EXPECT_EQ(sheet.GetValueSize(), size_t(1023 * 4));
    }
    {
        LogCapture log;
        std::vector<float> shorter(10, 5.0f);
        sheet.SetArray(name, kShaderPropertyFloat, shorter.data(), 4, 10);
        EXPECT_EQ(log.Count(), 0u);
        // A shorter set writes just its own elements: 0 to 9 change, while 10 and up keep the -1
        // written before.
        EXPECT_EQ(FloatAt(sheet, 0, 9), 5.0f);
        EXPECT_EQ(FloatAt(sheet, 0, 10), -1.0f);
    }
    // A count of zero gives -1 for a name already held as well as for a new one, and adds no
    // property.
    EXPECT_EQ(sheet.SetArray(name, kShaderPropertyFloat, values.data(), 4, 0), -1);
    EXPECT_EQ(sheet.SetArray(kB, kShaderPropertyVector, values.data(), 16, 0), -1);
    EXPECT_EQ(sheet.GetPropertyCount(), 1);

    // A null source zeroes; vector and matrix arrays sit in their own runs.
    const int32_t vectors = sheet.SetArray(kB, kShaderPropertyVector, nullptr, 16, 3);
    const int32_t matrices = sheet.SetArray(kC, kShaderPropertyMatrix, values.data(), 64, 2);
    EXPECT_EQ(vectors, 1);
    EXPECT_EQ(matrices, 2);
    // Three vectors make twelve floats, so 11 is the last one; two matrices make 32, so 31 is the
    // last and carries the source's value 31.
    EXPECT_EQ(FloatAt(sheet, OffsetOf(sheet, vectors), 11), 0.0f);
    EXPECT_EQ(FloatAt(sheet, OffsetOf(sheet, matrices), 31), 31.0f);
}

TEST(ShaderPropertySheet, ValuesBeyondTheDescriptorsReachAreRefusedNotCorrupted)
{
    // 1023 matrices take 65,472 bytes; the 18th such array would start past the
    // 20-bit offset field and spill into the array count.
    ShaderPropertySheet sheet(kMemShader);
    // The seventeenth array starts at 16 * 65,472 = 1,047,552, just under 2^20 = 1,048,576, and is
    // accepted although it ends at 1,113,024. What has to fit the field is the start of a value,
    // not its end.
    for (int32_t i = 0; i < 17; ++i)
        ASSERT_EQ(sheet.SetArray(FastPropertyName(1000 + i), kShaderPropertyMatrix, nullptr, 64, 1023), i);
    const uint32_t lastDescriptor = sheet.GetDescriptor(16);
    EXPECT_EQ(GetShaderPropertyOffset(lastDescriptor), 16 * 65472);

    LogCapture log;
    EXPECT_EQ(sheet.SetArray(FastPropertyName::GetID("_TooFar"), kShaderPropertyMatrix, nullptr, 64, 1023), -1);
    // The value area already ends past the reach of the offset field, so even four more bytes are
    // refused.
    sheet.SetFloat(kA, 0, 1.0f);
    EXPECT_EQ(log.CountContaining("was not added"), 2u);
    EXPECT_TRUE(log.Contains("Shader property '_TooFar' was not added"));
    EXPECT_EQ(sheet.GetPropertyCount(), 17);
    // Offset and array count share one descriptor, so the whole word is compared: the two refusals
    // must leave it exactly as it was.
    EXPECT_EQ(sheet.GetDescriptor(16), lastDescriptor);
}

TEST(ShaderPropertySheet, HashesFollowTheLayoutAndTheValues)
{
    // Both floats get the same value, so the swapped sheet differs only in which name comes first.
    // ComputeHash also stores its result, which GetHash returns later.
    auto build = [](ShaderPropertySheet& sheet, bool swapped, float value)
    {
        sheet.SetFloat(swapped ? kB : kA, 0, value);
        sheet.SetFloat(swapped ? kA : kB, 0, value);
        sheet.SetVector(kC, Vector4f{1, 2, 3, 4}, 0);
        return sheet.ComputeHash();
    };
    ShaderPropertySheet empty(kMemShader);
    EXPECT_EQ(empty.ComputeHash(), 0u);

    ShaderPropertySheet first(kMemShader), same(kMemShader), swapped(kMemShader), otherValue(kMemShader);
    const uint32_t hash = build(first, false, 1.0f);
    EXPECT_NE(hash, 0u);
    EXPECT_EQ(first.GetHash(), hash);
    EXPECT_EQ(build(same, false, 1.0f), hash);
    EXPECT_NE(build(swapped, true, 1.0f), hash);
    EXPECT_NE(build(otherValue, false, 2.0f), hash);
    // The layout hash leaves the values out: 1.0 and 2.0 give the same one, while exchanged names
    // give another.
    EXPECT_EQ(otherValue.GetLayoutHash(), first.GetLayoutHash());
    EXPECT_NE(swapped.GetLayoutHash(), first.GetLayoutHash());

    // Setters do not maintain the hashes; clearing resets them.
    first.SetFloat(kA, 0, 9.0f);
    // The stored hash still belongs to the old value, so code that compares sheets by GetHash has
    // to call ComputeHash after its last set.
    EXPECT_EQ(first.GetHash(), hash);
    first.Clear(true);
    EXPECT_EQ(first.GetHash(), 0u);
    EXPECT_EQ(first.GetLayoutHash(), 0u);
}

// One float, vector, matrix and texture, 112 bytes of values in all. The vector is marked as a
// colour, so copies have a mark to preserve. The hashes are computed last, since a later set would
// not update them.
void FillMixedSheet(ShaderPropertySheet& sheet)
{
    sheet.SetFloat(kA, 0, 1.5f);
    sheet.SetVector(kB, Vector4f{1, 2, 3, 4}, kShaderPropertyFlagColor);
    sheet.SetMatrix(kC, Matrix4x4f(), 0);
    AddTexture(sheet, kD, 77);
    sheet.ComputeHash();
}

// Compares layout, names, descriptors, value bytes and hashes, but not the memory label, in which
// copies may differ. The two ASSERT lines keep the loop and the memcmp from reading past a shorter
// sheet. On failure they leave this function only, so the calling test goes on.
void ExpectSameSheet(const ShaderPropertySheet& actual, const ShaderPropertySheet& expected)
{
    EXPECT_EQ(BoundsOf(actual), BoundsOf(expected));
    EXPECT_EQ(NamesOf(actual), NamesOf(expected));
    ASSERT_EQ(actual.GetPropertyCount(), expected.GetPropertyCount());
    for (int32_t i = 0; i < expected.GetPropertyCount(); ++i)
        EXPECT_EQ(actual.GetDescriptor(i), expected.GetDescriptor(i)) << "property " << i;
    ASSERT_EQ(actual.GetValueSize(), expected.GetValueSize());
    EXPECT_EQ(std::memcmp(actual.GetValueData(), expected.GetValueData(), expected.GetValueSize()), 0);
    EXPECT_EQ(actual.GetHash(), expected.GetHash());
    EXPECT_EQ(actual.GetLayoutHash(), expected.GetLayoutHash());
}

TEST(ShaderPropertySheet, CopiesHoldEverythingAndKeepTheirOwnLabel)
{
    ShaderPropertySheet source(kMemShader);
    FillMixedSheet(source);

    ShaderPropertySheet constructed(kMemMaterial, source);
    ExpectSameSheet(constructed, source);
    EXPECT_EQ(constructed.GetMemoryLabel(), kMemMaterial);

    ShaderPropertySheet assigned(kMemRenderer);
    assigned.SetFloat(kE, 0, 3.0f);
    // The whole content is replaced: kE, set just before, is gone afterwards.
    assigned.CopyFrom(source);
    ExpectSameSheet(assigned, source);
    EXPECT_EQ(assigned.GetMemoryLabel(), kMemRenderer);
    // The arrays inside the sheet have to keep its own label too, not take over the source's.
    EXPECT_EQ(assigned.GetNames().get_label(), kMemRenderer);

    // Copies are independent.
    assigned.SetFloat(kA, 0, 8.0f);
    EXPECT_EQ(source.GetFloat(0), 1.5f);
}

TEST(ShaderPropertySheet, CopyingAVectorKeepsItsMarksAndItsMeaning)
{
    ScopedColorSpace linear(kLinearColorSpace);
    ShaderPropertySheet source(kMemShader);
    source.SetVector(kA, Vector4f{0.5f, 0.25f, 1.0f, 0.5f}, kShaderPropertyFlagColor);
    source.SetVector(kB, Vector4f{0.5f, 0.5f, 0.5f, 0.5f}, 0);
    // These indices stay valid when kC is added below, because it joins the end of the same run.
    const int32_t a = source.FindPropertyIndex(kA, kShaderPropertyVector);
    const int32_t b = source.FindPropertyIndex(kB, kShaderPropertyVector);
    // The companion mark is given when the property is added. The SetVector that follows finds the
    // name, writes the value in place and leaves the mark alone.
    source.AddProperty(kShaderPropertyVector, kC, 16, 0, kShaderPropertyCompanionBit);
    source.SetVector(kC, Vector4f{1, 1, 0, 0}, 0);
    const int32_t c = source.FindPropertyIndex(kC, kShaderPropertyVector);

    ShaderPropertySheet destination(kMemShader);
    destination.SetVector(kB, Vector4f{}, kShaderPropertyFlagColor); // already a colour here
    destination.CopyVectorProperty(source, a);
    destination.CopyVectorProperty(source, b);
    destination.CopyVectorProperty(source, c);

    const int32_t copiedA = destination.FindPropertyIndex(kA, kShaderPropertyVector);
    const int32_t copiedB = destination.FindPropertyIndex(kB, kShaderPropertyVector);
    const int32_t copiedC = destination.FindPropertyIndex(kC, kShaderPropertyVector);
    EXPECT_NE(destination.GetDescriptor(copiedA) & kShaderPropertyColorBit, 0u);
    EXPECT_NE(destination.GetDescriptor(copiedC) & kShaderPropertyCompanionBit, 0u);
    // kA is marked as a colour on both sides, so the stored linear bytes must match exactly; a
    // trip through gamma and back could change the last bits.
    EXPECT_EQ(std::memcmp(destination.GetValueData() + OffsetOf(destination, copiedA),
                          source.GetValueData() + OffsetOf(source, a), 16),
              0);
    // Compared through GetVector, because kB is plain in the source and a colour in the
    // destination. Its bytes copied as they are would read back from a colour as about 0.735
    // instead of 0.5.
    for (auto [copied, original] : {std::pair{copiedA, a}, std::pair{copiedB, b}, std::pair{copiedC, c}})
    {
        const Vector4f expected = source.GetVector(original);
        const Vector4f actual = destination.GetVector(copied);
        EXPECT_NEAR(actual.x, expected.x, 1e-5f);
        EXPECT_NEAR(actual.y, expected.y, 1e-5f);
        EXPECT_NEAR(actual.z, expected.z, 1e-5f);
        EXPECT_EQ(actual.w, expected.w);
    }
}

TEST(ShaderPropertySheet, TheFlatFormRoundTripsAndItsReaderCopiesBeforeAdding)
{
    ShaderPropertySheet source(kMemShader);
    FillMixedSheet(source);
    const size_t flatSize = source.GetFlatSize();
    // Here 112 bytes of values, 8 bytes for the name and descriptor of each of the four
    // properties, and 32 fixed bytes make 176.
    EXPECT_EQ(flatSize, source.GetValueSize() + 8 * 4 + 32);
    std::vector<uint8_t> buffer(flatSize);
    source.WriteFlat(buffer.data());
    int32_t bounds[6];
    std::memcpy(bounds, buffer.data(), sizeof(bounds));
    // The six boundaries open the flat form, and the last of them is the property count.
    EXPECT_EQ(bounds[5], 4);

    ShaderPropertySheet view(kMemShader);
    view.SetFloat(kE, 0, 1.0f); // its own storage is released
    view.ReadFlat(buffer.data(), buffer.size());
    ExpectSameSheet(view, source);
    // The sheet now points into the buffer instead of owning its arrays, so the buffer has to stay
    // alive while the sheet is used as a view.
    EXPECT_FALSE(view.GetNames().owns_data());

    const std::vector<uint8_t> before = buffer;
    // Adding shifts entries and extends the values, so the arrays must first be copied into
    // storage of the sheet's own. The unchanged buffer and owns_data turning true show that this
    // happened.
    view.SetVector(kE, Vector4f{9, 9, 9, 9}, 0);
    EXPECT_EQ(buffer, before);
    EXPECT_TRUE(view.GetNames().owns_data());
    EXPECT_EQ(view.GetPropertyCount(), 5);
    EXPECT_EQ(view.GetFloat(0), 1.5f);

    // Emptying a view with keepMemory must not leave later additions writing into
    // the foreign buffer.
    ShaderPropertySheet reused(kMemShader);
    reused.ReadFlat(buffer.data(), buffer.size());
    reused.Clear(true);
    reused.SetFloat(kE, 0, 123.0f);
    reused.SetVector(kB, Vector4f{5, 5, 5, 5}, 0);
    EXPECT_EQ(buffer, before);

    LogCapture log;
    ShaderPropertySheet broken(kMemShader);
    FillMixedSheet(broken);
    // 40 bytes hold the boundaries but not the 176 bytes that the layout calls for. The reader
    // reports this and leaves the sheet empty, so what it held before is lost as well.
    broken.ReadFlat(buffer.data(), 40);
    EXPECT_TRUE(log.Contains("does not hold the layout it declares"));
    EXPECT_EQ(broken.GetPropertyCount(), 0);
    EXPECT_EQ(broken.GetValueSize(), 0u);
}

TEST(ShaderPropertySheet, ClearingKeepingMemoryGivesTheSameOffsetsAgain)
{
    ShaderPropertySheet sheet(kMemShader);
    auto fill = [&sheet]
    {
        sheet.SetFloat(kA, 0, 1.0f);
        sheet.SetVector(kB, Vector4f{}, 0);
        sheet.SetFloat(kC, 0, 2.0f);
        return std::vector<int32_t>{sheet.FindFloatOffset(kA), sheet.FindVectorOffset(kB), sheet.FindFloatOffset(kC)};
    };
    const std::vector<int32_t> offsets = fill();
    // Taken after filling, since additions can move the storage. The same content fits again after
    // Clear(true), so the address has to stay the same.
    const uint8_t* storage = sheet.GetValueData();
    sheet.ComputeHash();
    sheet.Clear(true);
    EXPECT_EQ(BoundsOf(sheet), (std::array<int32_t, 6>{}));
    EXPECT_EQ(sheet.GetValueSize(), 0u);
    EXPECT_EQ(fill(), offsets);
    EXPECT_EQ(sheet.GetValueData(), storage);

    sheet.Clear(false);
    EXPECT_EQ(sheet.GetNames().capacity(), 0u);
    EXPECT_EQ(fill(), offsets);
}

// ---- Pending additions ---------------------------------------------------------------

struct PendingAddition
{
    ShaderPropertyKind kind;
    FastPropertyName name;
};

// Byte size of one value for the three kinds that can be pending. Whatever is neither float nor
// vector counts as a matrix of 64 bytes.
uint32_t SizeOfKind(ShaderPropertyKind kind)
{
    return kind == kShaderPropertyFloat ? 4 : kind == kShaderPropertyVector ? 16 : 64;
}

// Adds through the pending list and commits; each value's first float is its order.
void AddPendingAndCommit(ShaderPropertySheet& sheet, const std::vector<PendingAddition>& additions)
{
    dynamic_array<PendingShaderProperty> pending(kMemTempAlloc);
    float order = 100.0f;
    for (const PendingAddition& addition : additions)
    {
        // Room for the value is made at once, and its offset comes back for writing; name and
        // descriptor wait in the list until the commit.
        const int32_t offset =
            sheet.AddPendingProperty(pending, addition.kind, addition.name, SizeOfKind(addition.kind), 0, 0);
        ASSERT_GE(offset, 0);
        std::memset(sheet.GetValueData() + offset, 0, SizeOfKind(addition.kind));
        // The pointer is fetched again for each value, because the area grows with every addition.
        // Values count up from 100, which lets the tests tell which addition ended up where.
        std::memcpy(sheet.GetValueData() + offset, &order, sizeof(order));
        order += 1.0f;
    }
    sheet.CommitPendingProperties(pending);
    EXPECT_TRUE(pending.empty());
}

TEST(ShaderPropertySheet, PendingAdditionsJoinTheEndOfTheirRunsInTheOrderAdded)
{
    {
        SCOPED_TRACE("empty sheet, pending kinds 2, 0, 2");
        ShaderPropertySheet sheet(kMemShader);
        AddPendingAndCommit(sheet,
                            {{kShaderPropertyMatrix, kA}, {kShaderPropertyFloat, kB}, {kShaderPropertyMatrix, kC}});
        EXPECT_EQ(NamesOf(sheet), (std::vector<int32_t>{kB.index, kA.index, kC.index}));
        EXPECT_EQ(BoundsOf(sheet), (std::array<int32_t, 6>{0, 1, 1, 3, 3, 3}));
        // Values lie in order of addition, the matrix kA at 0 and the float kB at 64, although kB
        // comes first in the runs. kB was the second addition, hence its value 101.
        EXPECT_EQ(sheet.FindMatrixOffset(kA), 0);
        EXPECT_EQ(sheet.FindFloatOffset(kB), 64);
        EXPECT_EQ(sheet.GetFloat(0), 101.0f);
    }
    {
        SCOPED_TRACE("float, vector, texture with a pending float and matrix");
        ShaderPropertySheet sheet(kMemShader);
        sheet.SetFloat(kA, 0, 1.0f);
        sheet.SetVector(kB, Vector4f{2, 2, 2, 2}, 0);
        const int32_t texture = AddTexture(sheet, kC, 5);
        AddPendingAndCommit(sheet, {{kShaderPropertyFloat, kD}, {kShaderPropertyMatrix, kE}});
        EXPECT_EQ(NamesOf(sheet), (std::vector<int32_t>{kA.index, kD.index, kB.index, kE.index, kC.index}));
        EXPECT_EQ(BoundsOf(sheet), (std::array<int32_t, 6>{0, 2, 3, 4, 5, 5}));
        // The commit moves the texture from index 2 to index 4, but its value stays at offset 20.
        EXPECT_EQ(sheet.FindTextureOffset(kC), texture);
        EXPECT_EQ(sheet.GetFloat(1), 100.0f);
        EXPECT_EQ(sheet.GetVector(2).x, 2.0f);
    }
}

TEST(ShaderPropertySheet, CommittingPendingAdditionsEqualsAddingThemDirectly)
{
    // Every run holds something before, every pending kind is interleaved, and one
    // kind gets several additions, so each run moves by a different distance.
    const std::vector<PendingAddition> initial = {{kShaderPropertyVector, FastPropertyName(1)},
                                                  {kShaderPropertyFloat, FastPropertyName(2)},
                                                  {kShaderPropertyMatrix, FastPropertyName(3)},
                                                  {kShaderPropertyFloat, FastPropertyName(4)},
                                                  {kShaderPropertyVector, FastPropertyName(5)}};
    // One float, three vectors and two matrices join two floats, two vectors, one matrix and a
    // texture. The vector run therefore moves up by 1, the matrix run by 4 and the texture run by
    // 6.
    const std::vector<PendingAddition> later = {
        {kShaderPropertyMatrix, FastPropertyName(10)}, {kShaderPropertyVector, FastPropertyName(11)},
        {kShaderPropertyFloat, FastPropertyName(12)},  {kShaderPropertyVector, FastPropertyName(13)},
        {kShaderPropertyMatrix, FastPropertyName(14)}, {kShaderPropertyVector, FastPropertyName(15)}};

    // Writes the same pattern as AddPendingAndCommit, the order number followed by zero bytes, so
    // that the two sheets can be compared byte by byte.
    auto addDirectly = [](ShaderPropertySheet& sheet, const std::vector<PendingAddition>& additions, float order)
    {
        for (const PendingAddition& addition : additions)
        {
            const auto added = sheet.AddProperty(addition.kind, addition.name, SizeOfKind(addition.kind), 0, 0);
            std::memset(sheet.GetValueData() + added.offset, 0, SizeOfKind(addition.kind));
            std::memcpy(sheet.GetValueData() + added.offset, &order, sizeof(order));
            order += 1.0f;
        }
    };

    ShaderPropertySheet expected(kMemShader);
    addDirectly(expected, initial, 0.0f);
    AddTexture(expected, FastPropertyName(6), 9);
    // 100 is also where AddPendingAndCommit starts counting; with another start the values would
    // differ.
    addDirectly(expected, later, 100.0f);

    ShaderPropertySheet merged(kMemShader);
    addDirectly(merged, initial, 0.0f);
    AddTexture(merged, FastPropertyName(6), 9);
    AddPendingAndCommit(merged, later);

    ExpectSameSheet(merged, expected);

    // An empty pending list leaves the sheet alone.
    dynamic_array<PendingShaderProperty> none(kMemTempAlloc);
    merged.CommitPendingProperties(none);
    ExpectSameSheet(merged, expected);
}

TEST(ShaderPropertySheet, PendingAdditionsTakeOnlyFloatsVectorsAndMatricesAndMayFollowAFlatRead)
{
    ShaderPropertySheet source(kMemShader);
    FillMixedSheet(source);
    std::vector<uint8_t> buffer(source.GetFlatSize());
    source.WriteFlat(buffer.data());
    const std::vector<uint8_t> before = buffer;

    ShaderPropertySheet view(kMemShader);
    view.ReadFlat(buffer.data(), buffer.size());
    dynamic_array<PendingShaderProperty> pending(kMemTempAlloc);
    {
        LogCapture log;
        // The refusal comes before anything is queued, so a later commit has nothing of it to
        // merge.
        EXPECT_EQ(view.AddPendingProperty(pending, kShaderPropertyTexture, kE, 28, 0, 0), -1);
        EXPECT_TRUE(log.Contains("cannot wait as a pending addition"));
        EXPECT_TRUE(pending.empty());
    }
    // The view still points into the buffer here, so the pending float must make it copy its
    // content before writing.
    AddPendingAndCommit(view, {{kShaderPropertyFloat, kE}});
    EXPECT_EQ(buffer, before);
    // kE joins the float run behind kA and moves the vector, the matrix and the texture up by one.
    EXPECT_EQ(NamesOf(view), (std::vector<int32_t>{kA.index, kE.index, kB.index, kC.index, kD.index}));
    EXPECT_EQ(view.GetFloat(1), 100.0f);
}
} // namespace

// ---- The per-draw sheet ----------------------------------------------------------------

// Values for names the sheet lacks wait as changed entries (set again, they are
// overwritten in place); names it holds are written in place. Committing moves the
// waiting ones into the runs with their last values and empties the list.
TEST(DynamicPropertySheet, ChangedEntriesWaitUntilCommittedAndKeepTheirLastValue)
{
    const FastPropertyName kHeld = FastPropertyName::GetID("_DynamicHeld");
    const FastPropertyName kProbe = FastPropertyName::GetID("_DynamicProbe");
    const FastPropertyName kFade = FastPropertyName::GetID("_DynamicFade");
    DynamicPropertySheet sheet;
    // A reference to the base class, so HoldsPerDrawData has to give the per-draw sheet's answer
    // even when asked from there.
    const ShaderPropertySheet& asBase = sheet;
    EXPECT_FALSE(sheet.CommitChanges()) << "nothing to hand to the device";
    EXPECT_FALSE(asBase.HoldsPerDrawData(nullptr));

    sheet.SetVector(kHeld, Vector4f{1, 1, 1, 1}, 0);
    sheet.SetChangedVector(kHeld, Vector4f{2, 2, 2, 2});
    EXPECT_EQ(sheet.GetChangedCount(), 0u) << "a held name is written in place";
    sheet.SetChangedVector(kProbe, Vector4f{3, 3, 3, 3});
    sheet.SetChangedVector(kProbe, Vector4f{4, 5, 6, 7});
    sheet.SetChangedFloat(kFade, 0.5f);
    // Two entries and not three: the second value for kProbe replaced the first one in the list.
    EXPECT_EQ(sheet.GetChangedCount(), 2u);
    EXPECT_TRUE(asBase.HoldsPerDrawData(nullptr)) << "asked through the plain sheet's query";
    EXPECT_EQ(sheet.FindVectorOffset(kProbe), -1) << "not in the runs yet";

    // True this time, because entries were waiting; the call on the empty sheet above returned
    // false.
    EXPECT_TRUE(sheet.CommitChanges());
    EXPECT_FALSE(asBase.HoldsPerDrawData(nullptr));
    EXPECT_EQ(sheet.GetPropertyCount(), 3);
    // Looked up after the commit, because the float that joins the first run moves the vectors up
    // by one.
    const Vector4f held = sheet.GetVector(sheet.FindPropertyIndex(kHeld, kShaderPropertyVector));
    const Vector4f probe = sheet.GetVector(sheet.FindPropertyIndex(kProbe, kShaderPropertyVector));
    EXPECT_EQ(held.x, 2.0f);
    EXPECT_EQ(probe.x, 4.0f);
    EXPECT_EQ(probe.w, 7.0f);
    EXPECT_EQ(sheet.GetFloat(sheet.FindPropertyIndex(kFade, kShaderPropertyFloat)), 0.5f);
    ShaderPropertySheet plain(kMemTempAlloc);
    // A plain sheet has no list of changed entries, so its own answer is false.
    EXPECT_FALSE(plain.HoldsPerDrawData(nullptr));
}
