/*
 * Registers the four engine records with the managed runtime under one namespace, giving each its
 * name and its fields. The Describe functions are independent of one another and keep no state.
 */
#include "Managed/Engine/iPhone/GameCenterRecords.h"

using namespace ri2var;

namespace RovedEngine::SocialPlatforms::GameCenter
{
namespace
{
// Shared by the four registrations so that they cannot drift into different namespaces.
constexpr const char* kNamespace = "RovedEngine.SocialPlatforms.GameCenter";
}

void GcUserProfileData::Describe(ClassBuilder<GcUserProfileData>& c)
{
    using Self = GcUserProfileData;
    // Here and in the other three registrations, every data field is listed in the order the
    // struct declares it. A field added to a struct needs its line here too.
    c.Name(kNamespace, "GcUserProfileData")
        .RI2VAR_FIELD(userName)
        .RI2VAR_FIELD(userID)
        .RI2VAR_FIELD(isFriend)
        .RI2VAR_FIELD(image);
}

void GcAchievementDescriptionData::Describe(ClassBuilder<GcAchievementDescriptionData>& c)
{
    using Self = GcAchievementDescriptionData;
    c.Name(kNamespace, "GcAchievementDescriptionData")
        .RI2VAR_FIELD(m_Identifier)
        .RI2VAR_FIELD(m_Title)
        .RI2VAR_FIELD(m_Image)
        .RI2VAR_FIELD(m_AchievedDescription)
        .RI2VAR_FIELD(m_UnachievedDescription)
        .RI2VAR_FIELD(m_Hidden)
        .RI2VAR_FIELD(m_Points);
}

void GcAchievementData::Describe(ClassBuilder<GcAchievementData>& c)
{
    using Self = GcAchievementData;
    c.Name(kNamespace, "GcAchievementData")
        .RI2VAR_FIELD(m_Identifier)
        .RI2VAR_FIELD(m_PercentCompleted)
        .RI2VAR_FIELD(m_Completed)
        .RI2VAR_FIELD(m_Hidden)
        .RI2VAR_FIELD(m_LastReportedDate);
}

void GcScoreData::Describe(ClassBuilder<GcScoreData>& c)
{
    using Self = GcScoreData;
    // The score value is registered as its two 32-bit fields; there is no combined 64-bit field to
    // look up.
    c.Name(kNamespace, "GcScoreData")
        .RI2VAR_FIELD(m_Category)
        .RI2VAR_FIELD(m_ValueLow)
        .RI2VAR_FIELD(m_ValueHigh)
        .RI2VAR_FIELD(m_Date)
        .RI2VAR_FIELD(m_FormattedValue)
        .RI2VAR_FIELD(m_PlayerID)
        .RI2VAR_FIELD(m_Rank);
}
} // namespace RovedEngine::SocialPlatforms::GameCenter
