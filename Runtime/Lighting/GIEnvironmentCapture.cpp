/*
 * Fills a six-face buffer with the ambient light for realtime GI, taking it from a rendered
 * skybox, three trilight colours or one flat colour according to the ambient mode. The skybox and
 * trilight paths go through an Image and CopyImageToEnvironmentFace, which applies a scale and
 * converts to linear; the flat path copies colours that are already linear. Intensity has to enter
 * once per path: through the context's scale for a skybox, within the ambient colours for the
 * other two. The skybox path draws one face at a time into a pooled render texture and reads it
 * back.
 */
#include "Runtime/Lighting/GIEnvironmentCapture.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/Camera/RenderTexturePool.h"
#include "Runtime/GfxDevice/BuiltinValuesByName.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/GraphicsCaps.h"
#include "Runtime/Lighting/GIChangeHashes.h"
#include "Runtime/Lighting/Light.h"
#include "Runtime/Lighting/RenderSettings.h"
#include "Runtime/Lighting/Skybox.h"
#include "Runtime/Math/ColorSpace.h"
#include "Runtime/ShaderAssets/Material.h"
#include "Runtime/Textures/Image.h"
#include "Runtime/Textures/ImageOperations.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Textures/TextureFormat.h"
#include "Runtime/Transform/Transform.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace
{
struct FaceAxes
{
    Vector3f right, up, forward;
};
// Each entry holds the rows of a view matrix. Forward points away from the face: on +X the
// direction (1, 0, 0) gets a view z of -1, in front of a camera that looks down -z. Right × up
// equals forward in each entry, so negating a single axis would mirror that face.
const FaceAxes kFaceAxes[6] = {
    {{0, 0, -1}, {0, -1, 0}, {-1, 0, 0}}, // +X
    {{0, 0, 1}, {0, -1, 0}, {1, 0, 0}},   // -X
    {{1, 0, 0}, {0, 0, 1}, {0, -1, 0}},   // +Y
    {{1, 0, 0}, {0, 0, -1}, {0, 1, 0}},   // -Y
    {{1, 0, 0}, {0, -1, 0}, {0, 0, -1}},  // +Z
    {{-1, 0, 0}, {0, -1, 0}, {0, 0, 1}},  // -Z
};
// Indexed by capture face: +X is face 0 and draws pass 2, +Z is face 4 and draws pass 0.
constexpr int32_t kFacePasses[6] = {2, 3, 4, 5, 0, 1};

// Texels are packed without padding. At resolution 4, face 2, row 1, column 3 is texel 32 + 4 + 3
// = 39 and starts at float 156. Nothing is range-checked here, so callers must pass indices that
// lie within the buffer.
float* FaceTexel(const EnvironmentFaceContext& context, int32_t face, int32_t row, int32_t column)
{
    const size_t r = size_t(context.resolution);
    return context.buffer + (size_t(face) * r * r + size_t(row) * r + size_t(column)) * 4;
}

// Copies four floats per texel, alpha included, without conversion, so the colour must arrive
// linear and with its intensity applied.
void FillFlat(int32_t resolution, float* buffer, const float color[4])
{
    const size_t count = size_t(resolution) * size_t(resolution) * 6;
    for (size_t i = 0; i < count; ++i)
        std::memcpy(buffer + i * 4, color, 16);
}

// Expects colours that are not yet linear, because the copy to the face converts them. The scale
// is 1 since they already carry the ambient intensity; another factor here would apply it twice.
void FillTrilight(int32_t resolution, float* buffer, const GIAmbientColors& colors)
{
    // In face order, +Y takes the sky colour, -Y the ground colour and the four sides the equator
    // colour.
    const float* faceColors[6] = {colors.equator, colors.equator, colors.sky, colors.ground, colors.equator, colors.equator};
    Image image(resolution, resolution, kTexFormatARGB32);
    const EnvironmentFaceContext context{buffer, resolution, 1.0f};
    for (int32_t face = 0; face < 6; ++face)
    {
        const float* c = faceColors[face];
        const ColorRGBA8 texel = ConvertColorToRGBA8(ColorRGBAf{c[0], c[1], c[2], c[3]});
        const uint8_t rgba[4] = {texel.r, texel.g, texel.b, texel.a};
        image.FillWithColor(rgba);
        CopyImageToEnvironmentFace(context, image, face);
    }
}

// The sun's local -z axis in world space, which points back towards a light that shines along +z.
// Without a sun, game object or transform the unrotated axis is used.
Vector3f SunDirection(const RenderSettings& settings)
{
    Light* sun = settings.GetSun();
    GameObject* gameObject = sun != nullptr ? sun->GetGameObjectPtr() : nullptr;
    const Transform* transform = gameObject != nullptr ? gameObject->GetTransform() : nullptr;
    return transform != nullptr ? transform->TransformDirection(Vector3f{0.0f, 0.0f, -1.0f})
                                : Vector3f{0.0f, 0.0f, -1.0f};
}

bool CaptureSkybox(int32_t resolution, float* buffer, Material& skybox, const RenderSettings& settings)
{
    const GraphicsCaps& caps = GetGraphicsCapabilities();
    GfxDevice* device = FindGfxDevice();
    if (!caps.supportsRenderTextures || device == nullptr)
        return false;
    // Only a frame begun here is ended here, so a capture made inside a running frame leaves that
    // frame open. Each exit below has to keep this pairing.
    const bool beganFrame = !device->IsInsideFrame();
    if (beganFrame)
        device->BeginFrame();
    if (!device->IsValidState())
    {
        if (beganFrame)
            device->EndFrame();
        return false;
    }
    RenderTexturePool& pool = GetRenderTexturePool();
    const bool half = caps.supportsRenderTextureFormat[kRTFormatARGBHalf];
    // An ID of 0 means no half-float target was obtained; the capture then falls back to 8 bits
    // per channel. floatImage keeps the readback image's format in step with that choice.
    int32_t temporaryID = half ? pool.GetTemporary(resolution, resolution, 0, kRTFormatARGBHalf, 0, 0, 0, 1) : 0;
    const bool floatImage = temporaryID != 0;
    if (temporaryID == 0)
        temporaryID = pool.GetTemporary(resolution, resolution, 0, kRTFormatARGB32, 0, 0, 0, 1);
    RenderTexture* target = PPtr<RenderTexture>::Dereference(temporaryID);
    if (target == nullptr)
    {
        if (beganFrame)
            device->EndFrame();
        return false;
    }
    {
        // Saved before the target, matrices and shader values change, and restored below before
        // the temporary goes back to the pool.
        const CameraRenderState saved;
        Image image(resolution, resolution, floatImage ? kTexFormatARGBFloat : kTexFormatARGB32);
        RenderTexture::SetActive(target, 0, -1, 0);
        device->SetWorldWinding(true);
        Matrix4x4f projection;
        // A 90 degree square view covers exactly one cube face, so the six views meet without gaps
        // or overlap.
        projection.SetPerspective(90.0f, 1.0f, 0.1f, 10.0f);
        device->SetProjectionMatrix(projection);
        SetupSkyboxShaderValues(*device);
        const Vector3f sun = SunDirection(settings);
        SetBuiltinVector(*device, "_WorldSpaceLightPos0", Vector4f{sun.x, sun.y, sun.z, 0.0f});
        // A skybox shader that multiplies by the light colour gets black, while the sun's
        // direction above stays available to it.
        SetBuiltinVector(*device, "_LightColor0", Vector4f{0.0f, 0.0f, 0.0f, 0.0f});
        // A material with exactly six passes has one pass per face; with another pass count the
        // sphere is drawn for each view.
        const bool sixFaces = skybox.GetPassCount() == 6;
        const bool flip = device->GetRenderer() == kGfxRendererMetal;
        const EnvironmentFaceContext context{buffer, resolution, settings.m_AmbientIntensity};
        for (int32_t face = 0; face < 6; ++face)
        {
            Matrix4x4f view;
            view.SetRowsFromAxes(kFaceAxes[face].right, kFaceAxes[face].up, kFaceAxes[face].forward);
            device->SetViewMatrix(view);
            const float clearColor[4] = {0, 0, 0, 0};
            // The six faces share one target, so each starts from a clear rather than from the
            // previous face's pixels.
            device->Clear(7, clearColor, 1.0f, 0);
            if (sixFaces)
                DrawSkyboxFace(skybox, kFacePasses[face]);
            else
                DrawSkyboxSphere(skybox);
            device->ReadbackImage(image, 0, 0, resolution, resolution, 0, 0);
            // On Metal the rows are reversed after readback, before they are copied in buffer
            // order.
            if (flip)
                image.FlipY();
            CopyImageToEnvironmentFace(context, image, face);
        }
        device->SetWorldWinding(false);
        saved.Restore();
    }
    pool.ReleaseTemporary(temporaryID);
    if (beganFrame)
        device->EndFrame();
    return true;
}
} // namespace

