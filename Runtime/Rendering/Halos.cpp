/*
 * Turns the halo manager's list into one strip of vertices and draws it for a camera. RenderHalos
 * tests each halo by view depth and layer, copies the ones that pass into chunks, gives each chunk
 * to a geometry job that writes its vertices, and waits for the jobs before it draws. The depth
 * found for the test is kept and used again for the fade, which relies on the test having been
 * passed. Jobs take halos, depths and camera position from their own chunk, not from the manager.
 */
#include "Runtime/Rendering/Halos.h"
#include "Runtime/Rendering/BuiltinShaderMaterial.h"

#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Math/ColorSpace.h"
#include "Runtime/Meshes/MeshVertexFormat.h"
#include "Runtime/Meshes/VertexData.h"
#include "Runtime/ShaderAssets/Material.h"
#include "Runtime/ShaderAssets/Shader.h"
#include "Runtime/ShaderRuntime/PassState.h"
#include "Runtime/ShaderRuntime/ShaderObjects.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace halos
{
constexpr uint32_t kHaloChannelMask =
    (1u << kShaderChannelVertex) | (1u << kShaderChannelColor) | (1u << kShaderChannelTexCoord0);

BuiltinShaderMaterial gHaloMaterial(kBuiltinShaderTypeLightHalo);

// Halos draw position, colour and uv: the format is found once, when graphics start.
struct HaloVertexFormatRequest
{
    VertexFormatRequest request;
    HaloVertexFormatRequest() { VertexFormatRequest::Register(request, kHaloChannelMask); }
} gHaloVertexFormat;

VertexDeclaration* HaloVertexDeclaration()
{
    return gHaloVertexFormat.request.GetVertexDeclaration();
}

uint8_t ToLinearByte(uint8_t value)
{
    const float linear = GammaToLinearSpace(float(value) / 255.0f);
    return uint8_t(std::clamp(linear, 0.0f, 1.0f) * 255.0f + 0.5f);
}

// Vectors of length 1e-5 or less give the fallback, which avoids dividing by a length near zero.
Vector3f NormalizeOr(const Vector3f& v, const Vector3f& fallback)
{
    const float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    return length > 1e-5f ? v * (1.0f / length) : fallback;
}

// Applies just the third row of the matrix, since x and y in view space are not needed. Points in
// front of the camera give negative values.
float ViewDepth(const Matrix4x4f& worldToCamera, const Vector3f& p)
{
    const Matrix4x4f& m = worldToCamera;
    return m.Get(2, 0) * p.x + m.Get(2, 1) * p.y + m.Get(2, 2) * p.z + m.Get(2, 3);
}
} // namespace halos

ColorRGBA8 HaloColorAtDepth(const ColorRGBA8& color, float size, float z, bool linear)
{
    using namespace halos;
    ColorRGBA8 faded = color;
    if (z > -2.0f * size)
    {
        // Expects z at or below -size, as IsHaloVisible ensures; f then runs from 1 at one radius
        // to 256 at two. For size 2 and z -3 it is floor(382.5 - 255 + 0.5) + 1 = 129, about half
        // brightness.
        const uint32_t f = uint32_t(std::floor(z * -255.0f / size - 255.0f + 0.5f)) + 1u;
        uint32_t packed;
        std::memcpy(&packed, &color, 4);
        // Scales two channels in one multiply, each with 8 spare bits above it. As f is at most
        // 256, a product fits its 16 bits and cannot spill into its neighbour. A channel of 200
        // with f 129 becomes 25800 >> 8 = 100. Alpha fades along with the colour.
        const uint32_t redBlue = ((packed & 0x00FF00FFu) * f >> 8) & 0x00FF00FFu;
        const uint32_t greenAlpha = (((packed >> 8) & 0x00FF00FFu) * f >> 8) & 0x00FF00FFu;
        packed = redBlue | greenAlpha << 8;
        std::memcpy(static_cast<void*>(&faded), &packed, 4);
    }
    // Conversion follows the fade, so the fade works on the stored gamma values. Alpha is left as
    // it is.
    if (linear)
    {
        faded.r = ToLinearByte(faded.r);
        faded.g = ToLinearByte(faded.g);
        faded.b = ToLinearByte(faded.b);
    }
    return faded;
}

