/*
 * Draws a camera's lens flares as textured quads strung along the line from each flare through the
 * centre of the view. Descriptions are registered by flare ID, while FlareManager holds the flares
 * and a brightness per flare for each camera that a FlareLayer has added. RenderFlares goes over
 * the flares twice: first it moves each brightness towards 1 or 0 depending on view and occlusion,
 * then it builds and draws quads for those above 0. A camera without brightness values draws
 * nothing.
 */
#include "Runtime/Rendering/LensFlares.h"
#include "Runtime/Rendering/BuiltinShaderMaterial.h"

#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Camera/HaloAndFlareRecords.h"
#include "Runtime/Core/Callbacks/EngineModules.h"
#include "Runtime/Geometry/RaycastHit.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Lighting/RenderSettings.h"
#include "Runtime/Math/ColorSpace.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Meshes/MeshVertexFormat.h"
#include "Runtime/Meshes/VertexData.h"
#include "Runtime/Rendering/Halos.h"
#include "Runtime/ShaderAssets/Material.h"
#include "Runtime/ShaderAssets/Shader.h"
#include "Runtime/ShaderRuntime/PassState.h"
#include "Runtime/ShaderRuntime/ShaderObjects.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/RovedPropertySheet.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Textures/Texture.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace lens_flares
{
// Used both to request the vertex format and to draw the chunks, so it has to agree with the
// members of HaloVertex.
constexpr uint32_t kFlareChannelMask =
    (1u << kShaderChannelVertex) | (1u << kShaderChannelColor) | (1u << kShaderChannelTexCoord0);
// The map stores bare pointers and owns nothing: a description must be unregistered before it is
// destroyed, or lookups return a dangling pointer.
std::map<int32_t, const FlareDescription*> gDescriptions;
BuiltinShaderMaterial gFlareMaterial(kBuiltinShaderTypeLensFlare);

// Flares draw position, colour and uv: the format is found once, when graphics start.
struct FlareVertexFormatRequest
{
    VertexFormatRequest request;
    FlareVertexFormatRequest() { VertexFormatRequest::Register(request, kFlareChannelMask); }
} gFlareVertexFormat;

uint8_t ToByte(float value)
{
    // Clamping first keeps the cast in range, and the added half rounds: 0.5 gives 128, and 1
    // gives 255.5, cut to 255.
    return uint8_t(std::clamp(value, 0.0f, 1.0f) * 255.0f + 0.5f);
}

// One quad's four vertices facing the camera position.
void BuildQuad(const Vector3f& centre, const Vector3f& cameraPosition, float p, float q, const ColorRGBA8& color,
               const FlareUVRect& uv, HaloVertex out[4])
{
    Quaternionf facing;
    Vector3f toCamera = cameraPosition - centre;
    // The look rotation fails when the camera is straight above or below the quad, as the view
    // direction then runs along the up axis; the x axis serves instead. If both fail, as with the
    // camera at the centre, the default rotation is used.
    if (!LookRotation(toCamera, Vector3f{0.0f, 1.0f, 0.0f}, facing) &&
        !LookRotation(toCamera, Vector3f{1.0f, 0.0f, 0.0f}, facing))
        facing = Quaternionf{};
    const Vector3f right = RotateVectorByQuat(facing, Vector3f{1.0f, 0.0f, 0.0f});
    const Vector3f up = RotateVectorByQuat(facing, Vector3f{0.0f, 1.0f, 0.0f});
    // Opposite corners are negatives of each other and the two diagonals are perpendicular, so p
    // and q describe a square at any angle. With p = q = 1 the corners are (-1,-1), (1,-1), (1,1)
    // and (-1,1); with p = 1.4 and q = 0 they form a diamond of nearly the same size. The
    // rectangle counts down from the image's top, hence the flipped v.
    out[0] = HaloVertex{centre - right * p - up * q, color, uv.left, 1.0f - uv.top};
    out[1] = HaloVertex{centre + right * q - up * p, color, uv.right, 1.0f - uv.top};
    out[2] = HaloVertex{centre + right * p + up * q, color, uv.right, 1.0f - uv.bottom};
    out[3] = HaloVertex{centre - right * q + up * p, color, uv.left, 1.0f - uv.bottom};
}
} // namespace lens_flares

// A known ID gets the new description, and null removes the entry. The object itself is not
// copied.
void RegisterFlareDescription(int32_t flareID, const FlareDescription* description)
{
    if (description != nullptr)
        lens_flares::gDescriptions[flareID] = description;
    else
        lens_flares::gDescriptions.erase(flareID);
}

