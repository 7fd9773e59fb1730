#pragma once

// The legacy multiplayer value types as scripts see them: NetworkPlayer (a player by
// index), NetworkViewID (the network-wide name of a view), NetworkMessageInfo (time,
// sender and view of a received message), the NetworkView lookup by ID and the
// BitStream handed to OnSerializeNetworkView. Their data lives in the engine's
// network manager; these hold the identifying numbers and ask the engine.

#include "External/ManagedRuntime/ClassLibrary.h"
#include "External/ManagedRuntime/InternalCall.h"
#include "Managed/Engine/BaseClasses/Behaviour.h"
#include "Managed/Engine/Math/Quaternion.h"
#include "Managed/Engine/Math/Vector3.h"

namespace RovedEngine
{
struct NetworkViewID;
struct NetworkView;
struct BitStream;

namespace NetworkPlayerCalls
{
using ri2var::InternalCall;
inline constexpr InternalCall<"RovedEngine.NetworkPlayer::Internal_GetIPAddress(System.Int32)",
                              System::String*(int32_t)>
    Internal_GetIPAddress;
inline constexpr InternalCall<"RovedEngine.NetworkPlayer::Internal_GetPort(System.Int32)", int32_t(int32_t)>
    Internal_GetPort;
inline constexpr InternalCall<"RovedEngine.NetworkPlayer::Internal_GetExternalIP()", System::String*()>
    Internal_GetExternalIP;
inline constexpr InternalCall<"RovedEngine.NetworkPlayer::Internal_GetExternalPort()", int32_t()>
    Internal_GetExternalPort;
inline constexpr InternalCall<"RovedEngine.NetworkPlayer::Internal_GetLocalIP()", System::String*()>
    Internal_GetLocalIP;
inline constexpr InternalCall<"RovedEngine.NetworkPlayer::Internal_GetLocalPort()", int32_t()> Internal_GetLocalPort;
inline constexpr InternalCall<"RovedEngine.NetworkPlayer::Internal_GetPlayerIndex()", int32_t()>
    Internal_GetPlayerIndex;
inline constexpr InternalCall<"RovedEngine.NetworkPlayer::Internal_GetGUID(System.Int32)", System::String*(int32_t)>
    Internal_GetGUID;
inline constexpr InternalCall<"RovedEngine.NetworkPlayer::Internal_GetLocalGUID()", System::String*()>
    Internal_GetLocalGUID;
} // namespace NetworkPlayerCalls

struct NetworkPlayer
{
    int32_t index;

    void Ctor(System::String* ip, int32_t port);

    System::String* get_ipAddress();
    int32_t get_port();
    System::String* get_guid();
    static System::String* get_externalIP() { return NetworkPlayerCalls::Internal_GetExternalIP(); }
    static int32_t get_externalPort() { return NetworkPlayerCalls::Internal_GetExternalPort(); }
    static NetworkPlayer get_unassigned() { return NetworkPlayer{-1}; }
    static bool op_Equality(NetworkPlayer lhs, NetworkPlayer rhs) { return lhs.index == rhs.index; }
    static bool op_Inequality(NetworkPlayer lhs, NetworkPlayer rhs) { return lhs.index != rhs.index; }
    bool Equals(System::Object* other);
    int32_t GetHashCode() { return index; }
    System::String* ToString();

    static void Describe(ri2var::ClassBuilder<NetworkPlayer>& c);
};

namespace NetworkViewIDCalls
{
using ri2var::InternalCall;
inline constexpr InternalCall<"RovedEngine.NetworkViewID::INTERNAL_get_unassigned(RovedEngine.NetworkViewID&)",
                              void(NetworkViewID*)>
    INTERNAL_get_unassigned;
inline constexpr InternalCall<"RovedEngine.NetworkViewID::INTERNAL_CALL_Internal_IsMine(RovedEngine.NetworkViewID&)",
                              bool(NetworkViewID*)>
    INTERNAL_CALL_Internal_IsMine;
inline constexpr InternalCall<"RovedEngine.NetworkViewID::INTERNAL_CALL_Internal_GetOwner(RovedEngine.NetworkViewID&,"
                              "RovedEngine.NetworkPlayer&)",
                              void(NetworkViewID*, NetworkPlayer*)>
    INTERNAL_CALL_Internal_GetOwner;
inline constexpr InternalCall<"RovedEngine.NetworkViewID::INTERNAL_CALL_Internal_GetString(RovedEngine.NetworkViewID&)",
                              System::String*(NetworkViewID*)>
    INTERNAL_CALL_Internal_GetString;
inline constexpr InternalCall<"RovedEngine.NetworkViewID::INTERNAL_CALL_Internal_Compare(RovedEngine.NetworkViewID&,"
                              "RovedEngine.NetworkViewID&)",
                              bool(NetworkViewID*, NetworkViewID*)>
    INTERNAL_CALL_Internal_Compare;
} // namespace NetworkViewIDCalls

struct NetworkViewID
{
    int32_t a;
    int32_t b;
    int32_t c;

