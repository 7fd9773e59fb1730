/*
 * Applies passes to a recording device and checks what arrives there: render states, stencil
 * faces, built-in time and colour vectors, hash keys and chosen program variants. A pass's state
 * values are literals or property names; the names are resolved from a local and a global sheet,
 * either at each application or once for a key through PrecomputeStates. The fixture ties one
 * device, both sheets and a context together, so a test changes a sheet or the context, applies
 * again and reads the device. The later tests share a two-variant program, whose choice must
 * follow the keywords in the context, even when several threads apply the same pass.
 */
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/GfxDevice/BuiltinValuesByName.h"
#include "Runtime/Math/ColorSpace.h"
#include "Runtime/ShaderRuntime/PassState.h"
#include "Runtime/ShaderRuntime/ProgramData.h"
#include "Runtime/ShaderRuntime/ShaderObjects.h"
#include "Runtime/Utilities/Hash/MurmurHash.h"
#include "Tests/Runtime/ShaderRuntime/ShaderTestDevice.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

namespace
{
FastPropertyName PassName(const char* text)
{
    return FastPropertyName::GetID(text);
}

struct PassReleaser
{
    // Passes are given up through Release instead of delete, which is why the smart pointer needs
    // a deleter of its own.
    void operator()(Shading::Pass* pass) const { pass->Release(); }
};
using PassPtr = std::unique_ptr<Shading::Pass, PassReleaser>;

PassPtr NormalPass()
{
    return PassPtr(new Shading::Pass(Shading::kPassNormal));
}

struct ApplyFixture
{
    ShaderTestDevice device;
    ShaderPropertySheet global{kMemShader};
    ShaderPropertySheet local{kMemShader};
    ShaderPassContext context;

