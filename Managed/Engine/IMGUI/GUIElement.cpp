/*
 * Registers the four legacy GUI classes with the managed runtime, each Describe giving a class its
 * managed name, its parent and the methods listed for it.
 */
#include "Managed/Engine/IMGUI/GUIElement.h"

#include "External/ManagedRuntime/Declare.h"

using namespace ri2var;

namespace RovedEngine
{
void GUIElement::Describe(ClassBuilder<GUIElement>& c)
{
    // Unlike the three classes below it is not sealed, since GUIText and GUITexture name it as
    // their parent.
    c.Name("RovedEngine", "GUIElement").Parent<Behaviour>();
}

void GUIText::Describe(ClassBuilder<GUIText>& c)
{
    using Self = GUIText;
    c.Name("RovedEngine", "GUIText").Parent<GUIElement>().Sealed().RI2VAR_METHOD(get_material);
}

void GUITexture::Describe(ClassBuilder<GUITexture>& c)
{
    using Self = GUITexture;
    c.Name("RovedEngine", "GUITexture")
        .Parent<GUIElement>()
        .Sealed()
        .RI2VAR_METHOD(get_color)
        .RI2VAR_METHOD(set_color)
        .RI2VAR_METHOD(set_texture);
}

void GUILayer::Describe(ClassBuilder<GUILayer>& c)
{
    using Self = GUILayer;
    c.Name("RovedEngine", "GUILayer").Parent<Behaviour>().Sealed().RI2VAR_METHOD(HitTest);
}
} // namespace RovedEngine
