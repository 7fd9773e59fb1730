/*
 * Gives a texture object device surfaces to draw into, binds them as the current target and maps
 * surfaces back to their owner. Create checks the description against the device's capabilities,
 * then CreateSurfaces makes and registers the colour, resolve and depth surfaces; Release drops
 * them, and size and format can only change while none exist. SetActive passes through
 * SetActiveSurfaces, which builds a setup, to ApplyRenderTargetSetup, which resolves multisampled
 * targets, binds the new ones and sets viewport and flip. The instances share a circular registry,
 * a surface table with a one-entry cache and the pipeline callbacks.
 */
#include "Runtime/Textures/RenderTexture.h"

#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/Core/Allocator/Memory.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/GraphicsCaps.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Math/ColorSpace.h"
#include "Runtime/Serialize/TransferFunctions.h"

#include <algorithm>
#include <bit>
#include <cmath>

ROVED_IMPLEMENT_OBJECT_CLASS(RenderTexture, "RenderTexture", false)

namespace render_texture
{
// Bytes per pixel of each colour format, for memory accounting.
constexpr int32_t kColorFormatBytes[kRTFormatCount] = {4, 4, 8, 4, 2, 2, 2, 4, 4, 8, 8, 16,
                                                       8, 4, 4, 2, 1, 16, 8, 4, 4, 4, 4};
// Indexed by depth format, so format 2 counts four bytes per pixel. The size calculation takes a
// value outside the table as no depth.
constexpr int32_t kDepthFormatBytes[3] = {0, 2, 4};

// Surface creation flags.
constexpr uint32_t kSurfaceAutoMips = 128;
// Asked for only when both sides are powers of two, mips are allowed and the surface has a single
// sample.
constexpr uint32_t kSurfaceMipmapped = 2;
constexpr uint32_t kSurfaceSRGB = 4;
constexpr uint32_t kSurfaceRandomWrite = 16;
constexpr uint32_t kSurfaceNoBuffer = 64;
constexpr uint32_t kSurfaceVRUsage = 1024;
// Marks the one-sample surface that a separate multisampled colour surface is resolved into.
constexpr uint32_t kSurfaceResolveTarget = 512;
constexpr uint32_t kSurfaceShadowMap = 8;
constexpr uint32_t kSurfacePoolDepthHint = 32;

// Setup flags handed to the device.
constexpr uint32_t kSetupColorNotNeeded = 1;
constexpr uint32_t kSetupDepthNotNeeded = 2;
// Resolves multisampled targets even if they stay bound; without this bit ApplyRenderTargetSetup
// skips those that are also in the new setup.
constexpr uint32_t kSetupResolveBound = 8;
// Skips resolving altogether. SetActiveSurfaces copies kRTActivateNoResolve into the setup flags
// without translating it, so the two constants have to be the same bit.
constexpr uint32_t kSetupNoResolve = 32;

// Negative values are turned away before the cast, since the lowest int32_t would otherwise become
// an unsigned value with exactly one bit set and pass.
bool IsPowerOfTwoTarget(int32_t value)
{
    return value > 0 && std::has_single_bit(static_cast<uint32_t>(value));
}

// Counts the levels down to one pixel from the longer edge: 256 x 100 gives bit_width(256) = 9,
// 255 x 100 gives 8. The edge is raised to at least 1, so the result is never 0.
int32_t MipLevelsFor(int32_t width, int32_t height)
{
    const int32_t edge = std::max(std::max(width, height), 1);
    return std::bit_width(static_cast<uint32_t>(edge));
}

bool IsOpenGLFamily(int32_t renderer)
{
    return renderer == kGfxRendererOpenGLES20 || renderer == kGfxRendererOpenGLES3x ||
           renderer == kGfxRendererOpenGLCore;
}

// ---- Pipeline hooks and the registry ----
RenderTexture::SurfaceGoneCallback gSurfaceGone = nullptr;
// Called from CleanupBeforeDelete after the surfaces have been released, unlike the surface
// callback, which runs while they still exist.
RenderTexture::TextureGoneCallback gTextureGone = nullptr;
// Fills in the viewport for the back buffer and returns true, or returns false to leave the choice
// to the screen size.
RenderTexture::CameraViewportProvider gCameraViewport = nullptr;
// The circular list of awoken render textures (main thread only); the device's
// resource reload releases them all through it.
struct RenderTextureRegistry
{
    RenderTexture* head = nullptr;
};
// A null head means the list is empty. A texture that is not in the list has null links, which is
// how UnlinkFromRegistry recognises it.
RenderTextureRegistry gRenderTextureRegistry;

// ---- The surface map ----
// Open addressing over a power-of-two bucket array; probes step by 1, 2, 3 ...
class SurfaceTable
{
public:
    // The two highest key values are reserved as bucket states. Surface addresses are aligned, so
    // no real key can equal either of them.
    static constexpr uintptr_t kEmpty = ~uintptr_t(0);
    static constexpr uintptr_t kErased = ~uintptr_t(0) - 1;
    static constexpr size_t kMinimumBuckets = 32;

    SurfaceTable() { Reset(kMinimumBuckets); }
    ~SurfaceTable() { ROVED_FREE(kMemSTL, m_Buckets); }
    SurfaceTable(const SurfaceTable&) = delete;
    SurfaceTable& operator=(const SurfaceTable&) = delete;

    RenderTexture* Find(uintptr_t key) const
    {
        // The growing steps visit every bucket of a power-of-two table before repeating. The loop
        // has no other bound: it ends because Insert keeps at least half of the buckets empty.
        // Erased buckets do not stop it, as the key may have been placed beyond them.
        size_t index = Hash(key);
        for (size_t step = 1;; ++step)
        {
            const Bucket& bucket = m_Buckets[index];
            if (bucket.key == key)
                return bucket.value;
            if (bucket.key == kEmpty)
                return nullptr;
            index = (index + step) & m_Mask;
        }
    }

    void Insert(uintptr_t key, RenderTexture* value)
    {
        if (Bucket* existing = Lookup(key))
        {
            existing->value = value;
            return;
        }
        // Erased buckets count towards the load because they lengthen probes too. With 32 buckets
        // and 16 live keys, (16 + 0 + 1) * 2 = 34 exceeds 32 and the table doubles. With 10 live
        // and 6 erased the sum is the same, but 10 * 2 + 2 = 22 still fits, so it is rebuilt at 32
        // just to drop the erased ones. After erasures a table less than a fifth full is halved
        // first.
        const size_t buckets = m_Mask + 1;
        if (m_ShrinkPending && m_Count < buckets / 5 && buckets > kMinimumBuckets)
            Rehash(buckets / 2);
        else if ((m_Count + m_Erased + 1) * 2 > m_Mask + 1)
            Rehash(m_Count * 2 + 2 > m_Mask + 1 ? (m_Mask + 1) * 2 : m_Mask + 1);
        m_ShrinkPending = false;
        Place(key, value);
    }

