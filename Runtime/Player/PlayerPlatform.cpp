/*
 * Forwards each request to one shared table of function pointers, testing the entry for null at
 * every call, so a partly filled table works and a new one takes effect from the next call.
 */
#include "Runtime/Player/PlayerPlatform.h"

namespace
{
PlayerPlatformFunctions gFunctions;
}

void SetPlayerPlatformFunctions(const PlayerPlatformFunctions& functions)
{
    // The whole table is copied: an entry left null here drops the function installed before it.
    gFunctions = functions;
}

const PlayerPlatformFunctions& GetPlayerPlatformFunctions()
{
    return gFunctions;
}

void SweepFinishedWebRequests()
{
    if (gFunctions.sweepFinishedWebRequests != nullptr)
        gFunctions.sweepFinishedWebRequests();
}

void DeliverPlatformNotifications()
{
    if (gFunctions.deliverPlatformNotifications != nullptr)
        gFunctions.deliverPlatformNotifications();
}

void DeliverSendMessageQueue()
{
    if (gFunctions.deliverSendMessageQueue != nullptr)
        gFunctions.deliverSendMessageQueue();
}

void DeliverQueuedManagedCall()
{
    if (gFunctions.deliverQueuedManagedCall != nullptr)
        gFunctions.deliverQueuedManagedCall();
}

void CaptureRequestedScreenshot()
{
    if (gFunctions.captureScreenshot != nullptr)
        gFunctions.captureScreenshot();
}

int32_t GetDisplayCount()
{
    return gFunctions.getDisplayCount != nullptr ? gFunctions.getDisplayCount() : 1;
}

bool IsDisplayActive(int32_t display)
{
    if (gFunctions.isDisplayActive != nullptr)
        return gFunctions.isDisplayActive(display);
    // The two display queries fall back separately: with a count of 2 and no activity function,
    // display 0 gives true and display 1 false, so RenderCamerasAndDisplays draws only the first.
    return display == 0;
}

void ResetInputOnFocusLoss()
{
    if (gFunctions.resetInputOnFocusLoss != nullptr)
        gFunctions.resetInputOnFocusLoss();
}

void SynchronizeUserDefaults()
{
    if (gFunctions.synchronizeUserDefaults != nullptr)
        gFunctions.synchronizeUserDefaults();
}

void PlatformCleanup()
{
    if (gFunctions.platformCleanup != nullptr)
        gFunctions.platformCleanup();
}
