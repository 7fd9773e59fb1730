#pragma once

#include "Runtime/Utilities/EngineString.h"

#include <cstdint>
#include <string>

// Renderer codes a graphics device reports.
enum GfxDeviceRenderer : int32_t
{
    kGfxRendererOpenGLES20 = 8,
    kGfxRendererOpenGLES3x = 11,
    kGfxRendererMetal = 16,
    kGfxRendererOpenGLCore = 17,
};

// The values the OpenGL ES device keeps for itself in the capabilities record.
// Everything starts at zero (Reset); the OpenGL ES capability pass fills it.
struct GraphicsCapsGLES
{
    // 1 ES 2.0, 2 ES 3.0, 3 ES 3.1, 4 ES 3.1 with the extension pack, 6-13 the
    // desktop core levels 3.2 to 4.5.
    int32_t level = 0;
    bool forceClamped = false;
    // The version the driver reports.
    int32_t glMajorVersion = 0;
    int32_t glMinorVersion = 0;
    int32_t esMajorVersion = 0;
    int32_t maxVertexAttributes = 0;
    int32_t maxSamples = 0;
    int32_t hasVertexTextureFetch = 0;
    int32_t maxUniformBlockSize = 0;
    int32_t maxUniformBufferBindings = 0;
    int32_t maxTransformFeedbackBuffers = 0;
    int32_t maxShaderStorageBufferBindings = 0;
    int32_t maxAtomicCounterBufferBindings = 0;
    int32_t maxVertexUniformComponents = 0;
    // The program-variant tags of the level, e.g. "gles3 ".
    const char* shaderApiTags[10] = {};
    int32_t shaderApiTagCount = 0;
    int32_t defaultColorFormat = 0;
    int32_t bufferCopyMethod = 0;
    // GPU families, from the renderer text.
    bool isPowerVR = false;
    bool isMali = false;
    bool isAdreno = false;
    bool isTegra = false;
    bool isIntel = false;
    bool isNvidia = false;
    bool isAMD = false;
    bool isVivante = false;
    bool isLegacyES2Gpu = false;
    bool adrenoWorkaround = false;
    bool powerVROrMaliWorkaround = false;
    bool hasSRGB = false;
    bool hasSRGBDecode = false;
    bool hasSRGBCompressed = false;
    bool hasPVRTCSRGB = false;
    // A desktop context that offers the ES compatibility extensions also runs the
    // ES programs of those versions.
    bool hasES2Compatibility = false;
    bool hasES3Compatibility = false;
    bool hasES31Compatibility = false;
    bool hasGeometryShaders = false;
    bool hasTessellationShaders = false;
    bool hasUniformBuffers = false;
    bool hasBufferStorage = false;
    bool hasDebugLabel = false;
    bool hasFramebufferBlit = false;
    bool hasMultisampleBlit = false;
    uint32_t framebufferTarget = 0;
    bool hasSRGBWriteControl = false;
    bool hasMultisampleBlitScaled = false;
    bool hasInvalidateFramebuffer = false;
    bool hasMRT = false;
    bool desktopES2CompatWorkaround = false;
    bool hasDepth24 = false;
    // 0 none, 1 BGRA formats only, 2 full texture swizzle.
    int32_t textureSwizzleSupport = 0;
    bool hasTextureStorage = false;
    bool isNotDesktopLevel = false;
    bool hasTextureMultisample = false;
    bool hasMipBaseLevel = false;
    bool hasCopyImage = false;
    bool usesDesktopContext = false;
    bool hasES2TextureStorage = false;
    bool hasSamplerObjects = false;
    bool hasMapBuffer = false;
    bool hasMapBufferRange = false;
    bool hasQueryBufferObject = false;
    bool hasCopyBuffer = false;
    bool hasIndirectParameters = false;
    bool hasClearBufferObject = false;
    bool isES31OrDesktop = false;
    bool hasDrawIndirect = false;
    bool hasMultiDrawIndirect = false;
    bool hasBaseVertex = false;
    bool hasPackedDepthStencil = false;
    bool hasStencilTexturing = false;
    bool hasES3LevelFeatures = false;
    bool hasES3LevelShaders = false;
    bool amdGL45Workaround = false;
    bool hasHighPrecisionFragment = false;
    bool hasShaderTextureLod = false;
    bool vivanteWorkaround = false;
    bool hasTextureMaxLevel = false;
    bool maliWorkaround = false;
    bool isDesktopLevel = false;
    bool hasDisjointTimerQuery = false;
    bool hasImplementationColorReadFormat = false;
    bool hasInternalFormatQuery2 = false;
    bool hasDirectStateAccess = false;
    bool hasDepthNonlinear = false;
    bool hasCoverageSample = false;
    // Never set: programs are not cached on disk.
    bool hasProgramBinaryCache = false;

