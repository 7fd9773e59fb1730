/*
 * Holds what the texture kinds share: sampler settings and how they reach the device, a map from
 * device IDs to their owning textures, process-wide quality limits, and the 2D upload with its
 * level skipping. The limits are plain globals read when settings are applied or pixels uploaded,
 * so changing one takes effect on existing textures only by walking them again. A texture takes
 * its device ID in the constructor and gives it back in CleanupBeforeDelete, after leaving the
 * map. The registration function at the end hooks these pieces into the class registry, the
 * material sheets and the loader.
 */
#include "Runtime/Textures/Texture.h"

#include "Runtime/Textures/LowerResBlitTexture.h"

#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/GraphicsCaps.h"
#include "Runtime/Loading/LoadingServices.h"
#include "Runtime/Loading/PersistentManager.h"
#include "Runtime/Math/ColorSpace.h"
#include "Runtime/Mono/ScriptingRuntime.h"
#include "Runtime/Serialize/TransferFunctions.h"
#include "Runtime/Shaders/RovedPropertySheet.h"
#include "Runtime/Textures/BuiltinTextures.h"
#include "Runtime/Textures/ImageOperations.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Textures/SharedTextureData.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Textures/TextureBindings.h"
#include "Runtime/Textures/TextureFormat.h"

#include <algorithm>
#include <bit>
#include <map>

ROVED_IMPLEMENT_OBJECT_CLASS(Texture, "Texture", true)

namespace texture_globals
{
// Top mip levels dropped at upload. It is read at the moment of each upload, so textures already
// on the device keep their levels until they are uploaded again.
int32_t masterTextureLimit = 0;
// 0 turns anisotropic filtering off, 2 raises textures to a forced minimum, other values leave the
// choice to the texture. The starting value 1 agrees with the starting limits 1 and 16 below.
int32_t anisotropicFilteringMode = 1;
constexpr int32_t kForcedMinAniso = 9;
constexpr int32_t kForcedMaxAniso = 16;
// The range GetEffectiveAniso applies. SetAnisotropicFilteringMode rewrites both limits together
// to fit its mode.
int32_t gUserMinAniso = 1;
int32_t gUserMaxAniso = 16;
// Keys are raw ID numbers, values are borrowed pointers: the map owns no texture, so an entry has
// to be erased before its texture goes away.
std::map<uint32_t, Texture*>* gTextureIDMap = nullptr;
} // namespace texture_globals

using namespace texture_globals;

// ---- GLTextureSettings ----

template <class TransferFunction> void GLTextureSettings::Transfer(TransferFunction& transfer)
{
    // These strings belong to the serialized layout; a member may be renamed in code only if its
    // string stays.
    transfer.Transfer(m_FilterMode, "m_FilterMode");
    transfer.Transfer(m_Aniso, "m_Aniso");
    transfer.Transfer(m_MipBias, "m_MipBias");
    transfer.Transfer(m_WrapMode, "m_WrapMode");
}
ROVED_INSTANTIATE_TRANSFER(GLTextureSettings)

void GLTextureSettings::Reset()
{
    *this = GLTextureSettings();
}

// Pulls loaded values into the known modes: a filter mode of 7 becomes 2, a wrap mode of -1
// becomes 0. The aniso level is not touched, since GetEffectiveAniso limits it on use.
void GLTextureSettings::CheckConsistency()
{
    m_FilterMode = std::clamp(m_FilterMode, 0, 2);
    m_WrapMode = std::clamp(m_WrapMode, 0, 1);
}

// The stored level is never changed, so lifting a limit later brings it back. With limits 9 and
// 16, level 1 gives 9, level 12 gives 12 and level 0 gives 1.
int32_t GLTextureSettings::GetEffectiveAniso() const
{
    // Point filtering and level 0 opt out before the limits are looked at, so a forced minimum
    // does not switch anisotropy on for them.
    if (m_FilterMode == 0 || m_Aniso == 0)
        return 1;
    if (m_Aniso < gUserMinAniso)
        return gUserMinAniso;
    return std::min(m_Aniso, gUserMaxAniso);
}

