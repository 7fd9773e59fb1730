/*
 * Compares, prints and registers the box type for the managed runtime. Equality and text work on
 * the stored center and extents, so derived values such as size take no part in either.
 */
#include "Managed/Engine/Geometry/Bounds.h"

#include "Managed/Engine/Math/ValueText.h"

using namespace ri2var;

namespace RovedEngine
{
bool Bounds::Equals(System::Object* other)
{
    // The class has to match exactly before Unbox reads the object as a Bounds; null and boxed
    // values of other types are unequal.
    if (other == nullptr || ObjectGetClass(other) != ClassOf<Bounds>())
        return false;
    const Bounds bounds = Unbox<Bounds>(other);
    // Uses EqualsExactly where op_Equality uses Vector3::op_Equality, so the two need not agree.
    return center.EqualsExactly(bounds.center) && extents.EqualsExactly(bounds.extents);
}

System::String* Bounds::ToString()
{
    return FormatValueText("Center: {0}, Extents: {1}", {Box(center), Box(extents)});
}

void Bounds::Describe(ClassBuilder<Bounds>& c)
{
    using Self = Bounds;
    c.Name("RovedEngine", "Bounds")
        .Serializable()
        .RI2VAR_FIELD(center, kFieldPrivate)
        .RI2VAR_FIELD(extents, kFieldPrivate)
        .Constructor<&Self::Ctor>()
        .RI2VAR_METHOD(get_center)
        .RI2VAR_METHOD(set_center)
        .RI2VAR_METHOD(get_extents)
        .RI2VAR_METHOD(set_extents)
        .RI2VAR_METHOD(get_size)
        .RI2VAR_METHOD(set_size)
        .RI2VAR_METHOD(get_min)
        .RI2VAR_METHOD(get_max)
        .RI2VAR_METHOD(SetMinMax)
        .RI2VAR_METHOD(Encapsulate)
        .RI2VAR_METHOD(op_Equality)
        .RI2VAR_METHOD(op_Inequality)
        .RI2VAR_OVERRIDE(GetHashCode)
        .RI2VAR_OVERRIDE(Equals)
        .RI2VAR_OVERRIDE(ToString);
}
} // namespace RovedEngine
