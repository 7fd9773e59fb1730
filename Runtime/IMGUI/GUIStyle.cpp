/*
 * Draws a style's background, image and text for a control, and measures the same content for
 * layout and text editing. Draw rounds the rectangle to pixels, GetStyleState picks the look, and
 * DrawBackground runs before DrawContent, which places image and text through LayoutGUIContent.
 * Text drawing, measuring and cursor lookups all rest on text generators requested with the same
 * font, size and spacing settings, so that positions agree with what is drawn. Drawing code
 * narrows the GUI clip rectangle for content and sets it back to the visible rectangle of the clip
 * stack afterwards.
 */
#include "Runtime/IMGUI/GUIStyle.h"

#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/Core/Callbacks/EngineModules.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/IMGUI/IMGUIUtils.h"
#include "Runtime/Rendering/MeshDrawing.h"
#include "Runtime/Settings/BuiltinResourceManager.h"
#include "Runtime/ShaderAssets/Material.h"
#include "Runtime/ShaderRuntime/PassState.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/TextRendering/Font.h"
#include "Runtime/TextRendering/TextMeshGenerator.h"
#include "Runtime/Textures/BuiltinTextures.h"
#include "Runtime/Textures/Texture.h"
#include "Runtime/Textures/Texture2D.h"

#include <algorithm>
#include <cmath>

using TextRenderingPrivate::Font;

