// What animation curves bind on a renderer: material references by slot, its
// materials' shader properties written into the renderer's own sheet (the shared
// material untouched), and the receive-shadows switch.
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/Camera/RegisterCameraClasses.h"
#include "Runtime/Camera/Renderer.h"
#include "Runtime/Core/Callbacks/EngineModules.h"
#include "Runtime/Rendering/RendererAnimationBindings.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Tests/Runtime/Camera/RenderingTestSupport.h"
#include "Tests/Runtime/ShaderAssets/ShaderAssetTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// The defaults 0.5 for red and 0.75 for gloss are the values the tests expect to read before a
// curve has written anything. There is no _EmissionColor property, which matters to the emission
// test.
const char kColouredShader[] = R"shader(Shader "Test/Coloured" {
Properties { _Color ("Colour", Color) = (0.5, 0.25, 1, 1) _Glossiness ("Gloss", Float) = 0.75 }
SubShader { Pass { Program "vp" { SubProgram "gles3 " { "v" } } Program "fp" { SubProgram "gles3 " { "f" } } } }
}
)shader";

// Supplies a renderer with three material slots of which only slot 1 is given a material, so
// looking up a shader property has to get past slot 0 to find it.
class RendererBindingTest : public ShaderAssetTest
{
protected:
    void SetUp() override
    {
        ShaderAssetTest::SetUp();
        // SetUp runs for every test but the class registry is global, so the test renderer is
        // registered only the first time.
        if (Object::GetRTTIByClassID(TestRenderer::kClassID) == nullptr)
        {
            // The camera classes may already have been registered by other tests; the Camera class
            // is looked up as the sign of that. They go in before the test renderer.
            if (Object::GetRTTIByClassID(ClassID::Camera) == nullptr)
                RegisterRuntimeCameraClasses();
            RegisterClassCallback(TestRenderer::kClassID, &TestRenderer::RegisterClass, nullptr, nullptr, nullptr);
            // RegisterClassCallback only queues the class; it has to be run here before
            // CreateByClassID can make an instance.
            RunClassRegistrations();
        }
        m_Renderer = Track(static_cast<TestRenderer*>(
            Object::CreateByClassID(TestRenderer::kClassID, 0, kMemBaseObject, kCreateObjectDefault)));
        m_Renderer->SetMaterialCount(3);
        m_Material = Track(Material::CreateMaterial(NewShader(kColouredShader), 0));
        m_Renderer->SetMaterial(1, m_Material->GetInstanceID());
    }

    // Generates and binds the attribute as the animation module would.
    bool Bind(const IAnimationBinding& binding, const char* attribute, bool objectReference, CurveTarget& target,
              int32_t* type = nullptr)
    {
        // Binding takes two steps: the path is turned into a key, then the key is resolved against
        // the renderer. The result is false only when the path is refused, so what the key
        // resolved to has to be read from type.
        CurveBindingKey key;
        key.isObjectReference = objectReference ? 1 : 0;
        if (!binding.GenerateBinding(attribute, objectReference, key))
            return false;
        // Set before the second step, so the target already names its renderer when the binding
        // receives it.
        target.targetObject = m_Renderer;
        const int32_t bound = binding.GetBindingType(*m_Renderer, key, target);
        if (type != nullptr)
            *type = bound;
        return true;
    }

    TestRenderer* m_Renderer = nullptr;
    Material* m_Material = nullptr;
};
} // namespace

TEST_F(RendererBindingTest, MaterialSlotsBindForObjectReferenceCurvesOnly)
{
    RendererAnimationBinding binding;
    CurveTarget target;
    int32_t type = 0;
    ASSERT_TRUE(Bind(binding, "m_Materials.Array.data[2]", true, target, &type));
    EXPECT_EQ(type, kAnimationBindingMaterial);
    binding.SetObjectReference(target, m_Material->GetInstanceID());
    // Slot 2 had not been given a material, so the one found there can only come from the curve.
    EXPECT_EQ(m_Renderer->GetMaterial(2), m_Material->GetInstanceID());
    EXPECT_EQ(binding.GetObjectReference(target), m_Material->GetInstanceID());

    CurveTarget outside;
    // Slot 7 is a well-formed path and binds, though the renderer has only three slots. The range
    // is checked later: the write is dropped and the read gives 0.
    ASSERT_TRUE(Bind(binding, "m_Materials.Array.data[7]", true, outside));
    binding.SetObjectReference(outside, m_Material->GetInstanceID());
    EXPECT_EQ(binding.GetObjectReference(outside), 0) << "beyond the material count";

    CurveTarget refused;
    // Refused in turn are two negative indices, one that is not a number, a path without brackets
    // and a wrong array name.
    for (const char* path : {"m_Materials.Array.data[-1]", "m_Materials.Array.data[-5]", "m_Materials.Array.data[x]",
                             "m_Materials.Array.data2", "m_Mat.Array.data[2]"})
        EXPECT_FALSE(Bind(binding, path, true, refused)) << path;
    // The same path was accepted above for an object-reference curve, so only the kind of curve
    // makes the difference.
    EXPECT_FALSE(Bind(binding, "m_Materials.Array.data[2]", false, refused)) << "a float curve";
}

