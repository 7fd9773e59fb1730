// Internal calls of RovedEngine.NetworkPlayer, NetworkViewID, NetworkView,
// NetworkMessageInfo and BitStream. They ask the network manager and answer neutral
// values when there is none or nothing is connected.

#include "Runtime/Networking/NetworkBindings.h"

#include "External/RakNet/RakPeer.h"
#include "Managed/Engine/Networking/Network.h"
#include "Runtime/Mono/CoreScriptingClasses.h"
#include "Runtime/Mono/ScriptingApi.h"
#include "Runtime/Mono/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingInternalCalls.h"
#include "Runtime/Mono/ScriptingValueLayouts.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/Networking/LocalAddress.h"
#include "Runtime/Networking/NetworkManager.h"
#include "Runtime/Networking/NetworkStatePacker.h"

#include <cstddef>

// The view ID handlers below work on script memory directly through ::NetworkViewID pointers, with
// no copying or conversion in between. Should the size of either struct or the position of this
// field drift, the build stops here instead of IDs being misread at run time.
static_assert(sizeof(RovedEngine::NetworkViewID) == sizeof(::NetworkViewID) &&
              offsetof(RovedEngine::NetworkViewID, c) == offsetof(::NetworkViewID, kind));
// Declares the two structs interchangeable, which holds only because of the assertion above; keep
// the two together.
template <> inline constexpr bool kSameLayout<RovedEngine::NetworkViewID, ::NetworkViewID> = true;