namespace
{
// Fonts are held as instance IDs and resolved on each use, so an ID that no longer resolves simply
// falls through to the next choice in GetCurrentFont.
int32_t gDefaultFont = 0;
int32_t gBuiltinFont = 0;

constexpr float kTabSize = 16.0f;
constexpr float kLineSpacing = 1.0f;
// Text styles align their lines from the anchor (alignment mode 3).
constexpr int32_t kAlignFromAnchor = 3;
constexpr int32_t kMaxFontSize = 500;

bool HasBackground(const GUIStyleState& state)
{
    // The ID is resolved, not just compared with 0, so a background whose texture is gone counts
    // as none.
    return PPtr<Texture2D>(state.background).Get() != nullptr;
}

ColorRGBAf Multiply(const ColorRGBAf& a, const ColorRGBAf& b)
{
    return ColorRGBAf{a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a};
}

Rectf ContentRect(const GUIStyle& style, const Rectf& r)
{
    // The size is not limited to zero: width 10 with padding 8 on both sides gives -6, which the
    // clamped image scale in LayoutGUIContent turns into 0 for positions 0 and 1.
    return Rectf{r.x + float(style.padding.left), r.y + float(style.padding.top),
                 r.width - float(style.padding.left + style.padding.right),
                 r.height - float(style.padding.top + style.padding.bottom)};
}

Vector2f ImageSize(const GUIContent& content)
{
    if (Texture* image = PPtr<Texture>(content.image).Get())
        return Vector2f{float(image->GetDataWidth()), float(image->GetDataHeight())};
    // Callers read a zero size as "no image".
    return Vector2f{0.0f, 0.0f};
}

Vector2f GeneratorSize(const TextMeshGenerator* generator)
{
    // A null generator measures zero, so layout code can treat missing text and empty text alike.
    if (generator == nullptr)
        return Vector2f{0.0f, 0.0f};
    return Vector2f{generator->GetBlockRect().width, generator->GetBlockRect().height};
}

// The intersection, or false when it is empty in either direction.
bool Intersect(const Rectf& a, const Rectf& b, Rectf& out)
{
    const float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    const float x1 = std::min(a.x + a.width, b.x + b.width), y1 = std::min(a.y + a.height, b.y + b.height);
    // Rectangles that only touch do not intersect: 0 to 10 and 10 to 20 give x0 = x1 = 10. On
    // false, out is not written.
    if (x1 <= x0 || y1 <= y0)
        return false;
    out = Rectf{x0, y0, x1 - x0, y1 - y0};
    return true;
}

// Clipping on and the content larger than its rectangle: the clip rectangle for
// the content; false when nothing of it is visible.
bool ContentClipRect(const GUIStyle& style, const GUIDisplayState& state, const Rectf& contentRect,
                     const Vector2f& total, Rectf& clip)
{
    const Rectf& visible = state.clipStack.GetVisibleRect();
    clip = visible;
    // With clipping off, or content that fits, the whole visible rectangle stays the clip.
    if (style.textClipping != 1 || (total.x <= contentRect.width && total.y <= contentRect.height))
        return true;
    // The clip window moves with both offsets before it is cut to the visible area, so scrolled
    // content is not cut at its unscrolled place.
    const Rectf moved{contentRect.x + style.contentOffset.x + style.clipOffset.x,
                      contentRect.y + style.contentOffset.y + style.clipOffset.y, contentRect.width,
                      contentRect.height};
    return Intersect(moved, visible, clip);
}

ColorRGBAf HalvedWhenDisabled(ColorRGBAf color, const GUIDisplayState& state)
{
    // Only alpha changes: a disabled control at alpha 1 is drawn at 0.5.
    if (state.enabled == 0)
        color.a *= 0.5f;
    return color;
}

void DrawText(const GUIStyle& style, TextMeshGenerator& generator, const Rectf& textRect, const ColorRGBAf& color)
{
    GfxDevice* device = FindGfxDevice();
    Mesh* mesh = generator.GetMesh();
    Material* material = GetGUIClipTextMaterial();
    if (device == nullptr || mesh == nullptr || material == nullptr)
        return;
    static const FastPropertyName colorName = FastPropertyName::GetID("_Color");
    static const FastPropertyName mainTex = FastPropertyName::GetID("_MainTex");
    // Colour and texture are set before SetPass, which applies the material for the draws that
    // follow.
    material->SetColor(colorName, color);
    // GetGenerator asks for its text with the same GetCurrentFont, so this texture holds the
    // glyphs the mesh refers to.
    if (Font* font = style.GetCurrentFont())
        material->SetTexture(mainTex, font->GetTextureObject());
    const Matrix4x4f savedView = device->GetViewMatrix();
    const Matrix4x4f savedWorld = device->GetWorldMatrix();
    // The text is placed through the view matrix, not by changing the mesh, so one generator can
    // be drawn at different positions.
    const Vector2f offset = GetTextOffset(generator, textRect);
    Matrix4x4f view;
    view.SetTranslate(Vector3f{offset.x, offset.y, 0.0f});
    device->SetViewMatrix(view);
    device->SetWorldMatrix(Matrix4x4f());
    ShaderPassContext& context = GetDefaultPassContext();
    for (int32_t pass = 0; pass < material->GetPassCount(); ++pass)
        if (const ChannelAssigns* channels = material->SetPass(pass, context, 0))
            DrawMeshWithPass(*device, *channels, *mesh, GetGUIVertexFormatRequest());
    // Both matrices are restored because later drawing on the device relies on them.
    device->SetViewMatrix(savedView);
    device->SetWorldMatrix(savedWorld);
}

void DrawWhiteQuad(const Rectf& rect, const ColorRGBAf& color)
{
    // A white texture leaves the packed colour as the only visible tint.
    DrawGUITexture(rect, GetWhiteTexture(), PackGUIColor(color), GetGUIClipMaterial());
}
} // namespace

// ---- State ----

const GUIStyleState& GUIStyle::GetStyleState(const GUIDisplayState& state, bool isHover, bool isActive, bool on,
                                             bool hasKeyboardFocus) const
{
    // The first four states are the off looks, the next four the on looks, each as normal, hover,
    // active, focused. For on and hover the index is 4 + 1 = 5.
    const int base = on ? 4 : 0;
    const GUIStyleState& normal = states[base + 0];
    const GUIStyleState& hover = states[base + 1];
    const GUIStyleState& active = states[base + 2];
    const GUIStyleState& focused = states[base + 3];
    const GUIStyleState* candidate = nullptr;
    // A look is considered only if it has a background; a state that differs in text colour alone
    // is never picked here. Later tests override earlier ones, so active beats focus and focus
    // beats hover.
    if (isHover && HasBackground(hover))
        candidate = &hover;
    if (hasKeyboardFocus)
    {
        if (HasBackground(focused))
            candidate = &focused;
        else if (HasBackground(hover))
            candidate = &hover;
    }
    // Active also needs the hover flag, so a caller that suppresses hover suppresses the pressed
    // look too.
    if (isHover && isActive && HasBackground(active))
        candidate = &active;
    // A disabled control falls back to normal whatever flags were passed.
    if (state.enabled == 0)
        candidate = nullptr;
    const GUIStyleState* result = candidate != nullptr ? candidate : &normal;
    // An on look without a background falls back to the off normal state, which then supplies the
    // text colour as well.
    if (!HasBackground(*result))
        result = &states[0];
    return *result;
}

