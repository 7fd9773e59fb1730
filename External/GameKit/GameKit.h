#pragma once

#include "External/Foundation/NSError.h"
#include "External/Foundation/PropertyValue.h"
#include "External/UIKit/UIViewController.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

// The platform's game-service kit, speaking JSON over the platform's URL loading
// to the game service the bundle names ("GKGameServiceURL" in Info.txt). Without
// a service the kit is absent, as on a system without it. Completion handlers
// run on the kit's own threads.
//
// The service's requests (paths below the service URL; identifiers escaped):
//   POST authenticate                      -> {"playerID", "alias", "underage"}
//   GET  friends                           -> {"players": [{"playerID", "alias"}]}
//   GET  players?ids=ID,ID                 -> {"players": [...]}
//   GET  players/ID/photo                  -> PNG
//   GET  achievements/descriptions         -> {"descriptions": [{"identifier", "title",
//        "achievedDescription", "unachievedDescription", "hidden", "maximumPoints", "image"}]}
//   GET  achievements                      -> {"achievements": [{"identifier",
//        "percentComplete", "completed", "hidden", "lastReportedDate"}]}
//   POST achievements {"achievements": [{"identifier", "percentComplete", "showsCompletionBanner"}]}
//   POST achievements/reset
//   POST scores {"scores": [{"leaderboard", "value"}]}
//   GET  leaderboards/ID/scores?timeScope=&playerScope=&from=&count=[&players=ID,ID]
//        -> {"scores": [{"playerID", "value", "formattedValue", "date", "rank"}],
//            "localPlayerScore": {...}, "maxRange", "title"}
// Dates are seconds since 1970-01-01. Answers other than 2xx, and JSON that does
// not parse, are errors.

extern const char* const GKErrorDomain;

// Whether the kit can serve: a game service is named. Read once from the main
// bundle, unless set (tools and tests point it at their own service). The kit
// itself is the framework "/System/Library/Frameworks/GameKit.framework"; its
// local player is the class "GKLocalPlayer".
bool GKFrameworkLoad();
void GKSetGameServiceURL(const std::string& url);
std::string GKGameServiceURL();

// An image as the kit hands it over: PNG bytes and the size in points.
struct GKImage
{
    std::string png;
    int32_t width = 0;
    int32_t height = 0;
};
using GKImageRef = std::shared_ptr<const GKImage>;

class GKPlayer
{
public:
    std::string playerID;
    std::string alias;

    // Photo sizes.
    static constexpr int32_t kPhotoSizeSmall = 0;
    static constexpr int32_t kPhotoSizeNormal = 1;

    using PlayersHandler = std::function<void(std::vector<GKPlayer> players, NSErrorRef error)>;
    static void LoadPlayersForIdentifiers(const std::vector<std::string>& identifiers, PlayersHandler handler);
    void LoadPhotoForSize(int32_t size, std::function<void(GKImageRef photo, NSErrorRef error)> handler) const;
};

class GKLocalPlayer
{
public:
    static GKLocalPlayer& LocalPlayer();

    bool IsAuthenticated() const;
    bool IsUnderage() const;
    // The signed-in player (empty texts before).
    GKPlayer Player() const;

    // Installing a handler starts authentication; the handler hears the outcome
    // (a sign-in view controller never comes from this service).
    using AuthenticateHandler = std::function<void(std::shared_ptr<UIViewController> viewController, NSErrorRef)>;
    void SetAuthenticateHandler(AuthenticateHandler handler);
    void LoadFriendPlayers(GKPlayer::PlayersHandler handler);

    // Forgets the signed-in player (tests).
    void SignOut();

private:
    mutable std::mutex m_Mutex;
    bool m_Authenticated = false;
    bool m_Underage = false;
    GKPlayer m_Player;
};

class GKAchievementDescription
{
public:
    std::string identifier;
    std::string title;
    std::string achievedDescription;
    std::string unachievedDescription;
    bool hidden = false;
    int32_t maximumPoints = 0;
    std::string imagePath;

