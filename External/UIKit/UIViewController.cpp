#include "External/UIKit/UIViewController.h"

#include "External/UIKit/UIApplication.h"
#include "External/UIKit/UIScreen.h"
#include "External/UIKit/UIView.h"

UIViewController::~UIViewController()
{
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
    completions.swap(m_Completions);
    for (const std::function<void()>& completion : completions)
        completion();
}
