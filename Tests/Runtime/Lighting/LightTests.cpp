/*
 * Checks the light component: its shared data record, the repair of bad values, the list of
 * enabled lights with their halos, the choice of the main light, and reading stored lights.
 * Setters change the record and the values derived from it. Tests that write through
 * GetWritableLightData bypass this and call RefreshRenderData or CheckConsistency themselves when
 * they need the effect. OldLight writes reduced layouts of earlier versions, which are converted
 * into a current light to check the upgrades.
 */
#include "Runtime/Camera/HaloAndFlareRecords.h"
#include "Runtime/Lighting/LightCulling.h"
#include "Runtime/Serialize/SerializeTraitsValueTypes.h"
#include "Runtime/Textures/Cubemap.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Textures/TextureFormat.h"
#include "Tests/Runtime/Lighting/LightingTestSupport.h"
#include "Tests/Support/LogCapture.h"

#include <atomic>
#include <cmath>
#include <thread>

namespace
{
using LightTest = LightingTest;

std::vector<Light*> ListedLights()
{
    std::vector<Light*> lights;
    // The order of the result is the list's own order, which the tests compare by pointer.
    LightManager::ForEachLight([&](Light& light) { lights.push_back(&light); });
    return lights;
}
} // namespace

// ---- Shared record -----------------------------------------------------------------------

TEST_F(LightTest, AHeldRecordNeverChangesUnderItsHolder)
{
    Light& light = MakeLight("Lamp");
    light.SetColor(ColorRGBAf{0.5f, 0.25f, 1.0f, 1.0f});
    SharedLightData* held = light.AcquireLightData();
    // One reference belongs to the light and one to the holder. The count above 1 is what tells a
    // setter that it must not write into this record.
    ASSERT_EQ(2, held->GetRefCount());

    // A render job keeps reading the record it holds while the main thread edits.
    std::atomic<bool> stop{false};
    // The thread just counts bad reads, and the main thread does the checking after the join. The
    // thread takes no lock, so a setter writing into the held record would be able to show up
    // here.
    std::atomic<int> changedReads{0};
    std::thread job([&] {
        while (!stop.load())
        {
            if (held->m_Color.r != 0.5f || held->m_Intensity != 1.0f)
                changedReads.fetch_add(1);
        }
    });
    for (int i = 0; i < 200; ++i)
    {
        // The first edit gives the light a record of its own and leaves the held one alone. From
        // then on the light is the sole owner of its record, as the count of 1 below shows.
        light.SetColor(ColorRGBAf{float(i) / 200.0f, 0.0f, 0.0f, 1.0f});
        light.SetIntensity(2.0f);
    }
    stop = true;
    job.join();

    EXPECT_EQ(0, changedReads.load());
    EXPECT_NE(held, &light.GetLightData());
    EXPECT_EQ(1, light.GetLightData().GetRefCount());
    EXPECT_EQ(1, held->GetRefCount());
    EXPECT_EQ(0.5f, held->m_Color.r);
    // The light let go of this record at the first edit, so this is its last reference. It has to
    // be released after the join, because the thread reads it until then.
    held->Release(kMemVertexData);
}

TEST_F(LightTest, IntensityIsClampedAndDerivedValuesFollow)
{
    Light& light = MakeLight("Lamp");
    light.SetIntensity(10.0f);
    EXPECT_EQ(8.0f, light.GetLightData().m_Intensity);
    light.SetIntensity(-1.0f);
    EXPECT_EQ(0.0f, light.GetLightData().m_Intensity);

    light.SetIntensity(1.0f);
    light.SetColor(ColorRGBAf{0.5f, 0.5f, 0.5f, 1.0f});
    // Taken after the last setter, since a setter can give the light a different record, as the
    // test above shows.
    const SharedLightData& data = light.GetLightData();
    EXPECT_NEAR(0.214041f, data.m_LinearColor.r, 1e-5f) << "linear whatever the colour space";
    // The two spot values belong to half the cone angle: for 30 degrees, 1 / tan(15) is 3.7320508
    // and 1 / cos(15) is 1.0352762.
    EXPECT_NEAR(3.7320508f, data.m_SpotCotangent, 1e-5f);
    EXPECT_NEAR(1.0352762f, data.m_SpotSecant, 1e-5f);
}

