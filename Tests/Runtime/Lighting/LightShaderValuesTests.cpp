/*
 * Checks the values that lights hand to shaders: the parameter block that Precalc derives, the
 * light matrix and keywords, the setup of an additive pass, the scissor rectangle and the
 * attenuation curve. MakeLightData builds the light records without a scene, and its Precalc call
 * has to be repeated whenever a test changes a colour afterwards. Results are read back from the
 * pass context, the property sheet or the fixture's graphics device.
 */
#include "Runtime/GfxDevice/BuiltinValuesByName.h"
#include "Runtime/Lighting/LightShaderValues.h"
#include "Runtime/ShaderRuntime/PassState.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Textures/BuiltinTextures.h"
#include "Tests/Runtime/Lighting/LightingTestSupport.h"

namespace
{
using LightShaderValuesTest = LightingTest;

SharedLightData MakeLightData(int32_t type, const Vector3f& position, float range)
{
    SharedLightData light;
    light.m_Type = type;
    light.m_Range = range;
    light.m_LocalToWorld.SetTranslate(position);
    // The inverse is written out by hand, which is right just because the light is moved and not
    // rotated or scaled. Precalc comes last, since it derives the shader parameters from the
    // fields set before it.
    light.m_WorldToLocal.SetTranslate(Vector3f{-position.x, -position.y, -position.z});
    light.Precalc();
    return light;
}

Vector3f ToLightSpace(const Matrix4x4f& m, const Vector3f& p)
{
    return m.MultiplyPoint3(p);
}

int32_t EnabledLightKeyword(const ShaderPassContext& context)
{
    // Reports the lowest keyword that is on, or -1. By the checks below, 0 is SPOT, 1 DIRECTIONAL,
    // 2 DIRECTIONAL_COOKIE and 3 POINT.
    for (int32_t keyword = 0; keyword < 5; ++keyword)
        if (context.keywords.IsEnabled(keyword))
            return keyword;
    return -1;
}
} // namespace

TEST_F(LightShaderValuesTest, TheParameterBlockPerLightType)
{
    const SharedLightData point = MakeLightData(kLightPoint, Vector3f{1, 2, 3}, 5.0f);
    EXPECT_EQ(1.0f, point.m_ShaderParams.attenuation) << "25 / 5²";
    EXPECT_EQ((Vector4f{1, 2, 3, 1}), point.m_ShaderParams.position);
    EXPECT_EQ(-1.0f, point.m_ShaderParams.spotAngle);

    const SharedLightData sun = MakeLightData(kLightDirectional, Vector3f{1, 2, 3}, 5.0f);
    // A directional light stores a direction with w = 0 where the others store a position with w =
    // 1, so its place (1, 2, 3) must not appear.
    EXPECT_EQ((Vector4f{0, 0, 1, 0}), sun.m_ShaderParams.position) << "the forward direction";
    EXPECT_EQ(0.0f, sun.m_ShaderParams.attenuation);

    SharedLightData grey = MakeLightData(kLightPoint, Vector3f{}, 5.0f);
    grey.m_Color = ColorRGBAf{0.5f, 0.5f, 0.5f, 1.0f};
    grey.Precalc();
    EXPECT_EQ(0.5f, grey.m_ShaderParams.color.r) << "gamma space";
    {
        ScopedColorSpace linear(kLinearColorSpace);
        // The colour space is applied when the block is computed, so switching it has no effect on
        // the record until Precalc runs again.
        grey.Precalc();
        EXPECT_NEAR(0.214041f, grey.m_ShaderParams.color.r, 1e-5f);
        EXPECT_EQ(1.0f, grey.m_ShaderParams.color.a);
    }
}

TEST_F(LightShaderValuesTest, LightMatricesAndKeywords)
{
    ShaderPassContext context;
    const SharedLightData point = MakeLightData(kLightPoint, Vector3f{1, 0, 0}, 5.0f);
    Matrix4x4f matrix;
    ComputeLightMatrix(point, matrix);
    // Five units from a light with range 5, so the matrix must map the point to distance 1 from
    // the origin.
    const Vector3f edge = ToLightSpace(matrix, Vector3f{1, 5, 0});
    EXPECT_FLOAT_EQ(1.0f, std::sqrt(edge.x * edge.x + edge.y * edge.y + edge.z * edge.z));
    SetLightKeywords(point, context);
    EXPECT_EQ(3, EnabledLightKeyword(context)) << "POINT";

    SharedLightData sun = MakeLightData(kLightDirectional, Vector3f{}, 5.0f);
    Matrix4x4f untouched;
    // Filled with a recognisable translation, because without a cookie the caller's matrix is left
    // as it was and must not be taken for a result.
    untouched.SetTranslate(Vector3f{9, 9, 9});
    matrix = untouched;
    ComputeLightMatrix(sun, matrix);
    EXPECT_EQ(untouched.m_Data[12], matrix.m_Data[12]) << "no cookie, no matrix";
    SetLightKeywords(sun, context);
    EXPECT_EQ(1, EnabledLightKeyword(context)) << "DIRECTIONAL, the point keyword cleared";
    sun.m_HasCookie = true;
    sun.m_CookieSize = 20.0f;
    ComputeLightMatrix(sun, matrix);
    // The cookie spans 20 units around the light, so 10 units to the side is its edge: 10 / (20 /
    // 2) = 1.
    EXPECT_FLOAT_EQ(1.0f, ToLightSpace(matrix, Vector3f{10, 0, 0}).x);
    SetLightKeywords(sun, context);
    EXPECT_EQ(2, EnabledLightKeyword(context)) << "DIRECTIONAL_COOKIE";

    SharedLightData spot = MakeLightData(kLightSpot, Vector3f{}, 5.0f);
    SetLightKeywords(spot, context);
    EXPECT_EQ(0, EnabledLightKeyword(context)) << "SPOT";
    SetLightKeywords(MakeLightData(kLightArea, Vector3f{}, 5.0f), context);
    EXPECT_EQ(-1, EnabledLightKeyword(context));
}