    // The context holds the address of this object's own global sheet, so a copy of the fixture
    // would still read the sheet of the first one.
    ApplyFixture() { context.globalProperties = &global; }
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
    // Blend values end in 0 to 10, comparisons in 0 to 8 and cull modes in 0 to 2. So 12 becomes
    // 10, -3 becomes 0 and cull 5 becomes 2, while the fractions are cut and not rounded: 5.9
    // gives 5, 8.5 gives 8 and -0.5 gives 0.
    const Case cases[] = {
        {12, -3, 5, 10, 0, 2},
        {5.9f, 8.5f, -1, 5, 8, 0},
        {-0.5f, 3, 1, 0, 3, 1},
    };
    for (const Case& c : cases)
    {
        ApplyFixture fixture;
        PassPtr pass = NormalPass();
        Shading::RenderStateValues& values = pass->GetState().values;
        // Naming properties instead of setting literals sends the sheet's raw floats through the
        // conversion under test.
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
    // This sheet stands for the properties a shader declares. It has _SrcBlend but not
    // _GlobalSrcBlend, and that difference decides how the two passes below get their values.
    defaults.SetFloat(PassName("_SrcBlend"), 0, 1);
    std::vector<int32_t> shaderIDs;

    PassPtr global = NormalPass();
    global->GetState().values.srcBlend = Shading::StateValue::Property(PassName("_GlobalSrcBlend"));
    global->GetState().CollectPropertyIDs(&defaults, shaderIDs);
    // A state that names an undeclared property counts as dependent, so nothing is precomputed for
    // this pass and the device sees 5 and then 2 as the global sheet changes.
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
    // The first call stores a set of states for key 7 and returns true; the second finds the key
    // already there and returns false.
    EXPECT_TRUE(declared->GetState().PrecomputeStates(7, &fixture.local, &fixture.global));
    EXPECT_FALSE(declared->GetState().PrecomputeStates(7, &fixture.local, &fixture.global));
    // Changing the sheet after the states were computed must have no effect under the same key.
    // The 7 expected below is the blend value that was stored, not the key, which happens to be
    // the same number.
    fixture.local.SetFloat(PassName("_SrcBlend"), 0, 3);
    fixture.Apply(*declared, 7);
    EXPECT_EQ(fixture.device.blend->srcBlend, 7);
    // A key nobody precomputed takes the first set.
    fixture.Apply(*declared, 99);
    EXPECT_EQ(fixture.device.blend->srcBlend, 7);
    // Both collecting calls add to the same list, and the two passes name one property each.
    EXPECT_EQ(shaderIDs.size(), 2u);
}

TEST(PassApplication, StencilFacesFollowTheCullMode)
{
    ApplyFixture fixture;
    PassPtr pass = NormalPass();
    Shading::RenderStateValues& values = pass->GetState().values;
    // With cull mode 2 the front face takes its comparison from stencilBoth, 3, while the back
    // face takes 6 and pass operation 2 from stencilBack.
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
    // Cleared so that the state recorded by the first application cannot be taken for one set by
    // the second.
    fixture.device.stencil = nullptr;
    fixture.Apply(*pass);
    EXPECT_EQ(fixture.device.stencil, nullptr);
    EXPECT_EQ(fixture.device.GetUserStencilBits(), 4);
}

// ---- Per-frame built-in values ----
namespace
{
// The active colour space for one test (player settings present, sRGB hardware).
class TimeParamsColorSpace
{
public:
    // The sources are plain functions with no object behind them, so the colour space reaches them
    // through a static. Two of these objects alive at once would share that value, and the first
    // to be destroyed would remove the sources for both.
    explicit TimeParamsColorSpace(int32_t colorSpace)
    {
        s_ColorSpace = colorSpace;
        SetActiveColorSpaceSources(ActiveColorSpaceSources{&Settings, &SRGB});
    }
    // Running at scope exit means that a test left early by a failed assertion does not pass its
    // colour space on to the next test.
    ~TimeParamsColorSpace() { SetActiveColorSpaceSources(ActiveColorSpaceSources{}); }

private:
    static bool Settings(int32_t& colorSpace)
    {
        colorSpace = s_ColorSpace;
        return true;
    }
    static bool SRGB() { return true; }
    static inline int32_t s_ColorSpace = 0;
};

void ExpectVectorNear(const Vector4f& actual, const Vector4f& expected, const char* name)
{
    // Adds the vector's name to a failure message, which would otherwise point at the same four
    // lines for every vector.
    SCOPED_TRACE(name);
    EXPECT_NEAR(actual.x, expected.x, 1e-5f);
    EXPECT_NEAR(actual.y, expected.y, 1e-5f);
    EXPECT_NEAR(actual.z, expected.z, 1e-5f);
    EXPECT_NEAR(actual.w, expected.w, 1e-5f);
}
} // namespace

TEST(BuiltinTimeParams, TimeVectorsFollowTheGivenTimeAndDeltasAreClamped)
{
    ShaderTestDevice device;
    TimeParamsColorSpace gamma(kGammaColorSpace);
    const float t = 10.0f;
    Shading::SetBuiltinTimeParams(device, t);
    // The components are t/20, t, 2t and 3t, so a time of 10 gives 0.5, 10, 20 and 30.
    ExpectVectorNear(GetBuiltinVector(device, "_Time"), {0.5f, 10.0f, 20.0f, 30.0f}, "_Time");
    ExpectVectorNear(GetBuiltinVector(device, "_SinTime"),
                     {std::sin(t / 8), std::sin(t / 4), std::sin(t / 2), std::sin(t)}, "_SinTime");
    ExpectVectorNear(GetBuiltinVector(device, "_CosTime"),
                     {std::cos(t / 8), std::cos(t / 4), std::cos(t / 2), std::cos(t)}, "_CosTime");
    constexpr float kPi = 3.14159265358979f;
    // Expects t, 2t, 3t and 4t with whole multiples of pi taken off, which leaves each in the
    // range from 0 to pi: 10 - 3 pi is about 0.575 and 40 - 12 pi is about 2.301.
    ExpectVectorNear(GetBuiltinVector(device, "_PiTime"),
                     {10.0f - 3 * kPi, 20.0f - 6 * kPi, 30.0f - 9 * kPi, 40.0f - 12 * kPi}, "_PiTime");
    // No frame has run: a zero delta is clamped up, so its inverse stays finite.
    ExpectVectorNear(GetBuiltinVector(device, "roved_DeltaTime"), {0.005f, 200.0f, 0.005f, 200.0f},
                     "roved_DeltaTime");
}

TEST(BuiltinTimeParams, ColourSpaceConstantsFollowTheActiveColourSpace)
{
    struct Case
    {
        int32_t colorSpace;
        Vector4f grey, doubled, dielectric, luminance;
    };
    // In the linear rows only the first three components are converted: grey 0.5 becomes 0.21404
    // by the sRGB curve and 2 becomes 4.5948, which is 2 to the power 2.2, while the fourth stays
    // at 0.5 and 2. The dielectric's fourth component is one minus the others, 0.7790837 for
    // 0.2209163 and 0.96 for 0.04.
    const Case cases[] = {
        {kGammaColorSpace, {0.5f, 0.5f, 0.5f, 0.5f}, {2, 2, 2, 2}, {0.2209163f, 0.2209163f, 0.2209163f, 0.7790837f},
         {0.22f, 0.707f, 0.071f, 0.0f}},
        {kLinearColorSpace, {0.21404114f, 0.21404114f, 0.21404114f, 0.5f}, {4.594794f, 4.594794f, 4.594794f, 2.0f},
         {0.04f, 0.04f, 0.04f, 0.96f}, {0.0396819f, 0.4580218f, 0.0060965f, 1.0f}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.colorSpace);
        // A new device for each case keeps the vectors of the previous colour space from
        // satisfying these checks.
        ShaderTestDevice device;
        TimeParamsColorSpace space(c.colorSpace);
        Shading::SetBuiltinTimeParams(device, 1.0);
        ExpectVectorNear(GetBuiltinVector(device, "roved_ColorSpaceGrey"), c.grey, "grey");
        ExpectVectorNear(GetBuiltinVector(device, "roved_ColorSpaceDouble"), c.doubled, "double");
        ExpectVectorNear(GetBuiltinVector(device, "roved_ColorSpaceDielectricSpec"), c.dielectric, "dielectric");
        ExpectVectorNear(GetBuiltinVector(device, "roved_ColorSpaceLuminance"), c.luminance, "luminance");
    }
}

namespace
{
// Hashes the bit patterns of the floats in order, four bytes each, so two values make an 8-byte
// input. The seed has to equal the one ComputeStateKey uses, or no case with ids could match.
uint32_t HashOfFloats(const std::vector<float>& values)
{
    std::vector<uint32_t> words(values.size());
    std::memcpy(words.data(), values.data(), values.size() * 4);
    return MurmurHash2A(words.data(), int32_t(words.size() * 4), 0x9747b28cu);
}

// A vertex program of two variants: the plain one reads _Tint, the FOG one also
// _FogDensity.
Shading::Program* TintProgram()
{
    // The caller owns the result and calls Release when done; a pass given the program through
    // SetProgram keeps it usable after that. The plain variant is added first, so the fog variant
    // is at index 1 of GetVariants, which a later test relies on.
    auto* program = new Shading::Program(2, Shading::kProgramVertex);
    auto* plain = new Shading::SubProgram(5, {}, nullptr, ShaderKeywordSet::Parse(""));
    plain->GetParameters().AddVectorParam("_Tint", 0, 0, 0, 4, -1, nullptr);
    plain->GetParameters().FinishParameters();
    auto* fog = new Shading::SubProgram(5, {}, nullptr, ShaderKeywordSet::Parse("FOG"));
    fog->GetParameters().AddVectorParam("_Tint", 0, 0, 0, 4, -1, nullptr);
    fog->GetParameters().AddVectorParam("_FogDensity", 1, 0, 0, 4, -1, nullptr);
    fog->GetParameters().FinishParameters();
    program->AddSubProgram(plain);
    program->AddSubProgram(fog);
    return program;
}
} // namespace

TEST(PassStateKeys, TheStateKeyHashesEachResolvedFloatInListOrder)
{
    ShaderPropertySheet local(kMemShader);
    ShaderPropertySheet global(kMemShader);
    local.SetFloat(PassName("_KeyA"), 0, 2.0f);
    global.SetFloat(PassName("_KeyA"), 0, 9.0f); // the material's value wins
    global.SetFloat(PassName("_KeyB"), 0, 3.0f);
    const int32_t a = PassName("_KeyA").index;
    const int32_t b = PassName("_KeyB").index;
    const int32_t missing = PassName("_KeyNeverSet").index;
    std::vector<int32_t> many;
    std::vector<float> manyValues;
    for (int i = 0; i < 600; ++i) // more than the stack holds
    {
        many.push_back(i % 2 == 0 ? a : b);
        manyValues.push_back(i % 2 == 0 ? 2.0f : 3.0f);
    }
    struct Case
    {
        std::vector<int32_t> ids;
        uint32_t expected;
    };
    // An empty list gives the key 0 instead of a hash of no bytes. A property found in neither
    // sheet counts as 0.0 and still takes its place in the input, and swapping two ids changes the
    // key.
    const Case cases[] = {
        {{}, 0u},
        {{a, b}, HashOfFloats({2.0f, 3.0f})},
        {{b, a}, HashOfFloats({3.0f, 2.0f})},
        {{missing}, HashOfFloats({0.0f})},
        {many, HashOfFloats(manyValues)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Shading::ComputeStateKey(c.ids, &local, &global), c.expected) << c.ids.size() << " ids";
    // Makes sure the two ordered cases above can tell the orders apart; if these hashes were
    // equal, a key that ignored order would pass as well.
    EXPECT_NE(HashOfFloats({2.0f, 3.0f}), HashOfFloats({3.0f, 2.0f}));
}

TEST(PassStateKeys, TheProgramParameterHashFollowsWhatTheChosenVariantsRead)
{
    ShaderTestDevice device;
    PassPtr pass = NormalPass();
    // Has the same program and default states as the first pass, so a difference between their
    // hashes can come only from the pass itself.
    PassPtr twin = NormalPass();
    Shading::Program* program = TintProgram();
    pass->GetState().SetProgram(Shading::kProgramVertex, program);
    twin->GetState().SetProgram(Shading::kProgramVertex, program);
    program->Release(kMemShader);

    ShaderPropertySheet red(kMemShader);
    red.SetVector(PassName("_Tint"), Vector4f(1, 0, 0, 1), 0);
    ShaderPropertySheet redAndMore(kMemShader);
    // The tint equals the one in the red sheet; only a value that neither variant reads is added,
    // so the hash has to stay the same.
    redAndMore.SetVector(PassName("_Tint"), Vector4f(1, 0, 0, 1), 0);
    redAndMore.SetVector(PassName("_Unread"), Vector4f(5, 5, 5, 5), 0);
    ShaderPropertySheet blue(kMemShader);
    blue.SetVector(PassName("_Tint"), Vector4f(0, 0, 1, 1), 0);
    ShaderPropertySheet global(kMemShader);
    global.SetVector(PassName("_FogDensity"), Vector4f(0.5f, 0, 0, 0), 0);
    // Differs from the other global sheet in the fog density alone, 0.9 against 0.5, which only
    // the fog variant should notice.
    ShaderPropertySheet thickerFog(kMemShader);
    thickerFog.SetVector(PassName("_FogDensity"), Vector4f(0.9f, 0, 0, 0), 0);

    const ShaderKeywordSet plain = ShaderKeywordSet::Parse("");
    const ShaderKeywordSet fog = ShaderKeywordSet::Parse("FOG");
    const auto hash = [&](const Shading::Pass& p, const ShaderKeywordSet& k, const ShaderPropertySheet& local,
                          const ShaderPropertySheet& g) { return Shading::ComputeProgramParameterHash(p, k, &local, &g); };

    EXPECT_EQ(hash(*pass, plain, red, global), hash(*pass, plain, redAndMore, global)) << "unread values do not count";
    EXPECT_EQ(hash(*pass, plain, red, global), hash(*pass, plain, red, thickerFog)) << "the plain variant reads no fog";
    EXPECT_NE(hash(*pass, plain, red, global), hash(*pass, plain, blue, global));
    EXPECT_NE(hash(*pass, fog, red, global), hash(*pass, fog, red, thickerFog));
    // Both sheets are the same on each side here, so it is the choice of variant that has to
    // change the hash.
    EXPECT_NE(hash(*pass, plain, red, global), hash(*pass, fog, red, global));
    EXPECT_NE(hash(*pass, plain, red, global), hash(*twin, plain, red, global)) << "the pass is part of the hash";
}

// A pass applied again for the same keywords takes the variants it chose last
// time; new keywords, a program's choice cache cleared or a program replaced
// are seen at the next application.
TEST(PassApplication, AppliedAgainAPassTakesItsLastChoiceUntilTheKeywordsOrProgramsChange)
{
    ApplyFixture fixture;
    PassPtr pass = NormalPass();
    Shading::Program* program = TintProgram();
    pass->GetState().SetProgram(Shading::kProgramVertex, program);
    const ShaderKeywordSet plain = ShaderKeywordSet::Parse("");
    const ShaderKeywordSet fog = ShaderKeywordSet::Parse("FOG");
    const auto chosenFor = [&](const ShaderKeywordSet& keywords)
    {
        fixture.context.keywords = keywords;
        // Starts as nulls on each call, so a variant returned here was written by this application
        // and is not left over from an earlier one.
        const Shading::SubProgram* chosen[Shading::kProgramKindCount] = {};
        pass->ApplyPass(0, &fixture.local, fixture.context, nullptr, nullptr, chosen);
        return chosen[Shading::kProgramVertex];
    };
    const Shading::SubProgram* plainVariant = chosenFor(plain);
    ASSERT_NE(plainVariant, nullptr);
    EXPECT_EQ(plainVariant->GetKeywords(), plain);
    EXPECT_EQ(chosenFor(plain), plainVariant);
    EXPECT_EQ(chosenFor(fog)->GetKeywords(), fog);
    // The request before this one switched from plain to fog, and this one repeats it, so both the
    // change of keywords and the reuse of a choice are covered.
    EXPECT_EQ(chosenFor(fog)->GetKeywords(), fog);

    // The pass last chose the fog variant, which the program no longer has after this call.
    // Reusing that choice would hand out a removed variant, so the next application has to search
    // again and finds only the plain one.
    program->RemoveVariantsIn({fog});
    EXPECT_EQ(chosenFor(fog), plainVariant) << "the fog variant is gone";
    program->Release(kMemShader);

    Shading::Program* replacement = TintProgram();
    // The keywords stay at fog across the swap, so comparing keywords alone would not reveal that
    // the earlier choice belongs to the old program.
    pass->GetState().SetProgram(Shading::kProgramVertex, replacement);
    const Shading::SubProgram* replaced = chosenFor(fog);
    ASSERT_NE(replaced, nullptr);
    EXPECT_EQ(replaced, replacement->GetVariants()[1]);
    replacement->Release(kMemShader);
}

namespace
{
// A device the jobs of a loop can share: pass application's calls change nothing.
class SharedQuietDevice : public ShaderTestDevice
{
public:
    // The tests above read states and calls back from the base device. Recording them from several
    // threads at once would be a data race, so the setters that a pass application reaches do
    // nothing here.
    void SetBlendState(const DeviceBlendState*) override {}
    void SetDepthState(const DeviceDepthState*) override {}
    void SetRasterState(const DeviceRasterState*) override {}
    void SetStencilState(const DeviceStencilState*, int32_t) override {}
    void SetUserStencilBits(int32_t) override {}
    void AddSetPassCall() override {}
    void SetShadersMainThread(const Shading::SubProgram* const[6], const ShaderPropertySheet*,
                              const ShaderPropertySheet*) override
    {
    }
};
} // namespace

// Render jobs apply one pass at the same time, each for its own keywords: every
// application gets the variant of its own keywords, never one another job chose.
TEST(PassApplication, JobsApplyingOnePassForDifferentKeywordsEachGetTheirOwnVariant)
{
    SharedQuietDevice device;
    PassPtr pass = NormalPass();
    Shading::Program* program = TintProgram();
    pass->GetState().SetProgram(Shading::kProgramVertex, program);
    program->Release(kMemShader);
    ShaderPropertySheet global(kMemShader);
    ShaderPropertySheet local(kMemShader);
    const ShaderKeywordSet sets[2] = {ShaderKeywordSet::Parse(""), ShaderKeywordSet::Parse("FOG")};
    std::atomic<int32_t> wrong{0};
    std::vector<std::thread> jobs;
    // Each thread captures its job number by value because the loop goes on changing it; the pass
    // and the sheets are captured by reference and really are shared.
    for (int32_t job = 0; job < 4; ++job)
        jobs.emplace_back(
            [&, job]
            {
                // Each job needs its own context, since it rewrites the keywords before every
                // application.
                ShaderPassContext context;
                context.globalProperties = &global;
                for (int32_t i = 0; i < 20000; ++i)
                {
                    // Keywords stay the same for three applications and then switch, so repeats
                    // and changes both occur. Job 0 uses set 0 for i from 0 to 2 and set 1 for 3
                    // to 5, while job 1 does the opposite, which puts different keywords on the
                    // pass at the same time.
                    context.keywords = sets[(job + i / 3) % 2];
                    const Shading::SubProgram* chosen[Shading::kProgramKindCount] = {};
                    pass->ApplyPass(0, &local, context, nullptr, nullptr, chosen);
                    // Failures are only counted here and checked once after the loop, and the null
                    // test comes first so that a missing variant is counted instead of
                    // dereferenced.
                    if (chosen[Shading::kProgramVertex] == nullptr ||
                        !(chosen[Shading::kProgramVertex]->GetKeywords() == context.keywords))
                        wrong.fetch_add(1);
                }
            });
    // All threads have to end before the counter is read and before the locals they refer to are
    // destroyed.
    for (std::thread& job : jobs)
        job.join();
    EXPECT_EQ(wrong.load(), 0);
}
