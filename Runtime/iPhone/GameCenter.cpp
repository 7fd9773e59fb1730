/*
 * Bridges the scripts' Game Center platform class and the kit. Requests go to the kit with
 * completion blocks that may run on its own threads; these attach to the managed runtime, turn
 * players, scores, achievements and photos into managed records, and call the platform's methods
 * by name. Results with data are handed over at once, while plain completion signals mostly wait
 * in a locked queue that DrainGameCenterCallbacks empties one call at a time. Shared state is the
 * availability flag, the user image, the achievement cache and the two shown screens. The managed
 * runtime must be up before the first use, because the state captures its domain then.
 */
#include "Runtime/iPhone/GameCenter.h"

#include "Runtime/iPhone/ShellEntryPoints.h"

#include "External/Foundation/NSBundle.h"
#include "External/Foundation/NSStringFormat.h"
#include "External/GameKit/GameKit.h"
#include "External/ManagedRuntime/ClassLibrary.h"
#include "External/Platform/PlatformFolders.h"
#include "External/UIKit/UIApplication.h"
#include "External/UIKit/UIView.h"
#include "Managed/Engine/iPhone/GameCenterRecords.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Threads/ThreadUtility.h"
#include "Runtime/Mono/ScriptingApi.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Mono/ScriptingManagedCast.h"
#include "Runtime/Mono/ScriptingRuntime.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Textures/TextureFormat.h"
#include "Runtime/Utilities/MainThreadMessageQueue.h"
#include "Runtime/iPhone/EngineEntryPoints.h"

#include <algorithm>
#include <atomic>
#include <ctime>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace GC = RovedEngine::SocialPlatforms::GameCenter;

