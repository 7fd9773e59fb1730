#pragma once

// Plain records the engine looks up by class and nothing in the program fills:
// RovedEngine.HostData (a game of the legacy master-server list) and
// RovedEngine.HumanBone with its limit record, RovedEngine.SkeletonBone (a bone's
// rest pose). Crossing to native code, HostData is
// refused (its address list is an array) and HumanBone converts field by field.

#include "Managed/Engine/BaseClasses/Object.h"
#include "Managed/Engine/Math/Quaternion.h"

namespace RovedEngine
{
struct HostData : System::Object
{
    int32_t m_Nat;
    System::String* m_GameType;
    System::String* m_GameName;
    int32_t m_ConnectedPlayers;
    int32_t m_PlayerLimit;
    ri2var::Array<System::String*>* m_IP;
    int32_t m_Port;
    int32_t m_PasswordProtected;
    System::String* m_Comment;
    System::String* m_GUID;

    void Ctor() {}

    bool get_useNat() { return m_Nat != 0; }
    void set_useNat(bool value) { m_Nat = value ? 1 : 0; }
    System::String* get_gameType() { return m_GameType; }
    void set_gameType(System::String* value) { m_GameType = value; }
    System::String* get_gameName() { return m_GameName; }
    void set_gameName(System::String* value) { m_GameName = value; }
    int32_t get_connectedPlayers() { return m_ConnectedPlayers; }
    void set_connectedPlayers(int32_t value) { m_ConnectedPlayers = value; }
    int32_t get_playerLimit() { return m_PlayerLimit; }
    void set_playerLimit(int32_t value) { m_PlayerLimit = value; }
    ri2var::Array<System::String*>* get_ip() { return m_IP; }
    void set_ip(ri2var::Array<System::String*>* value) { m_IP = value; }
    int32_t get_port() { return m_Port; }
    void set_port(int32_t value) { m_Port = value; }
    bool get_passwordProtected() { return m_PasswordProtected != 0; }
    void set_passwordProtected(bool value) { m_PasswordProtected = value ? 1 : 0; }
    System::String* get_comment() { return m_Comment; }
    void set_comment(System::String* value) { m_Comment = value; }
    System::String* get_guid() { return m_GUID; }
    void set_guid(System::String* value) { m_GUID = value; }

    static void Describe(ri2var::ClassBuilder<HostData>& c);
};

struct HumanBoneLimit
{
    Vector3 m_Min;
    Vector3 m_Max;
    Vector3 m_Center;
    float m_AxisLength;
    int32_t m_UseDefaultValues;

    static void Describe(ri2var::ClassBuilder<HumanBoneLimit>& c);
};

struct HumanBone
{
    System::String* m_BoneName;
    System::String* m_HumanName;
    HumanBoneLimit limit;

    System::String* get_boneName() { return m_BoneName; }
    void set_boneName(System::String* value) { m_BoneName = value; }
    System::String* get_humanName() { return m_HumanName; }
    void set_humanName(System::String* value) { m_HumanName = value; }

    static void Describe(ri2var::ClassBuilder<HumanBone>& c);
};

struct SkeletonBone
{
    System::String* name;
    Vector3 position;
    Quaternion rotation;
    Vector3 scale;
    int32_t transformModified;

    static void Describe(ri2var::ClassBuilder<SkeletonBone>& c);
};
} // namespace RovedEngine
