#pragma once

#include "Runtime/Serialize/SerializeTraits.h"

#include <cstdint>

// A reference to an object of a class this build does not register: it keeps
// its stored ID and is written under the given reference type name.
template <const char* kTypeName> struct StoredReference
{
    int32_t instanceID = 0;
};

template <const char* kTypeName> struct SerializeTraits<StoredReference<kTypeName>>
{
    static constexpr bool kIsBasicType = false;
    static constexpr bool kMayHoldReferences = true;
    static constexpr uint64_t kMinimumSerializedSize = 12;
    static const char* GetTypeString() { return kTypeName; }
    template <class TransferFunction> static void Transfer(StoredReference<kTypeName>& data, TransferFunction& transfer)
    {
        transfer.TransferPPtrInstanceID(data.instanceID);
    }
};
