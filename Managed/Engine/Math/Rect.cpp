#include "Managed/Engine/Math/Rect.h"

#include "Managed/Engine/Math/ValueText.h"

using namespace ri2var;

namespace RovedEngine
{
Rect Rect::WithPositiveSize(Rect rect)
{
    Rect result = rect;
    if (rect.get_xMin() > rect.get_xMax())
    {
        result.x = rect.get_xMax();
        result.width = rect.get_xMin() - rect.get_xMax();
    }
    if (rect.get_yMin() > rect.get_yMax())
    {
        result.y = rect.get_yMax();
        result.height = rect.get_yMin() - rect.get_yMax();
    }
    return result;
}

bool Rect::Equals(System::Object* other)
{
    if (other == nullptr || ObjectGetClass(other) != ClassOf<Rect>())
        return false;
    const Rect rect = Unbox<Rect>(other);
    return SingleEquals(x, rect.x) && SingleEquals(y, rect.y) &&
           SingleEquals(width, rect.width) && SingleEquals(height, rect.height);
}

System::String* Rect::ToString()
{
    return FormatValueText("(x:{0:F2}, y:{1:F2}, width:{2:F2}, height:{3:F2})",
                           {Box(x), Box(y), Box(width), Box(height)});
}

void Rect::Describe(ClassBuilder<Rect>& c)
{
    using Self = Rect;
    c.Name("RovedEngine", "Rect")
        .Serializable()
        .RI2VAR_FIELD(x)
        .RI2VAR_FIELD(y)
        .RI2VAR_FIELD(width)
        .RI2VAR_FIELD(height)
        .Constructor<Overload<Self, void(float, float, float, float)>(&Self::Ctor)>()
        .Constructor<Overload<Self, void(Rect)>(&Self::Ctor)>()
        .RI2VAR_METHOD(get_x)
        .RI2VAR_METHOD(set_x)
        .RI2VAR_METHOD(get_y)
        .RI2VAR_METHOD(set_y)
        .RI2VAR_METHOD(get_width)
        .RI2VAR_METHOD(set_width)
        .RI2VAR_METHOD(get_height)
        .RI2VAR_METHOD(set_height)
        .RI2VAR_METHOD(get_position)
        .RI2VAR_METHOD(get_size)
        .RI2VAR_METHOD(get_center)
        .RI2VAR_METHOD(get_xMin)
        .RI2VAR_METHOD(get_yMin)
        .RI2VAR_METHOD(get_xMax)
        .RI2VAR_METHOD(get_yMax)
        .RI2VAR_METHOD(get_min)
        .RI2VAR_METHOD(get_max)
        .RI2VAR_METHOD(set_xMin)
        .RI2VAR_METHOD(set_yMin)
        .RI2VAR_METHOD(set_xMax)
        .RI2VAR_METHOD(set_yMax)
        .RI2VAR_METHOD(set_min)
        .RI2VAR_METHOD(set_max)
        .RI2VAR_OVERLOAD(Contains, bool(Vector2))
        .RI2VAR_OVERLOAD(Contains, bool(Vector3))
        .RI2VAR_OVERLOAD(Overlaps, bool(Rect))
        .RI2VAR_OVERLOAD(Overlaps, bool(Rect, bool))
        .RI2VAR_METHOD(WithPositiveSize, kMethodPrivate)
        .RI2VAR_METHOD(op_Equality)
        .RI2VAR_METHOD(op_Inequality)
        .RI2VAR_OVERRIDE(GetHashCode)
        .RI2VAR_OVERRIDE(Equals)
        .RI2VAR_OVERRIDE(ToString);
}
} // namespace RovedEngine
