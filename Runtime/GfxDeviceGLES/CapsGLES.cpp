/*
 * Fills one capability record from a live GL context in a single top-to-bottom pass. The pass
 * settles the level by comparing the requested one with the context's version, turns the GL
 * strings into version and vendor facts, and then derives features from the level, the reported
 * extensions and queried limits. Rules bundles the table, the level and the clamp switch so that a
 * rule reads as one expression, and the free Has functions hold rules that callers can also ask
 * for separately. Later answers reuse earlier ones through the record, such as vendor flags, S3TC
 * support and the sample limit, so statements cannot be reordered freely. Clamping switches off
 * the extension rules written with u(), while level rules and plain ext() rules still count.
 */
#include "Runtime/GfxDeviceGLES/CapsGLES.h"

#include "External/Platform/SystemInfo.h"
#include "Runtime/Core/CommandLine/CommandLine.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/GfxDeviceGLES/TranslationTablesGLES.h"
#include "Runtime/Graphics/GraphicsCaps.h"

#include <algorithm>
#include <iterator>
#include <cstring>
#include <initializer_list>
#include <string>

namespace
{
// ---- Level sets and rule helpers ----
bool IsES(GfxDeviceLevelGL level)
{
    // Relies on the ES enumerators being contiguous: a level added between the two ends counts as
    // ES without a change here.
    return level >= kGfxLevelES2 && level <= kGfxLevelES31AEP;
}
bool IsES31(GfxDeviceLevelGL level)
{
    // The extension pack level counts as ES 3.1 too, so rules that need the pack itself test aep()
    // instead.
    return level == kGfxLevelES31 || level == kGfxLevelES31AEP;
}

// Evaluates one capability rule at a time. It borrows the API table by reference, so an instance
// must not outlive the table; the ones here are locals of a single call.
struct Rules
{
    const GLApiTable& gl;
    GfxDeviceLevelGL level;
    bool clamped;

    // True as soon as one of the names is reported, so a list means "any of these". A rule that
    // needs several extensions together has to join separate calls with &&. The clamp is ignored
    // here, which keeps such a rule alive in a clamped run.
    bool ext(std::initializer_list<const char*> names) const
    {
        for (const char* name : names)
            if (gl.HasExtension(name))
                return true;
        return false;
    }
    // An extension rule consulted only while unclamped.
    bool u(std::initializer_list<const char*> names) const { return !clamped && ext(names); }
    bool desktop() const { return IsDesktopLevel(level); }
    bool es3() const { return IsES3OrLater(level); }
    bool es31() const { return IsES31(level); }
    bool aep() const { return level == kGfxLevelES31AEP; }
    // Both ends are inclusive: between(11, 13) accepts 11, 12 and 13.
    bool between(int low, int high) const { return level >= low && level <= high; }
};

bool Contains(const std::string& text, const char* part)
{
    return text.find(part) != std::string::npos;
}

int32_t QueryInteger(GLApiTable& gl, GLenum name)
{
    // Starts at zero because a GL query that fails leaves its output untouched. An unknown enum or
    // a missing entry point therefore reads as 0, and the sample and attachment limits below
    // handle that value explicitly.
    GLint value = 0;
    if (gl.glGetIntegerv)
        gl.glGetIntegerv(name, &value);
    return value;
}

// Maps the level in use to a shader capability number. The result does not rise steadily with the
// level: level 4 gives 50, level 5 gives 30, levels 9 and 10 give 41, and 11 and above fall to the
// default of 50.
int32_t ProgramLevelOf(GfxDeviceLevelGL level)
{
    switch (level)
    {
    case 1:
        return 30;
    case 2:
        return 40;
    case 3:
    case 4:
        return 50;
    case 5:
        return 30;
    case 6:
    case 7:
    case 8:
        return 40;
    case 9:
    case 10:
        return 41;
    default:
        return 50;
    }
}

// Lowers the requested level to what the context's version can carry and never raises it. It also
// records the version numbers, which the pass reads again for the AMD rule.
GfxDeviceLevelGL DetectLevel(GLApiTable& gl, GraphicsCapsGLES& gles, GfxDeviceLevelGL requested)
{
    // An ES 2 request is answered without asking the context, because the major and minor version
    // queries do not exist in ES 2.0. The version is fixed at 2.0 even when the driver returned a
    // newer context.
    if (requested == kGfxLevelES2)
    {
        gles.glMajorVersion = 2;
        gles.glMinorVersion = 0;
        return kGfxLevelES2;
    }
    gles.glMajorVersion = QueryInteger(gl, GL_MAJOR_VERSION);
    gles.glMinorVersion = QueryInteger(gl, GL_MINOR_VERSION);
    const int32_t major = gles.glMajorVersion, minor = gles.glMinorVersion;
    GfxDeviceLevelGL detected;
    // Requests up to 5 are judged against ES versions, higher ones against desktop versions. A
    // request for 3 on a 3.0 context detects 2 and returns 2. On a 3.1 context it detects 13,
    // which merely means "no lower limit found", so the request stands.
    if (requested <= 5)
        detected = major == 2 ? 1 : (major == 3 && minor == 0) ? 2 : 13;
    else
        detected = major == 4 ? 8 + minor : (major == 3 && minor > 2) ? 7 : major == 3 ? 6 : 13;
    // For desktop, a 4.3 context detects 8 + 3 = 11, so a request for 13 becomes 11 and a request
    // for 9 stays 9. A version that reads as 0.0 detects 13 and leaves the request unchanged.
    return std::min(requested, detected);
}

// Splits at spaces into at most four words, the fourth being the rest.
std::vector<std::string> VersionWords(const std::string& version)
{
    std::vector<std::string> words;
    size_t at = 0;
    // Stops after three words so that the rest stays in one piece, inner spaces included. "OpenGL
    // ES 3.2 build 7 beta" gives "OpenGL", "ES", "3.2" and "build 7 beta".
    while (at < version.size() && words.size() < 3)
    {
        while (at < version.size() && version[at] == ' ')
            ++at;
        // Trailing spaces can use up the text after the loop test has passed; without this check
        // an empty word would be added.
        if (at >= version.size())
            break;
        // find returns npos for the last word, and min turns that into the end of the string.
        const size_t end = std::min(version.find(' ', at), version.size());
        words.push_back(version.substr(at, end - at));
        at = end;
    }
    while (at < version.size() && version[at] == ' ')
        ++at;
    if (at < version.size())
        words.push_back(version.substr(at));
    return words;
}

void PrintExtensionLines(const std::string& list)
{
    if (list.empty())
    {
        PrintConsole("glGetString(GL_EXTENSIONS) - failure\n");
        return;
    }
    // Cuts the list into pieces of 1023 characters without looking for spaces, so a name may be
    // split over two lines. A list of 2500 characters prints as 1023, 1023 and 454.
    for (size_t at = 0; at < list.size(); at += 1023)
    {
        const std::string line = list.substr(at, 1023);
        PrintConsole("%s\n", line.c_str());
    }
}

// Rounds up to a power of two: 3000 gives 4096, 4096 stays as it is, and anything up to 1 gives 1.
// The argument must not exceed 1 << 30, the largest power of two an int32_t can hold.
int32_t NextPowerOfTwo(int32_t value)
{
    int32_t result = 1;
    while (result < value)
        result <<= 1;
    return result;
}
} // namespace

