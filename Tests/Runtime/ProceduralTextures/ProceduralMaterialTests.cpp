/*
 * Exercises procedural materials directly: defaults, input rules, cache flags, links, animation,
 * freezing and cloning. Most tests take their material from Bricks, which loads nothing by itself,
 * and then change an input or a flag. The effects are read back from the material's flags, input
 * values and texture list, so no test here compares generated pixels.
 */
#include "Tests/Runtime/ProceduralTextures/ProceduralTestSupport.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/ManagedTestSupport.h"

#include <cmath>

namespace
{
// The wide default bounds go with inputs that are not clamped; callers that want limits pass
// kSubstanceInputClamp together with their own bounds.
SubstanceInput MakeInput(const char* name, int32_t internalType, uint32_t flags = 0, float minimum = -1e9f,
                         float maximum = 1e9f)
{
    SubstanceInput input;
    input.name = name;
    input.internalType = internalType;
    input.flags = flags;
    input.minimum = minimum;
    input.maximum = maximum;
    return input;
}

class ProceduralMaterialTest : public ProceduralTest
{
protected:
    ProceduralMaterial& Bricks(uint32_t flags = 0)
    {
        ProceduralMaterialSetup setup;
        setup.graph = "Bricks";
        setup.loadingMode = kSubstanceLoadNothing;
        setup.flags = flags;
        return *MakeMaterial(setup);
    }
};
} // namespace

TEST_F(ProceduralMaterialTest, FreshMaterialHasTheDefaults)
{
    ProceduralMaterial* material = ProceduralMaterial::Create(0, kMemBaseObject);
    ASSERT_NE(material, nullptr);
    EXPECT_EQ(material->GetWidthLog2(), 9);
    EXPECT_EQ(material->GetHeightLog2(), 9);
    EXPECT_TRUE(material->GetGenerateMipmaps());
    EXPECT_EQ(material->GetLoadingMode(), kSubstanceLoadGenerate);
    EXPECT_EQ(material->GetAnimationUpdateRate(), 42);
    // Without textures nothing can be generated.
    EXPECT_TRUE(material->GetFlags() & kSubstanceFailed);
    DeleteObject(material);
}

TEST_F(ProceduralMaterialTest, InputValuesFollowTheirTypeRules)
{
    ProceduralMaterial& material = Bricks();
    SubstanceInput enumeration = MakeInput("Style", 4);
    enumeration.type = kSubstanceInputTypeEnum;
    enumeration.enumValues = {{5, "five"}, {7, "seven"}};
    // The "Count" inputs come out whole. The unclamped results match adding 0.5 and dropping the
    // fraction: 2.5 becomes 3, while -2.7 becomes -2.2 and then -2, not the nearest whole number
    // -3. With limits 0 to 2, 2.6 ends at 2. The "Amount" inputs keep their fraction and are only
    // limited.
    struct Case
    {
        SubstanceInput input;
        float given;
        float expected;
    } cases[] = {
        {enumeration, 7.9f, 7.9f},  // an item (its integer part matches): kept as given
        {enumeration, 6.0f, 5.0f},  // off the items: the first item
        {MakeInput("Count", 4, kSubstanceInputClamp, 0, 2), 2.6f, 2.0f},
        {MakeInput("Count", 4, kSubstanceInputClamp, 0, 2), -0.4f, 0.0f},
        {MakeInput("Count", 4), 2.5f, 3.0f},
        {MakeInput("Count", 4), -2.7f, -2.0f},
        {MakeInput("Count", 4), std::nanf(""), 0.0f}, // a value from a damaged file
        {MakeInput("Amount", 0, kSubstanceInputClamp, 0.25f, 0.5f), 0.9f, 0.5f},
        {MakeInput("Amount", 0), 0.9f, 0.9f},
    };
    for (Case& c : cases)
    {
        SubstanceValue value;
        value.scalar[0] = c.given;
        material.SetInputValue(c.input, value);
        EXPECT_FLOAT_EQ(c.input.value.scalar[0], c.expected) << c.input.name << " " << c.given;
        // Every input starts at 0: only a different value marks it changed.
        EXPECT_EQ((c.input.flags & kSubstanceInputChanged) != 0, c.expected != 0.0f) << c.input.name << " " << c.given;
    }
    // The same value again changes nothing.
    SubstanceInput same = MakeInput("Amount", 0);
    // The stored value is set by hand, so that the call below brings nothing new.
    same.value.scalar[0] = 0.5f;
    SubstanceValue value;
    value.scalar[0] = 0.5f;
    material.SetInputValue(same, value);
    EXPECT_FALSE(same.flags & kSubstanceInputChanged);
}

TEST_F(ProceduralMaterialTest, ChangesInCachingModesMarkTheCacheStale)
{
    ProceduralMaterial& material = Bricks();
    // Bricks starts in a mode without the cache, so the mode is switched before the input changes.
    material.SetLoadingMode(kSubstanceLoadCached);
    SubstanceInput* tint = material.FindInput("Tint");
    ASSERT_NE(tint, nullptr);
    const float red[4] = {1, 0, 0, 1};
    material.SetInputByName("Tint", red);
    EXPECT_TRUE(material.GetFlags() & kSubstanceInputChangedSinceCache);
    EXPECT_TRUE(material.GetFlags() & kSubstanceRegenerateAll);
    // One changed input marks every input to be pushed again, not just Tint.
    for (const SubstanceInput& input : material.GetState().inputs)
        EXPECT_TRUE(input.flags & kSubstanceInputPushAgain) << input.name;
}