TEST_F(RendererBindingTest, PropertyPathsAndTheirComponents)
{
    RendererMaterialAnimationBinding binding;
    struct Case
    {
        const char* path;
        bool binds;
        uint32_t extraBits;
    };
    // The component number sits from bit 28 up: a is 3 and y is 1. Colour letters also set the
    // colour flag, vector letters do not, and a path without a component sets the float flag. An
    // unknown letter, two letters, an empty property name and a wrong prefix are refused.
    const Case cases[] = {
        {"material._Color.a", true, 3u << 28 | kMaterialAttributeColor},
        {"material._Color.y", true, 1u << 28},
        {"material._Glossiness", true, kMaterialAttributeFloat},
        {"material._Color.q", false, 0},
        {"material._Color.rg", false, 0},
        {"material.", false, 0},
        {"mat._Color.r", false, 0},
    };
    for (const Case& c : cases)
    {
        CurveBindingKey key;
        EXPECT_EQ(binding.GenerateBinding(c.path, false, key), c.binds) << c.path;
        if (c.binds)
        {
            // Masking out the property bits leaves the component number and the kind flags, so the
            // test does not depend on the bits that identify the property.
            EXPECT_EQ(key.attributeID & ~uint32_t(kMaterialAttributePropertyMask), c.extraBits) << c.path;
        }
    }
    CurveBindingKey key;
    // The path itself is valid, as the binding takes colour components for float curves; the
    // object-reference flag alone gets it refused.
    EXPECT_FALSE(binding.GenerateBinding("material._Color.r", true, key)) << "an object-reference curve";
}

TEST_F(RendererBindingTest, AnimatingAColourWritesTheRenderersOwnPropertiesAndLeavesTheMaterial)
{
    RendererMaterialAnimationBinding binding;
    CurveTarget red, gloss;
    int32_t type = 0;
    ASSERT_TRUE(Bind(binding, "material._Color.r", false, red, &type));
    EXPECT_EQ(type, kAnimationBindingFloat);
    ASSERT_TRUE(Bind(binding, "material._Glossiness", false, gloss));
    EXPECT_FLOAT_EQ(binding.GetFloatValue(red), 0.5f) << "read through the material while the renderer has none";
    EXPECT_FLOAT_EQ(binding.GetFloatValue(gloss), 0.75f);
    // The two reads above must not create a sheet as a side effect.
    EXPECT_EQ(m_Renderer->GetCustomProperties(), nullptr);

    binding.SetFloatValue(red, 0.125f);
    binding.SetFloatValue(gloss, 0.25f);
    ASSERT_NE(m_Renderer->GetCustomProperties(), nullptr) << "made by the first write";
    // Red is read after gloss was written, so the second write must have kept the first one's
    // value in the shared sheet.
    EXPECT_FLOAT_EQ(binding.GetFloatValue(red), 0.125f);
    EXPECT_FLOAT_EQ(binding.GetFloatValue(gloss), 0.25f);
    const FastPropertyName color = FastPropertyName::GetID("_Color");
    // Other renderers may use the same material, so an animated value written into it would change
    // them too.
    EXPECT_FLOAT_EQ(m_Material->GetColor(color).r, 0.5f) << "the shared material is left alone";
    EXPECT_FLOAT_EQ(m_Material->GetFloat(FastPropertyName::GetID("_Glossiness")), 0.75f);
}

namespace
{
// Stands in for the realtime GI system: counts the colours it is handed.
struct RecordingGI : IEnlighten
{
    bool UpdateMaterials(Object* renderer, const float color[4]) override
    {
        // The four floats are copied, because the pointer is only known to be good during the
        // call.
        updates.push_back({renderer, {color[0], color[1], color[2], color[3]}});
        return true;
    }
    struct Update
    {
        Object* renderer;
        std::vector<float> color;
    };
    std::vector<Update> updates;
};
} // namespace

