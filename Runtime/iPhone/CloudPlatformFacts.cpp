#include "Runtime/iPhone/CloudPlatformFacts.h"

#include "External/Foundation/NSBundle.h"
#include "External/UIKit/UIDevice.h"
#include "Runtime/CloudServices/AdsIdProvider.h"
#include "Runtime/CloudServices/AnalyticsConfig.h"
#include "Runtime/CloudServices/CloudDeviceFacts.h"
#include "Runtime/CloudServices/HardwareStats.h"
#include "Runtime/Core/Allocator/StaticObjectHolder.h"
#include "Runtime/Player/BuildSettings.h"
#include "Runtime/iPhone/DeviceInfo.h"
#include "Runtime/iPhone/Sensors.h"
#include "Runtime/iPhone/TouchInput.h"

#include "External/Platform/PlatformFolders.h"

#include <cctype>
#include <cstdio>
#include <filesystem>

namespace
{
constexpr int32_t kJailbroken = 1;
constexpr int32_t kNotJailbroken = 2;

int32_t ProvisioningKindOfThisProcess()
{
    static const int32_t kind = []
    {
        const std::optional<PropertyDictionary> profile = ReadProvisioningProfile();
        return ProvisioningKindOfProfile(profile ? &*profile : nullptr);
    }();
    return kind;
}

std::string InfoText(std::string_view key)
{
    const PropertyValue* value = NSBundle::MainBundle().ObjectForInfoDictionaryKey(key);
    return value != nullptr ? value->StringValue() : std::string();
}
} // namespace

void AssignCString(std::string& field, const char* text)
{
    field.assign(text != nullptr ? text : "");
}

std::string GetBundleIdentifier(CloudPlatformRecord& record)
{
    std::lock_guard lock(record.mutex);
    if (record.bundleIdentifier.empty())
        AssignCString(record.bundleIdentifier, NSBundle::MainBundle().BundleIdentifier().c_str());
    return record.bundleIdentifier;
}

std::string GetBundleVersion(CloudPlatformRecord& record)
{
    std::lock_guard lock(record.mutex);
    if (record.bundleVersion.empty())
    {
        const bool hasShortVersion =
            NSBundle::MainBundle().ObjectForInfoDictionaryKey("CFBundleShortVersionString") != nullptr;
        AssignCString(record.bundleVersion,
                      InfoText(hasShortVersion ? "CFBundleShortVersionString" : kCFBundleVersionKey).c_str());
    }
    return record.bundleVersion;
}

int32_t DetectJailbreak(CloudPlatformRecord& record)
{
    std::lock_guard lock(record.mutex);
    if (record.jailbreakResult != 0)
        return record.jailbreakResult;
    record.jailbreakResult = kNotJailbroken;
    std::error_code failure;
    const std::string packageManager = DeviceSystemPath("/private/var/lib/apt/");
    if (!packageManager.empty() && std::filesystem::exists(packageManager, failure))
        record.jailbreakResult = kJailbroken;
    else if (FILE* shell = std::fopen(DeviceSystemPath("/bin/bash").c_str(), "r"))
    {
        std::fclose(shell);
        record.jailbreakResult = kJailbroken;
    }
    return record.jailbreakResult;
}

int32_t ProvisioningKindOfProfile(const PropertyDictionary* profile)
{
    if (profile == nullptr)
        return 0;
    if (auto all = profile->find("ProvisionsAllDevices"); all != profile->end() && all->second.BoolValue())
        return 4;
    auto devices = profile->find("ProvisionedDevices");
    if (devices == profile->end() || devices->second.ArrayValue().empty())
        return 1;
    const PropertyDictionary& entitlements =
        profile->count("Entitlements") ? profile->at("Entitlements").DictionaryValue() : PropertyDictionary();
    auto debuggable = entitlements.find("get-task-allow");
    return debuggable != entitlements.end() && debuggable->second.BoolValue() ? 2 : 3;
}

int32_t GetProvisioningKind(CloudPlatformRecord& record)
{
    std::lock_guard lock(record.mutex);
    if (record.provisioningKind == 0)
        record.provisioningKind = ProvisioningKindOfThisProcess();
    return record.provisioningKind;
}