    void Reset() { *this = GraphicsCapsGLES(); }
};

// What the graphics hardware and driver can do. One process-wide record: created
// with conservative defaults before any device exists, overwritten by the device
// while it is created, completed by SharedCapsPostInit, then only read (from any
// thread, without locking).
//
// The members named device* and featureFlagN (N counted from 1 over the feature
// flags) belong to the graphics devices and renderers that write and read them;
// here they keep their place and default only.
struct GraphicsCaps
{
    static constexpr int kTextureFormatCount = 62;
    static constexpr int kRenderTextureFormatCount = 23;
    // Texture formats 0 to 21 are assumed sampleable until a device says otherwise.
    static constexpr int kDefaultSampleableTextureFormats = 22;
    static constexpr int kPerFormatDeviceValueCount = 49;
    // Below this much physical memory the costlier rendering path stays off.
    static constexpr int32_t kMinPhysicalMemoryMBForRenderingPath2 = 450;

    GraphicsCaps();

    // Computes the derived flags from what the device filled in, then invokes
    // graphicsCapsReady. Graphics-device creation calls it once.
    void SharedCapsPostInit();
    // The same with a given physical memory size in MB (0: unknown).
    void SharedCapsPostInit(int32_t physicalMemoryMB);
    // Frees the texts' memory; the static cleanup does it at exit.
    void ReleaseTexts();

    EngineString rendererName;   // the GPU's name
    EngineString vendorName;     // the GPU's vendor
    EngineString apiVersionText; // the version text the graphics API gives
    EngineString versionText;    // the version text of the hardware-statistics report
    EngineString driverText;     // "n/a" when the API gives none

    // Shader capability in tens: 20, 30, 40, 41, 50.
    int32_t shaderCapabilityLevel = 20;
    int32_t hardwareTier = 2;
    int32_t deviceValue = 4;
    // Video memory; managed code sees it truncated to whole megabytes.
    float graphicsMemorySizeMB = 16.0f;
    bool deviceFlagsA[2] = {false, false};
    int32_t deviceLimits[9] = {1, 8, 1, 1, 256, 64, 128, 1, 1};
    bool deviceFlagsB[4] = {false, false, true, true};

    // Indexed by texture format and render-texture format.
    bool supportsTextureFormat[kTextureFormatCount] = {};
    bool supportsRenderTextureFormat[kRenderTextureFormatCount] = {};
    int32_t perFormatDeviceValues[kPerFormatDeviceValueCount] = {};
    bool deviceFlagsC[3] = {true, true, true};

    // Non-power-of-two textures: 0 none, 1 restricted, 2 full.
    int32_t npotTextureSupport = 0;
    // Under restricted NPOT support, compressed textures must still be powers of two.
    bool compressedTexturesNeedPowerOfTwo = false;
    int32_t npotRenderTextureSupport = 0;
    bool deviceFlagD = false;

