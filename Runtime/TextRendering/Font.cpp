/*
 * Stores a font's settings and glyphs and answers character lookups from a sorted copy of the
 * glyph list. Loading reads the fields, upgrades older layouts, scales converted grid fonts and
 * builds the sorted cache; a dynamic font then loads its faces and resets its texture. A glyph is
 * identified by index, size, style and scale, and the lookups rely on the cache staying in that
 * order. The glyph version rises on each rebuild or added glyph, so text layouts can tell that
 * they are stale. Module-wide hooks let text users rebuild after a font changes.
 */
#include "Runtime/TextRendering/Font.h"

#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/BaseClasses/TimeManager.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Serialize/TransferFunctions.h"
#include "Runtime/Settings/BuiltinResourceManager.h"
#include "Runtime/ShaderAssets/Material.h"
#include "Runtime/TextRendering/TextMeshGenerator.h"
#include "Runtime/Textures/Texture2D.h"

#include <algorithm>
#include <cmath>

namespace TextRenderingPrivate
{
namespace
{
// Transfer upgrades older data in steps: version 1 changes the line spacing, versions up to 3 may
// hold a grid font, and versions up to 4 have no stored descent.
constexpr int16_t kFontSerializedVersion = 5;
// A converted grid font never holds more cells than this: its counts come from
// the file and would otherwise size an allocation of any size.
constexpr int64_t kMaxGridFontCells = 65536;

TextUsersRefreshFunction gRefreshTextUsers = nullptr;
FontRebuiltNotifyFunction gNotifyFontRebuilt = nullptr;
Font* gDefaultFontOverride = nullptr;

int32_t CurrentFrame()
{
    const TimeManager* time = GetTimeManager();
    return time != nullptr ? time->GetFrameCount() : 0;
}

// The stored font size is a float; anything that is not a whole-number pixel
// size an int holds (NaN, infinities, negative or huge values of damaged data)
// reads as 0, the "use the font's own size" of requests.
int32_t FontSizeFromFile(float stored, const char* fontName)
{
    // The upper limit is 2 to the power 31, which a float holds exactly, and it is excluded, so
    // the cast cannot overflow. A fraction is cut off: 12.7 reads as 12.
    if (std::isfinite(stored) && stored >= 0.0f && stored < 2147483648.0f)
        return int32_t(stored);
    ErrorString(Format("Font '%s' stores the font size %g, which is no pixel size: it is read as 0.", fontName,
                       double(stored)));
    return 0;
}

const char kOverrideWarning[] = "Font size and style overrides are only supported for dynamic fonts.";
} // namespace

// A strict order by index, size, style and then scale, shared by every binary search and insertion
// in the cache. Two keys are equal when neither is less. Style is compared unsigned, so a negative
// style sorts after the others.
bool CharacterKeyLess(const CharacterKey& a, const CharacterKey& b)
{
    if (a.index != b.index)
        return a.index < b.index;
    if (a.size != b.size)
        return a.size < b.size;
    if (a.style != b.style)
        return uint32_t(a.style) < uint32_t(b.style);
    return a.scale < b.scale;
}

// ---- Construction ----

Font::Font(MemoryLabel label, ObjectCreationMode mode) : NamedObject(label, mode)
{
    ResetPacker();
}

Font::~Font()
{
    // Open faces read the bytes of m_FontData in place, so they are closed here, before the
    // members are destroyed.
    CloseFaces();
}

void Font::ResetToDefaults()
{
    NamedObject::ResetToDefaults();
    m_Tracking = 1.0f;
    m_LineSpacing = 0.1f;
    m_AsciiStartOffset = 0;
    m_ConvertCase = 0;
}

void Font::InitializeClass()
{
    GetOSFallbackFontNames();
    if (!InitializeFreeType())
        ErrorString("Could not initialize FreeType");
    // Data that stores a character's advance under the older name "width" is still read.
    RegisterFieldRename("CharacterInfo", "width", "advance");
}

void Font::CleanupClass()
{
    CleanupFreeType();
}

// ---- Serialization ----

template <class TransferFunction> void Font::TransferLegacyGridFont(TransferFunction& transfer)
{
    // Reads the grid description of old fonts and turns each cell into a character. It has to be
    // called at the point of Transfer where these fields lie in the stream.
    bool gridFont = false;
    transfer.Transfer(gridFont, "m_GridFont");
    if (!gridFont)
        return;
    int32_t countX = 0, countY = 0;
    transfer.Transfer(countX, "m_FontCountX");
    transfer.Transfer(countY, "m_FontCountY");
    FontArray<std::pair<int32_t, float>> perCharacterKerning{FontTempAllocator<std::pair<int32_t, float>>()};
    transfer.Transfer(perCharacterKerning, "m_PerCharacterKerning");
    // Checked only after the kerning has been read, so that the stream has moved past all the
    // grid's fields even when the counts are unusable.
    if (countX <= 0 || countY <= 0)
        return;
    // Multiplied in 64 bits, as two large counts would overflow an int: 100000 by 100000 is
    // 10000000000.
    int64_t cells = int64_t(countX) * int64_t(countY);
    if (cells > kMaxGridFontCells)
    {
        ErrorString(Format("Grid font '%s' has %lld cells; only the first %lld are read.", GetName(),
                           static_cast<long long>(cells), static_cast<long long>(kMaxGridFontCells)));
        cells = kMaxGridFontCells;
    }
    // A negative pixel scale marks the font as not yet scaled and carries the column count until
    // AwakeAfterLoad, when the texture's width can be asked for.
    m_PixelScale = -float(countX);
    m_CharacterRects.reserve(m_CharacterRects.size() + size_t(cells));
    for (int64_t i = 0; i < cells; ++i)
    {
        // The cap on cells keeps both values at 65535 or less, so they fit 16 bits.
        const uint16_t column = uint16_t(i % countX);
        const uint16_t row = uint16_t(i / countX);
        CharacterInfo info;
        info.index = int32_t(i);
        // Rows count from the top while v grows upwards. In a 16 by 16 grid, cell 65 is column 1,
        // row 4: u is 0.0625, v is 1 - 0.25 - 0.0625 = 0.6875, and each side is 0.0625.
        info.uv = Rectf{float(column) / float(countX), 1.0f - float(row) / float(countY) - 1.0f / float(countY),
                        1.0f / float(countX), 1.0f / float(countY)};
        info.vert = Rectf{0.0f, 0.0f, 1.0f, -1.0f};
        info.advance = 1.0f;
        // Kerning entries are keyed by character code, cells by code minus the start offset: with
        // an offset of 32, the entry for 65 sets cell 33. If a code occurs twice, the last entry
        // counts.
        for (const auto& entry : perCharacterKerning)
            if (entry.first - m_AsciiStartOffset == int32_t(i))
                info.advance = entry.second;
        m_CharacterRects.push_back(info);
    }
}

template <class TransferFunction> void Font::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(kFontSerializedVersion);
    transfer.Transfer(m_AsciiStartOffset, "m_AsciiStartOffset");
    transfer.Transfer(m_Tracking, "m_Tracking");
    transfer.Transfer(m_LineSpacing, "m_LineSpacing");
    transfer.Transfer(m_CharacterSpacing, "m_CharacterSpacing");
    transfer.Transfer(m_CharacterPadding, "m_CharacterPadding");
    transfer.Transfer(m_ConvertCase, "m_ConvertCase");
    transfer.Transfer(m_DefaultMaterial, "m_DefaultMaterial");
    // The glyph cache of a dynamic font is rebuilt by requests, never saved.
    if (IsDynamic())
    {
        // The field stays in the stream to keep the layout the same: a write stores an empty list,
        // and whatever a read finds is dropped.
        FontArray<CharacterInfo> scratch{FontTempAllocator<CharacterInfo>()};
        transfer.Transfer(scratch, "m_CharacterRects");
    }
    else
    {
        transfer.Transfer(m_CharacterRects, "m_CharacterRects");
    }
    transfer.Transfer(m_Texture, "m_Texture", kFieldHiddenFlag);
    transfer.Transfer(m_KerningValues, "m_KerningValues", kFieldHiddenFlag);
    // Version 1 stored the line spacing without the base of one line, so 0.1 becomes 1.1. This
    // runs before the descent is derived from the line spacing below.
    if constexpr (TransferFunction::kIsConvertingRead)
        if (transfer.StoredVersionEquals(1))
            m_LineSpacing += 1.0f;
    transfer.Transfer(m_PixelScale, "m_PixelScale", kFieldHiddenFlag);
    transfer.Align();
    if constexpr (TransferFunction::kIsConvertingRead)
        if (transfer.StoredVersionAtMost(3))
            TransferLegacyGridFont(transfer);
    // Faces read the font bytes in place: they are closed before a read replaces them.
    if constexpr (TransferFunction::kIsReading)
        CloseFaces();
    transfer.Transfer(m_FontData, "m_FontData", kFieldHiddenFlag);
    transfer.Align();
    // The size is an int in memory but a float in the stream, so it goes through a local and is
    // checked on the way in.
    float fontSize = float(m_FontSize);
    transfer.Transfer(fontSize, "m_FontSize", kFieldHiddenFlag);
    if constexpr (TransferFunction::kIsReading)
        m_FontSize = FontSizeFromFile(fontSize, GetName());
    transfer.Transfer(m_Ascent, "m_Ascent", kFieldHiddenFlag);
    // Without a stored descent it follows from the other two metrics: an ascent of 12 and a line
    // spacing of 15 give -3.
    bool readDescent = true;
    if constexpr (TransferFunction::kIsConvertingRead)
        readDescent = !transfer.StoredVersionAtMost(4);
    if (readDescent)
        transfer.Transfer(m_Descent, "m_Descent", kFieldHiddenFlag);
    else
        m_Descent = m_Ascent - m_LineSpacing;
    transfer.Transfer(m_DefaultStyle, "m_DefaultStyle", kFieldHiddenFlag);
    transfer.Transfer(m_FontNames, "m_FontNames", kFieldHiddenFlag);
    transfer.Transfer(m_FallbackFonts, "m_FallbackFonts", kFieldHiddenFlag);
    transfer.Align();
    transfer.Transfer(m_FontRenderingMode, "m_FontRenderingMode");
}

