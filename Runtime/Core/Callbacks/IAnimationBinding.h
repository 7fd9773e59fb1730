#pragma once

#include <cstdint>

// What a component module needs to make its own properties animatable: the key of
// an animated value, the target it resolves to, and the interface of a property
// binding that the animation module asks to claim and to read or write a value.
class Object;

// Value-type codes a resolution reports beside class IDs of referenced objects.
inline constexpr int32_t kAnimationBindingUnbound = -1;
inline constexpr int32_t kAnimationBindingBool = 100001;
inline constexpr int32_t kAnimationBindingFloat = 100002;

// Registry indices of the renderer's bindings: its material references, and its
// materials' shader properties (written into the renderer's own property sheet,
// which an Animator driving them releases when it stops).
inline constexpr int32_t kRendererMaterialBindingIndex = 21;
inline constexpr int32_t kRendererMaterialPropertyBindingIndex = 22;

// An animated value as 32-bit identifiers (CRC-32 of the path, of the attribute).
struct CurveBindingKey
{
    uint32_t pathID = 0;
    uint32_t attributeID = 0; // a claiming binding may put its own number here
    int32_t scriptInstanceID = 0;
    uint16_t classID = 0;
    uint8_t customBindingIndex = 0;
    uint8_t isObjectReference = 0;
};

// Where a resolved value lives.
struct CurveTarget
{
    void* targetAddress = nullptr; // into the object, or the binding's own word
    int32_t kind = 0;              // 0 unbound
    class IAnimationBinding* customBinding = nullptr;
    Object* targetObject = nullptr;
};

class IAnimationBinding
{
public:
    virtual float GetFloatValue(const CurveTarget& target) const = 0;
    virtual void SetFloatValue(const CurveTarget& target, float value) const = 0;
    virtual void SetObjectReference(const CurveTarget& target, int32_t instanceID) const = 0;
    virtual int32_t GetObjectReference(const CurveTarget& target) const = 0;
    // Claims the attribute; may replace the key's attribute ID with its own number.
    virtual bool GenerateBinding(const char* attribute, bool isObjectReference, CurveBindingKey& key) const = 0;
    // Fills the target (its address word is the binding's) and reports the value type, or -1.
    virtual int32_t GetBindingType(Object& targetObject, const CurveBindingKey& key, CurveTarget& target) const = 0;
    virtual void GetAnimatableProperties() const {}
    virtual void GetSerializedProperties() const {}

protected:
    ~IAnimationBinding() = default;
};
