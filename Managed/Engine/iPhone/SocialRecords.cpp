/*
 * Gives new profile, achievement, score and leaderboard records their starting values, writes them
 * out as one-line texts, and registers their members with the managed runtime. Constructors that
 * take fewer arguments supply defaults and hand on to the fullest one, which stores what it gets
 * unchecked; the leaderboard assigns its fields directly. Each ToString turns its members into
 * UTF-8 pieces through Part, ValueText or an enum table, has Separated or Joined concatenate them,
 * and returns a new managed string. States and scopes are held as plain int32_t, so the tables
 * near the top are what gives them names.
 */
#include "Managed/Engine/iPhone/SocialRecords.h"

#include "External/ManagedRuntime/Declare.h"
#include "External/ManagedRuntime/Text.h"

#include <array>
#include <initializer_list>
#include <string>

using namespace ri2var;

namespace RovedEngine::SocialPlatforms::Impl
{
namespace
{
constexpr const char* kSocialNamespace = "RovedEngine.SocialPlatforms.Impl";
constexpr const char* kDefaultUserName = "Uninitialized";
constexpr const char* kDefaultAchievementID = "unknown";
// A new leaderboard's id, its title and its local score's board.
constexpr const char* kDefaultBoardText = "Invalid";
// Serves as both width and height, so each default profile gets a new 32 by 32 texture of its own.
constexpr int32_t kNewProfileImageSize = 32;
// Stands for AllTime in kTimeScopes, so a new leaderboard is not narrowed to a day or a week.
constexpr int32_t kDefaultTimeScope = 2;
// Between the parts of the profile and achievement text forms.
constexpr const char* kSeparator = " - ";

// Names for the numbers in m_State, read by the profile's ToString. kUserStateOffline in the
// header has to agree with the Offline entry here (3), or a default profile would print under
// another name.
constexpr std::array<System::EnumMember, 5> kUserStates{
    {{u"Online", 0}, {u"OnlineAndAway", 1}, {u"OnlineAndBusy", 2}, {u"Offline", 3}, {u"Playing", 4}}};
constexpr std::array<System::EnumMember, 2> kUserScopes{{{u"Global", 0}, {u"FriendsOnly", 1}}};
constexpr std::array<System::EnumMember, 3> kTimeScopes{{{u"Today", 0}, {u"Week", 1}, {u"AllTime", 2}}};

// One part of a text form: a label or a value's class-library text (null texts
// add nothing, as string concatenation does).
std::string Part(System::String* text)
{
    return text != nullptr ? StringToUTF8(text) : std::string();
}

// Puts nothing between the pieces, so callers pass labels, commas and spaces as pieces of their
// own.
System::String* Joined(std::initializer_list<std::string> parts)
{
    std::string text;
    for (const std::string& part : parts)
        text += part;
    return StringNew(text.c_str());
}

// Returns UTF-8 text and not a managed string, so callers still wrap the result in StringNew.
// Empty parts keep their place: "7", "" and "x" give "7 -  - x", which leaves the number of
// separators constant for a record type.
std::string Separated(std::initializer_list<std::string> parts)
{
    std::string text;
    // The first part is recognised by its address in the list and not by its text, so a later part
    // that is empty or equal to the first is still preceded by a separator.
    for (const std::string& part : parts)
        text += (&part == parts.begin() ? "" : kSeparator) + part;
    return text;
}

// A value's text as the class library writes it (its boxed ToString).
template <typename T> std::string ValueText(const T& value)
{
    // Boxing gives the value a runtime type, and the virtual call then reaches that type's own
    // ToString. The static type decides the result: a state or scope held as int32_t would come
    // out as a number such as 3, which is why those members go through EnumParsing instead.
    return Part(CallVirtual<&System::Object::ToString>(Box(value)));
}
} // namespace

// ---- Profiles ----

void SocialUserProfile::Ctor()
{
    // The resulting profile prints as "0 - Uninitialized - False - Offline".
    Ctor(StringNew(kDefaultUserName), StringNew(kDefaultUserID), false, kUserStateOffline,
         New<Texture2D>(kNewProfileImageSize, kNewProfileImageSize));
}

// Takes the name before the id, while ToString prints the id first; both are strings, so swapped
// arguments would compile. The friend flag and the state have no setter and get their values here.
void SocialUserProfile::Ctor(System::String* name, System::String* id, bool isFriend, int32_t state, Texture2D* image)
{
    m_UserName = name;
    m_ID = id;
    m_IsFriend = isFriend;
    m_State = state;
    m_Image = image;
}

System::String* SocialUserProfile::ToString()
{
    return StringNew(Separated({Part(m_ID), Part(m_UserName), ValueText(m_IsFriend),
                                Part(System::EnumParsing::ToString(kUserStates, m_State))})
                         .c_str());
}

// The fields are listed in the order the struct declares them. kFieldPrivate describes them to the
// managed side as private, although C++ code can reach them directly, so a new member needs both
// its declaration and an entry here to be visible through the runtime.
void SocialUserProfile::Describe(ClassBuilder<SocialUserProfile>& c)
{
    using Self = SocialUserProfile;
    c.Name(kSocialNamespace, "SocialUserProfile")
        .RI2VAR_FIELD(m_UserName, kFieldPrivate)
        .RI2VAR_FIELD(m_ID, kFieldPrivate)
        .RI2VAR_FIELD(m_IsFriend, kFieldPrivate)
        .RI2VAR_FIELD(m_State, kFieldPrivate)
        .RI2VAR_FIELD(m_Image, kFieldPrivate)
        .RI2VAR_METHOD(SetUserName)
        .RI2VAR_METHOD(SetUserID)
        .RI2VAR_METHOD(SetImage)
        .RI2VAR_METHOD(get_userName)
        .RI2VAR_METHOD(get_id)
        .RI2VAR_METHOD(get_isFriend)
        .RI2VAR_METHOD(get_state)
        .RI2VAR_METHOD(get_image)
        .RI2VAR_OVERRIDE(ToString);
}

void SocialLocalUser::Ctor()
{
    // The qualified name is required: a plain Ctor() here would call this same function again
    // without end.
    SocialUserProfile::Ctor();
    // An empty array and not null, so code that walks the friends of a new local user finds a
    // length of 0.
    m_Friends = NewArray<SocialUserProfile*>(0);
    m_Authenticated = false;
    m_Underage = false;
}

void SocialLocalUser::Describe(ClassBuilder<SocialLocalUser>& c)
{
    using Self = SocialLocalUser;
    // ToString is not registered because this type declares none. It inherits the profile's text,
    // in which the friends and the two flags do not appear.
    c.Name(kSocialNamespace, "SocialLocalUser")
        .Parent<SocialUserProfile>()
        .RI2VAR_FIELD(m_Friends, kFieldPrivate)
        .RI2VAR_FIELD(m_Authenticated, kFieldPrivate)
        .RI2VAR_FIELD(m_Underage, kFieldPrivate)
        .RI2VAR_METHOD(SetFriends)
        .RI2VAR_METHOD(SetAuthenticated)
        .RI2VAR_METHOD(SetUnderage)
        .RI2VAR_METHOD(get_friends)
        .RI2VAR_METHOD(get_authenticated)
        .RI2VAR_METHOD(get_underage);
}

// ---- Achievements ----

void SocialAchievement::Ctor(System::String* id, double percentCompleted, bool completed, bool hidden,
                             System::DateTime lastReportedDate)
{
    // Completion is stored as given and not worked out from the percentage, so 100.0 together with
    // false is a possible state.
    m_ID = id;
    m_PercentCompleted = percentCompleted;
    m_Completed = completed;
    m_Hidden = hidden;
    m_LastReportedDate = lastReportedDate;
}

void SocialAchievement::Ctor(System::String* id, double percentCompleted)
{
    // Zero ticks is midnight on 1 January of year 1, the earliest DateTime, so an achievement
    // created from an id and a percentage does not carry the time of its creation.
    Ctor(id, percentCompleted, false, false, System::DateTime::FromTicks(0));
}

void SocialAchievement::Ctor()
{
    Ctor(StringNew(kDefaultAchievementID), 0.0);
}

System::String* SocialAchievement::ToString()
{
    // A default achievement gives "unknown - 0 - False - False - " followed by the date. The
    // date's text comes from the class library.
    return StringNew(Separated({Part(m_ID), ValueText(m_PercentCompleted), ValueText(m_Completed), ValueText(m_Hidden),
                                ValueText(m_LastReportedDate)})
                         .c_str());
}

void SocialAchievement::Describe(ClassBuilder<SocialAchievement>& c)
{
    using Self = SocialAchievement;
    c.Name(kSocialNamespace, "SocialAchievement")
        .RI2VAR_FIELD(m_Completed, kFieldPrivate)
        .RI2VAR_FIELD(m_Hidden, kFieldPrivate)
        .RI2VAR_FIELD(m_LastReportedDate, kFieldPrivate)
        .RI2VAR_FIELD(m_ID, kFieldPrivate)
        .RI2VAR_FIELD(m_PercentCompleted, kFieldPrivate)
        .RI2VAR_METHOD(get_id)
        .RI2VAR_METHOD(set_id)
        .RI2VAR_METHOD(get_percentCompleted)
        .RI2VAR_METHOD(set_percentCompleted)
        .RI2VAR_METHOD(get_completed)
        .RI2VAR_METHOD(get_hidden)
        .RI2VAR_METHOD(get_lastReportedDate)
        .RI2VAR_OVERRIDE(ToString);
}

// There is no shorter form with defaults, so the creator supplies all seven values. The hidden
// flag comes before the points here, while the text prints the points first; a bool and an int32_t
// convert to each other silently, so check the order when editing a call.
void SocialAchievementDescription::Ctor(System::String* id, System::String* title, Texture2D* image,
                                        System::String* achievedDescription, System::String* unachievedDescription,
                                        bool hidden, int32_t points)
{
    m_ID = id;
    m_Title = title;
    m_Image = image;
    m_AchievedDescription = achievedDescription;
    m_UnachievedDescription = unachievedDescription;
    m_Hidden = hidden;
    m_Points = points;
}

System::String* SocialAchievementDescription::ToString()
{
    // The image has no part in the text. Both descriptions are printed, whether or not the
    // achievement is hidden.
    return StringNew(Separated({Part(m_ID), Part(m_Title), Part(m_AchievedDescription), Part(m_UnachievedDescription),
                                ValueText(m_Points), ValueText(m_Hidden)})
                         .c_str());
}

void SocialAchievementDescription::Describe(ClassBuilder<SocialAchievementDescription>& c)
{
    using Self = SocialAchievementDescription;
    c.Name(kSocialNamespace, "SocialAchievementDescription")
        .RI2VAR_FIELD(m_Title, kFieldPrivate)
        .RI2VAR_FIELD(m_Image, kFieldPrivate)
        .RI2VAR_FIELD(m_AchievedDescription, kFieldPrivate)
        .RI2VAR_FIELD(m_UnachievedDescription, kFieldPrivate)
        .RI2VAR_FIELD(m_Hidden, kFieldPrivate)
        .RI2VAR_FIELD(m_Points, kFieldPrivate)
        .RI2VAR_FIELD(m_ID, kFieldPrivate)
        .RI2VAR_METHOD(SetImage)
        .RI2VAR_METHOD(get_id)
        .RI2VAR_METHOD(set_id)
        .RI2VAR_METHOD(get_title)
        .RI2VAR_METHOD(get_image)
        .RI2VAR_METHOD(get_achievedDescription)
        .RI2VAR_METHOD(get_unachievedDescription)
        .RI2VAR_METHOD(get_hidden)
        .RI2VAR_METHOD(get_points)
        .RI2VAR_OVERRIDE(ToString);
}

// ---- Scores and leaderboards ----

void SocialScore::Ctor(System::String* leaderboardID, int64_t value, System::String* userID, System::DateTime date,
                       System::String* formattedValue, int32_t rank)
{
    m_LeaderboardID = leaderboardID;
    m_Value = value;
    m_UserID = userID;
    m_Date = date;
    m_FormattedValue = formattedValue;
    m_Rank = rank;
}

void SocialScore::Ctor(System::String* leaderboardID, int64_t value)
{
    // A score made from a board and a value alone belongs to the default user id "0", is dated by
    // the local clock at the moment of creation, and has rank -1 until a full construction gives
    // another.
    Ctor(leaderboardID, value, StringNew(kDefaultUserID), System::DateTime::get_Now(), StringEmpty(), -1);
}

System::String* SocialScore::ToString()
{
    // Uses Joined because each value has its own label: rank -1 and value 250 on board "b" start
    // as "Rank: -1, Value: 250, Leaderboard: b, User: 0, Date: ". The formatted value is left out;
    // the raw number is printed.
    return Joined({"Rank: ", ValueText(m_Rank), ", Value: ", ValueText(m_Value), ", Leaderboard: ",
                   Part(m_LeaderboardID), ", User: ", Part(m_UserID), ", Date: ", ValueText(m_Date)});
}

void SocialScore::Describe(ClassBuilder<SocialScore>& c)
{
    using Self = SocialScore;
    c.Name(kSocialNamespace, "SocialScore")
        .RI2VAR_FIELD(m_Date, kFieldPrivate)
        .RI2VAR_FIELD(m_FormattedValue, kFieldPrivate)
        .RI2VAR_FIELD(m_UserID, kFieldPrivate)
        .RI2VAR_FIELD(m_Rank, kFieldPrivate)
        .RI2VAR_FIELD(m_LeaderboardID, kFieldPrivate)
        .RI2VAR_FIELD(m_Value, kFieldPrivate)
        .RI2VAR_METHOD(get_leaderboardID)
        .RI2VAR_METHOD(set_leaderboardID)
        .RI2VAR_METHOD(get_value)
        .RI2VAR_METHOD(set_value)
        .RI2VAR_METHOD(get_userID)
        .RI2VAR_METHOD(get_date)
        .RI2VAR_METHOD(get_formattedValue)
        .RI2VAR_METHOD(get_rank)
        .RI2VAR_OVERRIDE(ToString);
}

void ScoreRange::Describe(ClassBuilder<ScoreRange>& c)
{
    using Self = ScoreRange;
    // Both fields are registered without kFieldPrivate, unlike those of the records, since the
    // range has no accessors.
    c.Name(kSocialNamespace, "ScoreRange").RI2VAR_FIELD(from).RI2VAR_FIELD(count);
}

void SocialLeaderboard::Ctor()
{
    // Has to be set before the local score and the title below, which both read m_ID.
    m_ID = StringNew(kDefaultBoardText);
    // Starts at 1 with a count of 10.
    m_Range = ScoreRange{1, 10};
    m_UserScope = 0;
    m_TimeScope = kDefaultTimeScope;
    m_Loading = false;
    // The cast makes the forwarded argument an int64_t, the type the two-argument score
    // constructor takes for its value.
    m_LocalUserScore = New<SocialScore>(m_ID, int64_t(0));
    m_MaxRange = 0;
    m_Scores = NewArray<SocialScore*>(0);
    // Title, id and the local score's board start as the same string object. A later set_id
    // replaces only m_ID, so the other two keep the old text until they are set themselves.
    m_Title = m_ID;
    m_UserIDs = NewArray<System::String*>(0);
}

System::String* SocialLeaderboard::ToString()
{
    // As with the class library's string concatenation, a missing array has no length to give.
    if (m_Scores == nullptr || m_UserIDs == nullptr)
        RaiseNullReference();
    // A new leaderboard gives "ID: Invalid, Title: Invalid, Loading: False, Range from: 1, count:
    // 10, MaxRange: 0, Scores: 0, UserScope: Global, TimeScope: AllTime, UserFilter: 0". Only the
    // array lengths are read, so null elements do no harm, and a null id or title leaves its label
    // with nothing after it.
    return Joined({"ID: ",           Part(m_ID),
                   ", Title: ",      Part(m_Title),
                   ", Loading: ",    ValueText(m_Loading),
                   ", Range from: ", ValueText(m_Range.from),
                   ", count: ",      ValueText(m_Range.count),
                   ", MaxRange: ",   ValueText(m_MaxRange),
                   ", Scores: ",     ValueText(int32_t(m_Scores->Length())),
                   ", UserScope: ",  Part(System::EnumParsing::ToString(kUserScopes, m_UserScope)),
                   ", TimeScope: ",  Part(System::EnumParsing::ToString(kTimeScopes, m_TimeScope)),
                   ", UserFilter: ", ValueText(int32_t(m_UserIDs->Length()))});
}

void SocialLeaderboard::Describe(ClassBuilder<SocialLeaderboard>& c)
{
    using Self = SocialLeaderboard;
    c.Name(kSocialNamespace, "SocialLeaderboard")
        .RI2VAR_FIELD(m_Loading, kFieldPrivate)
        .RI2VAR_FIELD(m_LocalUserScore, kFieldPrivate)
        .RI2VAR_FIELD(m_MaxRange, kFieldPrivate)
        .RI2VAR_FIELD(m_Scores, kFieldPrivate)
        .RI2VAR_FIELD(m_Title, kFieldPrivate)
        .RI2VAR_FIELD(m_UserIDs, kFieldPrivate)
        .RI2VAR_FIELD(m_ID, kFieldPrivate)
        .RI2VAR_FIELD(m_UserScope, kFieldPrivate)
        .RI2VAR_FIELD(m_Range, kFieldPrivate)
        .RI2VAR_FIELD(m_TimeScope, kFieldPrivate)
        .RI2VAR_METHOD(SetLocalUserScore)
        .RI2VAR_METHOD(SetMaxRange)
        .RI2VAR_METHOD(SetScores)
        .RI2VAR_METHOD(SetTitle)
        .RI2VAR_METHOD(GetUserFilter)
        .RI2VAR_METHOD(SetUserFilter)
        .RI2VAR_METHOD(get_id)
        .RI2VAR_METHOD(set_id)
        .RI2VAR_METHOD(get_userScope)
        .RI2VAR_METHOD(set_userScope)
        .RI2VAR_METHOD(get_range)
        .RI2VAR_METHOD(set_range)
        .RI2VAR_METHOD(get_timeScope)
        .RI2VAR_METHOD(set_timeScope)
        .RI2VAR_METHOD(get_loading)
        .RI2VAR_METHOD(get_localUserScore)
        .RI2VAR_METHOD(get_maxRange)
        .RI2VAR_METHOD(get_scores)
        .RI2VAR_METHOD(get_title)
        .RI2VAR_OVERRIDE(ToString);
}
} // namespace RovedEngine::SocialPlatforms::Impl