TEST_F(LightTest, AreaLightsReachWhereTheyFadeOut)
{
    EXPECT_NEAR(28.213f, CalculateAreaRange(Vector2f{2.0f, 4.0f}, 1.0f), 1e-3f);
    // A dim area light reaches nowhere instead of a NaN distance.
    for (float intensity : {0.005f, 0.004f, 0.0f})
        EXPECT_EQ(0.0f, CalculateAreaRange(Vector2f{2.0f, 4.0f}, intensity)) << intensity;

    Light& light = MakeLight("Panel", kLightArea);
    // Written straight into the record, so the shader range is out of date until RefreshRenderData
    // derives it again.
    light.GetWritableLightData().m_AreaSize = Vector2f{2.0f, 4.0f};
    light.RefreshRenderData();
    EXPECT_NEAR(28.213f, light.GetLightData().m_ShaderParams.range, 1e-3f);
}

// ---- Validation --------------------------------------------------------------------------

TEST_F(LightTest, StoredValuesOutOfRangeAreRepaired)
{
    struct Case
    {
        const char* what;
        void (*set)(SharedLightData&);
        bool (*check)(const SharedLightData&);
    };
    // Each entry breaks one group of fields and checks the repaired value. The lambdas capture
    // nothing, so they convert to the plain function pointers of the table.
    const Case cases[] = {
        {"bake modes other than 1, 2, 4 become realtime",
         [](SharedLightData& d) { d.m_Lightmapping = 3; }, [](const SharedLightData& d) { return d.m_Lightmapping == 4; }},
        {"mode 0", [](SharedLightData& d) { d.m_Lightmapping = 0; },
         [](const SharedLightData& d) { return d.m_Lightmapping == 4; }},
        {"mode 6", [](SharedLightData& d) { d.m_Lightmapping = 6; },
         [](const SharedLightData& d) { return d.m_Lightmapping == 4; }},
        {"mode 2 stays", [](SharedLightData& d) { d.m_Lightmapping = 2; },
         [](const SharedLightData& d) { return d.m_Lightmapping == 2; }},
        {"wide spot", [](SharedLightData& d) { d.m_SpotAngle = 200.0f; },
         [](const SharedLightData& d) { return d.m_SpotAngle == 179.0f; }},
        {"narrow spot", [](SharedLightData& d) { d.m_SpotAngle = 0.5f; },
         [](const SharedLightData& d) { return d.m_SpotAngle == 1.0f; }},
        {"shadow near plane scales with a short range",
         [](SharedLightData& d) {
             // The lower limit is the smaller of 0.1 and a hundredth of the range. Here it is 0.01
             // * 5 = 0.05, so 0.01 is raised to that.
             d.m_Range = 5.0f;
             d.m_Shadows.m_NearPlane = 0.01f;
         },
         [](const SharedLightData& d) { return std::fabs(d.m_Shadows.m_NearPlane - 0.05f) < 1e-6f; }},
        {"shadow near plane at most 0.1 for long ranges",
         [](SharedLightData& d) {
             // A hundredth of this range would be 0.5, so the fixed cap of 0.1 applies instead.
             d.m_Range = 50.0f;
             d.m_Shadows.m_NearPlane = 0.01f;
         },
         [](const SharedLightData& d) { return d.m_Shadows.m_NearPlane == 0.1f; }},
        {"far shadow near plane", [](SharedLightData& d) { d.m_Shadows.m_NearPlane = 20.0f; },
         [](const SharedLightData& d) { return d.m_Shadows.m_NearPlane == 10.0f; }},
        {"negative sizes", [](SharedLightData& d) { d.m_Range = d.m_CookieSize = d.m_AreaSize.y = -1.0f; },
         [](const SharedLightData& d) { return d.m_Range == 0.0f && d.m_CookieSize == 0.0f && d.m_AreaSize.y == 0.0f; }},
        {"types beyond area", [](SharedLightData& d) { d.m_Type = 7; },
         [](const SharedLightData& d) { return d.m_Type == kLightArea; }},
        {"shadow values", [](SharedLightData& d) {
             d.m_Shadows.m_Bias = 11.0f;
             d.m_Shadows.m_NormalBias = -1.0f;
             d.m_Shadows.m_Strength = 2.0f;
         },
         [](const SharedLightData& d) {
             return d.m_Shadows.m_Bias == 10.0f && d.m_Shadows.m_NormalBias == 0.0f && d.m_Shadows.m_Strength == 1.0f;
         }},
    };
    for (const Case& c : cases)
    {
        // A new record per case, so that a repair in one cannot hide a failure in the next.
        SharedLightData data;
        c.set(data);
        data.CheckConsistency();
        EXPECT_TRUE(c.check(data)) << c.what;
    }
}

