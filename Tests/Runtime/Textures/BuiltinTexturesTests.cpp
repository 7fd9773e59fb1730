/*
 * Checks the engine's built-in textures: their pixel contents, the lookups by name, getter and
 * dimension, their life cycle, and their binding as shader properties. The set is global, so the
 * fixture creates it after adjusting the capabilities and deletes whatever a test leaves. Most
 * pixel tests fetch the data by name through Pixels and compare it with fixed numbers or a
 * formula. Creation does nothing while a member of the previous set is alive, which is why
 * teardown has to remove them all, the black cube included.
 */
#include "Runtime/Textures/BuiltinTextures.h"
#include "Runtime/Textures/Cubemap.h"
#include "Runtime/Textures/SharedTextureData.h"
#include "Runtime/Textures/Texture3D.h"
#include "Runtime/Textures/TextureFormat.h"
#include "Tests/Runtime/Textures/TextureTestSupport.h"

#include <cmath>
#include <cstring>
#include <vector>

namespace
{
// The built-in textures live until they are destroyed; each test makes them on its own
// device with volume and array textures and 16-bit single-channel textures, and
// destroys what is left of them after it, so that no test of another suite finds
// them alive (a change of the master limit would upload them to its device).
class BuiltinTexturesTest : public TextureTest
{
protected:
    // Every built-in texture but the black cube.
    static constexpr const char* kNames[] = {
        "RovedNormalMap",   "RovedWhite",          "RovedBlack",        "RovedRandomRotation", "RovedRed",
        "RovedGrey",        "RovedGrayscaleRamp",  "RovedHalo",         "RovedAttenuation",    "RovedDefault2D",
        "RovedDefault3D",   "RovedDefault2DArray", "RovedDefaultCube",  "RovedDitherMask2D",   "RovedDitherMask3D",
        "RovedNHxRoughness"};

    void SetUp() override
    {
        TextureTest::SetUp();
        // Saved after the base fixture's setup, so TearDown first returns to that state and the
        // base teardown then finds the capabilities as it left them.
        m_SavedCaps = GetGraphicsCapabilities();
        GraphicsCaps& caps = GetGraphicsCapabilities();
        caps.has3DTextures = true;
        caps.has2DArrayTextures = true;
        caps.maxTextureArraySlices = 16;
        caps.supportsTextureFormat[kTexFormatAlpha16] = true;
        // Comes last, because the capabilities set above must be in place when the textures are
        // made.
        CreateBuiltinTextures();
    }
    void TearDown() override
    {
        // The null checks let a test delete some or all of the textures itself. The deletions come
        // before the base teardown and before the capabilities are restored, so they run under the
        // conditions the textures were made in.
        if (Cubemap* cube = GetBlackCubeTexture())
            DeleteObject(cube);
        for (const char* name : kNames)
            if (Texture* texture = FindBuiltinTexture(name))
                DeleteObject(texture);
        GetGraphicsCapabilities() = m_SavedCaps;
        TextureTest::TearDown();
    }

