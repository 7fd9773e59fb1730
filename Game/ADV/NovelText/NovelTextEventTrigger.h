/*
 * Declares the clickable areas of a novel text and the component that maps pointer positions to
 * them. The generator's MakeClickAreas makes the areas anew at a build, giving each the event type
 * and argument of its span's first character. Its RefreshClickAreas calls RefreshRects at the end
 * of a vertex fill, so the rectangles follow the last fill. The trigger looks an area up by screen
 * point and has a click event whose one argument is the area.
 */
#pragma once

// Clickable spans of a novel text: each event span becomes an area of rectangles
// over its revealed characters, one per line part. The trigger beside the text
// hit-tests presses and clicks against them, tints the pressed area and lets the
// pointer through wherever no area is.

#include "Game/ADV/NovelText/NovelText.h"
#include "Managed/Engine/Mono/PersistentEvent.h"
#include "Managed/UI/EventSystems/EventHandlers.h"

namespace Zurad
{
struct NovelTextClickArea : System::Object
{
    using RectList = System::Collections::Generic::List<RovedEngine::Rect>;

    NovelText* novelText;
    // The generator's own records, not copies. The next build makes the same objects over for
    // other characters, so an area describes its span just until then.
    NovelTextCharList* chars;
    RectList* rects;
    // The parsed character's event type cast to a plain integer by MakeClickAreas.
    int32_t eventType;
    String* eventArg;

    void Ctor(NovelText* novelText, int32_t eventType, String* eventArg, NovelTextCharList* chars);
    NovelText* get_NovelText() { return novelText; }
    NovelTextCharList* get_Chars() { return chars; }
    RectList* get_Rects() { return rects; }
    int32_t get_EventType() { return eventType; }
    void set_EventType(int32_t value) { eventType = value; }
    String* get_EventArg() { return eventArg; }
    void set_EventArg(String* value) { eventArg = value; }

    // Needs the reveal state of the current fill: the generator calls it once the records'
    // positions and isVisible flags are set.
    void RefreshRects();
    bool HitTest(RovedEngine::Vector2 point);
    void SetEffectColor(RovedEngine::Color color);
    void ResetEffectColor() { SetEffectColor(RovedEngine::Color{1, 1, 1, 1}); }

    static void Describe(ri2var::ClassBuilder<NovelTextClickArea>& c);

private:
    void AddRect(int32_t begin, int32_t end);
};

// Listeners receive the area itself and read eventType and eventArg from it.
struct NovelTextClickEvent : RovedEngine::PersistentEvent1<NovelTextClickArea*>
{
    void Ctor() { RovedEngine::PersistentEvent1<NovelTextClickArea*>::Ctor(); }
    static void Describe(ri2var::ClassBuilder<NovelTextClickEvent>& c);
};

struct NovelTextEventTrigger : RovedEngine::MonoBehaviour
{
    NovelTextGenerator* generator;
    NovelText* novelText;
    RovedEngine::RectTransform* rectTransform;
    NovelTextClickEvent* onClick;
    RovedEngine::Color hoverColor;
    NovelTextClickArea* current;
    bool isPressing;

    void Ctor();
    NovelTextGenerator* get_Generator();
    NovelText* get_NovelText();
    ri2var::Ref<RovedEngine::RectTransform> get_CachedRectTransform();
    NovelTextClickEvent* get_OnClick() { return onClick; }
    RovedEngine::Color get_HoverColor() { return hoverColor; }
    void set_HoverColor(RovedEngine::Color value) { hoverColor = value; }
    NovelTextClickArea* get_Current() { return current; }

    NovelTextClickArea* HitTest(RovedEngine::Vector2 screenPoint, RovedEngine::Camera* camera);
    NovelTextClickArea* HitTest(RovedEngine::UI::PointerEventData* eventData);
    bool IsRaycastLocationValid(RovedEngine::Vector2 screenPoint, RovedEngine::Camera* eventCamera);
    void OnPointerClick(RovedEngine::UI::PointerEventData* eventData);
    void OnPointerDown(RovedEngine::UI::PointerEventData* eventData);
    void OnPointerUp(RovedEngine::UI::PointerEventData* eventData);
    void ChangeCurrent(NovelTextClickArea* area);

    static void Describe(ri2var::ClassBuilder<NovelTextEventTrigger>& c);
};
} // namespace Zurad