// ---- Content layout ----

GUIContentLayout LayoutGUIContent(const GUIStyle& style, const Rectf& c, Vector2f image, Vector2f text)
{
    // Positions: 0 puts the image left of the text, 1 puts it above, 2 shows only the image, and
    // other values show only the text. Rectangles not filled in stay zero, which DrawContent takes
    // as nothing to draw.
    GUIContentLayout out{};
    // This test also protects the divisions by image.x below.
    const bool hasImage = image.x > 0.0f;
    if (hasImage)
    {
        float s = 1.0f;
        switch (style.imagePosition)
        {
        case 0:
            // Text gets its width first and the image shrinks into the rest, never growing. For a
            // 100 by 20 rectangle, text 60 wide and an image of 64 by 32, both ratios are 0.625,
            // giving 40 by 20.
            s = std::clamp(std::min((c.width - text.x) / image.x, c.height / image.y), 0.0f, 1.0f);
            break;
        case 1:
            // Stacked, the text takes its height first and the image gets what is left.
            s = std::clamp(std::min(c.width / image.x, (c.height - text.y) / image.y), 0.0f, 1.0f);
            break;
        case 2:
            s = std::min({c.width / image.x, c.height / image.y, 1.0f});
            break;
        default:
            break;
        }
        // Rounding to whole pixels happens before the total is computed, so alignment uses the
        // size that is really drawn.
        image = Vector2f{std::floor(s * image.x + 0.5f), std::floor(s * image.y + 0.5f)};
    }
    switch (style.imagePosition)
    {
    case 0:
        out.total = Vector2f{image.x + text.x, std::max(image.y, text.y)};
        break;
    case 1:
        out.total = Vector2f{std::max(image.x, text.x), image.y + text.y};
        break;
    case 2:
        out.total = image;
        break;
    default:
        out.total = text;
        break;
    }
    // Alignment counts row by row with three columns: 5 gives column 2 and row 1, so fx is 1 and
    // fy is 0.5, the middle of the right edge.
    const float fx = float(style.alignment % 3) * 0.5f, fy = float(style.alignment / 3) * 0.5f;
    // Content larger than the rectangle gives a negative remainder: width 50 with a total of 80,
    // centred, starts 15 to the left and sticks out evenly.
    const float x = std::floor(style.contentOffset.x + c.x + fx * (c.width - out.total.x) + 0.5f);
    const float y = std::floor(style.contentOffset.y + c.y + fy * (c.height - out.total.y) + 0.5f);
    switch (style.imagePosition)
    {
    case 0:
        if (hasImage)
        {
            // The lower of the two is centred against the taller: an image 20 high beside text 16
            // high puts the text 2 down.
            out.image = Rectf{x, y + (out.total.y - image.y) * 0.5f, image.x, image.y};
            out.text = Rectf{x + image.x + 1.0f, y + (out.total.y - text.y) * 0.5f, text.x, text.y};
        }
        else
            out.text = Rectf{x, y + (out.total.y - text.y) * 0.5f, text.x, text.y};
        break;
    case 1:
        if (hasImage)
            out.image = Rectf{std::floor(x + (out.total.x - image.x) * 0.5f + 0.5f), y, image.x, image.y};
        // Without an image its height is normally zero, so the text starts at y.
        out.text = Rectf{std::floor(x + (out.total.x - text.x) * 0.5f + 0.5f), y + image.y, text.x, text.y};
        break;
    case 2:
        if (hasImage)
            out.image = Rectf{std::floor(x + (out.total.x - image.x) * 0.5f + 0.5f), y, image.x, image.y};
        break;
    default:
        out.text = Rectf{x, y, text.x, text.y};
        break;
    }
    return out;
}

// ---- Drawing ----