ROVED_IMPLEMENT_OBJECT_CLASS(Font, "Font", false)
ROVED_IMPLEMENT_TRANSFER(Font)

// ---- Awake ----

void Font::ApplyGridFontScale()
{
    // Converts a grid font from cell units to pixels. With 16 columns and a texture 256 wide, the
    // scale is 16 / 256 = 0.0625, so quads become 16 by -16, an advance of 1 becomes 16 and a line
    // spacing of 1.1 becomes 17.6.
    const Texture* texture = GetTextureObject();
    const int32_t width = texture != nullptr ? texture->GetDataWidth() : 0;
    // A texture of width 0 would divide by zero: such a font keeps unit scale.
    const float scale = width > 0 ? -m_PixelScale / float(width) : 1.0f;
    // The stored scale is now positive for any real grid, so a later awake does not scale the font
    // a second time.
    m_PixelScale = scale;
    for (CharacterInfo& info : m_CharacterRects)
    {
        info.vert = Rectf{0.0f, 0.0f, 1.0f / scale, -1.0f / scale};
        info.advance /= scale;
    }
    m_LineSpacing /= scale;
}

// Fills the sorted cache with copies of the glyph list. The defaults resolved here are written
// back to the list as well, since the loop works on a reference.
void Font::RebuildCharacterCache()
{
    ++m_GlyphVersion;
    m_CharacterCache.clear();
    m_CharacterCache.reserve(m_CharacterRects.size());
    for (size_t i = 0; i < m_CharacterRects.size(); ++i)
    {
        CharacterInfo& info = m_CharacterRects[i];
        // An index of -1 means the character's position in the list is its index.
        if (info.index == -1)
            info.index = int32_t(i);
        // A size of 0 stands for the font's own size. FindCached resolves it the same way, so the
        // two keys meet.
        if (info.size == 0)
            info.size = m_FontSize;
        const auto at = std::lower_bound(m_CharacterCache.begin(), m_CharacterCache.end(), KeyOf(info),
                                         [](const CharacterInfo& a, const CharacterKey& key)
                                         { return CharacterKeyLess(KeyOf(a), key); });
        // Inserts only when no equal key is present: of duplicate glyphs the first in the list is
        // kept.
        if (at == m_CharacterCache.end() || CharacterKeyLess(KeyOf(info), KeyOf(*at)))
            m_CharacterCache.insert(at, info);
    }
}

