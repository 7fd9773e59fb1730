// Internal calls of RovedEngine.Sprite, RovedEngine.Sprites.DataUtility and
// RovedEngine.SortingLayer: sprites made from script, their geometry, and the
// rectangles sliced UI images are drawn from.

#include "Managed/Engine/Sprites/Sprite.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/BaseClasses/TagManager.h"
#include "Runtime/Meshes/RegisterMeshesClasses.h"
#include "Runtime/Meshes/Sprite.h"
#include "Runtime/Mono/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingInternalCalls.h"
#include "Runtime/Mono/ScriptingRuntime.h"
#include "Runtime/Mono/ScriptingValueLayouts.h"
#include "Runtime/Mono/ScriptingWrappers.h"

namespace
{
// The tight outline's automatic level of detail.
constexpr float kAutomaticSpriteDetail = -1.0f;

// The cast checks no class, so callers must pass a wrapper whose native object is a Sprite. Since
// a bad wrapper raises, the getters below use the reference without testing it.
Sprite& SpriteOf(ScriptingObjectPtr self)
{
    // Raises NullReferenceException for a null or destroyed sprite.
    return *static_cast<Sprite*>(ScriptingWrapperGetNativeSelf(self));
}

// Script receives null, not an exception, when the reference resolves to no texture.
ScriptingObjectPtr WrapperOfTexture(const PPtr<Texture2D>& texture)
{
    Texture2D* resolved = texture;
    return resolved != nullptr ? GetOrCreateScriptingWrapper(resolved) : nullptr;
}

// Answers null when the object is no texture, but raises when the rectangle runs past the
// texture's width or height. Both tests come before CreateByClassID, so a refused request leaves
// no half-made sprite behind.
ScriptingObjectPtr Sprite_INTERNAL_CALL_Create(ScriptingObjectPtr textureObject, const Rectf* rect,
                                               const Vector2f* pivot, float pixelsPerUnit, uint32_t extrude,
                                               int32_t meshType, const Vector4f* border)
{
    Object* native = DereferenceOrLoad(ScriptingGetInstanceIDOrZero(textureObject));
    // An instance ID says nothing of the class, so it is tested here, before the static cast
    // below.
    if (native == nullptr || !native->IsDerivedFrom(ClassID::Texture2D))
        return nullptr;
    auto* texture = static_cast<Texture2D*>(native);
    const int32_t width = texture->GetDataWidth(), height = texture->GetDataHeight();
    // A rectangle may end exactly on the edge: on a 64 wide texture, x 54 with width 10 gives 64
    // and passes, while x 60 gives 70 and raises.
    if (rect->x + rect->width > float(width) || rect->y + rect->height > float(height))
        RaiseArgumentException("Could not create sprite (%f, %f, %f, %f) from a %dx%d texture.", rect->x, rect->y,
                               rect->width, rect->height, width, height);

    auto* sprite = static_cast<Sprite*>(Object::CreateByClassID(ClassID::Sprite, 0, kMemBaseObject, kCreateObjectDefault));
    sprite->ResetToDefaults();
    sprite->AwakeAfterLoad(kAwakeFromCode);
    sprite->Initialize(texture, *rect, *pivot, extrude, meshType, *border, pixelsPerUnit, kAutomaticSpriteDetail);
    // Awake runs a second time because Initialize has just set the texture, rectangle and pivot,
    // which the first run could not see.
    sprite->AwakeAfterLoad(kAwakeFromCode);
    return GetOrCreateScriptingWrapper(sprite);
}

void Sprite_INTERNAL_get_bounds(ScriptingObjectPtr self, AABB* value)
{
    *value = SpriteOf(self).GetBounds();
}

void Sprite_INTERNAL_get_rect(ScriptingObjectPtr self, Rectf* value)
{
    *value = SpriteOf(self).GetRect();
}

float Sprite_get_pixelsPerUnit(ScriptingObjectPtr self)
{
    return SpriteOf(self).GetPixelsToUnits();
}

ScriptingObjectPtr Sprite_get_texture(ScriptingObjectPtr self)
{
    return WrapperOfTexture(SpriteOf(self).GetRenderData().texture);
}

ScriptingObjectPtr Sprite_get_associatedAlphaSplitTexture(ScriptingObjectPtr self)
{
    return WrapperOfTexture(SpriteOf(self).GetRenderData().alphaTexture);
}

void Sprite_INTERNAL_get_textureRect(ScriptingObjectPtr self, Rectf* value)
{
    const SpriteRenderData& rd = SpriteOf(self).GetRenderData();
    // The raise has to leave the function here, so that textureRect is not handed out for a
    // tight-packed sprite.
    if (rd.IsPackedTight())
        RaiseRovedException("Sprite is not rectangle-packed. TextureRect is invalid.");
    *value = rd.textureRect;
}

void Sprite_INTERNAL_get_border(ScriptingObjectPtr self, Vector4f* value)
{
    *value = SpriteOf(self).GetBorder();
}

// A null argument is reported by parameter name, while a wrapper whose native sprite is gone
// passes this test and raises NullReferenceException in SpriteOf. The DataUtility calls take the
// sprite as an argument, hence an error different from that of a null self.
Sprite& RequiredSprite(ScriptingObjectPtr sprite)
{
    if (sprite == nullptr)
        RaiseArgumentNullException("sprite");
    return SpriteOf(sprite);
}

void DataUtility_GetInnerUV(ScriptingObjectPtr sprite, Vector4f* value)
{
    *value = RequiredSprite(sprite).GetInnerUVs();
}

void DataUtility_GetOuterUV(ScriptingObjectPtr sprite, Vector4f* value)
{
    *value = RequiredSprite(sprite).GetOuterUVs();
}

void DataUtility_GetPadding(ScriptingObjectPtr sprite, Vector4f* value)
{
    *value = RequiredSprite(sprite).GetPadding();
}

void DataUtility_GetMinSize(ScriptingObjectPtr sprite, Vector2f* value)
{
    *value = RequiredSprite(sprite).GetMinSize();
}

int32_t SortingLayer_GetLayerValueFromID(int32_t id)
{
    const TagManager* tags = GetTagManager();
    // ID 0 gives value 0 without asking the tag manager, as does any ID while there is no manager.
    // The cast keeps the bits of a negative ID: -1 is looked up as 4294967295.
    return id != 0 && tags != nullptr ? tags->GetLayerValueFromID(uint32_t(id)) : 0;
}
} // namespace