    static NetworkViewID get_unassigned();
    bool get_isMine() { return Internal_IsMine(*this); }
    NetworkPlayer get_owner();
    System::String* ToString() { return Internal_GetString(*this); }
    static bool op_Equality(NetworkViewID lhs, NetworkViewID rhs) { return Internal_Compare(lhs, rhs); }
    static bool op_Inequality(NetworkViewID lhs, NetworkViewID rhs) { return !op_Equality(lhs, rhs); }
    bool Equals(System::Object* other);
    int32_t GetHashCode() { return a ^ b ^ c; }

    // The internal calls take the IDs by reference.
    static bool Internal_IsMine(NetworkViewID value) { return NetworkViewIDCalls::INTERNAL_CALL_Internal_IsMine(&value); }
    static void Internal_GetOwner(NetworkViewID value, NetworkPlayer& player)
    {
        NetworkViewIDCalls::INTERNAL_CALL_Internal_GetOwner(&value, &player);
    }
    static System::String* Internal_GetString(NetworkViewID value)
    {
        return NetworkViewIDCalls::INTERNAL_CALL_Internal_GetString(&value);
    }
    static bool Internal_Compare(NetworkViewID lhs, NetworkViewID rhs)
    {
        return NetworkViewIDCalls::INTERNAL_CALL_Internal_Compare(&lhs, &rhs);
    }

    static void Describe(ri2var::ClassBuilder<NetworkViewID>& c);
};

namespace NetworkViewCalls
{
using ri2var::InternalCall;
inline constexpr InternalCall<"RovedEngine.NetworkView::INTERNAL_CALL_Find(RovedEngine.NetworkViewID&)",
                              NetworkView*(NetworkViewID*)>
    INTERNAL_CALL_Find;
} // namespace NetworkViewCalls

// The component that takes part in a networked game; scripts find one by its ID.
struct NetworkView : Behaviour
{
    void Ctor() { Behaviour::Ctor(); }
    static NetworkView* Find(NetworkViewID viewID) { return NetworkViewCalls::INTERNAL_CALL_Find(&viewID); }

    static void Describe(ri2var::ClassBuilder<NetworkView>& c);
};

namespace NetworkMessageInfoCalls
{
using ri2var::InternalCall;
inline constexpr InternalCall<"RovedEngine.NetworkMessageInfo::NullNetworkView()", NetworkView*()> NullNetworkView;
} // namespace NetworkMessageInfoCalls

struct NetworkMessageInfo
{
    double m_TimeStamp;
    NetworkPlayer m_Sender;
    NetworkViewID m_ViewID;

    double get_timestamp() { return m_TimeStamp; }
    NetworkPlayer get_sender() { return m_Sender; }
    NetworkView* get_networkView();
    NetworkView* NullNetworkView() { return NetworkMessageInfoCalls::NullNetworkView(); }

