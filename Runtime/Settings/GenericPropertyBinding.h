#pragma once

#include <cstdint>

class Object;

// The plain properties of engine components that animation curves read and
// write through one binding: a fixed table of at most 16 entries, each the
// CRC-32 of the property's name, its getter, its setter and its type code. The
// animation side registers its properties at set-up and looks them up by key.
class GenericPropertyBinding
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

private:
    uint32_t m_Keys[kMaxProperties] = {};
    Getter m_Getters[kMaxProperties] = {};
    Setter m_Setters[kMaxProperties] = {};
    int32_t m_TypeCodes[kMaxProperties] = {};
    int32_t m_Count = 0;
};
