#pragma once

#include "External/Foundation/PropertyValue.h"

#include <cstdint>
#include <mutex>
#include <string>

// The platform information the cloud services report about the installed app:
// bundle identifier and version, the jailbreak result, how the app was
// provisioned and the store it came from. Each field is filled on first use and
// kept; the record's lock makes the fill and every read safe from any thread.
// The process's record is held by a static object holder (label Manager).
struct CloudPlatformRecord
{
    std::string bundleIdentifier;
    std::string bundleVersion;
    std::string storeName;
    // 0 not yet probed, 1 jailbroken, 2 not jailbroken.
    int32_t jailbreakResult = 0;
    // 0 none (or no profile), 1 store, 2 development, 3 ad hoc, 4 enterprise.
    int32_t provisioningKind = 0;
    std::mutex mutex;
};

// Replaces the text of one of the record's fields (null text empties it).
void AssignCString(std::string& field, const char* text);

// "CFBundleIdentifier" of the main bundle's info.
std::string GetBundleIdentifier(CloudPlatformRecord& record);
// "CFBundleShortVersionString", or "CFBundleVersion" when the bundle has no short version.
std::string GetBundleVersion(CloudPlatformRecord& record);
// 1 when the device has a package manager's folder or a shell it can open, else
// 2; probed once. Device paths lie below the device root (PlatformFolders.h), so
// a desktop's own shell never makes the app look jailbroken.
int32_t DetectJailbreak(CloudPlatformRecord& record);
// The kind of the bundle's provisioning profile, read once per process.
int32_t GetProvisioningKind(CloudPlatformRecord& record);
// "Apple Store" for a store-provisioned app while no store name is set.
std::string GetInstallStore(CloudPlatformRecord& record);

// The kind a profile gives: 1 with a profile, 4 when it provisions all devices,
// else 2 or 3 when it lists devices (by the "get-task-allow" entitlement).
int32_t ProvisioningKindOfProfile(const PropertyDictionary* profile);

// Hands the cloud services this device's facts (os, model, identifiers, app facts,
// sensors, the build's debug flag and version) in place of the process's own,
// and the advertising-identifier provider the shell's identifier and tracking flag.
void InstallCloudDeviceFacts();
// The services' hosts as the app's Info dictionary names them (part of the above):
// "Roved_StatisticsHost" and "Roved_StatisticsCheckPrefix" for the device reports,
// "Roved_AnalyticsEventsHost" and "Roved_AnalyticsConfigHost" for analytics. A key
// that is absent leaves its host unset, and that service sends nothing.
void InstallCloudServiceHosts();

// The forwarders the engine's device queries and hardware statistics read.
int32_t GetSystemLanguageForCloud();
bool IsPhoneDeviceForCloud();
