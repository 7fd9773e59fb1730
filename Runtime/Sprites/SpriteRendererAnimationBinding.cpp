/*
 * Lets an animation curve swap the sprite of a sprite renderer. GenerateBinding accepts the one
 * supported path, GetBindingType names the type of the references, and playback then goes through
 * the object-reference getter and setter.
 */
#include "Runtime/Sprites/SpriteRendererAnimationBinding.h"

#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/Core/Callbacks/EngineModules.h"
#include "Runtime/Sprites/SpriteRenderer.h"

#include <cstring>

namespace
{
SpriteRenderer* SpriteRendererOf(const CurveTarget& target)
{
    // Null for a target of another class, in which case the setter does nothing and the getter
    // answers 0.
    return dynamic_cast<SpriteRenderer*>(target.targetObject);
}
} // namespace

void SpriteRendererAnimationBinding::SetObjectReference(const CurveTarget& target, int32_t instanceID) const
{
    if (SpriteRenderer* renderer = SpriteRendererOf(target))
        renderer->SetSprite(instanceID);
}

int32_t SpriteRendererAnimationBinding::GetObjectReference(const CurveTarget& target) const
{
    const SpriteRenderer* renderer = SpriteRendererOf(target);
    return renderer != nullptr ? renderer->GetSpriteInstanceID() : 0;
}

bool SpriteRendererAnimationBinding::GenerateBinding(const char* attribute, bool isObjectReference,
                                                     CurveBindingKey& key) const
{
    if (attribute == nullptr || !isObjectReference || std::strcmp(attribute, kSpritePath) != 0)
        return false;
    key.attributeID = 0;
    return true;
}

int32_t SpriteRendererAnimationBinding::GetBindingType(Object&, const CurveBindingKey& key, CurveTarget& target) const
{
    if (key.isObjectReference == 0)
        return kAnimationBindingUnbound;
    // There is no address to write to: a new sprite has to go through SetSprite, which refreshes
    // bounds, materials and the cache.
    target.targetAddress = nullptr;
    return ClassID::Sprite;
}

void InitializeSpriteRendererAnimationBinding()
{
    // Static because the animation module is given its address.
    static SpriteRendererAnimationBinding binding;
    if (IAnimation* animation = GetIAnimation())
        animation->RegisterAnimationBinding(ClassID::SpriteRenderer, SpriteRendererAnimationBinding::kBindingIndex,
                                            &binding);
}
