/*
 * Draws a screen-space text and measures its screen rectangle, both from a generator requested
 * anew with the current text and settings. Drawing and measuring take the same path:
 * GetFontAndMaterial picks a usable pair, GetGenerator lays the text out, and the transform's
 * position is combined with the text offset. Each has a pixel-correct branch, which snaps to whole
 * pixels, and a scaled branch, which works in fractions of the view. A change to the placement in
 * one function has to be mirrored in the other, or hit tests no longer match the picture.
 */
#include "Runtime/IMGUI/GUIText.h"

#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/Core/Callbacks/EngineModules.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/IMGUI/IMGUIUtils.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Rendering/MeshDrawing.h"
#include "Runtime/Serialize/SerializeTraitsValueTypes.h"
#include "Runtime/Serialize/TransferFunctions.h"
#include "Runtime/Settings/BuiltinResourceManager.h"
#include "Runtime/ShaderAssets/Material.h"
#include "Runtime/ShaderRuntime/PassState.h"
#include "Runtime/TextRendering/Font.h"
#include "Runtime/TextRendering/TextMeshGenerator.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/UTF16String.h"

#include <cmath>
#include <cstring>
#include <vector>

ROVED_IMPLEMENT_OBJECT_CLASS(TextRenderingPrivate::GUIText, "GUIText", false)

namespace TextRenderingPrivate
{
namespace
{
// The built-in font of texts without one, kept apart from the generator cache's.
int32_t gDefaultFont = 0;

// The colour as stored: "ColorRGBA" version 2, one "unsigned int" "rgba".
struct PackedColor
{
    // Held by reference, so loading through this wrapper changes the owner's colour itself.
    ColorRGBA8& color;
};
} // namespace
} // namespace TextRenderingPrivate

template <> struct SerializeTraits<TextRenderingPrivate::PackedColor> : MathValueSerializeTraits<4>
{
    static const char* GetTypeString() { return "ColorRGBA"; }
    template <class TransferFunction>
    static void Transfer(TextRenderingPrivate::PackedColor& data, TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        // Both copies run whether data is read or written. A write sends the packed word and
        // copies the same value back; a read replaces the word before the second copy. Starting
        // from the current colour means a transfer that leaves the word alone keeps it.
        uint32_t word = 0;
        std::memcpy(&word, &data.color, 4);
        transfer.Transfer(word, "rgba", kFieldHiddenFlag);
        std::memcpy(&data.color, &word, 4);
    }
};

namespace TextRenderingPrivate
{
// The names and the sequence of these calls define the stored layout, which differs from the
// member order in the class. Reordering them would misread data stored without field names.
template <class TransferFunction> void GUIText::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(3);
    transfer.Transfer(m_Text, "m_Text");
    transfer.Transfer(m_Anchor, "m_Anchor");
    transfer.Transfer(m_Alignment, "m_Alignment");
    transfer.Transfer(m_PixelOffset, "m_PixelOffset");
    transfer.Transfer(m_LineSpacing, "m_LineSpacing");
    transfer.Transfer(m_TabSize, "m_TabSize");
    transfer.Transfer(m_Font, "m_Font");
    transfer.Transfer(m_Material, "m_Material");
    transfer.Transfer(m_FontSize, "m_FontSize");
    transfer.Transfer(m_FontStyle, "m_FontStyle");
    PackedColor color{m_Color};
    transfer.Transfer(color, "m_Color");
    transfer.Transfer(m_PixelCorrect, "m_PixelCorrect");
    transfer.Transfer(m_RichText, "m_RichText");
    // Pads after the two bools, so that what follows starts aligned.
    transfer.Align();
}

ROVED_IMPLEMENT_TRANSFER(GUIText)

GUIText::GUIText(MemoryLabel label, ObjectCreationMode mode) : GUIElement(label, mode) {}

GUIText::~GUIText() = default;

// Repeats the member initialisers of the class, so the two must be changed together. The font and
// material references are left as they are.
void GUIText::ResetToDefaults()
{
    Super::ResetToDefaults();
    m_Text.clear();
    m_Alignment = m_Anchor = 0;
    m_LineSpacing = 1.0f;
    m_TabSize = 4.0f;
    m_PixelCorrect = m_RichText = true;
    m_PixelOffset = Vector2f{};
    m_FontSize = m_FontStyle = 0;
    m_Color = ColorRGBA8(255, 255, 255, 255);
}

void GUIText::SetFont(Font* font)
{
    m_Font = PPtr<Font>(font);
}