void Font::AwakeAfterLoad(int32_t awakeMode)
{
    NamedObject::AwakeAfterLoad(awakeMode);
    // Scaling has to come before the cache is built, because the cache holds copies of the
    // rectangles and advances.
    if (m_PixelScale < 0.0f)
        ApplyGridFontScale();
    RebuildCharacterCache();
    if (IsDynamic())
    {
        if (m_FontNames.empty())
        {
            ErrorString("Font does not contain font names!", GetInstanceID());
            m_FontNames.push_back("Arial");
        }
        // The faces are loaded before the texture is reset, and users are told last, when the font
        // can serve requests again.
        LoadFacesFromMemory();
        ResetCachedTexture();
        // For a dynamic font, mode 0 both announces the new texture and refreshes text users
        // below; mode 1 only announces, and mode 2 only refreshes.
        if (awakeMode == 0 || (awakeMode & 1) != 0)
            InvokeTextureRebuilt();
    }
    if ((awakeMode & 1) == 0)
        RefreshTextUsers();
}

// ---- Lookups ----

int32_t Font::ConvertCharacterCode(int32_t code) const
{
    // Mode 2 lowers and mode 1 raises the ASCII letters, both working on the low byte as a signed
    // value; other modes keep the whole code. The start offset is subtracted last: in mode 2 with
    // an offset of 32, 'A' goes from 65 to 97 to 65.
    if (m_ConvertCase == 2)
    {
        int32_t low = int8_t(code & 0xFF);
        code = (low >= 'A' && low <= 'Z') ? low + 32 : low;
    }
    else if (m_ConvertCase == 1)
    {
        int32_t low = int8_t(code & 0xFF);
        code = (low >= 'a' && low <= 'z') ? low - 32 : low;
    }
    return code - m_AsciiStartOffset;
}

