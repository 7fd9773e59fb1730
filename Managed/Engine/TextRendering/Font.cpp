/*
 * Registers the font types with the managed runtime and carries the texture-rebuilt notification.
 * Listeners join or leave a static delegate shared by all fonts, and each font can also hold a
 * callback of its own. When the engine reports a rebuild, the shared listeners run first and the
 * font's own callback after them.
 */
#include "Managed/Engine/TextRendering/Font.h"

#include "External/ManagedRuntime/Declare.h"
#include "Managed/Engine/Mono/AttributeHelperEngine.h"
#include "Managed/Engine/Rendering/Graphics.h"

using namespace ri2var;

namespace RovedEngine
{
void Describe(ClassBuilder<FontStyle>& c)
{
    c.Name("RovedEngine", "FontStyle");
}

void CharacterInfo::Describe(ClassBuilder<CharacterInfo>& c)
{
    using Self = CharacterInfo;
    // An Attribute call follows the field it marks, so the order of the chain matters: moving a
    // field without its attribute would put the deprecation text on another field.
    c.Name("RovedEngine", "CharacterInfo")
        .RI2VAR_FIELD(index)
        .RI2VAR_FIELD(uv)
        .Attribute<System::ObsoleteAttribute>(
            "CharacterInfo.uv is deprecated. Use uvBottomLeft, uvBottomRight, uvTopRight or uvTopLeft instead.")
        .RI2VAR_FIELD(vert)
        .Attribute<System::ObsoleteAttribute>("CharacterInfo.vert is deprecated. Use minX, maxX, minY, maxY instead.")
        .RI2VAR_FIELD(width)
        .Attribute<System::ObsoleteAttribute>("CharacterInfo.width is deprecated. Use advance instead.")
        .RI2VAR_FIELD(size)
        .RI2VAR_FIELD(style)
        .RI2VAR_FIELD(flipped)
        .Attribute<System::ObsoleteAttribute>("CharacterInfo.flipped is deprecated. Use uvBottomLeft, uvBottomRight, "
                                              "uvTopRight or uvTopLeft instead, which will be correct regardless of "
                                              "orientation.")
        .RI2VAR_METHOD(get_advance)
        .RI2VAR_METHOD(get_pixelHeight)
        .RI2VAR_METHOD(get_minY)
        .RI2VAR_METHOD(get_maxY)
        .RI2VAR_METHOD(get_minX)
        .RI2VAR_METHOD(get_maxX)
        .RI2VAR_METHOD(get_uvBottomLeftRaw)
        .RI2VAR_METHOD(get_uvBottomRightRaw)
        .RI2VAR_METHOD(get_uvTopRightRaw)
        .RI2VAR_METHOD(get_uvTopLeftRaw)
        .RI2VAR_METHOD(get_uvBottomLeft)
        .RI2VAR_METHOD(get_uvBottomRight)
        .RI2VAR_METHOD(get_uvTopRight)
        .RI2VAR_METHOD(get_uvTopLeft);
}

void Font::add_fontTextureRebuilt(System::Action<Font*>* value)
{
    // Delegates are immutable: Combine returns the joined delegate, which must be stored back.
    // With no listener yet, the field is null and the result is simply value.
    fontTextureRebuilt = reinterpret_cast<System::Action<Font*>*>(System::Delegate::Combine(fontTextureRebuilt, value));
}

void Font::remove_fontTextureRebuilt(System::Action<Font*>* value)
{
    // Remove takes out the last matching entry, so a listener added twice needs two removals.
    // Removing the last listener leaves null, which the invoke below tests for.
    fontTextureRebuilt = reinterpret_cast<System::Action<Font*>*>(System::Delegate::Remove(fontTextureRebuilt, value));
}

void Font::InvokeTextureRebuilt_Internal(Font* font)
{
    // The shared event comes before the null check on font, so its listeners run even when font is
    // null, and the exception follows.
    if (fontTextureRebuilt != nullptr)
        fontTextureRebuilt->Invoke(font);
    if (font == nullptr)
        RaiseNullReference();
    if (font->m_RebuildCallback != nullptr)
        font->m_RebuildCallback->Invoke();
}

void Font::RebuildCallback::Describe(ClassBuilder<RebuildCallback>& c)
{
    c.Name("RovedEngine", "RebuildCallback")
        .Parent<System::MulticastDelegate>()
        .Sealed()
        .Method<&RebuildCallback::Invoke>("Invoke");
}

void Font::Describe(ClassBuilder<Font>& c)
{
    using Self = Font;
    // Parameter attributes count from zero: in the four-argument GetCharacterInfo, index 3 is the
    // style, after the character, the info pointer and the size.
    c.Name("RovedEngine", "Font")
        .Parent<Object>()
        .Sealed()
        .Nested<RebuildCallback>()
        .RI2VAR_STATIC_FIELD(fontTextureRebuilt, kFieldPrivate)
        .RI2VAR_FIELD(m_RebuildCallback, kFieldPrivate)
        .RI2VAR_METHOD(add_fontTextureRebuilt)
        .RI2VAR_METHOD(remove_fontTextureRebuilt)
        .RI2VAR_METHOD(InvokeTextureRebuilt_Internal)
        .RI2VAR_METHOD(get_material)
        .RI2VAR_METHOD(HasCharacter)
        .RI2VAR_METHOD(RequestCharactersInTexture)
        .RI2VAR_OVERLOAD(GetCharacterInfo, bool(char16_t, CharacterInfo*, int32_t, FontStyle))
        .ParameterAttribute<DefaultArgumentTextAttribute>(3, "FontStyle.Normal")
        .RI2VAR_OVERLOAD(GetCharacterInfo, bool(char16_t, CharacterInfo*))
        .RI2VAR_METHOD(get_dynamic)
        .RI2VAR_METHOD(get_fontSize);
}
} // namespace RovedEngine
