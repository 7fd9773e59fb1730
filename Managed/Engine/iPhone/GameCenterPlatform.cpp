/*
 * Links the managed social API to the platform's game service in both directions. A request stores
 * the caller's callback in a static slot, one for each kind, and makes a native call; the layer
 * answers through the callback wrappers, which turn its records into managed objects and invoke
 * the slot. Friends, users and achievement descriptions arrive piecemeal: an array is sized,
 * filled by index, given images and then handed over by a Trigger method. Requests that use
 * RequireAuthentication answer at once, with an empty or false result, when nobody is signed in.
 */
#include "Managed/Engine/iPhone/GameCenterPlatform.h"

#include "External/ManagedRuntime/Declare.h"
#include "Managed/Engine/Core/Debug.h"
#include "Managed/Engine/Mono/HandleHolder.h"

using namespace ri2var;

namespace RovedEngine::SocialPlatforms::GameCenter
{
namespace
{
constexpr const char* kGameCenterNamespace = "RovedEngine.SocialPlatforms.GameCenter";
// A tick is 100 nanoseconds, so a second has 10,000,000 of them; this base is the tick count at
// the start of 1970, counted from the start of year 1.
constexpr int64_t kTicksAt1970 = 621'355'968'000'000'000;
constexpr int64_t kTicksPerSecond = 10'000'000;

constexpr const char* kNotAuthenticatedMessage = "Not authenticated to the game service";
constexpr const char* kProfileIndexMessage = "Index out of bounds while adding a user profile";
constexpr const char* kDescriptionIndexMessage = "Index out of bounds while setting an achievement description image";
constexpr const char* kImageIndexMessage = "Index out of bounds while setting a user image";
constexpr const char* kImageNotSetMessage = "The user image was not set";
constexpr const char* kNoDescriptionsMessage = "No achievement descriptions returned";
constexpr const char* kNoAchievementsMessage = "No achievements returned";

// The product is formed in 64 bits, as 32 bits would overflow after 214 seconds. One day, 86,400
// seconds, adds 864,000,000,000 ticks and gives 621,356,832,000,000,000. Negative seconds give
// times before 1970.
System::DateTime SecondsSince1970(int32_t seconds)
{
    return System::DateTime::FromTicks(kTicksAt1970 + int64_t(seconds) * kTicksPerSecond);
}

void LogMessage(const char* text)
{
    Debug::Log(StringNew(text));
}

// A callback invoked on the failure path must exist, as in managed code.
template <typename Callback> Callback* Required(Callback* callback)
{
    // Applies where a request is answered on the spot. A callback that is merely stored may be
    // null, since the wrappers test their slot before they invoke it.
    if (callback == nullptr)
        RaiseNullReference();
    return callback;
}

// Makes a new array of the same length and order, so empty input gives an empty array and not
// null. Callers name Record themselves, because it cannot be deduced from the arguments.
template <typename Record, typename Data, typename Convert>
Array<Record*>* ConvertAll(Array<Data>* data, Convert convert)
{
    Array<Record*>* converted = NewArray<Record*>(data->Length());
    for (uintptr_t i = 0; i < data->Length(); ++i)
        (*converted)[intptr_t(i)] = convert((*data)[intptr_t(i)]);
    return converted;
}

// Creates the list on first use, so that callers can walk it without a null test.
System::Collections::Generic::List<GcLeaderboard*>* PendingBoards()
{
    if (GameCenterPlatform::s_PendingBoards == nullptr)
        GameCenterPlatform::s_PendingBoards = New<System::Collections::Generic::List<GcLeaderboard*>>();
    return GameCenterPlatform::s_PendingBoards;
}

// Returns the slot itself by reference, so an empty array made for a null slot stays there for
// later calls.
template <typename T> Array<T*>*& EmptyWhenNull(Array<T*>*& array)
{
    if (array == nullptr)
        array = NewArray<T*>(0);
    return array;
}
} // namespace

// ---- Record conversions ----

SocialAchievement* ToAchievement(const GcAchievementData& data)
{
    // The flags arrive as numbers, and any value but 0 counts as true.
    return New<SocialAchievement>(data.m_Identifier, data.m_PercentCompleted, data.m_Completed != 0,
                                  data.m_Hidden != 0, SecondsSince1970(data.m_LastReportedDate));
}

SocialAchievementDescription* ToAchievementDescription(const GcAchievementDescriptionData& data)
{
    return New<SocialAchievementDescription>(data.m_Identifier, data.m_Title, data.m_Image, data.m_AchievedDescription,
                                             data.m_UnachievedDescription, data.m_Hidden != 0, data.m_Points);
}

SocialScore* ToScore(const GcScoreData& data)
{
    // The score arrives as two 32-bit halves. The low half must be widened as unsigned: high 1
    // with low -1 gives 4,294,967,296 + 4,294,967,295 = 8,589,934,591, where sign extension would
    // subtract 1 instead. Negative scores survive too: high -1 with low -2 gives -2.
    const int64_t value = int64_t(uint64_t(uint32_t(data.m_ValueHigh)) << 32) + int64_t(uint32_t(data.m_ValueLow));
    return New<SocialScore>(data.m_Category, value, data.m_PlayerID, SecondsSince1970(data.m_Date),
                            data.m_FormattedValue, data.m_Rank);
}

SocialUserProfile* ToUserProfile(const GcUserProfileData& data)
{
    // Here just the value 1 counts as a friend, unlike the flags above, where any nonzero value
    // will do. The state is set to offline for every profile, as no state is read from the record.
    return New<SocialUserProfile>(data.userName, data.userID, data.isFriend == 1, Impl::kUserStateOffline,
                                  data.image);
}

namespace
{
// The array must have been sized beforehand, as it does not grow here. A null array or an index
// outside it is logged and the profile dropped, so one bad index does not stop the rest of the
// list.
void AddToArray(const GcUserProfileData& data, Array<SocialUserProfile*>*& array, int32_t index)
{
    if (array == nullptr || index < 0 || uintptr_t(index) >= array->Length())
    {
        LogMessage(kProfileIndexMessage);
        return;
    }
    (*array)[index] = ToUserProfile(data);
}
} // namespace

// ---- GcLeaderboard ----

void GcLeaderboard::SetScores(Array<GcScoreData>* scores)
{
    // Without a board to fill, the scores are ignored and not even converted. The other setters
    // below follow the same rule.
    if (m_GenericLeaderboard != nullptr)
        m_GenericLeaderboard->SetScores(ConvertAll<SocialScore>(scores, ToScore));
}

void GcLeaderboard::SetLocalScore(GcScoreData score)
{
    if (m_GenericLeaderboard != nullptr)
        m_GenericLeaderboard->SetLocalUserScore(ToScore(score));
}

void GcLeaderboard::SetMaxRange(uint32_t maxRange)
{
    if (m_GenericLeaderboard != nullptr)
        m_GenericLeaderboard->SetMaxRange(maxRange);
}

void GcLeaderboard::SetTitle(System::String* title)
{
    if (m_GenericLeaderboard != nullptr)
        m_GenericLeaderboard->SetTitle(title);
}

// LoadLeaderboardScores also disposes a loader it replaces, and that loader is still finalised
// later, so Dispose has to bear a second call.
void GcLeaderboard::Finalize()
{
    FinalizeAfterRelease(this, [this] { Dispose(); });
}

void GcLeaderboard::Describe(ClassBuilder<GcLeaderboard>& c)
{
    using Self = GcLeaderboard;
    c.Name(kGameCenterNamespace, "GcLeaderboard")
        .RI2VAR_FIELD(m_InternalLeaderboard, kFieldPrivate)
        .RI2VAR_FIELD(m_GenericLeaderboard, kFieldPrivate)
        .RI2VAR_METHOD(Contains)
        .RI2VAR_METHOD(SetScores)
        .RI2VAR_METHOD(SetLocalScore)
        .RI2VAR_METHOD(SetMaxRange)
        .RI2VAR_METHOD(SetTitle)
        .RI2VAR_METHOD(Loading)
        .RI2VAR_METHOD(Dispose)
        .RI2VAR_OVERRIDE(Finalize);
}

// ---- Requests ----

void GameCenterPlatform::Authenticate(SocialLocalUser*, BoolCallback* callback)
{
    // Stored before the native call, so that an answer given during that call already finds it.
    // The slot holds one callback: a second request made before the answer replaces the first
    // one's. The user argument is ignored, as there is one shared local record.
    s_OnAuthenticated = callback;
    GameCenterCalls::Internal_Authenticate();
}

// Makes no sign-in check of its own; when nobody is signed in, the layer answers through
// FriendsCallbackWrapper.
void GameCenterPlatform::LoadFriends(SocialLocalUser*, BoolCallback* callback)
{
    s_OnFriendsLoaded = callback;
    GameCenterCalls::Internal_LoadFriends();
}

SocialLocalUser* GameCenterPlatform::get_localUser()
{
    if (s_LocalUserRecord == nullptr)
        s_LocalUserRecord = New<SocialLocalUser>();
    // The record is refreshed here only while it still has the default id, so a user who was
    // signed in before any callback arrived is picked up. Once a real id is stored, later changes
    // come in through AuthenticateCallbackWrapper.
    if (GameCenterCalls::Internal_Authenticated() &&
        StringToUTF8(s_LocalUserRecord->get_id()) == Impl::kDefaultUserID)
        PopulateLocalUser();
    return s_LocalUserRecord;
}

void GameCenterPlatform::LoadAchievementDescriptions(
    System::Action<Array<SocialAchievementDescription*>*>* callback)
{
    // When nobody is signed in, the callback runs before this method returns, with an empty array
    // and not null. No slot is touched, so an earlier request that still waits keeps its callback.
    if (!RequireAuthentication())
        return Required(callback)->Invoke(NewArray<SocialAchievementDescription*>(0));
    s_OnDescriptionsLoaded = callback;
    GameCenterCalls::Internal_LoadAchievementDescriptions();
}

void GameCenterPlatform::LoadAchievements(System::Action<Array<SocialAchievement*>*>* callback)
{
    if (!RequireAuthentication())
        return Required(callback)->Invoke(NewArray<SocialAchievement*>(0));
    s_OnAchievementsLoaded = callback;
    GameCenterCalls::Internal_LoadAchievements();
}

void GameCenterPlatform::ReportProgress(System::String* id, double progress, BoolCallback* callback)
{
    if (!RequireAuthentication())
        return Required(callback)->Invoke(false);
    s_OnProgressReported = callback;
    GameCenterCalls::Internal_ReportProgress(id, progress);
}

// The score goes out whole as 64 bits, whereas loaded scores come back in two halves that ToScore
// joins.
void GameCenterPlatform::ReportScore(int64_t score, System::String* board, BoolCallback* callback)
{
    if (!RequireAuthentication())
        return Required(callback)->Invoke(false);
    s_OnScoreReported = callback;
    GameCenterCalls::Internal_ReportScore(score, board);
}

void GameCenterPlatform::LoadScores(System::String* category, System::Action<Array<SocialScore*>*>* callback)
{
    if (!RequireAuthentication())
        return Required(callback)->Invoke(NewArray<SocialScore*>(0));
    s_OnScoresLoaded = callback;
    GameCenterCalls::Internal_LoadScores(category);
}

// Starts a load that fills the given board in place: the loader made here receives the title,
// range and scores and passes them to the board, and LeaderboardCallbackWrapper then reports
// success or failure.
void GameCenterPlatform::LoadLeaderboardScores(SocialLeaderboard* board, BoolCallback* callback)
{
    if (!RequireAuthentication())
        return Required(callback)->Invoke(false);
    // Tested after the sign-in check, so a null board raises only for a signed-in user; otherwise
    // the callback just gets false.
    if (board == nullptr)
        RaiseNullReference();
    s_OnLeaderboardLoaded = callback;
    // A new load of a board replaces its earlier loader, whose native record is
    // freed now rather than kept for the life of the class.
    auto* boards = PendingBoards();
    // Runs backwards because RemoveAt moves later items down: after item 1 of three is removed,
    // the old item 2 sits at 1, and a forward loop would step over it.
    for (int32_t i = boards->get_Count() - 1; i >= 0; --i)
    {
        GcLeaderboard* old = boards->get_Item(i);
        if (old->Contains(board))
        {
            old->Dispose();
            boards->RemoveAt(i);
        }
    }
    GcLeaderboard* loader = New<GcLeaderboard>(board);
    // Added before the native call: the list keeps the loader reachable, so it is not finalised
    // while the load runs, and IsLoading can find it.
    boards->Add(loader);
    Array<System::String*>* filter = board->GetUserFilter();
    // A user filter with entries takes precedence, and the board's range and user scope are then
    // not sent. A null or empty filter selects the load by range.
    if (filter != nullptr && filter->Length() > 0)
        GameCenterCalls::Leaderboard_LoadScoresWithUsers(loader, board->get_id(), board->get_timeScope(), filter);
    else
        GameCenterCalls::Leaderboard_LoadScores(loader, board->get_id(), board->get_range().from,
                                                board->get_range().count, board->get_userScope(),
                                                board->get_timeScope());
}

// The first match is enough, because LoadLeaderboardScores leaves at most one loader for a board.
// A board that was never loaded gives false, and so does a missing sign-in, which is also logged.
bool GameCenterPlatform::IsLoading(SocialLeaderboard* board)
{
    if (!RequireAuthentication())
        return false;
    auto* boards = PendingBoards();
    for (int32_t i = 0; i < boards->get_Count(); ++i)
        if (boards->get_Item(i)->Contains(board))
            return boards->get_Item(i)->Loading();
    return false;
}

// The profiles do not come back in one piece: SetUser stores them by index, and
// TriggerUsersCallbackWrapper then invokes the callback kept here.
void GameCenterPlatform::LoadUsers(Array<System::String*>* userIDs,
                                   System::Action<Array<SocialUserProfile*>*>* callback)
{
    if (!RequireAuthentication())
        return Required(callback)->Invoke(NewArray<SocialUserProfile*>(0));
    s_OnUsersLoaded = callback;
    GameCenterCalls::Internal_LoadUsers(userIDs);
}

// Has neither a sign-in check nor a callback, so the caller learns nothing of the outcome.
void GameCenterPlatform::ShowSpecificLeaderboardUI(System::String* id, int32_t timeScope)
{
    GameCenterCalls::Internal_ShowSpecificLeaderboardUI(id, timeScope);
}

void GameCenterPlatform::ShowDefaultAchievementBanner(bool show)
{
    GameCenterCalls::Internal_ShowDefaultAchievementBanner(show);
}

// Goes to the layer without a sign-in check, so a refusal, too, can reach the callback only
// through TriggerResetAchievementCallback.
void GameCenterPlatform::ResetAllAchievements(BoolCallback* callback)
{
    s_OnAchievementsReset = callback;
    GameCenterCalls::Internal_ResetAllAchievements();
}

// Makes just the managed board; the GcLeaderboard that loads it is made later, by
// LoadLeaderboardScores.
SocialLeaderboard* GameCenterPlatform::CreateLeaderboard()
{
    return New<SocialLeaderboard>();
}

SocialAchievement* GameCenterPlatform::CreateAchievement()
{
    return New<SocialAchievement>();
}

// ---- Entry points ----

void GameCenterPlatform::AuthenticateCallbackWrapper(int32_t result)
{
    // Comes before the callback and whatever the result, so that the callback reads the current
    // user and not the one from before.
    PopulateLocalUser();
    if (BoolCallback* callback = s_OnAuthenticated)
    {
        // Cleared before the call, so that a callback which calls Authenticate again keeps the new
        // one it stores; clearing afterwards would wipe it. A later sign-in event with an empty
        // slot updates just the user.
        s_OnAuthenticated = nullptr;
        callback->Invoke(result == 1);
    }
}

// Overwrites the one shared record in place, so scripts that hold it see the new values without
// asking again. The friends list is not touched.
void GameCenterPlatform::PopulateLocalUser()
{
    if (s_LocalUserRecord == nullptr)
        s_LocalUserRecord = New<SocialLocalUser>();
    s_LocalUserRecord->SetAuthenticated(GameCenterCalls::Internal_Authenticated());
    s_LocalUserRecord->SetUserName(GameCenterCalls::Internal_UserName());
    s_LocalUserRecord->SetUserID(GameCenterCalls::Internal_UserID());
    s_LocalUserRecord->SetUnderage(GameCenterCalls::Internal_Underage());
    s_LocalUserRecord->SetImage(GameCenterCalls::Internal_UserImage());
}

void GameCenterPlatform::ClearAchievementDescriptions(int32_t size)
{
    // An array of the right size is kept together with its entries, which are then overwritten by
    // index. Going from 3 to 5 makes a new array with five null slots; 3 again keeps the old one.
    if (s_DescriptionCache == nullptr || s_DescriptionCache->Length() != uintptr_t(size))
        s_DescriptionCache = NewArray<SocialAchievementDescription*>(uintptr_t(size));
}

// Expects ClearAchievementDescriptions to have sized the cache. With no cache an empty one is put
// in place, so any index is then out of range. Unlike SetFriends, this does not log and skip.
void GameCenterPlatform::SetAchievementDescription(GcAchievementDescriptionData data, int32_t index)
{
    (*EmptyWhenNull(s_DescriptionCache))[index] = ToAchievementDescription(data);
}

// SetAchievementDescription must have filled this index first, as the image is attached to the
// description stored there. A bad index is logged and skipped.
void GameCenterPlatform::SetAchievementDescriptionImage(Texture2D* texture, int32_t index)
{
    if (s_DescriptionCache == nullptr || index < 0 || uintptr_t(index) >= s_DescriptionCache->Length())
    {
        LogMessage(kDescriptionIndexMessage);
        return;
    }
    (*s_DescriptionCache)[index]->SetImage(texture);
}

void GameCenterPlatform::TriggerAchievementDescriptionCallback()
{
    // With no cache the callback is not invoked at all, whereas an empty one is logged and still
    // delivered. The listener gets the cache itself and not a copy, so later writes by index show
    // in its array.
    if (s_OnDescriptionsLoaded == nullptr || s_DescriptionCache == nullptr)
        return;
    if (s_DescriptionCache->Length() == 0)
        LogMessage(kNoDescriptionsMessage);
    s_OnDescriptionsLoaded->Invoke(s_DescriptionCache);
}

void GameCenterPlatform::AchievementCallbackWrapper(Array<GcAchievementData>* result)
{
    // Returns before it looks at the result, so nothing is converted or logged when nobody
    // listens.
    if (s_OnAchievementsLoaded == nullptr)
        return;
    if (result->Length() == 0)
        LogMessage(kNoAchievementsMessage);
    s_OnAchievementsLoaded->Invoke(ConvertAll<SocialAchievement>(result, ToAchievement));
}

void GameCenterPlatform::ProgressCallbackWrapper(bool success)
{
    if (s_OnProgressReported != nullptr)
        s_OnProgressReported->Invoke(success);
}

// The slot is not cleared after use, in contrast to the sign-in callback: it stays until the next
// report replaces it, and this holds for the load wrappers as well.
void GameCenterPlatform::ScoreCallbackWrapper(bool success)
{
    if (s_OnScoreReported != nullptr)
        s_OnScoreReported->Invoke(success);
}

// Serves LoadScores by category, which delivers the scores to its callback; scores for a board
// object arrive through GcLeaderboard::SetScores instead.
void GameCenterPlatform::ScoreLoaderCallbackWrapper(Array<GcScoreData>* result)
{
    if (s_OnScoresLoaded != nullptr)
        s_OnScoresLoaded->Invoke(ConvertAll<SocialScore>(result, ToScore));
}

void GameCenterPlatform::LeaderboardCallbackWrapper(bool success)
{
    if (s_OnLeaderboardLoaded != nullptr)
        s_OnLeaderboardLoaded->Invoke(success);
}

// The layer's answer to a friends request made while not signed in.
void GameCenterPlatform::FriendsCallbackWrapper(int32_t result)
{
    if (s_OnFriendsLoaded != nullptr)
        s_OnFriendsLoaded->Invoke(result == 1);
}

// Called once for each friend, after the array has been sized and before
// TriggerFriendsCallbackWrapper hands it over.
void GameCenterPlatform::SetFriends(GcUserProfileData data, int32_t index)
{
    AddToArray(data, s_FriendProfiles, index);
}

void GameCenterPlatform::SetUser(GcUserProfileData data, int32_t index)
{
    AddToArray(data, s_UserProfiles, index);
}

void GameCenterPlatform::TriggerFriendsCallbackWrapper(int32_t result)
{
    // The friends are attached before the callback runs, so that it finds them on the local user.
    // This happens even when the result is not 1, as long as an array exists.
    if (s_FriendProfiles != nullptr)
        New<GameCenterPlatform>()->get_localUser()->SetFriends(s_FriendProfiles);
    if (s_OnFriendsLoaded != nullptr)
        s_OnFriendsLoaded->Invoke(result == 1);
}

// A listener gets an empty array, not null, when no profile was ever stored.
void GameCenterPlatform::TriggerUsersCallbackWrapper()
{
    if (s_OnUsersLoaded != nullptr)
        s_OnUsersLoaded->Invoke(EmptyWhenNull(s_UserProfiles));
}

void GameCenterPlatform::TriggerResetAchievementCallback(bool result)
{
    if (s_OnAchievementsReset != nullptr)
        s_OnAchievementsReset->Invoke(result);
}

// The array is taken by reference so that the static slot itself is replaced. As with the
// description cache, an array that already has the right size is kept with its entries.
void GameCenterPlatform::ResizeProfileArray(Array<SocialUserProfile*>*& array, int32_t size)
{
    if (array == nullptr || array->Length() != uintptr_t(size))
        array = NewArray<SocialUserProfile*>(uintptr_t(size));
}

// The profile at this index must have been stored first, as the image is attached to it. An index
// outside the array costs two log lines and raises nothing.
void GameCenterPlatform::SafeSetUserImage(Array<SocialUserProfile*>*& array, Texture2D* texture, int32_t index)
{
    if (array == nullptr || index < 0 || uintptr_t(index) >= array->Length())
    {
        LogMessage(kImageIndexMessage);
        LogMessage(kImageNotSetMessage);
        return;
    }
    (*array)[index]->SetImage(texture);
}

// Reads the flag in the local user record, which get_localUser first refreshes if it still has the
// default id. A temporary instance will do, because the record is static. Each refusal is logged,
// so a script that polls IsLoading while signed out logs every time.
bool GameCenterPlatform::RequireAuthentication()
{
    if (New<GameCenterPlatform>()->get_localUser()->get_authenticated())
        return true;
    LogMessage(kNotAuthenticatedMessage);
    return false;
}

// LoadScores and ShowLeaderboardUI each appear twice: the managed overloads have distinct C++
// names, so the second of each pair is registered by hand under the shared name. A renamed C++
// method must keep its managed name here, or managed callers no longer find it.
void GameCenterPlatform::Describe(ClassBuilder<GameCenterPlatform>& c)
{
    using Self = GameCenterPlatform;
    c.Name(kGameCenterNamespace, "GameCenterPlatform")
        .RI2VAR_STATIC_FIELD(s_OnAuthenticated, kFieldPrivate)
        .RI2VAR_STATIC_FIELD(s_OnFriendsLoaded, kFieldPrivate)
        .RI2VAR_STATIC_FIELD(s_OnDescriptionsLoaded, kFieldPrivate)
        .RI2VAR_STATIC_FIELD(s_OnAchievementsLoaded, kFieldPrivate)
        .RI2VAR_STATIC_FIELD(s_OnProgressReported, kFieldPrivate)
        .RI2VAR_STATIC_FIELD(s_OnScoreReported, kFieldPrivate)
        .RI2VAR_STATIC_FIELD(s_OnScoresLoaded, kFieldPrivate)
        .RI2VAR_STATIC_FIELD(s_OnLeaderboardLoaded, kFieldPrivate)
        .RI2VAR_STATIC_FIELD(s_OnUsersLoaded, kFieldPrivate)
        .RI2VAR_STATIC_FIELD(s_OnAchievementsReset, kFieldPrivate)
        .RI2VAR_STATIC_FIELD(s_DescriptionCache, kFieldPrivate)
        .RI2VAR_STATIC_FIELD(s_FriendProfiles, kFieldPrivate)
        .RI2VAR_STATIC_FIELD(s_UserProfiles, kFieldPrivate)
        .RI2VAR_STATIC_FIELD(s_LocalUserRecord, kFieldPrivate)
        .RI2VAR_STATIC_FIELD(s_PendingBoards, kFieldPrivate)
        .RI2VAR_METHOD(Authenticate)
        .RI2VAR_METHOD(LoadFriends)
        .RI2VAR_METHOD(get_localUser)
        .RI2VAR_METHOD(LoadAchievementDescriptions)
        .RI2VAR_METHOD(LoadAchievements)
        .RI2VAR_METHOD(ReportProgress)
        .RI2VAR_METHOD(ReportScore)
        .RI2VAR_METHOD(LoadScores)
        .Method<&Self::LoadLeaderboardScores>("LoadScores")
        .RI2VAR_METHOD(IsLoading)
        .RI2VAR_METHOD(LoadUsers)
        .RI2VAR_METHOD(ShowAchievementsUI)
        .Method<&Self::ShowLeaderboardUI>("ShowLeaderboardUI")
        .Method<&Self::ShowSpecificLeaderboardUI>("ShowLeaderboardUI")
        .RI2VAR_METHOD(ShowDefaultAchievementBanner)
        .RI2VAR_METHOD(ResetAllAchievements)
        .RI2VAR_METHOD(CreateLeaderboard)
        .RI2VAR_METHOD(CreateAchievement)
        .RI2VAR_METHOD(AuthenticateCallbackWrapper)
        .RI2VAR_METHOD(PopulateLocalUser)
        .RI2VAR_METHOD(ClearAchievementDescriptions)
        .RI2VAR_METHOD(SetAchievementDescription)
        .RI2VAR_METHOD(SetAchievementDescriptionImage)
        .RI2VAR_METHOD(TriggerAchievementDescriptionCallback)
        .RI2VAR_METHOD(AchievementCallbackWrapper)
        .RI2VAR_METHOD(ProgressCallbackWrapper)
        .RI2VAR_METHOD(ScoreCallbackWrapper)
        .RI2VAR_METHOD(ScoreLoaderCallbackWrapper)
        .RI2VAR_METHOD(LeaderboardCallbackWrapper)
        .RI2VAR_METHOD(FriendsCallbackWrapper)
        .RI2VAR_METHOD(ClearFriends)
        .RI2VAR_METHOD(ClearUsers)
        .RI2VAR_METHOD(SetFriends)
        .RI2VAR_METHOD(SetUser)
        .RI2VAR_METHOD(SetFriendImage)
        .RI2VAR_METHOD(SetUserImage)
        .RI2VAR_METHOD(TriggerFriendsCallbackWrapper)
        .RI2VAR_METHOD(TriggerUsersCallbackWrapper)
        .RI2VAR_METHOD(TriggerResetAchievementCallback)
        .RI2VAR_METHOD(ResizeProfileArray)
        .RI2VAR_METHOD(SafeSetUserImage)
        .RI2VAR_METHOD(RequireAuthentication);
}
} // namespace RovedEngine::SocialPlatforms::GameCenter