    static void Describe(ri2var::ClassBuilder<NetworkMessageInfo>& c);
};

namespace BitStreamCalls
{
using ri2var::InternalCall;
inline constexpr InternalCall<"RovedEngine.BitStream::Serializeb(System.Int32&)", void(BitStream*, int32_t*)>
    Serializeb;
inline constexpr InternalCall<"RovedEngine.BitStream::Serializec(System.Char&)", void(BitStream*, char16_t*)>
    Serializec;
inline constexpr InternalCall<"RovedEngine.BitStream::Serializes(System.Int16&)", void(BitStream*, int16_t*)>
    Serializes;
inline constexpr InternalCall<"RovedEngine.BitStream::Serializei(System.Int32&)", void(BitStream*, int32_t*)>
    Serializei;
inline constexpr InternalCall<"RovedEngine.BitStream::Serializef(System.Single&,System.Single)",
                              void(BitStream*, float*, float)>
    Serializef;
inline constexpr InternalCall<"RovedEngine.BitStream::INTERNAL_CALL_Serializeq(RovedEngine.BitStream,"
                              "RovedEngine.Quaternion&,System.Single)",
                              void(BitStream*, Quaternion*, float)>
    INTERNAL_CALL_Serializeq;
inline constexpr InternalCall<"RovedEngine.BitStream::INTERNAL_CALL_Serializev(RovedEngine.BitStream,"
                              "RovedEngine.Vector3&,System.Single)",
                              void(BitStream*, Vector3*, float)>
    INTERNAL_CALL_Serializev;
inline constexpr InternalCall<"RovedEngine.BitStream::INTERNAL_CALL_Serializen(RovedEngine.BitStream,"
                              "RovedEngine.NetworkViewID&)",
                              void(BitStream*, NetworkViewID*)>
    INTERNAL_CALL_Serializen;
inline constexpr InternalCall<"RovedEngine.BitStream::get_isReading()", bool(BitStream*)> get_isReading;
inline constexpr InternalCall<"RovedEngine.BitStream::get_isWriting()", bool(BitStream*)> get_isWriting;
inline constexpr InternalCall<"RovedEngine.BitStream::Serialize(System.String&)", void(BitStream*, System::String**)>
    Serialize;
} // namespace BitStreamCalls

// Wraps the engine's value packer for one serialisation pass: each call writes the
// value while sending and stores the received one while reading.
struct BitStream : System::Object
{
    void* m_Ptr;

    void Ctor() {}
    void Serializeb(int32_t* value) { BitStreamCalls::Serializeb(this, value); }
    void Serializec(char16_t* value) { BitStreamCalls::Serializec(this, value); }
    void Serializes(int16_t* value) { BitStreamCalls::Serializes(this, value); }
    void Serializei(int32_t* value) { BitStreamCalls::Serializei(this, value); }
    void Serializef(float* value, float maxDelta) { BitStreamCalls::Serializef(this, value, maxDelta); }
    void Serializeq(Quaternion* value, float maxDelta)
    {
        BitStreamCalls::INTERNAL_CALL_Serializeq(this, value, maxDelta);
    }
    void Serializev(Vector3* value, float maxDelta) { BitStreamCalls::INTERNAL_CALL_Serializev(this, value, maxDelta); }
    void Serializen(NetworkViewID* value) { BitStreamCalls::INTERNAL_CALL_Serializen(this, value); }

    // ---- Serialize: one overload per value type, writing or reading by the stream's direction ----
    // The tolerance of the float, vector and quaternion forms without one.
    static constexpr float kDefaultMaxDelta = 1e-5f;
    // A bool travels as an int: written as 1 or 0, read back true for any non-zero value.
    void Serialize(bool& value)
    {
        int32_t wire = value ? 1 : 0;
        Serializeb(&wire);
        value = wire != 0;
    }
    void Serialize(char16_t& value) { Serializec(&value); }
    void Serialize(int16_t& value) { Serializes(&value); }
    void Serialize(int32_t& value) { Serializei(&value); }
    void Serialize(float& value) { Serializef(&value, kDefaultMaxDelta); }
    void Serialize(float& value, float maxDelta) { Serializef(&value, maxDelta); }
    void Serialize(Quaternion& value) { Serializeq(&value, kDefaultMaxDelta); }
    void Serialize(Quaternion& value, float maxDelta) { Serializeq(&value, maxDelta); }
    void Serialize(Vector3& value) { Serializev(&value, kDefaultMaxDelta); }
    void Serialize(Vector3& value, float maxDelta) { Serializev(&value, maxDelta); }
    // A player travels as its index.
    void Serialize(NetworkPlayer& value) { Serializei(&value.index); }
    void Serialize(NetworkViewID& value) { Serializen(&value); }
    void Serialize(System::String*& value) { BitStreamCalls::Serialize(this, &value); }

    bool get_isReading() { return BitStreamCalls::get_isReading(this); }
    bool get_isWriting() { return BitStreamCalls::get_isWriting(this); }

    static void Describe(ri2var::ClassBuilder<BitStream>& c);
};
} // namespace RovedEngine
