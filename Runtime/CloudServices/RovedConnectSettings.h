#pragma once

#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/CloudServices/ConnectClient.h"
#include "Runtime/CloudServices/ConnectService.h"
#include "Runtime/CloudServices/ConnectSettingsObjects.h"

#include <string>
#include <vector>

// The project's cloud-service settings, carried from the build into the player,
// and the cloud-service objects of the run: the session service, the analytics
// client and the per-service settings. Constructing it starts following the
// session; the analytics client sends only when the settings and the analytics
// settings are enabled and the project has a cloud project id.
class RovedConnectSettings : public GlobalGameManager
{
    ROVED_DECLARE_OBJECT_CLASS(RovedConnectSettings, GlobalGameManager, ClassID::RovedConnectSettings)
    ROVED_DECLARE_TRANSFER()
public:
    RovedConnectSettings(MemoryLabel label, ObjectCreationMode mode);
    ~RovedConnectSettings() override;

    // Clears the switches; the test URLs stay.
    void ResetToDefaults() override;

    // The installation's cloud user id: created once, then the same in every run.
    const std::string& GetCloudUserId();
    // Whether the analytics client may run: both switches on.
    bool IsAnalyticsEnabled() const { return m_Enabled && m_AnalyticsSettings.m_Enabled; }

    RovedConnectService& GetService() { return m_Service; }
    RovedEngine::Connect::RovedConnectClient& GetClient() { return m_Client; }
    CrashReportingSettings& GetCrashReportingSettings() { return m_CrashReportingSettings; }
    RovedPurchasingSettings& GetPurchasingSettings() { return m_PurchasingSettings; }
    RovedAnalyticsSettings& GetAnalyticsSettings() { return m_AnalyticsSettings; }

    bool m_Enabled = false;
    bool m_TestMode = false;
    std::string m_TestEventUrl;
    std::string m_TestConfigUrl;

private:
    CrashReportingSettings m_CrashReportingSettings;
    RovedPurchasingSettings m_PurchasingSettings;
    RovedAnalyticsSettings m_AnalyticsSettings;
    RovedConnectService m_Service;
    RovedEngine::Connect::RovedConnectClient m_Client;
    std::vector<BaseConnectSettings*> m_Registered;
    std::string m_CloudUserId;
};

// The connect settings of the current context, or null.
RovedConnectSettings* GetRovedConnectSettings();
