/*
 * Builds the rect objects that the UI library tests lay out: SizedRect takes a plain object from
 * RectObject and then fixes its anchors, pivot, size and position, so tests can work out expected
 * coordinates by hand.
 */
#include "Tests/Game/ADV/UILib/UiLibTestSupport.h"

#include "Managed/Engine/Transform/RectTransform.h"

RovedEngine::GameObject* UiLibTest::RectObject(const char* name, RovedEngine::GameObject* parent)
{
    auto* gameObject = ri2var::New<RovedEngine::GameObject>(Zurad::Str(name));
    // Added before parenting, so SizedRect's cast finds a RectTransform as the object's transform.
    gameObject->AddComponent<RovedEngine::RectTransform>();
    if (parent != nullptr)
        gameObject->get_transform()->SetParent(parent->get_transform(), false);
    return gameObject;
}

RovedEngine::RectTransform* UiLibTest::SizedRect(const char* name, RovedEngine::GameObject* parent, float width,
                                                 float height)
{
    auto* rect = ri2var::Cast<RovedEngine::RectTransform>(RectObject(name, parent)->get_transform());
    rect->set_anchorMin({0.5f, 0.5f});
    rect->set_anchorMax({0.5f, 0.5f});
    rect->set_pivot({0.5f, 0.5f});
    rect->set_sizeDelta({width, height});
    rect->set_anchoredPosition({0, 0});
    return rect;
}
