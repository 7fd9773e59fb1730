#include "Runtime/BaseClasses/NamedObject.h"

#include <cstring>

ROVED_IMPLEMENT_OBJECT_CLASS(NamedObject, "NamedObject", true)

NamedObject::NamedObject(MemoryLabel label, ObjectCreationMode mode) : EditorExtension(label, mode) {}

NamedObject::~NamedObject() = default;

void NamedObject::SetName(const char* name)
{
    if (std::strcmp(name, m_Name.c_str()) == 0)
        return;
    m_Name.AssignText(name, GetMemoryLabel());
}
