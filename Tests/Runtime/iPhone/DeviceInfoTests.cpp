// Device facts: model generations and screen densities, the language table,
// the stored vendor identifier, digests, fonts, and the URLs that may go to
// the system.

#include "External/AdSupport/ASIdentifierManager.h"
#include "External/AVFoundation/AVCapture.h"
#include "External/AVFoundation/AudioServices.h"
#include "External/Foundation/NSUserDefaults.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/PlatformServices/PlatformServices.h"
#include "Runtime/iPhone/DeviceInfo.h"
#include "Runtime/iPhone/PlatformUtilities.h"
#include "Runtime/iPhone/iPhonePlatformServices.h"
#include "Tests/External/UIKit/UIKitTestSupport.h"
#include "Tests/Runtime/iPhone/TemporaryUserDefaults.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/ScopedDeviceRoot.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace
{
// Sets an environment variable while it lives.
class ScopedEnvironment
{
public:
    // A null value removes the variable for the object's lifetime instead of setting it, which
    // lets a test say "not set".
    ScopedEnvironment(const char* name, const char* value) : m_Name(name)
    {
        // The old value is copied before the change, because setenv and unsetenv may invalidate
        // the pointer getenv returned.
        if (const char* old = std::getenv(name))
            m_Old = old;
        if (value != nullptr)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~ScopedEnvironment()
    {
        if (m_Old)
            setenv(m_Name, m_Old->c_str(), 1);
        else
            unsetenv(m_Name);
    }

private:
    // Only the pointer is kept, so the name must outlive the object; callers here pass literals.
    const char* m_Name;
    std::optional<std::string> m_Old;
};
} // namespace

TEST(DeviceInfo, ModelsGiveTheirGenerationAndScreenDensity)
{
    // Some models share a number: iPad5,0 and iPad6,5 both give 10002, while their neighbours
    // iPad5,1 and iPad6,8 have their own. AppleTV5,3 and x86_64 give 0 and a density of 0.
    const struct
    {
        const char* model;
        int32_t generation;
        float dpi;
    } cases[] = {
        {"iPad5,3", 24, 264.0f},   {"iPad5,0", 10002, 264.0f}, {"iPad5,1", 28, 326.0f},  {"iPhone5,3", 17, 326.0f},
        {"iPhone5,2", 13, 326.0f}, {"iPhone7,1", 22, 401.0f},  {"iPhone2,1", 3, 163.0f}, {"iPad4,7", 23, 326.0f},
        {"iPad4,4", 20, 326.0f},   {"iPad4,1", 19, 264.0f},    {"iPad6,8", 27, 264.0f},  {"iPad6,5", 10002, 264.0f},
        {"iPod4,1", 9, 326.0f},    {"iPod9,1", 10003, 326.0f}, {"AppleTV5,3", 0, 0.0f},  {"x86_64", 0, 0.0f},
    };
    for (const auto& c : cases)
    {
        // Density is looked up from the generation just returned, not from the model, so a wrong
        // generation can fail both checks.
        const int32_t generation = DeviceGenerationForModel(c.model);
        EXPECT_EQ(c.generation, generation) << c.model;
        EXPECT_EQ(c.dpi, ScreenDPIForGeneration(generation)) << c.model;
    }
}

TEST(DeviceInfo, TheProcessorIsNamedByItsArchitectureAndHasNoKnownClockRate)
{
    const std::string type = GetProcessorTypeString();
    EXPECT_FALSE(type.empty());
    EXPECT_NE("UNKNOWN", type) << "the system names its architecture";
    EXPECT_EQ(std::string::npos, type.find(' '));
    EXPECT_EQ(0, GetProcessorFrequency());
}

TEST(DeviceInfo, LanguageTagsMapToSystemLanguages)
{
    // The region can decide: zh-Hans-CN gives 6 but plain zh-Hans gives 40. "iw" is the old ISO
    // code for Hebrew and is still accepted. An unknown code and an empty one both give 42.
    const struct
    {
        const char* code;
        int32_t language;
    } cases[] = {{"pt-BR", 28}, {"zh-Hans-CN", 6}, {"zh-Hans", 40}, {"zh-HK", 41}, {"en-GB", 10},
                 {"iw", 17},    {"nb", 26},        {"xx", 42},      {"", 42}};
    for (const auto& c : cases)
        EXPECT_EQ(c.language, SystemLanguageFromCode(c.code)) << c.code;
}

// The standard defaults' "AppleLanguages": the environment's languages, or a
// list the app stored, which wins.
TEST(DeviceInfo, ThePreferredLanguageIsTheFirstOfTheDefaultsLanguages)
{
    // Row by row: pt_BR.UTF-8 loses its character set and its underscore becomes a hyphen, giving
    // pt-BR; the first entry of ja:en in LANGUAGE beats LANG; the C locale counts as English; with
    // nothing set the tag is empty and the language is 42; a stored fr beats the environment.
    const struct
    {
        const char* language;
        const char* lang;
        const char* stored; // the app's own list: one language, or none stored
        const char* tag;
        int32_t systemLanguage;
    } cases[] = {{nullptr, "pt_BR.UTF-8", nullptr, "pt-BR", 28},
                 {"ja:en", "pt_BR.UTF-8", nullptr, "ja", 22},
                 {nullptr, "C.UTF-8", nullptr, "en", 10},
                 {nullptr, nullptr, nullptr, "", 42},
                 {nullptr, "pt_BR.UTF-8", "fr", "fr", 14}};
    for (const auto& c : cases)
    {
        // LC_ALL and LC_MESSAGES are removed so that the settings of the machine running the test
        // cannot decide the result.
        ScopedEnvironment language("LANGUAGE", c.language), lang("LANG", c.lang), all("LC_ALL", nullptr),
            messages("LC_MESSAGES", nullptr);
        TemporaryUserDefaults defaults;
        if (c.stored != nullptr)
            NSUserDefaults::StandardUserDefaults().SetObject("AppleLanguages", PropertyValue::Array({c.stored}));
        // Answers are cached, so without this a row could get the language of the row before it.
        ResetDeviceInfoCaches();
        EXPECT_EQ(c.tag, GetPreferredLanguage()) << c.tag;
        EXPECT_EQ(c.systemLanguage, GetSystemLanguage()) << c.tag;
    }
    // The last row's answer must not stay cached once its environment and defaults are gone.
    ResetDeviceInfoCaches();
}

TEST(DeviceInfo, TheVendorIdentifierIsAStoredUuidAndIsTheDeviceIdentifier)
{
    TemporaryUserDefaults defaults;
    const std::string first = GetVendorIdentifier();
    // A UUID in text is 32 hexadecimal digits and four hyphens, the first hyphen after eight
    // digits, at index 8.
    ASSERT_EQ(36u, first.size());
    EXPECT_EQ('-', first[8]);
    EXPECT_EQ(first, GetVendorIdentifier());
    EXPECT_EQ(first, GetDeviceUniqueIdentifier());
    // Kept across runs: a fresh load of the defaults answers the same.
    NSUserDefaults::StandardUserDefaults().Synchronize();
    // Dropping the loaded defaults makes the next call rely on what Synchronize stored, so the
    // order of these two calls matters.
    NSUserDefaults::ResetStandardUserDefaults();
    EXPECT_EQ(first, GetVendorIdentifier());
    // Both fields start with wrong values to prove that the call overwrites them. It returns true
    // even though the identifier is empty.
    AdvertisingIdentifierRecord advertising{"stale", true};
    EXPECT_TRUE(FillAdvertisingIdentifier(advertising));
    EXPECT_EQ("", advertising.identifier);
    EXPECT_FALSE(advertising.trackingEnabled);
}

// The advertising identifier comes from the kit's framework below the device
// root, read at each call; without the framework the last one read stays and
// tracking is off.
TEST(DeviceInfo, TheAdvertisingIdentifierComesFromTheFrameworkAndOutlivesIt)
{
    ASIdentifierManager& kit = ASIdentifierManager::SharedManager();
    const char* const chosen = "0C8A2B5E-1D3F-4E6A-9B7C-2D4E6F8A0B1C";
    // Rows build on each other: the second one reads the chosen identifier, and the last two must
    // still give it although the kit by then holds the limited one and allows tracking.
    const struct
    {
        const char* name;
        const char* framework; // below the device root; null: no root
        const char* kitIdentifier;
        bool kitTracking;
        const char* identifier;
        bool tracking;
    } cases[] = {
        {"a device limiting ad tracking", "AdSupport", ASIdentifierManager::kLimitedIdentifier, false,
         ASIdentifierManager::kLimitedIdentifier, false},
        {"the user allows tracking", "AdSupport", chosen, true, chosen, true},
        {"no framework: the last identifier, no tracking", "GameKit", ASIdentifierManager::kLimitedIdentifier, true,
         chosen, false},
        {"no device root", nullptr, ASIdentifierManager::kLimitedIdentifier, true, chosen, false},
    };
    for (const auto& c : cases)
    {
        // Destroyed at the end of each round, so no row sees the framework of another. For a null
        // framework it stays empty.
        std::optional<ScopedDeviceRoot> root;
        if (c.framework != nullptr)
            root.emplace(std::initializer_list<const char*>{c.framework});
        kit.SetAdvertisingIdentifier(c.kitIdentifier, c.kitTracking);
        EXPECT_EQ(c.identifier, GetAdvertisingIdentifier()) << c.name;
        EXPECT_EQ(c.tracking, IsAdvertisingTrackingEnabled()) << c.name;
        EXPECT_EQ(c.framework != nullptr && std::string(c.framework) == "AdSupport",
                  GetAdvertisingIdentifierManager() != nullptr)
            << c.name;
    }
    // The process keeps the last identifier read: leave none for the other tests.
    ScopedDeviceRoot root{"AdSupport"};
    // Setting the kit is not enough: the read below is what replaces the kept identifier, and it
    // needs the framework root above.
    kit.SetAdvertisingIdentifier("", false);
    EXPECT_EQ("", GetAdvertisingIdentifier());
    kit.SetAdvertisingIdentifier(ASIdentifierManager::kLimitedIdentifier, false);
}

TEST(DeviceInfo, DigestsAreTheStandardOnes)
{
    EXPECT_EQ("da39a3ee5e6b4b0d3255bfef95601890afd80709", Sha1HexDigest("", 0));
    EXPECT_EQ("a9993e364706816aba3e25717850c26c9cd0d89d", Sha1HexDigest("abc", 3));
    uint8_t md5[16];
    ASSERT_TRUE(ComputeMD5("abc", 3, md5));
    EXPECT_EQ(0x90, md5[0]);
    EXPECT_EQ(0x72, md5[15]);
}

TEST(DeviceInfo, AFontFamilyThatIsNotInstalledGivesAnEmptyAnswer)
{
    // Bold and italic are asked for but come back false: with no match the answer does not echo
    // the request.
    const SystemFontInfo missing = FindSystemFont("No Such Family Anywhere", true, true);
    EXPECT_EQ("", missing.fontName);
    EXPECT_EQ("", missing.familyName);
    EXPECT_EQ("", missing.path);
    EXPECT_FALSE(missing.bold);
    EXPECT_FALSE(missing.italic);
    EXPECT_EQ(nullptr, GetDefaultFontNames()[15]);
}

TEST(DeviceInfo, OnlyPlainWebAndMailLinksGoToTheSystem)
{
    InstallIPhonePlatformServices();
    ClearRecordedPlatformRequests();
    LogCapture log;
    // Schemes match in either case. The refused rows cover other schemes, characters a shell would
    // interpret, a line break, a scheme with nothing after it, and the empty string.
    const struct
    {
        const char* url;
        bool opened;
    } cases[] = {
        {"https://example.org", true},
        {"http://example.org/a?b=c", true},
        {"mailto:someone@example.org", true},
        {"HTTPS://example.org", true},
        {"file:///etc/passwd", false},
        {"javascript:x", false},
        {"https://example.org/$(touch /tmp/x)", false},
        {"https://example.org/`id`", false},
        {"https://example.org; rm -rf /", false},
        {"https://example.org/a|b", false},
        {"https://example.org/\n", false},
        {"https://", false},
        {"", false},
    };
    size_t opened = 0;
    for (const auto& c : cases)
    {
        GetPlatformServices().OpenURLInSystem(c.url);
        EXPECT_EQ(c.opened, IsURLAllowedToOpen(c.url)) << c.url;
        if (c.opened)
        {
            // Stops the test on a mismatch, since back() on an empty list is undefined. Only
            // allowed links add a request, so the count rises by one for each.
            ASSERT_EQ(++opened, GetRecordedPlatformRequests().size()) << c.url;
            EXPECT_EQ(std::string("OpenURL ") + c.url, GetRecordedPlatformRequests().back());
        }
    }
    EXPECT_EQ(opened, GetRecordedPlatformRequests().size());
    // Thirteen rows less four opened leaves nine refusals in the log, the empty string included.
    EXPECT_EQ(std::size(cases) - opened, log.CountContaining("OpenURL refused"));
    SetPlatformServices(nullptr);
}

// A link that passes the check goes on to the running application, whose backend
// opens it; the headless one records it and opens nothing.
TEST(DeviceInfo, AnAllowedLinkGoesToTheApplicationToOpen)
{
    InstallIPhonePlatformServices();
    ClearRecordedPlatformRequests();
    std::vector<std::string> opened;
    RecordingDelegate::Hooks hooks;
    hooks.didFinishLaunching = [&](UIApplication&)
    {
        GetPlatformServices().OpenURLInSystem("https://example.org/story?id=2");
        GetPlatformServices().OpenURLInSystem("https://example.org/`id`");
        // Copied out while the application runs and its backend is in place. The cast relies on
        // the run using a headless backend.
        opened = static_cast<HeadlessBackend*>(NSRunLoop::Main().Backend())->OpenedURLs();
    };
    EXPECT_EQ(RunApplication(hooks, FreeRunningBackend("0 quit")), 0);
    EXPECT_EQ(opened, std::vector<std::string>{"https://example.org/story?id=2"});
    EXPECT_EQ(GetRecordedPlatformRequests(), std::vector<std::string>{"OpenURL https://example.org/story?id=2"});
    SetPlatformServices(nullptr);
}

TEST(DeviceInfo, RequestsWithoutADeviceAreRecordedAndCaptureKindsAnswer)
{
    InstallIPhonePlatformServices();
    ClearRecordedPlatformRequests();
    ClearPlayedSystemSounds();
    GetPlatformServices().Vibrate();
    GetPlatformServices().StartActivityIndicator();
    GetPlatformServices().StopActivityIndicator();
    EXPECT_EQ((std::vector<std::string>{"Vibrate", "StartActivityIndicator", "StopActivityIndicator"}),
              GetRecordedPlatformRequests());
    // The vibration is the system's vibration sound.
    EXPECT_EQ(std::vector<SystemSoundID>{4095}, GetPlayedSystemSounds());
    SetPlatformServices(nullptr);

    // Kinds 1 and 2 are camera and microphone and start out authorised, which is 1. Unknown kinds
    // such as 0 and 3 answer 2, the same as a refusal.
    const struct
    {
        int32_t kind, status;
    } cases[] = {{1, 1}, {2, 1}, {3, 2}, {0, 2}};
    for (const auto& c : cases)
        EXPECT_EQ(c.status, GetCaptureAuthorizationStatus(c.kind)) << c.kind;

    // Each kind answers with its own media type's authorisation.
    const struct
    {
        const char* mediaType;
        AVAuthorizationStatus platform;
        // NotDetermined becomes 0, Authorized 1, and both Restricted and Denied become 2. The kind
        // whose media type was not changed must stay at 1.
        int32_t camera, microphone;
    } statuses[] = {
        {AVMediaTypeVideo, AVAuthorizationStatusNotDetermined, 0, 1},
        {AVMediaTypeVideo, AVAuthorizationStatusRestricted, 2, 1},
        {AVMediaTypeAudio, AVAuthorizationStatusDenied, 1, 2},
        {AVMediaTypeAudio, AVAuthorizationStatusNotDetermined, 1, 0},
    };
    for (const auto& s : statuses)
    {
        AVCaptureDevice::SetAuthorizationStatusForMediaType(s.mediaType, s.platform);
        EXPECT_EQ(s.camera, GetCaptureAuthorizationStatus(1)) << s.mediaType << " " << s.platform;
        EXPECT_EQ(s.microphone, GetCaptureAuthorizationStatus(2)) << s.mediaType << " " << s.platform;
        // Puts the type back to authorised, because a later row may expect 1 for the kind it does
        // not change.
        AVCaptureDevice::SetAuthorizationStatusForMediaType(s.mediaType, AVAuthorizationStatusAuthorized);
    }
    EXPECT_EQ(nullptr, MediaTypeForCaptureKind(3));
}