void ApplyTextureSettings(const GLTextureSettings& settings, TextureID texture, int32_t dimension, bool hasMips,
                          int32_t colorSpace, int32_t usageMode, bool nonPowerOfTwo)
{
    if (GfxDevice* device = FindGfxDevice())
        settings.ApplyOnDevice(*device, texture, dimension, hasMips, colorSpace, usageMode, nonPowerOfTwo);
}

void GLTextureSettings::ApplyOnDevice(GfxDevice& device, TextureID texture, int32_t dimension, bool hasMips,
                                      int32_t colorSpace, int32_t usageMode, bool nonPowerOfTwo) const
{
    // A local copy, so that the clamp forced below stays out of the stored setting and the
    // serialized data.
    int32_t wrap = m_WrapMode;
    // Without full NPOT support a non-power-of-two 2D texture can only clamp.
    if (nonPowerOfTwo && dimension == kTexDim2D && GetGraphicsCapabilities().npotTextureSupport < 2)
        wrap = 1;
    device.SetTextureParams(texture, dimension, m_FilterMode, wrap, GetEffectiveAniso(), hasMips, colorSpace, m_MipBias,
                            usageMode);
}

// Writes into the settings it is given. Texture2D::ApplySettings passes its own member, so the
// texture itself stays on point filtering afterwards, and GetEffectiveAniso then returns 1.
void GLTextureSettings::ClearFilteringForFormat(GLTextureSettings& settings, int32_t format)
{
    const GraphicsCaps& caps = GetGraphicsCapabilities();
    if ((IsHalfFormat(format) && !caps.hasHalfFloatFiltering) || (IsFloatFormat(format) && !caps.hasFloatFiltering))
        settings.m_FilterMode = 0;
}

void GLTextureSettings::ClearFilteringForRenderFormat(int32_t& filterMode, int32_t renderTextureFormat)
{
    // The half test also covers depth and shadow maps. A depth format therefore falls back to
    // point when either half or depth filtering is missing, a shadow map only when half filtering
    // is.
    const GraphicsCaps& caps = GetGraphicsCapabilities();
    if ((IsHalfRenderFormatOrDepth(renderTextureFormat) && !caps.hasHalfFloatFiltering) ||
        (IsFloatRenderFormat(renderTextureFormat) && !caps.hasFloatFiltering) ||
        (renderTextureFormat == kRTFormatDepth && !caps.hasDepthTextureFiltering))
        filterMode = 0;
}

bool IsDepthRenderFormat(int32_t format)
{
    return format == kRTFormatDepth || format == kRTFormatShadowMap;
}

bool IsHalfRenderFormatOrDepth(int32_t format)
{
    return IsDepthRenderFormat(format) || format == kRTFormatARGBHalf || format == kRTFormatRGHalf ||
           format == kRTFormatRHalf;
}

bool IsFloatRenderFormat(int32_t format)
{
    return format == kRTFormatARGBFloat || format == kRTFormatRGFloat || format == kRTFormatRFloat;
}

// ---- TextureIDMap ----

void TextureIDMap::Create()
{
    // Repeated calls keep the existing map, which lets Insert call this every time without
    // depending on the registration callback having run.
    if (gTextureIDMap == nullptr)
        gTextureIDMap = new std::map<uint32_t, Texture*>();
}

void TextureIDMap::Destroy()
{
    delete gTextureIDMap;
    // The null is what Erase, GetCount and Contains test, so textures cleaned up after this point
    // find an empty map rather than a deleted one.
    gTextureIDMap = nullptr;
}

void TextureIDMap::Insert(TextureID id, Texture* texture)
{
    Create();
    // emplace leaves an existing entry alone, so uploading a texture again changes nothing. An ID
    // passed to another texture must be erased first, or the map goes on naming the former owner.
    gTextureIDMap->emplace(id.id, texture);
}

bool TextureIDMap::Erase(TextureID id)
{
    return gTextureIDMap != nullptr && gTextureIDMap->erase(id.id) != 0;
}

size_t TextureIDMap::GetCount()
{
    return gTextureIDMap != nullptr ? gTextureIDMap->size() : 0;
}

bool TextureIDMap::Contains(TextureID id)
{
    return gTextureIDMap != nullptr && gTextureIDMap->count(id.id) != 0;
}

// ---- Texture ----

