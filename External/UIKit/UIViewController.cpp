/*
 * Keeps the links between controllers, their views and the controllers they present. A controller
 * owns its view and the controller it presents, while the pointers back to it are raw and have to
 * be kept in step here. Presenting and dismissing finish within the call: links first, then the
 * notifications around the change to the window's views, then the completion.
 */
#include "External/UIKit/UIViewController.h"

#include "External/UIKit/UIApplication.h"
#include "External/UIKit/UIScreen.h"
#include "External/UIKit/UIView.h"

UIViewController::~UIViewController()
{
    // A view since handed to another controller points to that one, so only a link to this
    // controller is cleared.
    if (m_View && m_View->m_ViewController == this)
        m_View->m_ViewController = nullptr;
}

void UIViewController::SetView(std::shared_ptr<UIView> view)
{
    if (m_View && m_View->m_ViewController == this)
        m_View->m_ViewController = nullptr;
    m_View = std::move(view);
    if (m_View)
        m_View->m_ViewController = this;
}

void UIViewController::PresentViewController(const std::shared_ptr<UIViewController>& controller, bool animated,
                                             std::function<void()> completion)
{
    if (!controller || m_Presented || controller->m_Presenting != nullptr)
        return;
    UIWindow* window = m_View ? m_View->Window() : nullptr;
    // Linked before the notifications, so a handler that presents again from this controller is
    // stopped by the check above.
    m_Presented = controller;
    controller->m_Presenting = this;
    ViewWillDisappear(animated);
    controller->ViewWillAppear(animated);
    if (window != nullptr && controller->View())
    {
        controller->View()->SetFrame(window->Bounds());
        window->AddSubview(controller->View());
    }
    ViewDidDisappear(animated);
    controller->ViewDidAppear(animated);
    if (completion)
        completion();
}

void UIViewController::DismissViewController(bool animated, std::function<void()> completion)
{
    // With A presenting B and B presenting C, a call on B or on C removes C: a controller's own
    // presentation goes first.
    UIViewController* presenter = m_Presented ? this : m_Presenting;
    if (presenter == nullptr)
        return;
    // Kept alive through the notifications: the presenter drops its reference first.
    std::shared_ptr<UIViewController> presented = std::move(presenter->m_Presented);
    presented->m_Presenting = nullptr;
    presented->ViewWillDisappear(animated);
    presenter->ViewWillAppear(animated);
    if (presented->View())
        presented->View()->RemoveFromSuperview();
    presented->ViewDidDisappear(animated);
    presenter->ViewDidAppear(animated);
    if (completion)
        completion();
}

UIInterfaceOrientation UIViewController::InterfaceOrientation() const
{
    if (UIApplication* application = UIApplication::SharedApplication())
        return application->StatusBarOrientation();
    CGRect bounds = UIScreen::MainScreen().Bounds();
    return bounds.size.width > bounds.size.height ? UIInterfaceOrientationLandscapeRight
                                                  : UIInterfaceOrientationPortrait;
}

void UIViewControllerTransitionCoordinator::CompleteTransition()
{
    std::vector<std::function<void()>> completions;
    // Emptied before the loop, so a completion that registers another one leaves it for the next
    // call and does not disturb the iteration.
    completions.swap(m_Completions);
    for (const std::function<void()>& completion : completions)
        completion();
}
