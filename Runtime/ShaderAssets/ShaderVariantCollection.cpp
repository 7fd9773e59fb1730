/*
 * Keeps a list of shader variants grouped by shader and draws each usable one once with an
 * invisible triangle. Entries arrive through Add or through the transfer functions, and both fill
 * the same list. WarmUp passes the whole collection to WarmupShaderVariants, which finds a pass
 * for each variant, turns its keyword text into a keyword set, applies the pass and draws. Entries
 * that cannot be resolved are skipped, so one bad entry does not stop the rest.
 */
#include "Runtime/ShaderAssets/ShaderVariantCollection.h"

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/GfxDevice/FullScreenProjection.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Serialize/TransferFunctions.h"
#include "Runtime/ShaderAssets/Shader.h"
#include "Runtime/ShaderRuntime/ShaderObjects.h"
#include "Runtime/ShaderRuntime/ShaderRuntime.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Shaders/ShaderPassContext.h"

#include <algorithm>
#include <cstring>

ROVED_IMPLEMENT_OBJECT_CLASS(ShaderVariantCollection, "ShaderVariantCollection", false)

template <class TransferFunction> void ShaderVariantCollection::VariantInfo::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(keywords, "keywords");
    transfer.Transfer(passType, "passType");
}

template <class TransferFunction> void ShaderVariantCollection::ShaderInfo::Transfer(TransferFunction& transfer)
{
    // The member is a plain instance ID, so it goes through a PPtr to be transferred as an object
    // reference. Copying the ID back picks up the reference on a read and changes nothing on a
    // write.
    PPtr<Shader> reference(shader);
    transfer.Transfer(reference, "first");
    shader = reference.GetInstanceID();
    transfer.Transfer(variants, "variants");
}

template <class TransferFunction> void ShaderVariantCollection::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // The warmed-up flag is not transferred, so a newly loaded collection starts out not warmed
    // up.
    transfer.Transfer(m_Shaders, "m_Shaders");
}

ROVED_IMPLEMENT_TRANSFER(ShaderVariantCollection)

ShaderVariantCollection::ShaderVariantCollection(MemoryLabel label, ObjectCreationMode mode) : NamedObject(label, mode)
{
}

ShaderVariantCollection::~ShaderVariantCollection() = default;

bool ShaderVariantCollection::Add(const Shader* shader, int32_t passType, const std::string& keywords)
{
    if (shader == nullptr)
        return false;
    const int32_t id = shader->GetInstanceID();
    auto entry = std::find_if(m_Shaders.begin(), m_Shaders.end(), [id](const ShaderInfo& info) { return info.shader == id; });
    // The insertion may reallocate the vector, so the iterator it returns replaces the old one.
    if (entry == m_Shaders.end())
        entry = m_Shaders.insert(m_Shaders.end(), ShaderInfo{id, {}});
    // Keywords are compared as text: "A B" and "B A" are listed as two variants although both
    // enable the same keywords.
    for (const VariantInfo& variant : entry->variants)
        if (variant.passType == passType && variant.keywords == keywords)
            return false;
    entry->variants.push_back(VariantInfo{keywords, passType});
    return true;
}

void ShaderVariantCollection::WarmUp()
{
    if (m_WarmedUp)
        return;
    // Set whatever the outcome: a call that draws nothing, for example without a device, still
    // counts, and variants added afterwards are not drawn by another WarmUp.
    m_WarmedUp = true;
    WarmupShaderVariants(*this);
}

