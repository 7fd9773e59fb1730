#pragma once

#include <cstdint>

// What the player asks of the platform layer besides its screen manager: the
// queues the frame drains, the display queries and the steps around focus, pause
// and quit. The platform layer installs its functions before the engine starts;
// a function it leaves null does nothing (there is one display, and it is active).
struct PlayerPlatformFunctions
{
    // Frame pumps, each once per frame on the main thread.
    void (*sweepFinishedWebRequests)() = nullptr;
    void (*deliverPlatformNotifications)() = nullptr;
    void (*deliverSendMessageQueue)() = nullptr;
    void (*deliverQueuedManagedCall)() = nullptr;

    // The capture step of a requested screenshot, after a Metal frame rendered
    // (the OpenGL ES surfaces capture when they present).
    void (*captureScreenshot)() = nullptr;

    int32_t (*getDisplayCount)() = nullptr;
    bool (*isDisplayActive)(int32_t display) = nullptr;

    // Focus, pause and quit.
    void (*resetInputOnFocusLoss)() = nullptr;
    void (*synchronizeUserDefaults)() = nullptr;
    void (*platformCleanup)() = nullptr;
};

// Replaces the installed functions (all null restores the defaults).
void SetPlayerPlatformFunctions(const PlayerPlatformFunctions& functions);
const PlayerPlatformFunctions& GetPlayerPlatformFunctions();

void SweepFinishedWebRequests();
void DeliverPlatformNotifications();
void DeliverSendMessageQueue();
void DeliverQueuedManagedCall();
void CaptureRequestedScreenshot();
int32_t GetDisplayCount();
bool IsDisplayActive(int32_t display);
void ResetInputOnFocusLoss();
void SynchronizeUserDefaults();
void PlatformCleanup();
