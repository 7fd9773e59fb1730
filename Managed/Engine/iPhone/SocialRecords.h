/*
 * Lays out the managed record types and their accessors, which read or replace a single field
 * without checks, copies of arrays or change notices. Construction goes through the Ctor
 * functions, which set every field; after that the setters can change some fields while others
 * stay as constructed. Fields that seem related are independent, so whoever changes one must
 * update the other. Strings, textures, arrays and nested records are held by pointer and shared
 * with the caller, whereas ScoreRange travels by value.
 */
#pragma once

// The plain records the social platform hands to the application: player
// profiles and the local player, achievements and their descriptions, scores,
// leaderboards with their query settings and the score range. They hold data
// only; the platform fills them through their setters.

#include "External/ManagedRuntime/ClassLibrary.h"
#include "Managed/Engine/Textures/Texture2D.h"

namespace RovedEngine::SocialPlatforms::Impl
{
// The profile of a new record and of a short score before the platform fills it.
inline constexpr const char* kDefaultUserID = "0";
// The same number as Offline in the state table that ToString uses.
inline constexpr int32_t kUserStateOffline = 3;


// Base of the local player as well as the element type of its friends array, so a friend is a
// plain profile without friends or sign-in flags of its own.
struct SocialUserProfile : System::Object
{
    System::String* m_UserName;
    System::String* m_ID;
    bool m_IsFriend;
    // A plain number from 0 (Online) to 4 (Playing) in the name table; the constructor stores it
    // without a range check.
    int32_t m_State;
    Texture2D* m_Image;

    void Ctor();
    void Ctor(System::String* name, System::String* id, bool isFriend, int32_t state, Texture2D* image);
    void SetUserName(System::String* name) { m_UserName = name; }
    void SetUserID(System::String* id) { m_ID = id; }
    void SetImage(Texture2D* image) { m_Image = image; }
    System::String* get_userName() { return m_UserName; }
    System::String* get_id() { return m_ID; }
    bool get_isFriend() { return m_IsFriend; }
    int32_t get_state() { return m_State; }
    Texture2D* get_image() { return m_Image; }

    // Reads the fields at the time of the call, so a text taken earlier does not follow later
    // setter calls.
    System::String* ToString();

    static void Describe(ri2var::ClassBuilder<SocialUserProfile>& c);
};

struct SocialLocalUser : SocialUserProfile
{
    // The array itself is shared: SetFriends keeps the caller's pointer and get_friends hands the
    // same one back, so replacing an element is seen by everyone holding it.
    ri2var::Array<SocialUserProfile*>* m_Friends;
    // Independent of the profile fields: setting it neither loads a name or id nor clears them.
    bool m_Authenticated;
    bool m_Underage;

    void Ctor();
    void SetFriends(ri2var::Array<SocialUserProfile*>* friends) { m_Friends = friends; }
    void SetAuthenticated(bool value) { m_Authenticated = value; }
    void SetUnderage(bool value) { m_Underage = value; }
    ri2var::Array<SocialUserProfile*>* get_friends() { return m_Friends; }
    bool get_authenticated() { return m_Authenticated; }
    bool get_underage() { return m_Underage; }

    static void Describe(ri2var::ClassBuilder<SocialLocalUser>& c);
};

// The id and the percentage can be changed after construction; the completed flag, hidden flag and
// report date have getters only.
struct SocialAchievement : System::Object
{
    bool m_Completed;
    bool m_Hidden;
    System::DateTime m_LastReportedDate;
    System::String* m_ID;
    // Raising this to 100 through set_percentCompleted leaves m_Completed as it was.
    double m_PercentCompleted;

    void Ctor(System::String* id, double percentCompleted, bool completed, bool hidden, System::DateTime lastReportedDate);
    void Ctor(System::String* id, double percentCompleted);
    void Ctor();
    System::String* get_id() { return m_ID; }
    void set_id(System::String* id) { m_ID = id; }
    double get_percentCompleted() { return m_PercentCompleted; }
    void set_percentCompleted(double value) { m_PercentCompleted = value; }
    bool get_completed() { return m_Completed; }
    bool get_hidden() { return m_Hidden; }
    System::DateTime get_lastReportedDate() { return m_LastReportedDate; }

    System::String* ToString();

    static void Describe(ri2var::ClassBuilder<SocialAchievement>& c);
};

// Describes an achievement, while SocialAchievement holds the progress. The two are linked by
// nothing but equal ids, so changing one id with set_id breaks the match.
struct SocialAchievementDescription : System::Object
{
    System::String* m_Title;
    // Can be replaced through SetImage after construction, so a description may exist before its
    // picture does.
    Texture2D* m_Image;
    System::String* m_AchievedDescription;
    System::String* m_UnachievedDescription;
    bool m_Hidden;
    int32_t m_Points;
    System::String* m_ID;

