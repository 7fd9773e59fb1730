#pragma once

#include "Runtime/BaseClasses/EditorExtension.h"
#include "Runtime/BaseClasses/RefCountedString.h"

// The base of assets that carry a name (serialized as "m_Name").
class NamedObject : public EditorExtension
{
    ROVED_DECLARE_OBJECT_CLASS(NamedObject, EditorExtension, ClassID::NamedObject)
    ROVED_DECLARE_TRANSFER()
public:
    NamedObject(MemoryLabel label, ObjectCreationMode mode);
    ~NamedObject() override;

    const char* GetName() const override { return m_Name.c_str(); }
    // Stores the name with the object's own memory label; the current name again
    // changes nothing.
    void SetName(const char* name) override;

protected:
    RefCountedString m_Name;
};
