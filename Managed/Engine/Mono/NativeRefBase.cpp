#include "Managed/Engine/Mono/NativeRefBase.h"

using namespace ri2var;

namespace RovedEngine
{
bool NativeRefBase::op_Equality(NativeRefBase* x, NativeRefBase* y)
{
    if (x == nullptr && y == nullptr)
        return true;
    if (y == nullptr)
        return x->nativePtr == nullptr;
    if (x == nullptr)
        return y->nativePtr == nullptr;
    return x->nativePtr == y->nativePtr;
}

bool NativeRefBase::Equals(System::Object* other)
{
    return op_Equality(As<NativeRefBase>(other), this);
}

void NativeRefBase::Describe(ClassBuilder<NativeRefBase>& c)
{
    using Self = NativeRefBase;
    c.Name("RovedEngine", "NativeRefBase")
        .RI2VAR_FIELD(nativePtr)
        .RI2VAR_METHOD(op_Equality)
        .RI2VAR_METHOD(op_Inequality)
        .RI2VAR_OVERRIDE(Equals)
        .RI2VAR_OVERRIDE(GetHashCode);
}
} // namespace RovedEngine
