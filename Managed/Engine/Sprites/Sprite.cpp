/*
 * Registers the sprite class, the sliced-image helper and the sorting layer with the managed
 * runtime, each under its managed namespace and name. The bodies live in the header; these builder
 * chains decide what managed code can look up and with which visibility.
 */
#include "Managed/Engine/Sprites/Sprite.h"

using namespace ri2var;

namespace RovedEngine
{
void Sprite::Describe(ClassBuilder<Sprite>& c)
{
    using Self = Sprite;
    c.Name("RovedEngine", "Sprite")
        .Parent<Object>()
        .Sealed()
        .RI2VAR_METHOD(Create)
        .RI2VAR_METHOD(INTERNAL_CALL_Create, kMethodPrivate)
        .RI2VAR_METHOD(get_bounds)
        .RI2VAR_METHOD(get_rect)
        .RI2VAR_METHOD(get_pixelsPerUnit)
        .RI2VAR_METHOD(get_texture)
        .RI2VAR_METHOD(get_associatedAlphaSplitTexture)
        .RI2VAR_METHOD(get_textureRect)
        .RI2VAR_METHOD(get_border);
}

namespace Sprites
{
void DataUtility::Describe(ClassBuilder<DataUtility>& c)
{
    using Self = DataUtility;
    // The private Fetch template is left out, so managed code sees just the four typed getters.
    c.Name("RovedEngine.Sprites", "DataUtility")
        .Sealed()
        .RI2VAR_METHOD(GetInnerUV)
        .RI2VAR_METHOD(GetOuterUV)
        .RI2VAR_METHOD(GetPadding)
        .RI2VAR_METHOD(GetMinSize);
}
} // namespace Sprites

void SortingLayer::Describe(ClassBuilder<SortingLayer>& c)
{
    using Self = SortingLayer;
    c.Name("RovedEngine", "SortingLayer").RI2VAR_FIELD(m_Id, kFieldPrivate).RI2VAR_METHOD(GetLayerValueFromID);
}
} // namespace RovedEngine