TEST_F(LightTest, CookiesMustFitTheLightType)
{
    Texture2D& wide = NewObject<Texture2D>(ClassID::Texture2D);
    ASSERT_TRUE(wide.InitTexture(128, 64, kTexFormatRGBA32, 0, 1, 1));
    Light& spot = MakeLight("Spot", kLightSpot);
    // Assigning through the writable record runs no validation, so the unsuitable cookie stays
    // until CheckConsistency is called.
    spot.GetWritableLightData().m_Cookie = PPtr<Texture>(wide.GetInstanceID());
    {
        LogCapture log;
        spot.CheckConsistency();
        EXPECT_TRUE(log.Contains("Spotlight cookies must be square (width and height must be equal)"));
    }
    EXPECT_TRUE(spot.GetLightData().m_Cookie.IsNull());

    Texture2D& square = NewObject<Texture2D>(ClassID::Texture2D);
    ASSERT_TRUE(square.InitTexture(64, 64, kTexFormatRGBA32, 0, 1, 1));
    Light& point = MakeLight("Point", kLightPoint);
    point.GetWritableLightData().m_Cookie = PPtr<Texture>(square.GetInstanceID());
    spot.GetWritableLightData().m_Cookie = PPtr<Texture>(square.GetInstanceID());
    // One capture covers both checks: the point light must drop the square texture and the spot
    // light must keep it, neither with a message. The earlier capture was closed by its own scope.
    LogCapture log;
    point.CheckConsistency();
    spot.CheckConsistency();
    EXPECT_EQ(0u, log.Count()) << "a flat cookie on a point light is dropped silently";
    EXPECT_TRUE(point.GetLightData().m_Cookie.IsNull());
    EXPECT_EQ(square.GetInstanceID(), spot.GetLightData().m_Cookie.GetInstanceID());
    // m_HasCookie is a derived value and follows the cookie reference when the render data is
    // refreshed.
    spot.RefreshRenderData();
    EXPECT_TRUE(spot.GetLightData().m_HasCookie);
}

// ---- The light list, halos and flares ----------------------------------------------------

TEST_F(LightTest, EnabledLightsAreListedInTheOrderTheyCame)
{
    Light& first = MakeLight("First");
    Light& second = MakeLight("Second");
    Light& third = MakeLight("Third");
    EXPECT_EQ((std::vector<Light*>{&first, &second, &third}), ListedLights());

    second.SetEnabled(false);
    EXPECT_EQ((std::vector<Light*>{&first, &third}), ListedLights());
    // A light that is off is fully detached: its list node is unlinked, and both handles return to
    // their empty values, which are 0 for a halo and -1 for a flare.
    EXPECT_EQ(nullptr, second.m_ListNode.next);
    EXPECT_EQ(0u, second.GetHaloHandle());
    EXPECT_EQ(-1, second.GetFlareHandle());
    second.SetEnabled(true);
    // Enabling appends at the end, so a light switched off and on again loses its former place.
    // This matters where the order breaks a tie, as in the choice of the main light.
    EXPECT_EQ((std::vector<Light*>{&first, &third, &second}), ListedLights());
}