    void Erase(uintptr_t key)
    {
        if (Bucket* bucket = Lookup(key))
        {
            // Marked rather than emptied: an empty bucket would end the probe for other keys that
            // were placed past this one.
            bucket->key = kErased;
            bucket->value = nullptr;
            --m_Count;
            ++m_Erased;
            // Erasing does not move any bucket; the next insertion of a new key decides whether to
            // shrink.
            m_ShrinkPending = true;
        }
    }

    size_t Count() const { return m_Count; }
    size_t BucketCount() const { return m_Mask + 1; }

private:
    struct Bucket
    {
        uintptr_t key;
        RenderTexture* value;
    };

    // The product's low bits depend only on the key's low bits, which are zero in
    // aligned surface addresses: the high half is folded in so that every bit of
    // the address picks the bucket.
    size_t Hash(uintptr_t key) const
    {
        const uint64_t product = static_cast<uint64_t>(key) * 0x106689D45497FDB5ull;
        return static_cast<size_t>(product ^ (product >> 32)) & m_Mask;
    }

    Bucket* Lookup(uintptr_t key)
    {
        size_t index = Hash(key);
        for (size_t step = 1;; ++step)
        {
            Bucket& bucket = m_Buckets[index];
            if (bucket.key == key)
                return &bucket;
            if (bucket.key == kEmpty)
                return nullptr;
            index = (index + step) & m_Mask;
        }
    }

    // Takes the first free or erased bucket without looking for the key, so callers must already
    // know that it is absent. Insert has looked it up, and Rehash moves keys that are unique.
    void Place(uintptr_t key, RenderTexture* value)
    {
        size_t index = Hash(key);
        for (size_t step = 1; m_Buckets[index].key != kEmpty && m_Buckets[index].key != kErased; ++step)
            index = (index + step) & m_Mask;
        // A reused bucket moves from the erased count to the live one, so their sum, which Insert
        // checks, stays right.
        if (m_Buckets[index].key == kErased)
            --m_Erased;
        m_Buckets[index] = {key, value};
        ++m_Count;
    }

    // The bucket count must be a power of two, because the mask derived from it stands in for a
    // modulo. The previous array is not freed here; Rehash keeps hold of it.
    void Reset(size_t buckets)
    {
        m_Buckets = static_cast<Bucket*>(ROVED_MALLOC(kMemSTL, buckets * sizeof(Bucket)));
        for (size_t i = 0; i < buckets; ++i)
            m_Buckets[i] = {kEmpty, nullptr};
        m_Mask = buckets - 1;
        m_Count = 0;
        m_Erased = 0;
    }

    void Rehash(size_t buckets)
    {
        // Saved before Reset overwrites the pointer, the mask and both counts. Place then counts
        // the live keys again from zero, and erased buckets are left behind.
        Bucket* old = m_Buckets;
        const size_t oldCount = m_Mask + 1;
        Reset(std::max(buckets, kMinimumBuckets));
        for (size_t i = 0; i < oldCount; ++i)
            if (old[i].key != kEmpty && old[i].key != kErased)
                Place(old[i].key, old[i].value);
        ROVED_FREE(kMemSTL, old);
    }

    Bucket* m_Buckets = nullptr;
    size_t m_Mask = 0;
    size_t m_Count = 0;
    size_t m_Erased = 0;
    bool m_ShrinkPending = false;
};

// Null until Create and again after Destroy; the lookups and counts take null as an empty map.
SurfaceTable* gSurfaceTable = nullptr;

uintptr_t SurfaceKey(const RenderSurfaceBase* surface)
{
    return reinterpret_cast<uintptr_t>(surface);
}
} // namespace render_texture

using namespace render_texture;

// ---- The surface map ----

void RenderSurfaceMap::Create()
{
    // Can be called repeatedly: class registration passes it as a callback, and Insert calls it
    // too in case a surface comes first.
    if (gSurfaceTable == nullptr)
        gSurfaceTable = NewWithLabel<SurfaceTable>(kMemSTL);
}

RenderSurfaceMap::LastAnswer RenderSurfaceMap::gLastAnswer;

void RenderSurfaceMap::Destroy()
{
    DeleteWithLabel(gSurfaceTable, kMemSTL);
    gSurfaceTable = nullptr;
    // The cached pair must go with the table, or it would outlive the entries it was read from.
    gLastAnswer = {};
}

void RenderSurfaceMap::Insert(const RenderSurfaceBase* surface, RenderTexture* texture)
{
    if (surface == nullptr)
        return;
    Create();
    // The surface may be registered again for a different texture, so a cached answer for it is
    // dropped before the table changes.
    if (surface == gLastAnswer.surface)
        gLastAnswer = {};
    gSurfaceTable->Insert(SurfaceKey(surface), texture);
}

void RenderSurfaceMap::Erase(const RenderSurfaceBase* surface)
{
    // Done before the table is touched, so that an erased surface cannot still be answered from
    // the cache.
    if (surface == gLastAnswer.surface)
        gLastAnswer = {};
    if (surface != nullptr && gSurfaceTable != nullptr)
        gSurfaceTable->Erase(SurfaceKey(surface));
}

RenderTexture* RenderSurfaceMap::FindInTable(const RenderSurfaceBase* surface)
{
    if (surface == nullptr || gSurfaceTable == nullptr)
        return nullptr;
    RenderTexture* texture = gSurfaceTable->Find(SurfaceKey(surface));
    // Misses are not cached. A surface looked up too early is therefore found once it has been
    // inserted.
    if (texture != nullptr)
        gLastAnswer = {surface, texture};
    return texture;
}

size_t RenderSurfaceMap::GetCount()
{
    return gSurfaceTable != nullptr ? gSurfaceTable->Count() : 0;
}

size_t RenderSurfaceMap::GetBucketCount()
{
    return gSurfaceTable != nullptr ? gSurfaceTable->BucketCount() : 0;
}

// ---- Sizes ----

