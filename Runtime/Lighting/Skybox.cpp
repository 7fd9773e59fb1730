/*
 * Draws the sky around a camera, either as six cube faces with one material pass each or as a
 * sphere drawn once for each suitable pass. DrawSkybox sets the matrices and the light values,
 * then chooses the form by the pass count of the active subshader. The face vertices are a static
 * table and the sphere is computed; both are uploaded when first asked for and kept in one shared
 * record until ReleaseSkyboxBuffers. The vertex formats are cached separately and survive that
 * release. Drawing needs a graphics device, and the entry points return without effect when there
 * is none.
 */
#include "Runtime/Lighting/Skybox.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/Core/Allocator/Memory.h"
#include "Runtime/Core/CommandLine/CommandLine.h"
#include "Runtime/GfxDevice/BuiltinValuesByName.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Lighting/ForwardLights.h"
#include "Runtime/Lighting/Light.h"
#include "Runtime/Lighting/ReflectionProbes.h"
#include "Runtime/Lighting/RenderSettings.h"
#include "Runtime/Math/SphericalHarmonics.h"
#include "Runtime/Meshes/MeshVertexFormat.h"
#include "Runtime/Meshes/VertexData.h"
#include "Runtime/ShaderAssets/Material.h"
#include "Runtime/ShaderAssets/Shader.h"
#include "Runtime/ShaderRuntime/PassState.h"
#include "Runtime/ShaderRuntime/ShaderObjects.h"
#include "Runtime/Shaders/DynamicPropertySheet.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Transform/Transform.h"

#include <cmath>
#include <cstring>
#include <vector>

