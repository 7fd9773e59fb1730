/*
 * Renders the surfaces of a GI system into an albedo or emission image by drawing their META
 * passes in lightmap space, then reads the result back to the CPU. The image is reordered to RGBA,
 * optionally dilated into uncovered texels and halved, and written into the caller's buffer. Alpha
 * carries coverage throughout: the target is cleared to alpha 0, and a texel counts as drawn once
 * its alpha is not 0. Mesh drawing goes through one installed function, without which no geometry
 * is drawn.
 */
#include "Runtime/GI/Enlighten/GIMetaPass.h"

#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/Camera/Renderer.h"
#include "Runtime/Camera/RenderTexturePool.h"
#include "Runtime/Core/Allocator/Memory.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/GfxDevice/BuiltinValuesByName.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GI/Enlighten/GIObjectLookups.h"
#include "Runtime/Lighting/LightmapSettings.h"
#include "Runtime/Math/ColorSpace.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/ShaderRuntime/PassState.h"
#include "Runtime/ShaderAssets/Material.h"
#include "Runtime/Textures/Image.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Textures/TextureFormat.h"

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

namespace
{
constexpr int32_t kNullDeviceRenderer = 4;

// The average of the covered texels among the listed ones (alpha-weighted colour,
// mean alpha); false when none is covered.
bool AverageCovered(const uint8_t* const* texels, int count, uint8_t out[4])
{
    // Weighting by alpha keeps faint texels from pulling the colour as strongly as full ones. A
    // red of 200 at alpha 255 and one of 100 at alpha 51 give (200 + 100 * 0.2) / 1.2, stored as
    // 183 where a plain mean gives 150; the alpha becomes 153.
    int covered = 0;
    float alphaSum = 0.0f, colourSum[3] = {0, 0, 0};
    for (int i = 0; i < count; ++i)
    {
        const uint8_t* t = texels[i];
        if (t[3] == 0)
            continue;
        ++covered;
        const float a = float(t[3]) / 255.0f;
        alphaSum += a;
        for (int k = 0; k < 3; ++k)
            colourSum[k] += a * (float(t[k]) / 255.0f);
    }
    // At least one covered texel is needed, otherwise the divisions below would be by zero. On
    // false, out is left as it was.
    if (!(float(covered) > 0.5f))
        return false;
    for (int k = 0; k < 3; ++k)
        out[k] = uint8_t(colourSum[k] * (1.0f / alphaSum) * 255.0f);
    out[3] = uint8_t(alphaSum * (1.0f / float(covered)) * 255.0f);
    return true;
}

ShaderPropertySheet* GlobalProperties()
{
    return GetDefaultPassContext().globalProperties;
}
} // namespace

// ---- Post-processing ----
void SwizzleARGBToRGBA(uint8_t* pixels, size_t texelCount)
{
    // Works in place, so the first byte is saved before the others move down: 255, 10, 20, 30
    // becomes 10, 20, 30, 255.
    for (size_t i = 0; i < texelCount; ++i)
    {
        uint8_t* t = pixels + i * 4;
        const uint8_t b0 = t[0];
        t[0] = t[1];
        t[1] = t[2];
        t[2] = t[3];
        t[3] = b0;
    }
}

namespace
{
// The covered texels of the 3 x 3 neighbourhood of (x, y), clipped at the borders
// (with identifiers: only those of the centre's identifier), averaged into out;
// false when none is covered.
bool AverageNeighbourhood(const uint8_t* in, int32_t width, int32_t height, int32_t x, int32_t y,
                          const uint32_t* identifiers, uint8_t* out)
{
    const size_t centre = size_t(y) * size_t(width) + size_t(x);
    // Nine entries are enough because the loops visit the centre and its eight neighbours once
    // each; a corner texel collects only four.
    const uint8_t* neighbours[9];
    int count = 0;
    for (int32_t dy = -1; dy <= 1; ++dy)
        for (int32_t dx = -1; dx <= 1; ++dx)
        {
            const int32_t nx = x + dx, ny = y + dy;
            if (nx < 0 || ny < 0 || nx >= width || ny >= height)
                continue;
            const size_t index = size_t(ny) * size_t(width) + size_t(nx);
            // Keeps the colour of one surface from bleeding into another that merely lies next to
            // it in the image.
            if (identifiers != nullptr && identifiers[index] != identifiers[centre])
                continue;
            neighbours[count++] = in + index * 4;
        }
    // The centre is in the list too. DilateOnce asks only for uncovered centres, whose alpha of 0
    // adds nothing to the average.
    return AverageCovered(neighbours, count, out);
}
} // namespace