Texture::Texture(MemoryLabel label, ObjectCreationMode mode) : NamedObject(label, mode)
{
    if (GfxDevice* device = FindGfxDevice())
        m_TexID = device->AllocTextureID();
}

Texture::~Texture()
{
    ForgetBuiltinTexture(*this);
}

template <class TransferFunction> void Texture::Transfer(TransferFunction& transfer)
{
    // Only the base fields are handled here. Sampler settings, lightmap format and colour space
    // are transferred by the concrete kind, as Texture2D::Transfer does, at its own place in the
    // layout.
    Super::Transfer(transfer);
}
ROVED_IMPLEMENT_TRANSFER(Texture)

void Texture::CleanupBeforeDelete()
{
    // Erased while m_TexID still holds the number; once it is reset, the entry could no longer be
    // found and would point at a deleted texture. The reset also keeps a second call from freeing
    // the ID twice.
    TextureIDMap::Erase(m_TexID);
    if (GfxDevice* device = FindGfxDevice(); device != nullptr && m_TexID.id != 0)
        device->FreeTextureID(m_TexID);
    m_TexID = TextureID{};
    Super::CleanupBeforeDelete();
}

void Texture::CheckConsistency()
{
    Super::CheckConsistency();
    m_TextureSettings.CheckConsistency();
}

void Texture::ResetToDefaults()
{
    Super::ResetToDefaults();
    m_LightmapFormat = 0;
    m_ColorSpace = 0;
}

int32_t Texture::GetActiveTextureColorSpace() const
{
    // Outside linear rendering the device is told 0, whatever is stored, and the stored value is
    // kept for a later switch.
    return GetActiveColorSpace() == kLinearColorSpace ? m_ColorSpace : 0;
}

void Texture::ApplySettings()
{
    // Judged by the device size: data of 100×60 held in a 128×64 texture counts as power of two
    // here. An edge of 0 has no bit set and counts as non-power-of-two.
    const bool nonPowerOfTwo = !std::has_single_bit(static_cast<uint32_t>(GetGPUWidth())) ||
                               !std::has_single_bit(static_cast<uint32_t>(GetGPUHeight()));
    ApplyTextureSettings(m_TextureSettings, m_TexID, GetDimension(), HasMipMaps(), GetActiveTextureColorSpace(),
                         GetUsageMode(), nonPowerOfTwo);
}

void Texture::GetScriptTexelSize(float& x, float& y) const
{
    // m_TexelSizeX can describe the rounded device texture. For data 100 wide on a 128 wide
    // texture scripts get 1/100 here, not 1/128.
    if (HasAlternateTexture())
    {
        x = 1.0f / static_cast<float>(GetDataWidth());
        y = 1.0f / static_cast<float>(GetDataHeight());
        return;
    }
    x = m_TexelSizeX;
    y = m_TexelSizeY;
}

void Texture::SetFilterMode(int32_t mode)
{
    // An unchanged value returns before the device is touched, as in the setters below.
    // ApplySettings is virtual, so a kind with a second device texture updates both.
    if (m_TextureSettings.m_FilterMode == mode)
        return;
    m_TextureSettings.m_FilterMode = mode;
    ApplySettings();
}

void Texture::SetAnisoLevel(int32_t level)
{
    if (m_TextureSettings.m_Aniso == level)
        return;
    m_TextureSettings.m_Aniso = level;
    ApplySettings();
}

void Texture::SetWrapMode(int32_t mode)
{
    if (m_TextureSettings.m_WrapMode == mode)
        return;
    m_TextureSettings.m_WrapMode = mode;
    ApplySettings();
}

void Texture::SetLightmapFormat(int32_t format)
{
    if (m_LightmapFormat == format)
        return;
    m_LightmapFormat = format;
    ApplySettings();
}

// Unlike SetStoredColorSpace, this also tells the device, although ApplySettings passes on the new
// value only while rendering in linear space.
void Texture::SetColorSpace(int32_t space)
{
    if (m_ColorSpace == space)
        return;
    m_ColorSpace = space;
    ApplySettings();
}

