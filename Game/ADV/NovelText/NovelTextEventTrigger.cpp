#include "Game/ADV/NovelText/NovelTextEventTrigger.h"

#include "Managed/Engine/Attributes.h"
#include "Managed/Engine/ComponentMenuAttribute.h"
#include "Managed/Engine/RectTransformUtility.h"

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
    _novelText = novelText;
    _eventType = eventType;
    _eventArg = eventArg;
    _chars = chars;
    _rects = New<RectList>();
}

// One rectangle per line part of the revealed characters. Characters are
// revealed in order, so a part is a run of indices without line breaks.
void NovelTextClickArea::RefreshRects()
{
    _rects->Clear();
    int32_t partBegin = -1, partEnd = -1;
    for (int32_t i = 0; i < _chars->get_Count(); ++i)
    {
        NovelTextCharLayout* c = _chars->get_Item(i);
        if (!c->IsLineBreak() && c->_isVisible)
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
    NovelTextCharLayout* first = _chars->get_Item(begin);
    const float left = first->get_BeginX();
    float right = first->get_EndX();
    int32_t size = 0;
    for (int32_t i = begin; i < end; ++i)
    {
        NovelTextCharLayout* c = _chars->get_Item(i);
        if (c->IsLineBreak() || !c->_isVisible)
            continue;
        right = std::max(right, c->get_EndX());
        size = std::max(size, c->_fontSize);
    }
    const float height = float(_novelText->GetLineHeight(size));
    const float bottom = first->_y - (height - float(size)) * 0.5f;
    _rects->Add(Rect{left, bottom, right - left, height});
}

bool NovelTextClickArea::HitTest(Vector2 point)
{
    for (int32_t i = 0; i < _rects->get_Count(); ++i)
    {
        const Rect r = _rects->get_Item(i);
        if (point.x >= r.x && point.x < r.x + r.width && point.y >= r.y && point.y < r.y + r.height)
            return true;
    }
    return false;
}

void NovelTextClickArea::SetEffectColor(Color color)
{
    for (int32_t i = 0; i < _chars->get_Count(); ++i)
        _chars->get_Item(i)->SetEffectColor(color);
    _novelText->get_TextGenerator()->SetVerticesDirty();
}

void NovelTextClickArea::Describe(ClassBuilder<NovelTextClickArea>& c)
{
    using Self = NovelTextClickArea;
    c.Name("Zurad", "NovelTextClickArea")
        .RI2VAR_FIELD(_novelText, kFieldPrivate)
        .RI2VAR_FIELD(_chars, kFieldPrivate)
        .RI2VAR_FIELD(_rects, kFieldPrivate)
        .RI2VAR_FIELD(_eventType, kFieldPrivate)
        .RI2VAR_FIELD(_eventArg, kFieldPrivate)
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
    _onClick = New<NovelTextClickEvent>();
    _hoverColor = Color{1, 0, 0, 1};
    MonoBehaviour::Ctor();
}

NovelTextGenerator* NovelTextEventTrigger::get_Generator()
{
    if (_generator == nullptr)
        _generator = GetComponent<NovelTextGenerator>();
    return _generator;
}

NovelText* NovelTextEventTrigger::get_NovelText()
{
    if (_novelText == nullptr)
        _novelText = GetComponent<NovelText>();
    return _novelText;
}

ri2var::Ref<RovedEngine::RectTransform> NovelTextEventTrigger::get_CachedRectTransform()
{
    if (!RovedEngine::Object::op_Implicit(_rectTransform))
        _rectTransform = GetComponent<RovedEngine::RectTransform>();
    return _rectTransform;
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
    if (_isPressing)
        ChangeCurrent(area);
    return area != nullptr;
}

void NovelTextEventTrigger::OnPointerClick(PointerEventData* eventData)
{
    if (NovelTextClickArea* area = HitTest(eventData))
        _onClick->Invoke(area);
}

void NovelTextEventTrigger::OnPointerDown(PointerEventData* eventData)
{
    _isPressing = true;
    ChangeCurrent(HitTest(eventData));
}

void NovelTextEventTrigger::OnPointerUp(PointerEventData*)
{
    _isPressing = false;
    if (_current == nullptr)
        return;
    _current->ResetEffectColor();
    _current = nullptr;
}

void NovelTextEventTrigger::ChangeCurrent(NovelTextClickArea* area)
{
    if (area == _current)
        return;
    if (_current != nullptr)
        _current->ResetEffectColor();
    _current = area;
    if (area != nullptr)
        area->SetEffectColor(_hoverColor);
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
        .RI2VAR_FIELD(_generator, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_FIELD(_novelText, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_FIELD(_rectTransform, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_FIELD(_onClick, kFieldPrivate)
        .Attribute<RovedEngine::SerializeField>()
        .RI2VAR_FIELD(_hoverColor, kFieldPrivate)
        .Attribute<RovedEngine::SerializeField>()
        .RI2VAR_FIELD(_current, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_FIELD(_isPressing, kFieldPrivate | kFieldNotSerialized)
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
