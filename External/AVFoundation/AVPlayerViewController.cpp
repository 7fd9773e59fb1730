#include "External/AVFoundation/AVPlayerViewController.h"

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
bool gAVKitAvailable = true;
} // namespace

bool IsAVKitAvailable()
{
    return gAVKitAvailable;
}

void SetAVKitAvailable(bool available)
{
    gAVKitAvailable = available;
}
