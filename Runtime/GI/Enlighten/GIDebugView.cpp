/*
 * Draws the GI debug overlay in immediate mode with three materials that are created when first
 * needed. The material getters set their properties and apply the pass, and the drawing functions
 * then issue geometry with the channel assignment they got back, so a getter has to come directly
 * before its geometry. A null assignment means the material could not be had, and that part of the
 * overlay is skipped. Matrices, viewport and wireframe mode are saved before a change and restored
 * afterwards.
 */
#include "Runtime/GI/Enlighten/GIDebugView.h"

#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/Camera/Renderer.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GI/Enlighten/GIMetaPass.h"
#include "Runtime/GI/Enlighten/GIObjectLookups.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Lighting/LightmapSettings.h"
#include "Runtime/Math/ColorSpace.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/ShaderAssets/Material.h"
#include "Runtime/ShaderAssets/ScriptMapper.h"
#include "Runtime/ShaderRuntime/PassState.h"
#include "Runtime/Textures/Texture2D.h"

#include <algorithm>

const ColorRGBAf GIDebugColor{125.0f / 255.0f, 176.0f / 255.0f, 250.0f / 255.0f, 95.0f / 255.0f};

namespace
{
constexpr uint32_t kHiddenMaterialFlags = 61;
const ColorRGBAf kFrameColor{1.0f, 1.0f, 1.0f, 1.0f};
// This frame colour marks a texture drawn at its own size, as opposed to one fitted to the screen.
const ColorRGBAf kUnscaledFrameColor{242.0f / 255.0f, 184.0f / 255.0f, 68.0f / 255.0f, 1.0f};

// A debug material made on first use and kept; a missing shader is looked for
// again on the next call.
struct DebugMaterial
{
    const char* shader;
    Material* material = nullptr;

