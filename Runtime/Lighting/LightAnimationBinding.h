#pragma once

#include "Runtime/Core/Callbacks/IAnimationBinding.h"

#include <cstdint>

// The light's animatable float properties for the animation module: thirteen
// property paths, each bound by the CRC-32 of its path and written back through the
// light's own setters, so that clamping, copy on write and the recomputed render
// values are those of any other change.
class LightPropertyBinding final : public IAnimationBinding
{
public:
    static constexpr int32_t kPropertyCount = 13;
    static const char* const kPropertyPaths[kPropertyCount];

    LightPropertyBinding();

    float GetFloatValue(const CurveTarget& target) const override;
    void SetFloatValue(const CurveTarget& target, float value) const override;
    void SetObjectReference(const CurveTarget&, int32_t) const override {}
    int32_t GetObjectReference(const CurveTarget&) const override { return 0; }
    // Stores the path's hash in the key; true for the thirteen paths.
    bool GenerateBinding(const char* attribute, bool isObjectReference, CurveBindingKey& key) const override;
    // The target's address word receives the hash.
    int32_t GetBindingType(Object& targetObject, const CurveBindingKey& key, CurveTarget& target) const override;
    void GetAnimatableProperties() const override {}

private:
    int32_t FindProperty(uint32_t hash) const;

    uint32_t m_Hashes[kPropertyCount];
};

// The binding Light::InitializeAnimationBinding registered (null: none).
LightPropertyBinding* GetLightPropertyBinding();
