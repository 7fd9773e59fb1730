/*
 * Manages the single overlay object held in the shared overlay member. Creation refuses to replace
 * a live overlay, and the other calls that use it do nothing when there is none. The overload
 * without arguments also builds a black texture of the screen's size.
 */
#include "Game/Tween/TweenArgs.h"
#include "Managed/Engine/Graphics/Screen.h"
#include "Managed/Engine/IMGUI/GUIElement.h"
#include "Managed/Engine/Textures/Texture2D.h"

using namespace ri2var;

namespace Zurad
{
// The screen fade: one object with a GUITexture whose alpha the overlay fades
// tween. It starts invisible (alpha 0).

GameObject* Tweener::CreateOverlay(RovedEngine::Texture2D* texture, int32_t depth)
{
    // An existing overlay yields null, not the existing object, so callers must handle null.
    if (RovedEngine::Object::op_Implicit(overlay))
        return nullptr;
    overlay = New<GameObject>(StringNew(kOverlayName));
    // The depth is stored in z, the only coordinate SetOverlayDepth changes later.
    overlay->get_transform()->set_position(Vector3{0.5f, 0.5f, float(depth)});
    auto* element = overlay->AddComponent<RovedEngine::GUITexture>();
    element->set_texture(texture);
    element->set_color(Color{0.5f, 0.5f, 0.5f, 0.0f});
    return overlay;
}

GameObject* Tweener::CreateOverlay(RovedEngine::Texture2D* texture)
{
    return CreateOverlay(texture, TweenerDefaults::overlayDepth);
}

GameObject* Tweener::CreateOverlay()
{
    // Checked here as well, so that no screen-sized texture is built just to be refused by the
    // next call.
    if (RovedEngine::Object::op_Implicit(overlay))
        return nullptr;
    return CreateOverlay(MakeScreenTexture(Color::get_black()), TweenerDefaults::overlayDepth);
}

void Tweener::SwapOverlayTexture(RovedEngine::Texture2D* texture)
{
    if (RovedEngine::Object::op_Implicit(overlay))
        overlay->GetComponent<RovedEngine::GUITexture>()->set_texture(texture);
}

void Tweener::SetOverlayDepth(int32_t depth)
{
    if (!RovedEngine::Object::op_Implicit(overlay))
        return;
    RovedEngine::Transform* transform = overlay->get_transform();
    Vector3 position = transform->get_position();
    transform->set_position(Vector3{position.x, position.y, float(depth)});
}

// The member is not cleared; the guards rely on op_Implicit being false for a destroyed object.
void Tweener::RemoveOverlay()
{
    if (RovedEngine::Object::op_Implicit(overlay))
        RovedEngine::Object::Destroy(overlay);
}

RovedEngine::Texture2D* Tweener::MakeScreenTexture(Color color)
{
    const int32_t width = RovedEngine::Screen::get_width();
    const int32_t height = RovedEngine::Screen::get_height();
    auto* texture = New<RovedEngine::Texture2D>(width, height, RovedEngine::TextureFormat::ARGB32, false);
    // Widened before multiplying, so the product is not computed in 32-bit int.
    Array<Color>* pixels = NewArray<Color>(uintptr_t(width) * uintptr_t(height));
    std::fill(pixels->Data(), pixels->Data() + pixels->Length(), color);
    texture->SetPixels(pixels);
    // SetPixels changes only the CPU copy; Apply uploads it.
    texture->Apply();
    return texture;
}
} // namespace Zurad
