/*
 * Controls the idle timer through the application object, with a local flag standing in while
 * there is none, and reduces capture permission to 0 undetermined, 1 authorized, 2 otherwise.
 */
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
    // Stored in either case, so a read without an application object answers the last value set.
    gIdleTimerDisabled = !enabled;
    if (UIApplication* application = UIApplication::SharedApplication())
        application->SetIdleTimerDisabled(!enabled);
}

const char* MediaTypeForCaptureKind(int32_t kind)
{
    switch (kind)
    {
    case 1:
        return AVMediaTypeVideo;
    case 2:
        return AVMediaTypeAudio;
    default:
        return nullptr;
    }
}

int32_t GetCaptureAuthorizationStatus(int32_t kind)
{
    const char* mediaType = MediaTypeForCaptureKind(kind);
    // A kind other than 1 or 2 is answered without asking the platform.
    if (mediaType == nullptr)
        return 2;
    switch (AVCaptureDevice::AuthorizationStatusForMediaType(mediaType))
    {
    case AVAuthorizationStatusNotDetermined:
        return 0;
    case AVAuthorizationStatusAuthorized:
        return 1;
    default:
        return 2;
    }
}
