#include "Runtime/iPhone/PlatformUtilities.h"

#include "External/AVFoundation/AVCapture.h"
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
    constexpr int32_t kCamera = 1, kMicrophone = 2;
    if (kind == kMicrophone)
        return 1;
    if (kind != kCamera)
        return 2;
    switch (AVCaptureDevice::AuthorizationStatusForVideo())
    {
    case AVAuthorizationStatusNotDetermined:
        return 0;
    case AVAuthorizationStatusAuthorized:
        return 1;
    default:
        return 2;
    }
}
