#include "Runtime/iPhone/PlatformUtilities.h"

#include "External/UIKit/UIApplication.h"

namespace
{
bool gIdleTimerDisabled = false;
}

bool IsIdleTimerEnabled()
{
    if (UIApplication* application = UIApplication::SharedApplication())
        return !application->IsIdleTimerDisabled();
    return !gIdleTimerDisabled;
}

void SetIdleTimerEnabled(bool enabled)
{
    gIdleTimerDisabled = !enabled;
    if (UIApplication* application = UIApplication::SharedApplication())
        application->SetIdleTimerDisabled(!enabled);
}

int32_t GetCaptureAuthorizationStatus(int32_t kind)
{
    return kind == 1 || kind == 2 ? 1 : 2;
}