size_t GetRenderTextureMemorySize(int32_t width, int32_t height, int32_t volumeDepth, int32_t colorFormat,
                                  int32_t depthFormat, int32_t dimension, bool mipmapped)
{
    const GraphicsCaps& caps = GetGraphicsCapabilities();
    size_t colorBytes = 0;
    // On devices with native support these two formats live entirely in the depth surface, so they
    // add no colour bytes. CreateSurfaces decides by the same test.
    const bool depthOnly = (colorFormat == kRTFormatShadowMap && caps.hasNativeShadowMap) ||
                           (colorFormat == kRTFormatDepth && caps.hasDepthTexture);
    if (!depthOnly && colorFormat >= 0 && colorFormat < kRTFormatCount)
        colorBytes = static_cast<size_t>(kColorFormatBytes[colorFormat]);
    // Negative sizes become 0 before the conversion, which would otherwise wrap them to huge
    // unsigned values.
    const size_t pixels = static_cast<size_t>(std::max(width, 0)) * static_cast<size_t>(std::max(height, 0));
    size_t color = colorBytes * pixels;
    if (dimension == kTexDim3D || dimension == kTexDim2DArray)
        color *= static_cast<size_t>(std::max(volumeDepth, 0));
    else if (dimension == kTexDimCube)
        color *= 6;
    // A full mip chain adds about a third. At 256 x 256 with 4 bytes per pixel the colour part is
    // 262144 + 87381 = 349525 bytes; a 4-byte depth format adds 262144 more, for 611669. Depth is
    // counted once, without slices, faces or mips.
    if (mipmapped && caps.hasRenderTextureMips)
        color += color / 3;
    const size_t depthBytes =
        depthFormat >= 0 && depthFormat <= 2 ? static_cast<size_t>(kDepthFormatBytes[depthFormat]) : 0;
    return color + pixels * depthBytes;
}

// ---- Life cycle ----

RenderTexture::RenderTexture(MemoryLabel label, ObjectCreationMode mode) : Texture(label, mode)
{
    // The ID is reserved up front but used only if CreateSurfaces finds that depth can be sampled
    // next to colour. Without a real device it stays 0, and the destructor has nothing to free.
    if (GfxDevice* device = FindRealGfxDevice())
        m_DepthTextureID = device->AllocTextureID();
}

RenderTexture::~RenderTexture()
{
    if (m_DepthTextureID.id != 0)
        if (GfxDevice* device = FindRealGfxDevice())
            device->FreeTextureID(m_DepthTextureID);
}

void RenderTexture::CleanupBeforeDelete()
{
    // Goes first, while the object is still complete: it may have to unbind this texture, and it
    // passes this to the surface callback. The texture callback then runs before the base class
    // takes its part down.
    Release();
    if (gTextureGone != nullptr)
        gTextureGone(this);
    UnlinkFromRegistry();
    TextureIDMap::Erase(m_DepthTextureID);
    Super::CleanupBeforeDelete();
}

void RenderTexture::AwakeAfterLoad(int32_t awakeMode)
{
    // Brings loaded values into the range the rest of the class expects before anything is derived
    // from them. Sizes and depth become at least 1, a cube's height follows its width, and depth
    // formats lose their mips.
    Super::AwakeAfterLoad(awakeMode);
    m_Width = std::max(m_Width, 1);
    m_Height = std::max(m_Height, 1);
    m_VolumeDepth = std::max(m_VolumeDepth, 1);
    // Keeps the range only: 3 or 6 can remain, and CreateSurfaces lowers such counts to one that
    // the device supports.
    m_AntiAliasing = std::clamp(m_AntiAliasing, 1, 8);
    if (IsDepthRenderFormat(m_ColorFormat))
        m_MipMap = false;
    if (m_Dimension == kTexDimCube)
        m_Height = m_Width;
    if (!IsPowerOfTwoTarget(m_Width) || !IsPowerOfTwoTarget(m_Height) || IsDepthRenderFormat(m_ColorFormat))
        m_TextureSettings.m_WrapMode = 1;
    // An object can be awoken more than once; unlinking first keeps it from being linked in twice,
    // which would break the ring.
    UnlinkFromRegistry();
    LinkToRegistry();
    UpdateTexelSizeAndMipCount(m_MipMap);
}

void RenderTexture::LinkToRegistry()
{
    if (gRenderTextureRegistry.head == nullptr)
    {
        m_RegistryNext = m_RegistryPrevious = this;
    }
    else
    {
        // Inserts between the last element and the head, then becomes the head. With A, B in the
        // ring and C added, C points on to A and back to B, and the order becomes C, A, B.
        m_RegistryNext = gRenderTextureRegistry.head;
        m_RegistryPrevious = gRenderTextureRegistry.head->m_RegistryPrevious;
        m_RegistryPrevious->m_RegistryNext = this;
        gRenderTextureRegistry.head->m_RegistryPrevious = this;
    }
    gRenderTextureRegistry.head = this;
}

void RenderTexture::UnlinkFromRegistry()
{
    if (m_RegistryNext == nullptr)
        return;
    // A texture whose next link is itself is the last one left, so the list becomes empty.
    if (m_RegistryNext == this)
        gRenderTextureRegistry.head = nullptr;
    else
    {
        m_RegistryPrevious->m_RegistryNext = m_RegistryNext;
        m_RegistryNext->m_RegistryPrevious = m_RegistryPrevious;
        if (gRenderTextureRegistry.head == this)
            gRenderTextureRegistry.head = m_RegistryNext;
    }
    m_RegistryNext = m_RegistryPrevious = nullptr;
}

int RenderTexture::GetMemorySize() const
{
    const size_t bytes = GetRenderTextureMemorySize(m_Width, m_Height, m_VolumeDepth, m_ColorFormat, m_DepthFormat,
                                                    m_Dimension, m_MipMap) *
                         static_cast<size_t>(std::max(m_AntiAliasing, 1));
    // Large arrays or volumes can exceed the int result, so the size is capped at its maximum
    // instead of turning negative.
    return static_cast<int>(std::min<size_t>(bytes, 0x7FFFFFFF));
}

int32_t RenderTexture::GetImageCount() const
{
    if (m_Dimension == kTexDim3D || m_Dimension == kTexDim2DArray)
        return m_VolumeDepth;
    return m_Dimension == kTexDimCube ? 6 : 1;
}

void RenderTexture::SetPipelineHooks(SurfaceGoneCallback surfaceGone, TextureGoneCallback textureGone,
                                     CameraViewportProvider cameraViewport)
{
    gSurfaceGone = surfaceGone;
    gTextureGone = textureGone;
    gCameraViewport = cameraViewport;
}

// ---- Settings ----

void RenderTexture::UpdateTexelSizeAndMipCount(bool mipmapped)
{
    // Set before the early return, so a texture with a zero side still has one level; its texel
    // size then keeps the previous value.
    m_MipCount = 1;
    if (m_Width == 0 || m_Height == 0)
        return;
    m_TexelSizeX = 1.0f / static_cast<float>(m_Width);
    m_TexelSizeY = 1.0f / static_cast<float>(m_Height);
    if (mipmapped)
        m_MipCount = MipLevelsFor(m_Width, m_Height);
}

