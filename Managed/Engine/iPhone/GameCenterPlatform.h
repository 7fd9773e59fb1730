/*
 * Pairs a set of typed engine-call constants with the two managed classes that use them. A request
 * on the platform object starts an engine operation; the reply arrives at a static entry point, so
 * the callbacks and partly built results live in static fields shared by all platform objects.
 * Friends, users and achievement descriptions each have an entry point that takes a size, others
 * that take an index, and one that triggers the callback. Leaderboard requests differ in that each
 * has its own GcLeaderboard, which ties the engine's work to one SocialLeaderboard.
 */
#pragma once

// The managed social platform over the engine's Game Center layer: each request
// keeps the caller's callback in a static slot and starts the engine's
// operation; the engine answers later by calling the static entry points below
// (and the leaderboard's) by name on the main thread, with plain data records
// that become the social records handed to the callbacks.

#include "External/ManagedRuntime/Collections.h"
#include "External/ManagedRuntime/Delegates.h"
#include "External/ManagedRuntime/InternalCall.h"
#include "Managed/Engine/iPhone/GameCenterRecords.h"
#include "Managed/Engine/iPhone/SocialRecords.h"

namespace RovedEngine::SocialPlatforms::GameCenter
{
using Impl::SocialAchievement;
using Impl::SocialAchievementDescription;
using Impl::SocialLeaderboard;
using Impl::SocialLocalUser;
using Impl::SocialScore;
using Impl::SocialUserProfile;

// Declared early because the call constants below name GcLeaderboard* in their signatures, while
// the struct's own inline members use those constants and so have to come after them.
struct GcLeaderboard;

// Adjacent string literals are joined by the compiler, so ROVED_GC "GcLeaderboard::Loading()"
// becomes "RovedEngine.SocialPlatforms.GameCenter.GcLeaderboard::Loading()". The macro is
// undefined after the namespace so that it does not reach files that include this header.
#define ROVED_GC "RovedEngine.SocialPlatforms.GameCenter."
namespace GameCenterCalls
{
using ri2var::InternalCall;
// In each constant the text gives the managed name and parameter types, and the second argument
// gives the same call as a C++ function type. A change to one needs the matching change to the
// other.
inline constexpr InternalCall<ROVED_GC "GameCenterPlatform::Internal_Authenticate()", void()> Internal_Authenticate;
inline constexpr InternalCall<ROVED_GC "GameCenterPlatform::Internal_Authenticated()", bool()> Internal_Authenticated;
inline constexpr InternalCall<ROVED_GC "GameCenterPlatform::Internal_UserName()", System::String*()> Internal_UserName;
inline constexpr InternalCall<ROVED_GC "GameCenterPlatform::Internal_UserID()", System::String*()> Internal_UserID;
inline constexpr InternalCall<ROVED_GC "GameCenterPlatform::Internal_Underage()", bool()> Internal_Underage;
inline constexpr InternalCall<ROVED_GC "GameCenterPlatform::Internal_UserImage()", Texture2D*()> Internal_UserImage;
inline constexpr InternalCall<ROVED_GC "GameCenterPlatform::Internal_LoadFriends()", void()> Internal_LoadFriends;
inline constexpr InternalCall<ROVED_GC "GameCenterPlatform::Internal_LoadAchievementDescriptions()", void()>
    Internal_LoadAchievementDescriptions;
inline constexpr InternalCall<ROVED_GC "GameCenterPlatform::Internal_LoadAchievements()", void()>
    Internal_LoadAchievements;
inline constexpr InternalCall<ROVED_GC "GameCenterPlatform::Internal_ReportProgress(System.String,System.Double)",
                              void(System::String*, double)>
    Internal_ReportProgress;
inline constexpr InternalCall<ROVED_GC "GameCenterPlatform::Internal_ReportScore(System.Int64,System.String)",
                              void(int64_t, System::String*)>
    Internal_ReportScore;
inline constexpr InternalCall<ROVED_GC "GameCenterPlatform::Internal_LoadScores(System.String)", void(System::String*)>
    Internal_LoadScores;
inline constexpr InternalCall<ROVED_GC "GameCenterPlatform::Internal_ShowAchievementsUI()", void()>
    Internal_ShowAchievementsUI;
inline constexpr InternalCall<ROVED_GC "GameCenterPlatform::Internal_ShowLeaderboardUI()", void()>
    Internal_ShowLeaderboardUI;
// A managed System.String[] appears on the C++ side as a pointer to an Array of String pointers.
inline constexpr InternalCall<ROVED_GC "GameCenterPlatform::Internal_LoadUsers(System.String[])",
                              void(ri2var::Array<System::String*>*)>
    Internal_LoadUsers;
inline constexpr InternalCall<ROVED_GC "GameCenterPlatform::Internal_ResetAllAchievements()", void()>
    Internal_ResetAllAchievements;
inline constexpr InternalCall<ROVED_GC "GameCenterPlatform::Internal_ShowDefaultAchievementBanner(System.Boolean)",
                              void(bool)>
    Internal_ShowDefaultAchievementBanner;
inline constexpr InternalCall<ROVED_GC "GameCenterPlatform::Internal_ShowSpecificLeaderboardUI(System.String,"
                                       "System.Int32)",
                              void(System::String*, int32_t)>
    Internal_ShowSpecificLeaderboardUI;

// These are instance calls: the object comes first in the C++ type but is left out of the managed
// parameter list, so five listed parameters become six here. The Leaderboard_ prefix keeps the
// name apart from Internal_LoadScores above, which belongs to the platform.
inline constexpr InternalCall<ROVED_GC "GcLeaderboard::Internal_LoadScores(System.String,System.Int32,System.Int32,"
                                       "System.Int32,System.Int32)",
                              void(GcLeaderboard*, System::String*, int32_t, int32_t, int32_t, int32_t)>
    Leaderboard_LoadScores;
inline constexpr InternalCall<ROVED_GC "GcLeaderboard::Internal_LoadScoresWithUsers(System.String,System.Int32,"
                                       "System.String[])",
                              void(GcLeaderboard*, System::String*, int32_t, ri2var::Array<System::String*>*)>
    Leaderboard_LoadScoresWithUsers;
inline constexpr InternalCall<ROVED_GC "GcLeaderboard::Loading()", bool(GcLeaderboard*)> Leaderboard_Loading;
inline constexpr InternalCall<ROVED_GC "GcLeaderboard::Dispose()", void(GcLeaderboard*)> Leaderboard_Dispose;
} // namespace GameCenterCalls
#undef ROVED_GC

// The loader of one leaderboard request; the engine keeps its native record in
// m_InternalLeaderboard and delivers the results to the members below.
struct GcLeaderboard : System::Object
{
    // Ctor does not set this, and the inline members do not read it: they pass the whole object to
    // the engine.
    void* m_InternalLeaderboard;
    // The board the request was made for, and also the key that Contains compares.
    SocialLeaderboard* m_GenericLeaderboard;

