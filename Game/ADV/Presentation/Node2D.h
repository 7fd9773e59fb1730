#pragma once

// The 2D node's colour as the data layer drives it (the full-screen fade): the
// colour and its changed flag. Drawing, sorting and hierarchy come with the
// presentation layer.

#include "Managed/Engine/Color.h"
#include "Managed/Engine/MonoBehaviour.h"

namespace Zurad
{
struct Node2D : RovedEngine::MonoBehaviour
{
    RovedEngine::Color _color;
    bool _isChangedColor;

    void Ctor()
    {
        RovedEngine::MonoBehaviour::Ctor();
        _color = RovedEngine::Color{1, 1, 1, 1};
    }
    RovedEngine::Color get_Color() { return _color; }
    void set_Color(RovedEngine::Color color)
    {
        _color = color;
        _isChangedColor = true;
    }
    float get_Alpha() { return _color.a; }
    // A change the engine's float test calls equal is ignored.
    void set_Alpha(float alpha);
    bool get_IsChangedColor() { return _isChangedColor; }

    static void Describe(ri2var::ClassBuilder<Node2D>& c);
};
} // namespace Zurad
