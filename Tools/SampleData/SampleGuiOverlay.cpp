// The sample's GUI: Sample.GuiOverlay's OnGUI label and button, and, drawn by the
// camera's GUI layer, a half-transparent black band over the bottom sixth of the
// screen (a GUITexture of a white texture made here) and a GUIText near the top
// left corner.

#include "Tools/SampleData/SampleBundle.h"
#include "Tools/SampleData/SamplePictures.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/IMGUI/GUIElement.h"
#include "Runtime/IMGUI/GUIText.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Transform/Transform.h"
#include "Tools/SerializedFile/FixtureFileBuilder.h"

namespace sample_gui_overlay
{
constexpr int64_t kOverlayObjectID = 80;
constexpr int64_t kOverlayTransformID = 81;
constexpr int64_t kOverlayBehaviourID = 82;
constexpr int64_t kBandObjectID = 83;
constexpr int64_t kBandTransformID = 84;
constexpr int64_t kBandTextureID = 85;
constexpr int64_t kBandElementID = 86;
constexpr int64_t kTextObjectID = 87;
constexpr int64_t kTextTransformID = 88;
constexpr int64_t kTextElementID = 89;

bool gWanted = false;

GameObject* AddObject(FixtureFileBuilder& level, int64_t objectID, int64_t transformID, const char* name,
                      Transform*& transform)
{
    auto* gameObject = level.Add<GameObject>(objectID);
    gameObject->SetName(name);
    transform = level.Add<Transform>(transformID);
    gameObject->AttachComponentNoAwake(transform);
    return gameObject;
}

SamplePicture WhitePicture()
{
    SamplePicture picture;
    picture.width = picture.height = 2;
    picture.rgba.assign(2 * 2 * 4, 255);
    return picture;
}
} // namespace sample_gui_overlay

void SetSampleGuiOverlay(bool withGui)
{
    sample_gui_overlay::gWanted = withGui;
}

bool SampleGuiOverlayWanted()
{
    return sample_gui_overlay::gWanted;
}

void AddSampleGuiOverlay(FixtureFileBuilder& level, MonoScript& guiOverlayScript)
{
    using namespace sample_gui_overlay;
    Transform* transform = nullptr;
    GameObject* overlay = AddObject(level, kOverlayObjectID, kOverlayTransformID, "GUI Overlay", transform);
    auto* behaviour = level.Add<MonoBehaviour>(kOverlayBehaviourID);
    behaviour->SetScript(PPtr<MonoScript>(&guiOverlayScript));
    overlay->AttachComponentNoAwake(behaviour);
    overlay->Activate();

    // The band: the element spans its transform's scale around its position, in
    // viewport units: the full width and the bottom sixth.
    GameObject* band = AddObject(level, kBandObjectID, kBandTransformID, "Overlay Band", transform);
    auto* bandTexture = AddPixelTexture(level, kBandTextureID, "Overlay Band", WhitePicture(), 0);
    auto* bandElement = level.Add<GUITexture>(kBandElementID);
    bandElement->SetTexture(bandTexture);
    bandElement->SetColor(ColorRGBAf{0.0f, 0.0f, 0.0f, 0.5f});
    band->AttachComponentNoAwake(bandElement);
    band->Activate();
    transform->SetLocalPosition(Vector3f{0.5f, 1.0f / 12.0f, 0.0f});
    transform->SetLocalScale(Vector3f{1.0f, 1.0f / 6.0f, 1.0f});

    // The text over the band (greater z draws later).
    GameObject* text = AddObject(level, kTextObjectID, kTextTransformID, "GUIText", transform);
    auto* textElement = level.Add<TextRenderingPrivate::GUIText>(kTextElementID);
    textElement->SetText("GUIText");
    text->AttachComponentNoAwake(textElement);
    text->Activate();
    transform->SetLocalPosition(Vector3f{0.02f, 0.98f, 1.0f});
}