bool Texture::ReloadFromDisk(const SharedTextureData* data, bool readable)
{
    if (data != nullptr || readable)
        return false;
    // Reading the object again overwrites the sampler settings with the stored ones, so changes
    // made at run time are put aside and restored before being applied.
    const GLTextureSettings saved = m_TextureSettings;
    if (IsPersistent())
        if (PersistentManager* manager = GetPersistentManagerPtr())
            manager->ReloadFromDisk(*this);
    m_TextureSettings = saved;
    ApplySettings();
    // True means there are no CPU pixels left for the caller to upload;
    // Texture2D::UploadToGfxDevice then skips its own upload.
    return true;
}

// ---- Process-wide controls ----

void Texture::SetMasterTextureLimit(int32_t limit, bool reloadTextures)
{
    if (limit == masterTextureLimit)
        return;
    // Set before the loop, because the uploads it triggers read the limit through
    // GetMasterTextureLimit.
    masterTextureLimit = limit;
    if (!reloadTextures)
        return;
    dynamic_array<Object*> textures(kMemTempAlloc);
    Object::CollectObjectsOfClass(ClassID::Texture, textures, false);
    for (Object* object : textures)
    {
        // Procedural textures are reloaded with their materials.
        if (object->GetDynamicClassID() == ClassID::ProceduralTexture)
            continue;
        auto* texture = static_cast<Texture*>(object);
        // Passing false leaves alone a Texture2D that a script released, and its UploadToGfxDevice
        // returns early for the same reason, so such a texture is not brought back.
        texture->UnloadFromGfxDevice(false);
        texture->UploadToGfxDevice();
    }
    GetGlobalCallbacks().texturesReloaded.Invoke(true, true);
}

int32_t Texture::GetMasterTextureLimit()
{
    return masterTextureLimit;
}

void Texture::SetAnisotropicFilteringMode(int32_t mode, bool force)
{
    // With force the limits are set again and every collected texture updated even for the same
    // mode, which matters after SetGlobalAnisoLimits was called directly.
    if (mode == anisotropicFilteringMode && !force)
        return;
    anisotropicFilteringMode = mode;
    // A texture with level 4 ends up at 9 in mode 2, at 1 in mode 0 and at 4 in the remaining
    // modes.
    if (mode == 2)
        SetGlobalAnisoLimits(kForcedMinAniso, kForcedMaxAniso);
    else if (mode == 0)
        SetGlobalAnisoLimits(1, 1);
    else
        SetGlobalAnisoLimits(1, kForcedMaxAniso);
    // The device was given levels already limited, so new limits reach a texture only when its
    // settings are applied again.
    dynamic_array<Object*> textures(kMemTempAlloc);
    Object::CollectObjectsOfClass(ClassID::Texture, textures, false);
    for (Object* object : textures)
        static_cast<Texture*>(object)->ApplySettings();
}

int32_t Texture::GetAnisotropicFilteringMode()
{
    return anisotropicFilteringMode;
}

void Texture::SetGlobalAnisoLimits(int32_t minimum, int32_t maximum)
{
    // The checks below only report; the limits are in force either way. Textures are not updated
    // here, that is left to the caller.
    gUserMinAniso = minimum;
    gUserMaxAniso = maximum;
    if (minimum <= 0)
        ErrorString("gUserMinAniso < 1");
    if (maximum > 16)
        ErrorString("gUserMaxAniso > 16");
}

void Texture::GetGlobalAnisoLimits(int32_t& minimum, int32_t& maximum)
{
    minimum = gUserMinAniso;
    maximum = gUserMaxAniso;
}

Texture* FindTextureByInstanceID(int32_t instanceID)
{
    Object* object = GetInstanceIDMap().Find(instanceID);
    if (object == nullptr)
        object = LoadObjectFromPersistentManager(instanceID);
    // The ID may belong to an object of another class, so the class is tested before the cast.
    return object != nullptr && object->IsDerivedFrom(ClassID::Texture) ? static_cast<Texture*>(object) : nullptr;
}