namespace
{
void DrawBackground(const GUIStyle& style, const GUIDisplayState& state, const GUIStyleState& chosen, const Rectf& r)
{
    // The clip is set even when there is no background, because DrawContent may return early and
    // leave this clip in force.
    SetGUIClipRect(state.clipStack.GetVisibleRect());
    Texture2D* background = PPtr<Texture2D>(chosen.background).Get();
    if (background == nullptr)
        return;
    const ColorRGBAf color = HalvedWhenDisabled(Multiply(state.color, state.backgroundColor), state);
    const RectOffset& o = style.overflow;
    // Overflow enlarges only the background; content still uses r. With left 2 and right 3, x 10
    // and width 50 become x 8 and width 55.
    const Rectf grown{r.x - float(o.left), r.y - float(o.top), r.width + float(o.left + o.right),
                      r.height + float(o.top + o.bottom)};
    DrawGUITexture(grown, background, style.border.left, style.border.right, style.border.top, style.border.bottom,
                   PackGUIColor(color), GetGUIClipMaterial());
}

void DrawContent(const GUIStyle& style, GUIDisplayState& state, const GUIStyleState& chosen, const Rectf& r,
                 const GUIContent& content)
{
    const ColorRGBAf contentColor = Multiply(state.color, state.contentColor);
    // The state's text colour tints only text; the image takes just the GUI colours.
    const ColorRGBAf textColor = HalvedWhenDisabled(Multiply(chosen.textColor, contentColor), state);
    const ColorRGBAf imageColor = HalvedWhenDisabled(contentColor, state);
    TextMeshGenerator* generator = nullptr;
    // The generator has to exist before layout, since its block size decides where image and text
    // go.
    if (style.imagePosition != 2 && content.HasText())
        generator = style.GetGenerator(state, r, content, PackGUIColor(textColor));
    Texture* image = style.imagePosition != 3 ? PPtr<Texture>(content.image).Get() : nullptr;
    const Vector2f imageSize = image != nullptr ? ImageSize(content) : Vector2f{0.0f, 0.0f};
    const Rectf c = ContentRect(style, r);
    const GUIContentLayout layout = LayoutGUIContent(style, c, imageSize, GeneratorSize(generator));
    Rectf clip;
    // No restore is needed on this path: the clip has not been changed in this function yet.
    if (!ContentClipRect(style, state, c, layout.total, clip))
        return;
    SetGUIClipRect(clip);
    if (generator != nullptr && layout.text.width != 0.0f)
        DrawText(style, *generator, layout.text, textColor);
    if (image != nullptr && layout.image.width != 0.0f)
        DrawGUITexture(layout.image, image, PackGUIColor(imageColor), GetGUIClipMaterial());
    // Puts the full visible clip back so the next control is not cut to this one's content.
    SetGUIClipRect(state.clipStack.GetVisibleRect());
}
} // namespace

void GUIStyle::Draw(GUIDisplayState& state, const Rectf& rect, const GUIContent& content, bool isHover, bool isActive,
                    bool on, bool hasKeyboardFocus) const
{
    // A fixed size of 0 means the rectangle's own size is used.
    const float w = fixedWidth != 0.0f ? fixedWidth : rect.width;
    const float h = fixedHeight != 0.0f ? fixedHeight : rect.height;
    // Edges are rounded, not sizes, so neighbours meet without a gap: x 0.4 with width 10.3 covers
    // 0 to 11, and the next control at 10.7 starts at 11.
    const float x0 = std::floor(rect.x + 0.5f), y0 = std::floor(rect.y + 0.5f);
    const float bottom = std::floor(rect.y + h + 0.5f);
    const Rectf snapped{x0, y0, std::floor(rect.x + w + 0.5f) - x0, bottom - y0};
    const Rectf& visible = state.clipStack.GetVisibleRect();
    // Skips controls wholly above or below the visible area; horizontal overlap is left to the
    // clip rectangle.
    if (visible.y > bottom || y0 > visible.y + visible.height)
        return;
    // Since GetStyleState ties active to hover, switching hover off here also hides the pressed
    // look.
    const bool hover = isHover && GetSharedControlIDs().hoverAllowed != 0;
    const GUIStyleState& chosen = GetStyleState(state, hover, isActive, on, hasKeyboardFocus);
    DrawBackground(*this, state, chosen, snapped);
    DrawContent(*this, state, chosen, snapped, content);
}

