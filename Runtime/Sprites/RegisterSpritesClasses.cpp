#include "Runtime/Sprites/RegisterSpritesClasses.h"

#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/Sprites/SpriteRenderer.h"

void RegisterRuntimeSpritesClasses()
{
    RegisterClassCallback(SpriteRenderer::kClassID, &SpriteRenderer::RegisterClass, &SpriteRenderer::InitializeClass,
                          nullptr, nullptr);
}