int32_t GetEnvironmentFacePass(int32_t face)
{
    return face >= 0 && face < 6 ? kFacePasses[face] : -1;
}

// Scales in gamma space and then converts to linear, for both formats, so that the same intensity
// has the same effect on either. Alpha becomes 1 whatever the image holds.
bool CopyImageToEnvironmentFace(const EnvironmentFaceContext& context, const ImageReference& image, int32_t face)
{
    // A face of another size would write past the buffer or leave texels unset.
    if (context.buffer == nullptr || face < 0 || face >= 6 || image.width != context.resolution ||
        image.height != context.resolution || image.pixels == nullptr)
        return false;
    const bool linear = GetActiveColorSpace() == kLinearColorSpace;
    if (image.format == kTexFormatARGB32)
    {
        // Folds the byte range into the scale: byte 128 gives 0.502 at scale 1 and 1.004 at scale
        // 2, with no clamp before the conversion.
        const float s = context.scale / 255.0f;
        for (int32_t row = 0; row < image.height; ++row)
        {
            const uint8_t* source = image.GetRow(row);
            for (int32_t column = 0; column < image.width; ++column)
            {
                const uint8_t* p = source + column * 4; // a, r, g, b
                float* texel = FaceTexel(context, face, row, column);
                for (int c = 0; c < 3; ++c)
                    texel[c] = GammaToLinearSpace(s * float(p[c + 1]));
                texel[3] = 1.0f;
            }
        }
        return true;
    }
    if (image.format == kTexFormatARGBFloat)
    {
        for (int32_t row = 0; row < image.height; ++row)
        {
            const float* source = reinterpret_cast<const float*>(image.GetRow(row));
            for (int32_t column = 0; column < image.width; ++column)
            {
                const float* p = source + column * 4;
                float* texel = FaceTexel(context, face, row, column);
                // In linear colour space the rendered values are linear, so they go to gamma for
                // the scaling and back. In gamma colour space they need only the final conversion.
                for (int c = 0; c < 3; ++c)
                    texel[c] = linear ? GammaToLinearSpace(context.scale * LinearToGammaSpace(p[c + 1]))
                                      : GammaToLinearSpace(context.scale * p[c + 1]);
                texel[3] = 1.0f;
            }
        }
        return true;
    }
    return false;
}

bool CaptureGIEnvironment(int32_t resolution, float* buffer)
{
    RenderSettings* settings = GetRenderSettings();
    if (buffer == nullptr || settings == nullptr || resolution <= 0)
        return false;
    Material* skybox = settings->m_SkyboxMaterial.Get();
    // Mode 0 without a skybox material falls through to the flat colour below instead of failing.
    if (settings->m_AmbientMode == 0 && skybox != nullptr)
        return CaptureSkybox(resolution, buffer, *skybox, *settings);
    if (settings->m_AmbientMode == 1)
    {
        FillTrilight(resolution, buffer, GetGIAmbientColors(*settings, false));
        return true;
    }
    // The copy does no conversion, so the colours are requested in linear form here, unlike for
    // the trilight.
    FillFlat(resolution, buffer, GetGIAmbientColors(*settings, true).sky);
    return true;
}
