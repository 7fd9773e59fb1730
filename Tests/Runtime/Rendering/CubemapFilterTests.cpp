// What the cubemap filter does to each face it draws: the clear a device asks for
// before drawing into a render target, and the projection set again only where it
// moves by half a texel.
#include "Runtime/Graphics/GraphicsCaps.h"
#include "Runtime/Rendering/CubemapFilter.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Textures/TextureFormat.h"
#include "Tests/Runtime/ShaderAssets/ShaderAssetTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace
{
const char kCubeBlendShader[] = R"shader(Shader "Hidden/CubeBlend" {
SubShader { Pass { Program "vp" { SubProgram "gles3 " { "v" } } Program "fp" { SubProgram "gles3 " { "f" } } } }
}
)shader";

// Counts the projections the filter sets.
class ProjectionCountingDevice : public ShaderTestDevice
{
public:
    void SetProjectionMatrix(const Matrix4x4f& matrix) override
    {
        ++projections;
        ShaderTestDevice::SetProjectionMatrix(matrix);
    }
    int32_t projections = 0;
};

class CubemapFilterTest : public ShaderAssetTest
{
protected:
    void SetUp() override
    {
        ShaderAssetTest::SetUp();
        m_Mapper = Track(static_cast<ScriptMapper*>(
            Object::CreateByClassID(ClassID::ScriptMapper, 0, kMemBaseObject, kCreateObjectDefault)));
        SetManagerBySlot(kScriptMapperSlot, m_Mapper);
        m_Mapper->GetShaders().Add(NewShader(kCubeBlendShader), "Hidden/CubeBlend");
        m_Saved = GetGraphicsCapabilities();
        GetGraphicsCapabilities().supportsRenderTextureFormat[kRTFormatARGB32] = true;
    }
    void TearDown() override
    {
        GetGraphicsCapabilities() = m_Saved;
        if (Material* material = cubemap_filter::BlendMaterial())
            DeleteObject(material);
        SetManagerBySlot(kScriptMapperSlot, nullptr);
        ShaderAssetTest::TearDown();
    }
    RenderTexture& MakeCubeTarget(int32_t size)
    {
        auto* texture = Track(static_cast<RenderTexture*>(
            Object::CreateByClassID(ClassID::RenderTexture, 0, kMemBaseObject, kCreateObjectDefault)));
        texture->SetWidth(size);
        texture->SetHeight(size);
        texture->SetDimension(kTexDimCube);
        texture->SetDepthFormat(0);
        texture->AwakeAfterLoad(kAwakeFromCode);
        EXPECT_TRUE(texture->Create());
        return *texture;
    }

    // Made after the fixture's device, so the one installed while the test runs.
    ProjectionCountingDevice device;
    ScriptMapper* m_Mapper = nullptr;
    GraphicsCaps m_Saved;
};

int32_t CountCalls(const std::vector<std::string>& calls, const std::string& prefix)
{
    return int32_t(std::count_if(calls.begin(), calls.end(),
                                 [&](const std::string& call) { return call.rfind(prefix, 0) == 0; }));
}
} // namespace

// Either of the device's two clear-before-drawing flags clears each face to red
// before it is drawn; the projection set for the blend is set again per face only
// on a device that moves it by half a texel.
TEST_F(CubemapFilterTest, EachFaceIsClearedWhenTheDeviceAsksAndReprojectedOnlyForTheHalfTexel)
{
    RenderTexture& target = MakeCubeTarget(4);
    const struct
    {
        const char* what;
        bool clears, workaround, halfTexel;
        int32_t faceClears, projections;
    } cases[] = {
        {"neither flag", false, false, false, 0, 1},
        {"the driver's wish", true, false, false, 6, 1},
        {"the workaround", false, true, false, 6, 1},
        {"half-texel offset", false, false, true, 0, 7},
    };
    for (const auto& c : cases)
    {
        GraphicsCaps& caps = GetGraphicsCapabilities();
        caps.clearsRenderTargetsBeforeDrawing = c.clears;
        caps.clearsRenderTargetsBeforeDrawingWorkaround = c.workaround;
        caps.needsHalfTexelOffset = c.halfTexel;
        device.calls.clear();
        device.projections = 0;
        ASSERT_EQ(BlendCubemaps(nullptr, nullptr, target, 0.5f), 1) << c.what;
        EXPECT_EQ(CountCalls(device.calls, "Clear(7, 1, 0, 0, 0, 1, 0)"), c.faceClears) << c.what;
        EXPECT_EQ(CountCalls(device.calls, "Clear"), c.faceClears) << c.what;
        // The matrix scope puts the caller's projection back at the end.
        EXPECT_EQ(device.projections, c.projections + 1) << c.what;
    }
}