TEST_F(LightTest, AHaloFollowsTheLightWhileItIsOn)
{
    RenderSettings& settings = InstallRenderSettings();
    settings.m_HaloStrength = 1.0f;
    Light& light = MakeLight("Glow");
    light.GetWritableLightData().m_DrawHalo = true;
    light.GetWritableLightData().m_Range = 4.0f;
    light.RefreshRenderData();
    ASSERT_NE(0u, light.GetHaloHandle());
    // A reference into the manager's list, so it is read before the light is disabled, which
    // removes the entry. The size is the range times the halo strength, 4 * 1.
    const HaloManager::Halo& halo = GetHaloManager().GetHalos().back();
    EXPECT_EQ(light.GetHaloHandle(), halo.handle);
    EXPECT_EQ(4.0f, halo.size);
    EXPECT_EQ(255, halo.color.r);
    EXPECT_EQ(&light, halo.owner);

    const size_t halos = GetHaloManager().GetHalos().size();
    light.SetEnabled(false);
    EXPECT_EQ(0u, light.GetHaloHandle());
    EXPECT_EQ(halos - 1, GetHaloManager().GetHalos().size());
}

TEST_F(LightTest, TheMainLightIsTheBrightestDirectionalOne)
{
    EXPECT_EQ(nullptr, FindMainLight(false));
    Light& point = MakeLight("Point", kLightPoint);
    // The brightest light of the scene is a point light, to show that the type is checked before
    // the brightness.
    point.SetIntensity(8.0f);
    Light& first = MakeLight("Sun", kLightDirectional);
    Light& second = MakeLight("Moon", kLightDirectional);
    EXPECT_EQ(&first, FindMainLight(false)) << "the first of equals";

    // Both suns have the same intensity, so the weight of 16 for shadows outdoes the advantage of
    // coming first.
    second.GetWritableLightData().m_Shadows.m_Type = 1;
    EXPECT_EQ(&second, FindMainLight(false)) << "shadow casters weigh 16 times";
    second.GetWritableLightData().m_RenderMode = kLightRenderNotImportant;
    first.GetWritableLightData().m_RenderMode = kLightRenderNotImportant;
    EXPECT_EQ(nullptr, FindMainLight(false)) << "never-important lights are never the main light";

    first.GetWritableLightData().m_RenderMode = kLightRenderAuto;
    // The second sun is still marked as not important, so the first is the sole candidate. Passing
    // true leaves out baked lights, which turns the result into null.
    first.GetWritableLightData().m_BakedIndex = 0;
    first.GetWritableLightData().m_Lightmapping = kLightmappingBaked;
    EXPECT_EQ(&first, FindMainLight(false));
    EXPECT_EQ(nullptr, FindMainLight(true)) << "a baked light is not lit at run time";
}

// ---- Serialization -----------------------------------------------------------------------

TEST_F(LightTest, TheStoredLayoutListsSixteenFieldsAfterTheBehaviour)
{
    Light& light = NewObject<Light>(ClassID::Light);
    TypeTree tree;
    GenerateTypeTree(light, tree, 0);
    const TypeTreeIterator root = tree.Root();
    EXPECT_STREQ("Light", root.GetType());
    // The version decides which upgrades a stored light goes through when read, so it belongs to
    // the layout just as the order of the fields does.
    EXPECT_EQ(7, root.GetNode().m_Version);
    EXPECT_EQ("m_GameObject m_Enabled m_Type m_Color m_Intensity m_Range m_SpotAngle m_CookieSize m_Shadows "
              "m_Cookie m_DrawHalo m_BakedIndex m_Flare m_RenderMode m_CullingMask m_Lightmapping m_AreaSize "
              "m_BounceIntensity",
              TypeTreeChildNames(root));

    struct Expected
    {
        const char* path;
        const char* type;
        uint32_t metaFlags;
        int32_t version;
    };
    // The culling mask is a structure with a version of its own, 2, separate from the light's 7.
    // Its upgrade depends on that inner version.
    const Expected cases[] = {
        {"m_Type", "int", 0x800, 1},
        {"m_Color", "ColorRGBA", 0x800 | kFieldFlowMappingFlag, 1},
        {"m_Intensity", "float", 0, 1},
        {"m_Shadows", "ShadowSettings", 0, 1},
        {"m_Shadows.m_NearPlane", "float", 0, 1},
        {"m_Cookie", "PPtr<Texture>", 0, 1},
        {"m_DrawHalo", "bool", 0x800 | kFieldAlignAfterFlag, 1},
        {"m_BakedIndex", "int", 0x800001 | kFieldAlignAfterFlag, 1},
        {"m_Flare", "PPtr<Flare>", 0, 1},
        {"m_CullingMask", "BitField", 0, 2},
        {"m_CullingMask.m_Bits", "unsigned int", 0x400001, 1},
        {"m_AreaSize", "Vector2f", kFieldFlowMappingFlag, 1},
        {"m_AreaSize.x", "float", 0, 1},
    };
    for (const Expected& expected : cases)
    {
        SCOPED_TRACE(expected.path);
        const TypeTreeIterator node = FindTypeTreeNodeByPath(root, expected.path);
        ASSERT_TRUE(node);
        EXPECT_STREQ(expected.type, node.GetType());
        EXPECT_EQ(expected.metaFlags, node.GetNode().m_MetaFlag);
        EXPECT_EQ(expected.version, node.GetNode().m_Version);
    }
    EXPECT_EQ("m_Type m_Resolution m_CustomResolution m_Strength m_Bias m_NormalBias m_NearPlane",
              TypeTreeChildNames(FindTypeTreeNodeByPath(root, "m_Shadows")));
}

