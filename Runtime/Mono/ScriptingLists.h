#pragma once

// Native code filling a caller's generic list (System.Collections.Generic.List<T>)
// in place, as the class library's own methods would.

#include "External/ManagedRuntime/Collections.h"

#include <cstddef>

// The list made to hold exactly count elements: its backing array is reused when it
// is long enough, else replaced by a new one of exactly count; the size becomes
// count and the version is raised (enumerators under way fail on their next step).
// Returns the first element's address.
template <typename T> T* ResizeScriptingList(System::Collections::Generic::List<T>& list, size_t count)
{
    if (list._items == nullptr || list._items->Length() < count)
        list._items = ri2var::NewArray<T>(count);
    list._size = int32_t(count);
    ++list._version;
    return list._items->Data();
}