TEST_F(LightShaderValuesTest, AnAdditivePassLightAndItsCookie)
{
    ShaderPropertySheet sheet(kMemTempAlloc);
    ShaderPassContext context;
    context.globalProperties = &sheet;
    SharedLightData spot = MakeLightData(kLightSpot, Vector3f{0, 0, 2}, 5.0f);
    spot.m_Color = ColorRGBAf{1.0f, 0.5f, 0.0f, 1.0f};
    spot.Precalc();
    // The IDs 41 and 42 are arbitrary markers that tell which default was bound. The light has no
    // cookie of its own, so its type decides between them.
    CookieTextureInfo none, defaultSpot, defaultPoint;
    defaultSpot.textureID = 41;
    defaultPoint.textureID = 42;
    SetupAddPassLight(spot, context, none, defaultSpot, defaultPoint, 0.5f);
    EXPECT_EQ((Vector4f{0, 0, 2, 1}), GetBuiltinVector(m_Device, "_WorldSpaceLightPos0"));
    // The last argument, 0.5, scales the whole colour including alpha: (1, 0.5, 0, 1) becomes
    // (0.5, 0.25, 0, 0.5).
    EXPECT_EQ((Vector4f{0.5f, 0.25f, 0.0f, 0.5f}), GetBuiltinVector(m_Device, "_LightColor0"));
    FastPropertyName cookieName;
    cookieName.Init("_LightTexture0");
    const int32_t offset = sheet.FindTextureOffset(cookieName);
    ASSERT_GE(offset, 0);
    EXPECT_EQ(41, sheet.TextureEntryAt(offset).textureID) << "the default spot texture";

    SetupAddPassLight(MakeLightData(kLightPoint, Vector3f{}, 5.0f), context, none, defaultSpot, defaultPoint, 1.0f);
    EXPECT_EQ(42, sheet.TextureEntryAt(sheet.FindTextureOffset(cookieName)).textureID);
}

TEST_F(LightShaderValuesTest, ScissorAndAttenuation)
{
    // The first rectangle is a fraction of the second: x = 0.25 * 800 = 200, y = 0.5 * 600 = 300,
    // and the size is 0.5 * 800 by 0.25 * 600.
    SetLightScissorRect(Rectf{0.25f, 0.5f, 0.5f, 0.25f}, Rectf{0, 0, 800, 600}, 0, m_Device);
    const RectInt scissor = m_Device.GetScissorRect();
    EXPECT_EQ(200, scissor.x);
    EXPECT_EQ(300, scissor.y);
    EXPECT_EQ(400, scissor.width);
    EXPECT_EQ(150, scissor.height);
    ClearLightScissorRect(false, scissor, m_Device);
    EXPECT_FALSE(m_Device.IsScissorEnabled());

    EXPECT_EQ(1.0f, LightAttenuationCurve(0.0f));
    // The values fit 1 / (1 + 25 * x): 0.64 gives 1 / 17. Beyond that the result fades linearly to
    // 0 at x = 1, so 0.82, halfway there, gives half of 1 / 21.5.
    EXPECT_FLOAT_EQ(1.0f / 17.0f, LightAttenuationCurve(0.64f));
    EXPECT_NEAR(0.5f / 21.5f, LightAttenuationCurve(0.82f), 1e-5f);
    EXPECT_EQ(0.0f, LightAttenuationCurve(1.0f));
    EXPECT_EQ(0.0f, LightAttenuationCurve(1.5f));

    const float distances[4] = {0, 1, 4, 9};
    const float ranges[4] = {1, 25, 25, 25};
    float weights[4];
    LightAttenuation4(distances, ranges, weights);
    EXPECT_EQ(1.0f, weights[0]);
    // Distance and range are both squared: 1 / 25 = 0.04 on the curve gives 1 / (1 + 25 * 0.04) =
    // 0.5.
    EXPECT_EQ(0.5f, weights[1]);
    EXPECT_EQ(1000.0f, GetLightImportanceBias(kLightRenderImportant));
    EXPECT_EQ(-1000.0f, GetLightImportanceBias(kLightRenderNotImportant));
}
