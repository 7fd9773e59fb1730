#pragma once

#include "Runtime/CloudServices/JsonValue.h"

#include <cstdint>
#include <string>

namespace RovedEngine::Connect
{

class AppStartEvent final : public CloudServiceEvent
{
public:
    AppStartEvent() : CloudServiceEvent("appStart", kFinishContainer) {}
};

class AppStopEvent final : public CloudServiceEvent
{
public:
    AppStopEvent() : CloudServiceEvent("appStop", kFinishContainer) {}
};

class AppInstallEvent final : public CloudServiceEvent
{
public:
    AppInstallEvent() : CloudServiceEvent("appInstall", kFinishContainer) {}
};

class AppRunningEvent final : public CloudServiceEvent
{
public:
    explicit AppRunningEvent(uint64_t durationSeconds) : CloudServiceEvent("appRunning", 0)
    {
        AddUInt64(GetBody(), "duration", durationSeconds);
    }
};

// The device and build facts; "changed" lists the tracked facts that differ from
// the previous values of this run.
class DeviceInfoEvent final : public CloudServiceEvent
{
public:
    DeviceInfoEvent();
    // Adds the member; a tracked fact that changed also goes into "changed".
    void AddText(const char* name, const std::string& text, bool changed = false);
    void AddFlag(const char* name, bool value, bool changed = false);
    void AddNumber(const char* name, uint64_t value);

protected:
    void AddFields() override;

private:
    JsonValueRef m_Changed;
};

// What the deviceInfo event reports; the platform layer fills it.
struct AnalyticsDeviceFacts
{
    std::string os;
    std::string appVersion;
    std::string engineVersion;
    bool rooted = false;
    bool debugBuild = false;
    std::string model;
    std::string cpu;
    uint64_t ramMB = 0;
    std::string bundleIdentifier;
    // 1 store, 2 development release, 3 ad hoc, 4 enterprise, 5 editor; others: none.
    int32_t installKind = 0;
    std::string installStore;
    std::string licenseType;
    std::string deviceId;
};

// The facts as last seen in this run: empty at start, so every text counts as changed once.
struct DeviceFactsRecord
{
    std::string os;
    std::string appVersion;
    std::string engineVersion;
    bool rooted = false;
    bool debugBuild = false;
};

// The hash of the facts that decide whether a deviceInfo event is due.
uint32_t DeviceInfoHash(const AnalyticsDeviceFacts& facts);
// Fills the event when the facts' hash differs from the stored one; returns the new hash.
uint32_t CollectDeviceInfo(const AnalyticsDeviceFacts& facts, DeviceFactsRecord& record, DeviceInfoEvent& event,
                           uint32_t storedHash);
const char* InstallModeWord(int32_t installKind);
// The advertising-identifier answer as a deviceInfo event: "adsid" only when there
// is an identifier, and "ads_tracking"; no hash and no "changed".
void FillAdsIdDeviceInfo(DeviceInfoEvent& event, const std::string& identifier, bool trackingEnabled);

// The common header every session container starts with.
struct AnalyticsHeader
{
    std::string appid;
    std::string userid;
    uint64_t sessionid = 0;
    std::string platform;
    std::string sdkVersion;
    bool debugDevice = false;
    std::string localProjectId;
    std::string deviceid;
};

std::string WriteAnalyticsHeader(const AnalyticsHeader& header);
} // namespace RovedEngine::Connect
