/*
 * Each call here turns into one HTTP exchange with the game service. The caller's thread builds
 * the path and any JSON payload, then queues an operation on a shared queue; there the request
 * blocks, GKAnswer turns the body into records, and the handler gets them with an error that is
 * null on success. The service URL and the local player are read and written from several threads,
 * so each has its own mutex. Because work runs after the call has returned, operations capture
 * copies of what they need rather than references to arguments.
 */
#include "External/GameKit/GameKit.h"

#include "External/Foundation/NSBundle.h"
#include "External/Foundation/NSClassRegistry.h"
#include "External/Foundation/NSJSONSerialization.h"
#include "External/Foundation/NSURLConnection.h"

#include <curl/curl.h>

#include <cstring>

const char* const GKErrorDomain = "GKErrorDomain";

namespace
{
// Covers a missing service, a failed exchange, a status outside 2xx other than 401, and an answer
// that is not a JSON object.
constexpr int64_t kGKErrorCommunicationsFailure = 3;
// Given for status 401, and for an authenticate answer that carries no playerID.
constexpr int64_t kGKErrorNotAuthenticated = 6;
constexpr int64_t kGKErrorInvalidParameter = 17;

// Guards the two variables below.
std::mutex gServiceMutex;
// Tells "not looked up yet" from "looked up and empty": an empty gServiceURL alone would send
// every call back to the bundle.
bool gServiceRead = false;
std::string gServiceURL;

// Built on first use. With two threads, operations can overlap, so handlers may run at the same
// time and finish in another order than their calls were made.
NSOperationQueue& KitQueue()
{
    // Two threads: completions may call into managed code, which takes a few attached threads at most.
    static NSOperationQueue queue("GameKit", 2);
    return queue;
}

// Percent-encodes text for use in a URL, so that "a/b" becomes "a%2Fb" and stays one path segment.
// The buffer belongs to curl and must go back through curl_free; a null result reads as an empty
// text.
std::string Escape(const std::string& text)
{
    char* escaped = curl_easy_escape(nullptr, text.c_str(), int(text.size()));
    std::string result = escaped != nullptr ? escaped : "";
    curl_free(escaped);
    return result;
}

// Escapes each identifier before joining, so a comma inside one cannot pass for a separator:
// {"a,b", "c"} gives "a%2Cb,c".
std::string JoinEscaped(const std::vector<std::string>& identifiers)
{
    std::string joined;
    for (const std::string& identifier : identifiers)
        joined += (joined.empty() ? "" : ",") + Escape(identifier);
    return joined;
}

// Runs the request on the calling thread: the body of a 2xx answer, or an error.
NSErrorRef Request(const std::string& method, const std::string& path, const std::string& json, std::string& body)
{
    // A copy of the URL, so GKSetGameServiceURL can change it meanwhile and affect later requests
    // alone. The empty check that follows also makes base.back() valid.
    const std::string base = GKGameServiceURL();
    if (base.empty())
        return MakeNSError(GKErrorDomain, kGKErrorCommunicationsFailure, "The game service is not available.");
    NSURLRequest request;
    request.method = method;
    // Puts one slash between base and path when base lacks it; callers therefore pass paths
    // without a leading slash.
    request.url = base + (base.back() == '/' ? "" : "/") + path;
    request.body = json;
    if (!json.empty())
        request.headers.emplace_back("Content-Type", "application/json");
    NSURLSynchronousResponse exchange = NSURLConnectionSendSynchronousRequest(request);
    // Tested before the status code, since a failed exchange has no answer whose status could be
    // judged.
    if (!exchange.failure.empty())
        return MakeNSError(GKErrorDomain, kGKErrorCommunicationsFailure, exchange.failure);
    // For example, 204 passes, 401 gives error 6, and 404 or 500 gives error 3.
    if (exchange.statusCode < 200 || exchange.statusCode > 299)
        return MakeNSError(GKErrorDomain, exchange.statusCode == 401 ? kGKErrorNotAuthenticated
                                                                  : kGKErrorCommunicationsFailure,
                           "The game service answered " + std::to_string(exchange.statusCode) + ".");
    // Written on success alone; on the error returns above, the caller's body stays as it was.
    body = std::move(exchange.body);
    return nullptr;
}

// Looks up a field without failing: a missing name yields a shared empty value, so callers can
// chain StringValue() or ArrayValue() without a null check. A found value is a reference into the
// object, which must outlive its use.
const PropertyValue& Field(const PropertyDictionary& object, const char* name)
{
    static const PropertyValue kNone = PropertyValue::Array({});
    auto found = object.find(name);
    return found != object.end() ? found->second : kNone;
}

// A JSON request whose answer is an object.
NSErrorRef RequestJSON(const std::string& method, const std::string& path, const PropertyValue* payload,
                       PropertyDictionary& answer)
{
    std::string body;
    // A null payload becomes an empty text, which Request sends without a Content-Type header. On
    // an error the answer is left untouched, which some callers rely on.
    if (NSErrorRef error = Request(method, path, payload ? JSONDataWithObject(*payload) : std::string(), body))
        return error;
    return GKAnswer::Object(body, answer);
}

// The image is null exactly when there is an error. Bytes that are not a PNG still arrive as an
// image, with size 0 x 0.
void LoadImageAt(const std::string& path, std::function<void(GKImageRef, NSErrorRef)> handler)
{
    KitQueue().AddOperation(
        [path, handler = std::move(handler)]
        {
            std::string body;
            NSErrorRef error = Request("GET", path, std::string(), body);
            handler(error ? nullptr : GKAnswer::Image(std::move(body)), error);
        });
}
} // namespace