void GUIStyle::DrawCursor(GUIDisplayState& state, const Rectf& rect, const GUIContent& content, int32_t index,
                          const ColorRGBAf& color) const
{
    if (state.enabled == 0)
        return;
    // GetCursorPixelPosition adds clipOffset; it is taken off again because DrawContent places
    // text with contentOffset only.
    const Vector2f p = GetCursorPixelPosition(state, rect, content, index) - clipOffset;
    DrawWhiteQuad(Rectf{p.x, p.y, 1.0f, GetLineHeight()}, Multiply(color, state.color));
}

void GUIStyle::DrawWithTextSelection(GUIDisplayState& state, const Rectf& rect, const GUIContent& content,
                                     bool isHover, bool isActive, bool on, bool hasKeyboardFocus,
                                     bool composition, int32_t first, int32_t last, const ColorRGBAf& cursorColor,
                                     const ColorRGBAf& selectionColor) const
{
    const float w = fixedWidth != 0.0f ? fixedWidth : rect.width;
    const float h = fixedHeight != 0.0f ? fixedHeight : rect.height;
    // Here the size is rounded on its own, so x 0.4 with width 10.3 is 10 wide, where Draw would
    // give 11.
    const Rectf r{std::floor(rect.x + 0.5f), std::floor(rect.y + 0.5f), std::floor(w + 0.5f), std::floor(h + 0.5f)};
    const GUIStyleState& chosen = GetStyleState(state, isHover, isActive, on, hasKeyboardFocus);
    DrawBackground(*this, state, chosen, r);
    // Selection, underline and cursor are drawn after the background and before the content, so
    // the glyphs end up on top.
    if (hasKeyboardFocus && state.enabled != 0)
    {
        const float lineHeight = GetLineHeight();
        const Rectf c = ContentRect(*this, r);
        Rectf clip;
        // Passing a total one unit larger than the content rectangle forces the clipping branch
        // whenever textClipping is 1, however short the text is.
        if (ContentClipRect(*this, state, c, Vector2f{c.width + 1.0f, c.height + 1.0f}, clip))
        {
            SetGUIClipRect(clip);
            // The selection may run backwards, with last before first, so a is always built from
            // the smaller index.
            const Vector2f a = GetCursorPixelPosition(state, r, content, std::min(first, last)) - clipOffset;
            const Vector2f b = GetCursorPixelPosition(state, r, content, std::max(first, last)) - clipOffset;
            if (composition)
            {
                const ColorRGBAf underline = Multiply(Multiply(chosen.textColor, state.color), state.contentColor);
                // The line is at least one unit thick: a line height of 20 gives 0.6, raised to 1,
                // while 50 gives 1.5.
                const float t = std::max(0.03f * lineHeight, 1.0f);
                float x = a.x;
                // Underlines every line before the one holding b; only the first starts at the
                // cursor, the others at the content's left edge. The 0.01 keeps a tiny float
                // difference from adding another line.
                for (float top = a.y; top < b.y - 0.01f; top += std::ceil(lineHeight), x = c.x)
                    DrawWhiteQuad(Rectf{x, top + 0.95f * lineHeight - t, c.x + c.width + 1.0f - x, t}, underline);
                DrawWhiteQuad(Rectf{x, b.y + 0.95f * lineHeight - t, b.x + 1.0f - x, t}, underline);
            }
            if (first == last || composition)
            {
                // During composition the cursor follows last; otherwise this branch runs only when
                // both indices are equal.
                const int32_t index = composition ? last : first;
                Vector2f p = GetCursorPixelPosition(state, r, content, index) - clipOffset;
                // At the end of the text the cursor may land on the right edge, so it is moved one
                // unit left to stay inside.
                if (index == content.textLength && p.x >= r.x + r.width)
                    p.x -= 1.0f;
                DrawWhiteQuad(Rectf{p.x, p.y, 1.0f, lineHeight}, Multiply(cursorColor, state.color));
            }
            else
            {
                const ColorRGBAf color = Multiply(selectionColor, state.color);
                if (a.y == b.y)
                    DrawWhiteQuad(Rectf{a.x, a.y, b.x + 1.0f - a.x, lineHeight}, color);
                else
                {
                    // A selection over several lines takes three pieces: the rest of the first
                    // line, a full-width block, and the start of the last line. With line height
                    // 20, a.y 10 and b.y 70, the block covers 30 to 70.
                    DrawWhiteQuad(Rectf{a.x, a.y, c.x + c.width - a.x, lineHeight}, color);
                    DrawWhiteQuad(Rectf{c.x, a.y + lineHeight, c.width, b.y - a.y - lineHeight}, color);
                    // A selection that ends exactly at a line start has nothing to mark on that
                    // line.
                    if (b.x != c.x)
                        DrawWhiteQuad(Rectf{c.x, b.y, b.x + 1.0f - c.x, lineHeight}, color);
                }
            }
            // DrawContent can return before setting a clip, so the narrowed one must not be left
            // in place.
            SetGUIClipRect(state.clipStack.GetVisibleRect());
        }
    }
    DrawContent(*this, state, chosen, r, content);
}