    // Gives null for an unknown name, for a texture that is not a Texture2D and for one without
    // data, so callers assert on the pointer before they read. The pointer leads into the
    // texture's own data and must not be used after the texture is deleted.
    static const uint8_t* Pixels(const char* name)
    {
        auto* texture = dynamic_cast<Texture2D*>(FindBuiltinTexture(name));
        return texture != nullptr && texture->GetTextureData() != nullptr ? texture->GetTextureData()->GetPixels()
                                                                          : nullptr;
    }
    // The index counts 16-bit values, not bytes. Copying with memcpy avoids an unaligned or
    // wrongly typed read of the byte buffer.
    static uint16_t Word(const uint8_t* pixels, size_t index)
    {
        uint16_t value;
        std::memcpy(&value, pixels + index * 2, 2);
        return value;
    }

private:
    GraphicsCaps m_SavedCaps;
};

TEST_F(BuiltinTexturesTest, AttenuationFollowsTheCurveAndFadesFrom656)
{
    const uint8_t* pixels = Pixels("RovedAttenuation");
    ASSERT_NE(pixels, nullptr);
    EXPECT_EQ(GetAttenuationTexture()->GetTextureFormat(), kTexFormatAlpha16);
    EXPECT_EQ(Word(pixels, 0), 65535);
    EXPECT_EQ(Word(pixels, 1), 63973);
    EXPECT_EQ(Word(pixels, 1023), 7);
    // The curve without the fade: 65535 / (1 + 25 * x / 1024), rounded. At x = 1 that is 65535 /
    // 1.0244 = 63973, as expected above. At x = 1023 it would still be about 2523, so the expected
    // 7 can come only from the fade. Entry 655 must still equal the curve and 656 must already lie
    // below it, which pins the first faded entry.
    auto plainCurve = [](int32_t x)
    { return static_cast<int32_t>(1.0f / (1.0f + 25.0f * (static_cast<float>(x) / 1024.0f)) * 65535.0f + 0.5f); };
    EXPECT_EQ(Word(pixels, 655), plainCurve(655));
    EXPECT_LT(Word(pixels, 656), plainCurve(656));
    EXPECT_EQ(GetAttenuationTexture()->GetSettings().m_WrapMode, 1);
}

TEST_F(BuiltinTexturesTest, HaloIsFullAtTheCentreAndEmptyInTheCorners)
{
    const uint8_t* pixels = Pixels("RovedHalo");
    ASSERT_NE(pixels, nullptr);
    // With an even width of 64 the centre lies between pixels 31 and 32, so four pixels share the
    // peak.
    for (int32_t y : {31, 32})
        for (int32_t x : {31, 32})
            EXPECT_EQ(pixels[y * 64 + x], 255) << x << "," << y;
    // The four corners of the 64 x 64 image: 63 * 64 = 4032 starts the last row and 4095 ends it.
    for (int32_t index : {0, 63, 63 * 64, 64 * 64 - 1})
        EXPECT_EQ(pixels[index], 0) << index;
    EXPECT_EQ(GetHaloTexture(), FindBuiltinTexture("RovedHalo"));
}

TEST_F(BuiltinTexturesTest, NHxRoughnessLastColumnAndEdges)
{
    const uint8_t* pixels = Pixels("RovedNHxRoughness");
    ASSERT_NE(pixels, nullptr);
    // The last column grows by 20641 per row until it saturates: row 3 holds 3 * 20641 = 61923,
    // while row 4 would need 82564 and is held at 65535, the largest 16-bit value.
    const uint16_t lastColumn[5] = {0, 20641, 41282, 61923, 65535};
    for (int32_t row = 0; row < 5; ++row)
        EXPECT_EQ(Word(pixels, static_cast<size_t>(row) * 256 + 255), lastColumn[row]) << row;
    for (int32_t x = 0; x < 256; ++x)
        ASSERT_EQ(Word(pixels, static_cast<size_t>(x)), 0) << "row 0, column " << x;
    for (int32_t y = 0; y < 64; ++y)
        ASSERT_EQ(Word(pixels, static_cast<size_t>(y) * 256), 0) << "column 0, row " << y;
}

TEST_F(BuiltinTexturesTest, DitherPatternsCountUpAndComplementEachOther)
{
    const uint8_t* mask = Pixels("RovedDitherMask2D");
    ASSERT_NE(mask, nullptr);
    // Counts the fully lit bytes among the 16 of a pattern; each comparison adds 0 or 1.
    auto lit = [mask](int32_t pattern)
    {
        int32_t count = 0;
        for (int32_t j = 0; j < 16; ++j)
            count += mask[pattern * 16 + j] == 255;
        return count;
    };
    // Patterns are checked in pairs, p and 15 - p. Pattern 3 has 3 lit bytes and pattern 12 has
    // 13, so no pattern has exactly 8: the count goes from 7 in pattern 7 to 9 in pattern 8. A
    // pair has 16 lit bytes in 16 positions, and the XOR allows just one per position, so together
    // the checks also prove that the bytes are either 0 or 255.
    for (int32_t pattern = 0; pattern < 8; ++pattern)
    {
        EXPECT_EQ(lit(pattern), pattern);
        EXPECT_EQ(lit(15 - pattern), 16 - pattern);
        for (int32_t j = 0; j < 16; ++j)
            ASSERT_EQ(mask[pattern * 16 + j] ^ mask[(15 - pattern) * 16 + j], 255) << pattern << " " << j;
    }
    // The volume holds the same bytes, slice k being pattern k.
    auto* volume = dynamic_cast<Texture3D*>(FindBuiltinTexture("RovedDitherMask3D"));
    ASSERT_NE(volume, nullptr);
    ASSERT_NE(volume->GetPixels(), nullptr);
    EXPECT_EQ(std::memcmp(volume->GetPixels(), mask, 256), 0);
    EXPECT_EQ(volume->GetSettings().m_FilterMode, 0);
}

TEST_F(BuiltinTexturesTest, RandomRotationStartsFromTheFirstGeneratorStep)
{
    const uint8_t* pixels = Pixels("RovedRandomRotation");
    ASSERT_NE(pixels, nullptr);
    // w = 0x714AC516 after one step: angle 3.6703, cos -0.8667, sin -0.5027.
    EXPECT_EQ(pixels[0], 17);
    // The four bytes fit cos, -sin, sin, cos mapped from -1..1 to 0..255. A sine near -0.50 gives
    // about 63, its negation about 192, and a cosine near -0.87 gives 17 at both ends.
    EXPECT_EQ(pixels[1], 192);
    EXPECT_EQ(pixels[2], 63);
    EXPECT_EQ(pixels[3], 17);
}

TEST_F(BuiltinTexturesTest, DefaultsByDimensionAndTheirEntries)
{
    const TextureID default2D = FindBuiltinTexture("RovedDefault2D")->GetTextureID();
    EXPECT_EQ(GetDefaultTextureID(kTexDim2D), default2D);
    // Dimension 6 shares the 2D default here, yet its environment entry, checked below, holds
    // texture ID 0. The two lookups are not interchangeable for it.
    EXPECT_EQ(GetDefaultTextureID(6), default2D);
    EXPECT_EQ(GetDefaultTextureID(kTexDim3D), FindBuiltinTexture("RovedDefault3D")->GetTextureID());
    EXPECT_EQ(GetDefaultTextureID(kTexDimCube), FindBuiltinTexture("RovedDefaultCube")->GetTextureID());
    EXPECT_EQ(GetDefaultTextureID(kTexDim2DArray), FindBuiltinTexture("RovedDefault2DArray")->GetTextureID());
    EXPECT_EQ(GetDefaultTextureID(0).id, 0u);

    EXPECT_EQ(GetDefaultTexEnv(kTexDim2D).textureID, static_cast<int32_t>(default2D.id));
    EXPECT_EQ(GetDefaultTexEnv(kTexDim2D).dimension, kTexDim2D);
    EXPECT_EQ(GetDefaultTexEnv(6).textureID, 0) << "entry 6 is filled before its ID is set";
    EXPECT_EQ(GetDefaultTexEnv(6).dimension, 6);

    // Neutral textures: white, the grey default, and a black cube of six faces.
    EXPECT_EQ(Pixels("RovedWhite")[0], 0xFF);
    EXPECT_EQ(Pixels("RovedDefault2D")[5], 0x80);
    EXPECT_EQ(GetBlackCubeTexture()->GetTextureData()->GetImageCount(), 6);
    EXPECT_EQ(GetBlackCubeTexture()->GetSettings().m_WrapMode, 1);
    EXPECT_EQ(GetBlackCubeTexture()->GetHideFlags(), 61u);
    EXPECT_EQ(FindBuiltinTexture("RovedWhite")->GetStoredColorSpace(), 1);
    EXPECT_EQ(FindBuiltinTexture("RovedNormalMap")->GetStoredColorSpace(), 0);
}

// The quit's sweep destroys every object, the built-in textures among them; a player
// that starts again after it (or a script's destruction of one) must not be handed a
// freed texture.
TEST_F(BuiltinTexturesTest, DestroyedTexturesAreForgottenAndANewSetFollowsTheLast)
{
    const uint8_t* rotation = Pixels("RovedRandomRotation");
    ASSERT_NE(rotation, nullptr);
    // A copy, because the pointer dies with the texture further down, while the bytes are needed
    // for the comparison at the end.
    const std::vector<uint8_t> rotationBefore(rotation, rotation + 16 * 16 * 4);

    DeleteObject(GetBlackCubeTexture());
    EXPECT_EQ(GetBlackCubeTexture(), nullptr);
    EXPECT_EQ(GetBlackCubeTextureID().id, 0u);
    EXPECT_EQ(FindBuiltinTexture("RovedBlackCube"), nullptr);
    ASSERT_NE(GetWhiteTexture(), nullptr);
    // With only the cube gone, the rest of the set still blocks creation, so the cube is not
    // replaced on its own.
    CreateBuiltinTextures();
    EXPECT_EQ(GetBlackCubeTexture(), nullptr) << "no second set while the first lives";

    // Empties the set completely. Only then does the next CreateBuiltinTextures call build a new
    // one, the black cube included.
    for (const char* name : kNames)
    {
        ASSERT_NE(FindBuiltinTexture(name), nullptr) << name;
        DeleteObject(FindBuiltinTexture(name));
    }
    // The typed getter, the ID lookup and the environment entry must all forget a deleted texture,
    // not just the lookup by name.
    EXPECT_EQ(GetWhiteTexture(), nullptr);
    EXPECT_EQ(GetDefaultTextureID(kTexDim2D).id, 0u);
    EXPECT_EQ(GetDefaultTexEnv(kTexDim2D).textureID, 0);

    CreateBuiltinTextures();
    for (const char* name : kNames)
        EXPECT_NE(FindBuiltinTexture(name), nullptr) << name;
    ASSERT_NE(GetBlackCubeTexture(), nullptr);
    EXPECT_EQ(GetBlackCubeTextureID(), GetBlackCubeTexture()->GetTextureID());
    EXPECT_EQ(GetDefaultTextureID(kTexDim2D), FindBuiltinTexture("RovedDefault2D")->GetTextureID());
    rotation = Pixels("RovedRandomRotation");
    ASSERT_NE(rotation, nullptr);
    // Equal bytes show that the random sequence starts again for a new set instead of carrying on
    // from the first.
    EXPECT_EQ(std::vector<uint8_t>(rotation, rotation + rotationBefore.size()), rotationBefore);
}

TEST_F(BuiltinTexturesTest, PropertiesAreBoundInTheDeviceAndCreationRunsOnce)
{
    SetBuiltinTextureProperties();
    const BuiltinShaderParamValues& values = device.GetBuiltinValues();
    struct Binding
    {
        int32_t index;
        const char* texture;
        int32_t dimension;
    };
    // Pairs a property index with the texture and dimension expected there. The black cube appears
    // twice, at 8 and at 19.
    const Binding bindings[] = {
        {0, "RovedWhite", kTexDim2D},         {4, "RovedGrey", kTexDim2D},
        {7, "RovedNormalMap", kTexDim2D},     {8, "RovedBlackCube", kTexDimCube},
        {14, "RovedBlack", kTexDim2D},        {15, "RovedDitherMask3D", kTexDim3D},
        {16, "RovedDitherMask2D", kTexDim2D}, {18, "RovedNHxRoughness", kTexDim2D},
        {19, "RovedBlackCube", kTexDimCube},
    };
    for (const Binding& b : bindings)
    {
        EXPECT_EQ(values.textures[b.index].texture, FindBuiltinTexture(b.texture)->GetTextureID()) << b.index;
        // The dimension is read from the field named reserved.
        EXPECT_EQ(values.textures[b.index].reserved, b.dimension) << b.index;
    }
    EXPECT_EQ(values.textures[20].texture.id, 0u) << "later properties are not bound here";

    // Forgets the calls made so far, so that an empty list proves the second creation did no
    // recorded device work.
    device.calls.clear();
    CreateBuiltinTextures();
    EXPECT_TRUE(device.calls.empty());
}
} // namespace
