// The internal materials of built-in rendering features, and the material data
// render nodes take.
#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/ShaderAssets/RenderingMaterials.h"
#include "Tests/Runtime/ShaderAssets/ShaderAssetTestSupport.h"
#include "Tests/Support/LogCapture.h"

#include <gtest/gtest.h>

namespace
{
const char kOnePassShader[] = R"shader(Shader "Test/OnePass" {
SubShader { Pass { Program "vp" { SubProgram "gles3 " { "v" } } Program "fp" { SubProgram "gles3 " { "f" } } } }
}
)shader";

const char kTwoPassShader[] = R"shader(Shader "Test/TwoPass" {
SubShader {
  Pass { Program "vp" { SubProgram "gles3 " { "v" } } Program "fp" { SubProgram "gles3 " { "f" } } }
  Pass { Program "vp" { SubProgram "gles3 " { "v" } } Program "fp" { SubProgram "gles3 " { "f" } } }
}
}
)shader";

using RenderingMaterialsTest = ShaderAssetTest;
} // namespace

TEST_F(RenderingMaterialsTest, FeatureMaterialsNeedAShaderWithEnoughPasses)
{
    // The slot carries the material's instance ID between calls, and 0 means none has been made
    // yet.
    BuiltinShaderSettings deferred;
    int32_t slot = 0;
    EXPECT_EQ(nullptr, CreateMaterialIfNeeded(deferred, slot, 2, 61)) << "no shader: the feature is skipped";
    EXPECT_EQ(0, slot);

    // One pass against a minimum of two: the call returns null and logs the reason, and the slot
    // stays 0, so a later call with a suitable shader can still create the material.
    Shader* onePass = NewShader(kOnePassShader);
    deferred.m_Shader.instanceID = onePass->GetInstanceID();
    LogCapture log;
    EXPECT_EQ(nullptr, CreateMaterialIfNeeded(deferred, slot, 2, 61));
    EXPECT_EQ(1u, log.CountContaining("This custom render path shader needs to have at least 2 passes."));
    EXPECT_EQ(0, slot);

    Shader* twoPass = NewShader(kTwoPassShader);
    deferred.m_Shader.instanceID = twoPass->GetInstanceID();
    Material* material = CreateMaterialIfNeeded(deferred, slot, 2, 61);
    ASSERT_NE(nullptr, material);
    // The slot holds just an ID, so the material is handed to the fixture, which deletes it in
    // TearDown.
    Track(material);
    EXPECT_EQ(material->GetInstanceID(), slot);
    EXPECT_EQ(twoPass, material->GetShader());
    // The second call finds the material through the ID in the slot and returns the same object.
    EXPECT_EQ(material, CreateMaterialIfNeeded(deferred, slot, 2, 61)) << "made once";

    // Another shader switches the material over.
    BuiltinShaderSettings halo;
    // The minimum drops to 1 here, so the one-pass shader refused above is now accepted. The slot
    // is unchanged, which is why the same material comes back with its shader replaced.
    halo.m_Shader.instanceID = onePass->GetInstanceID();
    EXPECT_EQ(material, CreateMaterialIfNeeded(halo, slot, 1, 61));
    EXPECT_EQ(onePass, material->GetShader());
}
