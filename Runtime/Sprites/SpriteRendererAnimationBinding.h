#pragma once

// What an animation curve drives on a sprite renderer: its sprite, through the
// object-reference curve "m_Sprite" (frame-by-frame sprite animation). Registered
// with the animation module when the sprite renderer class starts.

#include "Runtime/Core/Callbacks/IAnimationBinding.h"

#include <cstdint>

class SpriteRendererAnimationBinding final : public IAnimationBinding
{
public:
    static constexpr const char* kSpritePath = "m_Sprite";
    // The animation module's slot for this binding.
    static constexpr int32_t kBindingIndex = 23;

    float GetFloatValue(const CurveTarget&) const override { return 0.0f; }
    void SetFloatValue(const CurveTarget&, float) const override {}
    void SetObjectReference(const CurveTarget& target, int32_t instanceID) const override;
    int32_t GetObjectReference(const CurveTarget& target) const override;
    // True for the path as an object-reference curve; the key's attribute is 0.
    bool GenerateBinding(const char* attribute, bool isObjectReference, CurveBindingKey& key) const override;
    // The sprite class's ID: the type of the references the curve holds.
    int32_t GetBindingType(Object& targetObject, const CurveBindingKey& key, CurveTarget& target) const override;
};

// Registers the binding for SpriteRenderer when an animation module exists.
void InitializeSpriteRendererAnimationBinding();