// ---- Fonts and generators ----

void GUIStyle::SetDefaultFont(int32_t fontInstanceID)
{
    gDefaultFont = fontInstanceID;
}

Font* GUIStyle::GetCurrentFont() const
{
    // The order is the style's own font, the default set through SetDefaultFont, the cached
    // built-in font, and last a lookup in the built-in resources.
    if (Font* own = PPtr<Font>(font).Get())
        return own;
    if (Font* fallback = PPtr<Font>(gDefaultFont).Get())
        return fallback;
    if (Font* builtin = PPtr<Font>(gBuiltinFont).Get())
        return builtin;
    BuiltinResourceManager& resources = GetBuiltinResourceManager();
    Font* builtin = resources.IsRegistered()
                        ? static_cast<Font*>(resources.GetResource(ClassID::Font, "Arial.ttf"))
                        : nullptr;
    if (builtin == nullptr)
    {
        // A failed lookup is not remembered, so each later call tries again and logs again.
        LogString("Couldn't load default font or font material!");
        return nullptr;
    }
    // Caching the ID lets later calls skip the resource lookup for as long as it resolves.
    gBuiltinFont = builtin->GetInstanceID();
    return builtin;
}

float GUIStyle::GetLineHeight() const
{
    const Font* current = GetCurrentFont();
    if (current == nullptr)
        return 0.0f;
    // Line spacing belongs to the font's own size and is scaled to the style's: spacing 18 at size
    // 16 becomes 36 at size 32. A zero on either side skips scaling, which also avoids dividing by
    // zero.
    if (fontSize != 0 && current->m_FontSize != 0)
        return float(std::min(fontSize, kMaxFontSize)) * current->m_LineSpacing / float(current->m_FontSize);
    return current->m_LineSpacing;
}

TextMeshGenerator* GUIStyle::GetGenerator(const GUIDisplayState& state, const Rectf& rect, const GUIContent& content,
                                          const ColorRGBA8& color) const
{
    TextRendering::ITextRendering* text = GetITextRendering();
    if (text == nullptr)
        return nullptr;
    // Stays 0 when word wrap is off.
    float wrapWidth = 0.0f;
    if (wordWrap)
    {
        if (imagePosition == 2)
            return nullptr;
        const Rectf c = ContentRect(*this, rect);
        wrapWidth = c.width;
        const Vector2f image = ImageSize(content);
        if (imagePosition == 0 && image.x > 0.0f)
        {
            // The text's size is not known yet, so the image is scaled against the whole content
            // rectangle. For 200 by 20 and an image of 64 by 32 the scale is 0.625, leaving 200 -
            // 40 = 160 for wrapping.
            const float s = std::clamp(std::min(c.width / image.x, c.height / image.y), 0.0f, 1.0f);
            wrapWidth -= std::floor(image.x * s + 0.5f);
        }
    }
    // The generator comes from the text module, and the callers here only borrow it; none of them
    // frees it.
    return text->GetTextMeshGenerator(content.text, size_t(content.textLength), GetCurrentFont(), alignment,
                                      kAlignFromAnchor, richText, true, color, fontSize, fontStyle, wrapWidth,
                                      kTabSize, kLineSpacing, state.pixelsPerPoint);
}

