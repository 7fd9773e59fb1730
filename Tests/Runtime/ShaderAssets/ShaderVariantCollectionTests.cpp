// Shader variant collections: what they list, how they are stored, and the
// warm-up that draws each listed variant once at graphics start-up.
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Graphics/GraphicsCaps.h"
#include "Runtime/ShaderAssets/ShaderVariantCollection.h"
#include "Runtime/ShaderRuntime/ShaderRuntime.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Tests/Runtime/ShaderAssets/ShaderAssetTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// A forward-base pass with a plain and a "WARM_A WARM_B" variant, and an
// always pass; a second subshader past any LOD limit has a shadow caster.
const char kWarmShader[] = R"shader(Shader "Test/Warm" {
SubShader {
  Pass { Tags { "LightMode"="ForwardBase" }
    Program "vp" { SubProgram "gles3 " { "v" } SubProgram "gles3 " { Keywords { "WARM_A" "WARM_B" } "vk" } }
    Program "fp" { SubProgram "gles3 " { "f" } } }
  Pass { Program "vp" { SubProgram "gles3 " { "v" } } Program "fp" { SubProgram "gles3 " { "f" } } }
}
SubShader { LOD 100000
  Pass { Tags { "LightMode"="ShadowCaster" }
    Program "vp" { SubProgram "gles3 " { "v" } } Program "fp" { SubProgram "gles3 " { "f" } } }
}
}
)shader";

bool SameMatrix(const Matrix4x4f& a, const Matrix4x4f& b)
{
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            if (a.Get(r, c) != b.Get(r, c))
                return false;
    return true;
}

class ShaderVariantCollectionTest : public ShaderAssetTest
{
protected:
    void TearDown() override
    {
        Shading::SetGlobalMaximumLOD(m_SavedLOD);
        ShaderAssetTest::TearDown();
    }
    // Shaders are parsed for the recording device's own renderer; the warm-up
    // then runs as on a device that compiles programs, with a LOD limit of 300.
    void AsADeviceThatCompiles()
    {
        m_Device.SetRenderer(kGfxRendererOpenGLES3x);
        Shading::SetGlobalMaximumLOD(300);
    }
    int32_t m_SavedLOD = Shading::GetGlobalMaximumLOD();
    ShaderVariantCollection* NewCollection()
    {
        return Track(static_cast<ShaderVariantCollection*>(
            Object::CreateByClassID(ClassID::ShaderVariantCollection, 0, kMemBaseObject, kCreateObjectDefault)));
    }
    size_t Draws() { return m_Device.GetHostDynamicVBO()->draws.size(); }
};
} // namespace

// Each listed variant whose pass type the shader has within its LOD limit is
// applied with its keywords and draws the zeroed triangle; the device's matrices
// come back as they were.
TEST_F(ShaderVariantCollectionTest, WarmingUpDrawsEachVariantTheShaderHasOnce)
{
    Shader* shader = NewShader(kWarmShader);
    ShaderVariantCollection* collection = NewCollection();
    EXPECT_TRUE(collection->Add(shader, 4, "WARM_A WARM_B"));
    EXPECT_FALSE(collection->Add(shader, 4, "WARM_A WARM_B")) << "listed once";
    EXPECT_TRUE(collection->Add(shader, 4, ""));
    EXPECT_TRUE(collection->Add(shader, 0, ""));
    EXPECT_TRUE(collection->Add(shader, 8, ""));  // only in the subshader past the LOD limit
    EXPECT_TRUE(collection->Add(shader, 5, ""));  // no such pass
    EXPECT_TRUE(collection->Add(shader, 13, "")); // past the last pass type
    EXPECT_FALSE(collection->Add(nullptr, 4, ""));

    Matrix4x4f view;
    view.SetTranslate(Vector3f{1.0f, 2.0f, 3.0f});
    m_Device.SetViewMatrix(view);
    const Matrix4x4f projection = m_Device.GetProjectionMatrix();

    AsADeviceThatCompiles();
    ASSERT_EQ(3, WarmupShaderVariants(*collection));
    const auto& vbo = *m_Device.GetHostDynamicVBO();
    ASSERT_EQ(3u, vbo.draws.size());
    ASSERT_FALSE(vbo.requests.empty());
    EXPECT_EQ(60u, vbo.requests.back().stride);
    EXPECT_EQ(3u, vbo.draws[0].vertexCount);
    EXPECT_EQ(std::vector<uint8_t>(180, 0), vbo.draws[0].vertices);
    EXPECT_TRUE(m_Device.programKeywords.IsEmpty()) << "the always pass, drawn last, has no keywords";
    EXPECT_TRUE(SameMatrix(m_Device.GetViewMatrix(), view));
    EXPECT_TRUE(SameMatrix(m_Device.GetProjectionMatrix(), projection));

    // The keyworded variant is the one its program chose.
    ShaderVariantCollection* keyworded = NewCollection();
    keyworded->Add(shader, 4, "WARM_A WARM_B");
    ASSERT_EQ(1, WarmupShaderVariants(*keyworded));
    EXPECT_TRUE(m_Device.programKeywords.IsEnabled(ShaderKeyword::Create("WARM_A")));
    EXPECT_TRUE(m_Device.programKeywords.IsEnabled(ShaderKeyword::Create("WARM_B")));
}