// ---- The service's answers ----

NSErrorRef GKAnswer::Object(const std::string& body, PropertyDictionary& answer)
{
    PropertyValue parsed;
    std::string message;
    // An empty text is not valid JSON, so it is handled before parsing; this lets a POST succeed
    // on a 2xx answer without content. Valid JSON of another kind, such as [1, 2], is an error.
    if (body.empty())
        parsed = PropertyValue::Dictionary({});
    else if (!JSONObjectWithData(body, parsed, message) || !parsed.IsDictionary())
        return MakeNSError(GKErrorDomain, kGKErrorCommunicationsFailure,
                           "The game service's answer is not a JSON object.", message);
    answer = parsed.DictionaryValue();
    return nullptr;
}

GKPlayer GKAnswer::Player(const PropertyDictionary& object)
{
    // The braces fill the members in declaration order, so reordering playerID and alias in
    // GKPlayer would swap them here.
    return GKPlayer{Field(object, "playerID").StringValue(), Field(object, "alias").StringValue()};
}

std::vector<GKPlayer> GKAnswer::Players(const PropertyDictionary& answer)
{
    std::vector<GKPlayer> players;
    // Each array item adds a player, even one without the expected fields, so the result has as
    // many entries as the array.
    for (const PropertyValue& item : Field(answer, "players").ArrayValue())
        players.push_back(Player(item.DictionaryValue()));
    return players;
}

// The leaderboard identifier comes from the caller because the service's score objects do not
// carry it.
GKScore GKAnswer::Score(const PropertyDictionary& object, const std::string& leaderboard)
{
    GKScore score;
    score.leaderboardIdentifier = leaderboard;
    score.playerID = Field(object, "playerID").StringValue();
    score.value = Field(object, "value").IntegerValue();
    score.formattedValue = Field(object, "formattedValue").StringValue();
    score.date = Field(object, "date").IntegerValue();
    score.rank = Field(object, "rank").IntValue();
    return score;
}

// The size a PNG gives in its header (points are pixels here); 0 x 0 when it is none.
GKImageRef GKAnswer::Image(std::string png)
{
    auto image = std::make_shared<GKImage>();
    // A PNG starts with an 8-byte signature, then the IHDR chunk's 4-byte length and 4-byte type,
    // so width sits at bytes 16 to 19 and height at 20 to 23. Hence the 24 bytes needed before
    // reading.
    if (png.size() >= 24 && std::memcmp(png.data(), "\x89PNG\r\n\x1a\n", 8) == 0)
    {
        auto readBig = [&png](size_t at)
        {
            // Big-endian: 00 00 01 00 reads as 256. The cast to uint8_t comes first because char
            // may be signed, and a byte of 0x80 or more would otherwise fill the upper bits with
            // ones.
            return int32_t(uint32_t(uint8_t(png[at])) << 24 | uint32_t(uint8_t(png[at + 1])) << 16 |
                           uint32_t(uint8_t(png[at + 2])) << 8 | uint32_t(uint8_t(png[at + 3])));
        };
        image->width = readBig(16);
        image->height = readBig(20);
    }
    // Moved last, since readBig reads from png by reference.
    image->png = std::move(png);
    return image;
}