// ---- Shared rules ----
bool HasTextureRG(const GLApiTable& gl, GfxDeviceLevelGL level, bool clamped)
{
    const Rules r{gl, level, clamped};
    return r.desktop() || r.es3() || r.u({"GL_EXT_texture_rg", "GL_ARB_texture_rg"});
}

bool HasMultisampledRenderToTexture(const GLApiTable& gl, bool clamped)
{
    // Takes the level from the table, unlike the rules that receive it as a parameter. The answer
    // itself depends on the clamp and the extensions alone.
    const Rules r{gl, gl.Level(), clamped};
    return r.u({"GL_EXT_multisampled_render_to_texture", "GL_IMG_multisampled_render_to_texture"});
}

bool HasS3TC(const GLApiTable& gl, bool clamped)
{
    const Rules r{gl, gl.Level(), clamped};
    return r.u(
        {"GL_EXT_texture_compression_s3tc", "WEBGL_compressed_texture_s3tc", "WEBKIT_WEBGL_compressed_texture_s3tc"});
}

bool HasTextureStorage(const GLApiTable& gl, const GraphicsCaps& caps, GfxDeviceLevelGL level, bool clamped)
{
    const Rules r{gl, level, clamped};
    // These levels have immutable texture storage in core, so they pass even when clamped. The
    // tests further down deal with extensions alone, which is why the clamp can end the search
    // right after this.
    if (r.between(10, 13) || r.es3())
        return true;
    if (clamped)
        return false;
    if (r.ext({"GL_ARB_texture_storage"}))
        return true;
    if (!r.ext({"GL_EXT_texture_storage"}))
        return false;
    // At ES 2 the EXT extension is not enough by itself: either the max-level extension must be
    // present or the version string must have named an ES version above 2. The record's
    // esMajorVersion therefore has to be parsed before this is called.
    return level != kGfxLevelES2 || r.ext({"GL_APPLE_texture_max_level"}) || caps.gles.esMajorVersion > 2;
}

bool HasMRT(const GLApiTable& gl, GfxDeviceLevelGL level)
{
    // Passes false for the clamp, so the draw-buffer extensions of ES 2 count in a clamped run as
    // well.
    const Rules r{gl, level, false};
    if (r.between(2, 4) || r.between(6, 13))
        return true;
    // At ES 2 the WebGL extension suffices alone, while the two NV extensions are needed as a
    // pair: one selects several draw buffers, the other provides the attachments for them.
    if (level == kGfxLevelES2)
        return r.ext({"WEBGL_draw_buffers"}) ||
               (r.ext({"GL_NV_draw_buffers"}) && r.ext({"GL_NV_fbo_color_attachments"}));
    return false;
}

bool HasDisjointTimerQuery(const GLApiTable& gl, const GraphicsCaps& caps, bool clamped)
{
    // These GPUs get no disjoint timer query even when they report the extension. The vendor flags
    // must already be set in the record, or the exclusion has no effect.
    if (caps.gles.isNvidia || caps.gles.isTegra || caps.gles.isAdreno || clamped)
        return false;
    return gl.HasExtension("GL_EXT_disjoint_timer_query");
}

