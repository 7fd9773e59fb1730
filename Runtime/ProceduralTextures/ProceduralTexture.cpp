/*
 * Holds one output of a procedural material as a device texture. Its pixels come from one of three
 * uploads, the placeholder, baked data or a generated image, and contentState tells which is
 * there: 1, 3 or 4, with 0 for none. The shape of the last baked or generated upload is
 * remembered, so that a generated image of the same shape can update the texture in place. A clone
 * leaves the source texture in its material until its first generated image arrives;
 * ApplyToMaterial then swaps the entries.
 */
#include "Runtime/ProceduralTextures/ProceduralTexture.h"

#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/Core/Allocator/Memory.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Math/ColorSpace.h"
#include "Runtime/ProceduralTextures/ProceduralMaterial.h"
#include "Runtime/Textures/Image.h"
#include "Runtime/Textures/ImageBlitting.h"
#include "Runtime/Textures/TextureFormat.h"

#include <cstring>

ROVED_IMPLEMENT_OBJECT_CLASS(ProceduralTexture, "ProceduralTexture", false)

namespace
{
// Set by each upload and cleared by Unload, which does nothing without it.
constexpr uint32_t kTextureOnDevice = 1u << 1;
// Set on a clone until its first generated image has taken the source's place in the material.
constexpr uint32_t kTextureReplacesSource = 1u << 2;

int32_t UploadColorSpace(const Texture& texture)
{
    // The texture's own color space counts only while the active one is 1; otherwise uploads get
    // 0.
    return GetActiveColorSpace() == 1 ? texture.GetStoredColorSpace() : 0;
}
} // namespace

ProceduralTexture::ProceduralTexture(MemoryLabel label, ObjectCreationMode mode) : Texture(label, mode) {}

ProceduralTexture::~ProceduralTexture() = default;

ProceduralTexture* ProceduralTexture::Create(int32_t awakeMode, MemoryLabel label)
{
    auto* texture = NewWithLabel<ProceduralTexture>(label, label, kCreateObjectDefault);
    if (!texture)
        return nullptr;
    // The instance ID has to exist before AwakeAfterLoad, which writes it into the output record.
    Object::RegisterWithNewInstanceID(texture);
    texture->ResetToDefaults();
    texture->AwakeAfterLoad(awakeMode);
    return texture;
}

ProceduralTexture* ProceduralTexture::CreateClone(ProceduralTexture& source, ProceduralMaterial* material)
{
    ProceduralTexture* clone = Create(4, kMemBaseObject);
    if (!clone)
        return nullptr;
    clone->m_SubstanceMaterial = material ? material->GetInstanceID() : 0;
    clone->m_Owner = material;
    clone->m_Output = source.m_Output;
    clone->m_Output.ready = source.HoldsUploadedContent() ? 1 : 0;
    clone->m_Output.lightmapFormat = source.GetLightmapFormat();
    // The record copied above still names the source. Without this line, results found by instance
    // ID would be written to the source texture.
    clone->m_Output.instanceID = clone->GetInstanceID();
    // The device ID of the source, by which ApplyToMaterial later recognizes the entries to
    // replace.
    clone->m_SourceTextureID = source.GetTextureID().id;
    clone->SetName(source.GetName());
    clone->m_Output.textureFlags = (clone->m_Output.textureFlags & ~(kTextureOnDevice | kTextureReplacesSource)) |
                                   kTextureReplacesSource;
    clone->SetLightmapFormat(source.GetLightmapFormat());
    clone->SetStoredColorSpace(source.GetStoredColorSpace());
    return clone;
}

void ProceduralTexture::SetOwner(ProceduralMaterial* material)
{
    m_Owner = material;
    // The stored ID is filled only when it is empty; an ID that came from a file is not
    // overwritten.
    if (material && m_SubstanceMaterial == 0)
        m_SubstanceMaterial = material->GetInstanceID();
}

void ProceduralTexture::CleanupBeforeDelete()
{
    Unload();
    Texture::CleanupBeforeDelete();
}

