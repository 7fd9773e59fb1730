// The GI code's look-ups: meta passes and a material's emission flags.
#include "Runtime/GI/Enlighten/GIMetaPass.h"
#include "Runtime/GI/Enlighten/GIObjectLookups.h"
#include "Tests/Runtime/ShaderAssets/ShaderAssetTestSupport.h"

#include <gtest/gtest.h>

namespace
{
// Checks the look-ups the GI code relies on: which pass of a material is its meta pass, how
// lightmap flags decide emission, and what an instance ID finds. One test makes a material with
// meta passes and one without, then changes the second one's flags from check to check.
#define GI_PASS(tags) "Pass { " tags " Program \"vp\" { SubProgram \"gles3 \" { \"v\" } } Program \"fp\" { SubProgram \"gles3 \" { \"f\" } } } "
// Passes 0 to 3 are plain, meta, meta, plain. The expected 2 therefore differs from the first
// match, 1, and from the last pass, 3.
const char kTwoMetaPasses[] = "Shader \"Test/Meta\" { SubShader { " GI_PASS("") GI_PASS("Tags { \"LightMode\"=\"Meta\" }")
    GI_PASS("Tags { \"LightMode\"=\"Meta\" }") GI_PASS("") "} }";
const char kNoMeta[] = "Shader \"Test/NoMeta\" { SubShader { " GI_PASS("") "} }";

class GIObjectLookupsTest : public ShaderAssetTest
{
};
} // namespace

TEST_F(GIObjectLookupsTest, MetaPassesAndEmissionFlags)
{
    Material* meta = Track(Material::CreateMaterial(NewShader(kTwoMetaPasses), 0));
    EXPECT_EQ(GetMetaPassIndex(*meta), 2) << "the later of two";
    Material* plain = Track(Material::CreateMaterial(NewShader(kNoMeta), 0));
    EXPECT_EQ(GetMetaPassIndex(*plain), -1);

    struct Case
    {
        uint32_t flags;
        bool baked, realtime;
    };
    // Bit 1 means realtime and bit 2 baked, and bit 4 cancels both: 5 is 4 + 1 and 6 is 4 + 2, and
    // neither emits.
    const Case cases[] = {{5, false, false}, {2, true, false}, {1, false, true}, {3, true, true}, {6, false, false}};
    for (const Case& c : cases)
    {
        plain->SetLightmapFlags(c.flags);
        EXPECT_EQ(MaterialHasBakedEmission(*plain), c.baked) << c.flags;
        EXPECT_EQ(MaterialHasRealtimeEmission(*plain), c.realtime) << c.flags;
    }

    // Emission images with flags 2 draw realtime emission only, never black.
    plain->SetLightmapFlags(2);
    EXPECT_FALSE(MetaPassDrawsEmission(*plain, 2)) << "baked only";
    EXPECT_TRUE(MetaPassDrawsEmission(*plain, 6));
    plain->SetLightmapFlags(5);
    EXPECT_FALSE(MetaPassDrawsEmission(*plain, 6)) << "black";
    plain->SetLightmapFlags(1);
    EXPECT_TRUE(MetaPassDrawsEmission(*plain, 2));

    // Exact classes only, and nothing is loaded.
    EXPECT_EQ(FindLightByInstanceID(meta->GetInstanceID()), nullptr);
    EXPECT_EQ(FindMeshRendererByInstanceID(meta->GetInstanceID()), nullptr);
    EXPECT_EQ(FindLoadedObjectByInstanceID(meta->GetInstanceID()), meta);
    EXPECT_EQ(FindLoadedObjectByInstanceID(987654), nullptr);
}
