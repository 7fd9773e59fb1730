// Internal calls of the managed Game Center platform and its leaderboard loader,
// forwarded to the engine's Game Center layer.

#include "Managed/Engine/iPhone/GameCenterPlatform.h"
#include "Runtime/Mono/ScriptingInternalCalls.h"
#include "Runtime/iPhone/GameCenter.h"

namespace
{
namespace GC = RovedEngine::SocialPlatforms::GameCenter;

// Gives a reference to the object's own m_InternalLeaderboard field rather than a copy of its
// value. A write through it therefore changes the managed object, which is how
// GcLeaderboard_Dispose can clear the pointer and Keep can store a new one.
GcLeaderboardRecord*& RecordOf(GC::GcLeaderboard* self)
{
    return reinterpret_cast<GcLeaderboardRecord*&>(self->m_InternalLeaderboard);
}

// A loader asked to load again gets a new record: the one it held is freed first,
// so a repeated load does not leak it.
void Keep(GC::GcLeaderboard* self, GcLeaderboardRecord* record)
{
    // The argument was worked out before this body began, so the new load has already started when
    // the old record goes. The order of these two lines matters: disposing after the store would
    // free the new record and lose the old one.
    GcLeaderboard_Dispose(RecordOf(self));
    RecordOf(self) = record;
}

// The managed object goes along with the request as the target of the results, and the record that
// comes back is stored in that same object.
void GcLeaderboard_Internal_LoadScores(GC::GcLeaderboard* self, ScriptingStringPtr identifier, int32_t from,
                                       int32_t count, int32_t playerScope, int32_t timeScope)
{
    Keep(self, GcLeaderboard_LoadScores(reinterpret_cast<ScriptingObjectPtr>(self), identifier, from, count,
                                        playerScope, timeScope));
}

void GcLeaderboard_Internal_LoadScoresWithUsers(GC::GcLeaderboard* self, ScriptingStringPtr identifier,
                                                int32_t timeScope, ScriptingArrayPtr userIDs)
{
    Keep(self, GcLeaderboard_LoadScoresWithUsers(reinterpret_cast<ScriptingObjectPtr>(self), identifier, timeScope,
                                                 userIDs));
}

// Reads the record through the field each time, so after a second load the answer is about the
// newer record.
bool GcLeaderboard_Internal_Loading(GC::GcLeaderboard* self)
{
    return GcLeaderboard_Loading(RecordOf(self));
}

// Passing the field by reference leaves it cleared, so the managed object does not keep a pointer
// to freed memory.
void GcLeaderboard_Internal_Dispose(GC::GcLeaderboard* self)
{
    GcLeaderboard_Dispose(RecordOf(self));
}

} // namespace

void RegisterGameCenterInternalCalls()
{
    using namespace GC::GameCenterCalls;
    // The platform's calls bind straight to the layer's functions. Arguments cross from managed
    // code, so a changed signature here needs the same change on the managed side.
    RegisterInternalCall(Internal_Authenticate, &GameCenterAuthenticate);
    RegisterInternalCall(Internal_Authenticated, &GameCenter_Authenticated);
    RegisterInternalCall(Internal_UserName, &GameCenter_UserName);
    RegisterInternalCall(Internal_UserID, &GameCenter_UserID);
    RegisterInternalCall(Internal_Underage, &GameCenter_Underage);
    RegisterInternalCall(Internal_UserImage, &GameCenter_UserImage);
    RegisterInternalCall(Internal_LoadFriends, &GameCenter_LoadFriends);
    RegisterInternalCall(Internal_LoadAchievementDescriptions, &GameCenter_LoadAchievementDescriptions);
    RegisterInternalCall(Internal_LoadAchievements, &GameCenter_LoadAchievements);
    RegisterInternalCall(Internal_ReportProgress, &GameCenter_ReportProgress);
    RegisterInternalCall(Internal_ReportScore, &GameCenter_ReportScore);
    RegisterInternalCall(Internal_LoadScores, &GameCenter_LoadScores);
    RegisterInternalCall(Internal_ShowAchievementsUI, &GameCenter_ShowAchievementsUI);
    RegisterInternalCall(Internal_ShowLeaderboardUI, &GameCenter_ShowLeaderboardUI);
    RegisterInternalCall(Internal_LoadUsers, &GameCenter_LoadUsers);
    RegisterInternalCall(Internal_ResetAllAchievements, &GameCenter_ResetAllAchievements);
    RegisterInternalCall(Internal_ShowDefaultAchievementBanner, &GameCenter_ShowDefaultAchievementBanner);
    RegisterInternalCall(Internal_ShowSpecificLeaderboardUI, &GameCenter_ShowSpecificLeaderboardUI);
    // The leaderboard calls go through the wrappers above, because their record lives in a field
    // of the managed object.
    RegisterInternalCall(Leaderboard_LoadScores, &GcLeaderboard_Internal_LoadScores);
    RegisterInternalCall(Leaderboard_LoadScoresWithUsers, &GcLeaderboard_Internal_LoadScoresWithUsers);
    RegisterInternalCall(Leaderboard_Loading, &GcLeaderboard_Internal_Loading);
    RegisterInternalCall(Leaderboard_Dispose, &GcLeaderboard_Internal_Dispose);
}
