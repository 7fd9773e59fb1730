#include "External/Foundation/AtomicFile.h"
#include "External/Foundation/NSBundle.h"
#include "External/Platform/PlatformFolders.h"
#include "Runtime/CloudServices/AnalyticsConfig.h"
#include "Runtime/CloudServices/HardwareStats.h"
#include "Runtime/iPhone/CloudPlatformFacts.h"
#include "Runtime/iPhone/DeviceInfo.h"
#include "Tests/Support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <thread>
#include <vector>

namespace
{
class CloudPlatformFactsTest : public testing::Test
{
protected:
    void TearDown() override { NSBundle::SetMainBundlePath(m_OriginalBundle); }

    void WriteBundle(const std::string& info, const std::string* profile = nullptr)
    {
        std::string error;
        ASSERT_TRUE(WriteFileAtomically(m_Folder / "bundle/Info.txt", info, error)) << error;
        if (profile != nullptr)
        {
            ASSERT_TRUE(WriteFileAtomically(m_Folder / "bundle/embedded.mobileprovision", *profile, error)) << error;
        }
        NSBundle::SetMainBundlePath(m_Folder / "bundle");
    }

    // A profile as signed: binary bytes around the property list.
    static std::string SignedProfile(const std::string& entries, const char* close = "</plist>")
    {
        return std::string("0\x82\x1f\xa3\x06\t*\x86H\x86\xf7\r\x01\x07\x02\xa0", 17) +
               "<?xml version=\"1.0\"?>\n<plist version=\"1.0\">\n" + entries + close +
               std::string("\n\xa0\x82\r\x00", 5);
    }

    std::string m_OriginalBundle = GetBundlePath();
    TemporaryFolder m_Folder;
};
} // namespace

TEST_F(CloudPlatformFactsTest, ProfilesGiveTheirProvisioningKind)
{
    struct Case
    {
        const char* name;
        std::optional<std::string> profile;
        int32_t kind;
    } cases[] = {
        {"no profile", std::nullopt, 0},
        {"store", SignedProfile("\"Name\" = string \"Novel Store\"\n"), 1},
        {"enterprise",
         SignedProfile("\"ProvisionsAllDevices\" = boolean true\n\"ProvisionedDevices\" = array [string \"a\"]\n"), 4},
        {"ad hoc",
         SignedProfile("\"ProvisionedDevices\" = array [string \"a\"]\n"
                       "\"Entitlements\" = dictionary {\"get-task-allow\" = boolean false}\n"),
         3},
        {"development",
         SignedProfile("\"ProvisionedDevices\" = array [string \"a\", string \"b\"]\n"
                       "\"Entitlements\" = dictionary {\"get-task-allow\" = boolean true}\n"),
         2},
        {"empty device list", SignedProfile("\"ProvisionedDevices\" = array []\n"), 1},
        {"unterminated", SignedProfile("\"ProvisionsAllDevices\" = boolean true\n", "</plis"), 0},
        {"unparsable", SignedProfile("ProvisionsAllDevices = yes\n"), 0},
    };
    for (const Case& c : cases)
    {
        std::filesystem::remove(m_Folder / "bundle/embedded.mobileprovision");
        WriteBundle("", c.profile ? &*c.profile : nullptr);
        const std::optional<PropertyDictionary> profile = ReadProvisioningProfile();
        EXPECT_EQ(ProvisioningKindOfProfile(profile ? &*profile : nullptr), c.kind) << c.name;
    }
}

TEST_F(CloudPlatformFactsTest, OnlyAStoreProfileNamesTheStore)
{
    for (int32_t kind : {1, 2, 3, 4})
    {
        CloudPlatformRecord record;
        record.provisioningKind = kind;
        EXPECT_EQ(GetInstallStore(record), kind == 1 ? "Apple Store" : "") << kind;
    }
    CloudPlatformRecord named;
    named.provisioningKind = 1;
    named.storeName = "Elsewhere";
    EXPECT_EQ(GetInstallStore(named), "Elsewhere");
}