bool IsHaloVisible(const HaloManager::Halo& halo, float z, uint32_t cullingMask)
{
    // The depth test also keeps the fade's division sound: a halo of size 0 passes with z at or
    // below 0, and then the fade branch is not entered.
    return z <= -halo.size && (halo.layerMask & cullingMask) != 0;
}

void BuildHaloVertices(const HaloManager::Halo& halo, const Vector3f& cameraPosition, float z, bool linear,
                       HaloVertex out[kHaloVerticesPerHalo])
{
    using namespace halos;
    const ColorRGBA8 color = HaloColorAtDepth(halo.color, halo.size, z, linear);
    const Vector3f toCamera = cameraPosition - halo.position;
    const Vector3f zAxis = NormalizeOr(toCamera, Vector3f{0.0f, 0.0f, 1.0f});
    Vector3f up{0.0f, 1.0f, 0.0f};
    Vector3f crossed = Cross(up, zAxis);
    // With the camera straight above or below the halo, up and zAxis are parallel and their cross
    // product vanishes, so the world x axis takes its place. For zAxis (0, 1, 0) this gives x =
    // (0, 0, 1) and y = (1, 0, 0).
    if (std::sqrt(crossed.x * crossed.x + crossed.y * crossed.y + crossed.z * crossed.z) <= 1e-5f)
        crossed = Cross(Vector3f{1.0f, 0.0f, 0.0f}, zAxis);
    const Vector3f x = NormalizeOr(crossed, Vector3f{1.0f, 0.0f, 0.0f});
    const Vector3f y = Cross(zAxis, x);
    const float s = halo.size;
    const Vector3f& p = halo.position;
    // The centre lies a third of the size behind the rim's plane, seen from the camera, so the
    // shape is a shallow cone.
    const HaloVertex centre{p - zAxis * (0.333f * s), color, 0.5f, 0.5f};
    const HaloVertex rim[8] = {
        {p - x * s, color, 0.0f, 0.5f}, {p - x * s - y * s, color, 0.0f, 0.0f},
        {p - y * s, color, 0.5f, 0.0f}, {p + x * s - y * s, color, 1.0f, 0.0f},
        {p + x * s, color, 1.0f, 0.5f}, {p + x * s + y * s, color, 1.0f, 1.0f},
        {p + y * s, color, 0.5f, 1.0f}, {p - x * s + y * s, color, 0.0f, 1.0f},
    };
    // C, C, then rim and centre alternating round and back to P0, then C, C: the
    // doubled centres join consecutive halos with degenerate triangles.
    int32_t n = 0;
    out[n++] = centre;
    // Nine rounds over eight rim points: i = 8 wraps to rim[0] and closes the ring. The count is 1
    // + 9 * 2 + 2 = 21, which must stay equal to kHaloVerticesPerHalo because the jobs space halos
    // by it.
    for (int32_t i = 0; i <= 8; ++i)
    {
        out[n++] = centre;
        out[n++] = rim[i % 8];
    }
    out[n++] = centre;
    out[n++] = centre;
}

namespace halos
{
// Job records for up to this many chunks sit on the stack.
constexpr int32_t kStackChunks = 24;

// One vertex job's copy of up to 64 drawn halos and their view depths.
struct HaloChunk
{
    int32_t count;
    Vector3f cameraPosition;
    bool linear;
    HaloManager::Halo halos[kHalosPerChunk];
    float depths[kHalosPerChunk];
    GeometryJobData output;
};

void BuildHaloChunkVertices(GeometryJobData* data)
{
    const auto& chunk = *static_cast<const HaloChunk*>(data->userData);
    auto* out = static_cast<HaloVertex*>(data->vertexData);
    if (out == nullptr)
        return;
    // Halo i starts at vertex i * 21, so the last of a full chunk ends at 64 * 21 = 1344, the
    // vertex count requested for it.
    for (int32_t i = 0; i < chunk.count; ++i)
        BuildHaloVertices(chunk.halos[i], chunk.cameraPosition, chunk.depths[i], chunk.linear,
                          out + size_t(i) * kHaloVerticesPerHalo);
}
} // namespace halos