TextMeshGenerator* GUIStyle::GetGenerator(const GUIDisplayState& state, const Rectf& rect,
                                          const GUIContent& content) const
{
    // Measuring and cursor calls have no chosen look, so the normal state's text colour stands in
    // for it.
    const ColorRGBAf color =
        HalvedWhenDisabled(Multiply(Multiply(state.color, state.contentColor), states[0].textColor), state);
    return GetGenerator(state, rect, content, PackGUIColor(color));
}

// ---- Measuring ----

Vector2f GUIStyle::CalcSizeWithConstraints(const GUIDisplayState& state, const GUIContent& content,
                                           const Vector2f& maximum) const
{
    // With both sizes fixed the content cannot matter, so no text is generated.
    if (fixedWidth != 0.0f && fixedHeight != 0.0f)
        return Vector2f{fixedWidth, fixedHeight};
    Vector2f text{0.0f, 0.0f};
    if (content.HasText() && imagePosition != 2)
        text = GeneratorSize(GetGenerator(state, Rectf{}, content));
    Vector2f image = imagePosition != 3 ? ImageSize(content) : Vector2f{0.0f, 0.0f};
    // A limit of zero or less means unlimited, which is how CalcSize measures.
    const float mw = maximum.x, mh = maximum.y;
    Vector2f size;
    switch (imagePosition)
    {
    case 0:
        if (image.x > 0.0f)
        {
            const auto widthLimited = [&]
            {
                const float w = mw - text.x;
                // Height is scaled before image.x is overwritten, as the ratio needs the old
                // width. With limit 100, text 40 and an image of 120 by 60, the image becomes 60
                // by 30.
                image.y *= w / image.x;
                image.x = w;
            };
            if (mh > 0.0f && image.y > mh && mw > 0.0f && text.x + image.x > mw)
            {
                // When both limits are exceeded, the one with the smaller ratio decides the scale.
                if (mh / image.y < mw / image.x)
                {
                    image.x *= mh / image.y;
                    image.y = mh;
                }
                else
                    widthLimited();
            }
            else if (mh > 0.0f && image.y > mh)
            {
                image.x *= mh / image.y;
                image.y = mh;
            }
            else if (mw > 0.0f && text.x + image.x > mw)
                widthLimited();
        }
        size = Vector2f{text.x + image.x, std::max(text.y, image.y)};
        break;
    case 1:
        if (image.y > 0.0f)
        {
            if (mh > 0.0f && text.y + image.y > mh && mw > 0.0f && image.x > mw)
            {
                if (mh / image.y < mw / image.x)
                {
                    // Text keeps its full height, and the image is scaled into what remains below
                    // the limit.
                    const float h = mh - text.y;
                    image.x *= h / image.y;
                    image.y = h;
                }
                else
                {
                    image.y *= mw / image.x;
                    image.x = mw;
                }
            }
            else if (mh > 0.0f && text.y + image.y > mh)
            {
                const float h = mh - text.y;
                image.x *= h / image.y;
                image.y = h;
            }
            else if (mw > 0.0f && image.x > mw)
            {
                image.y *= mw / image.x;
                image.x = mw;
            }
        }
        size = Vector2f{std::max(text.x, image.x), text.y + image.y};
        break;
    case 2:
        size = image;
        break;
    default:
        size = text;
        break;
    }
    // Empty content still gets one line of height, so an empty text box does not collapse to its
    // padding.
    if (imagePosition != 2 && content.image == 0 && !content.HasText())
        size.y = GetLineHeight();
    // Padding is added after the limits were applied, so the maximum bounds the content, not the
    // returned size.
    return Vector2f{fixedWidth != 0.0f ? fixedWidth : size.x + float(padding.left + padding.right),
                    fixedHeight != 0.0f ? fixedHeight : size.y + float(padding.top + padding.bottom)};
}

Vector2f GUIStyle::CalcSize(const GUIDisplayState& state, const GUIContent& content) const
{
    return CalcSizeWithConstraints(state, content, Vector2f{0.0f, 0.0f});
}

