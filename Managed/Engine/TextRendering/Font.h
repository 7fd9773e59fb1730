#pragma once

// RovedEngine.Font, the engine's font, and RovedEngine.CharacterInfo, one glyph
// of it: where the glyph sits in the font texture and how it is placed on the
// pen. Dynamic fonts render glyphs on request; listeners of fontTextureRebuilt
// lay their text out again when a font's texture was rebuilt.

#include "Managed/Engine/BaseClasses/Object.h"
#include "Managed/Engine/Math/Rect.h"
#include "Managed/Engine/Math/Vector2.h"

#include "External/ManagedRuntime/Delegates.h"

namespace RovedEngine
{
// Bit 0 bold, bit 1 italic.
enum class FontStyle : int32_t
{
    Normal = 0,
    Bold = 1,
    Italic = 2,
    BoldAndItalic = 3,
};
void Describe(ri2var::ClassBuilder<FontStyle>& c);

struct CharacterInfo
{
    int32_t index;
    Rect uv;
    Rect vert;
    float width;
    int32_t size;
    FontStyle style;
    bool flipped;

    int32_t get_advance() { return int32_t(width); }
    int32_t get_pixelHeight() { return int32_t(-vert.height); }
    int32_t get_minY() { return int32_t(vert.y + vert.height); }
    int32_t get_maxY() { return int32_t(vert.y); }
    int32_t get_minX() { return int32_t(vert.x); }
    int32_t get_maxX() { return int32_t(vert.x + vert.width); }
    Vector2 get_uvBottomLeftRaw() { return Vector2{uv.x, uv.y}; }
    Vector2 get_uvBottomRightRaw() { return Vector2{uv.x + uv.width, uv.y}; }
    Vector2 get_uvTopRightRaw() { return Vector2{uv.x + uv.width, uv.y + uv.height}; }
    Vector2 get_uvTopLeftRaw() { return Vector2{uv.x, uv.y + uv.height}; }
    // The texture coordinate of each visual corner, whatever the glyph's
    // orientation in the texture.
    Vector2 get_uvBottomLeft() { return get_uvBottomLeftRaw(); }
    Vector2 get_uvBottomRight() { return flipped ? get_uvTopLeftRaw() : get_uvBottomRightRaw(); }
    Vector2 get_uvTopRight() { return get_uvTopRightRaw(); }
    Vector2 get_uvTopLeft() { return flipped ? get_uvBottomRightRaw() : get_uvTopLeftRaw(); }

    static void Describe(ri2var::ClassBuilder<CharacterInfo>& c);
};
static_assert(sizeof(CharacterInfo) == 52);

struct Font;
struct Material;
namespace FontCalls
{
using ri2var::InternalCall;
inline constexpr InternalCall<"RovedEngine.Font::get_material()", Material*(Font*)> get_material;
inline constexpr InternalCall<"RovedEngine.Font::HasCharacter(System.Char)", bool(Font*, char16_t)> HasCharacter;
inline constexpr InternalCall<"RovedEngine.Font::RequestCharactersInTexture(System.String,System.Int32,"
                              "RovedEngine.FontStyle)",
                              void(Font*, System::String*, int32_t, FontStyle)>
    RequestCharactersInTexture;
inline constexpr InternalCall<"RovedEngine.Font::GetCharacterInfo(System.Char,RovedEngine.CharacterInfo&,"
                              "System.Int32,RovedEngine.FontStyle)",
                              bool(Font*, char16_t, CharacterInfo*, int32_t, FontStyle)>
    GetCharacterInfo;
inline constexpr InternalCall<"RovedEngine.Font::get_dynamic()", bool(Font*)> get_dynamic;
inline constexpr InternalCall<"RovedEngine.Font::get_fontSize()", int32_t(Font*)> get_fontSize;
} // namespace FontCalls

struct Font : Object
{
    // A font's own notification that its texture was rebuilt.
    struct RebuildCallback : System::MulticastDelegate
    {
        void Invoke() { ri2var::InvokeDelegate<void>(this); }
        static void Describe(ri2var::ClassBuilder<RebuildCallback>& c);
    };

    static inline System::Action<Font*>* fontTextureRebuilt; // static storage: seen by the collector
    RebuildCallback* m_RebuildCallback;

    static void add_fontTextureRebuilt(System::Action<Font*>* value);
    static void remove_fontTextureRebuilt(System::Action<Font*>* value);
    // Called by the engine once the outermost rebuild of the font's texture ended.
    static void InvokeTextureRebuilt_Internal(Font* font);

    // The material text of this font is drawn with: its glyph texture as the main texture.
    Material* get_material() { return FontCalls::get_material(this); }
    bool HasCharacter(char16_t c) { return FontCalls::HasCharacter(this, c); }
    void RequestCharactersInTexture(System::String* characters, int32_t size, FontStyle style)
    {
        FontCalls::RequestCharactersInTexture(this, characters, size, style);
    }
    bool GetCharacterInfo(char16_t ch, CharacterInfo* info, int32_t size, FontStyle style)
    {
        return FontCalls::GetCharacterInfo(this, ch, info, size, style);
    }
    // Size 0: the font's own size.
    bool GetCharacterInfo(char16_t ch, CharacterInfo* info) { return GetCharacterInfo(ch, info, 0, FontStyle::Normal); }
    bool get_dynamic() { return FontCalls::get_dynamic(this); }
    int32_t get_fontSize() { return FontCalls::get_fontSize(this); }

    static void Describe(ri2var::ClassBuilder<Font>& c);
};
} // namespace RovedEngine
