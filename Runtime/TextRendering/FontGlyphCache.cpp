// The glyph cache of dynamic fonts: glyphs are rendered on request and packed
// into the font's single-channel texture, block by block; a full texture grows
// and is refilled with the glyphs in use this frame.
#include "Runtime/TextRendering/Font.h"

#include "Runtime/BaseClasses/TimeManager.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/GraphicsCaps.h"
#include "Runtime/TextRendering/RichText.h"
#include "Runtime/Textures/Image.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Textures/TextureFormat.h"
#include "Runtime/Utilities/DynamicArray.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace TextRenderingPrivate
{
namespace
{
// Glyph texture update: device mode sends every glyph straight to the device; CPU
// mode keeps the pixels in the texture's image and uploads it after each request
// that added glyphs (readable, so tools can save the atlas). The device's
// capabilities choose; no device of this engine asks for CPU mode.
bool UpdatesTextureOnCPU()
{
    return GetGraphicsCapabilities().updatesFontTexturesOnCPU;
}
// The OpenGL ES and Metal devices (the only ones this engine makes for a
// player) keep no texture contents across a re-creation of the texture, so a
// reset always makes the glyph texture anew there; elsewhere only a texture of
// another size or one never uploaded is.
bool DeviceRemakesGlyphTextures()
{
    const GfxDevice* device = FindGfxDevice();
    if (device == nullptr)
        return true;
    const int32_t renderer = device->GetRenderer();
    return renderer == kGfxRendererOpenGLES20 || renderer == kGfxRendererOpenGLES3x ||
           renderer == kGfxRendererMetal || renderer == kGfxRendererOpenGLCore;
}
// Requests made while text users are being refreshed after a rebuild.
int32_t gRebuildNesting = 0;
constexpr int32_t kMaxCacheTextureSize = 4096;

int32_t CacheFrame()
{
    const TimeManager* time = GetTimeManager();
    return time != nullptr ? time->GetFrameCount() : 0;
}

int32_t NextPowerOfTwo(int32_t value)
{
    int32_t power = 1;
    while (power < value)
        power <<= 1;
    return power;
}

// The keys a request wants, sorted and unique, in storage the font keeps between
// requests (a request nested in a rebuild notification comes after the outer
// one is done with them).
struct WantedKeys
{
    explicit WantedKeys(std::vector<CharacterKey>& storage) : keys(storage)
    {
        // A scale that equals nothing marks an empty slot.
        for (CharacterKey& slot : recent)
            slot.scale = std::numeric_limits<float>::quiet_NaN();
    }

    std::vector<CharacterKey>& keys;
    int32_t maxSize = 0;
    int64_t sumSquares = 0;
    // The key last added in each slot: a text repeats its few keys thousands of
    // times, and a slot hit skips the search of the sorted keys.
    static constexpr size_t kRecentSlots = 256;
    CharacterKey recent[kRecentSlots];

    void Add(const CharacterKey& key)
    {
        CharacterKey& slot = recent[size_t(key.index ^ (key.size << 3) ^ (key.style << 7)) & (kRecentSlots - 1)];
        if (slot.index == key.index && slot.size == key.size && slot.style == key.style && slot.scale == key.scale)
            return;
        slot = key;
        const auto at = std::lower_bound(keys.begin(), keys.end(), key, CharacterKeyLess);
        if (at != keys.end() && !CharacterKeyLess(key, *at))
            return;
        keys.insert(at, key);
        maxSize = std::max(maxSize, key.size);
        sumSquares += int64_t(key.size) * key.size;
    }
};
} // namespace

// ---- Packer ----

void Font::ResetPacker()
{
    m_FreeCorners.clear();
    m_PlacedRects.clear();
    m_Cursor = m_FreeCorners.insert(Point{0, 0}).first;
}

bool Font::IsRectFree(int32_t x, int32_t y, int32_t width, int32_t height) const
{
    if (x < 0 || y < 0 || x + width > m_BlockSize || y + height > m_BlockSize)
        return false;
    for (const PackedRect& placed : m_PlacedRects)
    {
        if (x < placed.x + placed.width && placed.x < x + width && y < placed.y + placed.height &&
            placed.y < y + height)
            return false;
    }
    return true;
}

// Finds a cell in the current block, moving on to the next blocks when it is
// full; false when no block of the texture is left.
bool Font::PlaceCell(int32_t width, int32_t height, int32_t& x, int32_t& y)
{
    for (;;)
    {
        const bool fromFirst = m_Cursor == m_FreeCorners.begin();
        for (auto corner = m_Cursor; corner != m_FreeCorners.end(); ++corner)
        {
            if (!IsRectFree(corner->x, corner->y, width, height))
                continue;
            x = corner->x;
            y = corner->y;
            while (IsRectFree(x - 1, y, width, height))
                --x;
            while (IsRectFree(x, y - 1, width, height))
                --y;
            m_PlacedRects.push_back(PackedRect{x, y, width, height});
            m_Cursor = m_FreeCorners.erase(corner);
            if (x + width < m_BlockSize)
                m_FreeCorners.insert(Point{x + width, y});
            if (y + height < m_BlockSize)
                m_FreeCorners.insert(Point{x, y + height});
            if (m_Cursor == m_FreeCorners.end())
                m_Cursor = m_FreeCorners.begin();
            return true;
        }
        if (!fromFirst)
        {
            m_Cursor = m_FreeCorners.begin();
            continue;
        }
        const int32_t blocks = (m_TexWidth / m_BlockSize) * (m_TexHeight / m_BlockSize);
        if (m_BlockIndex + 1 >= blocks)
            return false;
        ++m_BlockIndex;
        ResetPacker();
    }
}

// ---- Texture ----

void Font::WriteGlyphPixels(Texture2D& texture, const uint8_t* pixels, int32_t x, int32_t y, int32_t width,
                            int32_t height)
{
    if (!UpdatesTextureOnCPU())
    {
        if (GfxDevice* device = FindGfxDevice())
            device->UploadTextureSubData2D(texture.GetTextureID(), pixels, size_t(width) * height, 0, x, y, width,
                                           height, kTexFormatAlpha8, texture.GetActiveTextureColorSpace());
        return;
    }
    ImageReference image;
    texture.UnshareTextureData();
    if (!texture.GetWriteImageReference(image, 0, 0))
        return;
    for (int32_t row = 0; row < height; ++row)
        std::memcpy(image.GetRow(y + row) + x, pixels + size_t(row) * width, size_t(width));
}

void Font::UploadCPUTexture()
{
    if (Texture2D* texture = dynamic_cast<Texture2D*>(m_Texture.Get()))
        texture->UploadWithoutMips();
}

bool Font::ResetCachedTexture()
{
    if (!IsDynamic())
        return true;
    const int32_t limit = std::min(GetGraphicsCapabilities().maxTextureSize, kMaxCacheTextureSize);
    if (m_TexWidth > limit || m_TexHeight > limit)
    {
        ErrorString(Format("Failed to update dynamic font (%s) texture; all the needed characters do not fit onto a "
                           "single texture (max size %i). Try using less text or a smaller font size.",
                           GetName(), limit),
                    GetInstanceID());
        m_TexWidth = m_TexHeight = limit;
        return false;
    }
    m_CharacterRects.clear();
    m_CharacterCache.clear();
    ++m_GlyphVersion;
    ++m_TextureResets;
    Texture2D* texture = dynamic_cast<Texture2D*>(m_Texture.Get());
    if (texture == nullptr)
        return false;
    const bool onCPU = UpdatesTextureOnCPU();
    texture->SetIsReadable(onCPU);
    // In device mode the glyphs live only on the device: a reload of every
    // texture neither unloads them nor uploads the cleared image over them.
    if (!onCPU)
        texture->MarkReleasedByScript();
    const bool reinitialise = texture->GetDataWidth() != m_TexWidth || texture->GetDataHeight() != m_TexHeight ||
                              !texture->IsUploaded() || DeviceRemakesGlyphTextures();
    if (reinitialise && !texture->InitTexture(m_TexWidth, m_TexHeight, kTexFormatAlpha8, 0, 1, 1))
        return false;
    // The zero pixels of a small texture fit on the stack.
    constexpr size_t kStackClearBytes = 1984;
    uint8_t stackZeros[kStackClearBytes] = {};
    dynamic_array<uint8_t> heapZeros(kMemTempAlloc);
    const size_t clearBytes = size_t(m_TexWidth) * size_t(m_TexHeight);
    if (clearBytes > kStackClearBytes)
        heapZeros.resize(clearBytes, 0);
    const uint8_t* zeros = clearBytes > kStackClearBytes ? heapZeros.data() : stackZeros;
    if (onCPU)
    {
        WriteGlyphPixels(*texture, zeros, 0, 0, m_TexWidth, m_TexHeight);
        texture->UploadWithoutMips();
    }
    else
    {
        if (reinitialise)
            texture->UploadWithoutMips();
        WriteGlyphPixels(*texture, zeros, 0, 0, m_TexWidth, m_TexHeight);
    }
    ResetPacker();
    m_BlockIndex = 0;
    if (m_FontSize != 0)
        m_BlockSize = std::min(m_TexWidth, std::max(m_BlockSize, NextPowerOfTwo(8 * m_FontSize)));
    return true;
}

void Font::GrowTexture(int32_t pixelSize)
{
    if (m_TexWidth < m_TexHeight)
        m_TexWidth *= 2;
    else
        m_TexHeight *= 2;
    m_BlockSize = std::min(m_TexWidth, std::max(m_BlockSize, NextPowerOfTwo(4 * pixelSize)));
}

// ---- Adding glyphs ----

bool Font::AddCharacterToTexture(int32_t code, int32_t size, int32_t style, float scale)
{
    RenderedGlyph glyph;
    RenderGlyph(uint32_t(code), size, scale, style | int32_t(m_DefaultStyle), glyph);
    uint32_t width = glyph.bitmap != nullptr ? glyph.width : 0;
    uint32_t rows = glyph.bitmap != nullptr ? glyph.rows : 0;
    bool flipped = false;
    std::vector<uint8_t> packed;
    if (glyph.bitmap != nullptr)
    {
        if (width > rows)
        {
            // Wide glyphs are stored turned so that blocks fill with tall cells.
            packed.resize(size_t(width) * rows);
            for (uint32_t y = 0; y < rows; ++y)
                for (uint32_t x = 0; x < width; ++x)
                    packed[size_t(width - 1 - x) * rows + (rows - 1 - y)] = glyph.bitmap[size_t(y) * glyph.pitch + x];
            std::swap(width, rows);
            flipped = true;
        }
        else
        {
            packed.resize(size_t(width) * rows);
            for (uint32_t y = 0; y < rows; ++y)
                std::memcpy(packed.data() + size_t(y) * width, glyph.bitmap + size_t(y) * glyph.pitch, width);
        }
    }
    const int32_t p = m_CharacterPadding;
    Rectf vert = glyph.vert;
    vert.x -= float(p);
    vert.y += float(p);
    vert.width += float(2 * p);
    vert.height -= float(2 * p);

    int32_t cellX = 0, cellY = 0;
    if (!PlaceCell(int32_t(width) + m_CharacterSpacing + 2 * p, int32_t(rows) + m_CharacterSpacing + 2 * p, cellX,
                   cellY))
        return false;
    const int32_t textureX = cellX + (m_BlockSize * m_BlockIndex) % m_TexWidth;
    const int32_t textureY = cellY + m_BlockSize * ((m_BlockSize * m_BlockIndex) / m_TexWidth);
    if (!packed.empty())
    {
        if (Texture2D* texture = dynamic_cast<Texture2D*>(m_Texture.Get()))
            WriteGlyphPixels(*texture, packed.data(), textureX + p, textureY + p, int32_t(width), int32_t(rows));
    }
    const float texWidth = float(uint32_t(m_TexWidth));
    const float texHeight = float(uint32_t(m_TexHeight));
    const Rectf uv{float(textureX) / texWidth, float(uint32_t(textureY) + rows + uint32_t(2 * p)) / texHeight,
                   float(width + uint32_t(2 * p)) / texWidth, -float(rows + uint32_t(2 * p)) / texHeight};
    AddCharacterInfoEntry(code, uv, vert, glyph.advance, size, style, scale, flipped);
    return true;
}

// ---- Requests ----

bool Font::RequestCharacters(const uint16_t* characters, size_t count, int32_t size, int32_t style,
                             const std::vector<TextFormatChange>* formatChanges, float scale)
{
    if (!IsDynamic())
        return true;
    if (m_Texture.Get() == nullptr && !ResetCachedTexture())
        return false;

    m_WantedKeys.clear();
    WantedKeys wanted{m_WantedKeys};
    TextFormatStack stack(style, ColorRGBA8{255, 255, 255, 255}, size, m_RequestFormatStack);
    size_t nextChange = 0;
    for (size_t e = 0; e < count;)
    {
        bool skipped = false;
        while (formatChanges != nullptr && nextChange < formatChanges->size() &&
               size_t((*formatChanges)[nextChange].start) <= e)
        {
            const TextFormatChange& change = (*formatChanges)[nextChange++];
            stack.Apply(change);
            if (change.length > 0)
            {
                e += size_t(change.length);
                skipped = true;
            }
        }
        if (skipped)
            continue;
        int32_t keySize = stack.Top().size == 0 ? m_FontSize : stack.Top().size;
        keySize = std::min(keySize, kMaxFontSize);
        wanted.Add(CharacterKey{ConvertCharacterCode(characters[e]), keySize, stack.Top().style, scale});
        ++e;
    }

    bool rebuilt = false;
    for (;;)
    {
        bool added = false;
        bool full = false;
        for (const CharacterKey& key : wanted.keys)
        {
            const int32_t code = uint16_t(key.index + m_AsciiStartOffset);
            if (code < 32)
                continue;
            if (HasCharacterInCache(code, key.size, key.style, key.scale))
                continue;
            if (!AddCharacterToTexture(code, key.size, key.style, key.scale))
            {
                full = true;
                break;
            }
            added = true;
        }
        if (!full)
        {
            if (added && UpdatesTextureOnCPU())
                UploadCPUTexture();
            if (rebuilt)
            {
                ++gRebuildNesting;
                RefreshTextUsers();
                --gRebuildNesting;
                if (gRebuildNesting == 0)
                    InvokeTextureRebuilt();
            }
            return true;
        }
        const int32_t growSize = int32_t(std::floor(float(wanted.maxSize) * scale + 0.5f));
        if (rebuilt)
        {
            GrowTexture(growSize);
        }
        else
        {
            const int32_t frame = CacheFrame();
            int64_t total = 0;
            for (const CharacterInfo& info : m_CharacterCache)
            {
                if (info.lastUsedFrame == frame)
                    wanted.Add(KeyOf(info));
                total += int64_t(info.size) * info.size;
            }
            const double ratio = total >= 1 ? double(total) / (double(m_TexWidth) * double(m_TexHeight)) : 2.0;
            const int64_t needed = int64_t(std::floor(double(wanted.sumSquares) / ratio * 1.1 + 0.5));
            while (uint64_t(m_TexWidth) * uint64_t(m_TexHeight) < uint64_t(std::max<int64_t>(needed, 0)))
                GrowTexture(growSize);
        }
        rebuilt = true;
        if (!ResetCachedTexture())
            return false;
    }
}

} // namespace TextRenderingPrivate