void ProceduralTexture::AwakeAfterLoad(int32_t awakeMode)
{
    Texture::AwakeAfterLoad(awakeMode);
    m_Output.instanceID = GetInstanceID();
    // With bit 1 of the awake mode set, the material is not looked up here and the owner is left
    // to SetOwner.
    if (!(awakeMode & 2) && m_SubstanceMaterial != 0 && !m_Owner)
        m_Owner = dynamic_cast<ProceduralMaterial*>(DereferenceInstanceID(m_SubstanceMaterial));
    // Baked data that does not fit its description is treated like none, so the texture gets the
    // placeholder. Content already generated or baked on the device is not replaced by an awake.
    if (m_BakedParameters.width != 0 && !m_BakedData.empty() && BakedDataMatches())
    {
        if (m_Output.contentState == 0 || m_Output.contentState == 1)
            UploadBakedData();
    }
    else if (m_Output.contentState == 0)
    {
        UploadPlaceholder();
    }
    PrepareAfterRead();
}

void ProceduralTexture::PrepareAfterRead()
{
    // Unknown output formats fall back to 0 before the texture format is derived from the value.
    if (m_Output.format > 3)
        m_Output.format = 0;
    m_Output.requestedFormat = ProceduralOutputFormatToTextureFormat(m_Output.format);
    // A lightmap format of 3 is taken as 4; the output record is filled afterwards, so it sees the
    // converted value.
    if (m_LightmapFormat == 3)
        m_LightmapFormat = 4;
    m_Output.lightmapFormat = m_LightmapFormat;
}

// ---- Device uploads ----
void ProceduralTexture::Unload()
{
    if (!(m_Output.textureFlags & kTextureOnDevice))
        return;
    // Flag and state are cleared even without a device, so a later awake starts from nothing.
    if (GfxDevice* device = FindGfxDevice())
    {
        device->UnregisterTextureBytes(m_TexID);
        device->DeleteTexture(m_TexID);
    }
    m_Output.textureFlags &= ~kTextureOnDevice;
    m_Output.contentState = 0;
}

void ProceduralTexture::UnloadFromGfxDevice(bool)
{
    Unload();
}

void ProceduralTexture::ForgetUploadedDescription()
{
    // No real image has zero size and no format, so the next UploadGenerated takes the path for a
    // new texture.
    m_UploadedWidth = m_UploadedHeight = m_UploadedMips = 0;
    m_UploadedFormat = kNoFormat;
}

void ProceduralTexture::ApplySamplerSettings(bool hasMips)
{
    // Called at the end of every upload, since whether there are mips depends on the pixels just
    // sent.
    if (FindGfxDevice())
        ApplyTextureSettings(m_TextureSettings, m_TexID, kTexDim2D, hasMips, 0, GetUsageMode(), false);
}

void ProceduralTexture::EnterUploaded(uint32_t width, uint32_t height, uint32_t mips, int32_t format)
{
    TextureIDMap::Insert(m_TexID, this);
    m_Output.textureFlags |= kTextureOnDevice;
    m_UploadedWidth = width;
    m_UploadedHeight = height;
    m_UploadedMips = mips;
    m_UploadedFormat = format;
}

void ProceduralTexture::UploadPlaceholder()
{
    Unload();
    static const uint8_t kPlaceholder[4] = {0xFF, 0x00, 0x00, 0xFF}; // ARGB: opaque blue
    if (GfxDevice* device = FindGfxDevice())
    {
        device->UploadTexture2D(m_TexID, kTexDim2D, kPlaceholder, sizeof(kPlaceholder), 1, 1, kTexFormatARGB32, 1, 2,
                                GetUsageMode(), 0);
        // Counts the four bytes of the placeholder; Unload takes them off again under the same
        // texture ID.
        device->RegisterTextureBytes(m_TexID, int64_t(sizeof(kPlaceholder)));
    }
    TextureIDMap::Insert(m_TexID, this);
    m_Output.textureFlags |= kTextureOnDevice;
    // State 1 still lets a later awake upload baked data over the placeholder.
    m_Output.contentState = 1;
    ApplySamplerSettings(false);
}

