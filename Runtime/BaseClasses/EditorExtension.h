#pragma once

#include "Runtime/BaseClasses/BaseObject.h"

// The common base of game objects, components and named objects. Adds nothing to
// Object but its place in the class tree.
class EditorExtension : public Object
{
    ROVED_DECLARE_OBJECT_CLASS(EditorExtension, Object, ClassID::EditorExtension)
public:
    EditorExtension(MemoryLabel label, ObjectCreationMode mode);
    ~EditorExtension() override;
};