TEST_F(LightTest, ALightSurvivesEveryReadKind)
{
    Light& written = NewObject<Light>(ClassID::Light);
    SharedLightData& data = written.GetWritableLightData();
    // The values differ from one another, so swapped fields would be noticed, and they lie within
    // the limits tested above, so a repair on reading would leave them unchanged. For the near
    // plane of 0.7 the limits are 0.07, from the range of 7, and 10.
    data.m_Type = kLightSpot;
    data.m_Color = ColorRGBAf{0.1f, 0.2f, 0.3f, 0.4f};
    data.m_Intensity = 2.5f;
    data.m_Range = 7.0f;
    data.m_SpotAngle = 45.0f;
    data.m_CookieSize = 3.0f;
    data.m_Shadows.m_NearPlane = 0.7f;
    data.m_DrawHalo = true;
    data.m_BakedIndex = 3;
    data.m_RenderMode = kLightRenderImportant;
    data.m_CullingMask = 0x1234u;
    data.m_Lightmapping = kLightmappingMixed;
    data.m_AreaSize = Vector2f{2.0f, 3.0f};

    const std::vector<uint8_t> bytes = WriteStructBytes(written);
    TypeTree tree;
    GenerateTypeTree(written, tree, 0);
    Light& native = NewObject<Light>(ClassID::Light);
    Light& swapped = NewObject<Light>(ClassID::Light);
    Light& converted = NewObject<Light>(ClassID::Light);
    ReadThroughEveryKind(bytes, tree, native, swapped, converted, "Light");
    for (Light* read : {&native, &swapped, &converted})
    {
        const SharedLightData& r = read->GetLightData();
        EXPECT_EQ(kLightSpot, r.m_Type);
        EXPECT_EQ(data.m_Color, r.m_Color);
        EXPECT_EQ(2.5f, r.m_Intensity);
        EXPECT_EQ(45.0f, r.m_SpotAngle);
        EXPECT_EQ(3.0f, r.m_CookieSize);
        EXPECT_EQ(0.7f, r.m_Shadows.m_NearPlane);
        EXPECT_TRUE(r.m_DrawHalo);
        EXPECT_EQ(3, r.m_BakedIndex);
        EXPECT_EQ(kLightRenderImportant, r.m_RenderMode);
        EXPECT_EQ(0x1234u, r.m_CullingMask);
        EXPECT_EQ(kLightmappingMixed, r.m_Lightmapping);
        EXPECT_EQ(3.0f, r.m_AreaSize.y);
    }
}

namespace
{
// Older stored lights: a chosen version, the fields a test needs.
struct OldLight
{
    int16_t version = 6;
    float spotAngle = 40.0f;
    float cookieSize = 7.0f;
    float intensity = 0.25f;
    uint32_t cullingMask = 0x20u;
    int16_t maskVersion = 1;
    bool withLightmappedFlag = false;
    bool lightmapped = true;
    float indirectIntensity = 3.0f;

