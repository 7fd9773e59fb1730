#pragma once

#include "Runtime/Core/Callbacks/IAnimationBinding.h"

#include <cstdint>

// ---- Renderer values animation curves drive ----------------------------------------------------
// The material references of a renderer ("m_Materials.Array.data[N]", object-reference
// curves) and its materials' shader properties seen through it ("material.NAME" or
// "material.NAME.c" for one component), the latter written into the renderer's own
// property sheet so that the shared materials stay as they are.

inline constexpr int32_t kAnimationBindingMaterial = 21;

class RendererAnimationBinding final : public IAnimationBinding
{
public:
    float GetFloatValue(const CurveTarget&) const override { return 0.0f; }
    void SetFloatValue(const CurveTarget&, float) const override {}
    void SetObjectReference(const CurveTarget& target, int32_t instanceID) const override;
    int32_t GetObjectReference(const CurveTarget& target) const override;
    // Object-reference curves of "m_Materials.Array.data[N]" with N at least 0.
    bool GenerateBinding(const char* attribute, bool isObjectReference, CurveBindingKey& key) const override;
    int32_t GetBindingType(Object& targetObject, const CurveBindingKey& key, CurveTarget& target) const override;
};

// Attribute bits of a material property curve: bits 0-27 the property (its name's
// 28-bit hash until bound, then its ID), 28-29 the component, 30 a colour letter,
// 31 a whole float.
enum RendererMaterialAttributeBits : uint32_t
{
    kMaterialAttributePropertyMask = 0x0FFFFFFFu,
    kMaterialAttributeComponentShift = 28,
    kMaterialAttributeColor = 1u << 30,
    kMaterialAttributeFloat = 1u << 31,
};

class RendererMaterialAnimationBinding final : public IAnimationBinding
{
public:
    float GetFloatValue(const CurveTarget& target) const override;
    void SetFloatValue(const CurveTarget& target, float value) const override;
    void SetObjectReference(const CurveTarget&, int32_t) const override {}
    int32_t GetObjectReference(const CurveTarget&) const override { return 0; }
    bool GenerateBinding(const char* attribute, bool isObjectReference, CurveBindingKey& key) const override;
    int32_t GetBindingType(Object& targetObject, const CurveBindingKey& key, CurveTarget& target) const override;
};

// Registers both with the animation module (the renderer class does it when it
// initialises, through the installer this sets).
void InstallRendererAnimationBindings();
