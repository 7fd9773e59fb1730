// The deferred loops' depth pass for the objects they hand to the forward loop:
// the depth bias a device may ask it to draw with.
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderNode.h"
#include "Runtime/Camera/SceneCulling.h"
#include "Runtime/Graphics/GraphicsCaps.h"
#include "Runtime/Rendering/DeferredShading.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Tests/Runtime/ShaderAssets/ShaderAssetTestSupport.h"

#include <gtest/gtest.h>

#include <deque>
#include <vector>

namespace
{
const char kCasterShader[] =
    "Shader \"Test/Caster\" { SubShader { Tags { \"RenderType\"=\"Opaque\" } Pass { Tags { "
    "\"LightMode\"=\"ShadowCaster\" } Program \"vp\" { SubProgram \"gles3 \" { \"v\" } } Program \"fp\" { "
    "SubProgram \"gles3 \" { \"f\" } } } } }";

// The depth biases set, in order.
class DepthBiasDevice : public ShaderTestDevice
{
public:
    void SetGlobalDepthBias(float bias, float slopeBias) override
    {
        biases.push_back(bias);
        slopes.push_back(slopeBias);
        ShaderTestDevice::SetGlobalDepthBias(bias, slopeBias);
    }
    std::vector<float> biases, slopes;
};

// The bias each object drew with.
std::vector<float> gBiasAtDraw;

void RecordBiasAtDraw(RenderNodeQueue&, int32_t, void*, int32_t)
{
    gBiasAtDraw.push_back(GetGfxDevice().GetDepthBias());
}

class ForwardObjectsDepthTest : public ShaderAssetTest
{
protected:
    void TearDown() override
    {
        GetGraphicsCapabilities() = m_SavedCaps;
        ShaderAssetTest::TearDown();
    }
    template <class T> T* New(int32_t classID)
    {
        auto* object = Track(static_cast<T*>(Object::CreateByClassID(classID, 0, kMemBaseObject, kCreateObjectDefault)));
        object->ResetToDefaults();
        return object;
    }

    // Made after the fixture's device, so the one installed while the test runs.
    DepthBiasDevice device;
    const GraphicsCaps m_SavedCaps = GetGraphicsCapabilities();
};
} // namespace

// The pass draws with a depth bias of 1 (no slope) only on a device that asks for
// it, and leaves the bias at 0 either way.
TEST_F(ForwardObjectsDepthTest, TheObjectsDrawWithABiasOfOneOnlyWhenTheDeviceAsks)
{
    Material* material = Track(Material::CreateMaterial(NewShader(kCasterShader), 0));
    auto* scene = NewWithLabel<SharedRendererScene>(kMemTempJobAlloc);
    RenderNodeQueue& queue = scene->queue;
    queue.ResizeZeroed(1);
    queue.SetCounts(1, 0);
    RenderNodeMaterial slot;
    slot.sharedMaterialData = material->AcquireSharedMaterialData();
    slot.customRenderQueue = -1;
    RenderNode& node = queue.GetNode(0);
    node.materialCount = 1;
    node.materials = &slot;
    node.renderCallback = &RecordBiasAtDraw;
    node.flags = kRendererReceiveShadows;
    dynamic_array<RenderObjectEntry> forward(kMemTempAlloc);
    RenderObjectEntry& entry = forward.emplace_back();
    entry.nodeIndex = 0;
    entry.shader = material->GetShader();
    entry.subshaderIndex = -1;

    Camera* camera = New<Camera>(ClassID::Camera);
    GetGraphicsCapabilities().supportsRenderTextureFormat[kRTFormatARGB32] = true;
    RenderTexture* target = New<RenderTexture>(ClassID::RenderTexture);
    target->SetWidth(16);
    target->SetHeight(16);
    target->AwakeAfterLoad(kAwakeFromCode);
    ASSERT_TRUE(target->Create());

    for (const bool biased : {false, true})
    {
        GetGraphicsCapabilities().forwardDepthPassNeedsDepthBias = biased;
        device.biases.clear();
        device.slopes.clear();
        gBiasAtDraw.clear();
        ShaderPassContext context;
        RenderForwardObjectsDepth(*camera, *scene, forward, target, target->GetDepthSurface(), context);
        EXPECT_EQ(gBiasAtDraw, std::vector<float>{biased ? 1.0f : 0.0f}) << biased;
        EXPECT_EQ(device.biases, biased ? (std::vector<float>{1.0f, 0.0f}) : std::vector<float>{0.0f}) << biased;
        EXPECT_EQ(device.slopes, std::vector<float>(device.biases.size(), 0.0f)) << biased;
        EXPECT_EQ(device.GetDepthBias(), 0.0f) << biased;
    }
    RenderTexture::SetActive(nullptr);
    queue.Clear();
    scene->Release(kMemTempJobAlloc);
}