std::string GetInstallStore(CloudPlatformRecord& record)
{
    const int32_t kind = GetProvisioningKind(record);
    std::lock_guard lock(record.mutex);
    if (record.storeName.empty() && kind == 1)
        AssignCString(record.storeName, "Apple Store");
    return record.storeName;
}

int32_t GetSystemLanguageForCloud()
{
    return GetSystemLanguage();
}

bool IsPhoneDeviceForCloud()
{
    return IsPhoneDevice();
}

// ---- The cloud services' device facts ----

namespace
{
// The process's record, made by the static initialisation and freed by its cleanup.
StaticObjectHolder<CloudPlatformRecord> gCloudPlatformRecord(kMemManager, "CloudPlatformRecord", "iPhone",
                                                             StaticObjectCreation::InStaticInitialization);

CloudPlatformRecord& AppRecord()
{
    return *gCloudPlatformRecord.Get();
}

// The two letters of the preferred language tag ("pt" of "pt-BR"), lower case.
std::string TwoLetterLanguage()
{
    const std::string tag = GetPreferredLanguage();
    if (tag.size() < 2 || !std::isalpha(static_cast<unsigned char>(tag[0])) ||
        !std::isalpha(static_cast<unsigned char>(tag[1])))
        return std::string();
    return {char(std::tolower(static_cast<unsigned char>(tag[0]))),
            char(std::tolower(static_cast<unsigned char>(tag[1])))};
}

uint32_t SensorBits()
{
    uint32_t bits = 6; // bits 1 and 2 are always set on this platform
    bits |= IsGyroscopeAvailable() ? 1u : 0u;
    bits |= IsHeadingAvailable() ? 1u << 3 : 0u;
    bits |= IsMultipleTouchEnabled() ? 1u << 4 : 0u;
    bits |= IsPhoneDevice() ? 1u << 5 : 0u;
    return bits;
}

CloudDeviceFacts DeviceFacts()
{
    CloudDeviceFacts facts = GetProcessDeviceFacts();
    facts.os = GetOperatingSystemString();
    facts.model = GetDeviceModel();
    facts.deviceId = GetDeviceUniqueIdentifier();
    facts.language = TwoLetterLanguage();
    CloudPlatformRecord& record = AppRecord();
    facts.bundleIdentifier = GetBundleIdentifier(record);
    facts.appVersion = GetBundleVersion(record);
    // Only a probe answer of 3 means rooted; this platform's probe never gives it.
    facts.rooted = DetectJailbreak(record) == 3;
    facts.installKind = GetProvisioningKind(record);
    facts.installStore = GetInstallStore(record);
    if (const BuildSettings* build = GetBuildSettings())
    {
        facts.debugBuild = build->isDebugBuild;
        facts.buildVersion = build->m_Version;
    }
    facts.sensors = SensorBits();
    return facts;
}

bool AdvertisingIdentifier(std::string& identifier, bool& trackingEnabled)
{
    AdvertisingIdentifierRecord record;
    const bool fetched = FillAdvertisingIdentifier(record);
    identifier = record.identifier;
    trackingEnabled = record.trackingEnabled;
    return fetched;
}
} // namespace

void InstallCloudDeviceFacts()
{
    SetCloudDeviceFactsSource(&DeviceFacts);
    SetAdsIdPlatformSource(&AdvertisingIdentifier);
    InstallCloudServiceHosts();
}

void InstallCloudServiceHosts()
{
    const auto take = [](std::string& field, std::string_view key)
    {
        if (std::string value = InfoText(key); !value.empty())
            field = std::move(value);
    };
    HardwareStatsSettings& stats = GetHardwareStatsSettings();
    take(stats.host, "Roved_StatisticsHost");
    take(stats.checkPrefix, "Roved_StatisticsCheckPrefix");
    AnalyticsHosts& analytics = GetAnalyticsHosts();
    take(analytics.eventsHost, "Roved_AnalyticsEventsHost");
    take(analytics.configHost, "Roved_AnalyticsConfigHost");
}
