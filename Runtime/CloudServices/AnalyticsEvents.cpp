#include "Runtime/CloudServices/AnalyticsEvents.h"

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Utilities/Hash/SpookyHash.h"

#include <cstdio>

namespace RovedEngine::Connect
{
namespace
{
constexpr uint64_t kDeviceInfoHashSeed = 0x12345678;
}

DeviceInfoEvent::DeviceInfoEvent()
    : CloudServiceEvent("deviceInfo", kSaveContainer), m_Changed(GetBody().GetHolder(), rapidjson::kArrayType)
{
}

void DeviceInfoEvent::AddText(const char* name, const std::string& text, bool changed)
{
    AddString(GetBody(), name, text);
    if (changed)
        m_Changed.Get().PushBack(rapidjson::StringRef(name), GetBody().GetHolder().GetAllocator());
}

void DeviceInfoEvent::AddFlag(const char* name, bool value, bool changed)
{
    JsonValueRef flag(GetBody().GetHolder(), value ? rapidjson::kTrueType : rapidjson::kFalseType);
    AddValue(GetBody(), name, flag);
    if (changed)
        m_Changed.Get().PushBack(rapidjson::StringRef(name), GetBody().GetHolder().GetAllocator());
}

void DeviceInfoEvent::AddNumber(const char* name, uint64_t value)
{
    AddUInt64(GetBody(), name, value);
}

void DeviceInfoEvent::AddFields()
{
    if (!IsEmpty(m_Changed))
        AddValue(GetBody(), "changed", m_Changed);
}

const char* InstallModeWord(int32_t installKind)
{
    switch (installKind)
    {
    case 1:
        return "store";
    case 2:
        return "dev_release";
    case 3:
        return "adhoc";
    case 4:
        return "enterprise";
    case 5:
        return "editor";
    default:
        return "";
    }
}

void FillAdsIdDeviceInfo(DeviceInfoEvent& event, const std::string& identifier, bool trackingEnabled)
{
    if (!identifier.empty())
        event.AddText("adsid", identifier);
    event.AddFlag("ads_tracking", trackingEnabled);
}

uint32_t DeviceInfoHash(const AnalyticsDeviceFacts& facts)
{
    const std::string text = Format("%s%s%s%d%d", facts.os.c_str(), facts.appVersion.c_str(),
                                    facts.engineVersion.c_str(), facts.rooted ? 1 : 0, facts.debugBuild ? 1 : 0);
    uint64_t hash1 = kDeviceInfoHashSeed, hash2 = kDeviceInfoHashSeed;
    SpookyHash128(text.data(), text.size(), &hash1, &hash2);
    return uint32_t(hash1);
}

uint32_t CollectDeviceInfo(const AnalyticsDeviceFacts& facts, DeviceFactsRecord& record, DeviceInfoEvent& event,
                           uint32_t storedHash)
{
    const bool osChanged = facts.os != record.os;
    const bool appChanged = facts.appVersion != record.appVersion;
    const bool engineChanged = facts.engineVersion != record.engineVersion;
    const bool rootedChanged = facts.rooted != record.rooted;
    const bool debugChanged = facts.debugBuild != record.debugBuild;
    record = {facts.os, facts.appVersion, facts.engineVersion, facts.rooted, facts.debugBuild};

    const uint32_t hash = DeviceInfoHash(facts);
    if (hash == storedHash)
        return hash;
    event.AddNumber("device_info_hash", hash);
    event.AddText("make", "iPhonePlayer");
    event.AddText("model", facts.model);
    event.AddText("cpu", facts.cpu.empty() ? "UNKNOWN" : facts.cpu);
    event.AddText("ram", std::to_string(facts.ramMB));
    event.AddText("engine_ver", facts.engineVersion, engineChanged);
    if (!facts.appVersion.empty())
        event.AddText("app_ver", facts.appVersion, appChanged);
    if (!facts.bundleIdentifier.empty())
        event.AddText("app_name", facts.bundleIdentifier);
    if (const char* mode = InstallModeWord(facts.installKind); mode[0] != '\0')
        event.AddText("app_install_mode", mode);
    if (!facts.installStore.empty())
        event.AddText("app_install_store", facts.installStore);
    // After the store among the members; among the changed names it still
    // follows "app_ver", as nothing in between can change.
    if (facts.rooted || rootedChanged)
        event.AddFlag("rooted_jailbroken", facts.rooted, rootedChanged);
    event.AddFlag("debug_build", facts.debugBuild, debugChanged);
    if (!facts.licenseType.empty())
        event.AddText("license_type", facts.licenseType);
    event.AddText("os_ver", facts.os, osChanged);
    event.AddText("deviceid", facts.deviceId);
    return hash;
}

std::string WriteAnalyticsHeader(const AnalyticsHeader& header)
{
    JsonDocumentHolder holder;
    holder.GetDocument().SetObject();
    JsonValueRef root(holder);
    AddString(root, "appid", header.appid);
    AddString(root, "userid", header.userid);
    AddUInt64(root, "sessionid", header.sessionid);
    AddString(root, "platform", header.platform);
    AddString(root, "sdk_ver", header.sdkVersion);
    if (header.debugDevice)
    {
        JsonValueRef debug(holder, rapidjson::kTrueType);
        AddValue(root, "debug_device", debug);
    }
    if (!header.localProjectId.empty())
        AddString(root, "localprojectid", header.localProjectId);
    if (!header.deviceid.empty())
        AddString(root, "deviceid", header.deviceid);
    std::string text;
    ToString(root, text);
    return text;
}
} // namespace RovedEngine::Connect