bool AverageCoveredNeighbours(const uint8_t* in, int32_t width, int32_t height, int32_t x, int32_t y, uint8_t* out)
{
    return AverageNeighbourhood(in, width, height, x, y, nullptr, out);
}

bool AverageCoveredNeighboursSameId(const uint8_t* in, int32_t width, int32_t height, int32_t x, int32_t y,
                                    const uint32_t* identifiers, uint8_t* out)
{
    return AverageNeighbourhood(in, width, height, x, y, identifiers, out);
}

// Grows the covered area by one texel. The buffers must be distinct, or a texel filled early in
// the pass would spread further within the same pass. A texel without a covered neighbour is not
// written, so out must already hold alpha 0 there.
void DilateOnce(const uint8_t* in, uint8_t* out, int32_t width, int32_t height, const uint32_t* identifiers)
{
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
        {
            const size_t centre = size_t(y) * size_t(width) + size_t(x);
            const uint8_t* source = in + centre * 4;
            uint8_t* target = out + centre * 4;
            if (source[3] != 0)
                std::memcpy(target, source, 4);
            else if (identifiers != nullptr)
                AverageCoveredNeighboursSameId(in, width, height, x, y, identifiers, target);
            else
                AverageCoveredNeighbours(in, width, height, x, y, target);
        }
}

// Halves the image in place and packs it to the new width. That works because each block is read
// completely before its result is stored, and the result never lands on texels a later block still
// needs. An odd last row or column is dropped.
void DownsampleBox2x2(uint8_t* pixels, int32_t width, int32_t height)
{
    const int32_t w = width / 2, h = height / 2;
    for (int32_t j = 0; j < h; ++j)
        for (int32_t i = 0; i < w; ++i)
        {
            uint8_t result[4];
            for (int k = 0; k < 4; ++k)
            {
                const auto at = [&](int32_t x, int32_t y) { return uint32_t(pixels[(size_t(y) * size_t(width) + size_t(x)) * 4 + size_t(k)]); };
                // A plain mean with equal weights, rounded down: 10, 11, 11 and 11 sum to 43 and
                // give 10. Uncovered texels count as well and darken the result, so dilation has
                // to come first.
                result[k] = uint8_t((at(2 * i, 2 * j) + at(2 * i + 1, 2 * j) + at(2 * i, 2 * j + 1) + at(2 * i + 1, 2 * j + 1)) >> 2);
            }
            std::memcpy(pixels + (size_t(j) * size_t(w) + size_t(i)) * 4, result, 4);
        }
}

// The identifiers must match the full-size image, since all passes run before the first halving.
// The destination needs room for the reduced image only: 256 by 256 with two levels writes 64 by
// 64 texels, or 16384 bytes.
void DilateAndDownsample(const uint8_t* image, int32_t width, int32_t height, int32_t levels, int32_t passes,
                         uint8_t* destination, const uint32_t* identifiers)
{
    const size_t bytes = size_t(width) * size_t(height) * 4;
    // The second buffer starts at zero so that texels skipped by the first pass read as uncovered.
    // Later passes reuse the older image, where such texels were uncovered too, because covered
    // ones are copied on unchanged.
    std::vector<uint8_t> a(image, image + bytes), b(bytes, 0);
    for (int32_t pass = 0; pass < passes; ++pass)
    {
        DilateOnce(a.data(), b.data(), width, height, identifiers);
        // After the swap the newest image is in a, also when there are no passes at all.
        std::swap(a, b);
    }
    int32_t w = width, h = height;
    for (int32_t level = 0; level < levels; ++level)
    {
        DownsampleBox2x2(a.data(), w, h);
        w /= 2;
        h /= 2;
    }
    std::memcpy(destination, a.data(), size_t(w) * size_t(h) * 4);
}