// Graphics start-up warms every preloaded collection once; the null device
// draws nothing.
TEST_F(ShaderVariantCollectionTest, PreloadedCollectionsAreWarmedUpOnce)
{
    Shader* shader = NewShader(kWarmShader);
    ShaderVariantCollection* collection = NewCollection();
    collection->Add(shader, 0, "");
    auto* settings = Track(static_cast<GraphicsSettings*>(
        Object::CreateByClassID(ClassID::GraphicsSettings, 0, kMemBaseObject, kCreateObjectDefault)));
    settings->m_PreloadedShaders.push_back(ShaderVariantCollectionReference{collection->GetInstanceID()});
    settings->m_PreloadedShaders.push_back(ShaderVariantCollectionReference{shader->GetInstanceID()}); // not one
    settings->m_PreloadedShaders.push_back(ShaderVariantCollectionReference{0});

    EXPECT_FALSE(collection->IsWarmedUp());
    AsADeviceThatCompiles();
    settings->WarmUpPreloadedShaders();
    EXPECT_TRUE(collection->IsWarmedUp());
    EXPECT_EQ(1u, Draws());
    settings->WarmUpPreloadedShaders();
    EXPECT_EQ(1u, Draws()) << "a collection is warmed up once";

    m_Device.SetRenderer(4);
    EXPECT_EQ(0, WarmupShaderVariants(*collection));
    EXPECT_EQ(1u, Draws());
}

TEST_F(ShaderVariantCollectionTest, TheListRoundTripsThroughItsStoredForm)
{
    Shader* shader = NewShader(kWarmShader);
    Shader* other = NewShader(kWarmShader);
    ShaderVariantCollection* collection = NewCollection();
    collection->Add(shader, 4, "WARM_A WARM_B");
    collection->Add(other, 0, "");
    collection->Add(shader, 8, "");
    const std::vector<uint8_t> bytes = WriteObjectBytes(*collection);
    ShaderVariantCollection* read = NewCollection();
    ASSERT_TRUE(ReadObjectBytes(*read, bytes));
    ASSERT_EQ(2u, read->GetShaders().size());
    EXPECT_EQ(shader->GetInstanceID(), read->GetShaders()[0].shader);
    ASSERT_EQ(2u, read->GetShaders()[0].variants.size());
    EXPECT_EQ("WARM_A WARM_B", read->GetShaders()[0].variants[0].keywords);
    EXPECT_EQ(4, read->GetShaders()[0].variants[0].passType);
    EXPECT_EQ(8, read->GetShaders()[0].variants[1].passType);
    EXPECT_EQ(other->GetInstanceID(), read->GetShaders()[1].shader);
    EXPECT_FALSE(read->IsWarmedUp());
}