namespace
{
constexpr const char* kPlatformClass = "RovedEngine.SocialPlatforms.GameCenter.GameCenterPlatform";
// Marks a call without an argument. Since it travels in the same integer as real arguments, a
// genuine value of -1000 would be dropped and the method called with none.
constexpr int32_t kNoArgument = -1000;
constexpr const char kGameKitBundlePath[] = "/System/Library/Frameworks/GameKit.framework";
constexpr int32_t kPlaceholderSize = 76;

// Runs during static initialisation, so the internal calls are on the module list before any
// engine code starts. The comma expression exists to give the call a value that a global can hold.
[[maybe_unused]] const bool gInternalCallsAdded = (AddModuleInternalCalls(&RegisterGameCenterInternalCalls), true);

// ---- State ----

struct GameCenterState
{
    // Atomic because it is read without a lock, while ResetGameCenterState can write it again.
    std::atomic<bool> available{false};
    // The domain that kit threads attach to; taken once and kept for the life of the process.
    ScriptingDomainPtr domain = nullptr;
    // Guards userImage, which the photo callback replaces while a script may be reading it.
    std::mutex imageMutex;
    // A handle to the local player's image, 0 for none. Whoever replaces it frees the old handle
    // first, under imageMutex.
    ScriptingGCHandle userImage = 0;
};

// The game kit is loaded from its framework below the device root; Game Center
// is available when the framework has its local-player class (and the kit names
// a service to reach). A device without the framework has no Game Center.
bool LoadGameKit()
{
    std::unique_ptr<NSBundle> bundle = NSBundle::BundleWithPath(DeviceSystemPath(kGameKitBundlePath));
    // The order matters: the kit is loaded only after the bundle and its class are found, so a
    // device without the framework stops at the first test.
    return bundle != nullptr && bundle->ClassNamed("GKLocalPlayer") != nullptr && GKFrameworkLoad();
}

// Made on first use and never deleted, so a late callback at process exit still finds it. The
// static's initialiser runs once even when several threads arrive together. The first call also
// loads the kit.
GameCenterState& GetGameCenterState()
{
    static GameCenterState* state = []
    {
        auto* made = new GameCenterState();
        made->available = LoadGameKit();
        made->domain = ScriptingDomainGet();
        return made;
    }();
    return *state;
}

// Copied into each achievement report as it is built; changing it leaves reports already handed
// over as they were.
std::atomic<bool> gShowsCompletionBanner{false};
// True from the moment the sign-in screen takes the focus until the next authentication step
// without one gives it back.
std::atomic<bool> gPresentingSignIn{false};

// The achievements last loaded, by identifier.
struct AchievementCache
{
    std::mutex mutex;
    // Tells "loaded, but the player has no achievements" from "not loaded yet"; an empty map alone
    // could mean either.
    bool exists = false;
    std::map<std::string, GKAchievement> achievements;
};
AchievementCache& Cache()
{
    static AchievementCache cache;
    return cache;
}

// ---- Calling the managed platform ----

// Threads of the kit attach to the managed runtime for the length of one call.
class AttachedThread
{
public:
    // On the main thread the test stops before the attach, so m_Attached stays false there and the
    // destructor leaves the main thread attached. Elsewhere it is true only if the attach
    // succeeded.
    AttachedThread()
        : m_Attached(!CurrentThreadIsMainThread() && ScriptingAttachCurrentThread(GetGameCenterState().domain))
    {
    }
    ~AttachedThread()
    {
        if (m_Attached)
            ScriptingDetachCurrentThread();
    }
    AttachedThread(const AttachedThread&) = delete;
    AttachedThread& operator=(const AttachedThread&) = delete;
    // Must be checked before managed memory is touched: it is false on a kit thread whose attach
    // failed.
    bool CanRunManagedCode() const { return m_Attached || CurrentThreadIsMainThread(); }

private:
    bool m_Attached;
};

ScriptingClassPtr PlatformClass()
{
    return ri2var::ClassFromQualifiedName(kPlatformClass);
}

// One call of a method by name on the platform class (static) or on a managed
// leaderboard (instance). Arguments are added by the caller's filler.
template <typename Fill> void Call(ScriptingObjectPtr target, const char* method, Fill&& fill)
{
    // Attached before the filler runs, because fillers create managed strings, arrays and
    // textures. If the attach fails the call is dropped silently and the filler does not run.
    AttachedThread thread;
    if (!thread.CanRunManagedCode())
        return;
    // An instance call looks the method up on the target's own class; a null target means a static
    // method of the platform class.
    ScriptingClassPtr klass = target != nullptr ? ri2var::ObjectGetClass(ToManaged(target)) : PlatformClass();
    if (klass == nullptr)
        return;
    ScriptingInvocation invocation(klass, method);
    invocation.target = target;
    fill(invocation.arguments);
    // The count is settled after the filler, since the number of arguments is known only then.
    invocation.AdjustArgumentCount();
    invocation.CheckAndInvoke();
}

// Calls a static platform method on the calling thread, before returning, with one integer or with
// nothing when the argument is kNoArgument.
void CallImmediate(const char* method, int32_t argument)
{
    Call(nullptr, method,
         [argument](ScriptingArguments& arguments)
         {
             if (argument != kNoArgument)
                 arguments.AddInt(argument);
         });
}

// ---- The deferred queue ----

struct DeferredCall
{
    // Just the pointer is stored, so it must outlive the queue entry; the callers here pass string
    // literals.
    const char* method;
    int32_t argument;
};

// Guards gQueue. ReportProgressWithCache takes it while holding the cache mutex, so code holding
// this one must not then ask for the cache's.
std::mutex gQueueMutex;
std::deque<DeferredCall> gQueue;

// Usable from any thread, attached or not, because it touches no managed memory. Calls are
// delivered in the order they were queued, and each can carry one integer at most; results with
// arrays or objects go through Call instead.
void CallDeferred(const char* method, int32_t argument = kNoArgument)
{
    std::lock_guard lock(gQueueMutex);
    gQueue.push_back({method, argument});
}

// ---- Textures ----

Texture2D* NewTexture()
{
    // Null when the object cannot be created. The defaults are set here, before the callers give
    // the texture its size and format.
    auto* texture =
        static_cast<Texture2D*>(Object::CreateByClassID(ClassID::Texture2D, 0, kMemBaseObject, kCreateObjectDefault));
    if (texture != nullptr)
        texture->ResetToDefaults();
    return texture;
}

// The image of a player without a photo: a blank texture of the placeholder size.
ScriptingObjectPtr GameCenterMakeUserImage()
{
    Texture2D* texture = NewTexture();
    if (texture == nullptr)
        return nullptr;
    // Each call makes a new 76 by 76 texture, so players without a photo do not share one.
    texture->InitTexture(kPlaceholderSize, kPlaceholderSize, kTexFormatARGB32, kTextureCreateNoFill, 1, -1);
    return GetOrCreateScriptingWrapper(texture);
}

// The pixels go up to the device on the main thread, where the device lives.
class UploadTexture final : public MainThreadMessage
{
public:
    explicit UploadTexture(int32_t instanceID) : m_InstanceID(instanceID) {}
    void Execute() override
    {
        // The texture is looked up again by its ID. If it was destroyed between queueing and now,
        // the lookup gives null and nothing is uploaded, where a stored pointer would dangle.
        if (auto* texture = dynamic_cast<Texture2D*>(DereferenceInstanceID(m_InstanceID)))
            texture->UploadTexture(false);
    }

private:
    int32_t m_InstanceID;
};

// A photo as a texture of its size in points, or the placeholder without one.
ScriptingObjectPtr PhotoTexture(const GKImageRef& image)
{
    // This also covers a failed photo load, whose callers pass the null image on without looking
    // at the error.
    if (!image || image->width <= 0 || image->height <= 0)
        return GameCenterMakeUserImage();
    Texture2D* texture = NewTexture();
    if (texture == nullptr)
        return nullptr;
    texture->InitTexture(image->width, image->height, kTexFormatARGB32, 0, 1, -1);
    LoadImageIntoTexture(*texture, image->png.data(), image->png.size(), false, false);
    // Queued after the pixels are decoded, so the main thread finds them in place. The wrapper is
    // returned without waiting for the upload.
    QueueMainThreadMessage<UploadTexture>(texture->GetInstanceID());
    return GetOrCreateScriptingWrapper(texture);
}

ScriptingStringPtr Text(const std::string& text)
{
    return ScriptingStringNewWithLength(text.data(), text.size());
}

// Copies a managed string array to UTF-8. A null array gives an empty list and null elements are
// skipped, so {"a", null, "b"} gives two strings and positions need not match the array's.
std::vector<std::string> StringsOf(ScriptingArrayPtr array)
{
    std::vector<std::string> strings;
    auto* managed = reinterpret_cast<ri2var::Array<System::String*>*>(ToManaged(array));
    if (managed == nullptr)
        return strings;
    for (uintptr_t i = 0; i < managed->Length(); ++i)
        if (System::String* text = managed->Data()[i])
            strings.push_back(ri2var::StringToUTF8(text));
    return strings;
}

// ---- Players ----

// Counts the photos of one list of players; the last one signals the list complete.
struct PlayerListLoad
{
    bool friends;
    int32_t total;
    // Atomic because photo callbacks may finish on different threads. The increment returns the
    // new value, so with three players the callbacks see 1, 2 and 3, and just the one that sees 3
    // signals.
    std::atomic<int32_t> completed{0};
};

// Queues the end of a player list. The friends callback takes a success flag, which is 1 here even
// after a failed load; the users callback takes nothing.
void SignalPlayersComplete(bool friends)
{
    if (friends)
        CallDeferred("TriggerFriendsCallbackWrapper", 1);
    else
        CallDeferred("TriggerUsersCallbackWrapper");
}

// Hands a list to the platform in three stages: the clear with the count, one record per player
// with a placeholder image, then the photos as they arrive. friendIDs may be null and is used only
// during this call, so the caller can keep it on its stack.
void ProcessPlayers(const std::vector<GKPlayer>& players, bool friends, const std::set<std::string>* friendIDs)
{
    AttachedThread attached;
    if (!attached.CanRunManagedCode())
        return;
    // Sent first and at once, so the platform knows the count before the indexed records 0 to
    // count - 1 follow.
    CallImmediate(friends ? "ClearFriends" : "ClearUsers", int32_t(players.size()));
    if (players.empty())
    {
        // With no players there is no photo callback to signal completion, so it is done here.
        SignalPlayersComplete(friends);
        return;
    }
    auto load = std::make_shared<PlayerListLoad>();
    load->friends = friends;
    // Set before the first photo is requested, since a callback may run at once and compare
    // against it.
    load->total = int32_t(players.size());
    for (int32_t index = 0; index < int32_t(players.size()); ++index)
    {
        const GKPlayer& player = players[size_t(index)];
        // Everyone in a friends list is a friend; in a users list it depends on the identifier
        // being in the set.
        const bool isFriend = friends || (friendIDs != nullptr && friendIDs->count(player.playerID) != 0);
        // On the stack, where the collector sees the references it holds.
        GC::GcUserProfileData profile{reinterpret_cast<System::String*>(Text(player.alias)),
                                      reinterpret_cast<System::String*>(Text(player.playerID)), isFriend ? 1 : 0,
                                      reinterpret_cast<RovedEngine::Texture2D*>(GameCenterMakeUserImage())};
        Call(nullptr, friends ? "SetFriends" : "SetUser",
             [&](ScriptingArguments& arguments)
             {
                 arguments.AddStruct(&profile);
                 arguments.AddInt(index);
             });
        // The callback holds the shared counter and the index, not the player, so it can outlive
        // this function and its list.
        player.LoadPhotoForSize(GKPlayer::kPhotoSizeSmall,
                                [load, index](GKImageRef photo, NSErrorRef)
                                {
                                    AttachedThread attached;
                                    Call(nullptr, load->friends ? "SetFriendImage" : "SetUserImage",
                                         [&](ScriptingArguments& arguments)
                                         {
                                             arguments.AddObject(PhotoTexture(photo));
                                             arguments.AddInt(index);
                                         });
                                    // Counted even when the photo failed or the managed call was
                                    // dropped; otherwise one bad photo would keep the whole list
                                    // from completing.
                                    if (++load->completed == load->total)
                                        SignalPlayersComplete(load->friends);
                                });
    }
}

// The kit's player loads (class methods only).
struct PlayerWrapper
{
    static void LoadFriends();
    // Players by identifier; which of them are friends comes from the friends list.
    static void LoadUserIds(const std::vector<std::string>& identifiers);
};

// Chains two loads, the players and then the local player's friends, before handing over the list.
// No identifiers, a failed player load or an empty answer signals completion at once and leaves
// the platform's earlier users uncleared.
void PlayerWrapper::LoadUserIds(const std::vector<std::string>& identifiers)
{
    if (identifiers.empty())
    {
        SignalPlayersComplete(false);
        return;
    }
    GKPlayer::LoadPlayersForIdentifiers(identifiers,
                                        [](std::vector<GKPlayer> players, NSErrorRef error)
                                        {
                                            if (error || players.empty())
                                            {
                                                SignalPlayersComplete(false);
                                                return;
                                            }
                                            // Which of them are friends comes from the friends list.
                                            GKLocalPlayer::LocalPlayer().LoadFriendPlayers(
                                                [players](std::vector<GKPlayer> friends, NSErrorRef)
                                                {
                                                    std::set<std::string> friendIDs;
                                                    for (const GKPlayer& friendPlayer : friends)
                                                        friendIDs.insert(friendPlayer.playerID);
                                                    ProcessPlayers(players, false, &friendIDs);
                                                });
                                        });
}

// ---- Achievements ----

// A date as the platform describes it in its logs: "2026-01-02 03:04:05 +0000".
std::string DateDescription(int64_t secondsSince1970)
{
    const std::time_t time = std::time_t(secondsSince1970);
    // The reentrant conversion fills this local, since callbacks on several threads may format
    // dates together. A time it cannot convert is given as its plain number of seconds.
    std::tm utc{};
    if (gmtime_r(&time, &utc) == nullptr)
        return std::to_string(secondsSince1970);
    char text[40];
    std::strftime(text, sizeof(text), "%Y-%m-%d %H:%M:%S +0000", &utc);
    return text;
}

// The format needs one "%@" for the description, and the error must not be null.
void LogFailure(const char* format, const NSErrorRef& error)
{
    LogString(NSStringWithFormat(format, {error->localizedDescription}));
}

// Creates a managed string, so the thread must be able to run managed code. Flags become 1 or 0
// and the date is narrowed to the record's 32 bits.
GC::GcAchievementData AchievementData(const GKAchievement& achievement)
{
    return GC::GcAchievementData{reinterpret_cast<System::String*>(Text(achievement.identifier)),
                                 achievement.percentComplete, achievement.completed ? 1 : 0, achievement.hidden ? 1 : 0,
                                 int32_t(achievement.lastReportedDate)};
}

void ReplaceCache(const std::vector<GKAchievement>& achievements, bool onlyWhenAbsent)
{
    AchievementCache& cache = Cache();
    std::lock_guard lock(cache.mutex);
    // Protects progress recorded meanwhile. Suppose reports of 40 and 60 both start a load before
    // a cache exists: the first answer fills the cache and records 40, and the second must not put
    // the older loaded values back over it.
    if (onlyWhenAbsent && cache.exists)
        return;
    cache.achievements.clear();
    for (const GKAchievement& achievement : achievements)
        cache.achievements[achievement.identifier] = achievement;
    cache.exists = true;
}

// Sends progress only when it raises the cached value. With 50 cached, reports of 30 or 50 are not
// sent and 75 is; once 100 is cached, even 120 is not. The caller must not hold the cache mutex,
// which is taken here.
void ReportProgressWithCache(const std::string& identifier, double progress)
{
    GKAchievement report;
    {
        AchievementCache& cache = Cache();
        std::lock_guard lock(cache.mutex);
        auto cached = cache.achievements.find(identifier);
        if (cached != cache.achievements.end() &&
            (cached->second.percentComplete >= 100.0 || cached->second.percentComplete >= progress))
        {
            // A report that raises nothing is answered with 0 without reaching the kit.
            CallDeferred("ProgressCallbackWrapper", 0);
            return;
        }
        // An identifier the cache does not know gets a new entry, so a first report goes out
        // whatever its value.
        GKAchievement& achievement =
            cached != cache.achievements.end() ? cached->second : cache.achievements[identifier];
        achievement.identifier = identifier;
        achievement.percentComplete = progress;
        achievement.showsCompletionBanner = gShowsCompletionBanner;
        // A copy is taken under the lock so that the kit can be called after it is released, while
        // other threads change the cache.
        report = achievement;
    }
    GKAchievement::ReportAchievements({report},
                                      [](NSErrorRef error) { CallDeferred("ProgressCallbackWrapper", error ? 0 : 1); });
}

// ---- Scores ----

GC::GcScoreData ScoreData(const GKScore& score)
{
    return GC::GcScoreData{reinterpret_cast<System::String*>(Text(score.leaderboardIdentifier)),
                           int32_t(uint32_t(uint64_t(score.value))),
                           int32_t(score.value >> 32),
                           int32_t(score.date),
                           reinterpret_cast<System::String*>(Text(score.formattedValue)),
                           reinterpret_cast<System::String*>(Text(score.playerID)),
                           score.rank};
}

// Numbers the scores from 0 in list order, not by rank.
void LogScores(const std::vector<GKScore>& scores)
{
    for (size_t i = 0; i < scores.size(); ++i)
        LogString(NSStringWithFormat("Nr %d: %@ - %@ - %@\n", {int32_t(i), scores[i].playerID, scores[i].formattedValue,
                                                               DateDescription(scores[i].date)}));
}

// No scores give an array of length zero, not null, so the managed side can loop over it
// unchecked. The thread must be able to run managed code.
ScriptingArrayPtr ScoreArray(const std::vector<GKScore>& scores)
{
    auto* array = ri2var::NewArray<GC::GcScoreData>(scores.size());
    for (size_t i = 0; i < scores.size(); ++i)
        array->Data()[i] = ScoreData(scores[i]);
    return ToScriptingArray(array);
}

// What a managed GcLeaderboard's load keeps alive until it ends: the kit's
// leaderboard and the managed object (by a strong handle).
struct LeaderboardLoad
{
    std::shared_ptr<GKLeaderboard> leaderboard;
    // Strong, so the managed leaderboard is not collected while a load is running even if scripts
    // have dropped it. Freed when the last holder of this struct goes.
    ScriptingGCHandle managed = 0;
    ~LeaderboardLoad()
    {
        if (managed != 0)
            ScriptingGCHandleFree(managed);
    }
};

// Loads the scores and pushes them into the managed leaderboard with one call per property. The
// callback's copy of the shared pointer keeps the load alive even if the record is disposed
// meanwhile. The leaderboard must be set before this is called.
void LoadLeaderboardScores(const std::shared_ptr<LeaderboardLoad>& load)
{
    load->leaderboard->LoadScores(
        [load](std::vector<GKScore> scores, NSErrorRef error)
        {
            AttachedThread attached;
            if (!attached.CanRunManagedCode())
                return;
            // Null when the caller passed no managed leaderboard; the result is then logged and no
            // callback is queued.
            const ScriptingObjectPtr managed = ScriptingGCHandleGetTarget(load->managed);
            if (error)
            {
                LogFailure("Failed to load scores %@\n", error);
                if (managed != nullptr)
                    CallDeferred("LeaderboardCallbackWrapper", 0);
                return;
            }
            LogScores(scores);
            if (managed == nullptr)
                return;
            const GKLeaderboard& board = *load->leaderboard;
            Call(managed, "SetScores", [&](ScriptingArguments& arguments) { arguments.AddArray(ScoreArray(scores)); });
            // The local player may have no score on this board, in which case SetLocalScore is not
            // called.
            if (const std::shared_ptr<GKScore>& local = board.LocalPlayerScore())
            {
                GC::GcScoreData data = ScoreData(*local);
                Call(managed, "SetLocalScore", [&](ScriptingArguments& arguments) { arguments.AddStruct(&data); });
            }
            // The managed member takes the unsigned value itself: a box in its
            // place would be read as the number.
            Call(managed, "SetMaxRange",
                 [&](ScriptingArguments& arguments) { arguments.AddInt(int32_t(uint32_t(board.MaxRange()))); });
            Call(managed, "SetTitle",
                 [&](ScriptingArguments& arguments) { arguments.AddObject(ToScripting(Text(board.Title()))); });
            // Queued after the setters above have run, so a script's completion callback finds the
            // leaderboard already filled.
            CallDeferred("LeaderboardCallbackWrapper", 1);
        });
}

// ---- Wrappers of the kit's screens ----

// The kit's achievements: loads, reports, and its achievements screen. The shown
// instance is kept from its screen's presenting until the person is done.
class AchievementWrapper : public UIViewController
{
public:
    static void LoadAchievementDescriptions();
    static void LoadAchievements();
    static void ReportProgressWithIdentifier(double progress, const std::string& identifier);
    // Whether the screen is shown.
    bool ShowAchievementsUI();

private:
    // Null until a screen is presented, and also after presenting failed.
    std::shared_ptr<GKGameCenterViewController> m_AchievementsView;
};

// The kit's leaderboards screen; the shown instance is kept like the achievements'.
class LeaderboardWrapper : public UIViewController
{
public:
    // The identifier and time scope are not applied: the screen opens on its
    // leaderboards page.
    bool ShowLeaderboardUIWithTimeScope(const std::string& identifier, int32_t timeScope);

private:
    std::shared_ptr<GKGameCenterViewController> m_LeaderboardController;
};

// Non-null while the matching screen is up, which is how a second show is refused. The finish
// handler of PresentScreen empties them.
std::shared_ptr<AchievementWrapper> gShownAchievementWrapper;
std::shared_ptr<LeaderboardWrapper> gShownLeaderboardWrapper;

// Presents a new screen in the view state (1 achievements, 0 leaderboards) from
// the root view controller; when the person is done the kept wrapper is dropped,
// the screen dismissed and the game has its focus back. Null when the kit or a
// root view controller is missing.
template <typename Wrapper>
std::shared_ptr<GKGameCenterViewController> PresentScreen(int32_t viewState, std::shared_ptr<Wrapper>& kept)
{
    UIViewController* root = GetRootViewController();
    if (!GetGameCenterState().available || root == nullptr)
        return nullptr;
    auto screen = std::make_shared<GKGameCenterViewController>();
    screen->viewState = viewState;
    // gameCenterViewControllerDidFinish: of the wrapper, its Game Center delegate.
    screen->onFinish = [&kept](GKGameCenterViewController& finished)
    {
        // Moved to a local, not simply reset: the wrapper holds a reference to this very screen,
        // which must last through the dismissal below. The global is empty from here on, so a
        // script that reacts to the regained focus can show the screen again.
        std::shared_ptr<Wrapper> dropped = std::move(kept);
        finished.DismissViewController(true);
        SetApplicationFocus(true);
    };
    root->PresentViewController(screen, true);
    SetApplicationFocus(false);
    return screen;
}

bool AchievementWrapper::ShowAchievementsUI()
{
    m_AchievementsView = PresentScreen(1, gShownAchievementWrapper);
    return m_AchievementsView != nullptr;
}

bool LeaderboardWrapper::ShowLeaderboardUIWithTimeScope(const std::string&, int32_t)
{
    m_LeaderboardController = PresentScreen(0, gShownLeaderboardWrapper);
    return m_LeaderboardController != nullptr;
}

// A new wrapper shows its screen and is kept while it is shown; a second show of
// the same screen while one is up does nothing.
void ShowAchievementsScreen()
{
    if (gShownAchievementWrapper)
        return;
    // Stored before presenting, because PresentScreen works on the global itself. A failed
    // presentation clears it again, otherwise later attempts would be taken for a second show and
    // ignored.
    gShownAchievementWrapper = std::make_shared<AchievementWrapper>();
    if (!gShownAchievementWrapper->ShowAchievementsUI())
        gShownAchievementWrapper = nullptr;
}

void ShowLeaderboardScreen(const std::string& identifier, int32_t timeScope)
{
    if (gShownLeaderboardWrapper)
        return;
    gShownLeaderboardWrapper = std::make_shared<LeaderboardWrapper>();
    if (!gShownLeaderboardWrapper->ShowLeaderboardUIWithTimeScope(identifier, timeScope))
        gShownLeaderboardWrapper = nullptr;
}

// ---- Authentication ----

void AuthenticationStep(const std::shared_ptr<UIViewController>& signIn, NSErrorRef)
{
    if (signIn)
    {
        if (UIViewController* root = GetRootViewController())
            root->PresentViewController(signIn, true);
        gPresentingSignIn = true;
        SetApplicationFocus(false);
        // No callback is sent yet; the outcome comes with a later step.
        return;
    }
    // The exchange reads and clears the flag together, so the focus is returned once, and only if
    // a sign-in screen took it.
    if (gPresentingSignIn.exchange(false))
        SetApplicationFocus(true);
    if (!GKLocalPlayer::LocalPlayer().IsAuthenticated())
    {
        CallDeferred("AuthenticateCallbackWrapper", 0);
        return;
    }
    GKLocalPlayer::LocalPlayer().Player().LoadPhotoForSize(GKPlayer::kPhotoSizeSmall,
                                                           [](GKImageRef photo, NSErrorRef)
                                                           {
                                                               {
                                                                   // The inner block ends the image lock and the
                                                                   // thread's attachment before the callback is queued.
                                                                   AttachedThread thread;
                                                                   if (thread.CanRunManagedCode())
                                                                   {
                                                                       GameCenterState& state = GetGameCenterState();
                                                                       std::lock_guard lock(state.imageMutex);
                                                                       if (state.userImage != 0)
                                                                           ScriptingGCHandleFree(state.userImage);
                                                                       state.userImage =
                                                                           ScriptingGCHandleNew(PhotoTexture(photo));
                                                                   }
                                                               }
                                                               // Queued after the image is stored, so a script that
                                                               // asks for the user image in its callback gets the
                                                               // photo. Success is reported even when the photo
                                                               // could not be loaded, as signing in does not depend
                                                               // on it.
                                                               CallDeferred("AuthenticateCallbackWrapper", 1);
                                                           });
}
} // namespace

