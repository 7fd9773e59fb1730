// The rendering decisions that follow a device's capability flags: shadow-map
// filtering, caster bias, soft shadows, point-light shadow formats, the opaque
// distance sort of the forward and deferred loops and the G-buffer's colour reads.
#include "Runtime/Camera/SharedLightData.h"
#include "Runtime/Graphics/GraphicsCaps.h"
#include "Runtime/Rendering/DeferredShading.h"
#include "Runtime/Rendering/ForwardRenderLoop.h"
#include "Runtime/Rendering/Shadows/ShadowMapJob.h"
#include "Runtime/Rendering/Shadows/ShadowMapSize.h"
#include "Runtime/Rendering/Shadows/ShadowShaderParams.h"
#include "Runtime/Textures/RenderTexture.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
constexpr int32_t kHard = 1;
constexpr int32_t kSoft = 2;

// A shader-level-30 device that can draw point shadows into formats 0 and 14.
GraphicsCaps CapableDevice()
{
    GraphicsCaps caps;
    // The level matters for the soft-shadow rows: the last test below shows that the normal bias
    // is not widened at level 20.
    caps.shaderCapabilityLevel = 30;
    // Both formats are available, so the point-shadow row is settled by its flag alone: 14 with
    // the flag off, 0 with it on.
    caps.supportsRenderTextureFormat[0] = true;
    caps.supportsRenderTextureFormat[14] = true;
    return caps;
}
} // namespace

