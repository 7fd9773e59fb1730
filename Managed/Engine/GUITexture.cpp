/*
 * Registers the two screen-space components with the managed runtime as sealed children of
 * MonoBehaviour, their stored fields private behind accessors.
 */
#include "Managed/Engine/GUITexture.h"

#include "External/ManagedRuntime/Declare.h"

using namespace ri2var;

namespace RovedEngine
{
void GUITexture::Describe(ClassBuilder<GUITexture>& c)
{
    using Self = GUITexture;
    // Lists Ctor because it sets a default, 0.5 in each channel of m_Color; GUIText has no such
    // default and lists no constructor.
    c.Name("RovedEngine", "GUITexture")
        .Parent<MonoBehaviour>()
        .Sealed()
        .Constructor<&Self::Ctor>()
        .RI2VAR_FIELD(m_Color, kFieldPrivate)
        .RI2VAR_FIELD(m_Texture, kFieldPrivate)
        .RI2VAR_METHOD(get_color)
        .RI2VAR_METHOD(set_color)
        .RI2VAR_METHOD(get_texture)
        .RI2VAR_METHOD(set_texture);
}

void GUIText::Describe(ClassBuilder<GUIText>& c)
{
    using Self = GUIText;
    c.Name("RovedEngine", "GUIText")
        .Parent<MonoBehaviour>()
        .Sealed()
        .RI2VAR_FIELD(m_Material, kFieldPrivate)
        .RI2VAR_METHOD(get_material)
        .RI2VAR_METHOD(set_material);
}
} // namespace RovedEngine