struct GcLeaderboardRecord
{
    // One share of the load; callbacks in flight hold others, so deleting the record does not end
    // a running load.
    std::shared_ptr<LeaderboardLoad> load;
};

// ---- GameCenterPlatform ----

void GameCenterAuthenticate()
{
    GKLocalPlayer& player = GKLocalPlayer::LocalPlayer();
    if (!GetGameCenterState().available)
        CallImmediate("AuthenticateCallbackWrapper", 0);
    else if (player.IsAuthenticated())
        CallImmediate("AuthenticateCallbackWrapper", 1);
    else
        player.SetAuthenticateHandler(&AuthenticationStep);
}

bool GameCenter_Authenticated()
{
    return GetGameCenterState().available && GKLocalPlayer::LocalPlayer().IsAuthenticated();
}

// Without Game Center the string is empty. Being signed in is not checked here, so scripts get
// whatever alias the kit has for the local player.
ScriptingStringPtr GameCenter_UserName()
{
    return Text(GetGameCenterState().available ? GKLocalPlayer::LocalPlayer().Player().alias : std::string());
}

ScriptingStringPtr GameCenter_UserID()
{
    return Text(GetGameCenterState().available ? GKLocalPlayer::LocalPlayer().Player().playerID : std::string());
}

bool GameCenter_Underage()
{
    return GetGameCenterState().available && GKLocalPlayer::LocalPlayer().IsUnderage();
}

