// What scripts reach of a light through RovedEngine.Light.
#include "External/ManagedRuntime/Declare.h"
#include "Managed/Engine/Lighting/Light.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Tests/Runtime/Lighting/LightingTestSupport.h"
#include "Tests/Support/ManagedTestSupport.h"
#include "Tests/Support/ScriptingTestSupport.h"

namespace
{
class LightBindingsTest : public LightingTest
{
protected:
    void SetUp() override
    {
        StartScriptingRuntimeForTests();
        // The runtime has to be started before its class is looked up, and the class tied to the
        // light's ClassID before a wrapper is requested for a light.
        SetScriptingClassForClassID(ClassID::Light, ri2var::ClassOf<RovedEngine::Light>());
        LightingTest::SetUp();
    }
};
} // namespace

TEST_F(LightBindingsTest, ScriptsReadAndSetTheAuthoredColour)
{
    // In linear space the shader colour differs from the authored one, which lets the test tell
    // the two apart.
    ScopedColorSpace linear(kLinearColorSpace);
    Light& light = MakeLight("Lamp");
    auto* managed = reinterpret_cast<RovedEngine::Light*>(GetOrCreateScriptingWrapper(&light));
    ASSERT_NE(nullptr, managed);
    managed->set_color(RovedEngine::Color{0.5f, 0.25f, 1.0f, 0.75f});
    EXPECT_EQ((ColorRGBAf{0.5f, 0.25f, 1.0f, 0.75f}), light.GetColor());
    const RovedEngine::Color read = managed->get_color();
    EXPECT_EQ(0.5f, read.r) << "as authored, not linearised";
    EXPECT_EQ(0.75f, read.a);
    // sRGB 0.5 in linear is ((0.5 + 0.055) / 1.055)^2.4, about 0.214041. Only the shader's copy is
    // converted; the getter still returns 0.5.
    EXPECT_NEAR(0.214041f, light.GetLightData().m_ShaderParams.color.r, 1e-5f);

    // A null or destroyed light: the exception with an empty message.
    RovedEngine::Color color{};
    EXPECT_EQ("System.NullReferenceException: ",
              ManagedExceptionOf([&] { RovedEngine::LightCalls::INTERNAL_get_color(nullptr, &color); }));
}