std::vector<GKAchievementDescription> GKAnswer::Descriptions(const PropertyDictionary& answer)
{
    std::vector<GKAchievementDescription> descriptions;
    for (const PropertyValue& item : Field(answer, "descriptions").ArrayValue())
    {
        const PropertyDictionary& object = item.DictionaryValue();
        GKAchievementDescription description;
        description.identifier = Field(object, "identifier").StringValue();
        description.title = Field(object, "title").StringValue();
        description.achievedDescription = Field(object, "achievedDescription").StringValue();
        description.unachievedDescription = Field(object, "unachievedDescription").StringValue();
        description.hidden = Field(object, "hidden").BoolValue();
        description.maximumPoints = Field(object, "maximumPoints").IntValue();
        // Kept as the service sent it; LoadImage checks it when the image is asked for.
        description.imagePath = Field(object, "image").StringValue();
        descriptions.push_back(std::move(description));
    }
    return descriptions;
}

// showsCompletionBanner is not read from the answer and keeps its default of false; it matters
// only when reporting.
std::vector<GKAchievement> GKAnswer::Achievements(const PropertyDictionary& answer)
{
    std::vector<GKAchievement> achievements;
    for (const PropertyValue& item : Field(answer, "achievements").ArrayValue())
    {
        const PropertyDictionary& object = item.DictionaryValue();
        GKAchievement achievement;
        achievement.identifier = Field(object, "identifier").StringValue();
        achievement.percentComplete = Field(object, "percentComplete").DoubleValue();
        achievement.completed = Field(object, "completed").BoolValue();
        achievement.hidden = Field(object, "hidden").BoolValue();
        achievement.lastReportedDate = Field(object, "lastReportedDate").IntegerValue();
        achievements.push_back(std::move(achievement));
    }
    return achievements;
}

// ---- The kit ----

namespace
{
// The kit's code is part of the running image, so its local-player class joins
// the runtime's list as the image starts, as a loaded framework's does.
struct ClassRegistration
{
    ClassRegistration() { NSRegisterClass(NSClassRecord{"GKLocalPlayer", NSClassFromString("NSObject"), {}, nullptr}); }
} gClassRegistration;
} // namespace

// The first call may read the bundle, but nothing is sent: true means that a URL is named, not
// that the service answers.
bool GKFrameworkLoad()
{
    return !GKGameServiceURL().empty();
}

// Marking the URL as read keeps a later lookup from replacing it with the bundle's. Setting an
// empty text makes the kit count as absent.
void GKSetGameServiceURL(const std::string& url)
{
    std::lock_guard lock(gServiceMutex);
    gServiceURL = url;
    gServiceRead = true;
}

// Returns a copy, because a reference would be used after the lock is released. The lock also
// covers the bundle lookup, so threads that arrive together do not look it up twice.
std::string GKGameServiceURL()
{
    std::lock_guard lock(gServiceMutex);
    if (!gServiceRead)
    {
        const PropertyValue* url = NSBundle::MainBundle().ObjectForInfoDictionaryKey("GKGameServiceURL");
        gServiceURL = url != nullptr ? url->StringValue() : std::string();
        // Set even when the key is missing, so the empty result is remembered too.
        gServiceRead = true;
    }
    return gServiceURL;
}

// ---- Players ----

void GKPlayer::LoadPlayersForIdentifiers(const std::vector<std::string>& identifiers, PlayersHandler handler)
{
    // The path is built in the capture, on the caller's thread, so the operation does not depend
    // on identifiers after the call returns. The handler is called unchecked and must not be
    // empty.
    KitQueue().AddOperation(
        [path = "players?ids=" + JoinEscaped(identifiers), handler = std::move(handler)]
        {
            PropertyDictionary answer;
            NSErrorRef error = RequestJSON("GET", path, nullptr, answer);
            handler(error ? std::vector<GKPlayer>() : GKAnswer::Players(answer), error);
        });
}

void GKPlayer::LoadPhotoForSize(int32_t, std::function<void(GKImageRef, NSErrorRef)> handler) const
{
    // The size is ignored: both photo sizes lead to the same request. The path is complete before
    // queueing, so this player may be gone when the operation runs.
    LoadImageAt("players/" + Escape(playerID) + "/photo", std::move(handler));
}

GKLocalPlayer& GKLocalPlayer::LocalPlayer()
{
    static GKLocalPlayer player;
    return player;
}

// Locked because the authenticate operation writes the state on a kit thread. Each getter locks
// separately, so two calls in a row may see different states.
bool GKLocalPlayer::IsAuthenticated() const
{
    std::lock_guard lock(m_Mutex);
    return m_Authenticated;
}

bool GKLocalPlayer::IsUnderage() const
{
    std::lock_guard lock(m_Mutex);
    return m_Underage;
}

// Copied under the lock; a reference would let the caller read the texts while a kit thread
// changes them.
GKPlayer GKLocalPlayer::Player() const
{
    std::lock_guard lock(m_Mutex);
    return m_Player;
}