// Returns false without touching the destination when an argument is out of range or the buffer is
// too small. A larger buffer is accepted, and the bytes beyond the image are left alone.
bool FinishGIImage(const uint8_t* image, int32_t width, int32_t height, uint8_t* destination, size_t destinationBytes,
                   int32_t levels, int32_t passes, bool postProcess, const uint32_t* identifiers)
{
    if (image == nullptr || destination == nullptr || width <= 0 || height <= 0 || levels < 0 || levels > 16)
        return false;
    // The shift gives the same size as halving step by step with integer division: 100 at three
    // levels goes 50, 25, 12, and 100 >> 3 is 12. Without post-processing the levels are ignored
    // and the image is kept at full size.
    const size_t finalBytes = postProcess ? size_t(width >> levels) * size_t(height >> levels) * 4
                                          : size_t(width) * size_t(height) * 4;
    // A destination of another size would be written past its end.
    ROVED_CHECK(destinationBytes >= finalBytes, false, "The GI image needs %zu bytes, the destination holds %zu",
                finalBytes, destinationBytes);
    if (postProcess)
        DilateAndDownsample(image, width, height, levels, passes, destination, identifiers);
    else
        std::memcpy(destination, image, finalBytes);
    return true;
}

// ---- Shader values ----
void SetLightmapSTBuiltins(const float scaleOffset[4])
{
    GfxDevice* device = FindGfxDevice();
    if (device == nullptr)
        return;
    const Vector4f st{scaleOffset[0], scaleOffset[1], scaleOffset[2], scaleOffset[3]};
    // Both names receive the same value, so a shader finds the rectangle whichever of the two
    // lightmap transforms it reads.
    SetBuiltinVector(*device, "roved_LightmapST", st);
    SetBuiltinVector(*device, "roved_DynamicLightmapST", st);
}

// Writes values shared by every material of the draw, so one call before the object loop is
// enough.
void SetMetaPassGlobals(int32_t flags, int32_t kind)
{
    ShaderPropertySheet* properties = GlobalProperties();
    if (properties == nullptr)
        return;
    // Bit 8 of the flags picks the first vertex component, otherwise the second is set. For the
    // fragment part, albedo turns on x whatever the flags say, and bit 2 or 4 turns on y. Flags 2
    // with emission thus give (0, 1) for both.
    const Vector4f vertexControl = (flags & 8) != 0 ? Vector4f{1, 0, 0, 0} : Vector4f{0, 1, 0, 0};
    const float x = (flags & 1) != 0 || kind == kGIImageAlbedo ? 1.0f : 0.0f;
    const float y = (flags & 6) != 0 ? 1.0f : 0.0f;
    LightmapSettings* settings = GetLightmapSettingsPtr();
    const float boost = settings != nullptr ? settings->GetGISettings().m_AlbedoBoost : 1.0f;
    properties->SetVector(FastPropertyName::GetID("roved_MetaVertexControl"), vertexControl, 0);
    properties->SetVector(FastPropertyName::GetID("roved_MetaFragmentControl"), Vector4f{x, y, 0, 0}, 0);
    // A boost of 0 would divide by zero and is passed on as 1; a boost of 4 is passed on as 0.25.
    properties->SetFloat(FastPropertyName::GetID("roved_OneOverOutputBoost"), 0, boost != 0.0f ? 1.0f / boost : 1.0f);
    properties->SetFloat(FastPropertyName::GetID("roved_MaxOutputValue"), 0, 0.97f);
    properties->SetFloat(FastPropertyName::GetID("roved_UseLinearSpace"), 0,
                         GetActiveColorSpace() == kLinearColorSpace ? 1.0f : 0.0f);
}

// Bit 2 asks for realtime emission and bit 4 for baked emission. With flags 6 either kind is
// enough.
bool MetaPassDrawsEmission(const Material& material, int32_t flags)
{
    return ((flags & 2) != 0 && MaterialHasRealtimeEmission(material)) ||
           ((flags & 4) != 0 && MaterialHasBakedEmission(material));
}

