#pragma once

#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Serialize/SerializeTraits.h"
#include "Runtime/Serialize/SerializeTraitsValueTypes.h"
#include "Runtime/TextRendering/RichText.h"
#include "Runtime/Utilities/DynamicArray.h"

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

class Material;
class Texture;
class Texture2D;
struct FT_FaceRec_;
using TextFormatStackEntry = TextFormatStack::Entry;

namespace TextRenderingPrivate
{
// ---- Records ----

// Style bits of every glyph request: bit 0 bold, bit 1 italic.
enum FontStyleBits : int32_t
{
    kStyleBold = 1,
    kStyleItalic = 2,
};

// m_ConvertCase of a font whose glyphs are rendered on demand.
inline constexpr int32_t kDynamicFontConvertCase = -2;
// Sizes above this are looked up and rendered at it.
inline constexpr int32_t kMaxFontSize = 500;

// One glyph of the font's character table.
struct CharacterInfo
{
    int32_t index = -1; // code after case conversion, minus the start offset
    Rectf uv;           // texture cell; dynamic glyphs have a negative height
    Rectf vert;         // quad from the pen: left, top, width, height (negative: down)
    float advance = 0.0f;
    int32_t size = 0; // 0 stands for the font's own size
    int32_t style = 0;
    float scale = 1.0f;
    int32_t lastUsedFrame = 0;
    bool flipped = false; // stored with the cell's rows along the glyph's columns
};

// The order of the character cache: index, size, style (unsigned), scale.
struct CharacterKey
{
    int32_t index;
    int32_t size;
    int32_t style;
    float scale;
};
bool CharacterKeyLess(const CharacterKey& a, const CharacterKey& b);
inline CharacterKey KeyOf(const CharacterInfo& info)
{
    return CharacterKey{info.index, info.size, info.style, info.scale};
}

// The key of a face: family name and style bits.
struct FontRef
{
    std::string name;
    int32_t style = 0;
    bool operator<(const FontRef& other) const
    {
        const int order = name.compare(other.name);
        return order != 0 ? order < 0 : style < other.style;
    }
};
using FaceMap = std::map<FontRef, FT_FaceRec_*>;

// A rendered glyph: an 8-bit coverage bitmap (null for an empty glyph) with its
// placement in logical pixels.
struct RenderedGlyph
{
    const uint8_t* bitmap = nullptr;
    uint32_t width = 0;
    uint32_t rows = 0;
    uint32_t pitch = 0;
    Rectf vert;
    float advance = 0.0f;
};

// ---- The font asset ----

// A static font carries a finished texture and character table; a dynamic font
// carries a font file and renders its glyphs on demand into its own texture.
class Font : public NamedObject
{
    ROVED_DECLARE_OBJECT_CLASS(Font, NamedObject, ClassID::Font)
    ROVED_DECLARE_TRANSFER()
public:
    Font(MemoryLabel label, ObjectCreationMode mode);
    ~Font() override;

    // ---- Object ----
    void AwakeAfterLoad(int32_t awakeMode) override;
    void ResetToDefaults() override;

    static void InitializeClass();
    static void CleanupClass();

    // ---- Lookups ----
    bool IsDynamic() const { return m_ConvertCase == kDynamicFontConvertCase; }
    int32_t ConvertCharacterCode(int32_t code) const;
    // The cached record under the lookup rules (size 0, overrides on static
    // fonts), or null; does not stamp the frame.
    const CharacterInfo* FindCharacter(int32_t code, int32_t size, int32_t style, float scale) const
    {
        return FindCached(code, size, style, scale);
    }
    // Zero rectangles and not flipped when the glyph is not cached.
    void GetCharacterInfo(int32_t code, int32_t size, int32_t style, float scale, Rectf& vert, Rectf& uv,
                          bool& flipped) const;
    // Stamps the record's last used frame when it is there.
    bool HasCharacterInCache(int32_t code, int32_t size, int32_t style, float scale)
    {
        return UseCharacter(code, size, style, scale) != nullptr;
    }
    // The cached record under the lookup rules, its last used frame stamped, or
    // null: one search for what the three queries above would each search for.
    const CharacterInfo* UseCharacter(int32_t code, int32_t size, int32_t style, float scale);
    bool HasCharacter(int32_t code);
    float GetCharacterAdvance(int32_t code, int32_t size, int32_t style, float scale) const;
    // The instance ID of the glyph texture, 0 when there is none.
    int32_t GetTexture() const;
    Texture* GetTextureObject() const;
    void AddCharacterInfoEntry(int32_t code, const Rectf& uv, const Rectf& vert, float advance, int32_t size,
                               int32_t style, float scale, bool flipped);
    // The kerning of an ordered pair, or nullptr when the table has none.
    const float* FindKerning(uint16_t first, uint16_t second) const;

