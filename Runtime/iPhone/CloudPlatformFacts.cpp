#include "Runtime/iPhone/CloudPlatformFacts.h"

#include "External/Foundation/NSBundle.h"
#include "Runtime/iPhone/DeviceInfo.h"

namespace
{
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

std::string GetBundleIdentifier(CloudPlatformRecord& record)
{
    std::lock_guard lock(record.mutex);
    if (record.bundleIdentifier.empty())
        record.bundleIdentifier = NSBundle::MainBundle().BundleIdentifier();
    return record.bundleIdentifier;
}

std::string GetBundleVersion(CloudPlatformRecord& record)
{
    std::lock_guard lock(record.mutex);
    if (record.bundleVersion.empty())
    {
        const bool hasShortVersion =
            NSBundle::MainBundle().ObjectForInfoDictionaryKey("CFBundleShortVersionString") != nullptr;
        record.bundleVersion = InfoText(hasShortVersion ? "CFBundleShortVersionString" : "CFBundleVersion");
    }
    return record.bundleVersion;
}

int32_t DetectJailbreak(CloudPlatformRecord& record)
{
    std::lock_guard lock(record.mutex);
    if (record.jailbreakResult == 0)
        record.jailbreakResult = kNotJailbroken;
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
        record.storeName = "Apple Store";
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
