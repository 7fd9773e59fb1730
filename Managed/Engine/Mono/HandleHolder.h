#pragma once

// Managed classes that are not engine objects but own one native record keep its
// address as their first field; the engine allocates the record when the object
// is constructed and frees it through a release call, which the finalizer makes.

#include "External/ManagedRuntime/ClassLibrary.h"
#include "External/ManagedRuntime/InternalCall.h"

namespace RovedEngine
{
// The finalizer of a handle holder: the release call, then the base finalizer,
// which runs also when the release throws (the exception then passes on).
template <typename Release> void FinalizeAfterRelease(System::Object* self, Release release)
{
    try
    {
        release();
    }
    catch (...)
    {
        self->System::Object::Finalize();
        throw;
    }
    self->System::Object::Finalize();
}
} // namespace RovedEngine