void ProceduralTexture::UploadBakedData()
{
    Unload();
    const TextureParameters& baked = m_BakedParameters;
    // The width is not 0 here, because the callers run BakedDataMatches first. A width of 512
    // gives a texel size of 0.001953125.
    m_TexelSizeX = 1.0f / float(baked.width);
    m_TexelSizeY = baked.height ? 1.0f / float(baked.height) : 1.0f;
    if (GfxDevice* device = FindGfxDevice())
    {
        TextureUploadInfo info;
        info.texture = m_TexID;
        info.pixels = m_BakedData.data();
        info.imageSize = uint32_t(m_BakedData.size());
        info.width = baked.width;
        info.height = baked.height;
        info.mipCount = baked.mipLevels;
        info.format = baked.textureFormat;
        info.uploadFlags = 2;
        info.lightmapFormat = m_LightmapFormat;
        info.colorSpace = UploadColorSpace(*this);
        info.masterTextureLimit = GetMasterTextureLimit();
        info.device = device;
        UploadTexture2DData(info);
    }
    EnterUploaded(uint32_t(baked.width), uint32_t(baked.height), uint32_t(baked.mipLevels), baked.textureFormat);
    m_Output.contentState = 3;
    ApplySamplerSettings(baked.mipLevels != 1);
    // The next UploadToGfxDevice therefore has to read the pixels from disk again. The parameters
    // stay, since their width is what tells it that baked data exists.
    m_BakedData.clear(); // the storage stays
}

// Baked pixels come from files: their description must hold them, or the upload
// would read past them.
bool ProceduralTexture::BakedDataMatches() const
{
    // The order of the tests matters: the size helpers run only on positive, bounded sides and the
    // chain size only on a valid format. A 4 by 4 RGBA32 image with three mips needs 64 + 16 + 4 =
    // 84 bytes.
    const TextureParameters& baked = m_BakedParameters;
    const bool valid = baked.width > 0 && baked.height > 0 && baked.width <= 16384 && baked.height <= 16384 &&
                       baked.mipLevels > 0 && baked.mipLevels <= CalculateMipMapCount(baked.width, baked.height, 1) &&
                       IsValidTextureFormat(baked.textureFormat) &&
                       m_BakedData.size() >= CalculateMipChainSize(baked.width, baked.height, baked.textureFormat,
                                                                   baked.mipLevels);
    ROVED_CHECK_OBJECT(valid, GetInstanceID(), false, "The baked data of %s does not match its size and format",
                       GetName());
    return true;
}

void ProceduralTexture::UploadToGfxDevice()
{
    // A width of 0 means there was never baked data; such a texture gets its content from a
    // generation instead.
    if (m_BakedParameters.width == 0 || (!m_BakedData.empty() && !BakedDataMatches()))
        return;
    if (m_BakedData.empty())
    {
        ReloadFromDisk(nullptr, false);
        return;
    }
    UploadBakedData();
}

void ProceduralTexture::UploadGenerated(SubstanceOutputImage& image)
{
    // A mip count of 0 stands for the full chain, 9 levels for 256 by 256. The count is written
    // back, because the size, the comparison and the sampler settings below need the real number.
    if (image.mipCount == 0)
        image.mipCount = uint8_t(CalculateMipMapCount(image.width, image.height, 1));
    const int32_t format = SubstancePixelFormatToTextureFormat(image.pixelFormat);
    // An image of unchanged shape keeps the device texture and is uploaded with flags 0; any
    // difference deletes the old texture first and passes 2.
    const bool same = image.width == m_UploadedWidth && image.height == m_UploadedHeight &&
                      image.mipCount == m_UploadedMips && format == m_UploadedFormat;
    if (!same)
        Unload();
    m_TexelSizeX = 1.0f / float(image.width);
    m_TexelSizeY = 1.0f / float(image.height);
    if (GfxDevice* device = FindGfxDevice())
    {
        TextureUploadInfo info;
        info.texture = m_TexID;
        info.pixels = static_cast<const uint8_t*>(image.data);
        info.imageSize = CalculateMipChainSize(image.width, image.height, format, image.mipCount);
        info.width = image.width;
        info.height = image.height;
        info.mipCount = image.mipCount;
        info.format = format;
        info.uploadFlags = same ? 0 : 2;
        info.lightmapFormat = m_LightmapFormat;
        info.colorSpace = UploadColorSpace(*this);
        info.masterTextureLimit = GetMasterTextureLimit();
        info.device = device;
        UploadTexture2DData(info);
    }
    EnterUploaded(image.width, image.height, image.mipCount, format);
    // Readable textures keep a copy of the top level for ExtractImage. RGBA32 takes 4 bytes a
    // texel, so 256 by 128 copies 131072 bytes.
    if (m_Owner && format == kTexFormatRGBA32 && (m_Owner->GetFlags() & kSubstanceReadable))
    {
        const uint8_t* pixels = static_cast<const uint8_t*>(image.data);
        m_BakedData.assign(pixels, pixels + size_t(image.width) * image.height * 4);
        m_BakedParameters = {image.width, image.height, image.mipCount, format};
    }
    // Comes after the upload, so that the material never switches to a texture that has no image
    // yet.
    if (m_Output.textureFlags & kTextureReplacesSource)
        ApplyToMaterial();
    ApplySamplerSettings(image.mipCount != 1);
    m_Output.contentState = 4;
}