void Texture::ReloadAll(bool unload, bool upload, bool forceUnload)
{
    // IDs are collected instead of pointers and each is looked up when its turn comes, which may
    // load the texture; an ID that no longer leads to one is skipped.
    dynamic_array<int32_t> ids(kMemTempAlloc);
    Object::CollectInstanceIDsOfClass(ClassID::Texture, ids, true);
    for (int32_t id : ids)
    {
        Texture* texture = FindTextureByInstanceID(id);
        if (texture == nullptr || texture->GetDynamicClassID() == ClassID::ProceduralTexture)
            continue;
        if (unload)
            texture->UnloadFromGfxDevice(forceUnload);
        if (upload)
            texture->UploadToGfxDevice();
    }
    GetGlobalCallbacks().texturesReloaded.Invoke(unload, upload);
}

// ---- Uploads ----

bool UploadTexture2DData(const TextureUploadInfo& info)
{
    int32_t width = info.width, height = info.height;
    const uint8_t* pixels = info.pixels;
    // At least one level has to remain. For a 64×32 texture with 7 levels and a limit of 3, the
    // loop below finds 32 >> 3 = 4, under 8, and settles on 2: the top becomes 16×8 and 5 levels
    // are uploaded.
    int32_t skip = std::min(info.masterTextureLimit, info.mipCount - 1);
    // Levels under 8 texels on an edge never become the top.
    while (skip > 0 && ((width >> skip) < 8 || (height >> skip) < 8))
        --skip;
    auto skipLevel = [&]
    {
        // The pointer moves by the size of the current level, so this has to come before the edges
        // are halved.
        pixels += CalculateImageSize(width, height, info.format);
        width = std::max(1, width / 2);
        height = std::max(1, height / 2);
    };
    for (int32_t level = 0; level < skip; ++level)
        skipLevel();
    const int32_t maxSize = GetGraphicsCapabilities().maxTextureSize;
    // The device limit has no 8-texel floor and goes on from the levels already skipped. With a
    // limit of 4096, a 16384 wide texture loses two levels here if the first loop skipped none.
    while (skip < info.mipCount - 1 && (width > maxSize || height > maxSize))
    {
        skipLevel();
        ++skip;
    }
    GfxDevice& device = info.device != nullptr ? *info.device : GetGfxDevice();
    // Reached when even the last level is too large, for instance without mips. A single pixel is
    // uploaded instead, so the ID still has a texture behind it.
    if (width > maxSize || height > maxSize)
    {
        static const uint8_t kReplacement[4] = {0xFF, 0x80, 0x80, 0xFF};
        device.UploadTexture2D(info.texture, kTexDim2D, kReplacement, 4, 1, 1, kTexFormatARGB32, 1, info.uploadFlags,
                               info.lightmapFormat, info.colorSpace);
        device.RegisterTextureBytes(info.texture, 4);
        return true;
    }
    // What is left of the image after the skipped levels. For 64×32 at 4 bytes a pixel the chain
    // has 10924 bytes; skipping 8192 + 2048 leaves 684.
    const size_t size = static_cast<size_t>(info.pixels + info.imageSize - pixels);
    device.UploadTexture2D(info.texture, kTexDim2D, pixels, size, width, height, info.format, info.mipCount - skip,
                           info.uploadFlags, info.lightmapFormat, info.colorSpace);
    device.RegisterTextureBytes(info.texture, int64_t(size));
    return true;
}

int32_t GetGLTextureSize(int32_t size, bool mipmapped, int32_t format)
{
    const int32_t block = GetTextureFormatBlockSize(format);
    // Rounds up to whole blocks first: with a block of 4, an edge of 130 becomes 132.
    size = (size + block - 1) / block * block;
    const GraphicsCaps& caps = GetGraphicsCapabilities();
    auto nextPowerOfTwo = [](int32_t value)
    { return static_cast<int32_t>(std::bit_ceil(static_cast<uint32_t>(std::max(value, 1)))); };
    if (IsCompressedTextureFormat(format) && caps.npotTextureSupport <= 1 && caps.compressedTexturesNeedPowerOfTwo)
        size = nextPowerOfTwo(size);
    // Mipmaps need full support (2), a single level gets by with partial support (1). At support 1
    // an edge of 100 becomes 128 with mips and stays 100 without. Where rounding applies, 0
    // becomes 1.
    const bool allowed = mipmapped ? caps.npotTextureSupport == 2 : caps.npotTextureSupport > 0;
    if (!allowed)
        size = nextPowerOfTwo(size);
    return size;
}

