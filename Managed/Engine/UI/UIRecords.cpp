#include "Managed/Engine/UI/UIRecords.h"

using namespace ri2var;

namespace RovedEngine
{
void UICharInfo::Describe(ClassBuilder<UICharInfo>& c)
{
    using Self = UICharInfo;
    c.Name("RovedEngine", "UICharInfo").RI2VAR_FIELD(cursorPosition).RI2VAR_FIELD(advance);
}

void UILineInfo::Describe(ClassBuilder<UILineInfo>& c)
{
    using Self = UILineInfo;
    c.Name("RovedEngine", "UILineInfo").RI2VAR_FIELD(firstCharIndex).RI2VAR_FIELD(lineHeight).RI2VAR_FIELD(top);
}

void UIVertex::Describe(ClassBuilder<UIVertex>& c)
{
    using Self = UIVertex;
    c.Name("RovedEngine", "UIVertex")
        .RI2VAR_FIELD(position)
        .RI2VAR_FIELD(normal)
        .RI2VAR_FIELD(color)
        .RI2VAR_FIELD(texCoord0)
        .RI2VAR_FIELD(texCoord1)
        .RI2VAR_FIELD(tangent)
        .RI2VAR_STATIC_FIELD(defaultColor, kFieldPrivate)
        .RI2VAR_STATIC_FIELD(defaultTangent, kFieldPrivate)
        .RI2VAR_STATIC_FIELD(simpleVertex);
}
} // namespace RovedEngine