// Gives the stored image while the player is signed in; otherwise it makes a placeholder and
// stores that instead. A signed-in player without a photo gets the same placeholder on later
// calls, whereas a signed-out one gets a new one each time.
ScriptingObjectPtr GameCenter_UserImage()
{
    GameCenterState& state = GetGameCenterState();
    std::lock_guard lock(state.imageMutex);
    // Checking the sign-in under the lock is fine because GameCenter_Authenticated does not take
    // imageMutex, which is not recursive.
    if (GameCenter_Authenticated() && state.userImage != 0)
        if (ScriptingObjectPtr image = ScriptingGCHandleGetTarget(state.userImage))
            return image;
    ScriptingObjectPtr placeholder = GameCenterMakeUserImage();
    if (state.userImage != 0)
        ScriptingGCHandleFree(state.userImage);
    state.userImage = ScriptingGCHandleNew(placeholder);
    return placeholder;
}

// When not signed in, the answer is an immediate failure; otherwise completion is signalled
// through the queue once the friends' photos are in.
void GameCenter_LoadFriends()
{
    if (!GameCenter_Authenticated())
    {
        CallImmediate("FriendsCallbackWrapper", 0);
        return;
    }
    PlayerWrapper::LoadFriends();
}

void PlayerWrapper::LoadFriends()
{
    GKLocalPlayer::LocalPlayer().LoadFriendPlayers(
        [](std::vector<GKPlayer> friends, NSErrorRef error)
        {
            // A failed load signals completion without clearing, so the platform keeps the friends
            // it had.
            if (error)
                SignalPlayersComplete(true);
            else
                ProcessPlayers(friends, true, nullptr);
        });
}

