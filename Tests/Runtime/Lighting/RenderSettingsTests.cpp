/*
 * Checks how a RenderSettings object repairs, stores, upgrades and applies its values, and how
 * reflection probes are blended against the default one. The data tests set fields directly and
 * then run CheckConsistency, or pass the object through the serializer as bytes and a type tree.
 * The applying tests install one object as the active settings, call its apply methods, and read
 * the results back from the recording device by builtin name and from the default pass context's
 * keywords. Writing a field has no effect on the device by itself, so an apply or update call
 * comes between each change and its check. The blending test works on a copy of the probe data and
 * feeds it hand-made render nodes.
 */
#include "Runtime/Camera/RenderNode.h"
#include "Runtime/GfxDevice/BuiltinValuesByName.h"
#include "Runtime/Lighting/ReflectionProbes.h"
#include "Runtime/Serialize/SerializeTraitsValueTypes.h"
#include "Runtime/ShaderRuntime/PassState.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Tests/Runtime/Lighting/LightingTestSupport.h"

#include <cmath>
#include <limits>

namespace
{
using RenderSettingsTest = LightingTest;

Vector4f Builtin(RecordingGfxDevice& device, const char* name)
{
    return GetBuiltinVector(device, name);
}

// Keywords live in the default pass context and not in the device, so this works even while no
// device is set.
bool KeywordOn(const char* name)
{
    return GetDefaultPassContext().keywords.IsEnabled(ShaderKeyword::Create(name));
}
} // namespace

// ---- Data --------------------------------------------------------------------------------

TEST_F(RenderSettingsTest, StoredValuesOutOfRangeAreRepaired)
{
    RenderSettings& settings = NewObject<RenderSettings>(ClassID::RenderSettings);
    EXPECT_EQ(kFogExponentialSquared, settings.m_FogMode);
    EXPECT_EQ(300.0f, settings.m_LinearFogEnd);
    EXPECT_EQ(128, settings.m_DefaultReflectionResolution);

    // Each value below lies outside its accepted range, and CheckConsistency moves it to the
    // nearest limit: density 2 becomes 1, halo strength -1 becomes 0, resolution 1 becomes 2.
    settings.m_FogDensity = 2.0f;
    settings.m_HaloStrength = -1.0f;
    settings.m_DefaultReflectionResolution = 1;
    settings.m_LinearFogStart = 5.0f;
    // An end equal to the start would leave a fog range of zero, and the linear fog parameters
    // divide by that range. The repair pushes the end 0.01 past the start, so 5 becomes 5.01.
    settings.m_LinearFogEnd = 5.0f;
    settings.m_ReflectionBounces = 9;
    settings.CheckConsistency();
    EXPECT_EQ(1.0f, settings.m_FogDensity);
    EXPECT_EQ(0.0f, settings.m_HaloStrength);
    EXPECT_EQ(2, settings.m_DefaultReflectionResolution);
    EXPECT_FLOAT_EQ(5.01f, settings.m_LinearFogEnd);
    EXPECT_EQ(5, settings.m_ReflectionBounces);
    // The bounce count is held between 1 and 5. The 9 above tested the upper limit, and this 0
    // tests the lower one.
    settings.m_ReflectionBounces = 0;
    settings.CheckConsistency();
    EXPECT_EQ(1, settings.m_ReflectionBounces);
}