bool GLESDeviceHasExtension(const char* name)
{
    GLApiTable* gl = GetCurrentGLApiTable();
    // Without a current table the answer is false rather than a failed access, so this may be
    // asked before a device exists.
    return gl && gl->HasExtension(name);
}

// ---- Main pass ----
void InitGlesCapabilities(GLApiTable& gl, GraphicsCaps& caps, GfxDeviceLevelGL& level, const CapsPlatformFacts& facts)
{
    GraphicsCapsGLES& gles = caps.gles;
    // Clears the GL part of the record first, so a second pass does not inherit flags. This
    // matters for values assigned under a condition, such as the storage buffer limits or the
    // legacy GPU flag.
    gles.Reset();
    gl.SetCaps(&caps);
    const bool clamped = HasCommandLineArgument("force-clamped");

    // Level.
    level = DetectLevel(gl, gles, level);
    gles.level = level;
    // Has to come before the multisampling and S3TC rules, which read the level back from the
    // table instead of taking it as an argument.
    gl.SetLevel(level);
    caps.shaderCapabilityLevel = ProgramLevelOf(level);
    const Rules r{gl, level, clamped};

    // Strings.
    auto text = [&](int index)
    {
        // A missing GL string becomes an empty one, because building a std::string from a null
        // pointer is undefined.
        const char* value = gl.GetString(index);
        return std::string(value ? value : "");
    };
    caps.vendorName = text(0).c_str();
    caps.rendererName = text(1).c_str();
    const std::string version = text(2);
    caps.apiVersionText = version.c_str();
    gles.forceClamped = clamped;
    caps.driverText = "n/a";
    gles.esMajorVersion = 0;
    const std::vector<std::string> words = VersionWords(version);
    // Just the ES form of the version string matches. "OpenGL ES 3.2 build 7" gives major version
    // 3, since atoi stops at the dot, and driver text "build 7". A desktop string such as "4.6.0"
    // leaves the major version at 0 and the driver text at "n/a".
    if (words.size() >= 3 && words[0] == "OpenGL" && words[1] == "ES")
    {
        gles.esMajorVersion = std::atoi(words[2].c_str());
        if (words.size() >= 4)
            caps.driverText = words[3].c_str();
    }
    // Adds the prefix where the driver left it out: "4.6.0" becomes "OpenGL 4.6.0", while an ES
    // string already starts with it and is used unchanged.
    caps.versionText = (!words.empty() && words[0] == "OpenGL") ? version.c_str() : ("OpenGL " + version).c_str();
    caps.usesOpenGLClipSpace = true;

    // Vendors.
    const std::string renderer = text(1);
    // Vendors are recognised by case-sensitive substrings of the renderer name, not of the vendor
    // string. The flags are independent, so one name can set several.
    gles.isPowerVR = Contains(renderer, "PowerVR");
    gles.isMali = Contains(renderer, "Mali");
    gles.isAdreno = Contains(renderer, "Adreno");
    gles.isTegra = Contains(renderer, "Tegra");
    gles.isIntel = Contains(renderer, "Intel");
    gles.isNvidia = Contains(renderer, "NVIDIA");
    gles.isAMD = Contains(renderer, "AMD") || Contains(renderer, "ATI");
    gles.isVivante = Contains(renderer, "Vivante");
    // The entries match anywhere in the name, so a shortened one covers a family: "Adreno (TM) 2"
    // matches "Adreno (TM) 220". The flag is never set above ES 2, even on a listed GPU.
    if (level == kGfxLevelES2)
        for (const char* legacy : {"Mali-200", "Mali-300", "Mali-400", "Mali-450", "PowerVR SGX", "Adreno (TM) 2",
                                   "Tegra 3", "Tegra 4", "Vivante GC1000", "VideoCore IV", "Bluestacks"})
            gles.isLegacyES2Gpu = gles.isLegacyES2Gpu || Contains(renderer, legacy);
    // The PowerVR paths are the ones every GPU takes.
    gles.isPowerVR = true;
    gles.adrenoWorkaround = gles.isAdreno;
    // isPowerVR was overwritten just above, so this flag is set whatever the renderer name says.
    gles.powerVROrMaliWorkaround = gles.isPowerVR || gles.isMali;
    const int32_t memoryMB = facts.physicalMemoryMB > 0 ? facts.physicalMemoryMB : GetPhysicalMemoryMB();
    // Estimates graphics memory as a quarter of physical memory after rounding up: 3000 MB becomes
    // 4096, which gives 1024. The max keeps an unknown or negative size from reaching the
    // rounding; the result is then 0.25.
    caps.graphicsMemorySizeMB = float(NextPowerOfTwo(std::max(memoryMB, 1))) / 4.0f;
    caps.hasStereo = r.desktop() && QueryInteger(gl, GL_STEREO) == 1;
    gles.hasDebugLabel = r.ext({"GL_EXT_debug_label"});
    gles.hasDepthNonlinear = r.u({"GL_NV_depth_nonlinear"});
    gles.hasCoverageSample = r.u({"GL_NV_coverage_sample"});
    // Below the levels that have compute in core, all three extensions are required together,
    // because kernels also need image writes and storage buffers to produce results.
    caps.hasComputeShaders = r.between(11, 13) || r.es31() ||
                             (r.u({"GL_ARB_compute_shader"}) && r.u({"GL_ARB_shader_image_load_store"}) &&
                              r.u({"GL_ARB_shader_storage_buffer_object"}));
    if (caps.hasComputeShaders)
    {
        // The binding limits are asked for only when compute exists, as the enums are unknown to
        // older contexts. Otherwise both fields keep what Reset gave them.
        gles.maxShaderStorageBufferBindings = std::min(QueryInteger(gl, GL_MAX_SHADER_STORAGE_BUFFER_BINDINGS), 24);
        gles.maxAtomicCounterBufferBindings = std::min(QueryInteger(gl, GL_MAX_ATOMIC_COUNTER_BUFFER_BINDINGS), 8);
    }
    gles.hasDrawIndirect = r.between(8, 13) || r.es31() || r.u({"GL_ARB_draw_indirect"});
    gles.hasBaseVertex = r.desktop() || r.u({"GL_EXT_draw_elements_base_vertex", "GL_OES_draw_elements_base_vertex",
                                             "GL_ARB_draw_elements_base_vertex"});
    gles.hasMultiDrawIndirect = r.between(11, 13) || r.u({"GL_EXT_multi_draw_indirect", "GL_ARB_multi_draw_indirect"});
    caps.hardwareTier = facts.deviceGeneration > 17 ? 1 : 0;
    caps.requiredVertexChannels = 0x86;

    // Logging.
    PrintConsole("Renderer: %s\n", caps.rendererName.c_str());
    PrintConsole("Vendor:   %s\n", caps.vendorName.c_str());
    PrintConsole("Version:  %s\n", caps.apiVersionText.c_str());
    PrintConsole("GLES:     %d\n", gles.esMajorVersion);
    PrintExtensionLines(gl.GetExtensionString());

    // Direct state access, buffer copies, multisampling.
    gles.hasDirectStateAccess = level == 13 || r.u({"GL_ARB_direct_state_access"});
    // Joins the version into one number, so 4.5 gives 45 and passes while 4.4 gives 44 and does
    // not. It uses the context's version, not the level, so a lowered level does not switch it
    // off.
    gles.amdGL45Workaround = 10 * gles.glMajorVersion + gles.glMinorVersion >= 45 && gles.isAMD;
    gles.bufferCopyMethod = (r.desktop() || r.es3() || r.u({"GL_ARB_copy_buffer"})) ? 2 : 1;
    caps.hasMultisampledRenderToTexture = HasMultisampledRenderToTexture(gl, clamped);
    if (r.between(2, 4) || r.between(6, 13))
        caps.hasMultisampledRenderBuffers = true;
    else if (level == 1 || level == 5)
        caps.hasMultisampledRenderBuffers = caps.hasMultisampledRenderToTexture ||
                                            r.u({"GL_ARB_framebuffer_object", "GL_APPLE_framebuffer_multisample"}) ||
                                            (r.u({"GL_NV_framebuffer_multisample"}) && r.u({"GL_NV_framebuffer_blit"}));
    if (caps.hasMultisampledRenderBuffers)
    {
        // The IMG extension has its own query for the sample limit, so the enum must match the
        // extension that is present.
        gles.maxSamples = QueryInteger(gl, r.ext({"GL_IMG_multisampled_render_to_texture"}) ? 0x9135 : GL_MAX_SAMPLES);
        // A limit of 0 means the query gave no usable answer. Both multisampling flags are
        // withdrawn and the count becomes 1, so later code never sees a maximum of 0 samples.
        if (gles.maxSamples == 0)
        {
            caps.hasMultisampledRenderBuffers = caps.hasMultisampledRenderToTexture = false;
            gles.maxSamples = 1;
        }
    }
    else
        gles.maxSamples = 1;
    gles.hasSRGB = r.desktop() || r.es3() || r.u({"GL_EXT_sRGB", "GL_EXT_texture_sRGB"});
    gles.hasSRGBDecode = r.u({"GL_EXT_texture_sRGB_decode"});
    caps.hasS3TCCompression = HasS3TC(gl, clamped);
    // Reads the S3TC answer from the statement before it; on desktop, compressed sRGB follows from
    // having S3TC at all.
    gles.hasSRGBCompressed = (r.desktop() && caps.hasS3TCCompression) || r.ext({"GL_NV_sRGB_formats"});
    gles.hasPVRTCSRGB = IsES(level) && r.ext({"GL_EXT_pvrtc_sRGB"});
    gles.hasSRGBWriteControl = r.desktop() || r.u({"GL_EXT_sRGB_write_control", "GL_ARB_framebuffer_sRGB"});
    caps.hasMipLevelBias = r.desktop();
    caps.hasMipMaxLevel = level == 1 ? r.ext({"GL_APPLE_texture_max_level"}) : true;
    gles.hasMipBaseLevel = level != 1;
    caps.npotTextureSupport =
        (r.desktop() || r.es3() || r.u({"GL_OES_texture_npot", "GL_ARB_texture_non_power_of_two"})) ? 2 : 1;
    caps.npotRenderTextureSupport = caps.npotTextureSupport;

    // Texture swizzle and storage.
    if (Contains(renderer, "Radeon HD 2") || Contains(renderer, "Radeon HD 3") || Contains(renderer, "Radeon HD 4"))
        gles.textureSwizzleSupport = 0;
    else if (r.between(2, 4) || r.between(7, 13))
        gles.textureSwizzleSupport = 2;
    else if (level == 6)
        gles.textureSwizzleSupport = 1;
    else if (r.u({"GL_ARB_texture_swizzle", "GL_EXT_texture_swizzle"}))
        gles.textureSwizzleSupport = 2;
    else if (r.u({"GL_APPLE_texture_format_BGRA8888", "GL_EXT_texture_format_BGRA8888",
                  "GL_IMG_texture_format_BGRA8888"}))
        gles.textureSwizzleSupport = 1;
    gles.hasTextureStorage = HasTextureStorage(gl, caps, level, clamped);
    gles.hasTextureMultisample = r.desktop() || r.es31() || r.u({"GL_ARB_texture_multisample"});
    caps.hasSparseTextures = r.u({"GL_ARB_sparse_texture", "GL_EXT_sparse_texture"}) ? 1 : 0;
    // Matches hasTextureStorage at level 1 and is false at other levels, so code can tell the
    // extension path of ES 2 from core storage.
    gles.hasES2TextureStorage = level == 1 && HasTextureStorage(gl, caps, 1, clamped);

    // Limits.
    caps.maxAnisotropy = r.u({"GL_EXT_texture_filter_anisotropic", "WEBKIT_EXT_texture_filter_anisotropic"})
                             ? QueryInteger(gl, GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT)
                             : 1;
    // Without the extension the limit is 1 and a failed query gives 0; either way filtering counts
    // as missing.
    caps.hasAnisotropicFiltering = caps.maxAnisotropy > 1;
    caps.maxTextureUnits = caps.maxTextureImageUnits = caps.maxTextureBindings =
        std::min(QueryInteger(gl, GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS), 32);
    caps.maxTextureSize = QueryInteger(gl, GL_MAX_TEXTURE_SIZE);
    caps.maxCubeMapSize = QueryInteger(gl, GL_MAX_CUBE_MAP_TEXTURE_SIZE);
    // supportsRenderTextures is read here and further down but not assigned in this pass, so it
    // must hold its final value on entry.
    if (caps.supportsRenderTextures)
        caps.maxRenderBufferSize = QueryInteger(gl, GL_MAX_RENDERBUFFER_SIZE);
    caps.has2DArrayTextures = !gles.isVivante && level != 1;
    caps.maxTextureArraySlices = caps.has2DArrayTextures ? QueryInteger(gl, GL_MAX_ARRAY_TEXTURE_LAYERS) : 1;
    gles.hasMRT = HasMRT(gl, level);
    // The lower bound turns a failed query (0) into one target, and the upper bound keeps the
    // count at 8 even where the driver offers more.
    caps.maxMRTs = gles.hasMRT ? std::clamp(QueryInteger(gl, GL_MAX_COLOR_ATTACHMENTS), 1, 8) : 1;
    // Depth buffers carry stencil (packed depth-stencil: core in ES 3); the deferred
    // paths mark their geometry and light volumes in it.
    caps.supportsRenderTargetStencil = level != kGfxLevelES2 || r.ext({"GL_OES_packed_depth_stencil"});
    // The deferred shading path draws its four G-buffer targets at once.
    caps.hasDeferredShading = caps.maxMRTs >= 4 && caps.supportsRenderTextures;
    caps.hasRenderTo3DTexture = level != 1;
    caps.hasSeparateAlphaBlend = caps.hasBlendSubtract = true;
    caps.hasBlendMinMax = level == 1 ? r.ext({"GL_EXT_blend_minmax"}) : true;
    // The extension pack includes advanced blending, so at that level the rule holds in a clamped
    // run as well. The geometry, tessellation and ASTC rules below make the same exception.
    caps.hasBlendAdvanced =
        (r.aep() || !clamped) && r.ext({"GL_KHR_blend_equation_advanced", "GL_NV_blend_equation_advanced"});
    caps.hasBlendAdvancedCoherent =
        r.u({"GL_KHR_blend_equation_advanced_coherent", "GL_NV_blend_equation_advanced_coherent"});
    gles.hasDisjointTimerQuery = HasDisjointTimerQuery(gl, caps, clamped);
    // The last term reuses the disjoint query answer, so GPUs excluded there can still qualify by
    // level or by the other two extensions.
    caps.hasTimerQuery =
        r.between(7, 13) || r.u({"GL_ARB_timer_query", "GL_NV_timer_query"}) || gles.hasDisjointTimerQuery;
    caps.hasRenderTextureMips = caps.supportsRenderTextures;
    caps.hasHalfFloatFiltering = level != 1 || r.ext({"GL_OES_texture_half_float_linear", "GL_ARB_texture_float"});
    caps.hasFloatFiltering = r.desktop() || r.ext({"GL_OES_texture_float_linear", "GL_ARB_texture_float"});
    caps.isESLevel = IsES(level);
    caps.isNotESLevel = !caps.isESLevel;
    caps.has3DTextures = level == 1 ? r.ext({"GL_OES_texture_3D"}) : true;
    caps.supportsLinearColorSpace = caps.hasPartialTargetClear = false;
    // The mobile GPUs behind this device sort out hidden surfaces per tile, and its
    // drivers want a render target cleared before it is drawn into.
    caps.needsNoOpaqueDistanceSort = true;
    caps.clearsRenderTargetsBeforeDrawing = true;
    // Depth comparison in the sampler and shadow samplers in shaders are core from
    // OpenGL ES 3 (and on desktop GL); OpenGL ES 2 has them only through the extension,
    // which contexts of later levels need not report.
    caps.hasShadowSamplers = caps.hasDepthCompareSampling = caps.hasNativeShadowMap =
        r.desktop() || r.es3() || r.ext({"GL_EXT_shadow_samplers"});
    // Levels 2 to 4 and 6 to 13 have depth cube maps without further checks. At level 1 they are
    // assumed, except on Adreno, which must report the extension; level 5 has none.
    if (r.between(2, 4) || r.between(6, 13))
        caps.hasDepthCubemap = true;
    else if (level == 1)
        caps.hasDepthCubemap = !gles.isAdreno || r.ext({"GL_OES_depth_texture_cube_map"});
    else
        caps.hasDepthCubemap = false;
    caps.hasDepthTexture = level == 1 ? r.ext({"GL_OES_depth_texture", "GL_GOOGLE_depth_texture", "WEBGL_depth_texture",
                                               "GL_WEBGL_depth_texture", "GL_ARB_depth_texture"})
                                      : true;
    gles.hasPackedDepthStencil = (r.between(2, 4) || r.between(6, 13)) ||
                                 (level == 1 && r.ext({"GL_OES_packed_depth_stencil", "GL_EXT_packed_depth_stencil"}));
    // Needs all three answers computed just above, so it has to stay below them.
    caps.hasDepthStencilTexture = caps.hasDepthTexture && caps.hasDepthCubemap && gles.hasPackedDepthStencil;
    caps.reportsOpenGLFeatures = caps.cameraAutoPathFlag = true;
    caps.hasDesktopGLFeatures = r.desktop();
    caps.hasHalfVertexFormat = r.desktop() || r.es3() || r.u({"GL_OES_vertex_half_float"});
    caps.isES2Level = level == 1;
    caps.hasRenderToMipLevels = true;
    caps.hasRenderToLayeredTextures = caps.supportsRenderTextures && caps.has3DTextures && caps.has2DArrayTextures;
    // The clear honours the scissor, not the viewport; render textures share the
    // back buffer's bottom-up orientation, so activating one needs no projection flip.
    caps.clearHonoursViewport = false;
    caps.rendersInBackBufferOrientation = true;
    // Render textures of every format and depth may use the power-of-two sample
    // counts up to the context's maximum (bit n: n samples).
    uint32_t sampleMask = 1u << 1;
    // Sets one bit per usable sample count. A maximum of 4 gives bits 1, 2 and 4, or 0x16; a
    // maximum of 8 or more gives 0x116. Without multisampled buffers the loop does not run and
    // just bit 1 remains.
    for (int32_t samples = 2; caps.hasMultisampledRenderBuffers && samples <= std::min(gles.maxSamples, 8); samples *= 2)
        sampleMask |= 1u << samples;
    std::fill(std::begin(caps.renderTextureSampleMasks), std::end(caps.renderTextureSampleMasks), sampleMask);
    std::fill(std::begin(caps.renderTextureSampleMasksSRGB), std::end(caps.renderTextureSampleMasksSRGB), sampleMask);
    std::fill(std::begin(caps.depthSampleMasks), std::end(caps.depthSampleMasks), sampleMask);

    gles.maxVertexAttributes = std::min(QueryInteger(gl, GL_MAX_VERTEX_ATTRIBS), 11);
    gles.hasVertexTextureFetch = QueryInteger(gl, GL_MAX_VERTEX_TEXTURE_IMAGE_UNITS) > 0;
    // Instancing further down is refused without uniform buffers, so a change to this rule changes
    // that one too.
    gles.hasUniformBuffers = r.desktop() || r.es3() || r.u({"GL_ARB_uniform_buffer_object"});
    if (gles.hasUniformBuffers)
    {
        gles.maxUniformBlockSize = QueryInteger(gl, GL_MAX_UNIFORM_BLOCK_SIZE);
        gles.maxUniformBufferBindings = std::min(QueryInteger(gl, GL_MAX_UNIFORM_BUFFER_BINDINGS), 64);
    }
    // ES 2 reports the limit in four-component vectors, later levels in single components.
    // Multiplying by 4 brings both to one unit: 128 vectors become 512 components.
    gles.maxVertexUniformComponents = level == 1 ? 4 * QueryInteger(gl, GL_MAX_VERTEX_UNIFORM_VECTORS)
                                                 : QueryInteger(gl, GL_MAX_VERTEX_UNIFORM_COMPONENTS);
    gles.defaultColorFormat = 0;
    // Detects a 16-bit back buffer with 5, 6 and 5 bits for red, green and blue. All three sizes
    // must match, and a desktop context keeps the default of 0.
    if (!r.desktop() && QueryInteger(gl, GL_RED_BITS) == 5 && QueryInteger(gl, GL_GREEN_BITS) == 6 &&
        QueryInteger(gl, GL_BLUE_BITS) == 5)
        gles.defaultColorFormat = 4;
    gles.hasES3Compatibility = r.desktop() && r.ext({"GL_ARB_ES3_compatibility"});
    gles.hasES31Compatibility = r.desktop() && r.ext({"GL_ARB_ES3_1_compatibility"});
    gles.hasGeometryShaders =
        r.desktop() || ((r.aep() || !clamped) &&
                        r.ext({"GL_ARB_geometry_shader4", "GL_OES_geometry_shader", "GL_EXT_geometry_shader"}));
    gles.hasTessellationShaders =
        r.between(8, 13) || ((r.aep() || !clamped) && r.ext({"GL_ARB_tessellation_shader", "GL_OES_tessellation_shader",
                                                             "GL_EXT_tessellation_shader"}));
    gles.hasBufferStorage = r.between(12, 13) || r.u({"GL_ARB_buffer_storage", "GL_EXT_buffer_storage"});
    gles.hasMultisampleBlitScaled = r.u({"GL_EXT_framebuffer_multisample_blit_scaled"});
    gles.hasInvalidateFramebuffer =
        r.between(11, 13) || r.es3() || r.u({"GL_ARB_invalidate_subdata", "GL_EXT_discard_framebuffer"});
    gles.desktopES2CompatWorkaround =
        r.desktop() && (!r.ext({"GL_ARB_ES2_compatibility"}) || gles.isIntel || gles.isAMD);
    gles.hasDepth24 = level == 1 ? r.ext({"GL_OES_depth24"}) : true;
    gles.isNotDesktopLevel = !r.desktop();
    gles.hasCopyImage =
        r.between(11, 13) || r.aep() || r.u({"GL_ARB_copy_image", "GL_OES_copy_image", "GL_EXT_copy_image"});
    caps.copyTextureSupport = gles.hasCopyImage ? 31 : 0;
    gles.usesDesktopContext = r.desktop() || HasCommandLineArgument("force-desktop-glcontext");
    gles.hasSamplerObjects = r.between(7, 13) || r.es3() || r.u({"GL_ARB_sampler_objects"});
    gles.hasMapBuffer = r.desktop() || r.u({"GL_OES_mapbuffer", "GL_ARB_vertex_buffer_object"});
    gles.hasMapBufferRange = r.desktop() || r.es3() || r.u({"GL_EXT_map_buffer_range", "GL_ARB_map_buffer_range"});
    gles.hasQueryBufferObject = r.between(12, 13) || r.u({"GL_ARB_query_buffer_object", "GL_AMD_query_buffer_object"});
    gles.hasCopyBuffer = r.desktop() || r.es3() || r.u({"GL_ARB_copy_buffer"});
    gles.hasIndirectParameters = r.u({"GL_ARB_indirect_parameters"});
    gles.hasClearBufferObject = r.between(12, 13) || r.u({"GL_ARB_clear_buffer_object"});
    gles.isES31OrDesktop = r.desktop() || r.es31();
    gles.hasStencilTexturing = r.between(11, 13) || r.es31() || r.u({"GL_ARB_stencil_texturing"});
    gles.hasES3LevelFeatures = gles.hasES3LevelShaders = r.desktop() || r.es3();
    // High precision is optional in ES 2 fragment shaders. GL answers with zeros for a precision
    // it lacks, and the variables start at zero, so any non-zero value proves support. Later
    // levels guarantee it and need no query.
    if (level == 1 && gl.glGetShaderPrecisionFormat)
    {
        GLint range[2] = {0, 0};
        GLint precision = 0;
        gl.glGetShaderPrecisionFormat(GL_FRAGMENT_SHADER, GL_HIGH_FLOAT, range, &precision);
        gles.hasHighPrecisionFragment = range[0] != 0 || range[1] != 0 || precision != 0;
    }
    else
        gles.hasHighPrecisionFragment = true;
    gles.hasShaderTextureLod = level == 1 ? r.ext({"GL_EXT_shader_texture_lod"}) : true;
    gles.vivanteWorkaround = gles.isVivante;
    gles.hasTextureMaxLevel = level == 1 ? r.ext({"GL_APPLE_texture_max_level"}) : true;
    gles.maliWorkaround = gles.isMali;
    gles.isDesktopLevel = r.desktop();
    gles.hasES2Compatibility = r.between(9, 13) || IsES(level) || r.u({"GL_ARB_ES2_compatibility"});
    // The Intel exclusion applies to the desktop half alone; an ES level passes on any GPU.
    gles.hasImplementationColorReadFormat =
        IsES(level) || ((r.between(9, 13) || r.u({"GL_ARB_ES2_compatibility"})) && !gles.isIntel);
    gles.hasInternalFormatQuery2 = r.between(11, 13) || r.u({"GL_ARB_internalformat_query2"});

    // Blits.
    gles.hasFramebufferBlit = r.desktop() || r.es3() ||
                              (r.u({"GL_NV_framebuffer_blit"}) && r.u({"GL_NV_read_buffer"})) ||
                              r.u({"GL_ARB_framebuffer_blit"});
    gles.hasMultisampleBlit = r.desktop() || gles.hasFramebufferBlit || r.ext({"GL_APPLE_framebuffer_multisample"});
    gles.framebufferTarget = gles.hasMultisampleBlit && gles.isVivante ? 0x8CA9 : 0x8D40;

    // Transform feedback.
    if (level == 1)
        gles.maxTransformFeedbackBuffers = 0;
    else if (r.between(8, 13))
        gles.maxTransformFeedbackBuffers = std::min(QueryInteger(gl, GL_MAX_TRANSFORM_FEEDBACK_BUFFERS), 4);
    else if (r.u({"GL_ARB_transform_feedback3"}))
        gles.maxTransformFeedbackBuffers = std::min(QueryInteger(gl, GL_MAX_TRANSFORM_FEEDBACK_BUFFERS), 4);
    else
        gles.maxTransformFeedbackBuffers = (r.desktop() || r.es3()) ? 1 : 0;
    // Follows from the buffer count: 0 at level 1, at most 4 where several buffers can be queried,
    // and 1 on the remaining desktop and ES 3 levels.
    caps.hasTransformFeedback = gles.maxTransformFeedbackBuffers > 0;

    // Instancing.
    caps.hasInstancing =
        gles.hasUniformBuffers && !r.between(6, 8) &&
        (r.between(9, 13) || r.es3() ||
         r.u({"GL_NV_draw_instanced", "GL_EXT_draw_instanced", "GL_ARB_draw_instanced", "ANGLE_instanced_arrays"}));

    // Texture formats.
    const bool RG = HasTextureRG(gl, level, clamped);
    const bool FLOAT = r.desktop() || r.es3() || r.u({"GL_OES_texture_float", "GL_ARB_texture_float"});
    const bool HALF = r.desktop() || r.es3() || r.u({"GL_OES_texture_half_float", "GL_ARB_texture_float"});
    // AMD is left out even when the level or an extension promises ETC2. The ETC1 entry and the
    // whole range from 41 to 47 depend on this value.
    const bool ETC2 = !gles.isAMD && (r.between(11, 13) || r.es3() ||
                                      r.u({"GL_ARB_ES3_compatibility", "WEBGL_compressed_texture_es3"}));
    // Points into the caller's record, so each assignment takes effect there. Indices not written
    // below, such as 0, 1 or 13, keep the value they had on entry.
    bool* formats = caps.supportsTextureFormat;
    formats[2] = formats[5] = formats[6] = false;
    formats[7] = true;
    formats[8] = r.desktop();
    // On ES this needs full swizzle support and 16-bit normalised textures; on desktop the swizzle
    // alone decides.
    formats[9] = gles.textureSwizzleSupport == 2 && (!IsES(level) || r.ext({"GL_EXT_texture_norm16"}));
    formats[10] =
        caps.hasS3TCCompression || r.u({"GL_EXT_texture_compression_dxt1", "GL_ANGLE_texture_compression_dxt1"});
    formats[11] =
        caps.hasS3TCCompression || r.u({"GL_CHROMIUM_texture_compression_dxt3", "GL_ANGLE_texture_compression_dxt3"});
    formats[12] =
        caps.hasS3TCCompression || r.u({"GL_CHROMIUM_texture_compression_dxt5", "GL_ANGLE_texture_compression_dxt5"});
    // Any swizzle support is enough here, whereas format 9 wants the value 2. A "Radeon HD 4850"
    // is given 0 above and so loses both formats.
    formats[14] = gles.textureSwizzleSupport != 0;
    formats[15] = formats[16] = RG && HALF;
    formats[17] = HALF;
    formats[18] = formats[19] = RG && FLOAT;
    formats[20] = FLOAT;
    const bool pvrtc = r.u({"GL_IMG_texture_compression_pvrtc", "WEBGL_compressed_texture_pvrtc"});
    for (int format = 30; format <= 33; ++format)
        formats[format] = pvrtc;
    // ETC2 decoders also read ETC1 data, so ETC2 support is enough without an ETC1 extension.
    formats[34] = r.u({"GL_OES_compressed_ETC1_RGB8_texture", "WEBGL_compressed_texture_etc1"}) || ETC2;
    formats[35] = formats[36] =
        r.u({"GL_AMD_compressed_ATC_texture", "GL_ATI_texture_compression_atitc", "WEBGL_compressed_texture_atc"});
    for (int format = 41; format <= 47; ++format)
        formats[format] = ETC2;
    const bool astc =
        (!clamped || r.aep()) && r.ext({"GL_KHR_texture_compression_astc_ldr", "WEBGL_compressed_texture_astc_ldr"});
    for (int format = 48; format <= 59; ++format)
        formats[format] = astc;

    // Random-write formats.
    for (bool& format : caps.supportsRandomWriteFormat)
        format = false;
    // The table was cleared just before, so a context without compute ends up with no random-write
    // format. Desktop adds six formats to the six that ES also gets.
    if (caps.hasComputeShaders)
    {
        for (int format : {0, 2, 11, 14, 17, 19})
            caps.supportsRandomWriteFormat[format] = true;
        if (r.desktop())
            for (int format : {8, 12, 13, 15, 16, 18})
                caps.supportsRandomWriteFormat[format] = true;
    }

    // Shader API tags.
    gles.shaderApiTagCount = 0;
    // The tags end in a space as part of their text. Level 1 gives "gles ", levels 2 to 4 give
    // "gles3 ", and a level that is neither ES nor desktop adds no tag and leaves the count at 0.
    const char* tag = r.desktop() ? "glcore " : level == 1 ? "gles " : r.between(2, 4) ? "gles3 " : nullptr;
    if (tag)
        gles.shaderApiTags[gles.shaderApiTagCount++] = tag;
}
