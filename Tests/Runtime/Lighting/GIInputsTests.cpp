/*
 * Checks the inputs of global illumination: the hashes that show whether matrices, materials,
 * lights or the environment changed, the choice of lights by lightmapping mask, and the capture of
 * the ambient into a float buffer of six faces. The hash tests take a hash, change an input and
 * compare, so their steps depend on the state left by the steps before. The captures are judged by
 * the texels they write and by the calls recorded on the fixture's device.
 */
#include "Runtime/GfxDevice/BuiltinValuesByName.h"
#include "Runtime/Lighting/GIChangeHashes.h"
#include "Runtime/Lighting/GIEnvironmentCapture.h"
#include "Runtime/Camera/CameraRenderTargets.h"
#include "Runtime/Graphics/GraphicsCaps.h"
#include "Runtime/Math/ColorSpace.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/ShaderAssets/Material.h"
#include "Runtime/Textures/Image.h"
#include "Runtime/Textures/TextureFormat.h"
#include "Tests/Runtime/Lighting/LightingTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

TEST(GIChangeHashesTest, QuantisedMatricesAndVectors)
{
    float matrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    const Hash128 base = HashMatrixQuantized(matrix);
    matrix[5] = 1.0004f;
    EXPECT_EQ(HashMatrixQuantized(matrix), base) << "both quantise to 1000";
    // Scaled by 1000 this is about 1002, so the hash must differ whether the fraction is rounded
    // or truncated.
    matrix[5] = 1.002f;
    EXPECT_NE(HashMatrixQuantized(matrix), base);
    // b is 0.0001 away from a and c is 0.01 away: quantising has to swallow the first difference
    // and keep the second.
    const float a[3] = {0.1f, 0.2f, 0.3f}, b[3] = {0.1f, 0.2f, 0.3001f}, c[3] = {0.1f, 0.2f, 0.31f};
    EXPECT_EQ(HashVector3Quantized(a), HashVector3Quantized(b));
    EXPECT_NE(HashVector3Quantized(a), HashVector3Quantized(c));
    // A null material is valid input and gives the same value as a default-built hash.
    EXPECT_EQ(HashMaterialProperties(nullptr), Hash128());
}

TEST_F(LightingTest, EnvironmentHashFollowsTheAmbient)
{
    RenderSettings& settings = InstallRenderSettings();
    settings.m_AmbientMode = 3; // flat
    settings.m_AmbientSkyColor = ColorRGBAf{0, 0, 0, 1};
    settings.m_AmbientIntensity = 1.0f;
    const Hash128 black = ComputeEnvironmentHash(settings);
    EXPECT_TRUE(black.IsValid()) << "a black flat sky still hashes the intensity and the constant";
    // Zero intensity gives the default hash, which keeps the mode and colours from counting while
    // the ambient adds no light.
    settings.m_AmbientIntensity = 0.0f;
    EXPECT_EQ(ComputeEnvironmentHash(settings), Hash128());
    settings.m_AmbientMode = 1;
    EXPECT_EQ(ComputeEnvironmentHash(settings), Hash128()) << "whatever the mode";

    // The intensity must be back above zero before the trilight hashes are taken; at zero both
    // would be the default hash and the ground colour could not show.
    settings.m_AmbientIntensity = 1.0f;
    settings.m_AmbientSkyColor = ColorRGBAf{0.2f, 0.3f, 0.4f, 1};
    const Hash128 trilight = ComputeEnvironmentHash(settings);
    settings.m_AmbientGroundColor = ColorRGBAf{0.5f, 0.3f, 0.4f, 1};
    EXPECT_NE(ComputeEnvironmentHash(settings), trilight);
    EXPECT_NE(trilight, black);
}