const FlareDescription* FindFlareDescription(int32_t flareID)
{
    const auto found = lens_flares::gDescriptions.find(flareID);
    return found != lens_flares::gDescriptions.end() ? found->second : nullptr;
}

float FadeFlareBrightness(float brightness, float target, float fadeSpeed, float dt)
{
    if (target > brightness)
        return std::min(1.0f, brightness + fadeSpeed * dt);
    if (target < brightness)
        return std::max(0.0f, brightness - fadeSpeed * dt * 0.5f);
    return brightness;
}

// Takes a viewport point, with x and y from 0 to 1 across the view and z as depth. A flare exactly
// on the border counts as outside, and a directional one has no distance to compare with the far
// plane.
bool IsFlareInView(const Vector3f& point, bool directional, float farClip)
{
    return (directional || farClip > point.z) && point.x > 0.0f && point.x < 1.0f && point.y > 0.0f && point.y < 1.0f;
}

// Finds the part of the texture that holds image u. The insets hx and hy, half a texel each, keep
// filtering from picking up the neighbouring image.
FlareUVRect FlareElementRect(int32_t layout, int32_t u, float hx, float hy)
{
    if (layout == 0)
    {
        // Image 0 fills the upper half. Images 1 to 4 lie below it in two columns and two rows:
        // for u = 3, left is 0 and top is 0.5 + 0.25 * 1 = 0.75.
        if (u <= 0)
            return FlareUVRect{hx, 1.0f - hx, hy, 0.5f - hy};
        const float left = (u % 2 == 1) ? 0.0f : 0.5f;
        const float top = 0.5f + 0.25f * float((u - 1) / 2);
        return FlareUVRect{left + hx, left + 0.5f - hx, top + hy, top + 0.25f - hy};
    }
    if (layout == 1)
    {
        // Image 0 again takes the upper half, and 1 and 2 are stacked in the lower left. Images 3
        // to 10 are small cells in the lower right: u = 6 gives left 0.75 and top 0.5 + 0.125 * 1
        // = 0.625.
        if (u <= 0)
            return FlareUVRect{0.0f, 1.0f - hx, 0.0f, 0.5f - hy};
        if (u == 1)
            return FlareUVRect{0.0f, 0.5f - hx, 0.5f + hy, 0.75f - hy};
        if (u == 2)
            return FlareUVRect{0.0f, 0.5f - hx, 0.75f + hy, 1.0f};
        const float left = (u % 2 == 1) ? 0.5f : 0.75f;
        const float top = 0.5f + 0.125f * float((u - 3) / 2);
        return FlareUVRect{left + hx, left + 0.25f - hx, top + hy, top + 0.125f - hy};
    }
    // Layouts from 2 up are square grids with layout - 1 cells per side. Layout 5 has 4 x 4 cells,
    // so u = 6 is row 1, column 2, with left 0.5 and top 0.25 before the insets.
    const int32_t n = layout - 1;
    const int32_t row = u / n, column = u % n;
    const float cell = 1.0f / float(n);
    return FlareUVRect{float(column) * cell + hx, float(column + 1) * cell - hx, float(row) * cell + hy,
                       float(row + 1) * cell - hy};
}

namespace lens_flares
{
// Whether a collider of the occluding layers lies between the camera and the
// flare (along the negated direction, far out, for a directional one). Nothing
// occludes without a physics module.
bool IsFlareOccluded(const Vector3f& cameraPosition, const FlareManager::Flare& flare)
{
    IRaycast* raycast = GetIRaycast();
    if (raycast == nullptr)
        return false;
    // For a directional flare the position field holds a direction, and the flare lies against it.
    Vector3f direction = flare.directional ? -flare.position : flare.position - cameraPosition;
    const float length = Magnitude(direction);
    // Too short a vector has no usable direction and would divide by almost zero. The negated test
    // catches NaN as well.
    if (!(length > 0.00001f))
        return false;
    direction = direction / length;
    RaycastHit hit;
    // The ray ends at the flare, so colliders behind it do not count. The mask is inverted because
    // the flare lists the layers to ignore.
    return raycast->Raycast(cameraPosition, direction, hit, ~flare.ignoredLayers, 0,
                            flare.directional ? 10000.0f : length);
}
} // namespace lens_flares

