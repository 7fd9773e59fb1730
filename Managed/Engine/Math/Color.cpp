/*
 * Holds the boxed comparison, the text output and the runtime registration of Color and Color32.
 * Color compares by converting both sides to Vector4, while text output boxes the channels and
 * passes them to FormatValueText.
 */
#include "Managed/Engine/Math/Color.h"

#include "Managed/Engine/Math/ValueText.h"

using namespace ri2var;

namespace RovedEngine
{
bool Color::Equals(System::Object* other)
{
    // Null and objects of another class, a boxed Color32 or Vector4 included, are unequal. The
    // test has to come before Unbox, which expects a boxed Color.
    if (other == nullptr || ObjectGetClass(other) != ClassOf<Color>())
        return false;
    return op_ImplicitToVector4(*this).EqualsExactly(op_ImplicitToVector4(Unbox<Color>(other)));
}

System::String* Color::ToString()
{
    // F3 prints three decimals, so opaque red reads RGBA(1.000, 0.000, 0.000, 1.000) where the
    // decimal separator is a point.
    return FormatValueText("RGBA({0:F3}, {1:F3}, {2:F3}, {3:F3})", {Box(r), Box(g), Box(b), Box(a)});
}

void Color::Describe(ClassBuilder<Color>& c)
{
    using Self = Color;
    c.Name("RovedEngine", "Color")
        .Serializable()
        .RI2VAR_FIELD(r)
        .RI2VAR_FIELD(g)
        .RI2VAR_FIELD(b)
        .RI2VAR_FIELD(a)
        .Constructor<Overload<Self, void(float, float, float, float)>(&Self::Ctor)>()
        .Constructor<Overload<Self, void(float, float, float)>(&Self::Ctor)>()
        .RI2VAR_METHOD(get_red)
        .RI2VAR_METHOD(get_blue)
        .RI2VAR_METHOD(get_white)
        .RI2VAR_METHOD(get_black)
        .RI2VAR_METHOD(get_yellow)
        .RI2VAR_METHOD(get_grey)
        .RI2VAR_METHOD(get_clear)
        .RI2VAR_METHOD(Lerp)
        .RI2VAR_OVERLOAD(op_Multiply, Color(Color, Color))
        .RI2VAR_OVERLOAD(op_Multiply, Color(Color, float))
        .RI2VAR_METHOD(op_Equality)
        .RI2VAR_METHOD(op_Inequality)
        .RI2VAR_METHOD(op_ImplicitToVector4)
        .RI2VAR_OVERRIDE(GetHashCode)
        .RI2VAR_OVERRIDE(Equals)
        .RI2VAR_OVERRIDE(ToString);
}

System::String* Color32::ToString()
{
    // The channels are whole bytes and need no format specifier: opaque red reads RGBA(255, 0, 0,
    // 255).
    return FormatValueText("RGBA({0}, {1}, {2}, {3})", {Box(r), Box(g), Box(b), Box(a)});
}

void Color32::Describe(ClassBuilder<Color32>& c)
{
    using Self = Color32;
    // Unlike Color, this type registers no equality or hash of its own.
    c.Name("RovedEngine", "Color32")
        .Serializable()
        .RI2VAR_FIELD(r)
        .RI2VAR_FIELD(g)
        .RI2VAR_FIELD(b)
        .RI2VAR_FIELD(a)
        .Constructor<&Self::Ctor>()
        .RI2VAR_METHOD(op_ImplicitFromColor)
        .RI2VAR_METHOD(op_ImplicitToColor)
        .RI2VAR_OVERRIDE(ToString);
}
} // namespace RovedEngine
