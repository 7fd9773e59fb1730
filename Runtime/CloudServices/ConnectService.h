#pragma once

#include "Runtime/CloudServices/AdsIdProvider.h"

#include <cstdint>
#include <string>

class WWW;
struct HardwareStatsFacts;

// The application session of the cloud services, shared by the analytics events
// and the crash reports.
enum SessionState : int32_t
{
    kSessionStop = 0,
    kSessionStart = 1,
    kSessionPause = 2,
    kSessionResume = 3,
};

// Turns the player's life-cycle (first scene loaded, pause, resume, quit) into one
// session that survives restarts within 30 minutes: its id, the time played and
// the time the app left the foreground live in player preferences. Every change
// is announced on the global sessionStateChanged list. Main thread only.
class RovedConnectService : public IAdsIdListener
{
public:
    RovedConnectService();
    ~RovedConnectService() override;
    RovedConnectService(const RovedConnectService&) = delete;
    RovedConnectService& operator=(const RovedConnectService&) = delete;

    // Subscribes to the player's pause, quit, teardown and first-scene notifications.
    void RegisterCallbacks();
    void UnregisterCallbacks();
    void ChangeSessionState(SessionState state);

    SessionState GetState() const { return m_State; }
    uint64_t GetSessionId() const { return m_SessionId; }
    uint64_t GetElapsedMs() const { return m_ElapsedMs; }

    // The advertising identifier for the update report; the error text is not used.
    void OnAdsIdReceived(const std::string& identifier, bool trackingEnabled, const std::string& errorText) override;
    // Whether device reports may go out, and what they say (the player's settings
    // and this device by default; tests give their own).
    void SetHardwareStatsSources(bool (*allowed)(), HardwareStatsFacts (*facts)());
    WWW* GetUpdateRequest() const { return m_UpdateRequest; }

    // One step of the engine's xorshift generator seeded from the monotonic clock;
    // positive as a signed number, its two halves repeating the same 31 bits.
    static uint64_t GenerateSessionId();

private:
    static void OnPauseChanged(void* self, bool paused);
    static void OnStop(void* self);
    // Pausing notes the time; coming back after more than 30 minutes sends the update report.
    void CheckHardwareStatsUpdate(bool pausing);
    static void OnSceneLoaded(void* self, int32_t scene, class AwakeOrderQueue& objects, int32_t loadMode);

    bool m_Registered = false;
    SessionState m_State = kSessionStop;
    uint64_t m_SessionId = 0;
    uint64_t m_ElapsedMs = 0;
    uint64_t m_ResumeTimeMs = 0;
    uint64_t m_BackgroundTimeMs = 0;
    std::string m_AdvertisingId;
    bool m_AdTrackingEnabled = false;
    int64_t m_StatsPauseTime = 0;
    WWW* m_UpdateRequest = nullptr;
    bool (*m_StatsAllowed)() = nullptr;
    HardwareStatsFacts (*m_StatsFacts)() = nullptr;
};

// Device reports go out only from an interactive session whose player settings allow them.
bool IsHardwareStatsAllowed();

// The preference keys the session lives in.
inline constexpr const char* kSessionIdKey = "roved.player_sessionid";
inline constexpr const char* kSessionElapsedKey = "roved.player_session_elapsed_time";
inline constexpr const char* kSessionBackgroundKey = "roved.player_session_background_time";
