/*
 * Gives typed access to engine functions bound by their managed signature strings. Each method
 * passes its own object as the first argument, and structs travel by address. GUIText and
 * GUITexture derive from GUIElement, the type that a GUILayer hit test returns.
 */
#pragma once

// The legacy GUI elements: screen-space texts and images that a camera's GUI
// layer draws over its picture and hit-tests. Their data and drawing live in the
// engine; these wrappers are single internal calls.

#include "Managed/Engine/BaseClasses/Behaviour.h"
#include "Managed/Engine/Math/Color.h"
#include "Managed/Engine/Math/Vector3.h"
#include "Managed/Engine/Shaders/Material.h"
#include "Managed/Engine/Textures/Texture.h"

namespace RovedEngine
{
struct GUIElement : Behaviour
{
    static void Describe(ri2var::ClassBuilder<GUIElement>& c);
};

// Declared early because the call constant's type needs the class name, while the class body below
// needs the constant.
struct GUIText;
namespace GUITextCalls
{
using ri2var::InternalCall;
inline constexpr InternalCall<"RovedEngine.GUIText::get_material()", Material*(GUIText*)> get_material;
} // namespace GUITextCalls

struct GUIText : GUIElement
{
    Material* get_material() { return GUITextCalls::get_material(this); }
    static void Describe(ri2var::ClassBuilder<GUIText>& c);
};

struct GUITexture;
namespace GUITextureCalls
{
using ri2var::InternalCall;
// An instance call: the C++ type starts with the object, which the managed signature leaves out.
inline constexpr InternalCall<"RovedEngine.GUITexture::INTERNAL_get_color(RovedEngine.Color&)",
                              void(GUITexture*, Color*)>
    INTERNAL_get_color;
inline constexpr InternalCall<"RovedEngine.GUITexture::INTERNAL_set_color(RovedEngine.Color&)",
                              void(GUITexture*, Color*)>
    INTERNAL_set_color;
inline constexpr InternalCall<"RovedEngine.GUITexture::set_texture(RovedEngine.Texture)", void(GUITexture*, Texture*)>
    set_texture;
} // namespace GUITextureCalls

struct GUITexture : GUIElement
{
    Color get_color()
    {
        // Zeroed first, so the result is defined even if the call writes nothing.
        Color color{};
        GUITextureCalls::INTERNAL_get_color(this, &color);
        return color;
    }
    // The address is that of this call's own copy, so the caller's colour cannot change.
    void set_color(Color value) { GUITextureCalls::INTERNAL_set_color(this, &value); }
    void set_texture(Texture* value) { GUITextureCalls::set_texture(this, value); }
    static void Describe(ri2var::ClassBuilder<GUITexture>& c);
};

struct GUILayer;
namespace GUILayerCalls
{
using ri2var::InternalCall;
// Here the layer is an ordinary argument, so the signature string names it too, unlike the colour
// calls above.
inline constexpr InternalCall<"RovedEngine.GUILayer::INTERNAL_CALL_HitTest(RovedEngine.GUILayer,"
                              "RovedEngine.Vector3&)",
                              GUIElement*(GUILayer*, Vector3*)>
    INTERNAL_CALL_HitTest;
} // namespace GUILayerCalls

struct GUILayer : Behaviour
{
    GUIElement* HitTest(Vector3 screenPosition) { return GUILayerCalls::INTERNAL_CALL_HitTest(this, &screenPosition); }
    static void Describe(ri2var::ClassBuilder<GUILayer>& c);
};
} // namespace RovedEngine
