#include "Managed/Engine/Mono/UnhandledExceptionHandler.h"

#include "Managed/Engine/Core/Debug.h"

using namespace ri2var;

namespace RovedEngine
{
namespace
{
const char kUnhandledExceptionTitle[] = "Unhandled Exception: ";
const char kInnerExceptionTitle[] = "Inner Exception: ";
} // namespace

void UnhandledExceptionHandler::RegisterUECatcher()
{
    System::AppDomain::get_CurrentDomain()->add_UnhandledException(
        MakeDelegate<System::UnhandledExceptionEventHandler, &UnhandledExceptionHandler::OnUnhandledException>());
}

void UnhandledExceptionHandler::OnUnhandledException(System::Object*, System::UnhandledExceptionEventArgs* args)
{
    // A thrown object that is not an exception is not logged; the engine still hears of it.
    if (auto* exception = As<System::Exception>(args->get_ExceptionObject()))
        LogExceptionChain(StringNew(kUnhandledExceptionTitle), exception);
    NativeUnhandledExceptionHandler();
}

void UnhandledExceptionHandler::LogExceptionChain(System::String* title, System::Exception* exception)
{
    if (exception == nullptr)
        RaiseNullReference();
    for (System::Exception* e = exception; e != nullptr; e = e->get_InnerException())
    {
        Debug::LogError(reinterpret_cast<System::Object*>(
            System::String::Concat(title, CallVirtual<&System::Object::ToString>(reinterpret_cast<System::Object*>(e)))));
        title = StringNew(kInnerExceptionTitle);
    }
}

void UnhandledExceptionHandler::Describe(ClassBuilder<UnhandledExceptionHandler>& c)
{
    using Self = UnhandledExceptionHandler;
    c.Name("RovedEngine", "UnhandledExceptionHandler")
        .Abstract()
        .Sealed()
        .RI2VAR_METHOD(RegisterUECatcher)
        .RI2VAR_METHOD(OnUnhandledException, kMethodPrivate)
        .RI2VAR_METHOD(LogExceptionChain, kMethodPrivate)
        .RI2VAR_METHOD(NativeUnhandledExceptionHandler, kMethodPrivate);
}
} // namespace RovedEngine