void GameCenter_LoadUsers(ScriptingArrayPtr userIDs)
{
    // Called for its effect: it loads the kit and captures the domain here, before kit threads
    // need it to attach.
    GetGameCenterState();
    PlayerWrapper::LoadUserIds(StringsOf(userIDs));
}

void GameCenter_LoadAchievementDescriptions()
{
    AchievementWrapper::LoadAchievementDescriptions();
}

// Works like ProcessPlayers: a clear with the count, one record per description, then the images,
// the last of which signals completion.
void AchievementWrapper::LoadAchievementDescriptions()
{
    GKAchievementDescription::LoadAchievementDescriptions(
        [](std::vector<GKAchievementDescription> descriptions, NSErrorRef error)
        {
            AttachedThread attached;
            if (!attached.CanRunManagedCode())
                return;
            if (error)
            {
                LogFailure("Failed to load achievement descriptions %@\n", error);
                // Both are queued, and the queue keeps their order, so the clear is delivered
                // before the completion callback.
                CallDeferred("ClearAchievementDescriptions", 0);
                CallDeferred("TriggerAchievementDescriptionCallback");
                return;
            }
            CallImmediate("ClearAchievementDescriptions", int32_t(descriptions.size()));
            if (descriptions.empty())
            {
                CallDeferred("TriggerAchievementDescriptionCallback");
                return;
            }
            // Shared by the image callbacks, which outlive this block. Each adds one, and the one
            // that reaches the total signals.
            auto completed = std::make_shared<std::atomic<int32_t>>(0);
            const int32_t total = int32_t(descriptions.size());
            for (int32_t index = 0; index < total; ++index)
            {
                const GKAchievementDescription& description = descriptions[size_t(index)];
                GC::GcAchievementDescriptionData data{
                    reinterpret_cast<System::String*>(Text(description.identifier)),
                    reinterpret_cast<System::String*>(Text(description.title)),
                    nullptr,
                    reinterpret_cast<System::String*>(Text(description.achievedDescription)),
                    reinterpret_cast<System::String*>(Text(description.unachievedDescription)),
                    description.hidden ? 1 : 0,
                    description.maximumPoints};
                Call(nullptr, "SetAchievementDescription",
                     [&](ScriptingArguments& arguments)
                     {
                         arguments.AddStruct(&data);
                         arguments.AddInt(index);
                     });
                description.LoadImage(
                    [completed, total, index](GKImageRef image, NSErrorRef imageError)
                    {
                        AttachedThread attached;
                        // A failed image is skipped, where a player's failed photo gets the
                        // placeholder. A load without an error but with no image still gets the
                        // placeholder through PhotoTexture.
                        if (!imageError)
                            Call(nullptr, "SetAchievementDescriptionImage",
                                 [&](ScriptingArguments& arguments)
                                 {
                                     arguments.AddObject(PhotoTexture(image));
                                     arguments.AddInt(index);
                                 });
                        // Outside the error test, so failed images count as well and the list
                        // still completes.
                        if (++*completed == total)
                            CallDeferred("TriggerAchievementDescriptionCallback");
                    });
            }
        });
}

