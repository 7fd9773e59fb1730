#pragma once

#include "Runtime/Math/Vector2.h"
#include "Runtime/Serialize/SerializeTraits.h"
#include "Runtime/Utilities/Hash/GUID.h"

// The walks of small engine value types stored inside other objects.

// "GUID": four "unsigned int" named "data[0]" to "data[3]".
template <> struct SerializeTraits<GUID>
{
    static constexpr bool kIsBasicType = false;
    static constexpr bool kMayHoldReferences = false;
    static constexpr uint64_t kMinimumSerializedSize = 16;
    static const char* GetTypeString() { return "GUID"; }
    template <class TransferFunction> static void Transfer(GUID& data, TransferFunction& transfer)
    {
        transfer.Transfer(data.data[0], "data[0]");
        transfer.Transfer(data.data[1], "data[1]");
        transfer.Transfer(data.data[2], "data[2]");
        transfer.Transfer(data.data[3], "data[3]");
    }
};

// "Vector2f": "float" "x", "float" "y". Fields of this type carry kFieldFlowMappingFlag.
template <> struct SerializeTraits<Vector2f>
{
    static constexpr bool kIsBasicType = false;
    static constexpr bool kMayHoldReferences = false;
    static constexpr uint64_t kMinimumSerializedSize = 8;
    static const char* GetTypeString() { return "Vector2f"; }
    template <class TransferFunction> static void Transfer(Vector2f& data, TransferFunction& transfer)
    {
        transfer.Transfer(data.x, "x");
        transfer.Transfer(data.y, "y");
    }
};