int32_t FlareManager::RenderFlares(Camera& camera, ShaderPassContext& context, float deltaTime)
{
    using namespace lens_flares;
    FlareManager& manager = *this;
    // The array runs parallel to the flare list, which is why both loops keep the flare's own
    // index and step over unused slots instead of packing them.
    float* brightness = manager.GetBrightness(camera.GetInstanceID());
    GfxDevice* device = FindGfxDevice();
    if (brightness == nullptr || device == nullptr)
        return 0;
    const dynamic_array<FlareManager::Flare>& flares = manager.GetFlares();
    const Vector3f cameraPosition = camera.GetPosition();
    // Visibility and fading for this camera.
    for (size_t i = 0; i < flares.size(); ++i)
    {
        const FlareManager::Flare& flare = flares[i];
        if (!flare.used)
            continue;
        const Vector3f world = flare.directional ? cameraPosition + flare.position : flare.position;
        const Vector3f viewport = camera.WorldToViewportPoint(world);
        const bool seen = IsFlareInView(viewport, flare.directional, camera.GetFar()) &&
                          !IsFlareOccluded(cameraPosition, flare);
        brightness[i] = FadeFlareBrightness(brightness[i], seen ? 1.0f : 0.0f, flare.fadeSpeed, deltaTime);
    }

    // The fades above are already stored, so they keep advancing while the material is
    // unavailable.
    Material* material = gFlareMaterial.Get();
    if (material == nullptr)
        return 0;
    const Matrix4x4f& worldToCamera = camera.GetWorldToCameraMatrix();
    const Matrix4x4f cameraToWorld = camera.GetCameraToWorldMatrix();
    const RenderSettings* settings = GetRenderSettings();
    const bool linear = GetActiveColorSpace() == kLinearColorSpace;
    const FastPropertyName flareTexture = FastPropertyName::GetID("_FlareTexture");
    const Shading::Shader* runtime = material->GetShader()->GetRuntimeShader();
    // The vertices come out in world space, so the current world matrix is set aside for the loop
    // and put back at the end.
    const Matrix4x4f savedWorld = device->GetWorldMatrix();
    device->SetWorldMatrix(Matrix4x4f{});
    int32_t drawn = 0;
    for (size_t i = 0; i < flares.size(); ++i)
    {
        const FlareManager::Flare& flare = flares[i];
        const FlareDescription* description = flare.used ? FindFlareDescription(flare.flareID) : nullptr;
        auto* texture = description != nullptr ? dynamic_cast<Texture*>(DereferenceInstanceID(description->textureID))
                                               : nullptr;
        // A texture can only be found through a description, so once it is known to be non-null,
        // the description can be read too.
        if (brightness[i] <= 0.0f || texture == nullptr || description->elements.empty())
            continue;
        Vector3f view = worldToCamera.MultiplyPoint3(flare.position);
        if (flare.directional)
        {
            const Vector3f d = worldToCamera.MultiplyVector3(flare.position);
            // A directional flare has no place of its own, so it is put in front of the camera at
            // twice the near distance, where the near plane does not cut it. With near at 0.3 and
            // a direction z of 1, view.z becomes -0.6.
            view = d * (-2.0f * camera.GetNear());
        }
        float intensity = brightness[i] * flare.brightness;
        if (description->useFog && settings != nullptr)
            intensity *= 1.0f - settings->CalcFogFactor(-view.z);
        // The zero case is answered directly, without going through the conversion.
        const float gamma = intensity <= 0.0f ? 0.0f : LinearToGammaSpace(intensity);
        const float hx = 0.5f / float(std::max(texture->GetDataWidth(), 1));
        const float hy = 0.5f / float(std::max(texture->GetDataHeight(), 1));

        // The flare's quads, each drawn with the flare's texture as "_FlareTexture".
        DynamicVBO& vbo = device->GetDynamicVBO();
        DynamicVBOChunkHandle chunk;
        const uint32_t quads = uint32_t(description->elements.size());
        // Indices have 16 bits and each element takes 4 vertices, so a description may hold 16384
        // elements before they wrap. A failed request skips just this flare.
        if (!vbo.GetChunk(sizeof(HaloVertex), quads * 4, quads * 6, kPrimitiveTriangles, &chunk))
            continue;
        auto* out = static_cast<HaloVertex*>(chunk.vertices);
        auto* index = static_cast<uint16_t*>(chunk.indices);
        for (uint32_t e = 0; e < quads; ++e)
        {
            const FlareElement& element = description->elements[e];
            // Size is a percentage of the depth, which cancels the perspective and keeps the flare
            // equally large on screen: size 10 at depth 50 gives 5, half the quad's side.
            float s = element.size * -view.z * 0.01f;
            if (element.zoom)
                s *= intensity;
            float p = s, q = s;
            if (element.rotate)
            {
                // A rotating element turns with the flare's direction from the view's centre. For
                // a view x, y of (3, 4) and s = 1, p is 0.84 and q is 1.12. At the centre itself
                // there is no direction, so (1, 0) is used.
                const float length = std::sqrt(view.x * view.x + view.y * view.y);
                const float dx = length > 0.00001f ? view.x / length : 1.0f;
                const float dy = length > 0.00001f ? view.y / length : 0.0f;
                p = s * 1.4f * dx;
                q = s * 1.4f * dy;
            }
            ColorRGBAf color = element.color;
            if (element.useLightColor)
                color = ColorRGBAf{color.r * flare.color.r, color.g * flare.color.g, color.b * flare.color.b,
                                   color.a * flare.color.a};
            // An element that takes the light's colour without fading keeps full strength until
            // the flare's brightness reaches 0. The others are scaled, alpha included.
            const float scale = (!element.useLightColor || element.fade) ? gamma : 1.0f;
            ColorRGBA8 packed(ToByte(color.r * scale), ToByte(color.g * scale), ToByte(color.b * scale),
                              ToByte(color.a * scale));
            // The scaling was done on gamma values, so the conversion has to follow it. Alpha is
            // not a colour and stays as it is.
            if (linear)
                packed = ColorRGBA8(ToByte(GammaToLinearSpace(packed.r / 255.0f)),
                                    ToByte(GammaToLinearSpace(packed.g / 255.0f)),
                                    ToByte(GammaToLinearSpace(packed.b / 255.0f)), packed.a);
            // Position 0 puts the element on the flare, 1 at the centre of the view and 2 mirrored
            // on the far side. Depth is left alone, so the elements share one plane.
            const float t = 1.0f - element.position;
            const Vector3f centre = cameraToWorld.MultiplyPoint3(Vector3f{view.x * t, view.y * t, view.z});
            BuildQuad(centre, cameraPosition, p, q, packed,
                      FlareElementRect(description->textureLayout, element.imageIndex, hx, hy), out + e * 4);
            // Two triangles share the diagonal from corner 0 to corner 2; element 1 writes 4, 5,
            // 6, 4, 6, 7.
            for (uint16_t k : {0, 1, 2, 0, 2, 3})
                *index++ = uint16_t(e * 4 + k);
        }
        // The chunk is handed back with the counts actually written before it can be drawn.
        vbo.ReleaseChunk(chunk, quads * 4, quads * 6);
        if (context.globalProperties != nullptr)
        {
            ShaderTextureSource source;
            if (ResolveSavedTexture(texture->GetInstanceID(), source))
                context.globalProperties->SetTexture(flareTexture, &source);
        }
        // The texture had to be in the global properties before this call applies the pass.
        // Without channels the draw is left out.
        if (const ChannelAssigns* channels = material->SetPass(0, context, runtime->activeSubShader))
            vbo.DrawChunk(chunk, *channels, kFlareChannelMask, gFlareVertexFormat.request.GetVertexDeclaration());
        // Counts the quads built, including those whose pass could not be applied.
        drawn += int32_t(quads);
    }
    device->SetWorldMatrix(savedWorld);
    return drawn;
}