// Resolves the request to a cache key and searches for it. The caller's size and style are changed
// along the way. The result points into the cache array, so adding a glyph or rebuilding the cache
// can invalidate it.
const CharacterInfo* Font::FindCached(int32_t code, int32_t& size, int32_t& style, float scale) const
{
    if (size == 0)
        size = m_FontSize;
    size = std::min(size, kMaxFontSize);
    if (!IsDynamic())
    {
        if (style != 0 || size != m_FontSize)
        {
            WarningString(kOverrideWarning, GetInstanceID());
            size = 0;
        }
        style = 0;
    }
    const CharacterKey key{ConvertCharacterCode(code), size, style, scale};
    const auto at =
        std::lower_bound(m_CharacterCache.begin(), m_CharacterCache.end(), key,
                         [](const CharacterInfo& a, const CharacterKey& k) { return CharacterKeyLess(KeyOf(a), k); });
    // The search finds the first entry not less than the key; if the key is less than that entry,
    // the glyph is absent.
    if (at == m_CharacterCache.end() || CharacterKeyLess(key, KeyOf(*at)))
        return nullptr;
    return &*at;
}

// Takes a key that is already resolved: no default size, case conversion or override warning is
// applied, unlike in FindCached.
CharacterInfo* Font::FindInCache(const CharacterKey& key)
{
    const auto at =
        std::lower_bound(m_CharacterCache.begin(), m_CharacterCache.end(), key,
                         [](const CharacterInfo& a, const CharacterKey& k) { return CharacterKeyLess(KeyOf(a), k); });
    if (at == m_CharacterCache.end() || CharacterKeyLess(key, KeyOf(*at)))
        return nullptr;
    return &*at;
}

