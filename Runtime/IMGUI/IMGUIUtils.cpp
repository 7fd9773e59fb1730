/*
 * Turns GUI rectangles into four or sixteen vertices and draws them through the device's dynamic
 * vertex buffer. The DrawGUITexture overloads end in one that snaps edges and picks a plain quad
 * or a nine-slice grid, and DrawGUIVertices uploads the result and draws it once for each usable
 * material pass. The materials, the clip texture and the default skin are made or loaded on first
 * request and remembered in gResources. Clipping works through a small texture with a transparent
 * border and a matrix that maps the clip rectangle onto its opaque middle.
 */
#include "Runtime/IMGUI/IMGUIUtils.h"

#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/GfxDevice/BuiltinValuesByName.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Loading/PersistentManager.h"
#include "Runtime/Meshes/MeshVertexFormat.h"
#include "Runtime/Meshes/VertexData.h"
#include "Runtime/Settings/BuiltinResourceManager.h"
#include "Runtime/ShaderAssets/Material.h"
#include "Runtime/ShaderAssets/ScriptMapper.h"
#include "Runtime/ShaderAssets/Shader.h"
#include "Runtime/ShaderRuntime/PassState.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Textures/BuiltinTextures.h"
#include "Runtime/Textures/Texture.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Textures/TextureFormat.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

// ---- Vertices ----

const uint16_t kGUIQuadIndices[6] = {0, 2, 1, 1, 2, 3};
// Two triangles for each of the nine cells of a 4 by 4 vertex grid stored row by row. The cell
// whose first corner is i uses i, i+4, i+1 and i+1, i+4, i+5, so 9 cells take 54 indices.
const uint16_t kGUINineSliceIndices[54] = {
    0, 4, 1,  1,  4,  5,  1, 5, 2,  2,  5,  6,  2,  6,  3,  3,  6,  7,  4,  8,  5,  5,  8,  9,  5,  9,  6,  6,  9,  10,
    6, 10, 7, 7, 10, 11, 8, 12, 9, 9, 12, 13, 9, 13, 10, 10, 13, 14, 10, 14, 11, 11, 14, 15};

namespace
{
// Used both to request the vertex format and to draw, so the two agree; it has to match the fields
// of GUIVertex.
constexpr uint32_t kGUIChannelMask =
    (1u << kShaderChannelVertex) | (1u << kShaderChannelColor) | (1u << kShaderChannelTexCoord0);

// Adding 0.5 before the cut rounds to the nearest step: 0.5 becomes 128 and 1.0 becomes 255. The
// clamp keeps values such as 1.2 from wrapping around in 8 bits.
uint8_t PackChannel(float v)
{
    return uint8_t(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f);
}

// GUI textures draw position, colour and uv, sampling "_MainTex": the vertex
// format and the property name are both asked for at start-up.
struct GUIStartupRequests
{
    VertexFormatRequest request;
    FastPropertyName mainTex;
    // Runs during static initialisation, through the global object declared with the struct.
    GUIStartupRequests()
    {
        VertexFormatRequest::Register(request, kGUIChannelMask);
        mainTex.Init("_MainTex");
    }
} gGUIStartup;


// The local ID of the default skin's script in the built-in resources file.
constexpr int64_t kGUISkinScriptLocalID = 11100;

// Internal materials are neither saved nor shown (hide and don't save).
constexpr uint32_t kInternalHideFlags = 61;

struct GUIResources
{
    Material* guiMaterial = nullptr;
    Shader* guiShader = nullptr;
    Material* clipMaterial = nullptr;
    Material* clipTextMaterial = nullptr;
    // The texture and the skin are held by instance ID, so one that was destroyed resolves to null
    // and is made or loaded again. The materials above are plain pointers without that check.
    int32_t clipTexture = 0;
    int32_t defaultSkin = 0;
    Rectf clipRect;
};
GUIResources gResources;

// Falls back to the error shader when the mapper is absent or does not know the name.
Shader* FindInternalShader(const char* name)
{
    ScriptMapper* mapper = GetScriptMapper();
    Shader* shader = mapper != nullptr ? mapper->FindShader(name) : nullptr;
    return shader != nullptr ? shader : Shader::GetErrorShader();
}

Material* CreateInternalMaterial(const char* shaderName)
{
    Shader* shader = FindInternalShader(shaderName);
    if (shader == nullptr)
        return nullptr;
    Material* material = Material::CreateMaterial(shader, kInternalHideFlags);
    if (material != nullptr)
        material->SetName(shaderName);
    return material;
}

// Zero on the outermost ring of texels and 255 inside. At 16 by 16 that leaves an opaque middle of
// 14 by 14, which GUIClipTextureMatrix relies on.
void FillClipTexel(uint8_t* texel, int32_t x, int32_t y, int32_t width, int32_t height)
{
    *texel = (x == 0 || y == 0 || x == width - 1 || y == height - 1) ? 0 : 255;
}

Material* EnsureClipMaterial(Material*& slot, const char* shaderName)
{
    if (slot == nullptr)
    {
        // Makes sure the clip texture has been made, and offered to the shaders as a global,
        // before the first material that clips is created.
        GetGUIClipTexture();
        // A failed creation leaves the slot null, so the next request tries again.
        slot = CreateInternalMaterial(shaderName);
    }
    return slot;
}
} // namespace