// The blue component arrives last of a colour's r, g, b: only then does a renderer
// in a realtime GI system hand its emission colour on, and only such a renderer.
TEST_F(RendererBindingTest, AnAnimatedEmissionColourReachesTheRealtimeGIOnItsBlueComponent)
{
    RecordingGI gi;
    IEnlighten* saved = GetIEnlighten();
    // gi is a local object, so the global pointer must not keep its address after the test; the
    // saved one goes back in on the last line.
    SetIEnlighten(&gi);
    RendererMaterialAnimationBinding binding;
    CurveTarget components[3], blueOfColor;
    const char* paths[3] = {"material._EmissionColor.r", "material._EmissionColor.g", "material._EmissionColor.b"};
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(Bind(binding, paths[i], false, components[i]));
    // Also a blue component, but of another property, to show that the component alone does not
    // trigger the hand-over.
    ASSERT_TRUE(Bind(binding, "material._Color.b", false, blueOfColor));
    struct Case
    {
        uint16_t dynamicLightmapIndex;
        size_t updates;
    };
    // 0xFFFD and 0 both count as being in the realtime GI system, 0xFFFE does not.
    for (const Case& test : {Case{0xFFFD, 1}, Case{0xFFFE, 0}, Case{0, 1}})
    {
        SCOPED_TRACE(test.dynamicLightmapIndex);
        // Only the log is reset. The renderer keeps its colours from the case before and the same
        // values are written again, so the last case also shows that the hand-over does not wait
        // for a value to change.
        gi.updates.clear();
        m_Renderer->SetDynamicLightmapIndex(test.dynamicLightmapIndex);
        binding.SetFloatValue(components[0], 0.25f);
        binding.SetFloatValue(components[1], 0.5f);
        EXPECT_TRUE(gi.updates.empty()) << "red and green alone";
        binding.SetFloatValue(components[2], 0.75f);
        binding.SetFloatValue(blueOfColor, 1.0f); // another property's blue: nothing
        // An assertion that ends the test, because the checks below index the first update.
        ASSERT_EQ(gi.updates.size(), test.updates);
        if (test.updates == 1)
        {
            EXPECT_EQ(gi.updates[0].renderer, m_Renderer);
            // Alpha is 0 because no curve writes it and the shader declares no _EmissionColor to
            // take a default from.
            EXPECT_EQ(gi.updates[0].color, (std::vector<float>{0.25f, 0.5f, 0.75f, 0.0f}));
        }
    }
    SetIEnlighten(saved);
}

// An animation module that only records what is registered with it.
class RecordingAnimation : public IAnimation
{
public:
    bool BindSkeletonBones(Object&, const int32_t*, int32_t, uint16_t*) override { return false; }
    void RegisterAnimationBinding(int32_t classID, int32_t registryIndex, IAnimationBinding* binding) override
    {
        // Only the pointer is kept, so the binding must still exist when the test uses it after
        // the registration.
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

// The renderer class registers its material bindings, then the receive-shadows
// switch, whose curve writes the renderer's flag past a small dead band.
TEST_F(RendererBindingTest, TheRendererRegistersItsBindingsInOrderAndCurvesDriveReceiveShadows)
{
    RecordingAnimation module;
    IAnimation* saved = GetIAnimation();
    // The bindings are installed and the recording module is set before the renderer class
    // initialises, since that is when the registrations are made.
    InstallRendererAnimationBindings();
    SetIAnimation(&module);
    InitializeRendererClass();
    // Restored straight away, before the first assertion that could end the test early and leave
    // the global pointing at a local object.
    SetIAnimation(saved);
    std::vector<int32_t> indices;
    for (const RecordingAnimation::Registration& registration : module.registered)
    {
        EXPECT_EQ(registration.classID, ClassID::Renderer);
        indices.push_back(registration.index);
    }
    // Ends the test on a mismatch, since the next step takes the receive-shadows binding by its
    // position, the third.
    ASSERT_EQ(indices, (std::vector<int32_t>{21, 22, 26}));

    const IAnimationBinding& shadows = *module.registered[2].binding;
    CurveTarget target;
    int32_t type = 0;
    EXPECT_FALSE(Bind(shadows, "m_ReceiveShadows", true, target)) << "never as an object reference";
    // Names are compared with case, so a small r is refused.
    EXPECT_FALSE(Bind(shadows, "m_receiveShadows", false, target));
    ASSERT_TRUE(Bind(shadows, "m_ReceiveShadows", false, target, &type));
    EXPECT_EQ(type, kAnimationBindingBool);
    const struct
    {
        float value;
        // 0.0005 falls inside the dead band and counts as off, while -1 counts as on, so the
        // magnitude decides and not the sign. The results alternate, so from the second write on
        // each one has to flip the flag.
        bool receives;
    } writes[] = {{0.5f, true}, {0.0005f, false}, {-1.0f, true}, {0.0f, false}};
    for (const auto& write : writes)
    {
        shadows.SetFloatValue(target, write.value);
        EXPECT_EQ(write.receives, (m_Renderer->GetFlags() & kRendererReceiveShadows) != 0) << write.value;
        // The value read back comes from the flag and not from the curve: after writing 0.5 it is
        // 1.
        EXPECT_EQ(write.receives ? 1.0f : 0.0f, shadows.GetFloatValue(target));
    }
}

