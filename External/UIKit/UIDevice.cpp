/*
 * Answers questions about the device from the host: uname gives the names, with fixed fallbacks,
 * and the main screen's shape gives the orientation, asked again on each call.
 */
#include "External/UIKit/UIDevice.h"

#include "External/UIKit/UIScreen.h"

#include <sys/utsname.h>

UIDevice& UIDevice::CurrentDevice()
{
    static UIDevice device;
    return device;
}

std::string UIDevice::SystemName() const
{
    utsname names;
    return ::uname(&names) == 0 ? names.sysname : "Linux";
}

std::string UIDevice::Model() const
{
    utsname names;
    return ::uname(&names) == 0 ? names.machine : "unknown";
}

UIDeviceOrientation UIDevice::Orientation() const
{
    // A square screen counts as portrait.
    CGRect bounds = UIScreen::MainScreen().Bounds();
    return bounds.size.width > bounds.size.height ? UIDeviceOrientationLandscapeLeft : UIDeviceOrientationPortrait;
}

void UIDevice::EndGeneratingDeviceOrientationNotifications()
{
    // An End without a Begin is ignored, so the count stays at zero or above.
    if (m_OrientationNotificationRequests > 0)
        --m_OrientationNotificationRequests;
}
