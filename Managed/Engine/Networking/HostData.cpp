#include "Managed/Engine/Networking/HostData.h"

using namespace ri2var;

namespace RovedEngine
{
void HostData::Describe(ClassBuilder<HostData>& c)
{
    using Self = HostData;
    c.Name("RovedEngine", "HostData")
        .Sealed()
        .RI2VAR_FIELD(m_Nat, kFieldPrivate)
        .RI2VAR_FIELD(m_GameType, kFieldPrivate)
        .RI2VAR_FIELD(m_GameName, kFieldPrivate)
        .RI2VAR_FIELD(m_ConnectedPlayers, kFieldPrivate)
        .RI2VAR_FIELD(m_PlayerLimit, kFieldPrivate)
        .RI2VAR_FIELD(m_IP, kFieldPrivate)
        .RI2VAR_FIELD(m_Port, kFieldPrivate)
        .RI2VAR_FIELD(m_PasswordProtected, kFieldPrivate)
        .RI2VAR_FIELD(m_Comment, kFieldPrivate)
        .RI2VAR_FIELD(m_GUID, kFieldPrivate)
        .Constructor<&Self::Ctor>()
        .RI2VAR_METHOD(get_useNat)
        .RI2VAR_METHOD(set_useNat)
        .RI2VAR_METHOD(get_gameType)
        .RI2VAR_METHOD(set_gameType)
        .RI2VAR_METHOD(get_gameName)
        .RI2VAR_METHOD(set_gameName)
        .RI2VAR_METHOD(get_connectedPlayers)
        .RI2VAR_METHOD(set_connectedPlayers)
        .RI2VAR_METHOD(get_playerLimit)
        .RI2VAR_METHOD(set_playerLimit)
        .RI2VAR_METHOD(get_ip)
        .RI2VAR_METHOD(set_ip)
        .RI2VAR_METHOD(get_port)
        .RI2VAR_METHOD(set_port)
        .RI2VAR_METHOD(get_passwordProtected)
        .RI2VAR_METHOD(set_passwordProtected)
        .RI2VAR_METHOD(get_comment)
        .RI2VAR_METHOD(set_comment)
        .RI2VAR_METHOD(get_guid)
        .RI2VAR_METHOD(set_guid);
}

void HumanBoneLimit::Describe(ClassBuilder<HumanBoneLimit>& c)
{
    using Self = HumanBoneLimit;
    c.Name("RovedEngine", "HumanBoneLimit")
        .RI2VAR_FIELD(m_Min, kFieldPrivate)
        .RI2VAR_FIELD(m_Max, kFieldPrivate)
        .RI2VAR_FIELD(m_Center, kFieldPrivate)
        .RI2VAR_FIELD(m_AxisLength, kFieldPrivate)
        .RI2VAR_FIELD(m_UseDefaultValues, kFieldPrivate);
}

void HumanBone::Describe(ClassBuilder<HumanBone>& c)
{
    using Self = HumanBone;
    c.Name("RovedEngine", "HumanBone")
        .RI2VAR_FIELD(m_BoneName, kFieldPrivate)
        .RI2VAR_FIELD(m_HumanName, kFieldPrivate)
        .RI2VAR_FIELD(limit)
        .RI2VAR_METHOD(get_boneName)
        .RI2VAR_METHOD(set_boneName)
        .RI2VAR_METHOD(get_humanName)
        .RI2VAR_METHOD(set_humanName);
}

void SkeletonBone::Describe(ClassBuilder<SkeletonBone>& c)
{
    using Self = SkeletonBone;
    c.Name("RovedEngine", "SkeletonBone")
        .RI2VAR_FIELD(name)
        .RI2VAR_FIELD(position)
        .RI2VAR_FIELD(rotation)
        .RI2VAR_FIELD(scale)
        .RI2VAR_FIELD(transformModified);
}
} // namespace RovedEngine