// The functions above have internal linkage, so script reaches them through the pointers
// registered here. INTERNAL_get_ entries write a struct through a pointer, while plain get_
// entries return their value directly.
void RegisterSpriteInternalCalls()
{
    using namespace RovedEngine;
    RegisterInternalCall(SpriteCalls::INTERNAL_CALL_Create, &Sprite_INTERNAL_CALL_Create);
    RegisterInternalCall(SpriteCalls::INTERNAL_get_bounds, &Sprite_INTERNAL_get_bounds);
    RegisterInternalCall(SpriteCalls::INTERNAL_get_rect, &Sprite_INTERNAL_get_rect);
    RegisterInternalCall(SpriteCalls::get_pixelsPerUnit, &Sprite_get_pixelsPerUnit);
    RegisterInternalCall(SpriteCalls::get_texture, &Sprite_get_texture);
    RegisterInternalCall(SpriteCalls::get_associatedAlphaSplitTexture, &Sprite_get_associatedAlphaSplitTexture);
    RegisterInternalCall(SpriteCalls::INTERNAL_get_textureRect, &Sprite_INTERNAL_get_textureRect);
    RegisterInternalCall(SpriteCalls::INTERNAL_get_border, &Sprite_INTERNAL_get_border);
    RegisterInternalCall(Sprites::DataUtilityCalls::INTERNAL_CALL_GetInnerUV, &DataUtility_GetInnerUV);
    RegisterInternalCall(Sprites::DataUtilityCalls::INTERNAL_CALL_GetOuterUV, &DataUtility_GetOuterUV);
    RegisterInternalCall(Sprites::DataUtilityCalls::INTERNAL_CALL_GetPadding, &DataUtility_GetPadding);
    RegisterInternalCall(Sprites::DataUtilityCalls::Internal_GetMinSize, &DataUtility_GetMinSize);
    RegisterInternalCall(SortingLayerCalls::GetLayerValueFromID, &SortingLayer_GetLayerValueFromID);
}