void RenderTexture::CorrectVerticalTexelSize(bool flipped)
{
    if (GetGraphicsCapabilities().rendersInBackBufferOrientation)
        return;
    // The sign carries the orientation and the magnitude stays. Taking the absolute value first
    // makes repeated calls with the same argument harmless, where a plain negation would toggle.
    m_TexelSizeY = flipped ? -std::fabs(m_TexelSizeY) : std::fabs(m_TexelSizeY);
}

// The answer depends on the dimension as well as the device. SetMipMap stores it, so the dimension
// should be set first; CreateSurfaces asks again in case it changed in between.
bool RenderTexture::IsMipmapAllowed(bool mipmapped) const
{
    const GraphicsCaps& caps = GetGraphicsCapabilities();
    if (!caps.hasRenderTextureMips || !mipmapped)
        return false;
    if (m_Dimension == kTexDimCube && caps.disallowMipmappedCubeRenderTextures)
        return false;
    return !(m_Dimension == kTexDim3D && caps.disallowMipmapped3DRenderTextures);
}

void RenderTexture::SetWidth(int32_t width)
{
    // The surfaces were made at the old size, so the description may not drift away from them. The
    // other guarded setters follow the same rule.
    ROVED_CHECK_OBJECT_VOID(!IsCreated(), GetInstanceID(),
                            "Setting width of already created render texture is not supported!");
    m_Width = width;
    UpdateTexelSizeAndMipCount(m_MipMap);
}

void RenderTexture::SetHeight(int32_t height)
{
    ROVED_CHECK_OBJECT_VOID(!IsCreated(), GetInstanceID(),
                            "Setting height of already created render texture is not supported!");
    m_Height = height;
    UpdateTexelSizeAndMipCount(m_MipMap);
}

void RenderTexture::SetAntiAliasing(int32_t samples)
{
    ROVED_CHECK_OBJECT_VOID(samples == 1 || samples == 2 || samples == 4 || samples == 8, GetInstanceID(),
                            "Invalid antiAliasing value (must be 1, 2, 4 or 8)");
    // An unchanged value returns before the check for existing surfaces, so setting the same count
    // again on a created texture raises no error.
    if (samples == m_AntiAliasing)
        return;
    ROVED_CHECK_OBJECT_VOID(!IsCreated(), GetInstanceID(),
                            "Setting anti-aliasing of already created render texture is not supported!");
    m_AntiAliasing = samples;
}

void RenderTexture::SetDepthFormat(int32_t format)
{
    ROVED_CHECK_VOID(format >= kDepthFormatNone && format <= kDepthFormat24, "Invalid DepthBufferFormat!");
    if (format == m_DepthFormat)
        return;
    ROVED_CHECK_OBJECT_VOID(!IsCreated(), GetInstanceID(),
                            "Setting depth format of already created render texture is not supported!");
    m_DepthFormat = format;
}

void RenderTexture::SetColorFormat(int32_t format)
{
    // Replaces the symbolic default by the device's actual format, so the range check and the
    // depth test below work on the real one. A default that is still stored later is resolved in
    // CreateSurfaces.
    if (format == kRTFormatDefault)
        if (GfxDevice* device = FindGfxDevice())
            format = device->GetDefaultRTFormat();
    ROVED_CHECK_VOID(format >= 0 && format < kRTFormatCount, "Invalid RenderTextureFormat!");
    ROVED_CHECK_OBJECT_VOID(!IsCreated(), GetInstanceID(),
                            "Setting color format of already created render texture is not supported!");
    m_ColorFormat = format;
    if (IsDepthRenderFormat(format) || m_VRUsage != 0)
        m_TextureSettings.m_Aniso = 0;
}

void RenderTexture::SetDimension(int32_t dimension)
{
    ROVED_CHECK_OBJECT_VOID(dimension >= kTexDim2D && dimension <= kTexDim2DArray, GetInstanceID(),
                            "Setting unsupported RenderTexture dimension %d (only 2D, Cube, 3D, 2DArray are supported)",
                            dimension);
    if (dimension == m_Dimension)
        return;
    ROVED_CHECK_OBJECT_VOID(!IsCreated(), GetInstanceID(),
                            "Setting dimension of already created render texture is not supported!");
    m_Dimension = dimension;
}

void RenderTexture::SetMipMap(bool mipmapped)
{
    ROVED_CHECK_OBJECT_VOID(!IsCreated(), GetInstanceID(),
                            "Setting mipmap mode of already created render texture is not supported!");
    // The request is silently lowered where the device does not allow mips, and the mip count
    // follows the stored result, not the argument.
    m_MipMap = IsMipmapAllowed(mipmapped);
    UpdateTexelSizeAndMipCount(m_MipMap);
}

void RenderTexture::SetGenerateMips(bool generate)
{
    // With both mips and a depth buffer, manual generation is turned into automatic with a warning
    // rather than refused.
    if (m_MipMap && m_DepthFormat != kDepthFormatNone && !generate)
    {
        WarningString("Mipmapped RenderTextures with manual mip generation can't have depth buffer", GetInstanceID());
        generate = true;
    }
    if (generate == m_GenerateMips)
        return;
    ROVED_CHECK_OBJECT_VOID(!IsCreated(), GetInstanceID(),
                            "Setting mipmap generation of already created render texture is not supported!");
    m_GenerateMips = generate;
}

void RenderTexture::SetSRGBReadWrite(bool srgb)
{
    GfxDevice* device = FindGfxDevice();
    // Without a device -1 is used, which matches no valid format, so the comparison below cannot
    // switch sRGB off by accident.
    const int32_t defaultHDR = device != nullptr ? device->GetDefaultHDRRTFormat() : -1;
    // The request holds only in colour space 1 and never for the default HDR format. Since the
    // current colour format is compared, the format has to be set before this.
    srgb = srgb && GetActiveColorSpace() == 1 && m_ColorFormat != defaultHDR;
    if (srgb == m_SRGB)
        return;
    ROVED_CHECK_OBJECT_VOID(!IsCreated(), GetInstanceID(),
                            "Setting sRGB mode of already created render texture is not supported!");
    m_SRGB = srgb;
}

void RenderTexture::SetVRUsage(int32_t usage)
{
    if (usage == m_VRUsage)
        return;
    ROVED_CHECK_OBJECT_VOID(!IsCreated(), GetInstanceID(),
                            "Setting VR usage of already created render texture is not supported!");
    m_VRUsage = usage;
}

void RenderTexture::SetShadowSamplingMode(int32_t mode)
{
    // May change while the surfaces exist, as it affects only sampling; the settings are sent
    // again at once. Creating a shadow map sets the mode back to 0.
    if (m_ColorFormat != kRTFormatShadowMap || mode == m_ShadowSamplingMode)
        return;
    m_ShadowSamplingMode = mode;
    ApplySettings();
}

