#include "Runtime/Rendering/CubemapFilter.h"

#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/GraphicsCaps.h"
#include "Runtime/Rendering/BuiltinShaderMaterial.h"
#include "Runtime/Rendering/DeferredLights.h"
#include "Runtime/ShaderAssets/Material.h"
#include "Runtime/ShaderAssets/Shader.h"
#include "Runtime/ShaderRuntime/PassState.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Textures/RenderTexture.h"

#include <algorithm>
#include <cmath>

namespace cubemap_filter
{
const float kCorners[6][4][3] = {
    {{1, 1, 1}, {1, 1, -1}, {1, -1, -1}, {1, -1, 1}},     {{-1, 1, -1}, {-1, 1, 1}, {-1, -1, 1}, {-1, -1, -1}},
    {{-1, 1, -1}, {1, 1, -1}, {1, 1, 1}, {-1, 1, 1}},     {{-1, -1, 1}, {1, -1, 1}, {1, -1, -1}, {-1, -1, -1}},
    {{-1, 1, 1}, {1, 1, 1}, {1, -1, 1}, {-1, -1, 1}},     {{1, 1, -1}, {-1, 1, -1}, {-1, -1, -1}, {1, -1, -1}},
};

BuiltinShaderMaterial gBlendMaterial("Hidden/CubeBlend", BuiltinShaderMaterial::WhenShaderMissing::kMakeNone);
BuiltinShaderMaterial gCopyMaterial("Hidden/CubeCopy", BuiltinShaderMaterial::WhenShaderMissing::kMakeNone);
BuiltinShaderMaterial gBlurMaterial("Hidden/CubeBlur", BuiltinShaderMaterial::WhenShaderMissing::kMakeNone);

Material* BlendMaterial()
{
    return gBlendMaterial.Get();
}

Material* CopyMaterial()
{
    return gCopyMaterial.Get();
}

Material* BlurMaterial()
{
    return gBlurMaterial.Get();
}

// The material whose pass 0 is applied, and the values each draw sets.
struct PassHolder
{
    Material* material = nullptr;
    const ChannelAssigns* pass = nullptr;

    void Use(Material& next)
    {
        if (material != &next)
        {
            material = &next;
            pass = nullptr;
        }
    }
};

void SetFloat(Material& material, const char* name, float value)
{
    material.SetFloat(FastPropertyName::GetID(name), value);
}

bool ClearsBeforeDrawing()
{
    const GraphicsCaps& caps = GetGraphicsCapabilities();
    return caps.clearsRenderTargetsBeforeDrawing || caps.clearsRenderTargetsBeforeDrawingWorkaround;
}

void DrawCubeFace(GfxDevice& device, PassHolder& holder, RenderTexture& target, int32_t mip, int32_t face, float depth)
{
    RenderTexture::SetActive(&target, mip, face);
    if (ClearsBeforeDrawing())
    {
        const float red[4] = {1.0f, 0.0f, 0.0f, 0.0f};
        device.Clear(7, red, 1.0f, 0);
    }
    // The projection the caller set stays valid for every face unless it moves by
    // half a texel, which depends on the target just made active.
    if (GetGraphicsCapabilities().needsHalfTexelOffset)
        SetupFullScreenOrthoProjection(false, device, -1.0f, 100.0f);
    // The values of this draw reach the pass when it is applied.
    holder.pass = SetMaterialPass(*holder.material, 0, GetDefaultPassContext());
    if (holder.pass == nullptr)
        return;
    const float (*c)[3] = kCorners[face];
    const float positions[4][2] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
    const int32_t corner[4] = {0, 3, 2, 1};
    device.ImmediateBegin(kPrimitiveQuads, holder.pass);
    for (int32_t i = 0; i < 4; ++i)
    {
        const float* d = c[corner[i]];
        device.ImmediateTexCoordAll(d[0], d[1], d[2]);
        device.ImmediateVertex(positions[i][0], positions[i][1], depth);
    }
    device.ImmediateEnd();
}

int32_t LevelSize(int32_t size, int32_t level)
{
    return level < 31 ? size >> level : 0;
}
} // namespace cubemap_filter

void GetCubeFaceCorners(int32_t face, float corners[4][3])
{
    const int32_t f = std::clamp(face, 0, 5);
    for (int32_t i = 0; i < 4; ++i)
        for (int32_t k = 0; k < 3; ++k)
            corners[i][k] = cubemap_filter::kCorners[f][i][k];
}

float CubemapGlossySourceLevel(int32_t size, int32_t level)
{
    const int32_t levelSize = cubemap_filter::LevelSize(size, level);
    if (levelSize <= 1)
        return 7.0f;
    const float roughness = float(level) / 6.0f;
    const float s = std::pow(roughness, 1.9f) * 2.0f * float(size);
    int32_t k = 0;
    while (k < 8 && std::ldexp(1.0f, k + 1) <= s)
        ++k;
    const float power = std::ldexp(1.0f, k);
    return std::max(0.0f, float(k - 1) + (s - power) / power);
}

float ClampCubemapBlend(float t)
{
    return std::clamp(t, 0.0f, 1.0f);
}

