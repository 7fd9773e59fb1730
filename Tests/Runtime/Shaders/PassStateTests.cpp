/*
 * Checks which states a shader pass sends to the device when it is applied. A state value is a
 * literal or the name of a property, whose float is taken from the local or global sheet; the test
 * device keeps what it was last given for inspection. CollectPropertyIDs tells whether a pass uses
 * names the shader does not declare. Those are read again at each application, while declared ones
 * can be resolved beforehand by PrecomputeStates and are then picked by material key.
 */
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Shaders/runtime/ShaderObjects.h"
#include "Tests/Runtime/Shaders/ShaderTestDevice.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
FastPropertyName PassName(const char* text)
{
    return FastPropertyName::GetID(text);
}

// Lets unique_ptr give a pass back through Release instead of deleting it.
struct PassReleaser
{
    void operator()(Shading::Pass* pass) const { pass->Release(); }
};
using PassPtr = std::unique_ptr<Shading::Pass, PassReleaser>;

PassPtr NormalPass()
{
    return PassPtr(new Shading::Pass(Shading::kPassNormal));
}

// The context points at the global sheet, which is declared first and so outlives that pointer. A
// copy of the fixture would still point at the original's sheet, so build a new one instead.
struct ApplyFixture
{
    ShaderTestDevice device;
    ShaderPropertySheet global{kMemShader};
    ShaderPropertySheet local{kMemShader};
    ShaderPassContext context;

    ApplyFixture() { context.globalProperties = &global; }
    // Key 0 serves passes for which nothing was precomputed.
    void Apply(Shading::Pass& pass, uint32_t key = 0) { pass.ApplyPass(key, &local, context, nullptr); }
};
} // namespace

TEST(PassApplication, ValuesAreTruncatedAndClampedIntoTheDeviceRanges)
{
    struct Case
    {
        float blend;
        float compare;
        float cull;
        int32_t expectedBlend;
        int32_t expectedCompare;
        int32_t expectedCull;
    };
    // Floats lose their fraction and are held to the range of their state: 5.9 becomes 5, -0.5
    // becomes 0 and 12 becomes 10. Blend values end at 10, comparisons at 8 and cull modes at 2.
    const Case cases[] = {
        {12, -3, 5, 10, 0, 2},
        {5.9f, 8.5f, -1, 5, 8, 0},
        {-0.5f, 3, 1, 0, 3, 1},
    };
    for (const Case& c : cases)
    {
        // A new fixture for each row, so a state left from the previous row cannot satisfy the
        // checks.
        ApplyFixture fixture;
        PassPtr pass = NormalPass();
        Shading::RenderStateValues& values = pass->GetState().values;
        values.srcBlend = Shading::StateValue::Property(PassName("_SrcBlend"));
        values.zTest = Shading::StateValue::Property(PassName("_ZTest"));
        values.cull = Shading::StateValue::Property(PassName("_Cull"));
        fixture.local.SetFloat(PassName("_SrcBlend"), 0, c.blend);
        fixture.local.SetFloat(PassName("_ZTest"), 0, c.compare);
        fixture.local.SetFloat(PassName("_Cull"), 0, c.cull);
        fixture.Apply(*pass);
        ASSERT_NE(fixture.device.blend, nullptr);
        EXPECT_EQ(fixture.device.blend->srcBlend, c.expectedBlend) << c.blend;
        EXPECT_EQ(fixture.device.depth->depthFunc, c.expectedCompare) << c.compare;
        EXPECT_EQ(fixture.device.raster->cullMode, c.expectedCull) << c.cull;
    }
}

TEST(PassApplication, UndeclaredGlobalsAreReadAtEachApplicationDeclaredOnesPerMaterialKey)
{
    ApplyFixture fixture;
    ShaderPropertySheet defaults(kMemShader);
    defaults.SetFloat(PassName("_SrcBlend"), 0, 1);
    std::vector<int32_t> shaderIDs;

    PassPtr global = NormalPass();
    global->GetState().values.srcBlend = Shading::StateValue::Property(PassName("_GlobalSrcBlend"));
    // _GlobalSrcBlend is absent from the defaults, so the state counts as property dependent, and
    // the two applications below see 5 and then 2.
    global->GetState().CollectPropertyIDs(&defaults, shaderIDs);
    EXPECT_TRUE(global->GetState().IsPropertyDependent());
    fixture.global.SetFloat(PassName("_GlobalSrcBlend"), 0, 5);
    fixture.Apply(*global);
    EXPECT_EQ(fixture.device.blend->srcBlend, 5);
    fixture.global.SetFloat(PassName("_GlobalSrcBlend"), 0, 2);
    fixture.Apply(*global);
    EXPECT_EQ(fixture.device.blend->srcBlend, 2);

    PassPtr declared = NormalPass();
    declared->GetState().values.srcBlend = Shading::StateValue::Property(PassName("_SrcBlend"));
    declared->GetState().CollectPropertyIDs(&defaults, shaderIDs);
    EXPECT_FALSE(declared->GetState().IsPropertyDependent());
    fixture.local.SetFloat(PassName("_SrcBlend"), 0, 7);
    EXPECT_TRUE(declared->GetState().PrecomputeStates(7, &fixture.local, &fixture.global));
    // Key 7 already has its set, so the second call reports that nothing was added.
    EXPECT_FALSE(declared->GetState().PrecomputeStates(7, &fixture.local, &fixture.global));
    // Changing the sheet after precomputing has no effect under key 7: the device still gets 7,
    // not 3.
    fixture.local.SetFloat(PassName("_SrcBlend"), 0, 3);
    fixture.Apply(*declared, 7);
    EXPECT_EQ(fixture.device.blend->srcBlend, 7);
    // A key nobody precomputed takes the first set.
    fixture.Apply(*declared, 99);
    EXPECT_EQ(fixture.device.blend->srcBlend, 7);
    // Both calls add to the same list, and the undeclared name is collected too.
    EXPECT_EQ(shaderIDs.size(), 2u);
}

TEST(PassApplication, StencilFacesFollowTheCullMode)
{
    ApplyFixture fixture;
    PassPtr pass = NormalPass();
    Shading::RenderStateValues& values = pass->GetState().values;
    // With cull 2 the front face takes its settings from stencilBoth and the back face from
    // stencilBack, hence the comparisons 3 and 6 below.
    values.cull = Shading::StateValue::Literal(2);
    values.stencilReadMask = values.stencilWriteMask = Shading::StateValue::Literal(255);
    values.stencilBoth.comparison = Shading::StateValue::Literal(3);
    values.stencilBack.comparison = Shading::StateValue::Literal(6);
    values.stencilBack.pass = Shading::StateValue::Literal(2);
    pass->GetState().stencilRef = Shading::StateValue::Literal(4);
    fixture.Apply(*pass);
    ASSERT_NE(fixture.device.stencil, nullptr);
    EXPECT_EQ(fixture.device.stencil->enabled, 1);
    EXPECT_EQ(fixture.device.stencil->front.func, 3);
    EXPECT_EQ(fixture.device.stencil->back.func, 6);
    EXPECT_EQ(fixture.device.stencil->back.pass, 2);
    EXPECT_EQ(fixture.device.lastStencilRef, 4);

    // Without pass stencil only the reference reaches the device.
    fixture.context.passStencil = false;
    // Reset by hand, so that a stencil state set by the next application would be noticed.
    fixture.device.stencil = nullptr;
    fixture.Apply(*pass);
    EXPECT_EQ(fixture.device.stencil, nullptr);
    EXPECT_EQ(fixture.device.GetStencilRefBits(), 4);
}
