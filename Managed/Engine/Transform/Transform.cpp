/*
 * Holds the parts of Transform that combine several engine calls: relative moves and turns,
 * re-parenting with a warning, and looking at another transform. These read the current placement
 * through the getters, compute the new one and write it back whole. The rest describes Space, the
 * child enumerator and Transform itself to the managed runtime.
 */
#include "Managed/Engine/Transform/Transform.h"

#include "Managed/Engine/Core/Debug.h"
#include "Managed/Engine/Mono/AttributeHelperEngine.h"

using namespace ri2var;

namespace RovedEngine
{
namespace
{
const char kRectTransformParentWarning[] =
    "Parent of RectTransform is being set with parent property. Consider using the SetParent method instead, "
    "with the worldPositionStays argument set to false. This will retain local orientation and scale rather "
    "than world orientation and scale, which can prevent common UI scaling issues.";

// Exactly the rect-transform class, not a class derived from it.
bool IsExactlyRectTransform(Transform* transform)
{
    // Asks the runtime for the object's actual class, since the static type here is just
    // Transform. The namespace is compared too, so a class of the same name elsewhere does not
    // match.
    const Class* klass = ObjectGetClass(reinterpret_cast<System::Object*>(transform));
    return klass->name == "RectTransform" && klass->nameSpace == "RovedEngine";
}
} // namespace

std::span<const System::EnumMember> EnumMembers(Space)
{
    // Static storage keeps the returned span valid after the call. The values have to agree with
    // the Space enum in the header.
    static constexpr System::EnumMember kMembers[] = {{u"World", 0}, {u"Self", 1}};
    return kMembers;
}

void Describe(ClassBuilder<Space>& c)
{
    c.Name("RovedEngine", "Space");
}

void Transform::Translate(Vector3 translation, Space relativeTo)
{
    // Under Self, a transform turned 180 degrees about y changes (0, 0, 1) into (0, 0, -1), so
    // from position (5, 0, 0) it moves to (5, 0, -1).
    Vector3 offset = relativeTo == Space::World ? translation : TransformDirection(translation);
    Vector3 position = get_position();
    // The sum is made in world space, so a scaled parent does not stretch the distance moved.
    set_position(Vector3{position.x + offset.x, position.y + offset.y, position.z + offset.z});
}

void Transform::Rotate(Vector3 eulerAngles, Space relativeTo)
{
    const Quaternion turn = Quaternion::Euler(eulerAngles.x, eulerAngles.y, eulerAngles.z);
    if (relativeTo == Space::Self)
    {
        // Multiplying on the right applies the turn in the transform's own axes. The local
        // rotation is enough for this, as the parent's rotation stands to the left of both factors
        // and is not affected.
        set_localRotation(get_localRotation() * turn);
        return;
    }
    // The world turn expressed in this transform's frame, then applied on its
    // right; the product equals turn * rotation.
    set_rotation(get_rotation() * ((Quaternion::Inverse(get_rotation()) * turn) * get_rotation()));
}

void Transform::set_parent(Transform* value)
{
    // The warning does not stop the call; the parent is set below either way. This transform goes
    // along as the message's context.
    if (IsExactlyRectTransform(this))
        Debug::LogWarningWithContext(reinterpret_cast<System::Object*>(StringNew(kRectTransformParentWarning)), this);
    set_parentInternal(value);
}

void Transform::LookAt(Transform* target, Vector3 worldUp)
{
    // The test has to come before get_position, which is called on the target itself.
    if (Object::op_Implicit(target))
        LookAt(target->get_position(), worldUp);
}

void Transform::ChildEnumerator::Describe(ClassBuilder<ChildEnumerator>& c)
{
    using Self = ChildEnumerator;
    // Registered with an empty namespace because it is nested; Transform::Describe ties it to its
    // outer class. The IEnumerator entry is what GetEnumerator's cast relies on.
    c.Name("", "ChildEnumerator")
        .Implements<System::Collections::IEnumerator>()
        .RI2VAR_FIELD(outer, kFieldPrivate)
        .RI2VAR_FIELD(currentIndex, kFieldPrivate)
        .Constructor<&Self::Ctor>()
        .RI2VAR_METHOD(get_Current)
        .RI2VAR_METHOD(MoveNext)
        .RI2VAR_METHOD(Reset);
}
void Transform::Describe(ClassBuilder<Transform>& c)
{
    using Self = Transform;
    // Each ParameterAttribute follows the overload it belongs to, so the order in this chain
    // matters. Index 1 is the second parameter, and the text names the value that the shorter
    // overload in the header passes: Space::Self for Rotate, (0, 1, 0) for LookAt. Change the two
    // together.
    c.Name("RovedEngine", "Transform")
        .Parent<Component>()
        .Implements<System::Collections::IEnumerable>()
        .Nested<ChildEnumerator>()
        .RI2VAR_METHOD(get_position)
        .RI2VAR_METHOD(set_position)
        .RI2VAR_METHOD(get_localPosition)
        .RI2VAR_METHOD(set_localPosition)
        .RI2VAR_METHOD(get_rotation)
        .RI2VAR_METHOD(set_rotation)
        .RI2VAR_METHOD(get_localRotation)
        .RI2VAR_METHOD(set_localRotation)
        .RI2VAR_METHOD(get_localScale)
        .RI2VAR_METHOD(set_localScale)
        .RI2VAR_METHOD(get_lossyScale)
        .RI2VAR_METHOD(get_eulerAngles)
        .RI2VAR_METHOD(set_eulerAngles)
        .RI2VAR_METHOD(get_localEulerAngles)
        .RI2VAR_METHOD(set_localEulerAngles)
        .RI2VAR_METHOD(get_forward)
        .RI2VAR_METHOD(get_worldToLocalMatrix)
        .RI2VAR_METHOD(get_localToWorldMatrix)
        .RI2VAR_METHOD(TransformDirection)
        .RI2VAR_METHOD(TransformVector)
        .RI2VAR_METHOD(InverseTransformVector)
        .RI2VAR_METHOD(TransformPoint)
        .RI2VAR_METHOD(InverseTransformPoint)
        .RI2VAR_OVERLOAD(Translate, void(Vector3, Space))
        .RI2VAR_OVERLOAD(Translate, void(Vector3))
        .RI2VAR_OVERLOAD(Rotate, void(Vector3, Space))
        .ParameterAttribute<DefaultArgumentTextAttribute>(1, "Space.Self")
        .RI2VAR_OVERLOAD(Rotate, void(Vector3))
        .RI2VAR_METHOD(get_parent)
        .RI2VAR_METHOD(set_parent)
        .RI2VAR_METHOD(get_parentInternal, kMethodPrivate)
        .RI2VAR_METHOD(set_parentInternal, kMethodPrivate)
        .RI2VAR_OVERLOAD(SetParent, void(Self*, bool))
        .RI2VAR_OVERLOAD(SetParent, void(Self*))
        .RI2VAR_METHOD(get_root)
        .RI2VAR_METHOD(get_childCount)
        .RI2VAR_METHOD(GetChild)
        .RI2VAR_METHOD(DetachChildren)
        .RI2VAR_METHOD(SetAsFirstSibling)
        .RI2VAR_METHOD(SetSiblingIndex)
        .RI2VAR_METHOD(Find)
        .RI2VAR_METHOD(IsChildOf)
        .RI2VAR_METHOD(get_hasChanged)
        .RI2VAR_OVERLOAD(LookAt, void(Vector3, Vector3))
        .ParameterAttribute<DefaultArgumentTextAttribute>(1, "Vector3.up")
        .RI2VAR_OVERLOAD(LookAt, void(Vector3))
        .RI2VAR_OVERLOAD(LookAt, void(Transform*, Vector3))
        .ParameterAttribute<DefaultArgumentTextAttribute>(1, "Vector3.up")
        .RI2VAR_OVERLOAD(LookAt, void(Transform*))
        .RI2VAR_METHOD(FindChild)
        .RI2VAR_METHOD(GetEnumerator);
}
} // namespace RovedEngine
