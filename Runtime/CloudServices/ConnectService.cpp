#include "Runtime/CloudServices/ConnectService.h"

#include "Runtime/CloudServices/CloudClock.h"
#include "Runtime/CloudServices/HardwareStats.h"
#include "Runtime/Core/CommandLine/CommandLine.h"
#include "Runtime/Settings/PlayerSettings.h"
#include "Runtime/WebRequest/WWW.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/SceneManager/RuntimeSceneManager.h"
#include "Runtime/Utilities/PlayerPreferences.h"

#include <cinttypes>
#include <cstdio>
#include <cstdlib>

namespace
{
// More than 30 minutes away from the app starts a new session.
constexpr int64_t kNewSessionAfterMs = 1800000;
// Coming back after this many seconds sends the device update report.
constexpr int64_t kStatsUpdateAfterSeconds = 1801;

uint64_t ReadPreference(const char* key)
{
    const std::string text = GetPrefString(key);
    if (text.empty())
        return 0;
    char* end = nullptr;
    const uint64_t value = strtoull(text.c_str(), &end, 10);
    return *end == '\0' ? value : 0;
}

void WritePreference(const char* key, uint64_t value)
{
    char text[32];
    snprintf(text, sizeof(text), "%" PRIu64, value);
    SetPrefString(key, text);
}
} // namespace

bool IsHardwareStatsAllowed()
{
    PlayerSettings* settings = GetPlayerSettings();
    return settings != nullptr && settings->GetSubmitAnalytics() && IsInteractiveSession();
}

RovedConnectService::RovedConnectService() : m_StatsAllowed(IsHardwareStatsAllowed), m_StatsFacts(GatherHardwareStatsFacts)
{
}

RovedConnectService::~RovedConnectService()
{
    UnregisterCallbacks();
    if (m_UpdateRequest != nullptr)
        m_UpdateRequest->Release();
}

void RovedConnectService::SetHardwareStatsSources(bool (*allowed)(), HardwareStatsFacts (*facts)())
{
    m_StatsAllowed = allowed;
    m_StatsFacts = facts;
}

void RovedConnectService::OnAdsIdReceived(const std::string& identifier, bool trackingEnabled,
                                          const std::string& /*errorText*/)
{
    m_AdvertisingId = identifier;
    m_AdTrackingEnabled = trackingEnabled;
}

void RovedConnectService::CheckHardwareStatsUpdate(bool pausing)
{
    if (!m_StatsAllowed())
        return;
    const int64_t now = GetCloudClock().WallSeconds();
    if (pausing)
    {
        m_StatsPauseTime = now;
        return;
    }
    if (now - m_StatsPauseTime < kStatsUpdateAfterSeconds)
        return;
    m_StatsPauseTime = 0;
    WWW* request = SendHardwareStatsUpdate(m_StatsFacts(), m_AdvertisingId, m_AdTrackingEnabled);
    if (m_UpdateRequest != nullptr)
        m_UpdateRequest->Release();
    m_UpdateRequest = request;
}

uint64_t RovedConnectService::GenerateSessionId()
{
    const uint32_t x = uint32_t(GetCloudClock().MonotonicNanoseconds());
    const uint32_t y = x * 1812433253u + 1;
    const uint32_t z = y * 1812433253u + 1;
    const uint32_t w = z * 1812433253u + 1;
    const uint32_t t = x ^ (x << 11);
    const uint32_t r = w ^ (w >> 19) ^ t ^ (t >> 8);
    return (uint64_t(r & 0x7fffffffu) << 32) | r;
}

// ---- Notifications ----

void RovedConnectService::RegisterCallbacks()
{
    if (m_Registered)
        return;
    m_Registered = true;
    GlobalCallbacks& callbacks = GetGlobalCallbacks();
    callbacks.playerPauseChanged.Register(OnPauseChanged, this);
    callbacks.beforePlayerQuit.Register(OnStop, this);
    callbacks.beforeCleanupAllObjects.Register(OnStop, this);
    callbacks.cleanupAfterFirstDeletePass.Register(OnStop, this);
    callbacks.sceneObjectsLoaded.Register(OnSceneLoaded, this);
}

void RovedConnectService::UnregisterCallbacks()
{
    if (!m_Registered)
        return;
    m_Registered = false;
    GlobalCallbacks& callbacks = GetGlobalCallbacks();
    callbacks.playerPauseChanged.Unregister(OnPauseChanged, this);
    callbacks.beforePlayerQuit.Unregister(OnStop, this);
    callbacks.beforeCleanupAllObjects.Unregister(OnStop, this);
    callbacks.cleanupAfterFirstDeletePass.Unregister(OnStop, this);
    callbacks.sceneObjectsLoaded.Unregister(OnSceneLoaded, this);
}

void RovedConnectService::OnPauseChanged(void* self, bool paused)
{
    static_cast<RovedConnectService*>(self)->ChangeSessionState(paused ? kSessionPause : kSessionResume);
}

void RovedConnectService::OnStop(void* self)
{
    static_cast<RovedConnectService*>(self)->ChangeSessionState(kSessionStop);
}

// The first scene starts the session before its objects are awoken, so their
// Awake already sees the session running.
void RovedConnectService::OnSceneLoaded(void* self, int32_t, AwakeOrderQueue&, int32_t loadMode)
{
    if (loadMode == kSceneLoadFirstScene)
        static_cast<RovedConnectService*>(self)->ChangeSessionState(kSessionStart);
}

// ---- Session rules ----

void RovedConnectService::ChangeSessionState(SessionState state)
{
    if (state == m_State || (m_State == kSessionStop && state != kSessionStart))
        return;
    const uint64_t now = GetCurrentTimeMs();
    m_State = state;
    if (state == kSessionStart || state == kSessionResume)
    {
        if (state == kSessionResume)
            CheckHardwareStatsUpdate(false);
        if (state == kSessionStart)
        {
            m_SessionId = ReadPreference(kSessionIdKey);
            m_ElapsedMs = ReadPreference(kSessionElapsedKey);
            m_BackgroundTimeMs = ReadPreference(kSessionBackgroundKey);
        }
        m_ResumeTimeMs = now;
        if (m_SessionId == 0 || int64_t(now - m_BackgroundTimeMs) > kNewSessionAfterMs || m_ElapsedMs == 0)
        {
            m_ElapsedMs = 0;
            m_SessionId = GenerateSessionId();
            WritePreference(kSessionIdKey, m_SessionId);
            WritePreference(kSessionElapsedKey, m_ElapsedMs);
        }
    }
    else
    {
        // Every pause and stop measures from the last start or resume: a stop that follows a
        // pause counts the time since that resume again, and the stop's time is the one a
        // relaunch's 30 minutes are measured from.
        m_ElapsedMs += now - m_ResumeTimeMs;
        m_BackgroundTimeMs = now;
        WritePreference(kSessionElapsedKey, m_ElapsedMs);
        WritePreference(kSessionBackgroundKey, m_BackgroundTimeMs);
        CheckHardwareStatsUpdate(true);
    }
    GetGlobalCallbacks().sessionStateChanged.Invoke(int32_t(m_State), m_SessionId, m_ElapsedMs);
}
