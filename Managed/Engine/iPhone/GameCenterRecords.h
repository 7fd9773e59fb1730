#pragma once

// The plain records the engine's game-service layer fills for the managed Game
// Center platform: a player profile, an achievement's description, an
// achievement, a score. Their fields are the layout the layer writes.

#include "Managed/Engine/Textures/Texture2D.h"

namespace RovedEngine::SocialPlatforms::GameCenter
{
struct GcUserProfileData
{
    System::String* userName;
    System::String* userID;
    int32_t isFriend; // 1 = friend
    Texture2D* image;

    static void Describe(ri2var::ClassBuilder<GcUserProfileData>& c);
};

struct GcAchievementDescriptionData
{
    System::String* m_Identifier;
    System::String* m_Title;
    Texture2D* m_Image;
    System::String* m_AchievedDescription;
    System::String* m_UnachievedDescription;
    int32_t m_Hidden;
    int32_t m_Points;

    static void Describe(ri2var::ClassBuilder<GcAchievementDescriptionData>& c);
};

struct GcAchievementData
{
    System::String* m_Identifier;
    double m_PercentCompleted;
    int32_t m_Completed;
    int32_t m_Hidden;
    int32_t m_LastReportedDate; // seconds since 1970-01-01

    static void Describe(ri2var::ClassBuilder<GcAchievementData>& c);
};

struct GcScoreData
{
    System::String* m_Category; // the leaderboard
    int32_t m_ValueLow;
    int32_t m_ValueHigh;
    int32_t m_Date; // seconds since 1970-01-01
    System::String* m_FormattedValue;
    System::String* m_PlayerID;
    int32_t m_Rank;

    static void Describe(ri2var::ClassBuilder<GcScoreData>& c);
};
} // namespace RovedEngine::SocialPlatforms::GameCenter
