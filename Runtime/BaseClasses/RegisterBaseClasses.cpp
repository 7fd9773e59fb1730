#include "Runtime/BaseClasses/RegisterBaseClasses.h"

#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/EditorExtension.h"

void RegisterRuntimeBaseClasses()
{
    RegisterClassCallback(EditorExtension::kClassID, &EditorExtension::RegisterClass, nullptr, nullptr, nullptr);
}
