#pragma once

// RovedEngine.GUITexture and RovedEngine.GUIText: the screen-space image and
// text elements, with the members the tween library uses (colour and texture;
// the text's material). Until the engine draws them they are plain script
// components that keep these values.

#include "Managed/Engine/Color.h"
#include "Managed/Engine/Material.h"
#include "Managed/Engine/MonoBehaviour.h"
#include "Managed/Engine/Texture.h"

namespace RovedEngine
{
struct GUITexture : MonoBehaviour
{
    Color m_Color;
    Texture* m_Texture;

    void Ctor()
    {
        MonoBehaviour::Ctor();
        m_Color = Color{0.5f, 0.5f, 0.5f, 0.5f};
    }
    Color get_color() { return m_Color; }
    void set_color(Color value) { m_Color = value; }
    Texture* get_texture() { return m_Texture; }
    void set_texture(Texture* value) { m_Texture = value; }

    static void Describe(ri2var::ClassBuilder<GUITexture>& c);
};

struct GUIText : MonoBehaviour
{
    Material* m_Material;

    Material* get_material() { return m_Material; }
    void set_material(Material* value) { m_Material = value; }

    static void Describe(ri2var::ClassBuilder<GUIText>& c);
};
} // namespace RovedEngine