TEST(DeviceCapabilityDecisions, EachFlagTurnsItsDecision)
{
    // One row of the table: a capability flag, the decision it may change, and the result with the
    // flag off and then on. Yes-or-no answers, formats and modes are cast to float, so that they
    // fit in one table with the bias, which is a fraction.
    struct Case
    {
        const char* what;
        // A pointer to a bool member, so that a row can name its flag and the loop can set it
        // without knowing which one it is.
        bool GraphicsCaps::*flag;
        std::function<float(const GraphicsCaps&)> decide;
        float off;
        float on;
    };
    // Rows with equal off and on values state that the flag has no influence there, as with sort
    // modes 1 and 2, where the mode decides alone. The G-buffer rows add the results of two
    // targets, so one row covers both: the sum goes from 0 to 2 when albedo and specular turn
    // linear together.
    const Case cases[] = {
        {"native hard map without cascades: filtered only when forced", &GraphicsCaps::alwaysFilterNativeShadowMaps,
         [](const GraphicsCaps& c) { return float(ShadowMapFiltersBilinear(kRTFormatShadowMap, false, kHard, c)); },
         0.0f, 1.0f},
        {"a depth-format map is never filtered, forced or not", &GraphicsCaps::alwaysFilterNativeShadowMaps,
         [](const GraphicsCaps& c) { return float(ShadowMapFiltersBilinear(kRTFormatDepth, true, kSoft, c)); },
         0.0f, 0.0f},
        {"cascades filter the native map unless filtering is forbidden", &GraphicsCaps::forbidsShadowMapFiltering,
         [](const GraphicsCaps& c) { return float(ShadowMapFiltersBilinear(kRTFormatShadowMap, true, kHard, c)); },
         1.0f, 0.0f},
        {"soft lights filter the native map unless filtering is forbidden", &GraphicsCaps::forbidsShadowMapFiltering,
         [](const GraphicsCaps& c) { return float(ShadowMapFiltersBilinear(kRTFormatShadowMap, false, kSoft, c)); },
         1.0f, 0.0f},
        {"forcing beats forbidding for native maps", &GraphicsCaps::alwaysFilterNativeShadowMaps,
         [](const GraphicsCaps& c) {
             // This row needs two flags but the table varies one. The other is set on a copy, as
             // the argument is const, so the row compares forbidding alone, 0, with forbidding and
             // forcing together, 1.
             GraphicsCaps forbidding = c;
             forbidding.forbidsShadowMapFiltering = true;
             return float(ShadowMapFiltersBilinear(kRTFormatShadowMap, true, kSoft, forbidding));
         },
         0.0f, 1.0f},
        {"spot and point casters: the bias doubles", &GraphicsCaps::doubleShadowBias,
         [](const GraphicsCaps& c) { return ShadowCasterBias(0.05f, c); }, 0.05f, 0.1f},
        {"soft cascades widen the normal bias unless soft shadows are off", &GraphicsCaps::noSoftShadows,
         [](const GraphicsCaps& c) { return float(WidensSoftShadowNormalBias(kSoft, true, 2, 50.0f, c)); }, 1.0f,
         0.0f},
        {"screen-space filtering forbidden: no soft shadows", &GraphicsCaps::forbidsScreenSpaceShadowFiltering,
         [](const GraphicsCaps& c) { return float(AreSoftShadowsEnabled(2, 50.0f, c)); }, 1.0f, 0.0f},
        {"point shadow maps: format 14 or the requested format 0", &GraphicsCaps::pointLightShadowsInFormat0,
         [](const GraphicsCaps& c) { return float(ChooseShadowMapFormat(kLightPoint, ShadowFormatCapsOf(c))); },
         14.0f, 0.0f},
        {"forward sort mode 0: no distance sort on a hidden-surface-removal GPU",
         &GraphicsCaps::hasHiddenSurfaceRemoval, [](const GraphicsCaps& c) { return float(ForwardDistanceSort(0, c)); },
         1.0f, 0.0f},
        {"forward sort mode 1 always sorts", &GraphicsCaps::hasHiddenSurfaceRemoval,
         [](const GraphicsCaps& c) { return float(ForwardDistanceSort(1, c)); }, 1.0f, 1.0f},
        {"forward sort mode 2 never sorts", &GraphicsCaps::hasHiddenSurfaceRemoval,
         [](const GraphicsCaps& c) { return float(ForwardDistanceSort(2, c)); }, 0.0f, 0.0f},
        {"deferred sort mode 0 sorts unless the device says it needs none", &GraphicsCaps::needsNoOpaqueDistanceSort,
         [](const GraphicsCaps& c) { return float(DeferredDistanceSort(0, c)); }, 1.0f, 0.0f},
        {"deferred sort mode 1 always sorts", &GraphicsCaps::needsNoOpaqueDistanceSort,
         [](const GraphicsCaps& c) { return float(DeferredDistanceSort(1, c)); }, 1.0f, 1.0f},
        {"deferred sort mode 2 never sorts", &GraphicsCaps::needsNoOpaqueDistanceSort,
         [](const GraphicsCaps& c) { return float(DeferredDistanceSort(2, c)); }, 0.0f, 0.0f},
        {"G-buffer albedo and specular are linear only when the device asks", &GraphicsCaps::linearGBufferTargets0And1,
         [](const GraphicsCaps& c) { return float(GBufferReadWriteMode(0, c) + GBufferReadWriteMode(1, c)); }, 0.0f,
         2.0f},
        {"G-buffer normals and light are always linear", &GraphicsCaps::linearGBufferTargets0And1,
         [](const GraphicsCaps& c) { return float(GBufferReadWriteMode(2, c) + GBufferReadWriteMode(3, c)); }, 2.0f,
         2.0f},
    };
    for (const Case& c : cases)
    {
        // Fresh caps for each row: a flag turned on for one must not reach the next. The off case
        // is checked first, since the flag is then set on this same object and stays set.
        GraphicsCaps caps = CapableDevice();
        EXPECT_FLOAT_EQ(c.decide(caps), c.off) << c.what << " (flag off)";
        caps.*c.flag = true;
        EXPECT_FLOAT_EQ(c.decide(caps), c.on) << c.what << " (flag on)";
    }
}

TEST(DeviceCapabilityDecisions, SoftNormalBiasNeedsEveryCondition)
{
    const GraphicsCaps caps = CapableDevice();
    // The call that returns true is the base, and each call after it changes one condition: the
    // light type, the cascades, 2 to 1, 50 to 0, and last the shader level from 30 to 20. Without
    // the base, a false result could have some other cause.
    EXPECT_TRUE(WidensSoftShadowNormalBias(kSoft, true, 2, 50.0f, caps));
    EXPECT_FALSE(WidensSoftShadowNormalBias(kHard, true, 2, 50.0f, caps));
    EXPECT_FALSE(WidensSoftShadowNormalBias(kSoft, false, 2, 50.0f, caps));
    EXPECT_FALSE(WidensSoftShadowNormalBias(kSoft, true, 1, 50.0f, caps));
    EXPECT_FALSE(WidensSoftShadowNormalBias(kSoft, true, 2, 0.0f, caps));
    GraphicsCaps lowLevel = caps;
    lowLevel.shaderCapabilityLevel = 20;
    EXPECT_FALSE(WidensSoftShadowNormalBias(kSoft, true, 2, 50.0f, lowLevel));
}
