#include "Managed/UI/EventSystems/EventData.h"

#include "Managed/UI/Core/UIText.h"
#include "Managed/UI/EventSystems/EventSystem.h"
#include "Managed/UI/EventSystems/InputModules.h"
#include "Managed/UI/EventSystems/Raycasters.h"

#include <sstream>

namespace RovedEngine::UI
{
using namespace ri2var;

namespace
{
std::string VectorText(Vector2 v)
{
    std::ostringstream text;
    text << "(" << v.x << ", " << v.y << ")";
    return text.str();
}
std::string VectorText(Vector3 v)
{
    std::ostringstream text;
    text << "(" << v.x << ", " << v.y << ", " << v.z << ")";
    return text.str();
}
} // namespace

void Describe(ClassBuilder<MoveDirection>& c)
{
    c.Name("RovedEngine.UI", "MoveDirection");
}
void Describe(ClassBuilder<PointerEventData::InputButton>& c)
{
    c.Name("RovedEngine.UI", "PointerEventData/InputButton");
}
void Describe(ClassBuilder<PointerEventData::FramePressState>& c)
{
    c.Name("RovedEngine.UI", "PointerEventData/FramePressState");
}

// ---- RaycastResult ----

bool RaycastResult::get_isValid()
{
    return Alive(module) && Alive(m_GameObject);
}

void RaycastResult::Clear()
{
    *this = RaycastResult{};
    worldNormal = Vector3{0, 1, 0};
}

System::String* RaycastResult::ToString()
{
    if (!get_isValid())
        return Str("");
    std::ostringstream text;
    text << "object " << DescribeObject(m_GameObject) << "\nraycaster " << DescribeObject(module)
         << "\ndistance " << distance << "\nindex " << index << "\ndepth " << depth << "\nnormal "
         << VectorText(worldNormal) << "\npoint " << VectorText(worldPosition) << "\nscreen point "
         << VectorText(screenPosition) << "\nsort order priority " << module->CallSortOrderPriority()
         << "\nrender order priority " << module->CallRenderOrderPriority() << "\nsorting layer " << sortingLayer
         << "\nsorting order " << sortingOrder;
    return Str(text.str());
}

void RaycastResult::Describe(ClassBuilder<RaycastResult>& c)
{
    using Self = RaycastResult;
    c.Name("RovedEngine.UI", "RaycastResult")
        .RI2VAR_FIELD(m_GameObject, kFieldPrivate)
        .RI2VAR_FIELD(module)
        .RI2VAR_FIELD(distance)
        .RI2VAR_FIELD(index)
        .RI2VAR_FIELD(depth)
        .RI2VAR_FIELD(sortingLayer)
        .RI2VAR_FIELD(sortingOrder)
        .RI2VAR_FIELD(worldPosition)
        .RI2VAR_FIELD(worldNormal)
        .RI2VAR_FIELD(screenPosition)
        .RI2VAR_METHOD(get_gameObject)
        .RI2VAR_METHOD(set_gameObject)
        .RI2VAR_METHOD(get_isValid)
        .RI2VAR_METHOD(Clear)
        .RI2VAR_METHOD(ToString);
}

// ---- Base, axis and pointer data ----

void AbstractEventData::Describe(ClassBuilder<AbstractEventData>& c)
{
    using Self = AbstractEventData;
    c.Name("RovedEngine.UI", "AbstractEventData")
        .Abstract()
        .RI2VAR_FIELD(m_Used, kFieldFamily)
        .RI2VAR_VIRTUAL(Reset)
        .RI2VAR_VIRTUAL(Use)
        .RI2VAR_VIRTUAL(get_used);
}

BaseInputModule* BaseEventData::get_currentInputModule()
{
    return m_EventSystem->get_currentInputModule();
}

GameObject* BaseEventData::get_selectedObject()
{
    if (m_EventSystem == nullptr)
        RaiseNullReference();
    return m_EventSystem->get_currentSelectedGameObject();
}

void BaseEventData::set_selectedObject(GameObject* value)
{
    if (m_EventSystem == nullptr)
        RaiseNullReference();
    m_EventSystem->SetSelectedGameObject(value, this);
}

void BaseEventData::Describe(ClassBuilder<BaseEventData>& c)
{
    using Self = BaseEventData;
    c.Name("RovedEngine.UI", "BaseEventData")
        .Parent<AbstractEventData>()
        .RI2VAR_FIELD(m_EventSystem, kFieldPrivate)
        .Constructor<&Self::Ctor>()
        .RI2VAR_METHOD(get_currentInputModule)
        .RI2VAR_METHOD(get_selectedObject)
        .RI2VAR_METHOD(set_selectedObject);
}

void AxisEventData::Describe(ClassBuilder<AxisEventData>& c)
{
    using Self = AxisEventData;
    c.Name("RovedEngine.UI", "AxisEventData")
        .Parent<BaseEventData>()
        .RI2VAR_FIELD(m_MoveVector, kFieldPrivate)
        .RI2VAR_FIELD(m_MoveDir, kFieldPrivate)
        .Constructor<&Self::Ctor>()
        .RI2VAR_METHOD(get_moveVector)
        .RI2VAR_METHOD(set_moveVector)
        .RI2VAR_METHOD(get_moveDir)
        .RI2VAR_METHOD(set_moveDir);
}

void PointerEventData::Ctor(EventSystem* eventSystem)
{
    BaseEventData::Ctor(eventSystem);
    hovered = New<List<GameObject*>>();
    pointerId = -1;
    useDragThreshold = true;
    button = InputButton::Left;
}

namespace
{
Camera* EventCameraOf(RaycastResult& result)
{
    // A destroyed raycaster counts as none: asking it for its camera would reach
    // its missing canvas.
    return Alive(result.module) ? result.module->CallEventCamera() : nullptr;
}
} // namespace

Camera* PointerEventData::get_enterEventCamera()
{
    return EventCameraOf(pointerCurrentRaycast);
}

Camera* PointerEventData::get_pressEventCamera()
{
    return EventCameraOf(pointerPressRaycast);
}

void PointerEventData::set_pointerPress(GameObject* value)
{
    if (RovedEngine::Object::op_Equality(m_PointerPress, value))
        return;
    lastPress = m_PointerPress;
    m_PointerPress = value;
}

System::String* PointerEventData::ToString()
{
    std::ostringstream text;
    text << "position " << VectorText(position) << "\ndelta " << VectorText(delta)
         << "\neligible for click " << (eligibleForClick ? "yes" : "no")
         << "\nentered " << DescribeObject(pointerEnter) << "\npressed " << DescribeObject(m_PointerPress)
         << "\npressed before " << DescribeObject(lastPress) << "\ndragged " << DescribeObject(pointerDrag)
         << "\ndrag threshold " << (useDragThreshold ? "used" : "not used") << "\n-- hit under the pointer --\n"
         << Utf8(pointerCurrentRaycast.ToString()) << "\n-- hit at the press --\n"
         << Utf8(pointerPressRaycast.ToString());
    return Str(text.str());
}

void PointerEventData::Describe(ClassBuilder<PointerEventData>& c)
{
    using Self = PointerEventData;
    c.Name("RovedEngine.UI", "PointerEventData")
        .Parent<BaseEventData>()
        .RI2VAR_FIELD(m_PointerPress, kFieldPrivate)
        .RI2VAR_FIELD(hovered)
        .RI2VAR_FIELD(pointerEnter)
        .RI2VAR_FIELD(lastPress)
        .RI2VAR_FIELD(rawPointerPress)
        .RI2VAR_FIELD(pointerDrag)
        .RI2VAR_FIELD(pointerCurrentRaycast)
        .RI2VAR_FIELD(pointerPressRaycast)
        .RI2VAR_FIELD(eligibleForClick)
        .RI2VAR_FIELD(pointerId)
        .RI2VAR_FIELD(position)
        .RI2VAR_FIELD(delta)
        .RI2VAR_FIELD(pressPosition)
        .RI2VAR_FIELD(worldPosition)
        .Attribute<System::ObsoleteAttribute>(
            "Use either pointerCurrentRaycast.worldPosition or pointerPressRaycast.worldPosition")
        .RI2VAR_FIELD(worldNormal)
        .Attribute<System::ObsoleteAttribute>(
            "Use either pointerCurrentRaycast.worldNormal or pointerPressRaycast.worldNormal")
        .RI2VAR_FIELD(clickTime)
        .RI2VAR_FIELD(clickCount)
        .RI2VAR_FIELD(scrollDelta)
        .RI2VAR_FIELD(useDragThreshold)
        .RI2VAR_FIELD(dragging)
        .RI2VAR_FIELD(button)
        .Constructor<&Self::Ctor>()
        .RI2VAR_METHOD(IsPointerMoving)
        .RI2VAR_METHOD(IsScrolling)
        .RI2VAR_METHOD(get_enterEventCamera)
        .RI2VAR_METHOD(get_pressEventCamera)
        .RI2VAR_METHOD(get_pointerPress)
        .RI2VAR_METHOD(set_pointerPress)
        .RI2VAR_OVERRIDE(ToString);
}
} // namespace RovedEngine::UI