// ---- Flare layer -------------------------------------------------------------------------------

ROVED_IMPLEMENT_OBJECT_CLASS(FlareLayer, "FlareLayer", false)

FlareLayer::FlareLayer(MemoryLabel label, ObjectCreationMode mode) : Behaviour(label, mode) {}

// The camera is taken out of the flare manager by RemoveFromManagers, not here.
FlareLayer::~FlareLayer() = default;

void FlareLayer::AddToManagers()
{
    // The camera is looked up on the same game object, and its instance ID is the key RenderFlares
    // asks for. Without an object or a camera nothing is added.
    const GameObject* gameObject = GetGameObjectPtr();
    if (const Roved::Component* camera =
            gameObject != nullptr ? gameObject->QueryComponentExactClassID(ClassID::Camera) : nullptr)
        GetFlareManager().AddCamera(camera->GetInstanceID());
}

void FlareLayer::RemoveFromManagers()
{
    // The camera is looked up afresh, not remembered, so it must still be on the object for its
    // entry to be removed.
    const GameObject* gameObject = GetGameObjectPtr();
    if (const Roved::Component* camera =
            gameObject != nullptr ? gameObject->QueryComponentExactClassID(ClassID::Camera) : nullptr)
        GetFlareManager().RemoveCamera(camera->GetInstanceID());
}

void RegisterRuntimeRenderingClasses()
{
    RegisterClassCallback(FlareLayer::kClassID, &FlareLayer::RegisterClass, nullptr, nullptr, nullptr);
}
