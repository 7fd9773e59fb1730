#include "Runtime/BaseClasses/NamedObject.h"

#include "Runtime/Serialize/TransferFunctions.h"

#include <cstring>

ROVED_IMPLEMENT_OBJECT_CLASS(NamedObject, "NamedObject", true)

template <class TransferFunction> void NamedObject::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    if constexpr (TransferFunction::kIsRemapping)
        return; // a name holds no references
    // The name goes through a temporary string: stored names are assigned with
    // the string label, whatever the object's own label.
    TempEngineString name(m_Name.c_str());
    transfer.Transfer(name, CommonString("m_Name"), kFieldHiddenFlag);
    if constexpr (TransferFunction::kIsReading)
        m_Name.AssignText(name.c_str(), kMemString);
}

ROVED_IMPLEMENT_TRANSFER(NamedObject)

NamedObject::NamedObject(MemoryLabel label, ObjectCreationMode mode) : EditorExtension(label, mode) {}

NamedObject::~NamedObject() = default;

void NamedObject::SetName(const char* name)
{
    if (std::strcmp(name, m_Name.c_str()) == 0)
        return;
    m_Name.AssignText(name, GetMemoryLabel());
}
