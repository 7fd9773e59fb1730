/*
 * Carries managed exceptions through C++ throw and catch, and turns whatever is caught back into a
 * managed exception. The thrown wrapper owns a GC handle, which keeps its exception alive while
 * the C++ runtime holds the wrapper. Raising by name builds the object first and passes it to
 * Raise, which fills in a missing stack trace. Running out of memory takes a separate path, around
 * an exception that PreallocateExceptions makes beforehand.
 */
#include "External/ManagedRuntime/ClassLibrary.h"
#include "External/ManagedRuntime/RuntimeInternal.h"

#include <exception>
#include <new>

namespace ri2var
{
namespace
{
uint32_t gOutOfMemoryHandle;
}

Ri2VarExceptionWrapper::Ri2VarExceptionWrapper(System::Exception* exception)
    : m_Handle(GCHandleNew(reinterpret_cast<System::Object*>(exception), false))
{
}

// Each copy takes a handle of its own, because every destructor frees one; a shared number would
// be freed twice.
Ri2VarExceptionWrapper::Ri2VarExceptionWrapper(const Ri2VarExceptionWrapper& other)
    : m_Handle(GCHandleNew(reinterpret_cast<System::Object*>(other.GetException()), false))
{
}

Ri2VarExceptionWrapper::~Ri2VarExceptionWrapper()
{
    GCHandleFree(m_Handle);
}

System::Exception* Ri2VarExceptionWrapper::GetException() const
{
    return reinterpret_cast<System::Exception*>(GCHandleGetTarget(m_Handle));
}

[[noreturn]] void Raise(System::Exception* exception)
{
    if (exception == nullptr)
        exception = ExceptionNew(ClassOf<System::NullReferenceException>(), nullptr);
    // A rethrown exception keeps the frames of its first raise.
    if (exception->_stackTraceString == nullptr)
        exception->_stackTraceString = StringNew(FormatFrames(0).c_str());
    throw Ri2VarExceptionWrapper(exception);
}

System::Exception* ExceptionNew(Class* exceptionClass, const char* message)
{
    auto* exception = reinterpret_cast<System::Exception*>(ObjectNew(exceptionClass));
    // The parameterless constructor sets what the class sets (its HResult, say).
    for (const Class* c = exceptionClass; c != nullptr; c = c->parent)
    {
        // The walk goes from the class towards its bases and runs only the first parameterless
        // instance constructor found, so a class without one gets the nearest base's.
        const Method* constructor = nullptr;
        for (const Method* method : c->methods)
        {
            if (method->name == ".ctor" && method->parameters.empty() && !method->IsStatic())
                constructor = method;
        }
        if (constructor != nullptr)
        {
            System::Object* ignored = nullptr;
            RuntimeInvoke(constructor, exception, nullptr, &ignored);
            break;
        }
    }
    // Set after the constructor so that the given text replaces any message stored there; null
    // leaves the field as it is.
    if (message != nullptr)
        exception->_message = StringNew(message);
    return exception;
}

System::Exception* ExceptionFromName(const Image* image, const char* nameSpace, const char* name, const char* message)
{
    Class* klass = ClassFromName(image, nameSpace, name);
    if (klass == nullptr || !ClassInheritsFrom(klass, ClassOf<System::Exception>()))
    {
        // A failed lookup still yields an exception: "Game", "Foo" and "bad" give the text
        // "Unknown exception class Game.Foo: bad".
        std::string text = std::string("Unknown exception class ") + (nameSpace ? nameSpace : "") + "." +
                           (name ? name : "") + (message ? std::string(": ") + message : std::string());
        return ExceptionNew(ClassOf<System::Exception>(), text.c_str());
    }
    return ExceptionNew(klass, message);
}

[[noreturn]] void RaiseByName(const Image* image, const char* nameSpace, const char* name, const char* message)
{
    Raise(ExceptionFromName(image, nameSpace, name, message));
}

[[noreturn]] void RaiseNullReference()
{
    Throw<System::NullReferenceException>();
}

void PreallocateExceptions()
{
    if (gOutOfMemoryHandle == 0)
        gOutOfMemoryHandle = GCHandleNew(
            reinterpret_cast<System::Object*>(ExceptionNew(ClassOf<System::OutOfMemoryException>(), nullptr)), false);
}

System::Exception* PreallocatedOutOfMemory()
{
    return reinterpret_cast<System::Exception*>(GCHandleGetTarget(gOutOfMemoryHandle));
}

[[noreturn]] void RaiseOutOfMemory()
{
    // Bypasses Raise, whose stack trace string would need an allocation. Until
    // PreallocateExceptions has run, the handle is 0 and its target null, so bad_alloc is thrown
    // instead.
    if (System::Exception* exception = PreallocatedOutOfMemory())
        throw Ri2VarExceptionWrapper(exception);
    throw std::bad_alloc();
}

System::Exception* ExceptionFromCurrent()
{
    try
    {
        // Rethrows the exception being handled to sort it by type, so a catch block must be
        // active; with none, a bare throw terminates the program.
        throw;
    }
    catch (const Ri2VarExceptionWrapper& wrapper)
    {
        return wrapper.GetException();
    }
    catch (const std::bad_alloc&)
    {
        return PreallocatedOutOfMemory();
    }
    catch (const std::exception& native)
    {
        return ExceptionNew(ClassOf<System::Exception>(), native.what());
    }
    catch (...)
    {
        return ExceptionNew(ClassOf<System::Exception>(), "A native exception of unknown type was thrown");
    }
}

std::string ExceptionGetMessage(const System::Exception* exception)
{
    // Null can come from ExceptionFromCurrent, when it catches bad_alloc before the preallocated
    // exception exists.
    if (exception == nullptr)
        return std::string();
    auto* mutableException = const_cast<System::Exception*>(exception);
    return StringToUTF8(CallVirtual<&System::Exception::get_Message>(mutableException));
}

} // namespace ri2var
