// Internal calls of RovedEngine.SpriteRenderer: the sprite it draws and its tint.

#include "Runtime/Sprites/SpriteRendererBindings.h"

#include "Managed/Engine/Sprites/SpriteRenderer.h"
#include "Runtime/Mono/ScriptingApi.h"
#include "Runtime/Mono/ScriptingInternalCalls.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/Sprites/SpriteRenderer.h"

namespace SpriteRendererBindings
{
SpriteRenderer& SelfRenderer(ScriptingObjectPtr self)
{
    // Raises NullReferenceException for a null or destroyed renderer.
    return *static_cast<SpriteRenderer*>(ScriptingWrapperGetNativeSelf(self));
}

ScriptingObjectPtr GetSprite(ScriptingObjectPtr self)
{
    Sprite* sprite = PPtr<Sprite>(SelfRenderer(self).GetSpriteInstanceID());
    return sprite != nullptr ? GetOrCreateScriptingWrapper(sprite) : nullptr;
}

void SetSprite(ScriptingObjectPtr self, ScriptingObjectPtr sprite)
{
    SelfRenderer(self).SetSprite(ScriptingGetInstanceIDOrZero(sprite));
}

// The colour is read when the renderer's nodes are prepared; nothing else changes.
void SetColor(ScriptingObjectPtr self, RovedEngine::Color* color)
{
    SelfRenderer(self).SetColor(ColorRGBAf{color->r, color->g, color->b, color->a});
}
} // namespace SpriteRendererBindings

void RegisterSpriteRendererInternalCalls()
{
    using namespace SpriteRendererBindings;
    namespace Calls = RovedEngine::SpriteRendererCalls;
    RegisterInternalCall(Calls::GetSprite_INTERNAL, &GetSprite);
    RegisterInternalCall(Calls::SetSprite_INTERNAL, &SetSprite);
    RegisterInternalCall(Calls::INTERNAL_set_color, &SetColor);
}
