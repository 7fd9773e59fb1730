#pragma once

// RovedEngine.RenderTexture: a texture the engine renders into; image effects
// receive their source and destination as render textures.

#include "Managed/Engine/Texture.h"

namespace RovedEngine
{
struct RenderTexture : Texture
{
    static void Describe(ri2var::ClassBuilder<RenderTexture>& c);
};
} // namespace RovedEngine