// Pins the stored format. A renamed, reordered or retyped field fails here, which is the sign that
// the version number and the upgrade steps on read need thought as well.
TEST_F(RenderSettingsTest, TheStoredLayoutAndEveryReadKind)
{
    RenderSettings& written = NewObject<RenderSettings>(ClassID::RenderSettings);
    TypeTree tree;
    GenerateTypeTree(written, tree, 0);
    const TypeTreeIterator root = tree.Root();
    EXPECT_EQ(7, root.GetNode().m_Version);
    EXPECT_EQ("m_Fog m_FogColor m_FogMode m_FogDensity m_LinearFogStart m_LinearFogEnd m_AmbientSkyColor "
              "m_AmbientEquatorColor m_AmbientGroundColor m_AmbientIntensity m_AmbientMode m_SkyboxMaterial "
              "m_HaloStrength m_FlareStrength m_FlareFadeSpeed m_HaloTexture m_SpotCookie m_DefaultReflectionMode "
              "m_DefaultReflectionResolution m_ReflectionBounces m_ReflectionIntensity m_CustomReflection "
              "m_AmbientProbe m_GeneratedSkyboxReflection m_Sun m_IndirectSpecularColor",
              TypeTreeChildNames(root));
    // The flag is stored as one byte, and the align-after bit makes the writer pad behind it so
    // that the colour that follows starts aligned. Losing that bit would shift everything read
    // after it.
    EXPECT_EQ(0x800u | kFieldAlignAfterFlag, FindTypeTreeNodeByPath(root, "m_Fog").GetNode().m_MetaFlag);
    EXPECT_EQ(1, FindTypeTreeNodeByPath(root, "m_Fog").GetNode().m_ByteSize);
    EXPECT_EQ(uint32_t(kFieldAlignAfterFlag), FindTypeTreeNodeByPath(root, "m_AmbientMode").GetNode().m_MetaFlag);
    EXPECT_EQ(0x800u, FindTypeTreeNodeByPath(root, "m_GeneratedSkyboxReflection").GetNode().m_MetaFlag);
    EXPECT_EQ(0u, FindTypeTreeNodeByPath(root, "m_HaloTexture").GetNode().m_MetaFlag);
    EXPECT_STREQ("PPtr<Light>", FindTypeTreeNodeByPath(root, "m_Sun").GetType());
    EXPECT_STREQ("PPtr<Cubemap>", FindTypeTreeNodeByPath(root, "m_CustomReflection").GetType());
    // The probe holds 3 channels of 9 coefficients, 27 floats in all, so index 26 is the last one.
    EXPECT_STREQ("float", FindTypeTreeNodeByPath(root, "m_AmbientProbe.sh[26]").GetType());

    // The fog mode and the fog end differ from the defaults checked in the first test, so a read
    // that skips them cannot pass by leaving a new object as it was.
    written.m_Fog = true;
    written.m_FogMode = kFogLinear;
    written.m_LinearFogEnd = 42.0f;
    written.m_AmbientMode = kAmbientFlat;
    written.m_AmbientProbe.sh[26] = 0.75f;
    written.m_ReflectionBounces = 3;
    written.m_IndirectSpecularColor = ColorRGBAf{0.1f, 0.2f, 0.3f, 0.4f};
    const std::vector<uint8_t> bytes = WriteStructBytes(written);
    RenderSettings& native = NewObject<RenderSettings>(ClassID::RenderSettings);
    RenderSettings& swapped = NewObject<RenderSettings>(ClassID::RenderSettings);
    RenderSettings& converted = NewObject<RenderSettings>(ClassID::RenderSettings);
    // One set of bytes goes into three separate objects, one for each kind of read, so a field
    // missed by one path is not hidden by the value another path stored.
    ReadThroughEveryKind(bytes, tree, native, swapped, converted, "RenderSettings");
    for (RenderSettings* read : {&native, &swapped, &converted})
    {
        EXPECT_TRUE(read->m_Fog);
        EXPECT_EQ(kFogLinear, read->m_FogMode);
        EXPECT_EQ(42.0f, read->m_LinearFogEnd);
        EXPECT_EQ(kAmbientFlat, read->m_AmbientMode);
        EXPECT_EQ(0.75f, read->m_AmbientProbe.sh[26]);
        EXPECT_EQ(3, read->m_ReflectionBounces);
        EXPECT_EQ(written.m_IndirectSpecularColor, read->m_IndirectSpecularColor);
    }
}

