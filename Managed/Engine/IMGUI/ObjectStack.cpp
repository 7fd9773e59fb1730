/*
 * Registers ObjectStack with the runtime as a Stack subclass, with its constructor as the one
 * listed member.
 */
#include "Managed/Engine/IMGUI/ObjectStack.h"

using namespace ri2var;

namespace RovedEngine
{
void ObjectStack::Describe(ClassBuilder<ObjectStack>& c)
{
    using Self = ObjectStack;
    c.Name("RovedEngine", "ObjectStack").Parent<System::Collections::Stack>().Constructor<&Self::Ctor>();
}
} // namespace RovedEngine
