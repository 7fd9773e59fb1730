/*
 * Forwards sprite and tint changes from managed code to the engine. The renderer declares no
 * fields of its own here: the sprite accessors pass through the INTERNAL pair to the engine calls,
 * so a read returns what the engine reports.
 */
#pragma once

// RovedEngine.SpriteRenderer: the renderer that draws one sprite with a tint.

#include "Managed/Engine/Camera/Renderer.h"
#include "Managed/Engine/Math/Color.h"
#include "Managed/Engine/Sprites/Sprite.h"

namespace RovedEngine
{
struct SpriteRenderer;
namespace SpriteRendererCalls
{
using ri2var::InternalCall;
inline constexpr InternalCall<"RovedEngine.SpriteRenderer::GetSprite_INTERNAL()", Sprite*(SpriteRenderer*)>
    GetSprite_INTERNAL;
inline constexpr InternalCall<"RovedEngine.SpriteRenderer::SetSprite_INTERNAL(RovedEngine.Sprite)",
                              void(SpriteRenderer*, Sprite*)>
    SetSprite_INTERNAL;
inline constexpr InternalCall<"RovedEngine.SpriteRenderer::INTERNAL_set_color(RovedEngine.Color&)",
                              void(SpriteRenderer*, Color*)>
    INTERNAL_set_color;
} // namespace SpriteRendererCalls

struct SpriteRenderer : Renderer
{
    void Ctor() { Renderer::Ctor(); }

    Sprite* get_sprite() { return GetSprite_INTERNAL(); }
    void set_sprite(Sprite* value) { SetSprite_INTERNAL(value); }
    // The engine takes the colour by address, so it gets a pointer to this by-value parameter,
    // which lives until the call returns.
    void set_color(Color value) { SpriteRendererCalls::INTERNAL_set_color(this, &value); }

    Sprite* GetSprite_INTERNAL() { return SpriteRendererCalls::GetSprite_INTERNAL(this); }
    void SetSprite_INTERNAL(Sprite* sprite) { SpriteRendererCalls::SetSprite_INTERNAL(this, sprite); }

    static void Describe(ri2var::ClassBuilder<SpriteRenderer>& c);
};
} // namespace RovedEngine