int32_t ChooseSourceMipForSize(int32_t width, int32_t height, int32_t targetWidth, int32_t targetHeight)
{
    auto ceilLog2 = [](int32_t value)
    { return static_cast<int32_t>(std::bit_width(std::bit_ceil(static_cast<uint32_t>(std::max(value, 1))))) - 1; };
    // Each edge says how many halvings it needs and the larger count wins, so both fit. 1024×512
    // for a 256×256 target gives max(0, 10 - 8, 9 - 8) = 2, a level of 256×128. A source smaller
    // than the target gives 0.
    return std::max({0, ceilLog2(width) - ceilLog2(targetWidth), ceilLog2(height) - ceilLog2(targetHeight)});
}

// ---- Registration ----

namespace texture_globals
{
void CreateTextureIDMap()
{
    TextureIDMap::Create();
}
void DestroyTextureIDMap()
{
    TextureIDMap::Destroy();
}

// What a material's saved texture reference binds: the texture (loaded when it
// is not yet), its device handle and what the companion vectors carry.
bool ResolveTextureForSheet(int32_t instanceID, bool mainTexture, ShaderTextureSource& source)
{
    const Texture* texture = PPtr<Texture>::Dereference(instanceID);
    if (texture == nullptr)
        return false;
    // Handle and size are chosen together: the main texture goes with the device size, the
    // alternate with the data size. Kinds without an alternate return the main handle from both
    // getters.
    source.textureID =
        static_cast<int32_t>((mainTexture ? texture->GetTextureID() : texture->GetAlternateTextureID()).id);
    source.dimension = texture->GetDimension();
    source.texelWidth = texture->GetTexelSizeX();
    source.texelHeight = texture->GetTexelSizeY();
    source.width = mainTexture ? texture->GetGPUWidth() : texture->GetDataWidth();
    source.height = mainTexture ? texture->GetGPUHeight() : texture->GetDataHeight();
    // The decode follows how the texture's pixels were encoded (an HDR lightmap's
    // format, sRGB texels when rendering in linear space), not how it is sampled.
    const TextureDecodeValues decode =
        GetTextureDecodeValues(texture->GetLightmapFormat(), texture->GetActiveTextureColorSpace() != 0);
    source.hdrDecode = Vector4f{decode.x, decode.y, decode.z, decode.w};
    return true;
}

// The loader asks each texture it read whether an upload of its pixels is in
// flight (a streamed texture's), so that it integrates the texture once it is done.
// The class test is by ID; a stand-in class under the texture's ID (as test
// programs register) is not this module's texture and has nothing in flight.
bool AnswerPendingUpload(Object& object, AsyncUploadRequest& request)
{
    const auto* texture = dynamic_cast<const Texture*>(&object);
    if (texture == nullptr)
        return false;
    uint32_t ticket = 0;
    AsyncUploadManager::Request* upload = texture->GetPendingUpload(ticket);
    if (upload == nullptr)
        return false;
    // Filled only when an upload is pending; on the false paths the caller's request stays as it
    // was.
    request.request = upload;
    request.ticket = ticket;
    return true;
}
// Joins the scripting layer's lists when the program starts (this file is always
// linked: every texture class lives in it).
[[maybe_unused]] const bool gInternalCallsAdded = (AddModuleInternalCalls(&RegisterTextureInternalCalls), true);
} // namespace texture_globals

void RegisterRuntimeTexturesClasses()
{
    SetSavedTextureResolver(&texture_globals::ResolveTextureForSheet);
    SetPendingUploadQuery(&texture_globals::AnswerPendingUpload);
    // Only this registration carries the callbacks that create and destroy the ID map, which all
    // kinds share. Texture comes before Texture2D, which derives from it.
    RegisterClassCallback(Texture::kClassID, &Texture::RegisterClass, &CreateTextureIDMap, nullptr,
                          &DestroyTextureIDMap);
    RegisterClassCallback(Texture2D::kClassID, &Texture2D::RegisterClass, nullptr, nullptr, nullptr);
    RegisterTextureKindClasses();
    LowerResBlitTexture::InstallScreenManagerFunctions();
    // A streamed upload whose request is flagged for conversion depends on this function being
    // installed.
    InstallStreamedImageConversion();
}