// Each half falls back separately: a text with its own material but no font keeps that material
// and takes the built-in font. If the built-in font is needed but can't be loaded, both results
// become null, even if one had been found, so callers need to test them.
void GUIText::GetFontAndMaterial(Font*& font, Material*& material)
{
    font = m_Font.Get();
    material = m_Material.Get();
    if (font != nullptr && material == nullptr)
        material = font->m_DefaultMaterial.Get();
    if (font != nullptr && material != nullptr)
        return;
    Font* builtin = PPtr<Font>(gDefaultFont).Get();
    if (builtin == nullptr)
    {
        BuiltinResourceManager& resources = GetBuiltinResourceManager();
        builtin = resources.IsRegistered()
                      ? static_cast<Font*>(resources.GetResource(ClassID::Font, "Arial.ttf"))
                      : nullptr;
        if (builtin == nullptr)
        {
            LogString("Couldn't load default font!");
            font = nullptr;
            material = nullptr;
            return;
        }
        // Stored as an instance ID and resolved on each call, so a font that has gone resolves to
        // null and is looked up again.
        gDefaultFont = builtin->GetInstanceID();
        if (builtin->m_DefaultMaterial.Get() == nullptr)
        {
            LogString("Couldn't load default font material!");
            font = nullptr;
            material = nullptr;
            return;
        }
    }
    if (font == nullptr)
        font = builtin;
    if (material == nullptr)
        material = builtin->m_DefaultMaterial.Get();
}

Material* GUIText::GetMaterial()
{
    Font* font;
    Material* material;
    GetFontAndMaterial(font, material);
    return material;
}

void GUIText::SetMaterial(Material* material)
{
    m_Material = PPtr<Material>(material);
}

Material* GUIText::GetOwnMaterial()
{
    // A material assigned by a script or shared with the font would change every
    // text that uses it: the text gets an instance of its own, made once.
    Material* source = GetMaterial();
    if (source == nullptr)
        return nullptr;
    Material* own = Material::GetInstanceForRenderer(source, GetInstanceID());
    // Getting the source back means the text already holds its own instance, and the reference
    // needs no update.
    if (own != source)
        SetMaterial(own);
    return own;
}

TextMeshGenerator* GUIText::GetGenerator(Font* font)
{
    TextRendering::ITextRendering* text = GetITextRendering();
    if (text == nullptr || font == nullptr)
        return nullptr;
    // UTF-16 never needs more units than UTF-8 has bytes, so the byte count is a sufficient buffer
    // size: "a€" takes 4 bytes but 2 units. The resize then cuts the buffer to the converted
    // length.
    std::vector<uint16_t> units(m_Text.size() + 1);
    units.resize(ConvertUTF8ToUTF16(m_Text, units.data()));
    return text->GetTextMeshGenerator(units.data(), units.size(), font, m_Anchor, m_Alignment, m_RichText,
                                      m_PixelCorrect, m_Color, m_FontSize, m_FontStyle, 0.0f, m_TabSize,
                                      m_LineSpacing, 1.0f);
}

Vector2f GUIText::TextOffset(const TextMeshGenerator& generator) const
{
    const Rectf& block = generator.GetBlockRect();
    return GetTextOffset(generator, Rectf{0.0f, 0.0f, -block.width, 2.0f * block.height});
}

namespace
{
Transform* TransformOf(const Roved::Component& component)
{
    GameObject* gameObject = component.GetGameObjectPtr();
    return gameObject != nullptr ? gameObject->GetTransform() : nullptr;
}
} // namespace

