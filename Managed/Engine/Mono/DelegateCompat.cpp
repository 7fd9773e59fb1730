/*
 * Converts between reflected methods and delegates, raising a null-reference error for missing
 * arguments before anything is read from them.
 */
#include "Managed/Engine/Mono/DelegateCompat.h"

using namespace ri2var;

namespace RovedEngine
{
System::Delegate* DelegateCompat::MakeDelegate(System::Reflection::MethodInfo* method, System::Type* delegateType,
                                               System::Object* target)
{
    // The target is passed on unchecked; only the method and the delegate type must be present.
    if (method == nullptr || delegateType == nullptr)
        RaiseNullReference();
    return DelegateCreate(ClassFromSystemType(reinterpret_cast<System::Object*>(delegateType)), target,
                          static_cast<const Method*>(method->_method));
}

System::Reflection::MethodInfo* DelegateCompat::MethodOf(System::Delegate* function)
{
    if (function == nullptr)
        RaiseNullReference();
    // The result describes the method alone; the delegate's target is not part of it.
    return System::Reflection::MethodInfo::ForMethod(function->GetMethod());
}

void DelegateCompat::Describe(ClassBuilder<DelegateCompat>& c)
{
    using Self = DelegateCompat;
    // Abstract and sealed together are how the managed runtime expresses a static class.
    c.Name("RovedEngine", "DelegateCompat").Abstract().Sealed().RI2VAR_METHOD(MakeDelegate).RI2VAR_METHOD(MethodOf);
}
} // namespace RovedEngine