namespace
{
// 13 is 1 + 4 + 8, so bits 0, 2 and 3. The mask has to agree with the fields of both vertex
// structs.
constexpr uint32_t kSkyboxChannelMask = 13; // position, colour, first texture coordinate
constexpr uint32_t kOpaqueWhite = 0xFFFFFFFFu;

// ---- Face table ----
struct FaceCorners
{
    // Corners run round the face, from texture coordinate (0, 1) at a through (1, 1) and (1, 0) to
    // (0, 0) at d.
    float a[3], b[3], c[3], d[3];
};
// The row number is also the material pass that DrawSkyboxFace uses, so reordering rows puts the
// passes on the wrong sides.
constexpr FaceCorners kFaces[6] = {
    {{-1, 1, 1}, {1, 1, 1}, {1, -1, 1}, {-1, -1, 1}},     // +z
    {{1, 1, -1}, {-1, 1, -1}, {-1, -1, -1}, {1, -1, -1}}, // -z
    {{1, 1, 1}, {1, 1, -1}, {1, -1, -1}, {1, -1, 1}},     // +x
    {{-1, 1, -1}, {-1, 1, 1}, {-1, -1, 1}, {-1, -1, -1}}, // -x
    {{-1, 1, -1}, {1, 1, -1}, {1, 1, 1}, {-1, 1, 1}},     // +y
    {{-1, -1, 1}, {1, -1, 1}, {1, -1, -1}, {-1, -1, -1}}, // -y
};

SkyboxFaceVertex MakeFaceVertex(const float p[3], float u, float v)
{
    return SkyboxFaceVertex{{p[0], p[1], p[2]}, kOpaqueWhite, {u, v}};
}

struct FaceTable
{
    SkyboxFaceVertex vertices[36];
    FaceTable()
    {
        for (int f = 0; f < 6; ++f)
        {
            const FaceCorners& q = kFaces[f];
            const SkyboxFaceVertex a = MakeFaceVertex(q.a, 0, 1), b = MakeFaceVertex(q.b, 1, 1),
                                   c = MakeFaceVertex(q.c, 1, 0), d = MakeFaceVertex(q.d, 0, 0);
            // Two triangles that share the diagonal from a to c, wound the same way. Each face
            // takes six vertices, so face f starts at f * 6.
            const SkyboxFaceVertex order[6] = {a, b, c, a, c, d};
            std::memcpy(&vertices[f * 6], order, sizeof(order));
        }
    }
};
// Filled during static initialisation, so static initialisers elsewhere must not rely on
// GetSkyboxFaceVertices.
const FaceTable kFaceTable;

// sphereVertexCount has a meaning only while sphereBuffer is set; the two are filled and reset
// together.
struct SkyboxResources
{
    GfxBuffer* faceBuffer = nullptr;
    GfxBuffer* sphereBuffer = nullptr;
    int32_t sphereVertexCount = 0;
};
SkyboxResources gSkybox;

// ---- Sphere ----
struct Direction
{
    float x, y, z;
};

Direction Normalized(Direction d)
{
    // The input must not be the zero vector, as nothing guards the division. Midpoint therefore
    // must not be given two opposite directions.
    const float length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    return Direction{d.x / length, d.y / length, d.z / length};
}

Direction Midpoint(Direction a, Direction b)
{
    // The sum is the same in either order, so two triangles sharing an edge compute exactly the
    // same midpoint and no crack opens between them.
    return Normalized(Direction{(a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f, (a.z + b.z) * 0.5f});
}

float DistanceSquared(Direction a, Direction b)
{
    const float x = a.x - b.x, y = a.y - b.y, z = a.z - b.z;
    return x * x + y * y + z * z;
}

using Triangles = std::vector<Direction>;

Triangles Subdivide(const Triangles& in)
{
    // Expects whole triangles, three directions each, and returns four for every one.
    Triangles out;
    out.reserve(in.size() * 4);
    for (size_t i = 0; i < in.size(); i += 3)
    {
        const Direction a = in[i], b = in[i + 1], c = in[i + 2];
        const Direction ab = Midpoint(a, b), bc = Midpoint(b, c), ac = Midpoint(a, c);
        // Three corner triangles and the middle one, all with the winding of the input triangle.
        const Direction emitted[12] = {a, ab, ac, ab, b, bc, bc, ac, ab, c, ac, bc};
        out.insert(out.end(), emitted, emitted + 12);
    }
    return out;
}

// Splits the triangles near the horizon: the two sides from the apex opposite the
// flattest edge are halved, giving the apex triangle and a quadrilateral cut along
// its shorter diagonal.
Triangles RefineHorizon(const Triangles& in, float threshold)
{
    Triangles out;
    // A split triangle becomes three, so this is the largest size the result can reach.
    out.reserve(in.size() * 3);
    for (size_t i = 0; i < in.size(); i += 3)
    {
        const Direction v[3] = {in[i], in[i + 1], in[i + 2]};
        // One corner beyond the threshold is enough to pass the triangle on unchanged; only those
        // wholly inside the band are split.
        if (std::fabs(v[0].y) > threshold || std::fabs(v[1].y) > threshold || std::fabs(v[2].y) > threshold)
        {
            out.insert(out.end(), v, v + 3);
            continue;
        }
        // The edge with the smallest height difference stays whole and the corner opposite becomes
        // the apex. Heights 0, 0 and 0.2 give differences 0, 0.2 and 0.2, so ab is flattest and
        // the apex is corner 2. Ties for the smallest difference go to corner 1.
        const float ab = std::fabs(v[0].y - v[1].y), bc = std::fabs(v[1].y - v[2].y), ca = std::fabs(v[2].y - v[0].y);
        int apex;
        if (ab < bc && ab < ca)
            apex = 2;
        else if (bc < ca && bc < ab)
            apex = 0;
        else
            apex = 1;
        // Stepping on modulo 3 only rotates the corners, which keeps the winding.
        const Direction top = v[apex], left = v[(apex + 1) % 3], right = v[(apex + 2) % 3];
        const Direction leftMid = Midpoint(top, left), rightMid = Midpoint(top, right);
        const Direction apexTriangle[3] = {top, leftMid, rightMid};
        out.insert(out.end(), apexTriangle, apexTriangle + 3);
        // The quadrilateral leftMid, left, right, rightMid.
        if (DistanceSquared(leftMid, right) < DistanceSquared(left, rightMid))
        {
            // Cut from leftMid to right; the other branch cuts from left to rightMid.
            const Direction quad[6] = {leftMid, left, right, leftMid, right, rightMid};
            out.insert(out.end(), quad, quad + 6);
        }
        else
        {
            const Direction quad[6] = {leftMid, left, rightMid, left, right, rightMid};
            out.insert(out.end(), quad, quad + 6);
        }
    }
    return out;
}

VertexDeclaration* MakeDeclaration(int32_t texcoordDimension)
{
    VertexChannelsLayout layout{};
    BuildDefaultChannelLayout(kSkyboxChannelMask, kDefaultChannelFormats, layout.channels);
    // Overrides the default set by the call above, so it has to come after it. Faces use two
    // components, the sphere three, and a mismatch with the vertex struct would make the device
    // read the wrong bytes.
    layout.channels[kShaderChannelTexCoord0].dimension = uint8_t(texcoordDimension);
    return GetMeshVertexFormatManager().GetVertexFormat(layout)->GetVertexDeclaration(kSkyboxChannelMask, nullptr);
}

void DrawBuffer(GfxDevice& device, GfxBuffer* buffer, uint32_t stride, uint32_t firstVertex, uint32_t vertexCount,
                VertexDeclaration* declaration, const ChannelAssigns& channels)
{
    VertexStreamSource stream{buffer, stride};
    DrawBuffersRange range;
    range.topology = kPrimitiveTriangles;
    range.firstVertex = firstVertex;
    range.vertexCount = vertexCount;
    device.DrawBuffers(nullptr, &stream, 1, &range, 1, declaration, channels);
}

const Shading::SubShader* ActiveSubShader(Material& material, int32_t& index)
{
    Shader* shader = material.GetShader();
    if (shader == nullptr || shader->GetRuntimeShader() == nullptr)
        return nullptr;
    const Shading::Shader& runtime = *shader->GetRuntimeShader();
    // Written before the range test, so callers may use the index only when the returned subshader
    // is not null.
    index = runtime.activeSubShader;
    if (index < 0 || size_t(index) >= runtime.subShaders.size())
        return nullptr;
    return runtime.subShaders[size_t(index)];
}
} // namespace

// ---- Resources ----
const SkyboxFaceVertex* GetSkyboxFaceVertices()
{
    return kFaceTable.vertices;
}

void BuildSkySphereVertices(int32_t refinementPasses, SkySphereVertex*& vertices, int32_t& count)
{
    const Direction up{0, 1, 0}, down{0, -1, 0}, px{1, 0, 0}, nx{-1, 0, 0}, pz{0, 0, 1}, nz{0, 0, -1};
    // An octahedron: eight triangles, four around each pole.
    Triangles triangles = {up, nz, px, up, px, pz, up, pz, nx, up, nx, nz,
                           down, px, nz, down, pz, px, down, nx, pz, down, nz, nx};
    // Each pass multiplies by four, taking 24 vertices to 96, 384 and then 1536.
    for (int pass = 0; pass < 3; ++pass)
        triangles = Subdivide(triangles);
    // The second pass refines a narrower band inside the first, so triangles get smaller towards
    // the horizon. Only two thresholds exist: asking for more passes gives two, and zero or less
    // gives none.
    const float thresholds[2] = {0.5f, 0.25f};
    for (int pass = 0; pass < refinementPasses && pass < 2; ++pass)
        triangles = RefineHorizon(triangles, thresholds[pass]);
    count = int32_t(triangles.size());
    // The caller owns this block and gives it back through FreeSkySphereVertices, which uses the
    // same memory label.
    vertices = static_cast<SkySphereVertex*>(ROVED_MALLOC_ALIGNED(kMemDynamicArray, triangles.size() * sizeof(SkySphereVertex), 4));
    for (size_t i = 0; i < triangles.size(); ++i)
    {
        const Direction d = triangles[i];
        // On a unit sphere the position is also the view direction, so it serves as the
        // three-component texture coordinate too.
        vertices[i] = SkySphereVertex{{d.x, d.y, d.z}, kOpaqueWhite, {d.x, d.y, d.z}};
    }
}

void FreeSkySphereVertices(SkySphereVertex* vertices)
{
    ROVED_FREE(kMemDynamicArray, vertices);
}

GfxBuffer* GetSkyboxFaceBuffer()
{
    // Without a device this returns null and stores nothing, so a later call tries again.
    if (gSkybox.faceBuffer == nullptr)
        if (GfxDevice* device = FindGfxDevice())
        {
            gSkybox.faceBuffer = device->CreateVertexBuffer();
            device->UpdateBuffer(gSkybox.faceBuffer, 0, 0, sizeof(kFaceTable.vertices), kFaceTable.vertices, 0);
        }
    return gSkybox.faceBuffer;
}

GfxBuffer* GetSkySphereBuffer()
{
    if (gSkybox.sphereBuffer == nullptr)
        if (GfxDevice* device = FindGfxDevice())
        {
            SkySphereVertex* vertices = nullptr;
            int32_t count = 0;
            BuildSkySphereVertices(2, vertices, count);
            gSkybox.sphereBuffer = device->CreateVertexBuffer();
            device->UpdateBuffer(gSkybox.sphereBuffer, 0, 0, size_t(count) * sizeof(SkySphereVertex), vertices, 0);
            gSkybox.sphereVertexCount = count;
            // The vertices on the CPU serve only the upload; the record keeps the buffer and the
            // count.
            FreeSkySphereVertices(vertices);
        }
    return gSkybox.sphereBuffer;
}

int32_t GetSkySphereVertexCount()
{
    // Called for its side effect, as it fills in the count. Without a device the count stays 0.
    GetSkySphereBuffer();
    return gSkybox.sphereVertexCount;
}

VertexDeclaration* GetSkyboxFaceVertexFormat()
{
    // Built on the first call and kept for the rest of the program.
    static VertexDeclaration* declaration = MakeDeclaration(2);
    return declaration;
}

VertexDeclaration* GetSkySphereVertexFormat()
{
    static VertexDeclaration* declaration = MakeDeclaration(3);
    return declaration;
}

void ReleaseSkyboxBuffers()
{
    // With no device the record is left as it is, buffers included.
    GfxDevice* device = FindGfxDevice();
    if (device == nullptr)
        return;
    if (gSkybox.faceBuffer != nullptr)
        device->DeleteBuffer(gSkybox.faceBuffer);
    if (gSkybox.sphereBuffer != nullptr)
        device->DeleteBuffer(gSkybox.sphereBuffer);
    // Clears the pointers just deleted, so that the next request builds new buffers instead of
    // returning dead ones.
    gSkybox = SkyboxResources{};
}

// ---- Drawing ----
namespace
{
void SetSkyboxProbeValues(GfxDevice& device)
{
    // Sky shaders see no ambient probe: the values of an all-zero SH set reach the
    // device as a per-draw sheet, the way the render loops hand over a node's probe,
    // and the device's built-in block keeps the same values for programs bound later.
    static const char* const kSHNames[7] = {"roved_SHAr", "roved_SHAg", "roved_SHAb", "roved_SHBr",
                                            "roved_SHBg", "roved_SHBb", "roved_SHC"};
    const SHShaderConstants constants = PackSHShaderConstants(SphericalHarmonicsL2{});
    // The order has to match kSHNames, since the loop pairs the two by index.
    const Vector4f values[7] = {constants.a[0], constants.a[1], constants.a[2], constants.b[0],
                                constants.b[1], constants.b[2], constants.c};
    DynamicPropertySheet sheet(kMemTempAlloc);
    for (int i = 0; i < 7; ++i)
    {
        SetBuiltinVector(device, kSHNames[i], values[i]);
        sheet.SetChangedVector(FastPropertyName::GetID(kSHNames[i]), values[i]);
    }
    if (sheet.CommitChanges())
        device.SetShaderPropertiesCopied(sheet);
}
} // namespace

void SetupSkyboxShaderValues(GfxDevice& device)
{
    // These values stand when there is no sun: a black light with a fixed direction.
    Vector4f direction{0.0f, 0.0f, -1.0f, 0.0f};
    Vector4f color{0.0f, 0.0f, 0.0f, 0.0f};
    RenderSettings* settings = GetRenderSettings();
    if (Light* sun = settings != nullptr ? settings->GetSun() : nullptr)
    {
        // While a reflection probe renders the colour stays black, but the direction below is
        // still the sun's, so a sky that depends on the sun's position keeps its look.
        if (!IsRenderingReflectionProbe())
        {
            const ColorRGBAf& shaderColor = sun->GetLightData().m_ShaderParams.color;
            color = Vector4f{shaderColor.r, shaderColor.g, shaderColor.b, shaderColor.a};
        }
        GameObject* gameObject = sun->GetGameObjectPtr();
        if (const Transform* transform = gameObject != nullptr ? gameObject->GetTransform() : nullptr)
        {
            // The local -z axis, opposite to the transform's forward axis; the w of 0 marks a
            // direction.
            const Vector3f d = transform->TransformDirection(Vector3f{0.0f, 0.0f, -1.0f});
            direction = Vector4f{d.x, d.y, d.z, 0.0f};
        }
    }
    SetBuiltinVector(device, "_LightColor0", color);
    SetBuiltinVector(device, "_WorldSpaceLightPos0", direction);
    // A count of zero leaves the sky shader without vertex lights from earlier drawing.
    SetupVertexLights(0, nullptr, GetDefaultPassContext());
    SetSkyboxProbeValues(device);
}

void DrawSkyboxFace(Material& material, int32_t face)
{
    GfxDevice* device = FindGfxDevice();
    int32_t subShaderIndex = 0;
    const Shading::SubShader* subShader = ActiveSubShader(material, subShaderIndex);
    // The face number doubles as the pass number, so it has to be below both six and the pass
    // count.
    if (device == nullptr || subShader == nullptr || face < 0 || face >= 6 || face >= subShader->GetValidPassCount())
        return;
    const ChannelAssigns* channels = material.SetPass(face, GetDefaultPassContext(), subShaderIndex);
    if (channels == nullptr)
        return;
    // Face 2, for example, draws the six vertices from 12 onwards.
    DrawBuffer(*device, GetSkyboxFaceBuffer(), sizeof(SkyboxFaceVertex), uint32_t(face * 6), 6,
               GetSkyboxFaceVertexFormat(), *channels);
}

void DrawSkyboxSphere(Material& material)
{
    GfxDevice* device = FindGfxDevice();
    int32_t subShaderIndex = 0;
    const Shading::SubShader* subShader = ActiveSubShader(material, subShaderIndex);
    if (device == nullptr || subShader == nullptr)
        return;
    for (int32_t pass = 0; pass < subShader->GetValidPassCount(); ++pass)
    {
        // Sky passes are those that always draw or are lit as vertex or forward base passes.
        const int32_t type = subShader->GetPass(pass)->GetPassType();
        if (type != 0 && type != 1 && type != 4)
            continue;
        const ChannelAssigns* channels = material.SetPass(pass, GetDefaultPassContext(), subShaderIndex);
        // A pass that cannot be set is skipped and the remaining ones still draw.
        if (channels == nullptr)
            continue;
        // The count call creates the buffer itself when needed, so it does not matter which
        // argument is evaluated first.
        DrawBuffer(*device, GetSkySphereBuffer(), sizeof(SkySphereVertex), 0, uint32_t(GetSkySphereVertexCount()),
                   GetSkySphereVertexFormat(), *channels);
    }
    // With this argument the buffers go after each sphere draw, and the next draw builds them
    // again.
    if (HasCommandLineArgument("runNativeTests"))
        ReleaseSkyboxBuffers();
}

void DrawSkybox(Material* material, Camera& camera)
{
    GfxDevice* device = FindGfxDevice();
    if (material == nullptr || device == nullptr)
        return;
    DeviceMatrixScope saved(*device);
    const float farClip = camera.GetFar();
    const float nearClip = camera.GetNear() * 0.01f;
    Matrix4x4f world;
    // Centred on the camera, so the sky does not shift as the camera moves. The size lies beyond
    // the far clip, 10000 for a far clip of 1000, which works because the projection below has no
    // far limit.
    world.SetTranslate(camera.GetPosition());
    world.Scale(Vector3f{farClip * 10.0f, farClip * 10.0f, farClip * 10.0f});
    Matrix4x4f projection;
    if (camera.GetOrthographic())
        projection.SetIdentity();
    else
        projection = camera.CalculateProjection(nearClip, farClip, camera.GetFieldOfView(), camera.GetAspect());
    // The far clip at infinity, depth kept just inside the clip range.
    uint32_t bits = 0xBF7FFFEFu;
    float almostMinusOne;
    // Copying the bits gives exactly this float, about -0.999999, without reading an integer
    // through a float pointer.
    std::memcpy(&almostMinusOne, &bits, 4);
    // A point at distance d ahead gets depth 0.999999 - 1.999999 * nearClip / d. That is -1 at d =
    // nearClip and climbs towards 0.999999 without reaching 1, however large the sky is.
    projection.Get(2, 2) = almostMinusOne;
    projection.Get(2, 3) = nearClip * -1.999999f;
    // This also gives an orthographic camera a perspective divide: its identity matrix keeps x and
    // y scales of 1, so the sky still has depth instead of a single flat colour direction.
    projection.Get(3, 2) = -1.0f;
    device->SetProjectionMatrix(projection);
    device->SetWorldMatrix(world);
    SetupSkyboxShaderValues(*device);

    int32_t subShaderIndex = 0;
    const Shading::SubShader* subShader = ActiveSubShader(*material, subShaderIndex);
    // Only exactly six passes select the cube. Any other count goes to the sphere, as does a
    // missing subshader, for which DrawSkyboxSphere draws nothing.
    if (subShader != nullptr && subShader->GetValidPassCount() == 6)
        for (int32_t face = 0; face < 6; ++face)
            DrawSkyboxFace(*material, face);
    else
        DrawSkyboxSphere(*material);
}

Material* GetCameraSkyboxMaterial(Camera& /*camera*/)
{
    // No per-camera skybox component exists here: the render settings' material.
    RenderSettings* settings = GetRenderSettings();
    // Null when no settings are installed or their material does not resolve; DrawSkybox accepts
    // that and draws nothing.
    return settings != nullptr ? settings->m_SkyboxMaterial.Get() : nullptr;
}