void RenderTexture::ApplySettings()
{
    GLTextureSettings::ClearFilteringForRenderFormat(m_TextureSettings.m_FilterMode, m_ColorFormat);
    if (IsDepthRenderFormat(m_ColorFormat) || m_DepthSampleable || m_VRUsage != 0)
        m_TextureSettings.m_Aniso = 0;
    // The stored colour space counts only while the active one is 1; otherwise 0 is passed for
    // both texture IDs.
    const int32_t colorSpace = GetActiveColorSpace() == 1 ? m_ColorSpace : 0;
    const bool nonPowerOfTwo = !IsPowerOfTwoTarget(m_Width) || !IsPowerOfTwoTarget(m_Height);
    ApplyTextureSettings(m_TextureSettings, m_TexID, GetDimension(), HasMipMaps(), colorSpace, m_ShadowSamplingMode,
                         nonPowerOfTwo);
    // The depth surface has a texture ID of its own here, so it needs the same settings sent a
    // second time.
    if (m_DepthSampleable)
        ApplyTextureSettings(m_TextureSettings, m_DepthTextureID, GetDimension(), HasMipMaps(), colorSpace,
                             m_ShadowSamplingMode, nonPowerOfTwo);
}

// ---- Creation ----

// The refusals of Create, in order; the size reduction persists.
bool RenderTexture::PassesCreationChecks()
{
    const GraphicsCaps& caps = GetGraphicsCapabilities();
    GfxDevice& device = GetGfxDevice();
    const int32_t instanceID = GetInstanceID();
    ROVED_CHECK_OBJECT(m_Width >= 1 && m_Height >= 1, instanceID, false,
                       "RenderTexture.Create failed: width & height must be larger than 0");
    ROVED_CHECK_OBJECT(m_Dimension != kTexDimCube ||
                           (IsPowerOfTwoTarget(m_Width) && IsPowerOfTwoTarget(m_Height) && m_Width == m_Height),
                       instanceID, false,
                       "RenderTexture.Create failed: cube maps must be power of two and width must match height");
    // Only power-of-two sizes are reduced, since halving keeps them powers of two; any other size
    // that the device refuses ends the creation.
    if (!device.IsValidRenderTargetSize(m_Width, m_Height))
    {
        ROVED_CHECK_OBJECT(IsPowerOfTwoTarget(m_Width) && IsPowerOfTwoTarget(m_Height), instanceID, false,
                           "RenderTexture.Create failed: requested size is too large.");
        ROVED_CHECK_OBJECT(caps.maxRenderBufferSize > 3, instanceID, false,
                           "RenderTexture.Create failed: maxRenderTextureSize(%d) is too small",
                           caps.maxRenderBufferSize);
        while (!device.IsValidRenderTargetSize(m_Width, m_Height))
        {
            // A device that refuses even the smallest size is refused like a tiny maximum.
            ROVED_CHECK_OBJECT(m_Width != 4 || m_Height != 4, instanceID, false,
                               "RenderTexture.Create failed: maxRenderTextureSize(%d) is too small",
                               caps.maxRenderBufferSize);
            // Both sides halve together: if 4096 is the limit, 8192 x 2048 becomes 4096 x 1024.
            // Neither goes below 4, so the loop reaches 4 x 4 at the latest, where the check above
            // stops it.
            m_Width = std::max(m_Width / 2, 4);
            m_Height = std::max(m_Height / 2, 4);
        }
    }
    // The range test comes first because the format indexes the capability table here and again in
    // the random-write check that follows.
    ROVED_CHECK_OBJECT(m_ColorFormat >= 0 && m_ColorFormat < kRTFormatCount &&
                           caps.supportsRenderTextureFormat[m_ColorFormat],
                       instanceID, false, "RenderTexture.Create failed: format unsupported - %d.", m_ColorFormat);
    ROVED_CHECK_OBJECT(
        !IsOpenGLFamily(device.GetRenderer()) || !m_RandomWrite || caps.supportsRandomWriteFormat[m_ColorFormat],
        instanceID, false, "RenderTexture.Create failed: format unsupported for random writes - %d.", m_ColorFormat);
    ROVED_CHECK_OBJECT((IsPowerOfTwoTarget(m_Width) && IsPowerOfTwoTarget(m_Height)) ||
                           caps.npotRenderTextureSupport != 0,
                       instanceID, false, "RenderTexture.Create failed: non-power-of-two sizes not supported.");
    ROVED_CHECK_OBJECT(m_Dimension != kTexDimCube || (caps.hasRenderToCubemap && !IsDepthRenderFormat(m_ColorFormat)),
                       instanceID, false, "RenderTexture.Create failed: cubemap not supported.");
    ROVED_CHECK_OBJECT(m_Dimension != kTexDim3D || (caps.has3DTextures && caps.hasRenderTo3DTexture), instanceID, false,
                       "RenderTexture.Create failed: volume texture not supported.");
    ROVED_CHECK_OBJECT(m_Dimension != kTexDim2DArray || caps.has2DArrayTextures, instanceID, false,
                       "RenderTexture.Create failed: 2DArray textures are not supported.");
    return true;
}

bool RenderTexture::Create()
{
    if (IsCreated())
        return true;
    // Tested before the detailed checks, which fetch the device by reference and so need one to
    // exist.
    if (!GetGraphicsCapabilities().supportsRenderTextures || FindGfxDevice() == nullptr)
        return false;
    if (!PassesCreationChecks())
        return false;
    return CreateSurfaces();
}

