#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Textures/Texture.h"

void RegisterTextureKindClasses()
{
    RegisterRenderTextureClasses();
}