namespace
{
// Only a character pointer is passed on, without the length, so text holding a zero byte would end
// at that byte.
ScriptingStringPtr NewString(const std::string& text)
{
    return ScriptingStringNew(text.c_str());
}

// ---- RovedEngine.NetworkPlayer
ScriptingStringPtr NetworkPlayer_Internal_GetIPAddress(int32_t index)
{
    // The index is looked up before the address is asked for, so an index that names no player
    // gives the text of RakNet's unassigned address, the same answer as having no manager. The
    // false argument leaves the port out of the text.
    const NetworkManager* manager = GetNetworkManager();
    if (manager == nullptr || manager->FindPlayer(index) == nullptr)
        return NewString(RakNet::UNASSIGNED_SYSTEM_ADDRESS.ToString(false));
    return NewString(manager->GetIPAddress(index));
}

int32_t NetworkPlayer_Internal_GetPort(int32_t index)
{
    // Unlike the address above, the index is not looked up first: what the manager answers for an
    // unknown index goes straight to the script. The 0 here stands only for a missing manager.
    const NetworkManager* manager = GetNetworkManager();
    return manager != nullptr ? manager->GetPort(index) : 0;
}

// The address the first system this peer connected with reported for it.
ScriptingStringPtr NetworkPlayer_Internal_GetExternalIP()
{
    const NetworkManager* manager = GetNetworkManager();
    return NewString(manager != nullptr ? manager->GetExternalIP()
                                        : RakNet::UNASSIGNED_SYSTEM_ADDRESS.ToString(false));
}

int32_t NetworkPlayer_Internal_GetExternalPort()
{
    const NetworkManager* manager = GetNetworkManager();
    return manager != nullptr ? manager->GetExternalPort() : 0;
}

ScriptingStringPtr NetworkPlayer_Internal_GetLocalIP()
{
    return NewString(GetLocalIP());
}

int32_t NetworkPlayer_Internal_GetLocalPort()
{
    NetworkManager* manager = GetNetworkManager();
    return manager != nullptr ? manager->GetLocalPort() : 0;
}

int32_t NetworkPlayer_Internal_GetPlayerIndex()
{
    // Without a manager the index is -1, the same value OwnerOf falls back to; the ownership test
    // below compares the two.
    const NetworkManager* manager = GetNetworkManager();
    return manager != nullptr ? manager->GetPlayerID() : -1;
}

ScriptingStringPtr NetworkPlayer_Internal_GetGUID(int32_t index)
{
    const NetworkManager* manager = GetNetworkManager();
    return NewString(manager != nullptr ? manager->GetGUID(index) : std::string("0"));
}

ScriptingStringPtr NetworkPlayer_Internal_GetLocalGUID()
{
    // This reads the GUID of the peer itself rather than of a player record, so it needs no player
    // index. The "0" fallback matches the one for a player's GUID.
    NetworkManager* manager = GetNetworkManager();
    return NewString(manager != nullptr ? manager->GetPeer().GetMyGUID().ToString() : std::string("0"));
}

// ---- RovedEngine.NetworkViewID
void NetworkViewID_INTERNAL_get_unassigned(::NetworkViewID* result)
{
    *result = ::NetworkViewID();
}

// Shared by the ownership test and the owner getter, so both give the same answer for an ID,
// including -1 when there is no manager.
int32_t OwnerOf(const ::NetworkViewID& id)
{
    const NetworkManager* manager = GetNetworkManager();
    return manager != nullptr ? manager->GetViewIDOwner(id) : -1;
}

bool NetworkViewID_INTERNAL_CALL_Internal_IsMine(::NetworkViewID* id)
{
    // An ID is this player's when its owner equals the local player index. With no manager both
    // sides are -1 and compare equal, so each ID then counts as its own.
    return OwnerOf(*id) == NetworkPlayer_Internal_GetPlayerIndex();
}

void NetworkViewID_INTERNAL_CALL_Internal_GetOwner(::NetworkViewID* id, RovedEngine::NetworkPlayer* owner)
{
    // The result goes into the caller's struct in place, and only its index is set.
    owner->index = OwnerOf(*id);
}

ScriptingStringPtr NetworkViewID_INTERNAL_CALL_Internal_GetString(::NetworkViewID* id)
{
    return NewString(id->ToString());
}

bool NetworkViewID_INTERNAL_CALL_Internal_Compare(::NetworkViewID* lhs, ::NetworkViewID* rhs)
{
    return *lhs == *rhs;
}

// ---- RovedEngine.NetworkView and NetworkMessageInfo
ScriptingObjectPtr NetworkView_INTERNAL_CALL_Find(::NetworkViewID* id)
{
    // A missing manager is reported and answered with null. An ID the manager does not know also
    // gives null, but from the last line and without a message from this function.
    const NetworkManager* manager = GetNetworkManager();
    ROVED_CHECK(manager != nullptr, nullptr, "View ID %s not found during lookup. Strange behaviour may occur",
                id->ToString().c_str());
    ::NetworkView* view = manager->FindNetworkView(*id);
    // A view that already has a managed wrapper keeps it, so scripts that find the same view twice
    // get the same object.
    return view != nullptr ? GetOrCreateScriptingWrapper(view) : nullptr;
}

ScriptingObjectPtr NetworkMessageInfo_NullNetworkView()
{
    return nullptr;
}

// ---- RovedEngine.BitStream
NetworkStatePacker& PackerOf(ScriptingObjectPtr self)
{
    // The native pointer is null once DetachScriptingBitStream has run on the stream. The raise
    // must not return, because the next statement dereferences the pointer; each BitStream call
    // goes through here and relies on that.
    auto* packer = static_cast<NetworkStatePacker*>(ScriptingWrapperGetNativePtr(self));
    if (packer == nullptr)
        RaiseNullReferenceException("CHECK_PTR");
    return *packer;
}

void BitStream_Serializeb(ScriptingObjectPtr self, int32_t* value)
{
    // One call serves both directions: Serialize takes its argument by reference, sending it when
    // the packer writes and replacing it when the packer reads. The script's bool travels as a
    // 32-bit integer, so it is turned into a real bool first, and any nonzero value comes back as
    // 1.
    NetworkStatePacker& packer = PackerOf(self);
    bool flag = *value != 0;
    packer.Serialize(flag);
    *value = flag ? 1 : 0;
}

void BitStream_Serializec(ScriptingObjectPtr self, char16_t* value)
{
    NetworkStatePacker& packer = PackerOf(self);
    // Only the low byte of the character travels: 0x0141 goes out as 0x41. The byte is stored back
    // after either direction, so a writing script also sees its own variable narrowed.
    uint8_t byte = static_cast<uint8_t>(*value);
    packer.Serialize(byte);
    *value = byte;
}

void BitStream_Serializes(ScriptingObjectPtr self, int16_t* value)
{
    // The dereferenced pointer is passed by reference, so a read lands straight in the script's
    // variable. Its type picks the packer overload and with it the format, so sender and receiver
    // must serialise the same types in the same order.
    PackerOf(self).Serialize(*value);
}

void BitStream_Serializei(ScriptingObjectPtr self, int32_t* value)
{
    PackerOf(self).Serialize(*value);
}

void BitStream_Serializef(ScriptingObjectPtr self, float* value, float maxDelta)
{
    // The tolerance is handed on untouched; the packer alone decides what to do with it.
    PackerOf(self).Serialize(*value, maxDelta);
}

void BitStream_INTERNAL_CALL_Serializeq(ScriptingObjectPtr self, Quaternionf* value, float maxDelta)
{
    PackerOf(self).Serialize(*value, maxDelta);
}

void BitStream_INTERNAL_CALL_Serializev(ScriptingObjectPtr self, Vector3f* value, float maxDelta)
{
    PackerOf(self).Serialize(*value, maxDelta);
}

void BitStream_INTERNAL_CALL_Serializen(ScriptingObjectPtr self, ::NetworkViewID* value)
{
    PackerOf(self).Serialize(*value);
}

void BitStream_Serialize(ScriptingObjectPtr self, System::String** value)
{
    NetworkStatePacker& packer = PackerOf(self);
    // The script's argument is a reference to a string reference, so a read can replace the string
    // the script holds. Strings cannot be filled in place like the numbers above, which is why the
    // two directions are separate here.
    auto* argument = reinterpret_cast<ScriptingStringPtr*>(value);
    if (packer.IsReading())
    {
        std::string text;
        packer.Serialize(text);
        *argument = NewString(text);
        return;
    }
    // A null string is sent as an empty one, so the reading side cannot tell the two apart.
    std::string text = ICallStringIsNull(argument) ? std::string() : ICallStringToUTF8(argument);
    packer.Serialize(text);
}

bool BitStream_get_isReading(ScriptingObjectPtr self)
{
    return PackerOf(self).IsReading();
}

bool BitStream_get_isWriting(ScriptingObjectPtr self)
{
    return PackerOf(self).IsWriting();
}
} // namespace

