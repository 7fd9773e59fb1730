#include "Managed/Engine/Math/Vector2.h"

#include "Managed/Engine/Math/ValueText.h"

using namespace ri2var;

namespace RovedEngine
{
float Vector2::get_Item(int32_t index)
{
    if (uint32_t(index) >= 2u)
        Throw<System::IndexOutOfRangeException>("Invalid Vector2 index!");
    return (&x)[index];
}

void Vector2::set_Item(int32_t index, float value)
{
    if (uint32_t(index) >= 2u)
        Throw<System::IndexOutOfRangeException>("Invalid Vector2 index!");
    (&x)[index] = value;
}

bool Vector2::Equals(System::Object* other)
{
    if (other == nullptr || ObjectGetClass(other) != ClassOf<Vector2>())
        return false;
    const Vector2 v = Unbox<Vector2>(other);
    return SingleEquals(x, v.x) && SingleEquals(y, v.y);
}

System::String* Vector2::ToString()
{
    return FormatValueText("({0:F1}, {1:F1})", {Box(x), Box(y)});
}

void Vector2::Describe(ClassBuilder<Vector2>& c)
{
    using Self = Vector2;
    c.Name("RovedEngine", "Vector2")
        .Serializable()
        .RI2VAR_FIELD(x)
        .RI2VAR_FIELD(y)
        .Constructor<&Self::Ctor>()
        .RI2VAR_METHOD(Set)
        .RI2VAR_METHOD(get_Item)
        .RI2VAR_METHOD(set_Item)
        .RI2VAR_METHOD(Scale)
        .RI2VAR_METHOD(Min)
        .RI2VAR_METHOD(Max)
        .RI2VAR_METHOD(Dot)
        .RI2VAR_METHOD(SqrMagnitude)
        .RI2VAR_METHOD(get_sqrMagnitude)
        .RI2VAR_METHOD(get_zero)
        .RI2VAR_METHOD(get_one)
        .RI2VAR_METHOD(get_up)
        .RI2VAR_METHOD(get_right)
        .RI2VAR_METHOD(op_Addition)
        .RI2VAR_METHOD(op_Subtraction)
        .RI2VAR_METHOD(op_Multiply)
        .RI2VAR_METHOD(op_Division)
        .RI2VAR_METHOD(op_Equality)
        .RI2VAR_METHOD(op_Inequality)
        .RI2VAR_METHOD(op_ImplicitFromVector3)
        .RI2VAR_METHOD(op_ImplicitToVector3)
        .RI2VAR_OVERRIDE(GetHashCode)
        .RI2VAR_OVERRIDE(Equals)
        .RI2VAR_OVERRIDE(ToString);
}
} // namespace RovedEngine