bool RenderTexture::CreateSurfaces()
{
    const GraphicsCaps& caps = GetGraphicsCapabilities();
    GfxDevice& device = GetGfxDevice();

    // In this case the depth surface carries the texture itself, and the colour surface is only a
    // placeholder without a buffer.
    const bool depthOnly = (m_ColorFormat == kRTFormatDepth && caps.hasDepthTexture) ||
                           (m_ColorFormat == kRTFormatShadowMap && caps.hasNativeShadowMap);
    if (depthOnly && m_DepthFormat == kDepthFormatNone)
    {
        WarningString("RenderTexture.Create: Depth|ShadowMap RenderTexture requested without a depth buffer. "
                      "Changing to a 16 bit depth buffer.",
                      GetInstanceID());
        m_DepthFormat = kDepthFormat16;
    }
    const bool mipmapAllowed = IsMipmapAllowed(m_MipMap);
    const bool powerOfTwo = IsPowerOfTwoTarget(m_Width) && IsPowerOfTwoTarget(m_Height);

    // Works on a local copy: the surfaces get the device's concrete format while the texture keeps
    // the symbolic one it was given.
    int32_t format = m_ColorFormat;
    if (format == kRTFormatDefaultHDR)
        format = device.GetDefaultHDRRTFormat();
    else if (format == kRTFormatDefault)
        format = device.GetDefaultRTFormat();

    // The largest sample count both the colour and the depth format allow.
    int32_t samples = std::clamp(m_AntiAliasing, 1, 8);
    if (caps.hasMultisampledRenderBuffers)
    {
        // An unknown format gives an empty mask, which brings the count down to a single sample
        // instead of reading past the table. sRGB targets have limits of their own.
        const uint32_t colorMask = format >= 0 && format < kRTFormatCount
                                       ? (m_SRGB ? caps.renderTextureSampleMasksSRGB : caps.renderTextureSampleMasks)[format]
                                       : 0u;
        const uint32_t depthMask = caps.depthSampleMasks[std::clamp(m_DepthFormat, 0, 2)];
        // Bit n of a mask stands for n samples, and both masks must have it. A request for 8 with
        // colour allowing 8, 4 and 2 but depth only 2 goes 8, 4, 2. An odd count such as 3 falls
        // straight to 1, which needs no bit.
        while (samples > 1 && (!(colorMask & (1u << samples)) || !(depthMask & (1u << samples))))
        {
            if (samples <= 3)
            {
                samples /= 2;
                break;
            }
            samples /= 2;
        }
    }
    else
        samples = 1;
    // Cubes, volumes and arrays are always made with one sample, whatever was asked for.
    if (m_Dimension != kTexDim2D)
        samples = 1;
    const bool single = samples < 2;

    // Exactly which surface receives m_TexID decides what a shader reads from this texture. An ID
    // left at its default means that the surface cannot be sampled by itself.
    TextureID colorID;
    TextureID resolveID;
    TextureID depthID;
    m_DepthSampleable = false;
    if (depthOnly)
    {
        if (single)
            depthID = m_TexID;
    }
    else
    {
        // With several samples and no automatic resolve, the texture ID goes to the resolve
        // surface, so sampling reads the contents as of the last ResolveAntiAliasedSurface.
        if (single || caps.hasAutoResolveMultisample)
            colorID = m_TexID;
        else
            resolveID = m_TexID;
        // Lets shaders read the depth of an ordinary colour target through the ID reserved in the
        // constructor. ApplySettings and the ID map depend on the flag set here.
        if (m_Dimension == kTexDim2D && single && m_DepthFormat != kDepthFormatNone &&
            caps.hasSampleableColorTargetDepth && !caps.disableColorTargetDepthSampling)
        {
            depthID = m_DepthTextureID;
            m_DepthSampleable = true;
        }
    }

    uint32_t colorFlags = 0;
    if (m_GenerateMips)
        colorFlags |= kSurfaceAutoMips;
    if (powerOfTwo && mipmapAllowed && single)
        colorFlags |= kSurfaceMipmapped;
    if (m_SRGB)
        colorFlags |= kSurfaceSRGB;
    if (m_RandomWrite)
        colorFlags |= kSurfaceRandomWrite;
    if (depthOnly || (single && colorID.id == 0))
        colorFlags |= kSurfaceNoBuffer;
    if (m_VRUsage != 0)
        colorFlags |= kSurfaceVRUsage;

    m_ColorSurface = device.CreateRenderColorSurface(colorID, m_Width, m_Height, samples, m_VolumeDepth, m_Dimension,
                                                     format, colorFlags);
    // The multisampled surface cannot be sampled here, so a second surface of the same size with
    // one sample takes the resolved image.
    if (!single && !caps.hasAutoResolveMultisample)
        m_ResolvedSurface = device.CreateRenderColorSurface(resolveID, m_Width, m_Height, 1, m_VolumeDepth,
                                                            m_Dimension, format, colorFlags + kSurfaceResolveTarget);

    uint32_t depthFlags = 0;
    if (m_ColorFormat == kRTFormatShadowMap)
    {
        depthFlags |= kSurfaceShadowMap;
        m_ShadowSamplingMode = 0;
    }
    if (m_PoolDepthHint)
        depthFlags |= kSurfacePoolDepthHint;
    // Without a format or a texture ID there is nothing to store, but a surface object is still
    // made so that the pair is complete.
    if (depthID.id == 0 && m_DepthFormat == kDepthFormatNone)
        depthFlags |= kSurfaceNoBuffer;
    m_DepthSurface =
        device.CreateRenderDepthSurface(depthID, m_Width, m_Height, samples, m_Dimension, m_DepthFormat, depthFlags);

    // A surface the device could not make counts as missing. The device marks a
    // failure with the bit that also asks for no buffer, so only an unrequested
    // bit tells.
    auto failed = [](const RenderSurfaceBase* surface, uint32_t requested)
    {
        return surface == nullptr || ((surface->flags & kRenderSurfaceFlagCreationFailed) != 0 &&
                                      (requested & kRenderSurfaceFlagCreationFailed) == 0);
    };
    // Nothing has been registered or counted at this point, so destroying the surfaces is enough
    // to undo the attempt. A missing resolve surface is judged only if the pointer is set.
    if (failed(m_ColorSurface, colorFlags) || failed(m_DepthSurface, depthFlags) ||
        (m_ResolvedSurface != nullptr && failed(m_ResolvedSurface, colorFlags)))
    {
        ErrorString("RenderTexture.Create failed", GetInstanceID());
        DestroySurfaces();
        m_DepthSampleable = false;
        return false;
    }

    // The amount is remembered so that Release subtracts exactly what was added, instead of
    // computing it again from fields that may differ by then.
    m_RegisteredSize = GetMemorySize();
    device.AddRenderTextureBytes(m_RegisteredSize);
    TextureIDMap::Insert(m_TexID, this);
    if (m_DepthSampleable)
        TextureIDMap::Insert(m_DepthTextureID, this);
    if (m_ScriptHint)
    {
        device.SetRenderSurfaceFlags(m_ColorSurface, 2, static_cast<uint32_t>(-4));
        device.SetRenderSurfaceFlags(m_DepthSurface, 2, static_cast<uint32_t>(-4));
    }
    device.SetRenderSurfaceName(m_ColorSurface, GetName());
    device.SetRenderSurfaceName(m_DepthSurface, GetName());
    // Only the colour and depth surfaces lead back to this texture, and Release erases the same
    // two. The resolve surface has no entry.
    RenderSurfaceMap::Insert(m_ColorSurface, this);
    RenderSurfaceMap::Insert(m_DepthSurface, this);
    SetStoredColorSpace(m_SRGB ? 1 : 0);
    // Repeated here because the checks may have reduced the size, and because mips are real only
    // if the surface was made with them. ApplySettings comes last, as it depends on the mip state
    // and the depth flag.
    UpdateTexelSizeAndMipCount(powerOfTwo && mipmapAllowed && single);
    ApplySettings();
    return true;
}

