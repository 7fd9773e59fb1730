#include "Runtime/CloudServices/ConnectSettingsObjects.h"

#include "Runtime/CloudServices/ConnectService.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Files/FileSystem.h"
#include "Runtime/Files/PathUtility.h"
#include "Runtime/Serialize/TransferFunctions.h"
#include "Runtime/Settings/PlayerSettings.h"
#include "Runtime/Utilities/Hash/GUID.h"
#include "Runtime/Utilities/PlayerPreferences.h"

// ---- Stored fields ----
// Each group of bools is padded to 4 bytes; strings pad themselves.

template <class TransferFunction> void CrashReportingSettings::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_EventUrl, "m_EventUrl");
    transfer.Transfer(m_Enabled, "m_Enabled");
    transfer.Align();
}
ROVED_INSTANTIATE_TRANSFER(CrashReportingSettings)

template <class TransferFunction> void RovedPurchasingSettings::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_Enabled, "m_Enabled");
    transfer.Transfer(m_TestMode, "m_TestMode");
    transfer.Align();
}
ROVED_INSTANTIATE_TRANSFER(RovedPurchasingSettings)

template <class TransferFunction> void RovedAnalyticsSettings::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_Enabled, "m_Enabled");
    transfer.Transfer(m_InitializeOnStartup, "m_InitializeOnStartup");
    transfer.Transfer(m_TestMode, "m_TestMode");
    transfer.Align();
    transfer.Transfer(m_TestEventUrl, "m_TestEventUrl");
    transfer.Transfer(m_TestConfigUrl, "m_TestConfigUrl");
}
ROVED_INSTANTIATE_TRANSFER(RovedAnalyticsSettings)

// ---- Crash reporting ----

void CrashReportingSettings::Register(void* owner)
{
    BaseConnectSettings::Register(owner);
    if (m_Registered)
        return;
    m_Registered = GetGlobalCallbacks().sessionStateChanged.Register(SessionListener, this);
}

void CrashReportingSettings::Unregister()
{
    if (m_Registered)
    {
        GetGlobalCallbacks().sessionStateChanged.Unregister(SessionListener, this);
        m_Registered = false;
    }
    m_Reporter.reset();
}

void CrashReportingSettings::SessionListener(void* self, int32_t state, uint64_t, uint64_t)
{
    static_cast<CrashReportingSettings*>(self)->OnSessionStateChanged(state);
}

void CrashReportingSettings::OnSessionStateChanged(int32_t state)
{
    switch (state)
    {
    case kSessionStart:
    {
        const std::string projectId =
            m_ProjectIdSource != nullptr ? m_ProjectIdSource() : GetCloudProjectIdFromPlayerSettings();
        // Nothing leaves the machine without a project and an endpoint.
        if (!projectId.empty() && !m_EventUrl.empty() && m_Enabled && m_Reporter == nullptr)
            m_Reporter = std::make_unique<CrashReporter>(m_EventUrl, projectId, GatherCrashReportFacts());
        break;
    }
    case kSessionPause:
        if (m_Reporter != nullptr)
            m_Reporter->Flush();
        break;
    case kSessionStop:
        m_Reporter.reset();
        break;
    default:
        break;
    }
}

// ---- User ids ----

std::string GetCloudProjectIdFromPlayerSettings()
{
    PlayerSettings* settings = GetPlayerSettings();
    return settings != nullptr ? std::string(settings->m_CloudProjectId.c_str()) : std::string();
}

std::string LegacyUserIdFromText(const std::string& text)
{
    static const std::string kMember = "\"userid\":\"";
    const size_t start = text.find(kMember);
    if (start == std::string::npos)
        return std::string();
    const size_t begin = start + kMember.size();
    const size_t end = text.find('"', begin);
    return end == std::string::npos ? std::string() : text.substr(begin, end - begin);
}

std::string ReadLegacyAnalyticsUserId(const std::string& persistentFolder, const std::string& projectId)
{
    const std::string root = JoinPath(JoinPath(persistentFolder, "Roved"), projectId);
    for (const char* folder : {"Analytics", "Cloud/Analytics"})
    {
        const std::string file = JoinPath(JoinPath(root, folder), "values");
        if (!IsPathFile(file.c_str()))
            continue;
        std::string text;
        if (!ReadPathText(text, file.c_str()))
            continue;
        return LegacyUserIdFromText(text);
    }
    return std::string();
}

std::string ObtainCloudUserId(const std::string& persistentFolder, const std::string& projectId)
{
    std::string id = GetPrefString(kCloudUserIdKey);
    if (!id.empty())
        return id;
    id = ReadLegacyAnalyticsUserId(persistentFolder, projectId);
    if (id.empty())
        id = GUIDToString(GenerateGUID());
    SetPrefString(kCloudUserIdKey, id);
    return id;
}
