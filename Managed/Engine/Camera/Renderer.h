#pragma once

// RovedEngine.Renderer: the base of every component that draws a mesh or sprite.
// Scripts swap its materials and set where it sorts among the others.

#include "Managed/Engine/BaseClasses/Component.h"
#include "Managed/Engine/Rendering/Graphics.h"

namespace RovedEngine
{
struct Renderer;
namespace RendererCalls
{
using ri2var::InternalCall;
using System::String;
inline constexpr InternalCall<"RovedEngine.Renderer::get_material()", Material*(Renderer*)> get_material;
inline constexpr InternalCall<"RovedEngine.Renderer::get_materials()", ri2var::Array<Material*>*(Renderer*)>
    get_materials;
inline constexpr InternalCall<"RovedEngine.Renderer::set_sortingLayerName(System.String)", void(Renderer*, String*)>
    set_sortingLayerName;
inline constexpr InternalCall<"RovedEngine.Renderer::get_enabled()", bool(Renderer*)> get_enabled;
inline constexpr InternalCall<"RovedEngine.Renderer::set_enabled(System.Boolean)", void(Renderer*, bool)> set_enabled;
inline constexpr InternalCall<"RovedEngine.Renderer::get_sortingLayerID()", int32_t(Renderer*)> get_sortingLayerID;
inline constexpr InternalCall<"RovedEngine.Renderer::get_sortingOrder()", int32_t(Renderer*)> get_sortingOrder;
inline constexpr InternalCall<"RovedEngine.Renderer::set_sortingOrder(System.Int32)", void(Renderer*, int32_t)>
    set_sortingOrder;
} // namespace RendererCalls

struct Renderer : Component
{
    void Ctor() { Component::Ctor(); }

    // Material 0 (all materials) made this renderer's own the first time it is asked.
    Material* get_material() { return RendererCalls::get_material(this); }
    ri2var::Array<Material*>* get_materials() { return RendererCalls::get_materials(this); }
    bool get_enabled() { return RendererCalls::get_enabled(this); }
    void set_enabled(bool value) { RendererCalls::set_enabled(this, value); }
    void set_sortingLayerName(System::String* value) { RendererCalls::set_sortingLayerName(this, value); }
    int32_t get_sortingLayerID() { return RendererCalls::get_sortingLayerID(this); }
    // Kept as a 16-bit value: 70000 reads back as 4464.
    int32_t get_sortingOrder() { return RendererCalls::get_sortingOrder(this); }
    void set_sortingOrder(int32_t value) { RendererCalls::set_sortingOrder(this, value); }

    static void Describe(ri2var::ClassBuilder<Renderer>& c);
};
} // namespace RovedEngine
