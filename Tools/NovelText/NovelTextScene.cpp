/*
 * Creates a text object under a named canvas, places it by its lower-left corner and size, and
 * hands its generator and text components back through `made`.
 */
#include "Tools/NovelText/NovelTextScene.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Settings/GameObjectUtility.h"
#include "Runtime/Transform/RectTransform.h"
#include "Tools/UI/UIDemoScripts.h"

bool MakeNovelTextObject(UIDemoScene& scene, const std::string& canvas, RovedEngine::Font* font, int32_t fontSize,
                         float x, float y, float width, float height, NovelTextObjects& made, std::string& error)
{
    // Looked up before anything is created, so an unknown canvas leaves the scene and `made`
    // untouched.
    GameObject* parent = scene.FindObject(canvas);
    if (parent == nullptr)
    {
        error = "no canvas " + canvas;
        return false;
    }
    static const char* const kComponents[] = {"RectTransform", "CanvasRenderer", nullptr};
    GameObject* object = CreateGameObjectWithHideFlags("NovelText", false, 0, kComponents);
    auto& rect = *static_cast<UI::RectTransform*>(object->GetTransform());
    rect.SetParent(parent->GetTransform(), Transform::kWorldPositionStays);
    // With both anchors on one point, the size delta below is the plain width and height, whatever
    // the canvas measures.
    rect.SetAnchorMin(Vector2f{0, 0});
    rect.SetAnchorMax(Vector2f{0, 0});
    // The pivot at the top-left corner: positions read down from the top edge.
    rect.SetPivot(Vector2f{0, 1});
    // The pivot is the top edge, so the height is added: y 100 and height 50 put it at 150, and
    // the box spans 100 to 150.
    rect.SetAnchoredPosition(Vector2f{x, y + height});
    rect.SetSizeDelta(Vector2f{width, height});
    object->Activate();
    made.generator = AddUIDemoComponent<Zurad::NovelTextGenerator>(*object);
    made.text = AddUIDemoComponent<Zurad::NovelText>(*object);
    made.generator->set_LineBreakRules(RovedEngine::ScriptableObject::CreateInstance<Zurad::LineBreakRules>());
    made.text->set_font(font);
    made.text->set_fontSize(fontSize);
    made.text->set_lineSpacing(kMessageLineSpacing);
    return true;
}