int32_t RenderHalos(uint32_t cullingMask, ShaderPassContext& context, const Matrix4x4f& worldToCamera)
{
    using namespace halos;
    const dynamic_array<HaloManager::Halo>& all = GetHaloManager().GetHalos();
    GfxDevice* device = FindGfxDevice();
    if (all.empty() || device == nullptr)
        return 0;
    Material* material = gHaloMaterial.Get();
    if (material == nullptr)
        return 0;
    Matrix4x4f cameraToWorld;
    InvertMatrixGaussJordan(worldToCamera, cameraToWorld);
    const Vector3f cameraPosition = cameraToWorld.GetPosition();
    const bool linear = GetActiveColorSpace() == kLinearColorSpace;

    // The drawn halos in list order, 64 to a chunk.
    dynamic_array<HaloChunk> chunks(kMemTempJobAlloc);
    int32_t visible = 0;
    for (const HaloManager::Halo& halo : all)
    {
        const float z = ViewDepth(worldToCamera, halo.position);
        if (!IsHaloVisible(halo, z, cullingMask))
            continue;
        // A new chunk opens at visible counts 0, 64, 128 and so on, so 130 visible halos fill
        // chunks of 64, 64 and 2. HaloChunk{} starts the count at zero.
        if (visible % kHalosPerChunk == 0)
        {
            chunks.push_back(HaloChunk{});
            chunks.back().cameraPosition = cameraPosition;
            chunks.back().linear = linear;
        }
        HaloChunk& chunk = chunks.back();
        chunk.halos[chunk.count] = halo;
        chunk.depths[chunk.count] = z;
        ++chunk.count;
        ++visible;
    }
    if (visible == 0)
        return 0;

    const int32_t chunkCount = int32_t(chunks.size());
    GeometryJobInstruction stackInstructions[kStackChunks];
    dynamic_array<GeometryJobInstruction> heapInstructions(kMemTempAlloc);
    GeometryJobInstruction* instructions = stackInstructions;
    if (chunkCount > kStackChunks)
    {
        heapInstructions.resize(size_t(chunkCount));
        instructions = heapInstructions.data();
    }
    const uint32_t handle = device->AllocateGeometryJobHandle();
    for (int32_t i = 0; i < chunkCount; ++i)
    {
        HaloChunk& chunk = chunks[size_t(i)];
        chunk.output = GeometryJobData{};
        // Pointers into the chunk list are taken only now that it has stopped growing; an earlier
        // push_back could have moved the chunks. The list must also outlive the jobs, which
        // EndGeometryJob below sees to.
        chunk.output.userData = &chunk;
        instructions[i] = GeometryJobInstruction{};
        instructions[i].handle = handle;
        instructions[i].stride = sizeof(HaloVertex);
        instructions[i].vertexCount = uint32_t(chunk.count * kHaloVerticesPerHalo);
        instructions[i].output = &chunk.output;
    }
    DynamicVBOChunkHandle vertices;
    device->ScheduleDynamicVBOGeometryJobs(&BuildHaloChunkVertices, instructions, chunkCount, kPrimitiveTriangleStrip,
                                           &vertices);
    // Waits for every chunk's job and releases the dynamic-buffer chunk.
    device->EndGeometryJob(handle);
    if (!vertices.IsValid())
        return 0;

    DynamicVBO& vbo = device->GetDynamicVBO();
    const Matrix4x4f savedWorld = device->GetWorldMatrix();
    device->SetWorldMatrix(Matrix4x4f{});
    const Shading::Shader* runtime = material->GetShader()->GetRuntimeShader();
    if (const ChannelAssigns* channels = material->SetPass(0, context, runtime->activeSubShader))
        vbo.DrawChunk(vertices, *channels, kHaloChannelMask, HaloVertexDeclaration());
    // The caller's world matrix goes back even when SetPass gives no channels and nothing is
    // drawn.
    device->SetWorldMatrix(savedWorld);
    return visible;
}
