/*
 * Changes the node's alpha and raises its colour-changed flag only when the new value differs
 * noticeably.
 */
#include "Game/ADV/Presentation/Node2D.h"

#include "Managed/Engine/Mathf.h"

using namespace ri2var;

namespace Zurad
{
void Node2D::set_Alpha(float alpha)
{
    // Returning here leaves the flag as it was, so a repeated fade value does not by itself mark
    // the colour as changed.
    if (RovedEngine::Mathf::Approximately(alpha, _color.a))
        return;
    _color.a = alpha;
    _isChangedColor = true;
}

void Node2D::Describe(ClassBuilder<Node2D>& c)
{
    using Self = Node2D;
    c.Name("Zurad", "Node2D")
        .Parent<RovedEngine::MonoBehaviour>()
        .RI2VAR_FIELD(_color, kFieldPrivate)
        .RI2VAR_FIELD(_isChangedColor, kFieldPrivate)
        .Constructor<&Self::Ctor>()
        .RI2VAR_METHOD(get_Color)
        .RI2VAR_METHOD(set_Color)
        .RI2VAR_METHOD(get_Alpha)
        .RI2VAR_METHOD(set_Alpha);
}
} // namespace Zurad
