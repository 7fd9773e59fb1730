// Internal calls of RovedEngine.Gradient: the managed gradient owns one native
// gradient record, whose address is its only field.

#include "Managed/Engine/Utilities/Gradient.h"
#include "Runtime/Core/Allocator/Memory.h"
#include "Runtime/CoreBindings/CoreBindings.h"
#include "Runtime/Mono/ScriptingHandleRecords.h"
#include "Runtime/Mono/ScriptingInternalCalls.h"
#include "Runtime/Utilities/Math/Gradient.h"

namespace
{
void Gradient_Init(ScriptingObjectPtr self)
{
    ScriptingWrapperSetNativePtr(self, NewWithLabel<::Gradient>(kMemScriptingNativeRuntime));
}

void Gradient_Cleanup(ScriptingObjectPtr self)
{
    DeleteWithLabel(TakeHandleRecord<::Gradient>(self), kMemScriptingNativeRuntime);
}
} // namespace

void RegisterGradientInternalCalls()
{
    namespace Calls = RovedEngine::GradientCalls;
    RegisterInternalCall(Calls::Init, &Gradient_Init);
    RegisterInternalCall(Calls::Cleanup, &Gradient_Cleanup);
}