void Font::GetCharacterInfo(int32_t code, int32_t size, int32_t style, float scale, Rectf& vert, Rectf& uv,
                            bool& flipped) const
{
    // A missing glyph gives empty rectangles and no flip, so callers get defined values without a
    // separate result to test.
    const CharacterInfo* info = FindCached(code, size, style, scale);
    vert = info != nullptr ? info->vert : Rectf{};
    uv = info != nullptr ? info->uv : Rectf{};
    flipped = info != nullptr && info->flipped;
}

const CharacterInfo* Font::UseCharacter(int32_t code, int32_t size, int32_t style, float scale)
{
    const CharacterInfo* info = FindCached(code, size, style, scale);
    // Only the cache's copy gets the frame stamp; the entry in m_CharacterRects keeps its old one.
    // The cast is valid because this method is not const.
    if (info != nullptr)
        const_cast<CharacterInfo*>(info)->lastUsedFrame = CurrentFrame();
    return info;
}

bool Font::HasCharacter(int32_t code)
{
    // A dynamic font answers yes for any code from 32 up without asking its faces; glyphs are made
    // on request. Other fonts are checked against the cache at their own size.
    if (IsDynamic())
        return code >= 32;
    return HasCharacterInCache(code, 0, 0, 1.0f);
}

float Font::GetCharacterAdvance(int32_t code, int32_t size, int32_t style, float scale) const
{
    const CharacterInfo* info = FindCached(code, size, style, scale);
    return info != nullptr ? info->advance * m_Tracking : 0.0f;
}

Texture* Font::GetTextureObject() const
{
    return PPtr<Texture>(GetTexture()).Get();
}

int32_t Font::GetTexture() const
{
    // The font's own texture comes first, then the main texture of its default material; 0 means
    // neither exists.
    if (const Texture* texture = m_Texture.Get())
        return texture->GetInstanceID();
    if (const Material* material = m_DefaultMaterial.Get())
    {
        const Object* mainTexture = material->GetTexture(FastPropertyName::GetID("_MainTex"));
        return mainTexture != nullptr ? mainTexture->GetInstanceID() : 0;
    }
    return 0;
}

void Font::AddCharacterInfoEntry(int32_t code, const Rectf& uv, const Rectf& vert, float advance, int32_t size,
                                 int32_t style, float scale, bool flipped)
{
    CharacterInfo info;
    info.index = code - m_AsciiStartOffset;
    info.uv = uv;
    info.vert = vert;
    info.advance = advance;
    info.size = size == 0 ? m_FontSize : size;
    info.style = style;
    info.scale = scale;
    info.flipped = flipped;
    info.lastUsedFrame = CurrentFrame();
    // The version rises so that a layout state taken earlier no longer matches.
    ++m_GlyphVersion;
    m_CharacterRects.push_back(info);
    const auto at =
        std::lower_bound(m_CharacterCache.begin(), m_CharacterCache.end(), KeyOf(info),
                         [](const CharacterInfo& a, const CharacterKey& k) { return CharacterKeyLess(KeyOf(a), k); });
    // Inserted at its sorted position without a test for an equal key, so callers add a glyph only
    // after a lookup has missed. An equal key would go in front of the older one and be found
    // instead of it.
    m_CharacterCache.insert(at, info);
}

// ---- Change tracking ----

Font::LayoutState Font::GetLayoutState() const
{
    // A snapshot of values that text layout depends on, to be compared with a later one. The
    // texture is taken as its resolved ID, so a change of the default material's texture shows
    // too.
    return LayoutState{m_GlyphVersion,
                       m_Ascent,
                       m_Descent,
                       m_LineSpacing,
                       m_Tracking,
                       m_FontSize,
                       m_CharacterPadding,
                       m_AsciiStartOffset,
                       m_ConvertCase,
                       GetTexture(),
                       m_KerningValues.size()};
}

void Font::MarkCharactersUsed(const std::vector<CharacterKey>& keys)
{
    const int32_t frame = CurrentFrame();
    // Keys whose glyphs have left the cache are skipped.
    for (const CharacterKey& key : keys)
        if (CharacterInfo* info = FindInCache(key))
            info->lastUsedFrame = frame;
}