    using DescriptionsHandler = std::function<void(std::vector<GKAchievementDescription>, NSErrorRef)>;
    static void LoadAchievementDescriptions(DescriptionsHandler handler);
    void LoadImage(std::function<void(GKImageRef image, NSErrorRef error)> handler) const;
};

class GKAchievement
{
public:
    std::string identifier;
    double percentComplete = 0;
    bool completed = false;
    bool hidden = false;
    // Seconds since 1970-01-01.
    int64_t lastReportedDate = 0;
    bool showsCompletionBanner = false;

    using AchievementsHandler = std::function<void(std::vector<GKAchievement>, NSErrorRef)>;
    static void LoadAchievements(AchievementsHandler handler);
    static void ReportAchievements(const std::vector<GKAchievement>& achievements,
                                   std::function<void(NSErrorRef)> handler);
    static void ResetAchievements(std::function<void(NSErrorRef)> handler);
};

class GKScore
{
public:
    std::string leaderboardIdentifier;
    int64_t value = 0;
    std::string formattedValue;
    std::string playerID;
    int64_t date = 0;
    int32_t rank = 0;

    static void ReportScores(const std::vector<GKScore>& scores, std::function<void(NSErrorRef)> handler);
};

enum GKLeaderboardTimeScope : int32_t
{
    GKLeaderboardTimeScopeToday = 0,
    GKLeaderboardTimeScopeWeek = 1,
    GKLeaderboardTimeScopeAllTime = 2,
};

class GKLeaderboard : public std::enable_shared_from_this<GKLeaderboard>
{
public:
    static std::shared_ptr<GKLeaderboard> Create() { return std::shared_ptr<GKLeaderboard>(new GKLeaderboard()); }
    // Scores of only these players.
    static std::shared_ptr<GKLeaderboard> CreateForPlayers(const std::vector<GKPlayer>& players);

    std::string identifier;
    int32_t timeScope = GKLeaderboardTimeScopeAllTime;
    int32_t playerScope = 0;
    int32_t rangeLocation = 1;
    int32_t rangeLength = 25;

    bool IsLoading() const { return m_Loading; }
    // Known once loaded.
    uint32_t MaxRange() const { return m_MaxRange; }
    const std::string& Title() const { return m_Title; }
    const std::shared_ptr<GKScore>& LocalPlayerScore() const { return m_LocalPlayerScore; }
    void LoadScores(std::function<void(std::vector<GKScore>, NSErrorRef)> handler);
    // Takes a scores answer of the service: the maximum range, the title and the
    // local player's score; returns the scores.
    std::vector<GKScore> TakeAnswer(const PropertyDictionary& answer);

private:
    GKLeaderboard() = default;
    std::vector<std::string> m_PlayerIDs;
    std::atomic<bool> m_Loading{false};
    uint32_t m_MaxRange = 0;
    std::string m_Title;
    std::shared_ptr<GKScore> m_LocalPlayerScore;
};

// The kit's own screens of achievements (state 1) and leaderboards (state 0).
// Nothing is drawn here; the delegate hears when the person is done.
class GKGameCenterViewController : public UIViewController
{
public:
    int32_t viewState = 0;
    std::function<void(GKGameCenterViewController&)> onFinish;
    // What the person's Done control does.
    void Finish()
    {
        if (onFinish)
            onFinish(*this);
    }
};

// The kit's readers of the service's answers, which are outside input: any bytes
// give an error or records, a missing or mistyped field reads as empty, 0 or false.
namespace GKAnswer
{
// The JSON object of a 2xx body (an empty body is an empty object).
NSErrorRef Object(const std::string& body, PropertyDictionary& answer);
GKPlayer Player(const PropertyDictionary& object);
std::vector<GKPlayer> Players(const PropertyDictionary& answer);
GKScore Score(const PropertyDictionary& object, const std::string& leaderboard);
std::vector<GKAchievementDescription> Descriptions(const PropertyDictionary& answer);
std::vector<GKAchievement> Achievements(const PropertyDictionary& answer);
// An image from PNG bytes; its size from the PNG header, 0 x 0 for anything else.
GKImageRef Image(std::string png);
} // namespace GKAnswer