TEST_F(CloudPlatformFactsTest, BundleFactsAndTheJailbreakAnswer)
{
    WriteBundle("\"CFBundleIdentifier\" = string \"com.example.novel\"\n"
                "\"CFBundleVersion\" = string \"112\"\n");
    CloudPlatformRecord record;
    // Several threads ask at once: the fields are filled once and read whole.
    std::vector<std::thread> threads;
    std::vector<std::string> versions(8);
    for (size_t i = 0; i < versions.size(); ++i)
        threads.emplace_back([&, i] { versions[i] = GetBundleVersion(record) + "/" + GetBundleIdentifier(record); });
    for (std::thread& thread : threads)
        thread.join();
    for (const std::string& version : versions)
        EXPECT_EQ(version, "112/com.example.novel");

    WriteBundle("\"CFBundleVersion\" = string \"112\"\n\"CFBundleShortVersionString\" = string \"1.2\"\n");
    CloudPlatformRecord second;
    EXPECT_EQ(GetBundleVersion(second), "1.2");
    // Kept once filled.
    WriteBundle("\"CFBundleShortVersionString\" = string \"9.9\"\n");
    EXPECT_EQ(GetBundleVersion(second), "1.2");

    EXPECT_FALSE(IsPhoneDeviceForCloud());
}

// The player learns where its reports and analytics go from the app's Info
// dictionary; without the keys the hosts stay unset and nothing is sent.
TEST_F(CloudPlatformFactsTest, TheServicesHostsComeFromTheInfoDictionary)
{
    struct RestoreHosts
    {
        ~RestoreHosts()
        {
            GetHardwareStatsSettings() = HardwareStatsSettings();
            GetAnalyticsHosts() = AnalyticsHosts();
        }
    } restore;
    WriteBundle("");
    InstallCloudServiceHosts();
    EXPECT_EQ(GetHardwareStatsSettings().host, "");
    EXPECT_EQ(AnalyticsConfig().configUrl, "");
    EXPECT_EQ(AnalyticsConfig().eventsUrl, "") << "no events host, no events";

    WriteBundle("\"Roved_StatisticsHost\" = string \"https://stats.test\"\n"
                "\"Roved_StatisticsCheckPrefix\" = string \"agreed\"\n"
                "\"Roved_AnalyticsEventsHost\" = string \"https://events.test\"\n"
                "\"Roved_AnalyticsConfigHost\" = string \"https://config.test\"\n");
    InstallCloudServiceHosts();
    EXPECT_EQ(GetHardwareStatsSettings().host, "https://stats.test");
    EXPECT_EQ(GetHardwareStatsSettings().checkPrefix, "agreed");
    const AnalyticsConfig config;
    EXPECT_EQ(config.eventsUrl, "https://events.test/v1/events");
    EXPECT_EQ(config.configUrl, "https://config.test");
}

TEST_F(CloudPlatformFactsTest, TheJailbreakProbeLooksAtTheDevicesFilesOnly)
{
    const std::filesystem::path root = std::filesystem::path(m_Folder.Path()) / "device-root";
    const struct
    {
        const char* what;
        bool setRoot, packageManager, shell;
        int32_t result;
    } cases[] = {
        {"no device root: the desktop's own /bin/bash is not the device's", false, false, false, 2},
        {"neither a package manager nor a shell", true, false, false, 2},
        {"a readable shell", true, false, true, 1},
        {"a package manager's folder", true, true, false, 1},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(root);
        std::filesystem::create_directories(root);
        if (c.packageManager)
            std::filesystem::create_directories(root / "private/var/lib/apt");
        if (c.shell)
        {
            std::filesystem::create_directories(root / "bin");
            std::ofstream(root / "bin/bash") << "#!";
        }
        SetDeviceRootFolder(c.setRoot ? root.string() : std::string());
        CloudPlatformRecord record;
        EXPECT_EQ(c.result, DetectJailbreak(record));
        std::filesystem::remove_all(root);
        EXPECT_EQ(c.result, DetectJailbreak(record)) << "probed once";
    }
    SetDeviceRootFolder(std::string());
}

TEST(DeviceRootTest, DevicePathsLieBelowTheRootAndNeverLeaveIt)
{
    SetDeviceRootFolder(std::string());
    EXPECT_EQ("", DeviceSystemPath("/bin/bash")) << "no root: no device files";
    SetDeviceRootFolder("/tmp/device/");
    const struct
    {
        const char* devicePath;
        const char* hostPath;
    } cases[] = {
        {"/bin/bash", "/tmp/device/bin/bash"},
        {"/private/var/lib/apt/", "/tmp/device/private/var/lib/apt/"},
        {"/", "/tmp/device/"},
        {"bin/bash", ""},
        {"", ""},
        {"/../etc/passwd", ""},
        {"/bin/..", ""},
        {"/bin/..bash", "/tmp/device/bin/..bash"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.hostPath, DeviceSystemPath(c.devicePath)) << c.devicePath;
    SetDeviceRootFolder(std::string());
}
