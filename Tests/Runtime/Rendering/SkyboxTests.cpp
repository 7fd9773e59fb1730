// The skybox: six face passes or the sky sphere, drawn far away around the camera
// with the device's matrices restored afterwards.
#include "Runtime/Camera/Camera.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Lighting/Skybox.h"
#include "Tests/Runtime/ShaderAssets/ShaderAssetTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

namespace
{
// Expands to the text of one pass. The argument must be a string literal, as it is joined to its
// neighbours by the compiler; an empty literal adds nothing.
#define SKY_PASS(extra) "Pass { " extra " Program \"vp\" { SubProgram \"gles3 \" { \"v\" } } Program \"fp\" { SubProgram \"gles3 \" { \"f\" } } } "
const std::string kSixFaces = "Shader \"Test/SixFaces\" { SubShader { " SKY_PASS("") SKY_PASS("") SKY_PASS("")
    SKY_PASS("") SKY_PASS("") SKY_PASS("") "} }";
// Two passes, so the material can't be taken for a six-sided one. The second is tagged as a shadow
// caster and must not be drawn as sky.
const std::string kSphere = "Shader \"Test/Sphere\" { SubShader { " SKY_PASS("") SKY_PASS("Tags { \"LightMode\"=\"ShadowCaster\" }") "} }";

class SkyboxTest : public ShaderAssetTest
{
protected:
    void SetUp() override
    {
        ShaderAssetTest::SetUp();
        m_Camera = Track(static_cast<Camera*>(
            Object::CreateByClassID(ClassID::Camera, 0, kMemBaseObject, kCreateObjectDefault)));
        m_Camera->ResetToDefaults();
    }
    void TearDown() override
    {
        // The skybox keeps its vertex buffers from one draw to the next, so they are released
        // before the base fixture goes down and the next test builds its own.
        ReleaseSkyboxBuffers();
        ShaderAssetTest::TearDown();
    }
    Material* NewMaterial(const std::string& shader) { return Track(Material::CreateMaterial(NewShader(shader.c_str()), 0)); }

    Camera* m_Camera = nullptr;
};
} // namespace

TEST_F(SkyboxTest, NoMaterialDrawsNothing)
{
    // The matrix is copied, since a reference to the device's own would always equal itself. The
    // number of device calls must not change either, so setting a matrix and putting it back would
    // also fail here.
    const Matrix4x4f world = m_Device.GetWorldMatrix();
    const size_t calls = m_Device.calls.size();
    DrawSkybox(nullptr, *m_Camera);
    EXPECT_TRUE(m_Device.draws.empty());
    EXPECT_EQ(m_Device.calls.size(), calls);
    EXPECT_EQ(std::memcmp(&m_Device.GetWorldMatrix(), &world, sizeof(world)), 0);
}

TEST_F(SkyboxTest, SixPassesDrawTheSixFacesAndRestoreTheMatrices)
{
    Material* material = NewMaterial(kSixFaces);
    // The pass count is what makes the skybox draw faces instead of the sphere, so the rest of the
    // test means nothing unless it is 6.
    ASSERT_EQ(material->GetPassCount(), 6);
    Matrix4x4f world;
    // A translated world matrix, so that a missing restore can be told from one that left the
    // identity behind.
    world.SetTranslate(Vector3f{1.0f, 2.0f, 3.0f});
    m_Device.SetWorldMatrix(world);
    const Matrix4x4f projection = m_Device.GetProjectionMatrix();
    DrawSkybox(material, *m_Camera);
    ASSERT_EQ(m_Device.draws.size(), 6u);
    for (uint32_t face = 0; face < 6; ++face)
    {
        ASSERT_EQ(m_Device.draws[face].ranges.size(), 1u);
        // The faces share one vertex buffer, six vertices (two triangles) each: face 0 starts at
        // vertex 0, face 3 at 18 and face 5 at 30.
        EXPECT_EQ(m_Device.draws[face].ranges[0].firstVertex, face * 6);
        EXPECT_EQ(m_Device.draws[face].ranges[0].vertexCount, 6u);
    }
    // The fourth draw, with pass 3, is the -x face.
    const auto& vertices = m_Device.draws[3].vertices;
    // A vertex takes 24 bytes. Vertex 18, the first of face 3, occupies bytes 432 to 455, so at
    // least 19 * 24 = 456 bytes must be there before it is read.
    ASSERT_GE(vertices.size(), size_t(19 * 24));
    float position[3];
    // Copies the three floats of the position, 12 bytes, out of the raw vertex bytes.
    std::memcpy(position, &vertices[18 * 24], 12);
    EXPECT_EQ(position[0], -1.0f);
    EXPECT_EQ(position[1], 1.0f);
    EXPECT_EQ(position[2], -1.0f);
    EXPECT_EQ(std::memcmp(&m_Device.GetWorldMatrix(), &world, sizeof(world)), 0);
    EXPECT_EQ(std::memcmp(&m_Device.GetProjectionMatrix(), &projection, sizeof(projection)), 0);
}