namespace
{
// Writes the ambient part of the layouts from earlier versions, so that the upgrade on read can be
// tested without stored sample data. The version field picks the layout, and the other members are
// the values to write.
struct OldRenderSettings
{
    int16_t version = 1;
    bool oldAmbientName = false;
    ColorRGBAf ambientLight{0.2f, 0.4f, 0.6f, 1.0f};
    ColorRGBAf equator{0.3f, 0.3f, 0.3f, 1.0f};
    float intensity = 1.0f;
    int32_t mode = kAmbientFlat;
    float reflectionIntensity = 1.0f;

    template <class T> void Transfer(T& transfer)
    {
        // The version goes into the type tree, and the reader picks its upgrade steps from it.
        transfer.SetVersion(version);
        if (version <= 1)
        {
            // Version 1 had a single ambient colour, stored under one of two names. Nothing else
            // may follow it, so the method returns here.
            transfer.Transfer(ambientLight, oldAmbientName ? "m_Ambient" : "m_AmbientLight");
            return;
        }
        transfer.Transfer(ambientLight, "m_AmbientSkyColor");
        transfer.Transfer(equator, "m_AmbientEquatorColor");
        transfer.Transfer(intensity, "m_AmbientIntensity");
        transfer.Transfer(mode, "m_AmbientMode");
        transfer.Transfer(reflectionIntensity, "m_ReflectionIntensity");
    }
};
} // namespace

TEST_F(RenderSettingsTest, OlderLayoutsAreUpgradedOnRead)
{
    // Writes the old struct, then converts the bytes into a new RenderSettings with the help of
    // the old type tree. Bytes and tree come from the same Transfer method, so they agree. The
    // copy is needed because Transfer is not const, and the new target object keeps one case from
    // affecting the next.
    const auto read = [&](const OldRenderSettings& old) -> RenderSettings& {
        RenderSettings& settings = NewObject<RenderSettings>(ClassID::RenderSettings);
        OldRenderSettings copy = old;
        ConvertStructBytes(WriteStructBytes(copy), StructTypeTree(copy, "RenderSettings"), settings,
                           "RenderSettings");
        return settings;
    };
    for (bool oldName : {false, true})
    {
        // The one old colour has to fill sky, equator and ground alike, and the mode becomes flat,
        // whichever of the two names it was stored under.
        OldRenderSettings v1;
        v1.oldAmbientName = oldName;
        RenderSettings& settings = read(v1);
        EXPECT_EQ(v1.ambientLight, settings.m_AmbientSkyColor) << oldName;
        EXPECT_EQ(v1.ambientLight, settings.m_AmbientEquatorColor);
        EXPECT_EQ(v1.ambientLight, settings.m_AmbientGroundColor);
        EXPECT_EQ(kAmbientFlat, settings.m_AmbientMode);
    }

    // In version 4 with flat mode the visible colour was the equator's, so (0.3, 0.3, 0.3)
    // replaces the stored sky colour (0.2, 0.4, 0.6). The intensity is left at 1 so that the later
    // scaling of colours by intensity does not change the result.
    OldRenderSettings v4;
    v4.version = 4;
    EXPECT_EQ(v4.equator, read(v4).m_AmbientSkyColor) << "flat ambient took the equator colour";

    OldRenderSettings v5;
    v5.version = 5;
    v5.intensity = 0.5f;
    v5.mode = kAmbientSkybox;
    EXPECT_EQ(0.5f, read(v5).m_AmbientIntensity) << "gamma space keeps it";
    {
        // In linear space a skybox intensity is converted from linear to gamma: 1.055 *
        // 0.5^(1/2.4) - 0.055 = 0.735357. Trilight mode keeps its 0.5 even here, so the conversion
        // depends on both colour space and mode.
        ScopedColorSpace linear(kLinearColorSpace);
        EXPECT_NEAR(0.735357f, read(v5).m_AmbientIntensity, 1e-5f);
        v5.mode = kAmbientTrilight;
        EXPECT_EQ(0.5f, read(v5).m_AmbientIntensity);
    }
    // The linear scope has ended, yet the reflection intensity is still converted by the same
    // curve, so unlike the ambient one it does not wait for linear space.
    v5.reflectionIntensity = 0.5f;
    EXPECT_NEAR(0.735357f, read(v5).m_ReflectionIntensity, 1e-5f);
    // Colours gained the intensity when it left them (version 6).
    EXPECT_FLOAT_EQ(0.1f, read(v5).m_AmbientSkyColor.r);

    // Same values, current version: the sky red stays 0.2, where version 5 gave 0.2 * 0.5 = 0.1.
    // Scaling a current file would darken its colours again on each load.
    OldRenderSettings v7 = v5;
    v7.version = 7;
    EXPECT_FLOAT_EQ(0.2f, read(v7).m_AmbientSkyColor.r);
}

