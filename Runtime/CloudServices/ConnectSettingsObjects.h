#pragma once

#include "Runtime/CloudServices/CrashReporter.h"

#include <memory>
#include <string>

// The per-service settings objects the connect settings hold, with their
// run-time behaviour: registered once, reset to defaults, unregistered at the end.
class BaseConnectSettings
{
public:
    virtual ~BaseConnectSettings() = default;
    virtual void Register(void* owner) { m_Owner = owner; }
    virtual void Reset() = 0;
    virtual void Unregister() {}

protected:
    void* m_Owner = nullptr;
};

// Follows the session: a start (with reporting on and a project id) creates the
// crash reporter, a pause flushes it, a stop destroys it.
class CrashReportingSettings final : public BaseConnectSettings
{
public:
    ~CrashReportingSettings() override { Unregister(); }
    void Register(void* owner) override;
    void Reset() override { m_Enabled = false; }
    void Unregister() override;

    // The project id the session start reads; empty means no reporting.
    void SetProjectIdSource(std::string (*source)()) { m_ProjectIdSource = source; }
    void OnSessionStateChanged(int32_t state);
    CrashReporter* GetReporter() const { return m_Reporter.get(); }

    static const char* GetTypeString() { return "CrashReportingSettings"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);

    std::string m_EventUrl;
    bool m_Enabled = false;

private:
    static void SessionListener(void* self, int32_t state, uint64_t sessionId, uint64_t elapsedMs);

    bool m_Registered = false;
    std::string (*m_ProjectIdSource)() = nullptr;
    std::unique_ptr<CrashReporter> m_Reporter;
};

class RovedPurchasingSettings final : public BaseConnectSettings
{
public:
    void Reset() override { m_Enabled = m_TestMode = false; }

    static const char* GetTypeString() { return "RovedPurchasingSettings"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);

    bool m_Enabled = false;
    bool m_TestMode = false;
};

class RovedAnalyticsSettings final : public BaseConnectSettings
{
public:
    // The test URLs stay as they are.
    void Reset() override
    {
        m_Enabled = false;
        m_InitializeOnStartup = true;
        m_TestMode = false;
    }

    static const char* GetTypeString() { return "RovedAnalyticsSettings"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);

    bool m_Enabled = false;
    bool m_InitializeOnStartup = true;
    bool m_TestMode = false;
    std::string m_TestEventUrl;
    std::string m_TestConfigUrl;
};

// The project id of the player settings (empty without them).
std::string GetCloudProjectIdFromPlayerSettings();

// The user id an earlier analytics runtime left in "<persistent>/Roved/<project>/
// Analytics/values" (or ".../Cloud/Analytics/values"); empty when none.
std::string ReadLegacyAnalyticsUserId(const std::string& persistentFolder, const std::string& projectId);
// The first "userid" member's text in a legacy values file; empty when absent or unclosed.
std::string LegacyUserIdFromText(const std::string& text);
// The installation's cloud user id: the stored one, else the legacy one, else a
// new 32-digit lower-case hexadecimal id; stored under "roved.cloud_userid".
std::string ObtainCloudUserId(const std::string& persistentFolder, const std::string& projectId);
inline constexpr const char* kCloudUserIdKey = "roved.cloud_userid";
