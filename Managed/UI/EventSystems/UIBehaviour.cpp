/*
 * Registers UIBehaviour and its overridable lifecycle messages with the runtime's type system, and
 * gives DescribeObject, which turns a managed object into readable text.
 */
#include "Managed/UI/EventSystems/UIBehaviour.h"

#include "Managed/UI/Core/UIText.h"

namespace RovedEngine::UI
{
using namespace ri2var;

void UIBehaviour::Describe(ClassBuilder<UIBehaviour>& c)
{
    using Self = UIBehaviour;
    c.Name("RovedEngine.UI", "UIBehaviour")
        .Parent<MonoBehaviour>()
        .Abstract()
        .Constructor<&Self::Ctor>()
        .RI2VAR_VIRTUAL(Awake, kMethodFamily)
        .RI2VAR_VIRTUAL(OnEnable, kMethodFamily)
        .RI2VAR_VIRTUAL(Start, kMethodFamily)
        .RI2VAR_VIRTUAL(OnDisable, kMethodFamily)
        .RI2VAR_VIRTUAL(OnDestroy, kMethodFamily)
        .RI2VAR_VIRTUAL(IsActive)
        .RI2VAR_VIRTUAL(OnRectTransformDimensionsChange, kMethodFamily)
        .RI2VAR_VIRTUAL(OnBeforeTransformParentChanged, kMethodFamily)
        .RI2VAR_VIRTUAL(OnTransformParentChanged, kMethodFamily)
        .RI2VAR_VIRTUAL(OnDidApplyAnimationProperties, kMethodFamily)
        .RI2VAR_VIRTUAL(OnCanvasGroupChanged, kMethodFamily)
        .RI2VAR_VIRTUAL(OnCanvasHierarchyChanged, kMethodFamily)
        .RI2VAR_METHOD(IsDestroyed);
}

// Accepts null. A destroyed engine object reads as "null" too, in line with the engine's own null
// rule.
std::string DescribeObject(System::Object* object)
{
    if (object == nullptr)
        return "null";
    if (auto* engineObject = As<RovedEngine::Object>(object))
    {
        // Must come before get_name: the managed object can outlive its native one, and a dead
        // object has no name to ask for.
        if (!Alive(engineObject))
            return "null";
        return Utf8(engineObject->get_name()) + " (" + ClassGetFullName(ObjectGetClass(object)) + ")";
    }
    // Objects outside the engine's hierarchy have no name, so the class name stands alone.
    return ClassGetFullName(ObjectGetClass(object));
}
} // namespace RovedEngine::UI