VertexFormatRequest& GetGUIVertexFormatRequest()
{
    return gGUIStartup.request;
}

ColorRGBA8 PackGUIColor(const ColorRGBAf& c)
{
    return ColorRGBA8(PackChannel(c.r), PackChannel(c.g), PackChannel(c.b), PackChannel(c.a));
}

// Halves go up for both signs: 2.5 becomes 3 and -2.5 becomes -2. Rounding halves away from zero
// would treat edges left and right of the origin differently.
float SnapGUIEdge(float v)
{
    return std::floor(v + 0.5f);
}

// Vertex row * 4 + column is the order that kGUINineSliceIndices expects. The array must have room
// for 16 vertices.
void WriteNineSlice(const NineSliceGrid& grid, ColorRGBA8 color, GUIVertex* vertices)
{
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            vertices[row * 4 + column] =
                GUIVertex{grid.x[column], grid.y[row], 0.0f, color, grid.u[column], grid.v[row]};
}

// ---- Resources ----

Material* GetGUIMaterial()
{
    if (gResources.guiMaterial == nullptr)
    {
        gResources.guiMaterial = CreateInternalMaterial("Hidden/Internal-GUITexture");
        gResources.guiShader = gResources.guiMaterial != nullptr ? gResources.guiMaterial->GetShader() : nullptr;
    }
    return gResources.guiMaterial;
}

Shader* GetGUIShader()
{
    // Called for its side effect: creating the material also fills in guiShader.
    GetGUIMaterial();
    return gResources.guiShader;
}

Material* GetGUIClipMaterial()
{
    return EnsureClipMaterial(gResources.clipMaterial, "Hidden/Internal-GUITextureClip");
}

Material* GetGUIClipTextMaterial()
{
    return EnsureClipMaterial(gResources.clipTextMaterial, "Hidden/Internal-GUITextureClipText");
}

Texture* GetGUIClipTexture()
{
    if (Texture* existing = PPtr<Texture>(gResources.clipTexture).Get())
        return existing;
    // Without a device nothing is remembered, so a later call can still create the texture.
    if (FindGfxDevice() == nullptr)
        return nullptr;
    Texture2D* texture = BuildBuiltinTexture2D("RovedGUIClip", 16, 16, kTexFormatAlpha8, &FillClipTexel, 0, false);
    if (texture == nullptr)
        return nullptr;
    texture->SetFilterMode(0);
    texture->SetWrapMode(1);
    gResources.clipTexture = texture->GetInstanceID();
    // Published globally under this name, so the materials need not each be given the texture.
    if (ShaderPropertySheet* global = GetDefaultPassContext().globalProperties)
        global->SetTextureID(FastPropertyName::GetID("_GUIClipTexture"), int32_t(texture->GetTextureID().id),
                             kTexDim2D);
    return texture;
}

// Drops the pointers without destroying the material; the next GetGUIMaterial makes a new one. The
// clip materials and the clip texture are left alone.
void ForgetGUIMaterials()
{
    gResources.guiMaterial = nullptr;
    gResources.guiShader = nullptr;
}

Object* GetDefaultSkin()
{
    if (Object* skin = PPtr<Object>(gResources.defaultSkin).Get())
        return skin;
    BuiltinResourceManager& resources = GetBuiltinResourceManager();
    if (!resources.IsRegistered())
        return nullptr;
    // The skin's script first: a behaviour cannot load its script while it loads.
    const int32_t script =
        GetPersistentManager().GetInstanceIDForPath(BuiltinResourceManager::kResourcePath, kGUISkinScriptLocalID);
    PPtr<Object>(script).Get();
    Object* skin = resources.GetResource(ClassID::MonoBehaviour, "GameSkin/GameSkin.guiskin");
    // An ID of 0 after a failure makes the next call look for the skin again.
    gResources.defaultSkin = skin != nullptr ? skin->GetInstanceID() : 0;
    return skin;
}

