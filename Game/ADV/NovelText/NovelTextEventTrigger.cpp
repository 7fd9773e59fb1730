#include "Game/ADV/NovelText/NovelTextEventTrigger.h"

#include "Managed/Engine/BaseClasses/ComponentMenuAttribute.h"
#include "Managed/Engine/Mono/Attributes.h"
#include "Managed/Engine/UI/RectTransformUtility.h"

namespace Zurad
{
using namespace ri2var;
using RovedEngine::Camera;
using RovedEngine::Color;
using RovedEngine::Rect;
using RovedEngine::Vector2;
using RovedEngine::UI::PointerEventData;

// ---- NovelTextClickArea ----

void NovelTextClickArea::Ctor(NovelText* novelText, int32_t eventType, String* eventArg, NovelTextCharList* chars)
{
    this->novelText = novelText;
    this->eventType = eventType;
    this->eventArg = eventArg;
    this->chars = chars;
    rects = New<RectList>();
}

// One rectangle per line part of the revealed characters. Characters are
// revealed in order, so a part is a run of indices without line breaks.
void NovelTextClickArea::RefreshRects()
{
    rects->Clear();
    int32_t partBegin = -1, partEnd = -1;
    for (int32_t i = 0; i < this->chars->get_Count(); ++i)
    {
        NovelTextCharLayout* c = this->chars->get_Item(i);
        if (!c->IsLineBreak() && c->isVisible)
        {
            if (partBegin < 0)
                partBegin = i;
            partEnd = i + 1;
        }
        if (c->IsLineEnd() && partBegin >= 0)
        {
            AddRect(partBegin, partEnd);
            partBegin = -1;
        }
    }
    if (partBegin >= 0)
        AddRect(partBegin, partEnd);
}

// The line height centred on the characters' size, from the baseline upwards.
void NovelTextClickArea::AddRect(int32_t begin, int32_t end)
{
    NovelTextCharLayout* first = this->chars->get_Item(begin);
    const float left = first->get_BeginX();
    float right = first->get_EndX();
    int32_t size = 0;
    for (int32_t i = begin; i < end; ++i)
    {
        NovelTextCharLayout* c = this->chars->get_Item(i);
        if (c->IsLineBreak() || !c->isVisible)
            continue;
        right = std::max(right, c->get_EndX());
        size = std::max(size, c->fontSize);
    }
    const float height = float(this->novelText->GetLineHeight(size));
    const float bottom = first->y - (height - float(size)) * 0.5f;
    rects->Add(Rect{left, bottom, right - left, height});
}

bool NovelTextClickArea::HitTest(Vector2 point)
{
    for (int32_t i = 0; i < rects->get_Count(); ++i)
    {
        const Rect r = rects->get_Item(i);
        if (point.x >= r.x && point.x < r.x + r.width && point.y >= r.y && point.y < r.y + r.height)
            return true;
    }
    return false;
}

void NovelTextClickArea::SetEffectColor(Color color)
{
    for (int32_t i = 0; i < this->chars->get_Count(); ++i)
        this->chars->get_Item(i)->SetEffectColor(color);
    this->novelText->get_TextGenerator()->SetVerticesDirty();
}

void NovelTextClickArea::Describe(ClassBuilder<NovelTextClickArea>& c)
{
    using Self = NovelTextClickArea;
    c.Name("Zurad", "NovelTextClickArea")
        .RI2VAR_FIELD(novelText, kFieldPrivate)
        .RI2VAR_FIELD(chars, kFieldPrivate)
        .RI2VAR_FIELD(rects, kFieldPrivate)
        .RI2VAR_FIELD(eventType, kFieldPrivate)
        .RI2VAR_FIELD(eventArg, kFieldPrivate)
        .Constructor<&Self::Ctor>()
        .RI2VAR_METHOD(get_NovelText)
        .RI2VAR_METHOD(get_Chars)
        .RI2VAR_METHOD(get_Rects)
        .RI2VAR_METHOD(get_EventType)
        .RI2VAR_METHOD(set_EventType)
        .RI2VAR_METHOD(get_EventArg)
        .RI2VAR_METHOD(set_EventArg)
        .RI2VAR_METHOD(RefreshRects)
        .RI2VAR_METHOD(HitTest)
        .RI2VAR_METHOD(SetEffectColor)
        .RI2VAR_METHOD(ResetEffectColor);
}

void NovelTextClickEvent::Describe(ClassBuilder<NovelTextClickEvent>& c)
{
    c.Name("Zurad", "NovelTextClickEvent")
        .Parent<RovedEngine::PersistentEvent1<NovelTextClickArea*>>()
        .Serializable()
        .Constructor<&NovelTextClickEvent::Ctor>();
}

// ---- NovelTextEventTrigger ----

void NovelTextEventTrigger::Ctor()
{
    onClick = New<NovelTextClickEvent>();
    hoverColor = Color{1, 0, 0, 1};
    MonoBehaviour::Ctor();
}

NovelTextGenerator* NovelTextEventTrigger::get_Generator()
{
    if (generator == nullptr)
        generator = GetComponent<NovelTextGenerator>();
    return generator;
}

NovelText* NovelTextEventTrigger::get_NovelText()
{
    if (this->novelText == nullptr)
        this->novelText = GetComponent<NovelText>();
    return novelText;
}

ri2var::Ref<RovedEngine::RectTransform> NovelTextEventTrigger::get_CachedRectTransform()
{
    if (!RovedEngine::Object::op_Implicit(rectTransform))
        rectTransform = GetComponent<RovedEngine::RectTransform>();
    return rectTransform;
}

NovelTextClickArea* NovelTextEventTrigger::HitTest(Vector2 screenPoint, Camera* camera)
{
    Vector2 local{0, 0};
    RovedEngine::RectTransformUtility::ScreenPointToLocalPointInRectangle(get_CachedRectTransform(), screenPoint,
                                                                           camera, local);
    NovelTextClickAreaList* areas = get_Generator()->get_ClickAreas();
    for (int32_t i = 0; i < areas->get_Count(); ++i)
        if (areas->get_Item(i)->HitTest(local))
            return areas->get_Item(i);
    return nullptr;
}

NovelTextClickArea* NovelTextEventTrigger::HitTest(PointerEventData* eventData)
{
    return HitTest(eventData->position, eventData->get_pressEventCamera());
}

bool NovelTextEventTrigger::IsRaycastLocationValid(Vector2 screenPoint, Camera* eventCamera)
{
    NovelTextClickArea* area = HitTest(screenPoint, eventCamera);
    if (isPressing)
        ChangeCurrent(area);
    return area != nullptr;
}

void NovelTextEventTrigger::OnPointerClick(PointerEventData* eventData)
{
    if (NovelTextClickArea* area = HitTest(eventData))
        onClick->Invoke(area);
}

void NovelTextEventTrigger::OnPointerDown(PointerEventData* eventData)
{
    isPressing = true;
    ChangeCurrent(HitTest(eventData));
}

void NovelTextEventTrigger::OnPointerUp(PointerEventData*)
{
    isPressing = false;
    if (current == nullptr)
        return;
    current->ResetEffectColor();
    current = nullptr;
}

void NovelTextEventTrigger::ChangeCurrent(NovelTextClickArea* area)
{
    if (area == current)
        return;
    if (current != nullptr)
        current->ResetEffectColor();
    current = area;
    if (area != nullptr)
        area->SetEffectColor(hoverColor);
}

void NovelTextEventTrigger::Describe(ClassBuilder<NovelTextEventTrigger>& c)
{
    using Self = NovelTextEventTrigger;
    using namespace RovedEngine::UI;
    c.Name("Zurad", "NovelTextEventTrigger")
        .ClassAttribute<RovedEngine::ComponentMenuAttribute>("Zurad/Lib/UI/NovelTextEventTrigger")
        .Parent<RovedEngine::MonoBehaviour>()
        .Implements<IPointerClickHandler>()
        .Implements<IPointerDownHandler>()
        .Implements<IPointerUpHandler>()
        .Implements<RovedEngine::IRaycastLocationFilter>()
        .RI2VAR_FIELD(generator, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_FIELD(novelText, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_FIELD(rectTransform, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_FIELD(onClick, kFieldPrivate)
        .Attribute<RovedEngine::SerializeField>()
        .Attribute<RovedEngine::Serialization::FormerlySerializedAsAttribute>("_onClick")
        .RI2VAR_FIELD(hoverColor, kFieldPrivate)
        .Attribute<RovedEngine::SerializeField>()
        .Attribute<RovedEngine::Serialization::FormerlySerializedAsAttribute>("_hoverColor")
        .RI2VAR_FIELD(current, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_FIELD(isPressing, kFieldPrivate | kFieldNotSerialized)
        .Constructor<&Self::Ctor>()
        .RI2VAR_METHOD(get_OnClick)
        .RI2VAR_METHOD(get_HoverColor)
        .RI2VAR_METHOD(set_HoverColor)
        .RI2VAR_OVERLOAD(HitTest, NovelTextClickArea*(Vector2, Camera*))
        .RI2VAR_OVERLOAD(HitTest, NovelTextClickArea*(PointerEventData*))
        .RI2VAR_METHOD(IsRaycastLocationValid)
        .RI2VAR_METHOD(OnPointerClick)
        .RI2VAR_METHOD(OnPointerDown)
        .RI2VAR_METHOD(OnPointerUp)
        .RI2VAR_METHOD(ChangeCurrent, kMethodPrivate);
}
} // namespace Zurad
