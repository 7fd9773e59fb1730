#pragma once

// RovedEngine.Gradient: a colour gradient held in a native gradient record, which
// the object owns from construction until its finalizer releases it. When a
// gradient crosses to native code as a field of another record only the record's
// address is copied.

#include "Managed/Engine/Mono/HandleHolder.h"

namespace RovedEngine
{
struct Gradient;
namespace GradientCalls
{
using ri2var::InternalCall;
inline constexpr InternalCall<"RovedEngine.Gradient::Init()", void(Gradient*)> Init;
inline constexpr InternalCall<"RovedEngine.Gradient::Cleanup()", void(Gradient*)> Cleanup;
} // namespace GradientCalls

struct Gradient : System::Object
{
    void* m_Ptr;

    // Opaque white from start to end.
    void Ctor() { Init(); }
    void Finalize();

    static void Describe(ri2var::ClassBuilder<Gradient>& c);

private:
    void Init() { GradientCalls::Init(this); }
    void Cleanup() { GradientCalls::Cleanup(this); }
};
} // namespace RovedEngine
