#pragma once

#include "External/ManagedRuntime/Declare.h"

namespace RovedEngine
{
// Implemented by serializable classes that prepare their data before it is
// written (OnBeforeSerialize) and rebuild what they derive from it after it was
// read (OnAfterDeserialize).
struct ISerializationCallbackReceiver : System::Object
{
    void OnBeforeSerialize();
    void OnAfterDeserialize();
    static void Describe(ri2var::ClassBuilder<ISerializationCallbackReceiver>& c);
};
} // namespace RovedEngine