TEST_F(LightingTest, LightHashesFollowWhatLightsTheScene)
{
    Light& sun = MakeLight("Sun", kLightDirectional);
    // The value is matched against the mask given to CollectGILights below: mask 4 finds this
    // light and passes over the baked one, which has 2.
    sun.GetWritableLightData().m_Lightmapping = 4;
    sun.RefreshRenderData();
    Transform& transform = T(*sun.GetGameObjectPtr());
    const Hash128 before = ComputeLightHash(sun);
    transform.SetPosition(Vector3f{5.0f, 1.0f, -2.0f});
    // The move is reported by hand. Without this call the hash could stay equal merely because the
    // light had not yet seen its new position.
    sun.OnTransformChanged();
    EXPECT_EQ(ComputeLightHash(sun), before) << "moving a directional light changes nothing";
    transform.SetRotation(QuaternionFromEulerRad(Vector3f{0.3f, 0.0f, 0.0f}, kRotationOrderXYZ));
    sun.OnTransformChanged();
    EXPECT_NE(ComputeLightHash(sun), before);

    Light& baked = MakeLight("Baked", kLightPoint);
    baked.GetWritableLightData().m_Lightmapping = 2;
    Light& area = MakeLight("Area", kLightArea);
    area.GetWritableLightData().m_Lightmapping = 4;
    dynamic_array<Light*> lights(kMemTempAlloc);
    // The sun and the area light both have lightmapping 4, yet only the sun is collected. With the
    // last argument true, even a zero mask returns all three lights.
    EXPECT_EQ(CollectGILights(lights, 4, false), 1u);
    EXPECT_EQ(lights[0], &sun);
    EXPECT_EQ(CollectGILights(lights, 0, false), 0u);
    EXPECT_EQ(CollectGILights(lights, 0, true), 3u);
    sun.GetGameObjectPtr()->Deactivate(1);
    EXPECT_EQ(CollectGILights(lights, 4, false), 0u) << "inactive game objects take no part";
}

TEST_F(LightingTest, EnvironmentCaptureOfFlatAndTrilightAmbient)
{
    RenderSettings& settings = InstallRenderSettings();
    // 8 × 8 texels × 6 faces × 4 floats of 4 bytes = 6144 bytes.
    EXPECT_EQ(GetGIEnvironmentBufferSize(8), 6144u);
    EXPECT_FALSE(CaptureGIEnvironment(4, nullptr));
    // Taken before the flat capture and compared after the trilight one, so a single check covers
    // both modes.
    const size_t before = m_Device.calls.size();

    const int32_t resolution = 2;
    // The size is in bytes, so it is divided by 4 to count floats: 2 × 2 × 6 × 16 = 384 bytes, or
    // 96 floats. The fill of -1 makes a texel that the capture skipped fail the checks.
    std::vector<float> buffer(GetGIEnvironmentBufferSize(resolution) / 4, -1.0f);
    settings.m_AmbientMode = 3;
    settings.m_AmbientSkyColor = ColorRGBAf{0.5f, 0.25f, 1.0f, 0.5f};
    // The intensity multiplies the colour before it is converted to linear: red 0.5 × 2 = 1.0 and
    // green 0.25 × 2 = 0.5. Alpha becomes 0.5 × 2 = 1.0.
    settings.m_AmbientIntensity = 2.0f;
    ASSERT_TRUE(CaptureGIEnvironment(resolution, buffer.data()));
    for (size_t i = 0; i < buffer.size(); i += 4)
    {
        EXPECT_FLOAT_EQ(buffer[i], GammaToLinearSpace(1.0f));
        EXPECT_FLOAT_EQ(buffer[i + 1], GammaToLinearSpace(0.5f));
        EXPECT_FLOAT_EQ(buffer[i + 3], 1.0f) << "alpha × intensity";
    }

    settings.m_AmbientMode = 1;
    settings.m_AmbientSkyColor = ColorRGBAf{1.0f, 0.0f, 0.0f, 1.0f};
    settings.m_AmbientEquatorColor = ColorRGBAf{0.0f, 1.0f, 0.0f, 1.0f};
    settings.m_AmbientGroundColor = ColorRGBAf{0.0f, 0.0f, 0.25f, 1.0f};
    ASSERT_TRUE(CaptureGIEnvironment(resolution, buffer.data()));
    // Counted in floats: 2 × 2 texels × 4 channels = 16, so face 2 starts at float 32 and face 3
    // at 48.
    const size_t face = size_t(resolution * resolution) * 4;
    // Sky on face 2, ground on 3, the equator on the others; HDR saturates at 1.
    EXPECT_FLOAT_EQ(buffer[2 * face], 1.0f);
    // The intensity is still 2, so blue is 0.25 × 2 = 0.5. It is expected as an eight-bit step,
    // 127.5 rounded up to 128, and not as an exact half like the flat colour above.
    EXPECT_FLOAT_EQ(buffer[3 * face + 2], GammaToLinearSpace(128.0f / 255.0f));
    for (size_t f : {0u, 1u, 4u, 5u})
        EXPECT_FLOAT_EQ(buffer[f * face + 1], 1.0f) << f;
    EXPECT_EQ(m_Device.calls.size(), before) << "no device work for flat or trilight ambient";

    // Only images of the resolution are copied.
    Image wrong(3, 3, kTexFormatARGB32);
    // The image is 3 × 3 and the face 2 × 2, so the copy is refused with false.
    EXPECT_FALSE(CopyImageToEnvironmentFace(EnvironmentFaceContext{buffer.data(), resolution, 1.0f}, wrong, 0));
}