void GameCenter_LoadAchievements()
{
    AchievementWrapper::LoadAchievements();
}

void AchievementWrapper::LoadAchievements()
{
    GKAchievement::LoadAchievements(
        [](std::vector<GKAchievement> achievements, NSErrorRef error)
        {
            if (error)
            {
                LogFailure("Failed to load achievements %@\n", error);
                // After a failure the script gets an empty array, while the cache keeps what it
                // had.
                achievements.clear();
            }
            else
            {
                ReplaceCache(achievements, false);
                for (size_t i = 0; i < achievements.size(); ++i)
                    LogString(NSStringWithFormat("Nr %d: %@ - %d - %@\n",
                                                 {int32_t(i), achievements[i].identifier, achievements[i].completed,
                                                  DateDescription(achievements[i].lastReportedDate)}));
            }
            // Called directly, not queued, because a queued call can carry just an integer. The
            // array is made inside the filler, where Call has already attached the thread.
            Call(nullptr, "AchievementCallbackWrapper",
                 [&](ScriptingArguments& arguments)
                 {
                     auto* array = ri2var::NewArray<GC::GcAchievementData>(achievements.size());
                     for (size_t i = 0; i < achievements.size(); ++i)
                         array->Data()[i] = AchievementData(achievements[i]);
                     arguments.AddArray(ToScriptingArray(array));
                 });
        });
}

