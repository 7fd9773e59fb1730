/*
 * Registers the ray and the infinite surface with the managed runtime and formats a ray as text;
 * the geometry is inline in the header.
 */
#include "Managed/Engine/Geometry/Ray.h"

#include "Managed/Engine/Math/ValueText.h"

using namespace ri2var;

namespace RovedEngine
{
System::String* Ray::ToString()
{
    // Ctor normalizes before storing, so a ray built with direction (0,0,5) prints (0,0,1).
    return FormatValueText("Origin: {0}, Dir: {1}", {Box(origin), Box(direction)});
}

void Ray::Describe(ClassBuilder<Ray>& c)
{
    using Self = Ray;
    c.Name("RovedEngine", "Ray")
        .RI2VAR_FIELD(origin)
        .RI2VAR_FIELD(direction)
        .Constructor<&Self::Ctor>()
        .RI2VAR_METHOD(get_origin)
        .RI2VAR_METHOD(get_direction)
        .RI2VAR_METHOD(PointAtDistance)
        .RI2VAR_OVERRIDE(ToString);
}

void InfiniteSurface::Describe(ClassBuilder<InfiniteSurface>& c)
{
    using Self = InfiniteSurface;
    c.Name("RovedEngine", "InfiniteSurface")
        .RI2VAR_FIELD(normal)
        .RI2VAR_FIELD(distance)
        .Constructor<&Self::Ctor>()
        .RI2VAR_METHOD(get_normal)
        .RI2VAR_METHOD(get_distance)
        .RI2VAR_METHOD(Raycast);
}
} // namespace RovedEngine
