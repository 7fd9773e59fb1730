/*
 * Keeps the handlers that run when an exception goes uncaught, and calls them with a record of
 * what was thrown. Handlers are added to and removed from a domain made on first use, whose
 * UnhandledException field holds them joined in a single delegate, or null when there are none.
 * ReportUnhandledException fetches that domain, returns at once on null, and otherwise builds the
 * arguments and invokes the delegate. The Describe functions register names, parents and members
 * with the runtime's ClassBuilder.
 */
#include "External/ManagedRuntime/AppDomain.h"

using namespace ri2var;

namespace System
{
void EventArgs::Describe(ClassBuilder<EventArgs>& c)
{
    c.Name("System", "EventArgs").Serializable();
}

void UnhandledExceptionEventArgs::Describe(ClassBuilder<UnhandledExceptionEventArgs>& c)
{
    using Self = UnhandledExceptionEventArgs;
    c.Name("System", "UnhandledExceptionEventArgs")
        .Parent<EventArgs>()
        .Serializable()
        .RI2VAR_FIELD(_exception, kFieldPrivate)
        .RI2VAR_FIELD(_isTerminating, kFieldPrivate)
        .Constructor<&Self::Ctor>()
        .RI2VAR_METHOD(get_ExceptionObject)
        .RI2VAR_METHOD(get_IsTerminating);
}

void UnhandledExceptionEventHandler::Describe(ClassBuilder<UnhandledExceptionEventHandler>& c)
{
    using Self = UnhandledExceptionEventHandler;
    c.Name("System", "UnhandledExceptionEventHandler").Parent<MulticastDelegate>().Sealed().RI2VAR_METHOD(Invoke);
}

AppDomain* AppDomain::get_CurrentDomain()
{
    // Made on first use under the metadata lock, so two threads agree on one domain.
    MetadataLock lock;
    if (s_CurrentDomain == nullptr)
        s_CurrentDomain = New<AppDomain>();
    return s_CurrentDomain;
}

void AppDomain::add_UnhandledException(UnhandledExceptionEventHandler* handler)
{
    // Combine returns the other side when one is null, so the first handler becomes the field's
    // value as it is.
    UnhandledException = reinterpret_cast<UnhandledExceptionEventHandler*>(Delegate::Combine(UnhandledException, handler));
}

void AppDomain::remove_UnhandledException(UnhandledExceptionEventHandler* handler)
{
    // Taking out the last remaining handler leaves null, the value ReportUnhandledException tests
    // for.
    UnhandledException = reinterpret_cast<UnhandledExceptionEventHandler*>(Delegate::Remove(UnhandledException, handler));
}

void AppDomain::Describe(ClassBuilder<AppDomain>& c)
{
    using Self = AppDomain;
    c.Name("System", "AppDomain")
        .Sealed()
        .RI2VAR_FIELD(UnhandledException, kFieldPrivate)
        .RI2VAR_STATIC_FIELD(s_CurrentDomain, kFieldPrivate)
        .RI2VAR_METHOD(get_CurrentDomain)
        .RI2VAR_METHOD(add_UnhandledException)
        .RI2VAR_METHOD(remove_UnhandledException);
}
} // namespace System

namespace ri2var
{
void ReportUnhandledException(System::Object* exception)
{
    System::AppDomain* domain = System::AppDomain::get_CurrentDomain();
    if (domain->UnhandledException == nullptr)
        return;
    // Built only once a handler is known to exist; true becomes _isTerminating.
    auto* args = New<System::UnhandledExceptionEventArgs>(exception, true);
    domain->UnhandledException->Invoke(reinterpret_cast<System::Object*>(domain), args);
}
} // namespace ri2var