    // ---- Faces (FreeType) ----
    void LoadFacesFromMemory();
    bool SetupMetricsFromFaces(const std::vector<std::string>& names);
    FT_FaceRec_* GetFaceForCharacter(int32_t style, uint32_t code);
    // False when no face has the glyph; the metrics are set either way.
    bool RenderGlyph(uint32_t code, int32_t size, float scale, int32_t style, RenderedGlyph& glyph);
    void CloseFaces();

    // ---- Glyph cache ----
    bool RequestCharacters(const uint16_t* characters, size_t count, int32_t size, int32_t style,
                           const std::vector<TextFormatChange>* formatChanges, float scale);
    bool AddCharacterToTexture(int32_t code, int32_t size, int32_t style, float scale);
    bool ResetCachedTexture();
    void GrowTexture(int32_t pixelSize);
    void InvokeTextureRebuilt();

    // ---- Fields the layout and tools read ----
    float m_LineSpacing = 0.1f;
    int32_t m_FontSize = 0;
    PPtr<Material> m_DefaultMaterial;
    PPtr<Texture> m_Texture;
    std::map<std::pair<uint16_t, uint16_t>, float> m_KerningValues;
    float m_Tracking = 1.0f;
    int32_t m_CharacterSpacing = 0;
    int32_t m_CharacterPadding = 1;
    int32_t m_AsciiStartOffset = 0;
    int32_t m_ConvertCase = 0;
    float m_PixelScale = 0.1f;
    std::vector<CharacterInfo> m_CharacterRects;
    std::vector<uint8_t> m_FontData;
    std::vector<std::string> m_FontNames;
    dynamic_array<PPtr<Font>> m_FallbackFonts{kMemFont};
    uint32_t m_DefaultStyle = 0;
    float m_Ascent = 0.0f;
    float m_Descent = 0.0f;
    int32_t m_FontRenderingMode = 0;

    // ---- Change tracking ----
    // What a layout reads of the font besides its glyph texture's pixels: a text
    // laid out again over an equal state comes out the same.
    struct LayoutState
    {
        uint32_t glyphVersion = 0; // changes with every change of the glyph records
        float ascent = 0.0f, descent = 0.0f, lineSpacing = 0.0f, tracking = 0.0f;
        int32_t fontSize = 0, characterPadding = 0, asciiStartOffset = 0, convertCase = 0, texture = 0;
        size_t kerningPairs = 0;
        bool operator==(const LayoutState&) const = default;
    };
    LayoutState GetLayoutState() const;
    // Counts the resets of the glyph texture (each one moves every glyph).
    uint32_t GetTextureResetCount() const { return m_TextureResets; }
    // The keys the last request of a dynamic font wanted (sorted, unique).
    const std::vector<CharacterKey>& GetLastRequestedKeys() const { return m_WantedKeys; }
    // Stamps the cached records of the keys as used this frame, as a request
    // would: a rebuild of the texture in this frame renders them again.
    void MarkCharactersUsed(const std::vector<CharacterKey>& keys);

    const std::vector<CharacterInfo>& GetCharacterCache() const { return m_CharacterCache; }
    int32_t GetTextureWidth() const { return m_TexWidth; }
    int32_t GetTextureHeight() const { return m_TexHeight; }
    int32_t GetBlockSize() const { return m_BlockSize; }
    const FaceMap& GetFaceMap() const { return m_Faces; }

private:
    struct Point
    {
        int32_t x, y;
        bool operator<(const Point& other) const
        {
            const int32_t a = x + y, b = other.x + other.y;
            return a != b ? a < b : x < other.x;
        }
    };
    struct PackedRect
    {
        int32_t x, y, width, height;
    };