namespace variant_warmup
{
// The warm-up triangle's vertex: position, normal, two uv sets, tangent and
// colour, 60 bytes, all zero.
constexpr uint32_t kWarmupVertexStride = 60;
// Must name the same channels as WarmupLayout.
constexpr uint32_t kWarmupChannelMask = (1u << kShaderChannelVertex) | (1u << kShaderChannelNormal) |
                                        (1u << kShaderChannelTexCoord0) | (1u << kShaderChannelTexCoord1) |
                                        (1u << kShaderChannelTangent) | (1u << kShaderChannelColor);
// The null device's renderer: it compiles nothing, so there is nothing to warm.
constexpr int32_t kNullDeviceRenderer = 4;

VertexChannelsLayout WarmupLayout()
{
    // The second value is the byte offset and the last the component count. Offsets follow from
    // the sizes before them: 12 + 12 + 8 + 8 + 16 puts the colour at 56, and its 4 bytes end at
    // the stride of 60.
    VertexChannelsLayout layout{};
    layout.channels[kShaderChannelVertex] = VertexChannelInfo{0, 0, kChannelFormatFloat, 3};
    layout.channels[kShaderChannelNormal] = VertexChannelInfo{0, 12, kChannelFormatFloat, 3};
    layout.channels[kShaderChannelTexCoord0] = VertexChannelInfo{0, 24, kChannelFormatFloat, 2};
    layout.channels[kShaderChannelTexCoord1] = VertexChannelInfo{0, 32, kChannelFormatFloat, 2};
    layout.channels[kShaderChannelTangent] = VertexChannelInfo{0, 40, kChannelFormatFloat, 4};
    layout.channels[kShaderChannelColor] = VertexChannelInfo{0, 56, kChannelFormatColor, 4};
    return layout;
}

// The first pass of the type in a subshader within the shader's LOD limit.
Shading::Pass* FindWarmupPass(const Shading::Shader& shader, int32_t passType)
{
    // A maximum LOD of -1 means the shader sets no limit of its own, so the global one applies.
    const int32_t limit = shader.maximumLOD == -1 ? Shading::GetGlobalMaximumLOD() : shader.maximumLOD;
    for (const Shading::SubShader* subShader : shader.subShaders)
    {
        if (subShader->lod > limit)
            continue;
        // A subshader without a matching pass does not end the search; the next one within the
        // limit is tried.
        for (Shading::Pass* pass : subShader->GetPasses())
            if (pass->GetKind() == Shading::kPassNormal && pass->GetPassType() == passType)
                return pass;
    }
    return nullptr;
}

ShaderKeywordSet ParseKeywords(const std::string& text)
{
    ShaderKeywordSet keywords;
    size_t at = 0;
    while (at < text.size())
    {
        // Without a further space, find gives npos and the minimum turns it into the text's end.
        // For "A  B" the ends are 1, 2 and 4: the empty piece at 2 is skipped, leaving A and B.
        const size_t end = std::min(text.find(' ', at), text.size());
        if (end > at)
            keywords.Enable(ShaderKeyword::Create(text.substr(at, end - at).c_str()));
        at = end + 1;
    }
    return keywords;
}
} // namespace variant_warmup

int32_t WarmupShaderVariants(const ShaderVariantCollection& collection)
{
    using namespace variant_warmup;
    GfxDevice* device = FindGfxDevice();
    if (device == nullptr || device->GetRenderer() == kNullDeviceRenderer)
        return 0;
    DynamicVBO& vbo = device->GetDynamicVBO();
    DynamicVBOChunkHandle chunk;
    if (!vbo.GetChunk(kWarmupVertexStride, 3, 0, kPrimitiveTriangles, &chunk))
        return 0;
    std::memset(chunk.vertices, 0, kWarmupVertexStride * 3);
    // The chunk is filled and released once, before the loop, and every draw below reuses its
    // three vertices.
    vbo.ReleaseChunk(chunk, 3, 0);
    VertexDeclaration* declaration = device->GetVertexDeclaration(WarmupLayout());

    // Saved before the projection setup replaces them. The early returns above come before any
    // matrix change, so they have nothing to restore.
    const Matrix4x4f savedWorld = device->GetWorldMatrix();
    const Matrix4x4f savedView = device->GetViewMatrix();
    const Matrix4x4f savedProjection = device->GetProjectionMatrix();
    SetupFullScreenOrthoProjection(false, *device, -1.0f, 100.0f);
    int32_t drawn = 0;
    ShaderPassContext context;
    for (const ShaderVariantCollection::ShaderInfo& info : collection.GetShaders())
    {
        Shader* shader = PPtr<Shader>(info.shader).Get();
        const Shading::Shader* runtime = shader != nullptr ? shader->GetRuntimeShader() : nullptr;
        if (runtime == nullptr)
            continue;
        for (const ShaderVariantCollection::VariantInfo& variant : info.variants)
        {
            // Add and the transfer accept any pass type, so the range is checked here.
            if (variant.passType < 0 || variant.passType >= Shading::kPassTypeCount)
                continue;
            Shading::Pass* pass = FindWarmupPass(*runtime, variant.passType);
            if (pass == nullptr)
                continue;
            // The context is shared by all draws; assigning the whole set keeps one variant's
            // keywords from leaking into the next.
            context.keywords = ParseKeywords(variant.keywords);
            const ChannelAssigns* channels =
                pass->ApplyPass(0, runtime->defaultProperties, context, runtime);
            // Without channel assignments there is nothing to draw with, and the variant is left
            // out of the count.
            if (channels == nullptr)
                continue;
            vbo.DrawChunk(chunk, *channels, kWarmupChannelMask, declaration);
            ++drawn;
        }
    }
    device->SetWorldMatrix(savedWorld);
    device->SetViewMatrix(savedView);
    device->SetProjectionMatrix(savedProjection);
    return drawn;
}
