#pragma once

// The native side of the managed Game Center platform over the game-service kit
// (External/GameKit): authentication, players and friends with their photos,
// achievements and their descriptions, progress, scores, leaderboards and the
// kit's screens. Results reach the managed platform class
// (RovedEngine.SocialPlatforms.GameCenter.GameCenterPlatform, found by name) at
// once from the kit's completion threads, or, for the final "done" callbacks,
// through a queue the player loop drains one entry per frame.

#include "Runtime/BaseClasses/ScriptingTypes.h"

#include <cstdint>
#include <memory>

// ---- GameCenterPlatform's internal calls ----

void GameCenterAuthenticate();
bool GameCenter_Authenticated();
ScriptingStringPtr GameCenter_UserName();
ScriptingStringPtr GameCenter_UserID();
bool GameCenter_Underage();
// The stored photo once signed in, else a new placeholder (kept as the photo).
ScriptingObjectPtr GameCenter_UserImage();
void GameCenter_LoadFriends();
// An array of player identifier strings.
void GameCenter_LoadUsers(ScriptingArrayPtr userIDs);
void GameCenter_LoadAchievementDescriptions();
void GameCenter_LoadAchievements();
void GameCenter_ReportProgress(ScriptingStringPtr identifier, double progress);
void GameCenter_ReportScore(int64_t score, ScriptingStringPtr leaderboard);
void GameCenter_LoadScores(ScriptingStringPtr leaderboard);
void GameCenter_ShowAchievementsUI();
void GameCenter_ShowLeaderboardUI();
// The same page as GameCenter_ShowLeaderboardUI: the board and scope are not applied.
void GameCenter_ShowSpecificLeaderboardUI(ScriptingStringPtr leaderboard, int32_t timeScope);
void GameCenter_ResetAllAchievements();
void GameCenter_ShowDefaultAchievementBanner(bool show);

// ---- GcLeaderboard's internal calls ----

// The native record a managed GcLeaderboard keeps; the scores it loads go to
// that managed object's "SetScores", "SetLocalScore", "SetMaxRange" and "SetTitle".
struct GcLeaderboardRecord;
GcLeaderboardRecord* GcLeaderboard_LoadScores(ScriptingObjectPtr managedLeaderboard, ScriptingStringPtr identifier,
                                              int32_t from, int32_t count, int32_t playerScope, int32_t timeScope);
GcLeaderboardRecord* GcLeaderboard_LoadScoresWithUsers(ScriptingObjectPtr managedLeaderboard,
                                                       ScriptingStringPtr identifier, int32_t timeScope,
                                                       ScriptingArrayPtr userIDs);
bool GcLeaderboard_Loading(const GcLeaderboardRecord* record);
// Frees the record and clears the managed object's pointer; a load in flight
// still finishes.
void GcLeaderboard_Dispose(GcLeaderboardRecord*& record);

// The internal calls of the managed platform and its leaderboard loader; added to
// the runtime's registrations when this layer is linked.
void RegisterGameCenterInternalCalls();

// ---- The frame's delivery ----

// The player loop's pump at the end of every frame, main thread: delivers the
// oldest queued callback, if any.
void DrainGameCenterCallbacks();
// Queued callbacks not yet delivered.
size_t GetQueuedGameCenterCallbackCount();
// Forgets the achievement cache, the stored photo and the queue, and loads the
// game kit again from the device root (tests).
void ResetGameCenterState();
