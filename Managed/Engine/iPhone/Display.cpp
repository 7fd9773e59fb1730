/*
 * Keeps the static display list filled: a single placeholder until the engine reports its screens,
 * then one object for each handle. Both entry points first run a one-time initialisation guarded
 * by a flag, so they do not meet unset statics. Each report builds a new array, so a script that
 * holds the old one sees it unchanged.
 */
#include "Managed/Engine/iPhone/Display.h"

#include "External/ManagedRuntime/Declare.h"

using ri2var::ClassBuilder;

namespace RovedEngine
{
namespace
{
bool gDisplayStaticsInitialized = false;
} // namespace

void DisplaysUpdatedCallback::Describe(ClassBuilder<DisplaysUpdatedCallback>& c)
{
    c.Name("RovedEngine", "DisplaysUpdatedCallback")
        .Parent<System::MulticastDelegate>()
        .Sealed()
        .Method<&DisplaysUpdatedCallback::Invoke>("Invoke");
}

void Display::EnsureStaticsInitialized()
{
    if (gDisplayStaticsInitialized)
        return;
    // Set before the work below, so that a nested call returns at once and does not start over.
    gDisplayStaticsInitialized = true;
    displays = ri2var::NewArray<Display*>(1);
    displays->Data()[0] = ri2var::New<Display>();
    mainDisplay = displays->Data()[0];
    // displaysUpdated starts null in static storage: a listener stored before
    // this runs stays.
}

void Display::RecreateDisplayList(ri2var::Array<void*>* nativeDisplays)
{
    // Has to come first: if the statics were initialised after this list was stored, the
    // placeholder would replace it.
    EnsureStaticsInitialized();
    if (nativeDisplays == nullptr)
        ri2var::RaiseNullReference();
    const uintptr_t count = nativeDisplays->Length();
    displays = ri2var::NewArray<Display*>(count);
    for (uintptr_t i = 0; i < count; ++i)
        displays->Data()[i] = ri2var::New<Display>(nativeDisplays->Data()[i]);
    mainDisplay = (*displays)[0];
}

void Display::FireDisplaysUpdated()
{
    EnsureStaticsInitialized();
    if (DisplaysUpdatedCallback* listeners = displaysUpdated)
        listeners->Invoke();
}

void Display::Describe(ClassBuilder<Display>& c)
{
    using Self = Display;
    c.Name("RovedEngine", "Display")
        .Sealed()
        .RI2VAR_FIELD(nativeDisplay, ri2var::kFieldPublic)
        .RI2VAR_STATIC_FIELD(displays)
        .RI2VAR_STATIC_FIELD(mainDisplay)
        .RI2VAR_STATIC_FIELD(displaysUpdated)
        .Constructor<ri2var::Overload<Self, void()>(&Self::Ctor)>()
        .Constructor<ri2var::Overload<Self, void(void*)>(&Self::Ctor)>()
        .RI2VAR_METHOD(RecreateDisplayList)
        .RI2VAR_METHOD(FireDisplaysUpdated);
}
} // namespace RovedEngine
