#include "Managed/Engine/Debug.h"

#include "External/ManagedRuntime/Declare.h"

using namespace ri2var;

namespace RovedEngine
{
namespace
{
// The engine receives the text: the message's own ToString runs here, in managed code.
System::Object* MessageText(System::Object* message)
{
    if (message == nullptr)
        return StringNew("Null");
    return CallVirtual<&System::Object::ToString>(message);
}
} // namespace

void Debug::Log(System::Object* message)
{
    DebugCalls::Log(MessageText(message));
}

void Debug::LogWarning(System::Object* message)
{
    DebugCalls::LogWarning(MessageText(message));
}

void Debug::LogError(System::Object* message)
{
    DebugCalls::LogError(MessageText(message));
}

void Debug::Describe(ClassBuilder<Debug>& c)
{
    using Self = Debug;
    c.Name("RovedEngine", "Debug").RI2VAR_METHOD(Log).RI2VAR_METHOD(LogWarning).RI2VAR_METHOD(LogError);
}
} // namespace RovedEngine