    void Ctor(SocialLeaderboard* board) { m_GenericLeaderboard = board; }
    // Compares by identity, not by content: two boards describing the same leaderboard do not
    // match unless they are the same object.
    bool Contains(SocialLeaderboard* board) { return m_GenericLeaderboard == board; }
    void SetScores(ri2var::Array<GcScoreData>* scores);
    void SetLocalScore(GcScoreData score);
    void SetMaxRange(uint32_t maxRange);
    void SetTitle(System::String* title);
    // Asks the engine on every call; no loading flag is kept on the managed side that could go
    // stale.
    bool Loading() { return GameCenterCalls::Leaderboard_Loading(this); }
    void Dispose() { GameCenterCalls::Leaderboard_Dispose(this); }
    void Finalize();

    static void Describe(ri2var::ClassBuilder<GcLeaderboard>& c);
};

// Has no instance fields, so every instance works on the same static slots. Creating a second
// platform object does not give separate callbacks or caches.
struct GameCenterPlatform : System::Object
{
    using BoolCallback = System::Action<bool>;

    // Static storage: seen by the collector.
    static inline BoolCallback* s_OnAuthenticated;
    // A slot holds one callback, not a queue, so it cannot keep two outstanding requests of the
    // same kind apart.
    static inline BoolCallback* s_OnFriendsLoaded;
    static inline System::Action<ri2var::Array<SocialAchievementDescription*>*>* s_OnDescriptionsLoaded;
    static inline System::Action<ri2var::Array<SocialAchievement*>*>* s_OnAchievementsLoaded;
    static inline BoolCallback* s_OnProgressReported;
    static inline BoolCallback* s_OnScoreReported;
    static inline System::Action<ri2var::Array<SocialScore*>*>* s_OnScoresLoaded;
    // Separate from s_OnScoresLoaded because the answers differ: LoadScores hands an array to its
    // callback, while LoadLeaderboardScores reports only a bool and its scores go through the
    // board's GcLeaderboard.
    static inline BoolCallback* s_OnLeaderboardLoaded;
    static inline System::Action<ri2var::Array<SocialUserProfile*>*>* s_OnUsersLoaded;
    static inline BoolCallback* s_OnAchievementsReset;
    static inline ri2var::Array<SocialAchievementDescription*>* s_DescriptionCache;
    // Filled across several engine calls, so it has to outlive each of them. ClearFriends passes
    // this slot by reference for resizing, and SetFriendImage later addresses it by index.
    static inline ri2var::Array<SocialUserProfile*>* s_FriendProfiles;
    static inline ri2var::Array<SocialUserProfile*>* s_UserProfiles;
    static inline SocialLocalUser* s_LocalUserRecord;
    // A static reference keeps these loaders reachable for the collector even when no caller holds
    // one while the engine is still working.
    static inline System::Collections::Generic::List<GcLeaderboard*>* s_PendingBoards;