// Resets the three fields under one lock, so no getter sees a half-cleared player. Nothing is sent
// to the service.
void GKLocalPlayer::SignOut()
{
    std::lock_guard lock(m_Mutex);
    m_Authenticated = false;
    m_Underage = false;
    m_Player = GKPlayer();
}

// The handler is not stored: it runs once for this call, and each further call sends a new
// request.
void GKLocalPlayer::SetAuthenticateHandler(AuthenticateHandler handler)
{
    KitQueue().AddOperation(
        [this, handler = std::move(handler)]
        {
            PropertyDictionary answer;
            // Done before taking the lock, so getters are not held up while the network answers.
            NSErrorRef error = RequestJSON("POST", "authenticate", nullptr, answer);
            {
                // The inner block releases the lock before the handler runs. The mutex is not
                // recursive, so a handler calling IsAuthenticated() would otherwise deadlock.
                std::lock_guard lock(m_Mutex);
                // A 2xx answer is not enough: {"playerID": "p1"} signs in, while {} counts as not
                // signed in and gets its own error below.
                m_Authenticated = error == nullptr && !Field(answer, "playerID").StringValue().empty();
                if (m_Authenticated)
                {
                    m_Player = GKAnswer::Player(answer);
                    m_Underage = Field(answer, "underage").BoolValue();
                }
                else if (!error)
                    error = MakeNSError(GKErrorDomain, kGKErrorNotAuthenticated, "The player is not signed in.");
            }
            // An empty handler is allowed here; authentication still takes place.
            if (handler)
                handler(nullptr, error);
        });
}

void GKLocalPlayer::LoadFriendPlayers(GKPlayer::PlayersHandler handler)
{
    KitQueue().AddOperation(
        [handler = std::move(handler)]
        {
            PropertyDictionary answer;
            NSErrorRef error = RequestJSON("GET", "friends", nullptr, answer);
            handler(error ? std::vector<GKPlayer>() : GKAnswer::Players(answer), error);
        });
}

// ---- Achievements ----

void GKAchievementDescription::LoadAchievementDescriptions(DescriptionsHandler handler)
{
    KitQueue().AddOperation(
        [handler = std::move(handler)]
        {
            PropertyDictionary answer;
            NSErrorRef error = RequestJSON("GET", "achievements/descriptions", nullptr, answer);
            // Needs no error check: on an error the answer is still empty, and so is the list made
            // from it.
            std::vector<GKAchievementDescription> descriptions = GKAnswer::Descriptions(answer);
            handler(std::move(descriptions), error);
        });
}

void GKAchievementDescription::LoadImage(std::function<void(GKImageRef, NSErrorRef)> handler) const
{
    // Refuses an empty path and one containing ".." or "://", such as "images/../x". The refusal
    // also goes through the queue, so the handler runs on a kit thread in this case too, not
    // inside the call.
    if (imagePath.empty() || imagePath.find("..") != std::string::npos || imagePath.find("://") != std::string::npos)
    {
        // Images come from the service itself, never from elsewhere.
        KitQueue().AddOperation(
            [handler = std::move(handler)]
            { handler(nullptr, MakeNSError(GKErrorDomain, kGKErrorInvalidParameter, "The description has no image.")); });
        return;
    }
    // Drops one leading slash because Request adds its own: "/img/a.png" is requested as
    // "img/a.png". The path is not escaped, so its slashes still separate segments.
    LoadImageAt(imagePath.front() == '/' ? imagePath.substr(1) : imagePath, std::move(handler));
}

void GKAchievement::LoadAchievements(AchievementsHandler handler)
{
    KitQueue().AddOperation(
        [handler = std::move(handler)]
        {
            PropertyDictionary answer;
            NSErrorRef error = RequestJSON("GET", "achievements", nullptr, answer);
            std::vector<GKAchievement> achievements = GKAnswer::Achievements(answer);
            handler(std::move(achievements), error);
        });
}

void GKAchievement::ReportAchievements(const std::vector<GKAchievement>& achievements,
                                       std::function<void(NSErrorRef)> handler)
{
    // Converted on the caller's thread, as the list is only a reference. Just the three fields
    // below are sent; an empty list still sends a request with an empty array.
    std::vector<PropertyValue> items;
    for (const GKAchievement& achievement : achievements)
        items.push_back(PropertyValue::Dictionary(
            {{"identifier", achievement.identifier},
             {"percentComplete", PropertyValue::Real(achievement.percentComplete)},
             {"showsCompletionBanner", PropertyValue::Boolean(achievement.showsCompletionBanner)}}));
    const PropertyValue payload = PropertyValue::Dictionary({{"achievements", PropertyValue::Array(std::move(items))}});
    KitQueue().AddOperation(
        [payload, handler = std::move(handler)]
        {
            PropertyDictionary answer;
            // The pointer refers to the operation's own copy of the payload, which lives until the
            // blocking request returns.
            handler(RequestJSON("POST", "achievements", &payload, answer));
        });
}

