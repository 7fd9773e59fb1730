#pragma once

#include "Runtime/Core/Callbacks/IAnimationBinding.h"

#include <cstdint>

class Object;

// The plain properties of engine components that animation curves read and
// write through one binding: a fixed table of at most 16 entries, each the
// CRC-32 of the property's name, its getter, its setter and its type code. The
// owner fills it at set-up and registers it with the animation module, which asks
// it to claim float curves by the CRC-32 of their attribute and to read and write
// the values (the target's address word holds the property's index).
class GenericPropertyBinding final : public IAnimationBinding
{
public:
    static constexpr int32_t kMaxProperties = 16;
    using Getter = float (*)(Object& target);
    using Setter = void (*)(Object& target, float value);

    // Appends the property. The table never grows: a property beyond the 16th is
    // refused (logged) and false returned.
    bool RegisterProperty(const char* name, int32_t typeCode, Getter getter, Setter setter);

    int32_t GetCount() const { return m_Count; }
    uint32_t GetKey(int32_t index) const { return m_Keys[index]; }
    Getter GetGetter(int32_t index) const { return m_Getters[index]; }
    Setter GetSetter(int32_t index) const { return m_Setters[index]; }
    int32_t GetTypeCode(int32_t index) const { return m_TypeCodes[index]; }

    // ---- IAnimationBinding ----
    float GetFloatValue(const CurveTarget& target) const override;
    void SetFloatValue(const CurveTarget& target, float value) const override;
    void SetObjectReference(const CurveTarget&, int32_t) const override {}
    int32_t GetObjectReference(const CurveTarget&) const override { return 0; }
    // Claims float curves whose attribute is one of the properties.
    bool GenerateBinding(const char* attribute, bool isObjectReference, CurveBindingKey& key) const override;
    int32_t GetBindingType(Object& targetObject, const CurveBindingKey& key, CurveTarget& target) const override;

private:
    int32_t FindKey(uint32_t key) const;

    uint32_t m_Keys[kMaxProperties] = {};
    Getter m_Getters[kMaxProperties] = {};
    Setter m_Setters[kMaxProperties] = {};
    int32_t m_TypeCodes[kMaxProperties] = {};
    int32_t m_Count = 0;
};