// ---- Applying ----------------------------------------------------------------------------

TEST_F(RenderSettingsTest, FogValuesAndKeywords)
{
    RenderSettings& settings = InstallRenderSettings();
    settings.m_FogColor = ColorRGBAf{0.5f, 0.5f, 0.5f, 0.25f};
    settings.Apply();
    // With fog off, start and end are set far away and density and parameters are zero, so a
    // shader that still reads them gets next to no fog.
    EXPECT_EQ((Vector4f{10000, 10000, 10000, 10000}), Builtin(m_Device, "roved_FogStart"));
    EXPECT_EQ((Vector4f{20000, 20000, 20000, 20000}), Builtin(m_Device, "roved_FogEnd"));
    EXPECT_EQ(Vector4f{}, Builtin(m_Device, "roved_FogDensity"));
    EXPECT_EQ(Vector4f{}, Builtin(m_Device, "roved_FogParams"));
    EXPECT_EQ((Vector4f{0.5f, 0.5f, 0.5f, 0.25f}), Builtin(m_Device, "roved_FogColor")) << "written with fog off";
    for (const char* keyword : {"FOG_LINEAR", "FOG_EXP", "FOG_EXP2"})
        EXPECT_FALSE(KeywordOn(keyword)) << keyword;

    settings.m_FogDensity = 0.01f;
    settings.m_FogMode = kFogExponential;
    // SetUseFog applies the fog itself, so the density and mode written just before reach the
    // device without a separate Apply.
    settings.SetUseFog(true);
    const Vector4f params = Builtin(m_Device, "roved_FogParams");
    // x is density / sqrt(ln 2) = 0.01 / 0.832555 for squared exponential fog, and y is density /
    // ln 2 = 0.01 / 0.693147 for plain exponential fog. Both are filled whichever of the two modes
    // is active.
    EXPECT_FLOAT_EQ(0.012011224f, params.x);
    EXPECT_FLOAT_EQ(0.01442695f, params.y);
    EXPECT_EQ(0.0f, params.z);
    EXPECT_TRUE(KeywordOn("FOG_EXP"));
    EXPECT_FALSE(KeywordOn("FOG_EXP2"));

    settings.m_FogMode = kFogLinear;
    settings.ApplyFog();
    // For linear fog z is -1 / (end - start) and w is end / (end - start). With the range 0 to 300
    // that gives -1/300 and 1. Changing the mode must also switch the previous keyword off, or two
    // fog variants would be enabled at once.
    EXPECT_FLOAT_EQ(-1.0f / 300.0f, Builtin(m_Device, "roved_FogParams").z);
    EXPECT_FLOAT_EQ(1.0f, Builtin(m_Device, "roved_FogParams").w);
    EXPECT_TRUE(KeywordOn("FOG_LINEAR"));
    EXPECT_FALSE(KeywordOn("FOG_EXP"));

    {
        ScopedColorSpace linear(kLinearColorSpace);
        settings.ApplyFog();
        // The colour channels go from gamma to linear, ((0.5 + 0.055) / 1.055)^2.4 = 0.214041,
        // while alpha passes through unchanged.
        EXPECT_NEAR(0.214041f, Builtin(m_Device, "roved_FogColor").x, 1e-5f);
        EXPECT_EQ(0.25f, Builtin(m_Device, "roved_FogColor").w);
    }
    // The factor is 1 - exp(-density * distance): 0.01 * 100 = 1 gives about 0.632. It follows the
    // density even though the mode is linear at this point.
    EXPECT_NEAR(1.0f - std::exp(-1.0f), settings.CalcFogFactor(100.0f), 1e-6f);
    settings.SetUseFog(false);
    EXPECT_EQ(0.0f, settings.CalcFogFactor(100.0f));
    EXPECT_FALSE(KeywordOn("FOG_LINEAR"));
}