void RenderTexture::DestroySurfaces()
{
    GfxDevice* device = FindGfxDevice();
    // Called while the surfaces still exist, so the receiver can drop its references before the
    // pointers die.
    if (gSurfaceGone != nullptr && (m_ColorSurface != nullptr || m_DepthSurface != nullptr))
        gSurfaceGone(m_ColorSurface, m_DepthSurface, this);
    // The pointers are cleared even when the device is already gone, since there is then nobody
    // left to destroy the surfaces.
    for (RenderSurfaceBase** surface : {&m_ColorSurface, &m_ResolvedSurface, &m_DepthSurface})
    {
        if (*surface == nullptr)
            continue;
        if (device != nullptr)
            device->DestroyRenderSurface(*surface);
        *surface = nullptr;
    }
}

void RenderTexture::Release()
{
    // A bound target must not lose its surfaces, so the back buffer is bound first. That switch
    // may still resolve this texture, which is why it comes before any surface is destroyed.
    if (GetActive(0) == this)
    {
        ErrorString("Releasing render texture that is set to be RenderTexture.active!", GetInstanceID());
        SetActive(nullptr, 0, -1, 0, 0);
    }
    if (!IsCreated())
        return;
    // Erased while the pointers are still known. The device may later reuse the address for
    // another surface, and a leftover entry would lead it to this texture.
    RenderSurfaceMap::Erase(m_ColorSurface);
    RenderSurfaceMap::Erase(m_DepthSurface);
    if (GfxDevice* device = FindGfxDevice())
        device->AddRenderTextureBytes(-m_RegisteredSize);
    m_RegisteredSize = 0;
    DestroySurfaces();
}

void RenderTexture::ReleaseAll()
{
    // Unbinding first keeps the Release calls below from finding their texture active and
    // reporting an error.
    SetActive(nullptr, 0, -1, 0, 0);
    if (gRenderTextureRegistry.head == nullptr)
        return;
    RenderTexture* texture = gRenderTextureRegistry.head;
    do
    {
        texture->Release();
        // Release leaves the registry links alone, so the next pointer can be read after it. The
        // textures stay registered and can be created again.
        texture = texture->m_RegistryNext;
    } while (texture != gRenderTextureRegistry.head);
}

// ---- Contents ----

void DiscardRenderTargetContents(RenderTexture* texture, bool color, bool depth)
{
    GfxDevice* device = FindGfxDevice();
    if (device == nullptr)
        return;
    // A null texture means the back buffer, which has no separate resolve surface here.
    RenderSurfaceBase* colorSurface = texture != nullptr ? texture->GetColorSurface() : device->GetBackBufferColorSurface();
    RenderSurfaceBase* resolved = texture != nullptr ? texture->GetResolvedSurface() : nullptr;
    RenderSurfaceBase* depthSurface = texture != nullptr ? texture->GetDepthSurface() : device->GetBackBufferDepthSurface();
    if (color)
    {
        if (colorSurface != nullptr)
            device->DiscardContents(colorSurface);
        if (resolved != nullptr)
            device->DiscardContents(resolved);
    }
    if (depth && depthSurface != nullptr)
        device->DiscardContents(depthSurface);
}

void RenderTexture::DiscardContents(bool color, bool depth)
{
    if (IsCreated())
        DiscardRenderTargetContents(this, color, depth);
}

void RenderTexture::ResolveAntiAliasedSurface()
{
    // Does nothing unless CreateSurfaces made a separate resolve surface, so single-sample
    // textures and devices that resolve by themselves need no test by the caller.
    if (m_ResolvedSurface != nullptr)
        GetGfxDevice().ResolveColorSurface(m_ColorSurface, m_ResolvedSurface);
}

// ---- The current render target ----

bool RenderTexture::SetActive(RenderTexture* texture, int32_t mipLevel, int32_t cubeFace, int32_t depthSlice,
                              uint32_t flags)
{
    GfxDevice* device = FindGfxDevice();
    if (device == nullptr)
        return true;
    // Stays null if the texture cannot be created, and the back buffer is then bound instead. The
    // result is true in that case too, so it does not tell the caller which target is active.
    RenderTexture* target = nullptr;
    if (texture != nullptr && GetGraphicsCapabilities().supportsRenderTextures &&
        (texture->IsCreated() || texture->Create()))
        target = texture;
    RenderSurfaceBase* color;
    RenderSurfaceBase* depth;
    if (target != nullptr)
    {
        color = target->m_ColorSurface;
        depth = target->m_DepthSurface;
        if (!target->HasMipMaps())
            mipLevel = 0;
    }
    else
    {
        color = device->GetBackBufferColorSurface();
        depth = device->GetBackBufferDepthSurface();
        mipLevel = 0;
    }
    SetActiveSurfaces(1, &color, depth, target, mipLevel, cubeFace, depthSlice, flags);
    return true;
}

void RenderTexture::SetActiveSurfaces(int32_t colorCount, RenderSurfaceBase* const* colors, RenderSurfaceBase* depth,
                                      RenderTexture* texture, int32_t mipLevel, int32_t cubeFace, int32_t depthSlice,
                                      uint32_t flags)
{
    GfxDevice& device = GetGfxDevice();
    const bool supported = GetGraphicsCapabilities().supportsRenderTextures;
    if (!supported)
        colorCount = 1;
    // At least one colour target is always set up, so the array must have a first entry even when
    // the count passed is 0; that entry may be null.
    colorCount = std::clamp(colorCount, 1, kMaxColorRenderTargets);

    RenderTargetSetup setup;
    for (int32_t i = 0; i < colorCount; ++i)
    {
        RenderSurfaceBase* surface = colors[i];
        // Null entries become the back buffer, as do all entries on devices without render
        // textures.
        if (surface == nullptr || !supported)
            surface = device.GetBackBufferColorSurface();
        setup.color[i] = surface;
        if (surface != nullptr)
        {
            // The flag overrides only the load action, as the old contents are not wanted; the
            // store action remains the surface's own.
            setup.colorLoadAction[i] = (flags & kRTActivateColorNotNeeded) ? kSurfaceLoadActionDontCare
                                                                            : surface->loadAction;
            setup.colorStoreAction[i] = surface->storeAction;
            // Pending actions serve one binding and are reset once they are in the setup.
            surface->loadAction = 0;
            surface->storeAction = 0;
        }
    }
    if (depth == nullptr || !supported)
        depth = device.GetBackBufferDepthSurface();
    setup.depth = depth;
    if (depth != nullptr)
    {
        setup.depthLoadAction = (flags & kRTActivateDepthNotNeeded) ? kSurfaceLoadActionDontCare : depth->loadAction;
        setup.depthStoreAction = depth->storeAction;
        depth->loadAction = 0;
        depth->storeAction = 0;
    }
    setup.colorCount = colorCount;
    setup.cubemapFace = cubeFace;
    setup.depthSlice = depthSlice;
    if (mipLevel < 0)
        setup.mipLevel = 0;
    else
    {
        // The level is limited to those the first target can have: 256 x 128 has 9, so a request
        // for 12 binds level 8. The back buffer counts as having one level.
        const RenderSurfaceBase* first = setup.color[0];
        const int32_t levels =
            first == nullptr || first->isBackBuffer ? 1 : MipLevelsFor(first->width, first->height);
        setup.mipLevel = std::min(mipLevel, levels - 1);
    }
    // Activation flags and setup flags are numbered separately, so three of them are translated
    // bit by bit; the two at the end pass through as they are.
    uint32_t setupFlags = 0;
    if (flags & kRTActivateColorNotNeeded)
        setupFlags |= kSetupColorNotNeeded;
    if (flags & kRTActivateDepthNotNeeded)
        setupFlags |= kSetupDepthNotNeeded;
    if (flags & kRTActivateResolveBound)
        setupFlags |= kSetupResolveBound;
    setupFlags |= flags & (kRTActivateDeviceFlag16 | kRTActivateNoResolve);
    setup.flags = setupFlags;
    ApplyRenderTargetSetup(setup, texture, flags);
}

