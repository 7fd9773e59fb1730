/*
 * Matches animation curves to plain component properties by the CRC-32 of the attribute name.
 * RegisterProperty fills parallel arrays, GenerateBinding puts the hash in a key, and
 * GetBindingType turns that key into a table index that the float accessors use to call the getter
 * or setter. Registration therefore comes first, and entries keep their index because none is
 * removed.
 */
#include "Runtime/Settings/GenericPropertyBinding.h"

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Utilities/Hash/CRC32.h"

#include <cstring>

bool GenericPropertyBinding::RegisterProperty(const char* name, int32_t typeCode, Getter getter, Setter setter)
{
    ROVED_CHECK(m_Count != kMaxProperties, false,
                "Can't register the animated property '%s': a binding holds at most %d properties.", name,
                kMaxProperties);
    m_Keys[m_Count] = CRCDone(CRCFeed(CRCBegin(), name, std::strlen(name)));
    m_Getters[m_Count] = getter;
    m_Setters[m_Count] = setter;
    m_TypeCodes[m_Count] = typeCode;
    ++m_Count;
    return true;
}

int32_t GenericPropertyBinding::FindKey(uint32_t key) const
{
    // A linear scan over the filled entries only; if two entries share a key, the one registered
    // first wins.
    for (int32_t i = 0; i < m_Count; ++i)
    {
        if (m_Keys[i] == key)
            return i;
    }
    return -1;
}

namespace
{
int32_t PropertyIndexOf(const CurveTarget& target)
{
    // The address word is a number, not a pointer to follow: index 3 is stored as address 3 and
    // read back here.
    return int32_t(reinterpret_cast<intptr_t>(target.targetAddress));
}
} // namespace

float GenericPropertyBinding::GetFloatValue(const CurveTarget& target) const
{
    // No range check is made, so the target must have been filled by a GetBindingType call that
    // found the property.
    return m_Getters[PropertyIndexOf(target)](*target.targetObject);
}

void GenericPropertyBinding::SetFloatValue(const CurveTarget& target, float value) const
{
    m_Setters[PropertyIndexOf(target)](*target.targetObject, value);
}

bool GenericPropertyBinding::GenerateBinding(const char* attribute, bool isObjectReference, CurveBindingKey& key) const
{
    if (isObjectReference)
        return false;
    const uint32_t id = CRCDone(CRCFeed(CRCBegin(), attribute, std::strlen(attribute)));
    if (FindKey(id) < 0)
        return false;
    key.attributeID = id;
    return true;
}

int32_t GenericPropertyBinding::GetBindingType(Object& /*targetObject*/, const CurveBindingKey& key,
                                               CurveTarget& target) const
{
    const int32_t index = FindKey(key.attributeID);
    // An unbound result leaves the target's address as it was.
    if (index < 0 || key.isObjectReference != 0)
        return kAnimationBindingUnbound;
    target.targetAddress = reinterpret_cast<void*>(intptr_t(index));
    return m_TypeCodes[index];
}
