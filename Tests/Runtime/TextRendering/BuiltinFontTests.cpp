// The default font and text material of the built-in resources.

#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/TextRendering/Font.h"
#include "Runtime/TextRendering/TextMeshGenerator.h"
#include "Runtime/Textures/Texture2D.h"
#include "Tests/Runtime/ShaderAssets/ShaderAssetTestSupport.h"

namespace
{
// Builds on the shader asset fixture and adds FreeType, which has to be running before the default
// font can open its face.
class BuiltinFontTest : public ShaderAssetTest
{
protected:
    void SetUp() override
    {
        ShaderAssetTest::SetUp();
        TextRenderingPrivate::InitializeFreeType();
    }
    void TearDown() override
    {
        // The test never deletes the generator it is handed, so generators are released here,
        // before the base class takes down its own setup.
        ReleaseAllTextMeshGenerators();
        ShaderAssetTest::TearDown();
    }
};

TEST_F(BuiltinFontTest, TheDefaultFontIsDejaVuSansWithItsTextureAndMaterials)
{
    TextRenderingPrivate::Font* font = TextRenderingPrivate::GetBuiltinDefaultFont();
    ASSERT_NE(font, nullptr);
    EXPECT_TRUE(font->IsDynamic());
    EXPECT_EQ(font->m_FontNames[0], "DejaVu Sans");
    ASSERT_FALSE(font->GetFaceMap().empty());
    EXPECT_EQ(font->GetFaceMap().begin()->first.name, "DejaVu Sans");
    const std::vector<uint16_t> text = {'A', 'g'};
    // Size 0 and style 0 ask for the font's own values. The glyphs are requested first, then the
    // advance and the texture are looked at.
    EXPECT_TRUE(font->RequestCharacters(text.data(), text.size(), 0, 0, nullptr, 1));
    EXPECT_GT(font->GetCharacterAdvance('A', 0, 0, 1), 0.0f);
    ASSERT_NE(dynamic_cast<Texture2D*>(font->GetTextureObject()), nullptr);

    auto* material = static_cast<Material*>(GetBuiltinResourceManager().GetResource(ClassID::Material, "Font.mat"));
    ASSERT_NE(material, nullptr);
    ASSERT_NE(material->GetShader(), nullptr);
    EXPECT_STREQ(material->GetShader()->GetName(), "Hidden/Internal-Text");
    ASSERT_NE(font->m_DefaultMaterial.Get(), nullptr);
    // The shaders are compared rather than the materials, so the font may hold a material object
    // of its own, bound to its own glyph texture.
    EXPECT_EQ(font->m_DefaultMaterial->GetShader(), material->GetShader());
    // The font's material draws with the font's glyph texture.
    const auto& textures = font->m_DefaultMaterial->GetSavedProperties().m_TexEnvs;
    // A find leaves the saved properties as they are, where indexing the map would add an empty
    // entry and hide a missing texture.
    const auto mainTexture = textures.find(FastPropertyName::GetID("_MainTex"));
    ASSERT_NE(mainTexture, textures.end());
    EXPECT_EQ(mainTexture->second.textureInstanceID, font->m_Texture.GetInstanceID());

    // Text that names no font is laid out with it.
    const std::vector<uint16_t> hello = {'H', 'i'};
    // The null font pointer is what selects the default font. The text goes in as a pointer and a
    // length of 2, without a terminator.
    TextMeshGenerator* generator = GetTextMeshGenerator(hello.data(), hello.size(), nullptr, 0, 0, false, true,
                                                        ColorRGBA8{255, 255, 255, 255}, 0, 0, 0, 4, 1, 1);
    ASSERT_NE(generator, nullptr);
    EXPECT_EQ(generator->GetFont(), font);
    EXPECT_GT(generator->GetBlockRect().width, 0.0f);
}
} // namespace
