#include "Managed/Engine/Networking/Network.h"

#include "Managed/Engine/Core/Debug.h"

using namespace ri2var;

namespace RovedEngine
{
namespace
{
const char* const kNotAvailableMessage =
    "NetworkPlayer cannot be made from an address and a port; the engine names each connected player.";
const char* const kUnassignedViewMessage = "The message was not sent by a network view (its view ID is unassigned).";
} // namespace

// ---- NetworkPlayer
void NetworkPlayer::Ctor(System::String*, int32_t)
{
    Debug::LogError(StringNew(kNotAvailableMessage));
    index = 0;
}

System::String* NetworkPlayer::get_ipAddress()
{
    if (index == NetworkPlayerCalls::Internal_GetPlayerIndex())
        return NetworkPlayerCalls::Internal_GetLocalIP();
    return NetworkPlayerCalls::Internal_GetIPAddress(index);
}

int32_t NetworkPlayer::get_port()
{
    if (index == NetworkPlayerCalls::Internal_GetPlayerIndex())
        return NetworkPlayerCalls::Internal_GetLocalPort();
    return NetworkPlayerCalls::Internal_GetPort(index);
}

System::String* NetworkPlayer::get_guid()
{
    if (index == NetworkPlayerCalls::Internal_GetPlayerIndex())
        return NetworkPlayerCalls::Internal_GetLocalGUID();
    return NetworkPlayerCalls::Internal_GetGUID(index);
}

bool NetworkPlayer::Equals(System::Object* other)
{
    if (other == nullptr || ObjectGetClass(other) != ClassOf<NetworkPlayer>())
        return false;
    return Unbox<NetworkPlayer>(other).index == index;
}

System::String* NetworkPlayer::ToString()
{
    return StringNew(std::to_string(index).c_str());
}

void NetworkPlayer::Describe(ClassBuilder<NetworkPlayer>& c)
{
    using Self = NetworkPlayer;
    c.Name("RovedEngine", "NetworkPlayer")
        .RI2VAR_FIELD(index, kFieldPrivate)
        .Constructor<&Self::Ctor>()
        .RI2VAR_METHOD(get_ipAddress)
        .RI2VAR_METHOD(get_port)
        .RI2VAR_METHOD(get_guid)
        .RI2VAR_METHOD(get_externalIP)
        .RI2VAR_METHOD(get_externalPort)
        .RI2VAR_METHOD(get_unassigned)
        .RI2VAR_METHOD(op_Equality)
        .RI2VAR_METHOD(op_Inequality)
        .RI2VAR_OVERRIDE(Equals)
        .RI2VAR_OVERRIDE(GetHashCode)
        .RI2VAR_OVERRIDE(ToString);
}

// ---- NetworkViewID
NetworkViewID NetworkViewID::get_unassigned()
{
    NetworkViewID id{};
    NetworkViewIDCalls::INTERNAL_get_unassigned(&id);
    return id;
}

NetworkPlayer NetworkViewID::get_owner()
{
    NetworkPlayer owner{};
    Internal_GetOwner(*this, owner);
    return owner;
}

bool NetworkViewID::Equals(System::Object* other)
{
    if (other == nullptr || ObjectGetClass(other) != ClassOf<NetworkViewID>())
        return false;
    return op_Equality(*this, Unbox<NetworkViewID>(other));
}

void NetworkViewID::Describe(ClassBuilder<NetworkViewID>& c)
{
    using Self = NetworkViewID;
    c.Name("RovedEngine", "NetworkViewID")
        .RI2VAR_FIELD(a, kFieldPrivate)
        .RI2VAR_FIELD(b, kFieldPrivate)
        .RI2VAR_FIELD(c, kFieldPrivate)
        .RI2VAR_METHOD(get_unassigned)
        .RI2VAR_METHOD(get_isMine)
        .RI2VAR_METHOD(get_owner)
        .RI2VAR_METHOD(op_Equality)
        .RI2VAR_METHOD(op_Inequality)
        .RI2VAR_OVERRIDE(Equals)
        .RI2VAR_OVERRIDE(GetHashCode)
        .RI2VAR_OVERRIDE(ToString)
        .RI2VAR_METHOD(Internal_IsMine, kMethodPrivate)
        .RI2VAR_METHOD(Internal_GetString, kMethodPrivate)
        .RI2VAR_METHOD(Internal_Compare, kMethodPrivate);
}

// ---- NetworkView
void NetworkView::Describe(ClassBuilder<NetworkView>& c)
{
    using Self = NetworkView;
    c.Name("RovedEngine", "NetworkView").Parent<Behaviour>().Sealed().Constructor<&Self::Ctor>().RI2VAR_METHOD(Find);
}

// ---- NetworkMessageInfo
NetworkView* NetworkMessageInfo::get_networkView()
{
    if (NetworkViewID::op_Equality(m_ViewID, NetworkViewID::get_unassigned()))
    {
        Debug::LogError(StringNew(kUnassignedViewMessage));
        return NullNetworkView();
    }
    return NetworkView::Find(m_ViewID);
}

void NetworkMessageInfo::Describe(ClassBuilder<NetworkMessageInfo>& c)
{
    using Self = NetworkMessageInfo;
    c.Name("RovedEngine", "NetworkMessageInfo")
        .RI2VAR_FIELD(m_TimeStamp, kFieldPrivate)
        .RI2VAR_FIELD(m_Sender, kFieldPrivate)
        .RI2VAR_FIELD(m_ViewID, kFieldPrivate)
        .RI2VAR_METHOD(get_timestamp)
        .RI2VAR_METHOD(get_sender)
        .RI2VAR_METHOD(get_networkView)
        .RI2VAR_METHOD(NullNetworkView, kMethodPrivate);
}

// ---- BitStream
void BitStream::Describe(ClassBuilder<BitStream>& c)
{
    using Self = BitStream;
    c.Name("RovedEngine", "BitStream")
        .Sealed()
        .RI2VAR_FIELD(m_Ptr, kFieldPrivate | kFieldNotSerialized)
        .Constructor<&Self::Ctor>()
        .RI2VAR_METHOD(Serializeb, kMethodPrivate)
        .RI2VAR_METHOD(Serializec, kMethodPrivate)
        .RI2VAR_METHOD(Serializes, kMethodPrivate)
        .RI2VAR_METHOD(Serializei, kMethodPrivate)
        .RI2VAR_METHOD(Serializef, kMethodPrivate)
        .RI2VAR_METHOD(Serializeq, kMethodPrivate)
        .RI2VAR_METHOD(Serializev, kMethodPrivate)
        .RI2VAR_METHOD(Serializen, kMethodPrivate)
        .RI2VAR_OVERLOAD(Serialize, void(bool&))
        .RI2VAR_OVERLOAD(Serialize, void(char16_t&))
        .RI2VAR_OVERLOAD(Serialize, void(int16_t&))
        .RI2VAR_OVERLOAD(Serialize, void(int32_t&))
        .RI2VAR_OVERLOAD(Serialize, void(float&))
        .RI2VAR_OVERLOAD(Serialize, void(float&, float))
        .RI2VAR_OVERLOAD(Serialize, void(Quaternion&))
        .RI2VAR_OVERLOAD(Serialize, void(Quaternion&, float))
        .RI2VAR_OVERLOAD(Serialize, void(Vector3&))
        .RI2VAR_OVERLOAD(Serialize, void(Vector3&, float))
        .RI2VAR_OVERLOAD(Serialize, void(NetworkPlayer&))
        .RI2VAR_OVERLOAD(Serialize, void(NetworkViewID&))
        .RI2VAR_OVERLOAD(Serialize, void(System::String*&))
        .RI2VAR_METHOD(get_isReading)
        .RI2VAR_METHOD(get_isWriting);
}
} // namespace RovedEngine