void GameCenter_ReportProgress(ScriptingStringPtr identifier, double progress)
{
    // Converted to UTF-8 here, as the report may wait for a load and its callback needs a string
    // of its own.
    AchievementWrapper::ReportProgressWithIdentifier(progress, ScriptingStringToUTF8(identifier));
}

void AchievementWrapper::ReportProgressWithIdentifier(double progress, const std::string& name)
{
    bool cached;
    {
        // The lock covers this read alone. ReportProgressWithCache locks the same mutex, which is
        // not recursive, so holding it across that call would deadlock.
        std::lock_guard lock(Cache().mutex);
        cached = Cache().exists;
    }
    if (cached)
    {
        ReportProgressWithCache(name, progress);
        return;
    }
    GKAchievement::LoadAchievements(
        [name, progress](std::vector<GKAchievement> achievements, NSErrorRef error)
        {
            if (error)
                return;
            // Fills the cache only if no other load did so meanwhile; the report is then compared
            // with the current cache either way.
            ReplaceCache(achievements, true);
            ReportProgressWithCache(name, progress);
        });
}

// Scores are not cached or compared: each one goes to the kit, and the queue carries 1 or 0 back
// when it answers.
void GameCenter_ReportScore(int64_t score, ScriptingStringPtr leaderboard)
{
    GKScore report;
    report.leaderboardIdentifier = ScriptingStringToUTF8(leaderboard);
    report.value = score;
    GKScore::ReportScores({report}, [](NSErrorRef error) { CallDeferred("ScoreCallbackWrapper", error ? 0 : 1); });
}

void GameCenter_LoadScores(ScriptingStringPtr leaderboard)
{
    std::shared_ptr<GKLeaderboard> board = GKLeaderboard::Create();
    board->identifier = ScriptingStringToUTF8(leaderboard);
    board->timeScope = GKLeaderboardTimeScopeAllTime;
    // Ranks start at 1, so this range asks for the single best score of all time.
    board->rangeLocation = 1;
    board->rangeLength = 1;
    board->LoadScores(
        [](std::vector<GKScore> scores, NSErrorRef error)
        {
            if (error)
            {
                LogFailure("Failed to load scores %@\n", error);
                scores.clear();
            }
            else
                LogScores(scores);
            // Runs after a failure too, with an empty array, so the script's load always gets an
            // answer when managed code can run.
            Call(nullptr, "ScoreLoaderCallbackWrapper",
                 [&](ScriptingArguments& arguments) { arguments.AddArray(ScoreArray(scores)); });
        });
}

