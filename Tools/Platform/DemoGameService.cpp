#include "Tools/Platform/DemoGameService.h"

#include "External/ManagedRuntime/Declare.h"
#include "External/ManagedRuntime/Runtime.h"
#include "Managed/Engine/GameCenterRecords.h"
#include "Runtime/Textures/ImageDecoding.h"

#include <mutex>
#include <vector>

namespace
{
std::mutex gSinkMutex;
GameCenterCallbackSink gSink;

void Heard(std::string line)
{
    std::lock_guard lock(gSinkMutex);
    if (gSink)
        gSink(std::move(line));
}

std::string Text(System::String* text)
{
    return text != nullptr ? ri2var::StringToUTF8(text) : "(null)";
}

std::string PNG(int32_t width, int32_t height)
{
    std::vector<uint8_t> pixels(size_t(width * height * 4), 0x80);
    dynamic_array<uint8_t> encoded;
    EncodePNG(pixels.data(), width, height, width * 4, kTexFormatRGBA32, encoded);
    return std::string(encoded.begin(), encoded.end());
}
} // namespace

// The managed platform class as the layer finds it by name.
namespace RovedEngine::SocialPlatforms::GameCenter
{
struct GameCenterPlatform : System::Object
{
    static void AuthenticateCallbackWrapper(int32_t result) { Heard("Authenticate " + std::to_string(result)); }
    static void FriendsCallbackWrapper(int32_t result) { Heard("Friends " + std::to_string(result)); }
    static void ClearFriends(int32_t count) { Heard("ClearFriends " + std::to_string(count)); }
    static void ClearUsers(int32_t count) { Heard("ClearUsers " + std::to_string(count)); }
    static void SetFriends(GcUserProfileData profile, int32_t index)
    {
        Heard("SetFriends " + std::to_string(index) + " " + Text(profile.userName) + " " + Text(profile.userID) +
              " friend=" + std::to_string(profile.isFriend) + (profile.image != nullptr ? " image" : " none"));
    }
    static void SetUser(GcUserProfileData profile, int32_t index)
    {
        Heard("SetUser " + std::to_string(index) + " " + Text(profile.userID) +
              " friend=" + std::to_string(profile.isFriend));
    }
    static void SetFriendImage(Texture2D* image, int32_t index)
    {
        Heard("SetFriendImage " + std::to_string(index) + (image != nullptr ? " image" : " none"));
    }
    static void SetUserImage(Texture2D* image, int32_t index)
    {
        Heard("SetUserImage " + std::to_string(index) + (image != nullptr ? " image" : " none"));
    }
    static void TriggerFriendsCallbackWrapper(int32_t result) { Heard("TriggerFriends " + std::to_string(result)); }
    static void TriggerUsersCallbackWrapper() { Heard("TriggerUsers"); }
    static void AchievementCallbackWrapper(ri2var::Array<GcAchievementData>* achievements)
    {
        std::string what = "Achievements";
        for (const GcAchievementData& achievement : *achievements)
            what += " " + Text(achievement.m_Identifier) + "=" + std::to_string(int(achievement.m_PercentCompleted));
        Heard(what);
    }
    static void ProgressCallbackWrapper(int32_t result) { Heard("Progress " + std::to_string(result)); }
    static void ScoreCallbackWrapper(int32_t result) { Heard("Score " + std::to_string(result)); }

    static void Describe(ri2var::ClassBuilder<GameCenterPlatform>& c)
    {
        using Self = GameCenterPlatform;
        c.Name("RovedEngine.SocialPlatforms.GameCenter", "GameCenterPlatform")
            .RI2VAR_METHOD(AuthenticateCallbackWrapper)
            .RI2VAR_METHOD(FriendsCallbackWrapper)
            .RI2VAR_METHOD(ClearFriends)
            .RI2VAR_METHOD(ClearUsers)
            .RI2VAR_METHOD(SetFriends)
            .RI2VAR_METHOD(SetUser)
            .RI2VAR_METHOD(SetFriendImage)
            .RI2VAR_METHOD(SetUserImage)
            .RI2VAR_METHOD(TriggerFriendsCallbackWrapper)
            .RI2VAR_METHOD(TriggerUsersCallbackWrapper)
            .RI2VAR_METHOD(AchievementCallbackWrapper)
            .RI2VAR_METHOD(ProgressCallbackWrapper)
            .RI2VAR_METHOD(ScoreCallbackWrapper);
    }
};
} // namespace RovedEngine::SocialPlatforms::GameCenter

namespace
{
void DescribeRecordingAssembly(ri2var::AssemblyBuilder& assembly)
{
    assembly.Add<RovedEngine::SocialPlatforms::GameCenter::GameCenterPlatform>();
}
const ri2var::AssemblyDefinition kRecordingAssembly{"GameCenterRecording.dll", &DescribeRecordingAssembly};
} // namespace

DemoGameService::DemoGameService()
{
    const char* const json = "application/json";
    m_Server.RouteBytes("/authenticate", R"({"playerID":"G:1","alias":"Me","underage":false})", json);
    m_Server.RouteBytes("/friends", R"({"players":[{"playerID":"G:2","alias":"Ann"},{"playerID":"G:3","alias":"Bo"}]})",
                        json);
    for (const char* player : {"/players/G:1/photo", "/players/G:2/photo", "/players/G:3/photo"})
        m_Server.RouteBytes(player, PNG(4, 2), "image/png");
    m_Server.RouteBytes("/achievements",
                        R"({"achievements":[{"identifier":"half","percentComplete":50},)"
                        R"({"identifier":"done","percentComplete":100,"completed":true},)"
                        R"({"identifier":"started","percentComplete":10}]})",
                        json);
    m_Server.RouteBytes("/achievements/descriptions",
                        R"({"descriptions":[{"identifier":"half","title":"Half way","maximumPoints":10,)"
                        R"("image":"/images/half.png"},{"identifier":"done","title":"Done","maximumPoints":20,)"
                        R"("image":"/images/done.png"},{"identifier":"started","title":"Started",)"
                        R"("maximumPoints":5,"image":"/images/started.png"}]})",
                        json);
    for (const char* image : {"/images/half.png", "/images/done.png", "/images/started.png"})
        m_Server.RouteBytes(image, PNG(8, 8), "image/png");
    m_Server.RouteBytes("/scores", "{}", json);
}

size_t DemoGameService::Requests(const std::string& path)
{
    size_t count = 0;
    for (const HttpRequestRecord& request : m_Server.GetRequests())
        count += request.Path() == path;
    return count;
}

void InstallRecordingGameCenterPlatform(GameCenterCallbackSink sink)
{
    static const bool registered = (ri2var::RegisterAssembly(kRecordingAssembly), true);
    (void)registered;
    std::lock_guard lock(gSinkMutex);
    gSink = std::move(sink);
}