// ---- Clip rectangle ----

Matrix4x4f GUIClipTextureMatrix(const Rectf& rect)
{
    Matrix4x4f m;
    const float infinity = std::numeric_limits<float>::infinity();
    // The opaque middle spans 14 of 16 texels, which is 0.875, and starts after one texel, at
    // 0.0625. With x = 100 and width = 200 the scale is 0.004375 and the offset -0.375, so 100
    // maps to 0.0625 and 300 to 0.9375. Points outside land on the transparent border. A zero or
    // negative size gets an infinite scale, not a mirrored one.
    m.Get(0, 0) = rect.width > 0.0f ? 0.875f / rect.width : infinity;
    m.Get(1, 1) = rect.height > 0.0f ? 0.875f / rect.height : infinity;
    m.Get(0, 3) = 0.0625f - rect.x * m.Get(0, 0);
    m.Get(1, 3) = 0.0625f - rect.y * m.Get(1, 1);
    m.Get(2, 2) = 0.0f;
    m.Get(2, 3) = 1.0f;
    m.Get(3, 3) = 1.0f;
    return m;
}

// The rectangle is remembered even without a device, but the shader matrix is set only when there
// is one.
void SetGUIClipRect(const Rectf& rect)
{
    gResources.clipRect = rect;
    if (GfxDevice* device = FindGfxDevice())
        SetBuiltinMatrix(*device, "roved_GUIClipTextureMatrix", GUIClipTextureMatrix(rect));
}

const Rectf& GetGUIClipRect()
{
    return gResources.clipRect;
}

// ---- Drawing ----

void GUITextureScale(Texture& texture, float& scaleX, float& scaleY)
{
    // The scale stays 1 unless a 2D texture with a side that is not a power of two was padded on
    // the GPU. Then it is the used share: 100 by 60 stored in 128 by 64 gives 0.78125 and 0.9375.
    scaleX = scaleY = 1.0f;
    const int32_t w = texture.GetDataWidth(), h = texture.GetDataHeight();
    const bool powerOfTwo = (w & (w - 1)) == 0 && (h & (h - 1)) == 0;
    const bool padded = texture.GetGPUWidth() != w || texture.GetGPUHeight() != h;
    if (powerOfTwo || texture.GetDimension() != kTexDim2D || !padded)
        return;
    // With mipmaps, the top levels may be left out by the texture limit, so both sizes are shifted
    // alike: a limit of 1 compares 50 with 64.
    const int32_t m = texture.HasMipMaps() ? Texture::GetMasterTextureLimit() : 0;
    const int32_t gpuW = texture.GetGPUWidth() >> m, gpuH = texture.GetGPUHeight() >> m;
    // The shift can bring a small size down to 0; the scale then stays 1 instead of dividing by
    // zero.
    if (gpuW >= 1)
        scaleX = float(w >> m) / float(gpuW);
    if (gpuH >= 1)
        scaleY = float(h >> m) / float(gpuH);
}

// The source must hold vertexCount vertices. Sixteen are drawn as a nine-slice grid, and another
// count as one quad made from the first four.
void DrawGUIVertices(const GUIVertex* source, int32_t vertexCount, Texture* texture, Material* material,
                     const ShaderPropertySheet* properties)
{
    GfxDevice* device = FindGfxDevice();
    if (device == nullptr || texture == nullptr)
        return;
    if (material == nullptr)
        material = GetGUIMaterial();
    if (material == nullptr)
        return;
    const bool nineSlice = vertexCount == 16;
    const uint32_t indexCount = nineSlice ? 54 : 6;
    DynamicVBO& vbo = device->GetDynamicVBO();
    DynamicVBOChunkHandle chunk;
    if (!vbo.GetChunk(sizeof(GUIVertex), uint32_t(vertexCount), indexCount, kPrimitiveTriangles, &chunk))
        return;
    std::memcpy(chunk.vertices, source, sizeof(GUIVertex) * size_t(vertexCount));
    // The indices are 16 bits wide, hence two bytes each: 108 bytes for the grid and 12 for the
    // quad.
    std::memcpy(chunk.indices, nineSlice ? kGUINineSliceIndices : kGUIQuadIndices, indexCount * 2);
    vbo.ReleaseChunk(chunk, uint32_t(vertexCount), indexCount);

    // Without a property sheet the texture is written into the material itself and stays there
    // after the draw. With a sheet the material is left as it is, and the sheet is applied after
    // each pass is set.
    if (properties == nullptr)
    {
        float scaleX, scaleY;
        GUITextureScale(*texture, scaleX, scaleY);
        material->SetTexture(gGUIStartup.mainTex, texture);
        material->SetTextureScaleAndOffset(gGUIStartup.mainTex, scaleX, scaleY, 0.0f, 0.0f);
    }
    VertexDeclaration* declaration = GetGUIVertexFormatRequest().GetVertexDeclaration();
    ShaderPassContext& context = GetDefaultPassContext();
    // A pass for which SetPass returns null is skipped. The same uploaded chunk serves all the
    // passes.
    for (int32_t pass = 0; pass < material->GetPassCount(); ++pass)
        if (const ChannelAssigns* channels = material->SetPass(pass, context, 0))
        {
            if (properties != nullptr)
                device->SetShaderPropertiesCopied(*properties);
            vbo.DrawChunk(chunk, *channels, kGUIChannelMask, declaration);
        }
}