void GKAchievement::ResetAchievements(std::function<void(NSErrorRef)> handler)
{
    KitQueue().AddOperation(
        [handler = std::move(handler)]
        {
            PropertyDictionary answer;
            // The answer's content is dropped, but it is still parsed, so a 2xx body that is not a
            // JSON object reaches the handler as an error.
            handler(RequestJSON("POST", "achievements/reset", nullptr, answer));
        });
}

// ---- Scores and leaderboards ----

void GKScore::ReportScores(const std::vector<GKScore>& scores, std::function<void(NSErrorRef)> handler)
{
    // One request carries all the scores, and they may belong to different leaderboards, since
    // each item names its own.
    std::vector<PropertyValue> items;
    for (const GKScore& score : scores)
        items.push_back(PropertyValue::Dictionary(
            {{"leaderboard", score.leaderboardIdentifier}, {"value", PropertyValue::Integer(score.value)}}));
    const PropertyValue payload = PropertyValue::Dictionary({{"scores", PropertyValue::Array(std::move(items))}});
    KitQueue().AddOperation(
        [payload, handler = std::move(handler)]
        {
            PropertyDictionary answer;
            handler(RequestJSON("POST", "scores", &payload, answer));
        });
}

// Goes through Create because the constructor is private and LoadScores needs an object owned by a
// shared_ptr. With no players, the result acts like a plain Create().
std::shared_ptr<GKLeaderboard> GKLeaderboard::CreateForPlayers(const std::vector<GKPlayer>& players)
{
    std::shared_ptr<GKLeaderboard> leaderboard = Create();
    for (const GKPlayer& player : players)
        leaderboard->m_PlayerIDs.push_back(player.playerID);
    return leaderboard;
}

void GKLeaderboard::LoadScores(std::function<void(std::vector<GKScore>, NSErrorRef)> handler)
{
    // Fixes the query at call time; later changes to the range or scopes do not affect it. With
    // the defaults and identifier "best" it is
    // "leaderboards/best/scores?timeScope=2&playerScope=0&from=1&count=25".
    std::string path = "leaderboards/" + Escape(identifier) + "/scores?timeScope=" + std::to_string(timeScope) +
                       "&playerScope=" + std::to_string(playerScope) + "&from=" + std::to_string(rangeLocation) +
                       "&count=" + std::to_string(rangeLength);
    if (!m_PlayerIDs.empty())
        path += "&players=" + JoinEscaped(m_PlayerIDs);
    // Set before queueing: set afterwards, it could overwrite the false of an operation that had
    // already finished and stay true.
    m_Loading = true;
    // Capturing self keeps the leaderboard alive until the handler has run, even if the caller
    // drops it.
    KitQueue().AddOperation(
        [self = shared_from_this(), path, handler = std::move(handler)]
        {
            PropertyDictionary answer;
            NSErrorRef error = RequestJSON("GET", path, nullptr, answer);
            std::vector<GKScore> scores;
            // After an error, the title, maximum range and local score of an earlier load remain.
            if (!error)
                scores = self->TakeAnswer(answer);
            // Cleared after the results are stored and before the handler runs, so the handler
            // sees the load as finished and can start another whose flag is not wiped on return.
            self->m_Loading = false;
            handler(std::move(scores), error);
        });
}

std::vector<GKScore> GKLeaderboard::TakeAnswer(const PropertyDictionary& answer)
{
    std::vector<GKScore> scores;
    for (const PropertyValue& item : Field(answer, "scores").ArrayValue())
        scores.push_back(GKAnswer::Score(item.DictionaryValue(), identifier));
    // This and the title are replaced on each answer, becoming 0 and empty when the fields are
    // missing.
    m_MaxRange = uint32_t(Field(answer, "maxRange").IntegerValue());
    m_Title = Field(answer, "title").StringValue();
    const PropertyDictionary& local = Field(answer, "localPlayerScore").DictionaryValue();
    // Without a local score in the answer, the previous one is kept. A new score gets a new
    // object, so a pointer taken earlier still shows the old values.
    if (!local.empty())
        m_LocalPlayerScore = std::make_shared<GKScore>(GKAnswer::Score(local, identifier));
    return scores;
}