void GUIText::DrawGUIElement(const Rectf& cameraRect)
{
    if (m_Text.empty())
        return;
    Font* font;
    Material* material;
    GetFontAndMaterial(font, material);
    GfxDevice* device = FindGfxDevice();
    if (font == nullptr || material == nullptr || device == nullptr)
        return;
    TextMeshGenerator* generator = GetGenerator(font);
    Mesh* mesh = generator != nullptr ? generator->GetMesh() : nullptr;
    if (mesh == nullptr || mesh->GetVertexCount() == 0)
        return;
    const float w = generator->GetBlockRect().width;
    Vector2f o = TextOffset(*generator);
    // Centred text moves right by half the block width and right-aligned text by all of it. In
    // pixel-correct mode the half is rounded to stay on whole pixels: a width of 25 gives 13.
    if (m_Alignment == 1)
        o.x += m_PixelCorrect ? std::floor(w / 2.0f + 0.5f) : w / 2.0f;
    else if (m_Alignment == 2)
        o.x += w;

    DeviceMatrixScope matrices(*device);
    Transform* transform = TransformOf(*this);
    const Vector3f p = transform != nullptr ? transform->GetPosition() : Vector3f{};
    Matrix4x4f view;
    if (m_PixelCorrect)
    {
        SetupPixelCorrectOrtho(Rectf{0.0f, 0.0f, cameraRect.width, cameraRect.height}, *device, true, false);
        // Adding 0.5 before floor rounds to the nearest pixel: 0.5 of a width of 1025 is 512.5 and
        // becomes 513.
        const float x = std::floor(p.x * cameraRect.width + m_PixelOffset.x + 0.5f);
        const float y = std::floor(p.y * cameraRect.height + m_PixelOffset.y + 0.5f);
        view.SetTranslate(Vector3f{x, y, 0.0f});
        view.Scale(Vector3f{1.0f, -1.0f, 1.0f});
        // With the y flip before it, a vertex (vx, vy) lands at (x + o.x + vx, y + o.y - vy),
        // which is the placement GetScreenRect computes.
        view.Translate(Vector3f{o.x, -o.y, 0.0f});
    }
    else
    {
        Matrix4x4f projection;
        // Maps 0..1 to the full view, so the transform's position needs no conversion here.
        projection.SetOrtho(0.0f, 1.0f, 0.0f, 1.0f, -1.0f, 100.0f);
        device->SetProjectionMatrix(projection);
        const Vector3f s = transform != nullptr ? transform->GetLossyScale() : Vector3f{1.0f, 1.0f, 1.0f};
        // The negative sy flips the text as the -1 scale does in the other branch. With scale and
        // pixel scale 1, a block 10 units wide covers 10 * 0.05 = 0.5 of the view.
        const float sx = s.x * font->m_PixelScale * 0.05f, sy = s.y * font->m_PixelScale * -0.05f;
        view.SetTranslate(Vector3f{p.x + o.x * sx, p.y - o.y * sy, 0.0f});
        view.Scale(Vector3f{sx, sy, 1.0f});
    }
    device->SetViewMatrix(view);
    device->SetWorldMatrix(Matrix4x4f());
    ShaderPassContext& context = GetDefaultPassContext();
    for (int32_t pass = 0; pass < material->GetPassCount(); ++pass)
        if (const ChannelAssigns* channels = material->SetPass(pass, context, 0))
            DrawMeshWithPass(*device, *channels, *mesh, GetGUIVertexFormatRequest());
}

Rectf GUIText::GetScreenRect(const Rectf& cameraRect)
{
    (void)cameraRect;
    if (m_Text.empty())
        return Rectf{};
    Font* font;
    Material* material;
    GetFontAndMaterial(font, material);
    TextMeshGenerator* generator = GetGenerator(font);
    ScreenManager* screen = GetScreenManager();
    // GetGenerator returns null for a null font, so this test also covers the use of font below.
    if (generator == nullptr || screen == nullptr)
        return Rectf{};
    const float W = float(screen->GetWidth()), H = float(screen->GetHeight());
    const float w = generator->GetBlockRect().width, h = generator->GetBlockRect().height;
    const Vector2f o = TextOffset(*generator);
    Transform* transform = TransformOf(*this);
    const Vector3f p = transform != nullptr ? transform->GetPosition() : Vector3f{};
    Rectf r;
    if (m_PixelCorrect)
    {
        const float x = std::floor(W * p.x + m_PixelOffset.x + 0.5f);
        const float y = std::floor(H * p.y + m_PixelOffset.y + 0.5f);
        r = Rectf{o.x + x, o.y + y, w, -h};
    }
    else
    {
        const Vector3f s = transform != nullptr ? transform->GetLossyScale() : Vector3f{1.0f, 1.0f, 1.0f};
        const float sx = s.x * font->m_PixelScale * 0.05f, sy = s.y * font->m_PixelScale * -0.05f;
        r = Rectf{(o.x * sx + p.x) * W, (p.y - o.y * sy) * H, w * sx * W, h * sy * H};
    }
    // The block extends downwards from its start, giving a negative height in pixel-correct mode.
    // Moving y to the other edge makes it positive: y 300 with height -20 becomes y 280 with
    // height 20.
    if (r.height < 0.0f)
    {
        r.y += r.height;
        r.height = -r.height;
    }
    return r;
}
} // namespace TextRenderingPrivate