void RenderTexture::ApplyRenderTargetSetup(const RenderTargetSetup& setup, RenderTexture* texture, uint32_t flags)
{
    GfxDevice& device = GetGfxDevice();
    // Has to happen before the new targets are set, because the device is asked for the targets
    // that are still bound.
    if (!(setup.flags & kSetupNoResolve))
    {
        const int32_t bound = device.GetActiveRenderTargetCount();
        for (int32_t index = 0; index < bound; ++index)
        {
            RenderSurfaceBase* boundSurface = device.GetActiveRenderColorSurface(index);
            // A target that is also in the new setup will be drawn to further, so its resolve
            // waits until it leaves, unless the setup asks for it now.
            const bool staysBound =
                std::find(setup.color, setup.color + setup.colorCount, boundSurface) != setup.color + setup.colorCount;
            if (staysBound && !(setup.flags & kSetupResolveBound))
                continue;
            if (RenderTexture* leaving = GetActive(index); leaving != nullptr && leaving->m_AntiAliasing > 1)
                leaving->ResolveAntiAliasedSurface();
        }
    }
    device.SetRenderTargets(setup);

    const RenderSurfaceBase* first = setup.color[0];
    // A missing first surface counts as the back buffer, so the branches for textures below can
    // use the pointer without another test.
    const bool backBuffer = first == nullptr || first->isBackBuffer;
    if (!(flags & kRTActivateKeepViewport))
    {
        RectInt viewport;
        if (backBuffer)
        {
            // The camera's viewport has priority, then the screen manager's size, and the
            // surface's own size serves when neither is available. For a texture the size is
            // shifted by the mip level: 256 x 100 at level 3 gives 32 x 12, and no side falls
            // below 1.
            if (gCameraViewport == nullptr || !gCameraViewport(viewport))
            {
                viewport = RectInt{0, 0, 0, 0};
                if (const ScreenManager* screen = GetScreenManager())
                {
                    viewport.width = screen->GetWidth();
                    viewport.height = screen->GetHeight();
                }
                else if (first != nullptr)
                {
                    viewport.width = first->width;
                    viewport.height = first->height;
                }
            }
        }
        else
            viewport = RectInt{0, 0, std::max(1, first->width >> setup.mipLevel),
                               std::max(1, first->height >> setup.mipLevel)};
        device.SetViewport(viewport);
    }
    // Set on every switch, so a flip left from the previous target does not carry over to one that
    // does not want it.
    const bool flip = !backBuffer && texture != nullptr && texture->m_FlipWhenActive &&
                      !GetGraphicsCapabilities().rendersInBackBufferOrientation;
    device.SetInvertProjectionMatrix(flip);
}

// ---- Copies ----

void RenderTexture::ClipGrabRect(int32_t& x, int32_t& y, int32_t& width, int32_t& height) const
{
    // Moves the origin to 0 and takes the part cut off from the size: x -10 with width 100 becomes
    // x 0 with width 90.
    if (x < 0)
    {
        width += x;
        x = 0;
    }
    if (y < 0)
    {
        height += y;
        y = 0;
    }
    // The size is limited by this texture, the destination; the position refers to the active
    // target and is not compared with it.
    width = std::min(width, m_Width);
    height = std::min(height, m_Height);
}

void RenderTexture::GrabFromActiveTarget(int32_t x, int32_t y, int32_t width, int32_t height)
{
    if (!IsCreated())
        Create();
    // Multisampled textures receive the grab in their resolve surface. If creation failed, the
    // pointer is null and nothing is copied.
    RenderSurfaceBase* target = m_AntiAliasing < 2 ? m_ColorSurface : m_ResolvedSurface;
    if (target == nullptr)
        return;
    ClipGrabRect(x, y, width, height);
    GrabIntoRenderSurface(target, m_DepthSurface, x, y, width, height);
}

void GrabIntoRenderSurface(RenderSurfaceBase* color, RenderSurfaceBase* depth, int32_t x, int32_t y, int32_t width,
                           int32_t height)
{
    GfxDevice& device = GetGfxDevice();
    device.GrabIntoRenderTexture(color, depth, x, y, width, height);
    // A grab is counted among the target changes in the frame statistics.
    ++device.GetFrameStats().renderTargetChanges;
}

// ---- Serialized form ----

template <class TransferFunction> void RenderTexture::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // The field names and their order make up the stored form, so changing either affects data
    // that is already saved. Dimension, volume depth and random write are not part of it.
    transfer.Transfer(m_Width, "m_Width");
    transfer.Transfer(m_Height, "m_Height");
    transfer.Transfer(m_AntiAliasing, "m_AntiAliasing");
    transfer.Transfer(m_DepthFormat, "m_DepthFormat");
    transfer.Transfer(m_ColorFormat, "m_ColorFormat");
    transfer.Transfer(m_MipMap, "m_MipMap");
    transfer.Transfer(m_GenerateMips, "m_GenerateMips");
    transfer.Transfer(m_SRGB, "m_SRGB");
    // Pads after the three flags so that the settings that follow start on an aligned position.
    transfer.Align();
    transfer.Transfer(m_TextureSettings, "m_TextureSettings");
}
ROVED_IMPLEMENT_TRANSFER(RenderTexture)

void RegisterRenderTextureClasses()
{
    // Ties the surface map's lifetime to the class registration: created with the class and
    // destroyed, cached answer included, when it is taken down.
    RegisterClassCallback(RenderTexture::kClassID, &RenderTexture::RegisterClass, &RenderSurfaceMap::Create, nullptr,
                          &RenderSurfaceMap::Destroy);
}