// UpdateAmbientProbe rebuilds the probe in use from the current mode and colours, so it has to be
// called after each change to them.
TEST_F(RenderSettingsTest, TheAmbientProbeFollowsTheAmbientMode)
{
    RenderSettings& settings = InstallRenderSettings();
    settings.m_AmbientMode = kAmbientFlat;
    settings.m_AmbientSkyColor = ColorRGBAf{0.5f, 0.5f, 0.5f, 1.0f};
    settings.UpdateAmbientProbe();
    const SphericalHarmonicsL2& flat = settings.GetAmbientProbeInUse();
    for (int channel = 0; channel < 3; ++channel)
    {
        // A flat colour has no direction, so only the constant coefficient is set. It holds the
        // linear value of 0.5, although the test runs in gamma space.
        EXPECT_NEAR(0.214041f, flat.GetCoefficient(channel, 0), 1e-5f);
        for (int i = 1; i < 9; ++i)
            EXPECT_EQ(0.0f, flat.GetCoefficient(channel, i));
    }
    settings.m_AmbientMode = kAmbientSkybox;
    settings.UpdateAmbientProbe();
    EXPECT_EQ(flat, settings.GetAmbientProbeInUse()) << "no skybox: the flat sky colour";

    // White above, grey around and black below make the light grow upwards. Coefficient 1 is the
    // vertical first-order term, so its sign shows that sky and ground were not swapped.
    settings.m_AmbientMode = kAmbientTrilight;
    settings.m_AmbientEquatorColor = ColorRGBAf{0.5f, 0.5f, 0.5f, 1.0f};
    settings.m_AmbientSkyColor = ColorRGBAf{1.0f, 1.0f, 1.0f, 1.0f};
    settings.m_AmbientGroundColor = ColorRGBAf{0.0f, 0.0f, 0.0f, 1.0f};
    settings.UpdateAmbientProbe();
    const SphericalHarmonicsL2& trilight = settings.GetAmbientProbeInUse();
    EXPECT_GT(trilight.GetCoefficient(0, 1), 0.0f) << "brighter above";

    // In custom mode the stored probe is used as it is, with no colour taken from sky, equator or
    // ground.
    settings.m_AmbientMode = kAmbientCustom;
    settings.m_AmbientProbe.sh[5] = 3.0f;
    settings.UpdateAmbientProbe();
    EXPECT_EQ(settings.m_AmbientProbe, settings.GetAmbientProbeInUse());

    // Without a skybox there is nothing to reflect, so the result is opaque black whatever the
    // reflection intensity.
    settings.m_ReflectionIntensity = 2.0f;
    settings.UpdateIndirectSpecularColor();
    EXPECT_EQ((ColorRGBAf{0.0f, 0.0f, 0.0f, 1.0f}), settings.GetIndirectSpecularColor()) << "no skybox";
}

