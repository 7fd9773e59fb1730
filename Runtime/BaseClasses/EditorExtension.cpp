/*
 * Registers EditorExtension with the class system and passes its constructor arguments to Object.
 */
#include "Runtime/BaseClasses/EditorExtension.h"

ROVED_IMPLEMENT_OBJECT_CLASS(EditorExtension, "EditorExtension", false)

EditorExtension::EditorExtension(MemoryLabel label, ObjectCreationMode mode) : Object(label, mode) {}

EditorExtension::~EditorExtension() = default;