// Both vertical arrays start at the larger y, so the first row pairs the bottom of the rectangle
// with the bottom of the texture. For x = 10, width = 100, borders of 6, w = 32 and the full
// texture, x is 10, 16, 104, 110 and u is 0, 0.1875, 0.8125, 1. The border scale changes the
// texture side alone: 2 makes the inner u 0.375 and 0.625.
NineSliceGrid GUITextureNineSlice(const Rectf& r, const Rectf& s, float w, float h, int32_t left, int32_t right,
                                  int32_t top, int32_t bottom, float borderScale)
{
    // The edges are snapped, not the size, so rectangles that share an edge still meet. With x =
    // 0.4 and width 10.2 the edges become 0 and 11.
    const float x0 = SnapGUIEdge(r.x), x1 = SnapGUIEdge(r.x + r.width);
    const float y0 = SnapGUIEdge(r.y), y1 = SnapGUIEdge(r.y + r.height);
    const float bs = borderScale;
    return NineSliceGrid{
        {x0, x0 + float(left), x1 - float(right), x1},
        {y1, y1 - float(bottom), y0 + float(top), y0},
        {s.x, s.x + float(left) * bs / w, s.x + s.width - float(right) * bs / w, s.x + s.width},
        {s.y, s.y + float(bottom) * bs / h, s.y + s.height - float(top) * bs / h, s.y + s.height}};
}

// The borders are given in pixels of the target, and s is the part of the texture to show, in 0 to
// 1 coordinates. A null material means the default GUI material, chosen in DrawGUIVertices.
void DrawGUITexture(const Rectf& r, Texture* texture, const Rectf& s, int32_t left, int32_t right, int32_t top,
                    int32_t bottom, ColorRGBA8 color, float borderScale, Material* material)
{
    GetGUIMaterial();
    ROVED_CHECK_VOID(texture != nullptr, "DrawGUITexture: texture is null");
    const float w = float(texture->GetDataWidth()), h = float(texture->GetDataHeight());
    // Without borders the eight outer cells would be empty, so a single quad does the same with
    // four vertices.
    if (left == 0 && right == 0 && top == 0 && bottom == 0)
    {
        const float x0 = SnapGUIEdge(r.x), x1 = SnapGUIEdge(r.x + r.width);
        const float y0 = SnapGUIEdge(r.y), y1 = SnapGUIEdge(r.y + r.height);
        // The bottom of the GUI rectangle (larger y) shows the bottom of the texture.
        const GUIVertex quad[4] = {{x0, y1, 0.0f, color, s.x, s.y},
                                   {x1, y1, 0.0f, color, s.x + s.width, s.y},
                                   {x0, y0, 0.0f, color, s.x, s.y + s.height},
                                   {x1, y0, 0.0f, color, s.x + s.width, s.y + s.height}};
        DrawGUIVertices(quad, 4, texture, material);
        return;
    }
    GUIVertex vertices[16];
    WriteNineSlice(GUITextureNineSlice(r, s, w, h, left, right, top, bottom, borderScale), color, vertices);
    DrawGUIVertices(vertices, 16, texture, material);
}

void DrawGUITexture(const Rectf& screenRect, Texture* texture, ColorRGBA8 color, Material* material)
{
    DrawGUITexture(screenRect, texture, Rectf{0.0f, 0.0f, 1.0f, 1.0f}, 0, 0, 0, 0, color, 1.0f, material);
}

void DrawGUITexture(const Rectf& screenRect, Texture* texture, int32_t left, int32_t right, int32_t top,
                    int32_t bottom, ColorRGBA8 color, Material* material)
{
    DrawGUITexture(screenRect, texture, Rectf{0.0f, 0.0f, 1.0f, 1.0f}, left, right, top, bottom, color, 1.0f,
                   material);
}