void GameCenter_ShowAchievementsUI()
{
    ShowAchievementsScreen();
}

void GameCenter_ShowLeaderboardUI()
{
    ShowLeaderboardScreen("", 0);
}

void GameCenter_ShowSpecificLeaderboardUI(ScriptingStringPtr identifier, int32_t timeScope)
{
    ShowLeaderboardScreen(ScriptingStringToUTF8(identifier), timeScope);
}

// Asks the kit to reset the achievements and queues 1 or 0 as the result. The local cache is not
// touched here.
void GameCenter_ResetAllAchievements()
{
    GKAchievement::ResetAchievements([](NSErrorRef error)
                                     { CallDeferred("TriggerResetAchievementCallback", error ? 0 : 1); });
}

void GameCenter_ShowDefaultAchievementBanner(bool show)
{
    gShowsCompletionBanner = show;
}

// ---- GcLeaderboard ----

GcLeaderboardRecord* GcLeaderboard_LoadScores(ScriptingObjectPtr managedLeaderboard, ScriptingStringPtr identifier,
                                              int32_t from, int32_t count, int32_t playerScope, int32_t timeScope)
{
    auto load = std::make_shared<LeaderboardLoad>();
    load->leaderboard = GKLeaderboard::Create();
    load->leaderboard->identifier = ScriptingStringToUTF8(identifier);
    load->leaderboard->timeScope = timeScope;
    load->leaderboard->playerScope = playerScope;
    load->leaderboard->rangeLocation = from;
    load->leaderboard->rangeLength = count;
    // Taken before the load starts, since its callback reads the handle.
    load->managed = ScriptingGCHandleNew(managedLeaderboard);
    LoadLeaderboardScores(load);
    return new GcLeaderboardRecord{load};
}

GcLeaderboardRecord* GcLeaderboard_LoadScoresWithUsers(ScriptingObjectPtr managedLeaderboard,
                                                       ScriptingStringPtr identifier, int32_t timeScope,
                                                       ScriptingArrayPtr userIDs)
{
    auto load = std::make_shared<LeaderboardLoad>();
    load->managed = ScriptingGCHandleNew(managedLeaderboard);
    // Returned while the leaderboard is still null: it can be built only once the players are
    // known. GcLeaderboard_Loading counts that stage as loading.
    auto* record = new GcLeaderboardRecord{load};
    const std::string board = ScriptingStringToUTF8(identifier);
    GKPlayer::LoadPlayersForIdentifiers(StringsOf(userIDs),
                                        [load, board, timeScope](std::vector<GKPlayer> players, NSErrorRef error)
                                        {
                                            if (error)
                                                LogFailure("Failed to init leaderboard with player ids %@\n", error);
                                            // If the players cannot be loaded, the scores still
                                            // come from an ordinary leaderboard with the same
                                            // identifier, not limited to those players.
                                            load->leaderboard = error ? GKLeaderboard::Create()
                                                                      : GKLeaderboard::CreateForPlayers(players);
                                            load->leaderboard->identifier = board;
                                            load->leaderboard->timeScope = timeScope;
                                            load->leaderboard->playerScope = 0;
                                            // Ranks 1 to 10 among the players found.
                                            load->leaderboard->rangeLocation = 1;
                                            load->leaderboard->rangeLength = 10;
                                            LoadLeaderboardScores(load);
                                        });
    return record;
}

// A null record is not loading. One without a leaderboard is still waiting for its players, so it
// is.
bool GcLeaderboard_Loading(const GcLeaderboardRecord* record)
{
    return record != nullptr && (!record->load->leaderboard || record->load->leaderboard->IsLoading());
}

// Clears the caller's pointer, so a second call deletes null and does nothing. If a load is still
// running, the managed handle is freed when its callback lets go.
void GcLeaderboard_Dispose(GcLeaderboardRecord*& record)
{
    delete record;
    record = nullptr;
}

// ---- Delivery ----

void DrainGameCenterCallbacks()
{
    DeferredCall call;
    {
        // Only the queue is guarded: the managed call runs outside the lock, so
        // that it can queue more and a kit thread is never held up by it.
        std::lock_guard lock(gQueueMutex);
        if (gQueue.empty())
            return;
        call = gQueue.front();
        gQueue.pop_front();
    }
    CallImmediate(call.method, call.argument);
}

// A snapshot: other threads may queue more as soon as the lock is released.
size_t GetQueuedGameCenterCallbackCount()
{
    std::lock_guard lock(gQueueMutex);
    return gQueue.size();
}

// Empties the queue, the cache and the user image and checks for the kit again. The domain, the
// banner setting and the shown screens are kept. Each of the first two locks is released before
// the next is taken, so no order between them arises.
void ResetGameCenterState()
{
    {
        std::lock_guard lock(gQueueMutex);
        gQueue.clear();
    }
    {
        std::lock_guard lock(Cache().mutex);
        // Cleared together with the map, so the next progress report loads the achievements
        // afresh.
        Cache().exists = false;
        Cache().achievements.clear();
    }
    GameCenterState& state = GetGameCenterState();
    std::lock_guard lock(state.imageMutex);
    if (state.userImage != 0)
        ScriptingGCHandleFree(state.userImage);
    state.userImage = 0;
    // Checked again here, because the state itself is built once and would otherwise keep its
    // first answer.
    state.available = LoadGameKit();
}