TEST_F(ProceduralMaterialTest, ChangingAFixedOutputSizeDropsTheLink)
{
    ProceduralMaterial& material = Bricks(kSubstanceFixedSizeAndSeed);
    auto* linked = NewWithLabel<SubstanceLinkedData>(kMemSubstance);
    // The test holds a reference just across the hand-over; after the release it must not touch
    // linked again.
    linked->AddReference();
    material.GetState().SetLinkedData(linked);
    linked->ReleaseReference();
    const float size[4] = {6, 6, 0, 0};
    material.SetInputByName("$outputsize", size);
    // The flag and the link go together: a link made for a fixed size cannot take a new one.
    EXPECT_FALSE(material.GetFlags() & kSubstanceFixedSizeAndSeed);
    EXPECT_EQ(material.GetState().linkedData, nullptr);
    // The package is attached again, so that the next link sees the size as an input.
    EXPECT_EQ(material.GetState().packageData, m_Package);
    EXPECT_FLOAT_EQ(material.FindInput("$outputsize")->value.scalar[0], 6.0f);
}

TEST_F(ProceduralMaterialTest, AnimationSetsTimeAtTheUpdateRate)
{
    ProceduralMaterial& material = Bricks();
    SubstanceInput& time = *material.FindInput("$time");
    struct Step
    {
        float time;
        float expected;
    };
    // 42 ms: at most once per 0.042 s forward, always backwards.
    const Step steps[] = {{0.03f, 0}, {0.05f, 0.05f}, {0.09f, 0.05f}, {0.093f, 0.093f}, {0.01f, 0.01f}};
    // From 0, a time of 0.03 is too early and 0.05 is taken. From 0.05, 0.09 is 0.04 s on and is
    // held back, while 0.093 is 0.043 s on and is taken. The step back to 0.01 is taken at once.
    for (const Step& step : steps)
    {
        material.UpdateAnimation(step.time);
        EXPECT_FLOAT_EQ(time.value.scalar[0], step.expected) << step.time;
    }
    // A rate of 0 stops the animation: the jump to 5 s leaves the 0.01 from the last step.
    material.SetAnimationUpdateRate(0);
    material.UpdateAnimation(5.0f);
    EXPECT_FLOAT_EQ(time.value.scalar[0], 0.01f);
}

TEST_F(ProceduralMaterialTest, FrozenMaterialRefusesQueueRequests)
{
    ProceduralMaterial& material = Bricks(kSubstanceFrozen);
    // The method name passed in and the material's name both end up in the exception text.
    EXPECT_EQ(ManagedExceptionOf([&] { material.CheckNotFrozen("QueueSubstance"); }),
              "System.InvalidOperationException: ProceduralMaterial Bricks has been frozen with "
              "FreezeAndReleaseSourceData() and QueueSubstance() cannot be used anymore.");
    SubstanceSystem& system = StartSystem(false);
    EXPECT_FALSE(ManagedExceptionOf([&] { system.QueueSubstance(material, false); }).empty());
    // With the flag gone the same check goes through, so the flag alone causes the refusal.
    material.Flags() &= ~uint32_t(kSubstanceFrozen);
    EXPECT_EQ(ManagedExceptionOf([&] { material.CheckNotFrozen("QueueSubstance"); }), "no exception");
}

TEST_F(ProceduralMaterialTest, CloneGetsItsOwnTexturesOnRebuild)
{
    ProceduralMaterial& source = Bricks();
    ProceduralMaterial* clone = ProceduralMaterial::Clone(source);
    ASSERT_NE(clone, nullptr);
    m_Materials.push_back(clone);
    EXPECT_TRUE(clone->GetFlags() & kSubstanceCloneNeedsTextures);
    EXPECT_TRUE(clone->GetFlags() & kSubstancePackageKeepsBlob);
    // Until the rebuild the clone lists the very textures of the source, so a change to one would
    // show in both.
    EXPECT_EQ(clone->GetTextures(), source.GetTextures());
    EXPECT_STREQ(TextureOf(source, 0)->GetName(), "Diffuse (Clone)");
    clone->RebuildTextures();
    EXPECT_FALSE(clone->GetFlags() & kSubstanceCloneNeedsTextures);
    // Fatal, because the loop uses one index for both lists.
    ASSERT_EQ(clone->GetTextures().size(), source.GetTextures().size());
    for (size_t i = 0; i < clone->GetTextures().size(); ++i)
    {
        EXPECT_NE(clone->GetTextures()[i], source.GetTextures()[i]);
        ProceduralTexture* texture = TextureOf(*clone, i);
        ASSERT_NE(texture, nullptr);
        EXPECT_EQ(texture->GetOwner(), clone);
        // The same package UID at the same index shows that the order is kept: texture i of the
        // clone stands for the same output as texture i of the source.
        EXPECT_EQ(texture->GetOutputInfo().PackageUID(), TextureOf(source, i)->GetOutputInfo().PackageUID());
    }
}