    // A type of its own, because it needs its own version in the type tree. The type string
    // matches the name of the current field's type, so that the stored mask can be matched to it.
    struct Mask
    {
        uint32_t bits;
        int16_t version;
        static const char* GetTypeString() { return "BitField"; }
        template <class T> void Transfer(T& transfer)
        {
            transfer.SetVersion(version);
            transfer.Transfer(bits, "m_Bits");
        }
    };

    template <class T> void Transfer(T& transfer)
    {
        transfer.SetVersion(version);
        transfer.Transfer(intensity, "m_Intensity");
        transfer.Transfer(spotAngle, "m_SpotAngle");
        transfer.Transfer(cookieSize, "m_CookieSize");
        // Written just on request, since a missing flag and a set flag lead to different baked
        // indices. The alignment pads the single byte, so the next field starts on a boundary.
        if (withLightmappedFlag)
        {
            transfer.Transfer(lightmapped, "m_ActuallyLightmapped");
            transfer.Align();
        }
        Mask mask{cullingMask, maskVersion};
        transfer.Transfer(mask, "m_CullingMask");
        transfer.Transfer(indirectIntensity, "m_IndirectIntensity");
    }
};
} // namespace

TEST_F(LightTest, OlderLayoutsAreUpgradedOnRead)
{
    // Each call reads into a new light, so nothing carries over from an earlier conversion. The
    // type tree is built from the same old value as the bytes, since the optional flag and the
    // versions change it.
    const auto read = [&](OldLight old) -> const SharedLightData& {
        Light& light = NewObject<Light>(ClassID::Light);
        ConvertStructBytes(WriteStructBytes(old), StructTypeTree(old, "Light"), light, "Light");
        return light.GetLightData();
    };
    OldLight v2;
    v2.version = 2;
    // Version 2 lights ignore the stored 7 and take 2 * 40 = 80; from version 3 on the stored size
    // counts.
    EXPECT_EQ(80.0f, read(v2).m_CookieSize) << "twice the spot angle";
    OldLight v3;
    v3.version = 3;
    EXPECT_EQ(7.0f, read(v3).m_CookieSize);

    OldLight v6;
    EXPECT_EQ(-2, read(v6).m_BakedIndex) << "not baked without the flag";
    v6.withLightmappedFlag = true;
    // A light marked as lightmapped gets -1, which is distinct both from a real index and from the
    // -2 of a light that was not baked.
    EXPECT_EQ(-1, read(v6).m_BakedIndex);

    EXPECT_EQ(0.25f, read(v6).m_Intensity) << "version 6 keeps its intensity";
    OldLight v5;
    v5.version = 5;
    // Before version 6 an intensity counted double, so 0.25 becomes 0.5.
    EXPECT_EQ(0.5f, read(v5).m_Intensity);
    {
        ScopedColorSpace linear(kLinearColorSpace);
        // In linear space the doubled value is also converted from linear to gamma: 2 * 0.25 = 0.5
        // becomes 0.7353569. A stored 0.5 doubles to 1, which the conversion leaves at 1.
        EXPECT_NEAR(0.7353569f, read(v5).m_Intensity, 1e-6f);
        v5.intensity = 0.5f;
        EXPECT_EQ(1.0f, read(v5).m_Intensity);
    }

    // Bit 5 itself stays set and the upper 16 bits are added: 0x20 | 0xFFFF0000. Without bit 5 the
    // mask passes unchanged, and with mask version 2 it does too, although the light is still
    // version 6.
    EXPECT_EQ(0xFFFF0020u, read(v6).m_CullingMask) << "bit 5 stood for layers 16-31";
    v6.cullingMask = 0x10u;
    EXPECT_EQ(0x10u, read(v6).m_CullingMask);
    v6.cullingMask = 0x20u;
    v6.maskVersion = 2;
    EXPECT_EQ(0x20u, read(v6).m_CullingMask);

    // Converted here without the helper, which returns the data record, while the bounce intensity
    // is read from the light itself. The version is the current 7, so the old field name is
    // accepted there too and not just in older lights.
    Light& renamed = NewObject<Light>(ClassID::Light);
    OldLight current;
    current.version = 7;
    ConvertStructBytes(WriteStructBytes(current), StructTypeTree(current, "Light"), renamed, "Light");
    EXPECT_EQ(3.0f, renamed.GetBounceIntensity()) << "the former name of the bounce intensity";
}