TEST_F(RenderSettingsTest, PerPassAmbientValues)
{
    RenderSettings& settings = InstallRenderSettings();
    settings.m_AmbientSkyColor = ColorRGBAf{0.4f, 0.6f, 0.8f, 1.0f};
    settings.SetupAmbient();
    // The older builtin gets half of the sky colour, alpha included: 0.4 becomes 0.2 and 1 becomes
    // 0.5. The newer one below gets the full colour.
    EXPECT_EQ((Vector4f{0.2f, 0.3f, 0.4f, 0.5f}), Builtin(m_Device, "glstate_lightmodel_ambient"));
    EXPECT_EQ((Vector4f{0.4f, 0.6f, 0.8f, 1.0f}), Builtin(m_Device, "roved_AmbientSky"));
    EXPECT_EQ((Vector4f{0.0f, 0.0f, 0.0f, 1.0f}), Builtin(m_Device, "roved_IndirectSpecColor"));
}

TEST_F(RenderSettingsTest, AwakeAppliesOnlyTheInstalledSettingsInModeZero)
{
    RenderSettings& installed = InstallRenderSettings();
    RenderSettings& other = NewObject<RenderSettings>(ClassID::RenderSettings);
    other.m_Fog = true;
    other.m_FogMode = kFogExponential;
    // A marker that no fog setup would write. It must survive waking settings that are not
    // installed, and waking the installed ones in a mode other than 0.
    SetBuiltinVector(m_Device, "roved_FogStart", Vector4f{1, 2, 3, 4});
    other.AwakeAfterLoad(0);
    installed.AwakeAfterLoad(3);
    EXPECT_EQ((Vector4f{1, 2, 3, 4}), Builtin(m_Device, "roved_FogStart"));
    // The installed settings have fog off, so waking them in mode 0 replaces the marker with the
    // fog-off start distance.
    installed.AwakeAfterLoad(0);
    EXPECT_EQ(10000.0f, Builtin(m_Device, "roved_FogStart").x);
}

// ---- Reflection --------------------------------------------------------------------------

namespace
{
// Packs the usage into its bits of the node's flags and leaves the other flags zero. Bounds and
// lookup box are the same, so the overlap volumes below can be worked out from one box.
RenderNode NodeWithUsage(int32_t usage, const AABB& bounds)
{
    RenderNode node;
    node.flags = uint32_t(usage) << kRendererReflectionProbeUsageShift;
    node.worldBounds = bounds;
    node.reflectionProbeLookupBox = bounds;
    return node;
}

// Bounds and data are parallel arrays joined by index, so both must grow together. A missing entry
// in one would pair later probes with the wrong box.
void AddCubeProbe(ReflectionProbeRenderData& data, const AABB& box, int32_t importance, uint32_t texture,
                  float boxProjection = 0.0f)
{
    data.cubeBounds.push_back(box);
    CubeReflectionProbeData cube;
    cube.textureID = texture;
    cube.importance = importance;
    cube.boxProjection = boxProjection;
    data.cubeData.push_back(cube);
}
} // namespace