int32_t BlendCubemaps(Texture* a, Texture* b, RenderTexture& target, float t)
{
    using namespace cubemap_filter;
    Material* material = BlendMaterial();
    if (material == nullptr)
        return 0;
    GfxDevice& device = GetGfxDevice();
    material->SetTexture(FastPropertyName::GetID("_TexA"), a);
    material->SetTexture(FastPropertyName::GetID("_TexB"), b);
    SetFloat(*material, "_value", ClampCubemapBlend(t));
    RenderTexture::SetActive(&target, 0, 0);
    DeviceMatrixScope matrices(device);
    SetupFullScreenOrthoProjection(false, device, -1.0f, 100.0f);
    PassHolder holder;
    holder.Use(*material);
    const int32_t size = target.GetDataWidth();
    for (int32_t level = 0; LevelSize(size, level) >= 1; ++level)
    {
        SetFloat(*material, "_Level", float(level));
        for (int32_t face = 0; face < 6; ++face)
            DrawCubeFace(device, holder, target, level, face, 1.0f);
        if (!target.GetMipMap())
            break;
    }
    RenderTexture::SetActive(nullptr);
    return 1;
}

int32_t FilterCubemap(RenderTexture* a, RenderTexture* b, uint32_t flags, uint32_t faceMask, int32_t firstLevel,
                      int32_t lastLevel, bool finalStage)
{
    using namespace cubemap_filter;
    if (a == nullptr || b == nullptr)
        return -1;
    Material* copy = CopyMaterial();
    Material* blur = BlurMaterial();
    if (copy == nullptr || blur == nullptr)
        return -1;
    GfxDevice& device = GetGfxDevice();
    a->SetFilterMode(0);
    b->SetFilterMode(0);
    const bool beganFrame = !device.IsInsideFrame();
    if (beganFrame)
        device.BeginFrame();
    RenderTexture::SetActive(a, 0, 0);
    int32_t result = 0;
    {
        DeviceMatrixScope matrices(device);
        SetupFullScreenOrthoProjection(false, device, -1.0f, 100.0f);
        float depth = 1.0f;
        PassHolder holder;
        auto drawFaces = [&](Material& material, RenderTexture& target, int32_t level)
        {
            holder.Use(material);
            for (int32_t face = 0; face < 6; ++face)
                if ((faceMask & (1u << face)) != 0)
                {
                    depth -= 1.0f / 65536.0f;
                    DrawCubeFace(device, holder, target, level, face, depth);
                }
        };
        auto copyLevel = [&](RenderTexture& from, RenderTexture& to, int32_t level, float sourceLevel)
        {
            copy->SetTexture(FastPropertyName::GetID("_MainTex"), &from);
            SetFloat(*copy, "_Level", sourceLevel);
            drawFaces(*copy, to, level);
        };

        // The blur chain: odd levels read A and write B, even ones the other way.
        const int32_t size = a->GetDataWidth();
        bool complete = false;
        int32_t half = size / 2;
        for (int32_t level = 1; half > 0; ++level, half /= 2)
        {
            if (level > lastLevel)
                break;
            if (level < firstLevel)
            {
                if (a != b && level == firstLevel - 1 && (level & 1) != 0 && (flags & 1u) == 0)
                    copyLevel(*a, *b, level, float(level));
                continue;
            }
            RenderTexture& source = (level & 1) != 0 ? *a : *b;
            RenderTexture& target = (level & 1) != 0 ? *b : *a;
            blur->SetTexture(FastPropertyName::GetID("_MainTex"), &source);
            SetFloat(*blur, "_Texel", 1.0f / float(LevelSize(size, level)));
            SetFloat(*blur, "_Scale", 1.0f);
            SetFloat(*blur, "_Radius", 3.0f);
            SetFloat(*blur, "_Level", float(level - 1));
            drawFaces(*blur, target, level);
            if (half == 1)
                complete = true;
        }
        if (complete && finalStage)
        {
            // B takes the whole chain, then A the glossy levels read from it.
            for (int32_t m = 0; LevelSize(size, m) > 0; ++m)
                if (m < firstLevel || (m & 1) == 0)
                    copyLevel(*a, *b, m, float(m));
            b->SetFilterMode(2);
            for (int32_t n = 1; LevelSize(size, n) >= 1; ++n)
                copyLevel(*b, *a, n, CubemapGlossySourceLevel(size, n));
            result = (faceMask & 32u) != 0 ? 1 : 0;
        }
        else if (a != b)
        {
            bool reachedEnd = false;
            for (int32_t n = 1; LevelSize(size, n) >= 1; n += 2)
            {
                if (n < firstLevel || n > lastLevel)
                    continue;
                copyLevel(*b, *a, n, float(n));
                reachedEnd |= LevelSize(size, n) == 1;
            }
            result = reachedEnd && (faceMask & 32u) != 0 ? 1 : 0;
        }
    }
    RenderTexture::SetActive(nullptr);
    if (result == 1)
        a->SetFilterMode(2);
    if (beganFrame)
        device.EndFrame();
    return result;
}