TEST_F(LightingTest, MaterialHashesIgnoreTheOrderOfTheirProperties)
{
    auto& first = NewObject<Material>(ClassID::Material);
    auto& second = NewObject<Material>(ClassID::Material);
    const FastPropertyName glow = FastPropertyName::GetID("_GIHashGlow"), tint = FastPropertyName::GetID("_GIHashTint");
    first.GetSavedProperties().m_Floats[glow] = 1.0f;
    first.GetSavedProperties().m_Colors[tint] = ColorRGBAf{1, 0, 0, 1};
    // The same two values are added in the opposite order to the first material.
    second.GetSavedProperties().m_Colors[tint] = ColorRGBAf{1, 0, 0, 1};
    second.GetSavedProperties().m_Floats[glow] = 1.0f;
    EXPECT_EQ(HashMaterialProperties(&first), HashMaterialProperties(&second));
    // The texture itself is not hashed; its scale is.
    const FastPropertyName mainTex = FastPropertyName::GetID("_MainTex");
    // The entry exists before the reference hash is taken, so the steps below change one field of
    // it and not the set of properties.
    first.GetSavedProperties().m_TexEnvs[mainTex] = RovedTexEnv{};
    const Hash128 withTexture = HashMaterialProperties(&first);
    first.GetSavedProperties().m_TexEnvs[mainTex].textureInstanceID = 1234;
    EXPECT_EQ(HashMaterialProperties(&first), withTexture);
    first.GetSavedProperties().m_TexEnvs[mainTex].scale[0] = 2.0f;
    EXPECT_NE(HashMaterialProperties(&first), withTexture);
    second.GetSavedProperties().m_Floats[glow] = 1.5f;
    EXPECT_NE(HashMaterialProperties(&second), HashMaterialProperties(&first));
}

TEST_F(LightingTest, ASkyboxCaptureLightsTheSkyWithTheSunsDirectionButNoColour)
{
    RenderSettings& settings = InstallRenderSettings();
    // The capabilities are global. The whole struct is copied here and assigned back at the end,
    // which undoes both the flag and the format array.
    const GraphicsCaps caps = GetGraphicsCapabilities();
    GetGraphicsCapabilities().supportsRenderTextures = true;
    for (bool& supported : GetGraphicsCapabilities().supportsRenderTextureFormat)
        supported = true;
    InstallCameraRenderTargetHooks();
    m_Device.SetRenderer(kGfxRendererOpenGLES3x);
    auto& sky = NewObject<Material>(ClassID::Material);
    settings.m_AmbientMode = 0;
    settings.m_SkyboxMaterial = &sky;
    Light& sun = MakeLight("Sun", kLightDirectional);
    // A colour with no zero channel, so the black _LightColor0 expected below cannot come from the
    // light itself.
    sun.SetColor(ColorRGBAf{1.0f, 0.5f, 0.25f, 1.0f});
    T(*sun.GetGameObjectPtr()).SetRotation(QuaternionFromEulerRad(Vector3f{0.0f, 1.5707963f, 0.0f}, kRotationOrderXYZ));
    settings.m_Sun = &sun;

    std::vector<float> buffer(GetGIEnvironmentBufferSize(8) / 4, -1.0f);
    EXPECT_TRUE(CaptureGIEnvironment(8, buffer.data()));
    const Vector4f colour = GetBuiltinVector(m_Device, "_LightColor0");
    EXPECT_EQ(colour, (Vector4f{0, 0, 0, 0})) << "the sky is drawn without the sun's colour";
    const Vector4f direction = GetBuiltinVector(m_Device, "_WorldSpaceLightPos0");
    // A quarter turn about y swings the light's forward from +z to +x. The shader receives the
    // direction towards the light, hence -1, with w = 0 for a directional light.
    EXPECT_NEAR(direction.x, -1.0f, 1e-5f);
    EXPECT_EQ(direction.w, 0.0f);
    size_t clears = 0;
    // rfind with position 0 can match only at the start of the string, so this counts the calls
    // whose text begins with "Clear".
    for (const std::string& call : m_Device.calls)
        clears += call.rfind("Clear", 0) == 0 ? 1 : 0;
    EXPECT_EQ(clears, 6u) << "one per face";

    RemoveCameraRenderTargetHooks();
    GetGraphicsCapabilities() = caps;
    settings.m_Sun = PPtr<Light>();
}
