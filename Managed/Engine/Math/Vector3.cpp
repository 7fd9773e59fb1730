/*
 * Out-of-line half of Vector3: indexed component access, boxed comparison, text output and the
 * table that registers the type with the managed runtime. Indexed reads and writes share one range
 * rule and raise the same exception. Boxed comparison checks the class before it unboxes, then
 * leaves the component test to EqualsExactly.
 */
#include "Managed/Engine/Math/Vector3.h"

#include "Managed/Engine/Math/ValueText.h"

using namespace ri2var;

namespace RovedEngine
{
float Vector3::get_Item(int32_t index)
{
    // The unsigned cast covers both bounds in one test: -1 becomes 4294967295 and fails just as 3
    // does.
    if (uint32_t(index) >= 3u)
        Throw<System::IndexOutOfRangeException>("Invalid Vector3 index!");
    // Treats x, y and z as consecutive floats, so index 2 yields z. Reordering the fields would
    // change what each index means.
    return (&x)[index];
}

void Vector3::set_Item(int32_t index, float value)
{
    if (uint32_t(index) >= 3u)
        Throw<System::IndexOutOfRangeException>("Invalid Vector3 index!");
    (&x)[index] = value;
}

bool Vector3::Equals(System::Object* other)
{
    // Null must be ruled out before the object's class is read, and the class must match exactly
    // before Unbox may treat the contents as a Vector3.
    if (other == nullptr || ObjectGetClass(other) != ClassOf<Vector3>())
        return false;
    // No tolerance here, so two vectors that compare equal with == can still fail Equals.
    return EqualsExactly(Unbox<Vector3>(other));
}

System::String* Vector3::ToString()
{
    // F1 keeps one decimal, so vectors that differ by less can print the same text.
    return FormatValueText("({0:F1}, {1:F1}, {2:F1})", {Box(x), Box(y), Box(z)});
}

void Vector3::Describe(ClassBuilder<Vector3>& c)
{
    using Self = Vector3;
    // Overloaded members carry a full signature, because the name Normalize alone would not tell
    // the static form from the in-place one.
    c.Name("RovedEngine", "Vector3")
        .Serializable()
        .RI2VAR_FIELD(x)
        .RI2VAR_FIELD(y)
        .RI2VAR_FIELD(z)
        .Constructor<Overload<Self, void(float, float, float)>(&Self::Ctor)>()
        .Constructor<Overload<Self, void(float, float)>(&Self::Ctor)>()
        .RI2VAR_METHOD(get_Item)
        .RI2VAR_METHOD(set_Item)
        .RI2VAR_METHOD(Lerp)
        .RI2VAR_METHOD(Scale)
        .RI2VAR_METHOD(Cross)
        .RI2VAR_OVERLOAD(Normalize, Vector3(Vector3))
        .RI2VAR_OVERLOAD(Normalize, void())
        .RI2VAR_METHOD(get_normalized)
        .RI2VAR_METHOD(Dot)
        .RI2VAR_METHOD(Angle)
        .RI2VAR_METHOD(Distance)
        .RI2VAR_METHOD(Magnitude)
        .RI2VAR_METHOD(get_magnitude)
        .RI2VAR_METHOD(SqrMagnitude)
        .RI2VAR_METHOD(get_sqrMagnitude)
        .RI2VAR_METHOD(Min)
        .RI2VAR_METHOD(Max)
        .RI2VAR_METHOD(get_zero)
        .RI2VAR_METHOD(get_one)
        .RI2VAR_METHOD(get_forward)
        .RI2VAR_METHOD(get_back)
        .RI2VAR_METHOD(get_up)
        .RI2VAR_METHOD(get_down)
        .RI2VAR_METHOD(get_left)
        .RI2VAR_METHOD(get_right)
        .RI2VAR_METHOD(op_Addition)
        .RI2VAR_METHOD(op_Subtraction)
        .RI2VAR_METHOD(op_UnaryNegation)
        .RI2VAR_OVERLOAD(op_Multiply, Vector3(Vector3, float))
        .RI2VAR_OVERLOAD(op_Multiply, Vector3(float, Vector3))
        .RI2VAR_METHOD(op_Division)
        .RI2VAR_METHOD(op_Equality)
        .RI2VAR_METHOD(op_Inequality)
        .RI2VAR_OVERRIDE(GetHashCode)
        .RI2VAR_OVERRIDE(Equals)
        .RI2VAR_OVERRIDE(ToString);
}
} // namespace RovedEngine
