/*
 * Writes and reads a transform's placement as a fixed run of floats, with no tag, count or version
 * in the stream. The interface methods forward through CallVirtual, so the object behind the
 * interface holds the values. A rect record starts with a whole local record, so the rect methods
 * call the local ones first and then handle their own fields. Every reader must take the values in
 * the order its writer put them, as nothing marks where a field begins.
 */
#include "Game/ADV/File/TransformRecords.h"

using namespace ri2var;
using RovedEngine::Vector2;
using RovedEngine::Vector3;

namespace Zurad
{
// ---- Interfaces ----

#define ZURAD_TRANSFORM_PROPERTY(Interface, Type, name)                                                                \
    Type Interface::get_##name()                                                                                      \
    {                                                                                                                 \
        return CallVirtual<&Interface::get_##name>(this);                                                              \
    }                                                                                                                 \
    void Interface::set_##name(Type value)                                                                            \
    {                                                                                                                 \
        CallVirtual<&Interface::set_##name>(this, value);                                                              \
    }

// Each use expands to a getter and a setter that dispatch on the actual object. The first argument
// must be the interface that declares the property, and Describe registers the same names.
ZURAD_TRANSFORM_PROPERTY(IAdvLocalTransform, Vector3, localPosition)
ZURAD_TRANSFORM_PROPERTY(IAdvLocalTransform, Vector3, localEulerAngles)
ZURAD_TRANSFORM_PROPERTY(IAdvLocalTransform, Vector3, localScale)
ZURAD_TRANSFORM_PROPERTY(IAdvRectTransform, Vector2, anchoredPosition)
ZURAD_TRANSFORM_PROPERTY(IAdvRectTransform, Vector2, anchorMin)
ZURAD_TRANSFORM_PROPERTY(IAdvRectTransform, Vector2, anchorMax)
ZURAD_TRANSFORM_PROPERTY(IAdvRectTransform, Vector2, sizeDelta)
ZURAD_TRANSFORM_PROPERTY(IAdvRectTransform, Vector2, pivot)
#undef ZURAD_TRANSFORM_PROPERTY

void IAdvLocalTransform::Describe(ClassBuilder<IAdvLocalTransform>& c)
{
    using Self = IAdvLocalTransform;
    c.Name("Zurad", "IAdvLocalTransform")
        .Interface()
        .RI2VAR_METHOD(get_localPosition)
        .RI2VAR_METHOD(set_localPosition)
        .RI2VAR_METHOD(get_localEulerAngles)
        .RI2VAR_METHOD(set_localEulerAngles)
        .RI2VAR_METHOD(get_localScale)
        .RI2VAR_METHOD(set_localScale);
}

void IAdvRectTransform::Describe(ClassBuilder<IAdvRectTransform>& c)
{
    using Self = IAdvRectTransform;
    // Implements repeats the C++ inheritance for the runtime, which does not learn of it from the
    // struct declaration alone.
    c.Name("Zurad", "IAdvRectTransform")
        .Interface()
        .Implements<IAdvLocalTransform>()
        .RI2VAR_METHOD(get_anchoredPosition)
        .RI2VAR_METHOD(set_anchoredPosition)
        .RI2VAR_METHOD(get_anchorMin)
        .RI2VAR_METHOD(set_anchorMin)
        .RI2VAR_METHOD(get_anchorMax)
        .RI2VAR_METHOD(set_anchorMax)
        .RI2VAR_METHOD(get_sizeDelta)
        .RI2VAR_METHOD(set_sizeDelta)
        .RI2VAR_METHOD(get_pivot)
        .RI2VAR_METHOD(set_pivot);
}

// ---- Records ----

void TransformRecords::WriteLocalTransform(BinaryWriter* writer, IAdvLocalTransform* transform)
{
    BinaryUtil::WriteVector3(writer, transform->get_localPosition());
    BinaryUtil::WriteVector3(writer, transform->get_localEulerAngles());
    BinaryUtil::WriteVector3(writer, transform->get_localScale());
}

void TransformRecords::ReadLocalTransform(BinaryReader* reader, IAdvLocalTransform* transform)
{
    // One read per statement fixes the order. As arguments of a single call the three reads could
    // run in any order and swap position, angles and scale.
    transform->set_localPosition(BinaryUtil::ReadVector3(reader));
    transform->set_localEulerAngles(BinaryUtil::ReadVector3(reader));
    transform->set_localScale(BinaryUtil::ReadVector3(reader));
}

// Writes 20 floats: 9 of the local record, 3 for the anchored position with z, 4 for the two
// anchors, 2 for the size delta and 2 for the pivot.
void TransformRecords::WriteRectTransform(BinaryWriter* writer, IAdvRectTransform* transform)
{
    WriteLocalTransform(writer, transform);
    Vector2 anchored = transform->get_anchoredPosition();
    // The local z fills the third slot, so it is in the record twice. Anchored (10, 20) with a
    // local z of 5 is written as 10, 20, 5.
    BinaryUtil::WriteVector3(writer, Vector3{anchored.x, anchored.y, transform->get_localPosition().z});
    BinaryUtil::WriteVector2(writer, transform->get_anchorMin());
    BinaryUtil::WriteVector2(writer, transform->get_anchorMax());
    BinaryUtil::WriteVector2(writer, transform->get_sizeDelta());
    BinaryUtil::WriteVector2(writer, transform->get_pivot());
}

void TransformRecords::ReadRectTransform(BinaryReader* reader, IAdvRectTransform* transform)
{
    ReadLocalTransform(reader, transform);
    Vector3 anchored = BinaryUtil::ReadVector3(reader);
    transform->set_anchoredPosition(Vector2{anchored.x, anchored.y});
    // The local position is read back after the anchored position is set, so x and y are those the
    // transform now has and only z comes from the record.
    Vector3 local = transform->get_localPosition();
    transform->set_localPosition(Vector3{local.x, local.y, anchored.z});
    transform->set_anchorMin(BinaryUtil::ReadVector2(reader));
    transform->set_anchorMax(BinaryUtil::ReadVector2(reader));
    transform->set_sizeDelta(BinaryUtil::ReadVector2(reader));
    transform->set_pivot(BinaryUtil::ReadVector2(reader));
}

// Registers the name alone; the record methods are static and are called directly.
void TransformRecords::Describe(ClassBuilder<TransformRecords>& c)
{
    c.Name("Zurad", "TransformRecords");
}
} // namespace Zurad
