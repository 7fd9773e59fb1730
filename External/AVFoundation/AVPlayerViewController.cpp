#include "External/AVFoundation/AVPlayerViewController.h"

#include "External/Foundation/NSClassRegistry.h"
#include "External/UIKit/UIView.h"

const char* const AVLayerVideoGravityResizeAspect = "AVLayerVideoGravityResizeAspect";
const char* const AVLayerVideoGravityResizeAspectFill = "AVLayerVideoGravityResizeAspectFill";
const char* const AVLayerVideoGravityResize = "AVLayerVideoGravityResize";

AVPlayerViewController::AVPlayerViewController()
{
    SetView(std::make_shared<UIView>());
}

void AVPlayerViewController::ViewWillDisappear(bool animated)
{
    UIViewController::ViewWillDisappear(animated);
    // Disappearing without a presenter any more: this controller is being dismissed.
    if (PresentingViewController() == nullptr && m_DismissalObserver)
        m_DismissalObserver(*this);
}

namespace
{
AVPlayerViewController::SupportedOrientationsMethod gSupportedOrientations = nullptr;
} // namespace

void AVPlayerViewController::ReplaceSupportedInterfaceOrientations(SupportedOrientationsMethod method)
{
    gSupportedOrientations = method;
}

uint32_t AVPlayerViewController::SupportedInterfaceOrientations() const
{
    return gSupportedOrientations != nullptr ? gSupportedOrientations(*this)
                                             : UIViewController::SupportedInterfaceOrientations();
}

// ---- The framework's classes ----
namespace
{
// The framework's code is part of the running image, so its class joins the
// runtime's list as the image starts, as a loaded framework's does. Controllers
// are made by their users (shared), not by name.
struct ClassRegistration
{
    ClassRegistration()
    {
        NSRegisterClass(NSClassRecord{"AVPlayerViewController", NSClassFromString("NSObject"), {}, nullptr});
    }
} gClassRegistration;
} // namespace
