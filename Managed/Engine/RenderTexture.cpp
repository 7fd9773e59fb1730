/*
 * Describes RenderTexture to the managed runtime as a Texture with no members of its own.
 */
#include "Managed/Engine/RenderTexture.h"

using namespace ri2var;

namespace RovedEngine
{
void RenderTexture::Describe(ClassBuilder<RenderTexture>& c)
{
    c.Name("RovedEngine", "RenderTexture").Parent<Texture>();
}
} // namespace RovedEngine