    void RebuildCharacterCache();
    void ApplyGridFontScale();
    const CharacterInfo* FindCached(int32_t code, int32_t& size, int32_t& style, float scale) const;
    CharacterInfo* FindInCache(const CharacterKey& key);
    FT_FaceRec_* FindFace(const FontRef& key);
    FT_FaceRec_* FindFaceHavingCharacter(const FontRef& key, uint32_t code);
    template <class TransferFunction> void TransferLegacyGridFont(TransferFunction& transfer);
    bool IsRectFree(int32_t x, int32_t y, int32_t width, int32_t height) const;
    void ResetPacker();
    bool PlaceCell(int32_t width, int32_t height, int32_t& x, int32_t& y);
    void WriteGlyphPixels(Texture2D& texture, const uint8_t* pixels, int32_t x, int32_t y, int32_t width,
                          int32_t height);
    void UploadCPUTexture();

    std::vector<CharacterInfo> m_CharacterCache;
    uint32_t m_GlyphVersion = 0;
    uint32_t m_TextureResets = 0;
    FaceMap m_Faces;
    // Storage of requests, kept so that warm requests allocate nothing.
    std::vector<CharacterKey> m_WantedKeys;
    std::vector<TextFormatStackEntry> m_RequestFormatStack;

    // Packer state
    int32_t m_TexWidth = 256;
    int32_t m_TexHeight = 256;
    int32_t m_BlockSize = 1;
    int32_t m_BlockIndex = 0;
    std::vector<PackedRect> m_PlacedRects;
    std::set<Point> m_FreeCorners;
    std::set<Point>::iterator m_Cursor;
};

// ---- Module-wide operations ----

// The OS fallback family names of dynamic fonts (filled on first use).
const std::vector<std::string>& GetOSFallbackFontNames();
// FreeType load flags of a rendering mode (0..3).
int32_t GetLoadFlagsForRenderingMode(int32_t mode);
// Starts FreeType on the engine allocator; false when it did not start.
bool InitializeFreeType();
void CleanupFreeType();
// Releases every cached text generator (so all text is laid out again).
void RefreshTextUsers();
// Resets every live dynamic font's texture, then refreshes the text users.
void RebuildAllDynamicFonts();
// Also run when text users are refreshed, after the generator cache is
// released (null: nothing more).
using TextUsersRefreshFunction = void (*)();
void SetTextUsersRefreshFunction(TextUsersRefreshFunction function);
// The hook raising the managed texture-rebuilt notification of a font.
using FontRebuiltNotifyFunction = void (*)(Font& font);
void SetFontRebuiltNotifyFunction(FontRebuiltNotifyFunction function);
// The built-in default font ("Arial.ttf"), null when the resources have none.
Font* GetBuiltinDefaultFont();
// A test or tool may name the default font when no built-in resources exist.
void SetBuiltinDefaultFontOverride(Font* font);
// A dynamic font over the bytes of a font file, with its own glyph texture,
// awake; the caller deletes both (DestroyDynamicFont). Tools and tests make
// fonts this way; players load them as assets.
Font* CreateDynamicFont(std::vector<uint8_t> fontData, int32_t fontSize, const std::vector<std::string>& names = {});
void DestroyDynamicFont(Font* font);
// Number of OS font lookups that asked the platform (each key asks at most once).
int32_t GetPlatformFontQueryCount();
// Forgets the OS font cache (fonts installed meanwhile are found again).
void ClearOSFontCache();

} // namespace TextRenderingPrivate

template <> struct SerializeTraits<TextRenderingPrivate::CharacterInfo>
{
    static constexpr bool kIsBasicType = false;
    static constexpr bool kMayHoldReferences = false;
    static constexpr uint64_t kMinimumSerializedSize = 44;
    static const char* GetTypeString() { return "CharacterInfo"; }
    template <class TransferFunction>
    static void Transfer(TextRenderingPrivate::CharacterInfo& data, TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        uint32_t index = uint32_t(data.index);
        transfer.Transfer(index, "index");
        data.index = int32_t(index);
        transfer.Transfer(data.uv, "uv");
        transfer.Transfer(data.vert, "vert");
        transfer.Transfer(data.advance, "advance");
        transfer.Transfer(data.flipped, "flipped");
        transfer.Align();
        // The first stored form had no advance of its own: the quad's width was it.
        if constexpr (TransferFunction::kIsConvertingRead)
            if (transfer.StoredVersionEquals(1))
                data.advance = data.vert.width;
    }
};