TEST_F(RenderSettingsTest, ReflectionBlendingBetweenProbesAndTheDefault)
{
    RenderSettings& settings = InstallRenderSettings();
    settings.Apply();
    ReflectionProbeRenderData data;
    // Taken after Apply. The probes added below go into this copy, not into the scene's own probe
    // data.
    data.CopyFrom(GetReflectionProbes()->GetRenderData());
    const float infinity = std::numeric_limits<float>::infinity();
    // Infinite extents mark the default reflection, and the checks below use them to tell it from
    // a real probe.
    EXPECT_EQ(infinity, data.defaultRecord.entries[0].boxExtents.x);
    EXPECT_EQ(infinity, data.defaultRecord.entries[1].boxExtents.z);
    EXPECT_EQ(0.0f, data.defaultRecord.blendWeight);

    // Boxes are given as centre and extents, so this one runs from -1 to 1 on each axis and has a
    // volume of 8.
    const AABB renderer{Vector3f{0, 0, 0}, Vector3f{1, 1, 1}};
    ReflectionProbeBlendRecord out;
    for (int32_t usage = 0; usage < 4; ++usage)
    {
        ComputeReflectionProbeBlend(data, NodeWithUsage(usage, renderer), out);
        EXPECT_EQ(infinity, out.entries[0].boxExtents.x) << usage;
        EXPECT_EQ(0.0f, out.blendWeight) << usage;
    }

    // One probe covering half the renderer: half of it, the rest from the default.
    AddCubeProbe(data, AABB{Vector3f{1, 0, 0}, Vector3f{1, 1, 1}}, 0, 7);
    // The probe covers x from 0 to 2, so it shares 1 * 2 * 2 = 4 of the renderer's 8 units. Usage
    // 2 lets the default fill the other half, while usage 1 below gives a lone probe the full
    // weight.
    ComputeReflectionProbeBlend(data, NodeWithUsage(2, renderer), out);
    EXPECT_FLOAT_EQ(0.5f, out.blendWeight);
    EXPECT_EQ(7u, out.entries[0].textureID);
    EXPECT_EQ(infinity, out.entries[1].boxExtents.x);
    ComputeReflectionProbeBlend(data, NodeWithUsage(1, renderer), out);
    EXPECT_EQ(1.0f, out.blendWeight);

    // A second probe of equal importance holding the first: the larger overlap first.
    AddCubeProbe(data, AABB{Vector3f{0, 0, 0}, Vector3f{4, 4, 4}}, 0, 8);
    // The new probe holds the whole renderer, an overlap of 8 against 4, so it comes first. Its
    // weight is 1 less the other probe's share of 4/8.
    ComputeReflectionProbeBlend(data, NodeWithUsage(1, renderer), out);
    EXPECT_EQ(8u, out.entries[0].textureID);
    EXPECT_FLOAT_EQ(1.0f - 4.0f / 8.0f, out.blendWeight);
    // Higher importance outranks the larger overlap. The weight is 0.5 in either order, so the
    // texture ID is what shows the change.
    data.cubeData[0].importance = 1;
    ComputeReflectionProbeBlend(data, NodeWithUsage(1, renderer), out);
    EXPECT_EQ(7u, out.entries[0].textureID) << "importance first";
    EXPECT_FLOAT_EQ(0.5f, out.blendWeight);

    // A box-projected probe grows to hold the renderer; touching boxes still count.
    ReflectionProbeRenderData touching;
    // The default record is carried over because usage 2 blends with it.
    touching.defaultRecord = data.defaultRecord;
    AddCubeProbe(touching, AABB{Vector3f{2, 0, 0}, Vector3f{1, 1, 1}}, 0, 9, 1.0f);
    ComputeReflectionProbeBlend(touching, NodeWithUsage(2, renderer), out);
    EXPECT_EQ(9u, out.entries[0].textureID);
    // The boxes meet at x = 1 and share no volume. The overlap is taken as 0.00001 instead of
    // zero, so the probe is still chosen, with a tiny weight.
    EXPECT_NEAR(0.00001f / 8.0f, out.blendWeight, 1e-9f);
    // The probe's 1 to 3 joined with the renderer's -1 to 1 gives -1 to 3 on x, which is centre 1
    // and extent 2.
    EXPECT_FLOAT_EQ(1.0f, out.entries[0].boxCenter.x);
    EXPECT_FLOAT_EQ(2.0f, out.entries[0].boxExtents.x);
}

TEST_F(RenderSettingsTest, ApplyingBeforeAnyGraphicsDeviceSetsOnlyTheKeywords)
{
    // The first scene can become active in a headless run with no device yet.
    RenderSettings& settings = InstallRenderSettings();
    settings.m_Fog = true;
    settings.m_FogMode = kFogExponentialSquared;
    // Apply and SetupAmbient must both get by without a device here. The fixture's device is put
    // back before the check, so whatever runs afterwards finds it again.
    SetGfxDevice(nullptr);
    settings.Apply();
    settings.SetupAmbient();
    SetGfxDevice(&m_Device);
    EXPECT_TRUE(KeywordOn("FOG_EXP2"));
}