void* NewScriptingBitStream(NetworkStatePacker& packer)
{
    // The stream only borrows the packer and never frees it. It is returned as an untyped pointer,
    // which keeps scripting types out of the header.
    ScriptingObjectPtr stream = ScriptingObjectNew(GetCoreScriptingClasses().bitStream);
    // If the managed object could not be created, the result is null. The caller may still pass
    // that to DetachScriptingBitStream, which ignores null.
    if (stream != nullptr)
        ScriptingWrapperSetNativePtr(stream, &packer);
    return stream;
}

void DetachScriptingBitStream(void* bitStream)
{
    // From here on, PackerOf raises for this stream, even if a script has stored it away.
    if (bitStream != nullptr)
        ScriptingWrapperSetNativePtr(static_cast<ScriptingObjectPtr>(bitStream), nullptr);
}

void RegisterNetworkingInternalCalls()
{
    using namespace RovedEngine;
    // Each line ties one managed declaration to its handler above. A new handler needs its own
    // line here before scripts can reach it, and its parameters must match what the managed side
    // passes.
    RegisterInternalCall(NetworkPlayerCalls::Internal_GetIPAddress, &NetworkPlayer_Internal_GetIPAddress);
    RegisterInternalCall(NetworkPlayerCalls::Internal_GetPort, &NetworkPlayer_Internal_GetPort);
    RegisterInternalCall(NetworkPlayerCalls::Internal_GetExternalIP, &NetworkPlayer_Internal_GetExternalIP);
    RegisterInternalCall(NetworkPlayerCalls::Internal_GetExternalPort, &NetworkPlayer_Internal_GetExternalPort);
    RegisterInternalCall(NetworkPlayerCalls::Internal_GetLocalIP, &NetworkPlayer_Internal_GetLocalIP);
    RegisterInternalCall(NetworkPlayerCalls::Internal_GetLocalPort, &NetworkPlayer_Internal_GetLocalPort);
    RegisterInternalCall(NetworkPlayerCalls::Internal_GetPlayerIndex, &NetworkPlayer_Internal_GetPlayerIndex);
    RegisterInternalCall(NetworkPlayerCalls::Internal_GetGUID, &NetworkPlayer_Internal_GetGUID);
    RegisterInternalCall(NetworkPlayerCalls::Internal_GetLocalGUID, &NetworkPlayer_Internal_GetLocalGUID);
    RegisterInternalCall(NetworkViewIDCalls::INTERNAL_get_unassigned, &NetworkViewID_INTERNAL_get_unassigned);
    RegisterInternalCall(NetworkViewIDCalls::INTERNAL_CALL_Internal_IsMine,
                         &NetworkViewID_INTERNAL_CALL_Internal_IsMine);
    RegisterInternalCall(NetworkViewIDCalls::INTERNAL_CALL_Internal_GetOwner,
                         &NetworkViewID_INTERNAL_CALL_Internal_GetOwner);
    RegisterInternalCall(NetworkViewIDCalls::INTERNAL_CALL_Internal_GetString,
                         &NetworkViewID_INTERNAL_CALL_Internal_GetString);
    RegisterInternalCall(NetworkViewIDCalls::INTERNAL_CALL_Internal_Compare,
                         &NetworkViewID_INTERNAL_CALL_Internal_Compare);
    RegisterInternalCall(NetworkViewCalls::INTERNAL_CALL_Find, &NetworkView_INTERNAL_CALL_Find);
    RegisterInternalCall(NetworkMessageInfoCalls::NullNetworkView, &NetworkMessageInfo_NullNetworkView);
    RegisterInternalCall(BitStreamCalls::Serializeb, &BitStream_Serializeb);
    RegisterInternalCall(BitStreamCalls::Serializec, &BitStream_Serializec);
    RegisterInternalCall(BitStreamCalls::Serializes, &BitStream_Serializes);
    RegisterInternalCall(BitStreamCalls::Serializei, &BitStream_Serializei);
    RegisterInternalCall(BitStreamCalls::Serializef, &BitStream_Serializef);
    RegisterInternalCall(BitStreamCalls::INTERNAL_CALL_Serializeq, &BitStream_INTERNAL_CALL_Serializeq);
    RegisterInternalCall(BitStreamCalls::INTERNAL_CALL_Serializev, &BitStream_INTERNAL_CALL_Serializev);
    RegisterInternalCall(BitStreamCalls::INTERNAL_CALL_Serializen, &BitStream_INTERNAL_CALL_Serializen);
    RegisterInternalCall(BitStreamCalls::get_isReading, &BitStream_get_isReading);
    RegisterInternalCall(BitStreamCalls::get_isWriting, &BitStream_get_isWriting);
    RegisterInternalCall(BitStreamCalls::Serialize, &BitStream_Serialize);
}