float GUIStyle::CalcHeight(const GUIDisplayState& state, const GUIContent& content, float width) const
{
    if (fixedHeight != 0.0f)
        return fixedHeight;
    const float imageHeight = ImageSize(content).y;
    // The height of 1000 only enters the image scale inside GetGenerator; the width is what
    // controls wrapping.
    const float textHeight = GeneratorSize(GetGenerator(state, Rectf{0.0f, 0.0f, width, 1000.0f}, content)).y;
    float height;
    switch (imagePosition)
    {
    case 0:
        height = std::max(imageHeight, textHeight);
        break;
    case 1:
        height = imageHeight + textHeight;
        break;
    case 2:
        height = imageHeight;
        break;
    default:
        height = textHeight;
        break;
    }
    return height + float(padding.top + padding.bottom);
}

float GUIStyle::CalcMinMaxWidth(const GUIDisplayState& state, const GUIContent& content, float& minimum,
                                float& maximum) const
{
    if (fixedWidth != 0.0f)
    {
        // A fixed width is returned as it is, without adding padding.
        minimum = maximum = fixedWidth;
        return maximum;
    }
    TextRendering::ITextRendering* text = GetITextRendering();
    if (text == nullptr)
        return maximum;
    // Asks the module directly with wrap width 0, so the text is measured unwrapped even when the
    // style wraps.
    const TextMeshGenerator* generator = text->GetTextMeshGenerator(
        content.text, size_t(content.textLength), GetCurrentFont(), alignment, kAlignFromAnchor, richText, true,
        ColorRGBA8(255, 255, 255, 255), fontSize, fontStyle, 0.0f, kTabSize, kLineSpacing, state.pixelsPerPoint);
    const float w = GeneratorSize(generator).x;
    maximum = w;
    // Wrapped text may shrink to 32 but is not widened to it: 120 gives a range of 32 to 120,
    // while 20 gives 20 for both.
    minimum = wordWrap ? std::min(w, 32.0f) : w;
    const float iw = ImageSize(content).x;
    if (iw > 0.0f)
    {
        switch (imagePosition)
        {
        case 2:
            minimum = maximum = iw;
            break;
        case 1:
            // Stacked, the wider part decides; side by side, as in case 0, the image width is
            // added to both bounds.
            minimum = std::max(iw, minimum);
            maximum = std::max(iw, maximum);
            break;
        case 0:
            minimum += iw;
            maximum += iw;
            break;
        default:
            break;
        }
    }
    minimum += float(padding.left + padding.right);
    maximum += float(padding.left + padding.right);
    return maximum;
}

Vector2f GUIStyle::GetCursorPixelPosition(const GUIDisplayState& state, const Rectf& rect, const GUIContent& content,
                                          int32_t index) const
{
    const TextMeshGenerator* generator = GetGenerator(state, rect, content);
    TextRendering::ITextRendering* text = GetITextRendering();
    if (generator == nullptr || text == nullptr)
        return Vector2f{0.0f, 0.0f};
    // The result includes both offsets; code that draws at this position subtracts clipOffset
    // first.
    return text->GetCursorPosition(*generator, ContentRect(*this, rect), index) + contentOffset + clipOffset;
}

int32_t GUIStyle::GetCursorStringIndex(const GUIDisplayState& state, const Rectf& rect, const GUIContent& content,
                                       const Vector2f& point) const
{
    const TextMeshGenerator* generator = GetGenerator(state, rect, content);
    TextRendering::ITextRendering* text = GetITextRendering();
    if (generator == nullptr || text == nullptr)
        return 0;
    // Takes the same offsets off the point that GetCursorPixelPosition adds, so the two
    // conversions match.
    return text->GetCursorIndex(*generator, ContentRect(*this, rect), point - (contentOffset + clipOffset));
}

int32_t GUIStyle::GetNumCharactersThatFitWithinWidth(const uint16_t* characters, int32_t length, float width) const
{
    TextRendering::ITextRendering* text = GetITextRendering();
    Font* current = GetCurrentFont();
    if (text == nullptr || current == nullptr)
        return 0;
    // The given width is the outer one, so padding is removed before characters are counted.
    return text->GetNumCharactersThatFitWithinWidth(*current, characters, length, fontSize, fontStyle,
                                                    width - float(padding.left + padding.right));
}