    static void Cctor();

    // ---- Requests ----
    void Authenticate(SocialLocalUser* user, BoolCallback* callback);
    void LoadFriends(SocialLocalUser* user, BoolCallback* callback);
    SocialLocalUser* get_localUser();
    void LoadAchievementDescriptions(System::Action<ri2var::Array<SocialAchievementDescription*>*>* callback);
    void LoadAchievements(System::Action<ri2var::Array<SocialAchievement*>*>* callback);
    void ReportProgress(System::String* id, double progress, BoolCallback* callback);
    void ReportScore(int64_t score, System::String* board, BoolCallback* callback);
    void LoadScores(System::String* category, System::Action<ri2var::Array<SocialScore*>*>* callback);
    void LoadLeaderboardScores(SocialLeaderboard* board, BoolCallback* callback);
    bool IsLoading(SocialLeaderboard* board);
    void LoadUsers(ri2var::Array<System::String*>* userIDs, System::Action<ri2var::Array<SocialUserProfile*>*>* callback);
    void ShowAchievementsUI() { GameCenterCalls::Internal_ShowAchievementsUI(); }
    void ShowLeaderboardUI() { GameCenterCalls::Internal_ShowLeaderboardUI(); }
    void ShowSpecificLeaderboardUI(System::String* id, int32_t timeScope);
    // Static, like ResetAllAchievements, so it can be called without a platform object; the other
    // requests are instance methods.
    static void ShowDefaultAchievementBanner(bool show);
    static void ResetAllAchievements(BoolCallback* callback);
    SocialLeaderboard* CreateLeaderboard();
    SocialAchievement* CreateAchievement();

    // ---- Entry points the engine calls by name ----
    static void AuthenticateCallbackWrapper(int32_t result);
    // As with the other entry points here, the name and parameter list are a contract with the
    // engine, so renaming or reordering has to be done on both sides.
    static void PopulateLocalUser();
    static void ClearAchievementDescriptions(int32_t size);
    // The record is passed by value, but its strings and texture are pointers, so the copy still
    // refers to the same managed objects.
    static void SetAchievementDescription(GcAchievementDescriptionData data, int32_t index);
    static void SetAchievementDescriptionImage(Texture2D* texture, int32_t index);
    static void TriggerAchievementDescriptionCallback();
    static void AchievementCallbackWrapper(ri2var::Array<GcAchievementData>* result);
    static void ProgressCallbackWrapper(bool success);
    static void ScoreCallbackWrapper(bool success);
    static void ScoreLoaderCallbackWrapper(ri2var::Array<GcScoreData>* result);
    static void LeaderboardCallbackWrapper(bool success);
    static void FriendsCallbackWrapper(int32_t result);
    // The slot itself is passed, not just the array: a managed array has a fixed length, so
    // changing the size means storing a different array in the slot.
    static void ClearFriends(int32_t size) { ResizeProfileArray(s_FriendProfiles, size); }
    static void ClearUsers(int32_t size) { ResizeProfileArray(s_UserProfiles, size); }
    static void SetFriends(GcUserProfileData data, int32_t index);
    static void SetUser(GcUserProfileData data, int32_t index);
    static void SetFriendImage(Texture2D* texture, int32_t index) { SafeSetUserImage(s_FriendProfiles, texture, index); }
    static void SetUserImage(Texture2D* texture, int32_t index) { SafeSetUserImage(s_UserProfiles, texture, index); }
    static void TriggerFriendsCallbackWrapper(int32_t result);
    // Takes no result code, unlike the friends trigger: the users callback receives the profile
    // array itself, while the friends callback receives only a bool.
    static void TriggerUsersCallbackWrapper();
    static void TriggerResetAchievementCallback(bool result);

    // Taking a reference to the slot lets one routine serve both the friend and the user profiles.
    static void ResizeProfileArray(ri2var::Array<SocialUserProfile*>*& array, int32_t size);
    static void SafeSetUserImage(ri2var::Array<SocialUserProfile*>*& array, Texture2D* texture, int32_t index);
    static bool RequireAuthentication();

    static void Describe(ri2var::ClassBuilder<GameCenterPlatform>& c);
};

// Record conversions.
SocialAchievement* ToAchievement(const GcAchievementData& data);
SocialAchievementDescription* ToAchievementDescription(const GcAchievementDescriptionData& data);
// The record carries the score as two 32-bit fields, m_ValueLow and m_ValueHigh, while ReportScore
// takes a single 64-bit number.
SocialScore* ToScore(const GcScoreData& data);
SocialUserProfile* ToUserProfile(const GcUserProfileData& data);
} // namespace RovedEngine::SocialPlatforms::GameCenter
