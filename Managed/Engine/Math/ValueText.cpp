#include "Managed/Engine/Math/ValueText.h"

using namespace ri2var;

namespace RovedEngine
{
System::String* FormatValueText(const char* format, std::initializer_list<System::Object*> components)
{
    Array<System::Object*>* arguments = NewArray<System::Object*>(components.size());
    intptr_t index = 0;
    for (System::Object* component : components)
        (*arguments)[index++] = component;
    return System::String::Format(StringNew(format), arguments);
}
} // namespace RovedEngine
