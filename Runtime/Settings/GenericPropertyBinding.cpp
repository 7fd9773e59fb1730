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