    // Feature flags.
    bool hasSRGB = false; // 1: sRGB rendering; the colour space reads as gamma while clear
    bool featureFlag2 = false;
    bool featureFlag3 = false;
    bool featureFlag4 = true;
    bool featureFlag5 = false;
    bool supportsRenderTextures = true; // 6: render textures work at all
    bool featureFlag7 = true;
    bool featureFlag8 = false;
    bool featureFlag9 = true;
    bool featureFlag10 = true;
    bool featureFlag11 = true;
    bool featureFlag12 = false;
    bool supportsRenderTargetStencil = false; // 13: render targets get a stencil buffer
    bool featureFlag14 = false;
    bool featureFlag15 = false;
    bool featureFlag16 = true;
    bool featureFlag17 = false;
    bool featureFlag18 = false;
    bool featureFlag19 = false;
    bool featureFlag20 = true; // a device feature rendering path 2 needs
    bool featureFlag21 = true;
    bool featureFlag22 = false;
    bool featureFlag23 = false;
    bool featureFlag24 = false;
    bool featureFlag25 = false;
    bool featureFlag26 = false;
    bool featureFlag27 = false;
    bool featureFlag28 = true;
    bool featureFlag29 = false;
    bool renderingPath2Allowed = false; // 30: the legacy-deferred path may be used; derived by SharedCapsPostInit
    bool renderingPath3Allowed = false; // 31: derived by SharedCapsPostInit, never set

    int32_t deviceValueAfterFeatures = 0;

    // The largest render target side a device accepts.
    int32_t maxRenderBufferSize = 4096;

    // ---- Filled by the OpenGL and Metal devices ----
    uint32_t requiredVertexChannels = 0;
    bool usesOpenGLClipSpace = false;
    int32_t maxAnisotropy = 1;
    bool hasAnisotropicFiltering = false;
    int32_t maxTextureUnits = 8;
    int32_t maxTextureImageUnits = 8;
    int32_t maxTextureBindings = 8;
    int32_t maxTextureSize = 2048;
    int32_t maxCubeMapSize = 512;
    int32_t maxTextureArraySlices = 1;
    int32_t maxMRTs = 1;
    bool hasRenderTo3DTexture = false;
    bool hasMipLevelBias = false;
    bool hasMipMaxLevel = false;
    bool hasStereo = false;
    bool hasMultisampledRenderBuffers = false;
    bool hasMultisampledRenderToTexture = false;
    bool hasSeparateAlphaBlend = false;
    bool hasBlendSubtract = false;
    bool hasBlendMinMax = false;
    bool hasBlendAdvanced = false;
    bool hasBlendAdvancedCoherent = false;
    bool hasS3TCCompression = false;
    bool hasTimerQuery = false;
    bool hasRenderTextureMips = false;
    bool supportsRandomWriteFormat[kRenderTextureFormatCount] = {};
    bool hasHalfFloatFiltering = false;
    bool hasFloatFiltering = false;
    bool isNotESLevel = false;
    bool isESLevel = false;
    bool has3DTextures = false;
    bool has2DArrayTextures = false;
    bool supportsLinearColorSpace = false;
    bool hasPartialTargetClear = false;
    bool hasComputeShaders = false;
    bool hasInstancing = false;
    // Lightmaps are RGBM-encoded (vertex-lit objects take the VERTEXLMRGBM passes
    // from shader level 30); none of this program's devices reports it.
    bool hasRGBMLightmaps = false;
    bool hasRenderToLayeredTextures = false;
    // Shadows at all (the general shadow support shadows need), shadow maps
    // compared in the sampler, and shadow-map render textures (format 3) usable.
    bool hasShadowSamplers = false;
    bool hasDepthCompareSampling = false;
    bool hasNativeShadowMap = false;
    bool hasDepthCubemap = false;
    bool hasDepthTexture = false;
    bool hasDepthStencilTexture = false;
    bool reportsOpenGLFeatures = false;
    bool cameraAutoPathFlag = false;
    bool hasDesktopGLFeatures = false;
    bool hasTransformFeedback = false;
    bool hasHalfVertexFormat = false;
    bool hasSignedByteVertexFormat = true;
    // Byte colours are read in the device's own colour order (a mesh records that
    // its colours are in it).
    bool usesDeviceColorOrder = true;
    // Dynamic font textures keep their glyphs in their own image and are uploaded
    // whole, instead of taking each glyph as a device upload. No device sets it.
    bool updatesFontTexturesOnCPU = false;
    // Quads are drawn as they are; otherwise they are turned into triangle lists first.
    bool hasNativeQuads = false;
    // Channels a shader may read that a mesh lacks: they are fed from the device's default streams.
    uint32_t defaultVertexChannelMask = 0;
    int32_t hasSparseTextures = 0;
    int32_t copyTextureSupport = 0;
    bool isES2Level = false;
    bool hasRenderToMipLevels = false;
    // Rendering pipeline: projections for screen passes move by half a texel;
    // the deferred-shading path may be used.
    bool needsHalfTexelOffset = false;
    bool hasDeferredShading = false;
    // The deferred-shading path can accumulate its light in an HDR target.
    bool hasDeferredHDR = false;
    // G-buffer targets 0 and 1 (albedo, specular) are read and written linear
    // rather than as the colour space has it (the Metal device asks).
    bool linearGBufferTargets0And1 = false;
    // A camera that draws a skybox over its target still clears the colour.
    bool clearsFullTargetWithSkybox = false;
    // Depth render textures can be sampled with filtering.
    bool hasDepthTextureFiltering = false;
    // The deferred loops give the camera its depth texture from their own depth
    // buffer (no separate depth pass).
    bool deferredProvidesDepthTexture = false;