    // Null is not remembered as a failure, so callers have to test the result every time.
    Material* Get()
    {
        if (material == nullptr)
            material = CreateHiddenMaterial(shader);
        return material;
    }
};
DebugMaterial gTextureMaterial{"Hidden/GIDebug/TextureUV"};
DebugMaterial gColorMaterial{"Unlit/Color"};
DebugMaterial gUVMaterial{"Hidden/GIDebug/UV1sAsPositions"};

// Properties must be set before this call, because the pass is applied with the values the
// material holds at that moment.
const ChannelAssigns* ApplyPass(Material& material)
{
    return material.SetPass(0, GetDefaultPassContext(), 0);
}

// The corners double as texture coordinates. Under the unit orthographic projection the quad fills
// the viewport, so the viewport alone decides where it appears.
void DrawUnitQuad(GfxDevice& device, const ChannelAssigns* pass)
{
    device.ImmediateBegin(kPrimitiveQuads, pass);
    const float corners[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (const auto& corner : corners)
    {
        device.ImmediateTexCoordAll(corner[0], corner[1], 0.0f);
        device.ImmediateVertex(corner[0], corner[1], 0.0f);
    }
    device.ImmediateEnd();
}

// Takes the points in pairs, one line per pair, so count has to be even; joined edges repeat their
// common point.
void DrawLines(GfxDevice& device, const ChannelAssigns* pass, const Vector3f* points, int count)
{
    device.ImmediateBegin(kPrimitiveLines, pass);
    for (int i = 0; i < count; ++i)
        device.ImmediateVertex(points[i].x, points[i].y, points[i].z);
    device.ImmediateEnd();
}

// The box is made one percent larger so that its lines do not coincide with faces lying on the
// bounds: an extent of 10 is drawn as 10.1.
void DrawWireBox(GfxDevice& device, const ChannelAssigns* pass, const AABB& bounds)
{
    const Vector3f grow = bounds.m_Extent * 0.01f;
    const Vector3f lo = bounds.m_Center - bounds.m_Extent - grow;
    const Vector3f hi = bounds.m_Center + bounds.m_Extent + grow;
    for (float y : {lo.y, hi.y})
    {
        // Eight points give the four edges of a horizontal face. The two faces and the four
        // uprights below make up the twelve edges of the box.
        const Vector3f face[8] = {{lo.x, y, lo.z}, {hi.x, y, lo.z}, {hi.x, y, lo.z}, {hi.x, y, hi.z},
                                  {hi.x, y, hi.z}, {lo.x, y, hi.z}, {lo.x, y, hi.z}, {lo.x, y, lo.z}};
        DrawLines(device, pass, face, 8);
    }
    const float corners[4][2] = {{lo.x, lo.z}, {hi.x, lo.z}, {hi.x, hi.z}, {lo.x, hi.z}};
    for (const auto& corner : corners)
    {
        const Vector3f edge[2] = {{corner[0], lo.y, corner[1]}, {corner[0], hi.y, corner[1]}};
        DrawLines(device, pass, edge, 2);
    }
}
} // namespace

// Clearing the pointer matters as much as the deletion, since Get would otherwise hand out a
// destroyed material.
void ReleaseGIDebugMaterials()
{
    for (DebugMaterial* debug : {&gTextureMaterial, &gColorMaterial, &gUVMaterial})
    {
        if (debug->material != nullptr)
            DeleteObject(debug->material);
        debug->material = nullptr;
    }
}

Material* CreateHiddenMaterial(const char* shaderName)
{
    ScriptMapper* mapper = GetScriptMapper();
    Shader* shader = mapper != nullptr ? mapper->FindShader(shaderName) : nullptr;
    if (shader == nullptr)
        return nullptr;
    return Material::CreateMaterial(shader, kHiddenMaterialFlags);
}

// Kinds 5 and 6 select the static UV set. Kind 5, for example, gives _StaticUV1 = 1, a decode
// range of 5 and no conversion to linear space, while kind 3 has the same range but _StaticUV1 =
// 0.
const ChannelAssigns* GetGIDebugTextureMaterial(Texture* texture, int32_t kind, const float scaleOffset[4])
{
    Material* material = gTextureMaterial.Get();
    if (material == nullptr)
        return nullptr;
    static const FastPropertyName mainTex = FastPropertyName::GetID("_MainTex");
    static const FastPropertyName staticUV1 = FastPropertyName::GetID("_StaticUV1");
    static const FastPropertyName decodeHDR = FastPropertyName::GetID("_Decode_HDR");
    static const FastPropertyName toLinear = FastPropertyName::GetID("_ConvertToLinearSpace");
    material->SetTexture(mainTex, texture);
    material->SetFloat(staticUV1, kind == 5 || kind == 6 ? 1.0f : 0.0f);
    // The decode range of the texture's encoding: 97 for emission, 5 for RGBM.
    const float range = kind == 2 ? 97.0f : kind == 3 || kind == 5 ? 5.0f : -1.0f;
    material->SetColor(decodeHDR, ColorRGBAf{range, 1.0f, 0.0f, 0.0f});
    // Only kinds 2 and 3 ask for the conversion, and only while the project runs in gamma space.
    material->SetFloat(toLinear, (kind == 2 || kind == 3) && GetActiveColorSpace() == kGammaColorSpace ? 1.0f : 0.0f);
    // The scale and offset are device values and not material properties, so they too must be in
    // place before the pass is applied.
    SetLightmapSTBuiltins(scaleOffset);
    return ApplyPass(*material);
}

const ChannelAssigns* GetGIDebugColorMaterial(const ColorRGBAf& color)
{
    Material* material = gColorMaterial.Get();
    if (material == nullptr)
        return nullptr;
    static const FastPropertyName colorName = FastPropertyName::GetID("_Color");
    material->SetColor(colorName, color);
    return ApplyPass(*material);
}

const ChannelAssigns* GetGIDebugUVMaterial(const ColorRGBAf& color, const float scaleOffset[4], int32_t uvKind)
{
    if (uvKind == -1)
        return nullptr;
    Material* material = gUVMaterial.Get();
    if (material == nullptr)
        return nullptr;
    static const FastPropertyName colorName = FastPropertyName::GetID("_Color");
    static const FastPropertyName staticUV1 = FastPropertyName::GetID("_StaticUV1");
    material->SetColor(colorName, color);
    // UV kind 0 reads the static lightmap UVs; the other kinds that get this far leave the switch
    // at 0.
    material->SetFloat(staticUV1, uvKind == 0 ? 1.0f : 0.0f);
    SetLightmapSTBuiltins(scaleOffset);
    return ApplyPass(*material);
}

// Captures the state on construction, so the object has to be created before the first change. It
// keeps a reference to the device, which must outlive it.
DeviceViewState::DeviceViewState(GfxDevice& device)
    : m_Device(device), m_Viewport(device.GetViewport()), m_World(device.GetWorldMatrix()),
      m_View(device.GetViewMatrix()), m_Projection(device.GetProjectionMatrix())
{
}

// Runs on every way out of the scope, which lets DrawGIDebugTexture return early without restoring
// anything by hand.
DeviceViewState::~DeviceViewState()
{
    m_Device.SetViewport(m_Viewport);
    m_Device.SetProjectionMatrix(m_Projection);
    m_Device.SetViewMatrix(m_View);
    m_Device.SetWorldMatrix(m_World);
}

// Only the world matrix is replaced: the bounds are already in world space, and the view and
// projection left by the camera place them on screen.
void DrawGIDebugBounds(const AABB& bounds)
{
    GfxDevice* device = FindGfxDevice();
    if (device == nullptr)
        return;
    const Matrix4x4f world = device->GetWorldMatrix();
    device->SetWorldMatrix(Matrix4x4f().SetIdentity());
    if (const ChannelAssigns* pass = GetGIDebugColorMaterial(GIDebugColor))
        DrawWireBox(*device, pass, bounds);
    device->SetWorldMatrix(world);
}

// Draws nothing for an object that is not a renderer. Where no scale and offset can be found, the
// identity stays in use and the UVs appear as the mesh stores them.
void DrawGIDebugRendererUVs(int32_t uvKind, Object& object)
{
    GfxDevice* device = FindGfxDevice();
    Renderer* renderer = dynamic_cast<Renderer*>(&object);
    if (device == nullptr || renderer == nullptr)
        return;
    float scaleOffset[4] = {1.0f, 1.0f, 0.0f, 0.0f};
    // Kind 1 takes the renderer's rectangle within its system, which matches a picture of that one
    // system. Kind 0 takes the renderer's own lightmap rectangle, and only if it has no subset
    // indices.
    if (uvKind == 1)
    {
        LightmapSettings* settings = GetLightmapSettingsPtr();
        const EnlightenRendererInformation* info =
            settings != nullptr ? settings->GetEnlightenSceneMapping().FindRendererInformation(renderer->GetInstanceID())
                                : nullptr;
        if (info != nullptr)
        {
            const Vector4f& st = info->dynamicLightmapSTInSystem;
            scaleOffset[0] = st.x;
            scaleOffset[1] = st.y;
            scaleOffset[2] = st.z;
            scaleOffset[3] = st.w;
        }
    }
    else if (uvKind == 0 && renderer->GetSubsetIndices().empty())
        std::copy(renderer->GetLightmapScaleOffset(), renderer->GetLightmapScaleOffset() + 4, scaleOffset);
    const ChannelAssigns* pass = GetGIDebugUVMaterial(GIDebugColor, scaleOffset, uvKind);
    if (pass == nullptr)
        return;
    // The previous mode is stored because the caller may already be drawing in wireframe.
    const bool wireframe = device->GetWireframe();
    device->SetWireframe(true);
    // One applied pass serves all material slots; the renderer's own materials play no part, only
    // the subset that each slot names.
    for (int32_t slot = 0; slot < renderer->GetMaterialCount(); ++slot)
        DrawMetaPassMesh(*renderer, *device, *pass, renderer->GetSubsetIndex(slot));
    device->SetWireframe(wireframe);
}

void DrawGIDebugTexture(Texture2D* texture, int32_t uvKind, Object* object, int32_t kind, float scale)
{
    GfxDevice* device = FindGfxDevice();
    if (texture == nullptr || device == nullptr)
        return;
    DeviceViewState saved(*device);
    const int32_t tw = texture->GetDataWidth(), th = texture->GetDataHeight();
    ScreenManager* screen = GetScreenManager();
    const int32_t sw = screen != nullptr ? screen->GetWidth() : 0, sh = screen != nullptr ? screen->GetHeight() : 0;
    int32_t w = tw, h = th;
    if (scale > 0.0f && tw > 0 && th > 0)
    {
        // The picture is fitted into the scaled screen with its proportions kept. On a 1920 by
        // 1080 screen at scale 0.25 the box is 477 by 267; a 128 by 64 texture has aspect 0.5, so
        // its height is min(238, 267) = 238 and its width 476.
        const int32_t aw = int32_t((float(sw - 10) + 0.5f) * scale);
        const int32_t ah = int32_t((float(sh - 10) + 0.5f) * scale);
        const float aspect = float(th) / float(tw);
        h = std::min(int32_t(float(aw) * aspect), ah);
        w = int32_t(float(h) / aspect);
    }
    Matrix4x4f projection;
    projection.SetOrtho(0.0f, 1.0f, 0.0f, 1.0f, -1.0f, 1.0f);
    device->SetProjectionMatrix(projection);
    device->SetViewMatrix(Matrix4x4f().SetIdentity());
    device->SetWorldMatrix(Matrix4x4f().SetIdentity());
    const ChannelAssigns* frame = GetGIDebugColorMaterial(scale > 0.0f ? kFrameColor : kUnscaledFrameColor);
    if (frame == nullptr)
        return;
    // The frame is a filled quad one pixel larger on each side, so it has to be drawn before the
    // picture, which then covers all but its border.
    device->SetViewport(RectInt{4, 4, w + 2, h + 2});
    DrawUnitQuad(*device, frame);
    const float identity[4] = {1.0f, 1.0f, 0.0f, 0.0f};
    const ChannelAssigns* image = GetGIDebugTextureMaterial(texture, kind, identity);
    if (image == nullptr)
        return;
    // This viewport also stays in force for the UV wireframe, which is why UVs from 0 to 1 fall
    // exactly on the picture.
    device->SetViewport(RectInt{5, 5, w, h});
    DrawUnitQuad(*device, image);
    // Terrains have no module in this program; mesh renderers show their layout.
    if (object != nullptr && scale > 0.0f && FindMeshRendererByInstanceID(object->GetInstanceID()) != nullptr)
        DrawGIDebugRendererUVs(uvKind, *object);
}
