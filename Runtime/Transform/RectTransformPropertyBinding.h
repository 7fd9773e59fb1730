#pragma once

#include "Runtime/Core/Callbacks/IAnimationBinding.h"

#include <cstdint>

// A rect transform's one animatable property of its own, "m_LocalPosition.z": the
// anchored position drives x and y, so only the depth is animated directly. Bound
// by the CRC-32 of the path; a written value goes into the local position without
// a change notification and the transform then recomputes its rectangle.
class RectTransformPropertyBinding final : public IAnimationBinding
{
public:
    static constexpr const char* kPropertyPath = "m_LocalPosition.z";
    // The animation module's slot for this binding.
    static constexpr int32_t kBindingIndex = 28;

    RectTransformPropertyBinding();

    float GetFloatValue(const CurveTarget& target) const override;
    void SetFloatValue(const CurveTarget& target, float value) const override;
    void SetObjectReference(const CurveTarget&, int32_t) const override {}
    int32_t GetObjectReference(const CurveTarget&) const override { return 0; }
    // True for the path as a float curve; the key's attribute is the path's hash.
    bool GenerateBinding(const char* attribute, bool isObjectReference, CurveBindingKey& key) const override;
    int32_t GetBindingType(Object& targetObject, const CurveBindingKey& key, CurveTarget& target) const override;

    uint32_t GetPathHash() const { return m_PathHash; }

private:
    uint32_t m_PathHash;
};

// Registers the binding for UI::RectTransform when an animation module exists
// (the class's initialiser), and frees it at the class's cleanup.
void InitializeRectTransformAnimationBinding();
void CleanupRectTransformAnimationBinding();
RectTransformPropertyBinding* GetRectTransformPropertyBinding();