    // ---- Shadows and sorting ----
    // Soft shadows get no widened normal bias in directional cascades.
    bool noSoftShadows = false;
    // Point-light cube shadow maps use format 0 (4-byte colour) instead of 14, 12 or 15.
    bool pointLightShadowsInFormat0 = false;
    // Shadow maps are never filtered (unless the next flag forces it for native maps).
    bool forbidsShadowMapFiltering = false;
    // Native (format 3) shadow maps are always filtered bilinearly.
    bool alwaysFilterNativeShadowMaps = false;
    // Spot and point shadow casters are drawn with twice the light's bias.
    bool doubleShadowBias = false;
    // Screen-space shadows are never filtered, so soft shadows stay off.
    bool forbidsScreenSpaceShadowFiltering = false;
    // The forward objects' depth pass of the deferred loops draws with a depth bias of 1.
    bool forwardDepthPassNeedsDepthBias = false;
    // The GPU removes hidden surfaces itself, so forward opaque objects need no distance sort.
    bool hasHiddenSurfaceRemoval = false;
    // Opaque objects of the deferred loops need no distance sort unless the camera asks.
    bool needsNoOpaqueDistanceSort = false;
    // A render target is cleared before it is drawn into (the driver's own wish, or a
    // GPU workaround that no device of this program needs).
    bool clearsRenderTargetsBeforeDrawing = false;
    bool clearsRenderTargetsBeforeDrawingWorkaround = false;

    // ---- Render textures and clears ----
    // Sample counts a render target may use, bit n set = n samples: per colour
    // format (linear and sRGB) and per depth format.
    uint32_t renderTextureSampleMasks[kRenderTextureFormatCount] = {};
    uint32_t renderTextureSampleMasksSRGB[kRenderTextureFormatCount] = {};
    uint32_t depthSampleMasks[3] = {};
    // Multisampled colour surfaces resolve by themselves (no separate resolve surface).
    bool hasAutoResolveMultisample = false;
    bool hasRenderToCubemap = true;
    bool disallowMipmappedCubeRenderTextures = false;
    bool disallowMipmapped3DRenderTextures = false;
    // The depth buffer of a colour render texture can be sampled under its own ID,
    // unless the second flag turns that off.
    bool hasSampleableColorTargetDepth = false;
    bool disableColorTargetDepthSampling = false;
    // Render textures have the back buffer's orientation, so no projection flip is needed.
    bool rendersInBackBufferOrientation = false;
    // The device clear honours the viewport; when not, partial clears draw a quad.
    bool clearHonoursViewport = true;
    bool forceQuadClear = false;

    // Written only by the active device.
    GraphicsCapsGLES gles;
};

// The process-wide record; never null.
GraphicsCaps& GetGraphicsCapabilities();

// Whether the device behind the record is good enough for the player: empty when
// it is, else the reason. The renderer code is the device's.
std::string CheckGPUCapabilities(const GraphicsCaps& caps, int32_t rendererCode);