    void Ctor(System::String* id, System::String* title, Texture2D* image, System::String* achievedDescription,
              System::String* unachievedDescription, bool hidden, int32_t points);
    void SetImage(Texture2D* image) { m_Image = image; }
    System::String* get_id() { return m_ID; }
    void set_id(System::String* id) { m_ID = id; }
    System::String* get_title() { return m_Title; }
    Texture2D* get_image() { return m_Image; }
    System::String* get_achievedDescription() { return m_AchievedDescription; }
    System::String* get_unachievedDescription() { return m_UnachievedDescription; }
    bool get_hidden() { return m_Hidden; }
    int32_t get_points() { return m_Points; }

    System::String* ToString();

    static void Describe(ri2var::ClassBuilder<SocialAchievementDescription>& c);
};

struct SocialScore : System::Object
{
    System::DateTime m_Date;
    // Stored separately from m_Value; set_value does not rebuild it, so it can show an older
    // number.
    System::String* m_FormattedValue;
    System::String* m_UserID;
    // Is -1 when the score was made by the two-argument constructor.
    int32_t m_Rank;
    System::String* m_LeaderboardID;
    int64_t m_Value;

    void Ctor(System::String* leaderboardID, int64_t value, System::String* userID, System::DateTime date,
              System::String* formattedValue, int32_t rank);
    void Ctor(System::String* leaderboardID, int64_t value);
    System::String* get_leaderboardID() { return m_LeaderboardID; }
    void set_leaderboardID(System::String* id) { m_LeaderboardID = id; }
    int64_t get_value() { return m_Value; }
    void set_value(int64_t value) { m_Value = value; }
    System::String* get_userID() { return m_UserID; }
    System::DateTime get_date() { return m_Date; }
    System::String* get_formattedValue() { return m_FormattedValue; }
    int32_t get_rank() { return m_Rank; }

    System::String* ToString();

    static void Describe(ri2var::ClassBuilder<SocialScore>& c);
};

// A plain value without an object base, embedded in the leaderboard and copied on every get and
// set.
struct ScoreRange
{
    int32_t from;
    int32_t count;

    static void Describe(ri2var::ClassBuilder<ScoreRange>& c);
};

// Holds the query (scopes, range, user filter) next to its outcome (scores, local score, title,
// maximum range). Changing the query leaves the outcome as it was, so old scores stay until
// SetScores replaces them.
struct SocialLeaderboard : System::Object
{
    bool m_Loading;
    SocialScore* m_LocalUserScore;
    // Unsigned, unlike the two int32_t members of ScoreRange, so take care when comparing them: a
    // negative int32_t converts to a very large number.
    uint32_t m_MaxRange;
    // Must not be null when ToString runs, and the same holds for m_UserIDs; an empty array is the
    // way to say there are none.
    ri2var::Array<SocialScore*>* m_Scores;
    System::String* m_Title;
    ri2var::Array<System::String*>* m_UserIDs;
    System::String* m_ID;
    int32_t m_UserScope;
    ScoreRange m_Range;
    int32_t m_TimeScope;

    void Ctor();
    void SetLocalUserScore(SocialScore* score) { m_LocalUserScore = score; }
    void SetMaxRange(uint32_t maxRange) { m_MaxRange = maxRange; }
    void SetScores(ri2var::Array<SocialScore*>* scores) { m_Scores = scores; }
    void SetTitle(System::String* title) { m_Title = title; }
    ri2var::Array<System::String*>* GetUserFilter() { return m_UserIDs; }
    void SetUserFilter(ri2var::Array<System::String*>* userIDs) { m_UserIDs = userIDs; }
    System::String* get_id() { return m_ID; }
    void set_id(System::String* id) { m_ID = id; }
    int32_t get_userScope() { return m_UserScope; }
    void set_userScope(int32_t value) { m_UserScope = value; }
    // Returns a copy: changing its count has no effect on the board until the range is passed back
    // through set_range.
    ScoreRange get_range() { return m_Range; }
    void set_range(ScoreRange value) { m_Range = value; }
    int32_t get_timeScope() { return m_TimeScope; }
    void set_timeScope(int32_t value) { m_TimeScope = value; }
    bool get_loading() { return m_Loading; }
    SocialScore* get_localUserScore() { return m_LocalUserScore; }
    uint32_t get_maxRange() { return m_MaxRange; }
    ri2var::Array<SocialScore*>* get_scores() { return m_Scores; }
    System::String* get_title() { return m_Title; }

    System::String* ToString();

    static void Describe(ri2var::ClassBuilder<SocialLeaderboard>& c);
};
} // namespace RovedEngine::SocialPlatforms::Impl