// ---- Rendering ----
namespace
{
// Shared by the whole process and null until SetMetaPassMeshDraw is called; DrawMetaPass skips
// every object while it is null.
MetaPassMeshDraw gMeshDraw = nullptr;

// Draws every object of the system with the META pass of each of its materials,
// the "Standard" material's where a material has none.
void DrawMetaPass(GfxDevice& device, int32_t flags, const MetaPassObject* objects, size_t count, int32_t kind)
{
    Material* fallback = Material::GetDefaultMaterial();
    const int32_t fallbackPass = fallback != nullptr ? GetMetaPassIndex(*fallback) : -1;
    SetMetaPassGlobals(flags, kind);
    for (size_t i = 0; i < count; ++i)
    {
        Renderer* renderer = dynamic_cast<Renderer*>(FindMeshRendererByInstanceID(objects[i].rendererInstanceID));
        if (renderer == nullptr || gMeshDraw == nullptr || renderer->GetMaterialCount() == 0)
            continue;
        // Places the object in its own rectangle of the image, so it must precede SetPass for each
        // object.
        SetLightmapSTBuiltins(objects[i].lightmapScaleOffset);
        for (int32_t slot = 0; slot < renderer->GetMaterialCount(); ++slot)
        {
            Material* material = PPtr<Material>::Dereference(renderer->GetMaterial(slot));
            int32_t pass = material != nullptr ? GetMetaPassIndex(*material) : -1;
            // The replacement happens before the emission test below, so a material without a META
            // pass is judged by the default material's emission and not by its own.
            if (pass < 0)
            {
                material = fallback;
                pass = fallbackPass;
            }
            if (material == nullptr || pass < 0)
            {
                PrintConsole("GI: material does not have Meta pass, and could not find default material. Object will "
                             "not be affecting GI.\n");
                continue;
            }
            // Materials without matching emission are left out altogether. Their texels keep alpha
            // 0 and are treated as uncovered, not as black.
            if (kind == kGIImageEmission && !MetaPassDrawsEmission(*material, flags))
                continue;
            const ChannelAssigns* channels = material->SetPass(pass, GetDefaultPassContext(), 0);
            if (channels != nullptr)
                gMeshDraw(*renderer, device, *channels, renderer->GetSubsetIndex(slot));
        }
    }
}
} // namespace

void SetMetaPassMeshDraw(MetaPassMeshDraw draw)
{
    gMeshDraw = draw;
}

// Lets the debug view draw a renderer's subset with a pass that it has applied itself. False also
// covers the case that no draw function is installed.
bool DrawMetaPassMesh(Renderer& renderer, GfxDevice& device, const ChannelAssigns& pass, int32_t subset)
{
    return gMeshDraw != nullptr && gMeshDraw(renderer, device, pass, subset);
}

