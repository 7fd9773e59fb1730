/*
 * Out-of-line half of Vector4: range-checked indexing, boxed comparison, text output and runtime
 * registration. Equals narrows the object to an exact Vector4 before EqualsExactly compares the
 * components.
 */
#include "Managed/Engine/Math/Vector4.h"

#include "Managed/Engine/Math/ValueText.h"

using namespace ri2var;

namespace RovedEngine
{
float Vector4::get_Item(int32_t index)
{
    // A negative index turns into a huge unsigned value, so this single test rejects both -1 and
    // 4.
    if (uint32_t(index) >= 4u)
        Throw<System::IndexOutOfRangeException>("Invalid Vector4 index!");
    // Index 3 reaches w only because the four floats lie one after another from x.
    return (&x)[index];
}

void Vector4::set_Item(int32_t index, float value)
{
    if (uint32_t(index) >= 4u)
        Throw<System::IndexOutOfRangeException>("Invalid Vector4 index!");
    (&x)[index] = value;
}

bool Vector4::Equals(System::Object* other)
{
    // Unbox relies on both checks, and null has to be tested first. A boxed Vector3 is simply
    // unequal, not an error.
    if (other == nullptr || ObjectGetClass(other) != ClassOf<Vector4>())
        return false;
    return EqualsExactly(Unbox<Vector4>(other));
}

System::String* Vector4::ToString()
{
    return FormatValueText("({0:F1}, {1:F1}, {2:F1}, {3:F1})", {Box(x), Box(y), Box(z), Box(w)});
}

void Vector4::Describe(ClassBuilder<Vector4>& c)
{
    using Self = Vector4;
    c.Name("RovedEngine", "Vector4")
        .Serializable()
        .RI2VAR_FIELD(x)
        .RI2VAR_FIELD(y)
        .RI2VAR_FIELD(z)
        .RI2VAR_FIELD(w)
        .Constructor<&Self::Ctor>()
        .RI2VAR_METHOD(get_Item)
        .RI2VAR_METHOD(set_Item)
        .RI2VAR_METHOD(Dot)
        .RI2VAR_METHOD(SqrMagnitude)
        .RI2VAR_METHOD(get_sqrMagnitude)
        .RI2VAR_METHOD(get_zero)
        .RI2VAR_METHOD(op_Subtraction)
        .RI2VAR_METHOD(op_Division)
        .RI2VAR_METHOD(op_Equality)
        .RI2VAR_OVERRIDE(GetHashCode)
        .RI2VAR_OVERRIDE(Equals)
        .RI2VAR_OVERRIDE(ToString);
}
} // namespace RovedEngine