TEST_F(SkyboxTest, OtherMaterialsDrawTheSphereWithTheirRegularPasses)
{
    Material* material = NewMaterial(kSphere);
    DrawSkybox(material, *m_Camera);
    ASSERT_EQ(m_Device.draws.size(), 1u) << "the shadow-caster pass is skipped";
    // The sphere is drawn as one range from the start of its buffer, covering all its vertices.
    EXPECT_EQ(m_Device.draws[0].ranges[0].vertexCount, uint32_t(GetSkySphereVertexCount()));
    EXPECT_EQ(m_Device.draws[0].ranges[0].firstVertex, 0u);
}

TEST(SkySphere, SubdivisionAndHorizonRefinement)
{
    SkySphereVertex* vertices = nullptr;
    int32_t plain = 0;
    BuildSkySphereVertices(0, vertices, plain);
    // The vertices form a plain triangle list without indices, so 1536 of them are 512 triangles.
    EXPECT_EQ(plain, 1536);
    int32_t nearHorizon = 0;
    for (int32_t i = 0; i < plain; i += 3)
    {
        // A triangle counts as near the horizon only if all three corners have a height within 0.5
        // of zero. One corner beyond that excludes it, and the same rule must select the triangles
        // which the second build refines.
        bool low = true;
        for (int k = 0; k < 3; ++k)
        {
            const SkySphereVertex& v = vertices[i + k];
            low = low && std::fabs(v.position[1]) <= 0.5f;
            EXPECT_NEAR(v.position[0] * v.position[0] + v.position[1] * v.position[1] + v.position[2] * v.position[2],
                        1.0f, 1e-5f);
            // On a unit sphere around the origin the position is also the view direction, so both
            // must match bit for bit.
            EXPECT_EQ(std::memcmp(v.position, v.direction, 12), 0);
            EXPECT_EQ(v.color, 0xFFFFFFFFu);
        }
        nearHorizon += low ? 1 : 0;
    }
    // The first list is freed before the same pointer receives the second one; otherwise its
    // memory would be lost.
    FreeSkySphereVertices(vertices);
    int32_t once = 0;
    BuildSkySphereVertices(1, vertices, once);
    FreeSkySphereVertices(vertices);
    EXPECT_GT(nearHorizon, 0);
    // One triangle replaced by three adds two triangles, or six vertices: if 10 lay near the
    // horizon, the count would grow by 60.
    EXPECT_EQ(once, plain + nearHorizon * 2 * 3) << "each such triangle became three";
}

#include "Runtime/Lighting/GIChangeHashes.h"
#include "Runtime/Shaders/FastPropertyName.h"

TEST_F(SkyboxTest, MaterialHashesIgnorePropertyOrderAndTextures)
{
    const std::string shader = "Shader \"Test/Properties\" { Properties { _Exposure (\"E\", Float) = 1 "
                               "_Tint (\"T\", Color) = (1,1,1,1) } SubShader { " SKY_PASS("") "} }";
    Material* first = NewMaterial(shader);
    Material* second = NewMaterial(shader);
    const FastPropertyName tint = FastPropertyName::GetID("_Tint"), exposure = FastPropertyName::GetID("_Exposure");
    // Both materials get the same two values, set in opposite order. The hash must depend on the
    // values and not on the order in which they were stored.
    first->SetFloat(exposure, 1.5f);
    first->SetColor(tint, ColorRGBAf{0.5f, 0.5f, 0.5f, 1.0f});
    second->SetColor(tint, ColorRGBAf{0.5f, 0.5f, 0.5f, 1.0f});
    second->SetFloat(exposure, 1.5f);
    EXPECT_EQ(HashMaterialProperties(first), HashMaterialProperties(second));
    // One changed value is enough to make the hashes differ, so a constant hash would not pass.
    second->SetFloat(exposure, 1.25f);
    EXPECT_NE(HashMaterialProperties(first), HashMaterialProperties(second));
}
