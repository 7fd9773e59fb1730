#pragma once

// The legacy screen-space text: its game object's position places the text in
// viewport coordinates (0..1); the camera's GUI layer draws it from the cached
// text layout and hit-tests its screen rectangle.

#include "Runtime/IMGUI/GUIElement.h"
#include "Runtime/Utilities/Math/Color.h"

#include <string>

class Material;
class TextMeshGenerator;

namespace TextRenderingPrivate
{
class Font;

class GUIText : public GUIElement
{
    ROVED_DECLARE_OBJECT_CLASS(GUIText, GUIElement, ClassID::GUIText)
    ROVED_DECLARE_TRANSFER()
public:
    GUIText(MemoryLabel label, ObjectCreationMode mode);
    ~GUIText() override;

    void ResetToDefaults() override;
    void DrawGUIElement(const Rectf& cameraRect) override;
    Rectf GetScreenRect(const Rectf& cameraRect) override;

    // The font and material the text draws with: its own, else the font's
    // material, else the built-in "Arial.ttf" and its material.
    void GetFontAndMaterial(Font*& font, Material*& material);
    Material* GetMaterial();
    void SetMaterial(Material* material);
    // A material instance of this element alone, made from the one it draws with
    // (its own, the font's or the built-in one) unless that is already its instance,
    // and kept as its material.
    Material* GetOwnMaterial();

    const std::string& GetText() const { return m_Text; }
    void SetText(const std::string& text) { m_Text = text; }
    void SetAnchor(int16_t anchor) { m_Anchor = anchor; }
    void SetAlignment(int16_t alignment) { m_Alignment = alignment; }
    void SetPixelOffset(const Vector2f& offset) { m_PixelOffset = offset; }
    void SetPixelCorrect(bool pixelCorrect) { m_PixelCorrect = pixelCorrect; }
    void SetFontSize(int32_t size) { m_FontSize = size; }
    void SetColor(const ColorRGBA8& color) { m_Color = color; }
    void SetFont(Font* font);

private:
    TextMeshGenerator* GetGenerator(Font* font);
    Vector2f TextOffset(const TextMeshGenerator& generator) const;

    std::string m_Text;
    int16_t m_Alignment = 0;
    int16_t m_Anchor = 0;
    float m_LineSpacing = 1.0f;
    float m_TabSize = 4.0f;
    bool m_PixelCorrect = true;
    bool m_RichText = true;
    Vector2f m_PixelOffset;
    int32_t m_FontSize = 0;
    int32_t m_FontStyle = 0;
    ColorRGBA8 m_Color{255, 255, 255, 255};
    PPtr<Font> m_Font;
    PPtr<Material> m_Material;
};
} // namespace TextRenderingPrivate
