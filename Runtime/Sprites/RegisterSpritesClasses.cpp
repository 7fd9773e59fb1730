#include "Runtime/Sprites/RegisterSpritesClasses.h"

#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/Sprites/SpriteRenderer.h"

void RegisterRuntimeSpritesClasses()
{
    RegisterClassCallback(SpriteRenderer::kClassID, &SpriteRenderer::RegisterClass, nullptr, nullptr, nullptr);
}
