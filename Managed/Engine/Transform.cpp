/*
 * Registers Transform with the managed runtime through one function: Describe hands the builder
 * the class's name, its Component parent and then its methods under their own names. The two
 * parentInternal accessors are entered as private, while get_parent is entered without that flag.
 * Nothing here reads or moves a transform.
 */
#include "Managed/Engine/Transform.h"

using namespace ri2var;

namespace RovedEngine
{
void Transform::Describe(ClassBuilder<Transform>& c)
{
    using Self = Transform;
    // SetParent and LookAt are overloaded, so each version is entered with its signature spelled
    // out; the bare name would not tell SetParent(Self*, bool) from SetParent(Self*).
    c.Name("RovedEngine", "Transform")
        .Parent<Component>()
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
        .RI2VAR_METHOD(get_worldToLocalMatrix)
        .RI2VAR_METHOD(get_localToWorldMatrix)
        .RI2VAR_METHOD(TransformDirection)
        .RI2VAR_METHOD(TransformVector)
        .RI2VAR_METHOD(InverseTransformVector)
        .RI2VAR_METHOD(TransformPoint)
        .RI2VAR_METHOD(InverseTransformPoint)
        .RI2VAR_METHOD(get_parent)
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
        .RI2VAR_OVERLOAD(LookAt, void(Vector3));
}
} // namespace RovedEngine
