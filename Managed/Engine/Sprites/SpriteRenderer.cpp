/*
 * Registers the sprite renderer with the managed runtime. The public sprite accessors and the
 * private internal calls they forward to are both described, so managed code can find either pair
 * by name.
 */
#include "Managed/Engine/Sprites/SpriteRenderer.h"

#include "External/ManagedRuntime/Declare.h"

using namespace ri2var;

namespace RovedEngine
{
void SpriteRenderer::Describe(ClassBuilder<SpriteRenderer>& c)
{
    using Self = SpriteRenderer;
    c.Name("RovedEngine", "SpriteRenderer")
        .Parent<Renderer>()
        .Sealed()
        .Constructor<&Self::Ctor>()
        .RI2VAR_METHOD(get_sprite)
        .RI2VAR_METHOD(set_sprite)
        .RI2VAR_METHOD(set_color)
        .RI2VAR_METHOD(GetSprite_INTERNAL, kMethodPrivate)
        .RI2VAR_METHOD(SetSprite_INTERNAL, kMethodPrivate);
}
} // namespace RovedEngine