void ProceduralTexture::ApplyToMaterial()
{
    if (m_Owner)
    {
        // The material's saved entries that still show the source texture now show this one.
        std::vector<FastPropertyName> replaced;
        // Names are only collected here, because SetTexture changes the very map this loop walks.
        for (const auto& [name, env] : m_Owner->GetSavedProperties().m_TexEnvs)
        {
            auto* texture = dynamic_cast<Texture*>(GetInstanceIDMap().Find(env.textureInstanceID));
            // Compares device texture IDs with the one saved at cloning, so an entry that was
            // given another texture since then is left alone.
            if (texture && texture != this && texture->GetTextureID().id == m_SourceTextureID)
                replaced.push_back(name);
        }
        // The property data may be shared with other materials; without a private copy, the
        // replacement would show in them too.
        if (!replaced.empty())
            m_Owner->MakeSharedDataUnique();
        for (FastPropertyName name : replaced)
            m_Owner->SetTexture(name, this);
    }
    // Cleared even when no entry matched or there is no owner, so the search runs once per clone.
    m_Output.textureFlags &= ~kTextureReplacesSource;
}

// ---- Pixel read-back ----
bool ProceduralTexture::ExtractImage(const ImageReference& destination, int32_t blitMode, bool, int32_t)
{
    Image temporary;
    // RGBA32 destinations are filled directly. Others go through a temporary image of the baked
    // size, and blitMode applies only to the second copy, from there to the destination.
    const bool direct = destination.format == kTexFormatRGBA32;
    if (!direct)
    {
        temporary.Reformat(m_BakedParameters.width, m_BakedParameters.height, kTexFormatRGBA32, true);
        if (temporary.IsEmpty())
            return false;
    }
    const ImageReference& target = direct ? destination : temporary;
    if (target.pixels == nullptr)
        return false;
    const char* materialName = m_Owner ? m_Owner->GetName() : "";
    bool ok = true;
    // Format 1 is the one the message calls RAW. Each branch only records the failure; the check
    // after them ends the call for all three.
    if (m_Output.format != 1)
    {
        WarningString(Format("Substance %s should be set to RAW in order to use GetPixels32 on its texture outputs.",
                             materialName));
        ok = false;
    }
    else if (!m_Owner || !(m_Owner->GetFlags() & kSubstanceReadable))
    {
        WarningString(Format("The isReadable property of Substance %s should be set to true in order to use "
                             "GetPixels32 on its texture outputs.",
                             materialName));
        ok = false;
    }
    else if (m_BakedData.empty() || (m_BakedParameters.textureFormat != kTexFormatRGBA32 &&
                                      m_BakedParameters.textureFormat != kTexFormatARGB32))
    {
        ok = false;
    }
    ROVED_CHECK_OBJECT(ok, GetInstanceID(), false, "Texture data not accessible.");
    const int32_t width = m_BakedParameters.width, height = m_BakedParameters.height;
    // The blit reads height rows of width * 4 bytes, so the buffer must hold at least that: 16384
    // bytes for 64 by 64.
    ROVED_CHECK_OBJECT(m_BakedData.size() >= size_t(width) * size_t(height) * 4, GetInstanceID(), false,
                       "Texture data not accessible.");
    // Refers to m_BakedData without copying it, so the buffer must not change until the blit is
    // done.
    ImageReference baked(width, height, width * 4, m_BakedParameters.textureFormat, m_BakedData.data());
    BlitImage(target, baked, 0);
    if (!direct)
        BlitImage(destination, temporary, blitMode);
    return true;
}

void ProceduralTexture::CopyOutputInfo(const ProceduralOutputInfo& record)
{
    // These two describe what this texture has on the device now. The incoming record is a copy
    // that may be older than the last upload or unload, so its values must not replace them.
    const uint32_t flags = m_Output.textureFlags;
    const int32_t state = m_Output.contentState;
    m_Output = record;
    m_Output.textureFlags = flags;
    m_Output.contentState = state;
    m_Output.ready = HoldsUploadedContent() ? 1 : 0;
}
