#include "Managed/Engine/Debug.h"

#include "External/ManagedRuntime/Declare.h"
#include "External/ManagedRuntime/InternalCall.h"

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
    ICALL("RovedEngine.Debug::Log(System.Object)", void(System::Object*))(MessageText(message));
}

void Debug::LogWarning(System::Object* message)
{
    ICALL("RovedEngine.Debug::LogWarning(System.Object)", void(System::Object*))(MessageText(message));
}

void Debug::LogError(System::Object* message)
{
    ICALL("RovedEngine.Debug::LogError(System.Object)", void(System::Object*))(MessageText(message));
}

void Debug::Describe(ClassBuilder<Debug>& c)
{
    c.Name("RovedEngine", "Debug")
        .Method<&Debug::Log>("Log")
        .Method<&Debug::LogWarning>("LogWarning")
        .Method<&Debug::LogError>("LogError");
}
} // namespace RovedEngine
