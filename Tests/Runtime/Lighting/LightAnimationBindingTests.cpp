/*
 * Runs the light's animation binding against a module that records what is registered with it. The
 * fixture installs that module and lets the light register its binding. Bind then turns a property
 * path into a key and the key into a target, through which the tests read and write floats. The
 * installed module is global state, so cleanup, swap and initialisation have to happen in that
 * order at both ends of a test.
 */
#include "Runtime/Core/Callbacks/EngineModules.h"
#include "Runtime/Lighting/LightAnimationBinding.h"
#include "Tests/Runtime/Lighting/LightingTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
// An animation module that only records the bindings registered with it.
class RecordingAnimation : public IAnimation
{
public:
    bool BindSkeletonBones(Object&, const int32_t*, int32_t, uint16_t*) override { return false; }
    void RegisterAnimationBinding(int32_t classID, int32_t registryIndex, IAnimationBinding* binding) override
    {
        // The binding is kept by pointer and not owned. Registering again adds another entry, so
        // the newest one is at the back.
        registered.push_back({classID, registryIndex, binding});
    }
    void* GetJobFence(Object&) override { return nullptr; }
    struct Registration
    {
        int32_t classID, index;
        IAnimationBinding* binding;
    };
    std::vector<Registration> registered;
};

class LightAnimationBindingTest : public LightingTest
{
protected:
    void SetUp() override
    {
        LightingTest::SetUp();
        m_Previous = GetIAnimation();
        // The existing binding goes first, so that InitializeAnimationBinding creates one anew and
        // registers it with the recording module.
        Light::CleanupAnimationBinding();
        SetIAnimation(&m_Animation);
        Light::InitializeAnimationBinding();
    }
    void TearDown() override
    {
        Light::CleanupAnimationBinding();
        // m_Animation is a member of the fixture, so the global pointer must leave it before the
        // fixture is destroyed.
        SetIAnimation(m_Previous);
        Light::InitializeAnimationBinding();
        LightingTest::TearDown();
    }
    // Binds the path on the light as the animation module does.
    CurveTarget Bind(Light& light, const char* path, int32_t* type = nullptr)
    {
        const IAnimationBinding& binding = *m_Animation.registered.back().binding;
        CurveBindingKey key;
        // EXPECT and not ASSERT, because gtest's fatal assertions need a function that returns
        // void.
        EXPECT_TRUE(binding.GenerateBinding(path, false, key)) << path;
        CurveTarget target;
        const int32_t bound = binding.GetBindingType(light, key, target);
        if (type != nullptr)
            *type = bound;
        // The caller supplies the object; GetBindingType has already resolved which property the
        // key means.
        target.targetObject = &light;
        return target;
    }

    RecordingAnimation m_Animation;
    IAnimation* m_Previous = nullptr;
};
} // namespace

TEST_F(LightAnimationBindingTest, RegisteredForTheLightClass)
{
    ASSERT_EQ(m_Animation.registered.size(), 1u);
    EXPECT_EQ(m_Animation.registered[0].classID, 108);
    EXPECT_EQ(m_Animation.registered[0].index, 25);
    const IAnimationBinding& binding = *m_Animation.registered[0].binding;
    CurveBindingKey key;
    // The colour as a whole cannot be bound, since a curve drives one float; a single channel such
    // as m_Color.g can.
    for (const char* path : {"m_Type", "m_Shadows.m_Resolution", "m_Color"})
        EXPECT_FALSE(binding.GenerateBinding(path, false, key)) << path;
    Light& light = MakeLight("Lamp");
    int32_t type = 0;
    Bind(light, "m_DrawHalo", &type);
    EXPECT_EQ(type, kAnimationBindingBool);
    Bind(light, "m_Range", &type);
    EXPECT_EQ(type, kAnimationBindingFloat);
    key.isObjectReference = 1;
    CurveTarget target;
    EXPECT_EQ(binding.GetBindingType(light, key, target), kAnimationBindingUnbound);

    // Without an animation module nothing is created.
    Light::CleanupAnimationBinding();
    SetIAnimation(nullptr);
    Light::InitializeAnimationBinding();
    EXPECT_EQ(GetLightPropertyBinding(), nullptr);
    // Puts the recording module and a binding back, so that TearDown starts from the state SetUp
    // left.
    SetIAnimation(&m_Animation);
    Light::InitializeAnimationBinding();
}

TEST_F(LightAnimationBindingTest, WritesGoThroughTheLightsSetters)
{
    Light& light = MakeLight("Lamp", kLightSpot);
    light.SetColor(ColorRGBAf{0.5f, 0.5f, 0.5f, 1.0f});
    const IAnimationBinding& binding = *m_Animation.registered.back().binding;
    const ColorRGBAf before = light.GetLightData().m_ShaderParams.color;

    // Writing one channel has to read the colour, replace green and set the whole again: the other
    // three channels keep their values while the derived shader colour follows.
    binding.SetFloatValue(Bind(light, "m_Color.g"), 0.25f);
    EXPECT_EQ(light.GetColor().r, 0.5f);
    EXPECT_EQ(light.GetColor().g, 0.25f);
    EXPECT_EQ(light.GetColor().b, 0.5f);
    EXPECT_EQ(light.GetColor().a, 1.0f);
    EXPECT_NE(light.GetLightData().m_ShaderParams.color.g, before.g) << "the shader colour was recomputed";
    EXPECT_EQ(light.GetLightData().m_ShaderParams.color.r, before.r);

    struct Case
    {
        const char* path;
        float written, read;
    };
    // The setters limit what is written: range -3 becomes 0, intensity 20 becomes 8 and spot angle
    // 200 becomes 179. A bool takes 0.2 as true and reads back 1, while the bias and the cookie
    // size return unchanged.
    const Case cases[] = {{"m_Range", -3.0f, 0.0f},       {"m_Intensity", 20.0f, 8.0f},
                          {"m_DrawHalo", 0.2f, 1.0f},     {"m_SpotAngle", 200.0f, 179.0f},
                          {"m_Shadows.m_Bias", 7.0f, 7.0f}, {"m_CookieSize", 3.0f, 3.0f}};
    for (const Case& c : cases)
    {
        const CurveTarget target = Bind(light, c.path);
        binding.SetFloatValue(target, c.written);
        EXPECT_EQ(binding.GetFloatValue(target), c.read) << c.path;
    }
    EXPECT_TRUE(light.GetLightData().m_DrawHalo);
    CurveTarget unknown;
    unknown.targetObject = &light;
    // An address that stands for no property of the light: reading gives 0 and writing is ignored.
    unknown.targetAddress = reinterpret_cast<void*>(uintptr_t(12345));
    EXPECT_EQ(binding.GetFloatValue(unknown), 0.0f);
    binding.SetFloatValue(unknown, 3.0f); // nothing happens
}