const float* Font::FindKerning(uint16_t first, uint16_t second) const
{
    const auto found = m_KerningValues.find({first, second});
    // Null means that the pair has no entry, which differs from an entry of 0. The pointer is into
    // the font's own map.
    return found != m_KerningValues.end() ? &found->second : nullptr;
}

// ---- Module-wide hooks ----

void SetTextUsersRefreshFunction(TextUsersRefreshFunction function)
{
    gRefreshTextUsers = function;
}

void RefreshTextUsers()
{
    // The shared generators are dropped before the hook runs, so text users do not pick up meshes
    // built from the old glyphs.
    ReleaseAllTextMeshGenerators();
    if (gRefreshTextUsers != nullptr)
        gRefreshTextUsers();
}

void SetFontRebuiltNotifyFunction(FontRebuiltNotifyFunction function)
{
    gNotifyFontRebuilt = function;
}

void Font::InvokeTextureRebuilt()
{
    if (gNotifyFontRebuilt != nullptr)
        gNotifyFontRebuilt(*this);
}

void RebuildAllDynamicFonts()
{
    dynamic_array<Object*> fonts(kMemTempAlloc);
    Object::CollectObjectsOfClass(ClassID::Font, fonts, false);
    for (Object* object : fonts)
        static_cast<Font*>(object)->ResetCachedTexture();
    // Once for all fonts, after the last one has been reset, so no text is rebuilt against a font
    // still waiting for its reset.
    RefreshTextUsers();
}

// Builds a font from bytes in memory together with its own texture. The result belongs to the
// caller, and DestroyDynamicFont deletes both objects.
Font* CreateDynamicFont(std::vector<uint8_t> fontData, int32_t fontSize, const std::vector<std::string>& names)
{
    auto* texture =
        static_cast<Texture2D*>(Object::CreateByClassID(ClassID::Texture2D, 0, kMemBaseObject, kCreateObjectDefault));
    texture->ResetToDefaults();
    texture->SetName("Font Texture");
    auto* font = static_cast<Font*>(Object::CreateByClassID(ClassID::Font, 0, kMemBaseObject, kCreateObjectDefault));
    font->ResetToDefaults();
    font->m_ConvertCase = kDynamicFontConvertCase;
    font->m_FontSize = fontSize;
    font->m_FontData = std::move(fontData);
    // Without names the face's own family leads the list, as in an imported asset.
    if (names.empty())
        font->m_FontNames = {"Arial"};
    else
        font->m_FontNames.assign(names.begin(), names.end());
    font->m_Texture = PPtr<Texture>(texture);
    // Awake loads the faces and resets the texture, so the data, size, names and texture all have
    // to be set by now.
    font->AwakeAfterLoad(kAwakeFromCode);
    // An imported asset stores its descent; here it follows from the face's metrics
    // the way older assets derive it.
    if (font->m_Descent == 0.0f)
        font->m_Descent = font->m_Ascent - font->m_LineSpacing;
    if (!font->m_FontNames.empty())
        font->SetName(font->m_FontNames[0].c_str());
    return font;
}

void DestroyDynamicFont(Font* font)
{
    if (font == nullptr)
        return;
    // Fetched before the font is deleted, because the reference to it is a member of the font.
    Texture* texture = font->m_Texture.Get();
    DeleteObject(font);
    if (texture != nullptr)
        DeleteObject(texture);
}

void SetBuiltinDefaultFontOverride(Font* font)
{
    gDefaultFontOverride = font;
}

Font* GetBuiltinDefaultFont()
{
    // The override is a plain pointer that is not owned here: whoever sets it has to clear it
    // before deleting that font.
    if (gDefaultFontOverride != nullptr)
        return gDefaultFontOverride;
    BuiltinResourceManager& resources = GetBuiltinResourceManager();
    // The ID is checked first, so a missing resource gives null here and GetResource is not asked
    // for it.
    if (!resources.IsRegistered() || resources.GetResourceInstanceID(ClassID::Font, "Arial.ttf") == 0)
        return nullptr;
    return static_cast<Font*>(resources.GetResource(ClassID::Font, "Arial.ttf"));
}

} // namespace TextRenderingPrivate
