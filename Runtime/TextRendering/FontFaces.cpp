// The faces of dynamic fonts: FreeType on the engine allocator, the font's own
// face from its file bytes, installed fonts found by family through the platform,
// fallback fonts, and glyph rendering.
#include "Runtime/TextRendering/Font.h"

#include "External/Platform/PlatformFont.h"
#include "Runtime/Core/Allocator/Memory.h"
#include "Runtime/Core/Logging/LogAssert.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_BITMAP_H
#include FT_MODULE_H

#include <cmath>
#include <map>
#include <set>

namespace TextRenderingPrivate
{
namespace
{
// Where an installed face lives, so it can be opened later without asking the platform again. A
// stored record with an empty path is a remembered miss, which differs from a key with no record
// at all.
struct OSFontLocation
{
    std::string path; // empty: the platform has no such font
    int32_t faceIndex = 0;
};

// Process-wide state shared by every font. The three containers are created on first use and freed
// only by CleanupFreeType, since the struct itself has no destructor that would release them.
struct FreeTypeState
{
    FT_Library library = nullptr;
    FT_Memory memory = nullptr;
    bool initialised = false;
    FT_Bitmap conversionBitmap{};
    bool bitmapInitialised = false;
    std::map<FontRef, OSFontLocation>* osFonts = nullptr;
    std::set<std::string>* enumeratedFiles = nullptr;
    std::vector<std::string>* fallbackNames = nullptr;
    int32_t platformQueries = 0;
};

FreeTypeState& FreeType()
{
    static FreeTypeState state;
    return state;
}

std::map<FontRef, OSFontLocation>& OSFontCache()
{
    FreeTypeState& state = FreeType();
    if (state.osFonts == nullptr)
        state.osFonts = new std::map<FontRef, OSFontLocation>();
    return *state.osFonts;
}

std::set<std::string>& EnumeratedFontFiles()
{
    FreeTypeState& state = FreeType();
    if (state.enumeratedFiles == nullptr)
        state.enumeratedFiles = new std::set<std::string>();
    return *state.enumeratedFiles;
}

// ---- FreeType memory on the engine allocator ----

void* FreeTypeAllocate(FT_Memory, long size)
{
    return AllocateAligned(uint64_t(size), kMemFont, 16, __FILE__, __LINE__);
}

void FreeTypeFree(FT_Memory, void* block)
{
    FreeWithLabel(block, kMemFont);
}

// The current block size that FreeType passes along is not used; only the new size reaches the
// engine allocator.
void* FreeTypeReallocate(FT_Memory, long, long newSize, void* block)
{
    return ReallocateWithOptions(block, uint64_t(newSize), 16, kMemFont, kAllocateOptionNone, __FILE__, __LINE__);
}

FT_Error InitFreeTypeLibrary(FT_Library* library, FT_Memory* memoryOut, const FT_MemoryRec_& memoryTemplate)
{
    // FreeType keeps the pointer to its memory manager for the library's whole life, so the
    // caller's local template is copied to a heap block that must outlive the library.
    auto* memory =
        static_cast<FT_MemoryRec_*>(AllocateAligned(sizeof(FT_MemoryRec_), kMemFont, 16, __FILE__, __LINE__));
    ROVED_CHECK(memory != nullptr, FT_Err_Out_Of_Memory, "FT_Init_FreeType: cannot allocate memory manager");
    *memory = memoryTemplate;
    const FT_Error error = FT_New_Library(memory, library);
    if (error != 0)
    {
        FreeWithLabel(memory, kMemFont);
        return error;
    }
    // FT_New_Library creates a library with no modules. Without this step there would be no font
    // drivers or rasterizers, and no face could be opened.
    FT_Add_Default_Modules(*library);
    *memoryOut = memory;
    return 0;
}

void DoneFreeTypeLibrary(FT_Library library, FT_Memory memory)
{
    if (library == nullptr)
        return;
    // The library goes first because it frees its own blocks through the memory manager; releasing
    // the manager earlier would leave those calls with a dangling pointer. FT_Done_Library also
    // destroys any faces still open.
    FT_Done_Library(library);
    FreeWithLabel(memory, kMemFont);
}

// Translates bit by bit because the two layouts differ: FreeType has italic as 1 and bold as 2,
// while FontStyleBits has bold as 1 and italic as 2. Copying style_flags directly would swap the
// styles.
int32_t StyleOfFace(const FT_Face face)
{
    int32_t style = 0;
    if ((face->style_flags & FT_STYLE_FLAG_ITALIC) != 0)
        style |= kStyleItalic;
    if ((face->style_flags & FT_STYLE_FLAG_BOLD) != 0)
        style |= kStyleBold;
    return style;
}

// Lists every scalable face of a font file into the OS font cache.
void EnumerateFontFile(const std::string& path)
{
    FreeTypeState& state = FreeType();
    std::map<FontRef, OSFontLocation>& cache = OSFontCache();
    // The real count is known only once face 0 is open, so the loop starts with one pass and then
    // widens. For a collection of four faces it becomes 4 and indices 1 to 3 follow; if face 0
    // cannot be opened, the loop ends there.
    FT_Long faceCount = 1;
    for (FT_Long i = 0; i < faceCount; ++i)
    {
        FT_Face face = nullptr;
        if (FT_New_Face(state.library, path.c_str(), i, &face) != 0)
            continue;
        if (i == 0)
            faceCount = face->num_faces;
        if (face->family_name != nullptr && (face->face_flags & FT_FACE_FLAG_SCALABLE) != 0)
        {
            const FontRef key{face->family_name, StyleOfFace(face)};
            const auto existing = cache.find(key);
            // The first file that supplies a family and style keeps the key. Only a missing entry
            // or a remembered miss is overwritten.
            if (existing == cache.end() || existing->second.faceIndex == -1 || existing->second.path.empty())
                cache[key] = OSFontLocation{path, int32_t(i)};
        }
        FT_Done_Face(face);
    }
    // Recorded even when no face could be opened, so a bad file is not parsed again for each key
    // that leads to it.
    EnumeratedFontFiles().insert(path);
}

bool CachedLocation(const FontRef& key, OSFontLocation& location)
{
    const std::map<FontRef, OSFontLocation>& cache = OSFontCache();
    const auto found = cache.find(key);
    if (found == cache.end())
        return false;
    location = found->second;
    return true;
}

// Goes from key to location to open face: first the OS font cache, then one platform query, whose
// answer, hit or miss, is cached under the key. The opened face is stored in the caller's map,
// which then owns it. FindFace calls this only after that map had no entry for the key, so no open
// face is overwritten.
FT_Face LoadOSFontFace(FaceMap& faces, const FontRef& key)
{
    FreeTypeState& state = FreeType();
    if (!state.initialised || state.library == nullptr)
        return nullptr;
    std::map<FontRef, OSFontLocation>& cache = OSFontCache();
    OSFontLocation location;
    const bool known = CachedLocation(key, location);
    if (known && (location.path.empty() || location.faceIndex == -1))
        return nullptr; // asked before: the platform has no such font
    if (!known)
    {
        ++state.platformQueries;
        const PlatformFontInfo found =
            FindPlatformFont(key.name.c_str(), (key.style & kStyleBold) != 0, (key.style & kStyleItalic) != 0);
        if (found.path.empty())
        {
            cache[key] = OSFontLocation{};
            return nullptr;
        }
        // Enumeration fills the cache with every face of the file, so the lookups below read the
        // face index from there, and sibling styles become known without another query.
        if (EnumeratedFontFiles().count(found.path) == 0)
            EnumerateFontFile(found.path);
        if (found.familyName == key.name)
        {
            // The family matches but the style may not. If bold was asked for and the file holds
            // only the regular face, the bold key is stored as a miss, and FindFaceHavingCharacter
            // then tries style 0.
            if (!CachedLocation(key, location) || location.path.empty())
            {
                cache[key] = OSFontLocation{};
                return nullptr;
            }
        }
        else
        {
            // The platform substituted another family. Its location is looked up under the
            // substitute's own name and style, then stored under the requested key as well, so the
            // next request for that key skips the query.
            const FontRef matched{found.familyName, (found.bold ? kStyleBold : 0) | (found.italic ? kStyleItalic : 0)};
            if (!CachedLocation(matched, location) || location.path.empty())
            {
                cache[key] = OSFontLocation{};
                cache[matched] = OSFontLocation{};
                return nullptr;
            }
            cache[key] = location;
        }
    }
    FT_Face face = nullptr;
    // A failure here is not cached: the location stays known, and a later call tries to open the
    // file again without a platform query.
    if (FT_New_Face(state.library, location.path.c_str(), location.faceIndex, &face) != 0)
        return nullptr;
    faces[key] = face;
    return face;
}
} // namespace

// ---- Start and end ----

bool InitializeFreeType()
{
    FreeTypeState& state = FreeType();
    if (state.initialised)
        return state.library != nullptr;
    FT_MemoryRec_ memoryTemplate{};
    memoryTemplate.user = nullptr;
    memoryTemplate.alloc = &FreeTypeAllocate;
    memoryTemplate.free = &FreeTypeFree;
    memoryTemplate.realloc = &FreeTypeReallocate;
    const FT_Error error = InitFreeTypeLibrary(&state.library, &state.memory, memoryTemplate);
    // Set even when the start failed, so later calls return false without retrying until
    // CleanupFreeType clears it.
    state.initialised = true;
    if (error != 0)
        state.library = nullptr;
    return error == 0;
}

// Returns the state to what it was before the start, so InitializeFreeType can run again. The
// query count is left as it is.
void CleanupFreeType()
{
    FreeTypeState& state = FreeType();
    // The conversion bitmap's buffer came from the library's memory manager, so it has to be
    // released while the library still exists.
    if (state.bitmapInitialised)
        FT_Bitmap_Done(state.library, &state.conversionBitmap);
    state.bitmapInitialised = false;
    if (state.initialised)
        DoneFreeTypeLibrary(state.library, state.memory);
    state.memory = nullptr;
    state.library = nullptr;
    state.initialised = false;
    delete state.osFonts;
    state.osFonts = nullptr;
    delete state.enumeratedFiles;
    state.enumeratedFiles = nullptr;
    delete state.fallbackNames;
    state.fallbackNames = nullptr;
}

// The order is a priority: GetFaceForCharacter and SetupMetricsFromFaces stop at the first family
// that serves. The reference stays valid until CleanupFreeType deletes the list.
const std::vector<std::string>& GetOSFallbackFontNames()
{
    FreeTypeState& state = FreeType();
    if (state.fallbackNames == nullptr)
    {
        state.fallbackNames = new std::vector<std::string>{
            "Arial",         "Arial Unicode MS", "Helvetica Neue", "Microsoft Sans Serif", "Microsoft YaHei", "Gulim",
            "Malgun Gothic", "MS Gothic",        "Nirmala UI"};
        // This platform's own list: the Latin face every install has, then the
        // faces that cover Japanese, Chinese and Korean.
        state.fallbackNames->push_back("DejaVu Sans");
        for (const std::string& family : GetPlatformCJKFontFamilies())
            state.fallbackNames->push_back(family);
        state.fallbackNames->push_back("LastResort");
    }
    return *state.fallbackNames;
}

int32_t GetPlatformFontQueryCount()
{
    return FreeType().platformQueries;
}

// Both containers must be emptied together. If a path stayed in the enumerated set, its file would
// not be listed again, and keys leading to it would be stored as misses. Faces that fonts already
// hold open are not affected.
void ClearOSFontCache()
{
    FreeTypeState& state = FreeType();
    if (state.osFonts != nullptr)
        state.osFonts->clear();
    if (state.enumeratedFiles != nullptr)
        state.enumeratedFiles->clear();
}

// The result also carries the render mode in bits 16 to 19, which RenderGlyph extracts.
// FT_LOAD_TARGET_MONO is 0x20000, so (flags >> 16) & 15 gives 2, the monochrome mode; the other
// flags give 0, the normal grey mode.
int32_t GetLoadFlagsForRenderingMode(int32_t mode)
{
    switch (mode)
    {
    case 0:
    case 3:
        return FT_LOAD_NO_HINTING;
    case 1:
        return FT_LOAD_DEFAULT;
    case 2:
        return FT_LOAD_TARGET_MONO;
    default:
        ErrorString("Unknown font rendering mode.");
        return FT_LOAD_NO_HINTING;
    }
}

// ---- The font's faces ----

void Font::CloseFaces()
{
    // A font outliving FreeType's shutdown lost its faces with the library.
    if (FreeType().library != nullptr)
    {
        for (auto& entry : m_Faces)
            FT_Done_Face(entry.second);
    }
    m_Faces.clear();
}

// Opens the font's own file once, while no faces are held, and then fills in metrics if needed.
// FT_New_Memory_Face does not copy the bytes, so m_FontData must not be changed or moved until
// CloseFaces has run.
void Font::LoadFacesFromMemory()
{
    FreeTypeState& state = FreeType();
    if (!m_FontData.empty() && m_Faces.empty() && state.library != nullptr)
    {
        FT_Face face = nullptr;
        if (FT_New_Memory_Face(state.library, m_FontData.data(), FT_Long(m_FontData.size()), 0, &face) != 0)
        {
            ErrorString("Failed to load font from memory", GetInstanceID());
        }
        else
        {
            const std::string family = face->family_name != nullptr ? face->family_name : "Unreadeable font name.";
            // With the family at the front of the names, GetFaceForCharacter tries the embedded
            // face before any other.
            if (m_FontNames.empty() || m_FontNames[0] != family)
                m_FontNames.insert(m_FontNames.begin(), family);
            const int32_t style = StyleOfFace(face);
            m_Faces[FontRef{family, style}] = face;
            if (style != 0)
            {
                // Metrics and the style fallback ask for style 0, so a file holding just a bold
                // face must answer to that key too. It is opened a second time instead of sharing
                // the pointer, because CloseFaces closes each map entry and would otherwise
                // release one face twice.
                FT_Face plain = nullptr;
                if (FT_New_Memory_Face(state.library, m_FontData.data(), FT_Long(m_FontData.size()), 0, &plain) == 0)
                    m_Faces[FontRef{family, 0}] = plain;
            }
        }
    }
    else if (!m_FontData.empty() && state.library == nullptr)
    {
        ErrorString("Failed to load font from memory", GetInstanceID());
    }
    // A zero ascent means the metrics are not set yet; stored values are kept. The OS fallback
    // families are consulted only when none of the font's own names yields a face.
    if (m_Ascent == 0.0f && !SetupMetricsFromFaces(m_FontNames))
        SetupMetricsFromFaces(GetOSFallbackFontNames());
}

// The first name with a face decides. Design units are scaled by pixels per em: at 16 pixels with
// 2048 units per em, an ascender of 1854 gives 1854 * 16 / 2048, about 14.5, and a height of 2355
// gives a line spacing of about 18.4.
bool Font::SetupMetricsFromFaces(std::span<const std::string> names)
{
    for (const std::string& name : names)
    {
        FT_Face face = FindFace(FontRef{name, 0});
        if (face == nullptr)
            continue;
        FT_Set_Pixel_Sizes(face, FT_UInt(m_FontSize), 0);
        const float ppem = float(face->size->metrics.y_ppem);
        const float unitsPerEM = float(face->units_per_EM);
        m_Ascent = float(face->ascender) * ppem / unitsPerEM;
        m_LineSpacing = float(face->height) * ppem / unitsPerEM;
        return true;
    }
    return false;
}

// Searches the font's own open faces, then those its fallback fonts already have open, then the
// installed fonts. A face found in a fallback font stays owned by it and is not added to m_Faces,
// or both fonts would close it.
FT_Face Font::FindFace(const FontRef& key)
{
    const auto own = m_Faces.find(key);
    if (own != m_Faces.end())
        return own->second;
    for (const PPtr<Font>& reference : m_FallbackFonts)
    {
        Font* fallback = reference.Get();
        if (fallback == nullptr)
            continue;
        const auto found = fallback->m_Faces.find(key);
        if (found != fallback->m_Faces.end())
            return found->second;
    }
    return LoadOSFontFace(m_Faces, key);
}

// Character index 0 is FreeType's answer for a character the face lacks. A styled request drops
// straight to style 0, so bold italic does not try bold alone; RenderGlyph then synthesizes what
// is missing.
FT_Face Font::FindFaceHavingCharacter(const FontRef& key, uint32_t code)
{
    FT_Face face = FindFace(key);
    if (face != nullptr && FT_Get_Char_Index(face, code) != 0)
        return face;
    if (key.style != 0)
    {
        face = FindFace(FontRef{key.name, 0});
        if (face != nullptr && FT_Get_Char_Index(face, code) != 0)
            return face;
    }
    return nullptr;
}

FT_Face Font::GetFaceForCharacter(int32_t style, uint32_t code)
{
    for (const std::string& name : m_FontNames)
    {
        if (FT_Face face = FindFaceHavingCharacter(FontRef{name, style}, code))
            return face;
        // Names may carry the style as words: "Foo Bold Italic" becomes family "Foo" with both
        // bits set. The erased lengths, 5 and 7, include the leading space, and the italic search
        // runs after the bold erase because that shifts positions.
        FontRef derived{name, style};
        const size_t bold = derived.name.find(" Bold");
        if (bold != std::string::npos)
        {
            derived.name.erase(bold, 5);
            derived.style |= kStyleBold;
        }
        const size_t italic = derived.name.find(" Italic");
        if (italic != std::string::npos)
        {
            derived.name.erase(italic, 7);
            derived.style |= kStyleItalic;
        }
        if (FT_Face face = FindFaceHavingCharacter(derived, code))
            return face;
    }
    for (const std::string& name : GetOSFallbackFontNames())
        if (FT_Face face = FindFaceHavingCharacter(FontRef{name, style}, code))
            return face;
    return nullptr;
}

// The bitmap handed back is borrowed from the face's glyph slot or the shared conversion bitmap,
// so the caller must use or copy the pixels before rendering another glyph.
bool Font::RenderGlyph(uint32_t code, int32_t size, float scale, int32_t style, RenderedGlyph& glyph)
{
    glyph = RenderedGlyph{};
    if (size == 0)
        size = m_FontSize;
    FT_Face face = GetFaceForCharacter(style, code);
    if (face == nullptr)
    {
        Font* fallback = GetBuiltinDefaultFont();
        // When this font is itself the default, its search has just failed, so repeating it would
        // be pointless.
        if (fallback == nullptr || fallback == this)
            return false;
        face = fallback->GetFaceForCharacter(style, code);
        if (face == nullptr)
            return false;
    }
    // Synthetic bold and italic only where the face lacks them.
    const int32_t faceStyle = StyleOfFace(face);
    FT_Matrix matrix;
    // Values are 16.16 fixed point: 0x14000 stretches the outline to 1.25 times its width, and
    // 0x4000 shears it by 0.25, moving a point 20 pixels up 5 pixels to the right.
    matrix.xx = ((style & kStyleBold) != 0 && (faceStyle & kStyleBold) == 0) ? 0x14000 : 0x10000;
    matrix.xy = ((style & kStyleItalic) != 0 && (faceStyle & kStyleItalic) == 0) ? 0x4000 : 0;
    matrix.yx = 0;
    matrix.yy = 0x10000;
    // The transform sticks to the face, which is shared between requests, so it is set even when
    // it is the identity; otherwise an earlier synthetic style would carry over.
    FT_Set_Transform(face, &matrix, nullptr);
    // The size is in 26.6 fixed point, and at 72 dpi one point is one pixel. Size 16 at scale 2
    // gives 2048, which is 32 pixels.
    FT_Set_Char_Size(face, 0, FT_F26Dot6(float(size) * scale * 64.0f), 72, 72);
    const FT_UInt glyphIndex = FT_Get_Char_Index(face, code);
    if (glyphIndex == 0)
        return false;
    const int32_t flags = GetLoadFlagsForRenderingMode(m_FontRenderingMode);
    if (FT_Load_Glyph(face, glyphIndex, flags) != 0)
        return false;
    FT_GlyphSlot slot = face->glyph;
    // Embedded bitmaps arrive already rendered; only other formats need rasterizing.
    if (slot->format != FT_GLYPH_FORMAT_BITMAP && FT_Render_Glyph(slot, FT_Render_Mode((flags >> 16) & 15)) != 0)
        return false;
    const FT_Bitmap* bitmap = &slot->bitmap;
    if (bitmap->pixel_mode != FT_PIXEL_MODE_GRAY)
    {
        FreeTypeState& state = FreeType();
        if (!state.bitmapInitialised)
        {
            FT_Bitmap_New(&state.conversionBitmap);
            state.bitmapInitialised = true;
        }
        FT_Bitmap_Convert(state.library, bitmap, &state.conversionBitmap, 4);
        FT_Bitmap& converted = state.conversionBitmap;
        if (converted.num_grays != 256 && converted.num_grays > 1)
        {
            // Spreads the grey levels over 0 to 255. A monochrome glyph converts to values 0 and 1
            // with two levels, so the factor is 255 and a set pixel becomes full coverage. The
            // check for more than one level also prevents a division by zero.
            const float factor = (1.0f / float(converted.num_grays - 1)) * 255.0f;
            const size_t bytes = size_t(std::abs(converted.pitch)) * converted.rows;
            for (size_t i = 0; i < bytes; ++i)
                converted.buffer[i] = uint8_t(factor * float(converted.buffer[i]));
        }
        bitmap = &converted;
    }
    glyph.width = bitmap->width;
    glyph.rows = bitmap->rows;
    glyph.pitch = uint32_t(std::abs(bitmap->pitch));
    // Dividing by scale turns rendered pixels back into logical ones: 24 rows at scale 2 give a
    // height of -12.
    glyph.vert = Rectf{float(slot->bitmap_left) / scale, float(slot->bitmap_top) / scale, float(glyph.width) / scale,
                       -(float(glyph.rows) / scale)};
    // The advance is rounded to a whole logical pixel: 1184 / 64 is 18.5, halved at scale 2 to
    // 9.25, giving 9. The slot's metrics are not affected by the transform, so synthetic bold
    // keeps the regular advance.
    glyph.advance = std::floor(float(slot->metrics.horiAdvance) / 64.0f / scale + 0.5f);
    // A glyph without pixels, such as a space, still succeeds, with its advance set and a null
    // bitmap.
    if (glyph.width * glyph.rows != 0)
        glyph.bitmap = bitmap->buffer;
    return true;
}

} // namespace TextRenderingPrivate
