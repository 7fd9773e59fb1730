#include "Managed/Engine/AsyncOperation.h"

using namespace ri2var;

namespace RovedEngine
{
void AsyncOperation::Describe(ClassBuilder<AsyncOperation>& c)
{
    c.Name("RovedEngine", "AsyncOperation")
        .Parent<YieldInstructionBase>()
        .Field<&AsyncOperation::m_Ptr>("m_Ptr", kFieldPrivate | kFieldNotSerialized)
        .Constructor<&AsyncOperation::Ctor>();
}
} // namespace RovedEngine
