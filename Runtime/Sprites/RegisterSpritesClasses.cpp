#include "Runtime/Sprites/RegisterSpritesClasses.h"

#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/Mono/ScriptingRuntime.h"
#include "Runtime/Sprites/SpriteRenderer.h"
#include "Runtime/Sprites/SpriteRendererBindings.h"

namespace SpritesClasses
{
// Joins the scripting layer's lists when the program starts (this file is always
// linked: the class list calls it).
[[maybe_unused]] const bool gInternalCallsAdded = (AddModuleInternalCalls(&RegisterSpriteRendererInternalCalls), true);
} // namespace SpritesClasses

void RegisterRuntimeSpritesClasses()
{
    RegisterClassCallback(SpriteRenderer::kClassID, &SpriteRenderer::RegisterClass, &SpriteRenderer::InitializeClass,
                          nullptr, nullptr);
}