namespace
{
bool RenderMetaPassToImage(int32_t kind, int32_t width, int32_t height, const MetaPassObject* objects, size_t count,
                           int32_t flags, Image& image)
{
    GfxDevice* device = FindGfxDevice();
    // Reformatting comes first and fixes the byte order the readback delivers, which is what the
    // swizzle at the end expects.
    image.Reformat(width, height, kTexFormatARGB32, true);
    if (device == nullptr)
        return false;
    RenderTexturePool& pool = GetRenderTexturePool();
    const int32_t temporaryID =
        pool.GetTemporary(width, height, 0, kRTFormatARGB32, 0, kind == kGIImageEmission ? 1 : 0, 0, 1);
    RenderTexture* target = PPtr<RenderTexture>::Dereference(temporaryID);
    if (target == nullptr)
        return false;
    // A frame is opened only if the caller has not done so, and only then closed below; ending the
    // caller's frame would cut its rendering short.
    const bool beganFrame = !device->IsInsideFrame();
    if (beganFrame)
        device->BeginFrame();
    const bool previousSRGB = device->GetSRGBWrite();
    // The write mode follows the temporary target, so values are encoded the way that target
    // stores them. The caller's mode is put back at the end.
    device->SetSRGBWrite(target->GetSRGBReadWrite());
    RenderTexture::SetActive(target, 0, -1, 0);
    // The alpha of 0 is what later marks a texel as not drawn; any other value would make the
    // dilation skip it.
    const float clear[4] = {0, 0, 0, 0};
    device->Clear(7, clear, 1.0f, 0);
    bool read = false;
    {
        DeviceMatrixScope saved(*device);
        Matrix4x4f projection;
        // Maps the unit square onto the whole target, so positions given as lightmap coordinates
        // from 0 to 1 fill the image.
        projection.SetOrtho(0.0f, 1.0f, 0.0f, 1.0f, -1.0f, 1.0f);
        device->SetProjectionMatrix(projection);
        device->SetViewMatrix(Matrix4x4f().SetIdentity());
        device->SetWorldMatrix(Matrix4x4f().SetIdentity());
        DrawMetaPass(*device, flags, objects, count, kind);
        const bool wireframe = device->GetWireframe();
        // The filled draw reaches only texels whose centre lies inside a triangle. Repeating it as
        // lines adds texels along the edges, which helps thin triangles and chart borders.
        device->SetWireframe(true);
        DrawMetaPass(*device, flags, objects, count, kind);
        device->SetWireframe(wireframe);
        // The readback has to happen while the temporary target is still active and before it goes
        // back to the pool.
        read = device->ReadbackImage(image, 0, 0, width, height, 0, 0);
    }
    pool.ReleaseTemporary(temporaryID);
    if (beganFrame)
        device->EndFrame();
    SwizzleARGBToRGBA(image.pixels, size_t(width) * size_t(height));
    device->SetSRGBWrite(previousSRGB);
    RenderTexture::SetActive(nullptr, 0, -1, 0);
    return read;
}

// If rendering or readback fails, the function leaves before FinishGIImage and the caller's buffer
// keeps its contents.
bool RenderImage(int32_t kind, int32_t width, int32_t height, const MetaPassObject* objects, size_t count,
                 uint8_t* destination, size_t destinationBytes, int32_t levels, int32_t passes, int32_t flags,
                 bool postProcess, const uint32_t* identifiers)
{
    Image image;
    if (!RenderMetaPassToImage(kind, width, height, objects, count, flags, image))
        return false;
    return FinishGIImage(image.pixels, width, height, destination, destinationBytes, levels, passes, postProcess,
                         identifiers);
}
} // namespace

// Width and height are those of the rendered image, before any halving, and the identifiers need
// one entry for each of its texels. The buffer size is checked only after rendering, so a buffer
// that is too small still costs the full draw.
bool RenderGIAlbedo(int32_t width, int32_t height, const MetaPassObject* objects, size_t count, uint8_t* destination,
                    size_t destinationBytes, int32_t levels, int32_t passes, int32_t flags, bool postProcess,
                    const uint32_t* identifiers)
{
    GfxDevice* device = FindGfxDevice();
    // A null device accepts calls but renders nothing, so it is turned away here together with a
    // missing one.
    ROVED_CHECK(device != nullptr && device->GetRenderer() != kNullDeviceRenderer, false,
                "Error: Global Illumination requires a graphics device to render albedo.");
    return RenderImage(kGIImageAlbedo, width, height, objects, count, destination, destinationBytes, levels, passes,
                       flags, postProcess, identifiers);
}

// Takes the same path as albedo, but draws only materials that emit under the given flags. With
// post-processing on, the gaps they leave are filled from emitting neighbours, up to one texel per
// pass and within the same identifier if identifiers are given.
bool RenderGIEmission(int32_t width, int32_t height, const MetaPassObject* objects, size_t count,
                      uint8_t* destination, size_t destinationBytes, int32_t levels, int32_t passes, int32_t flags,
                      bool postProcess, const uint32_t* identifiers)
{
    return RenderImage(kGIImageEmission, width, height, objects, count, destination, destinationBytes, levels, passes,
                       flags, postProcess, identifiers);
}
