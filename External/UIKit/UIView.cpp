/*
 * Implements the view tree, its layout pass, coordinate conversion, hit testing and the windows at
 * its roots. A view shares ownership of its subviews, while each subview points back to its
 * superview without owning it. Layout marks travel up to the ancestors, and LayoutVisibleWindows
 * later follows them down from each visible window. Input that a view passes on climbs the same
 * superview links. The window list and the key window are globals that windows enter and leave by
 * themselves.
 */
#include "External/UIKit/UIView.h"

#include "External/UIKit/UIScreen.h"
#include "External/UIKit/UIViewController.h"

#include <algorithm>

namespace
{
// Windows in order of creation, not owned; the constructor and destructor keep the list exact.
std::vector<UIWindow*> gWindows;
UIWindow* gKeyWindow = nullptr;

CGPoint Offset(CGPoint point, CGFloat dx, CGFloat dy)
{
    return CGPoint{point.x + dx, point.y + dy};
}
} // namespace

UIView::UIView(CGRect frame) : m_Frame(frame) {}

UIView::~UIView()
{
    // Subviews may outlive this view through other owners, so their back pointers are cleared.
    for (const std::shared_ptr<UIView>& subview : m_Subviews)
        subview->m_Superview = nullptr;
}

void UIView::SetFrame(const CGRect& frame)
{
    CGSize oldSize = m_Frame.size;
    m_Frame = frame;
    // A mere move needs no layout, since subviews are placed relative to this view.
    if (oldSize != frame.size)
    {
        SetNeedsLayout();
        ResizeSubviews(oldSize);
    }
}

void UIView::SetBounds(const CGRect& bounds)
{
    // The bounds origin shifts the content inside the view; the frame keeps its own origin and
    // takes only the size.
    m_BoundsOrigin = bounds.origin;
    SetFrame(CGRect{m_Frame.origin, bounds.size});
}

// Hands the change in size to the flexible subviews. If the width grows from 320 to 480, a
// flexible subview 100 wide becomes 260; its origin stays. Sizes stop at zero, and SetFrame
// carries the change on to deeper levels.
void UIView::ResizeSubviews(CGSize oldSize)
{
    CGFloat dw = m_Frame.size.width - oldSize.width;
    CGFloat dh = m_Frame.size.height - oldSize.height;
    std::vector<std::shared_ptr<UIView>> subviews = m_Subviews;
    for (const std::shared_ptr<UIView>& subview : subviews)
    {
        CGRect frame = subview->m_Frame;
        if (subview->m_AutoresizingMask & UIViewAutoresizingFlexibleWidth)
            frame.size.width = std::max<CGFloat>(0, frame.size.width + dw);
        if (subview->m_AutoresizingMask & UIViewAutoresizingFlexibleHeight)
            frame.size.height = std::max<CGFloat>(0, frame.size.height + dh);
        subview->SetFrame(frame);
    }
}

void UIView::AddSubview(const std::shared_ptr<UIView>& view)
{
    if (!view || view.get() == this)
        return;
    // Adding a view again only brings it to the front.
    if (view->m_Superview == this)
    {
        BringSubviewToFront(view.get());
        return;
    }
    std::shared_ptr<UIView> keep = view;
    view->RemoveFromSuperview();
    m_Subviews.push_back(view);
    // Set before the layout marks, which climb through this pointer to the new ancestors.
    view->m_Superview = this;
    view->SetNeedsLayout();
    SetNeedsLayout();
}

void UIView::RemoveFromSuperview()
{
    UIView* superview = m_Superview;
    if (superview == nullptr)
        return;
    // The superview's list may hold the last reference; this one keeps the view alive until its
    // own field has been cleared.
    std::shared_ptr<UIView> self = shared_from_this();
    std::erase(superview->m_Subviews, self);
    m_Superview = nullptr;
    superview->SetNeedsLayout();
}

void UIView::BringSubviewToFront(UIView* view)
{
    auto found = std::find_if(m_Subviews.begin(), m_Subviews.end(),
                              [view](const std::shared_ptr<UIView>& subview) { return subview.get() == view; });
    // The end of the list is the front. Moving A forward in A, B, C gives B, C, A, so the others
    // keep their order.
    if (found != m_Subviews.end())
        std::rotate(found, found + 1, m_Subviews.end());
}

UIWindow* UIView::Window() const
{
    const UIView* view = this;
    while (view->m_Superview)
        view = view->m_Superview;
    // Null when the topmost view is not a window, that is, when the tree is not in one.
    return dynamic_cast<UIWindow*>(const_cast<UIView*>(view));
}

// Marks this view and flags each ancestor, so that the layout pass can skip branches without a
// flag and still reach this view.
void UIView::SetNeedsLayout()
{
    m_NeedsLayout = true;
    for (UIView* view = m_Superview; view != nullptr; view = view->m_Superview)
        view->m_SubviewNeedsLayout = true;
}

void UIView::LayoutIfNeeded()
{
    if (m_NeedsLayout)
    {
        // Cleared before the call, so a mark made during LayoutSubviews survives for a later pass.
        m_NeedsLayout = false;
        LayoutSubviews();
        if (m_ViewController)
            m_ViewController->ViewDidLayoutSubviews();
    }
    if (!m_SubviewNeedsLayout)
        return;
    // Cleared first: a view marked while the subviews are laid out is seen on
    // the next turn (or on this one, when the walk has yet to reach it).
    m_SubviewNeedsLayout = false;
    // A layout call may change the subviews: the walk keeps its own list.
    std::vector<std::shared_ptr<UIView>> subviews = m_Subviews;
    for (const std::shared_ptr<UIView>& subview : subviews)
        subview->LayoutIfNeeded();
}

// Gives the place of this view's (0, 0) in the topmost view's coordinates. With a frame x of 50
// and a bounds x of 20 it is 30, so content at x = 20 appears at 50. The topmost view's own frame
// is not counted.
CGPoint UIView::OriginInWindow() const
{
    CGPoint origin;
    for (const UIView* view = this; view->m_Superview; view = view->m_Superview)
        origin = Offset(origin, view->m_Frame.origin.x - view->m_BoundsOrigin.x,
                        view->m_Frame.origin.y - view->m_BoundsOrigin.y);
    return origin;
}

// Goes by way of window coordinates; a null view means that the point is already in them. Both
// views need the same topmost view for the result to have meaning.
CGPoint UIView::ConvertPointFromView(CGPoint point, const UIView* view) const
{
    CGPoint inWindow = point;
    if (view)
    {
        CGPoint viewOrigin = view->OriginInWindow();
        inWindow = Offset(point, viewOrigin.x, viewOrigin.y);
    }
    CGPoint origin = OriginInWindow();
    return Offset(inWindow, -origin.x, -origin.y);
}

CGPoint UIView::ConvertPointToView(CGPoint point, const UIView* view) const
{
    CGPoint origin = OriginInWindow();
    CGPoint inWindow = Offset(point, origin.x, origin.y);
    return view ? view->ConvertPointFromView(inWindow, nullptr) : inWindow;
}

CGRect UIView::ConvertRectFromView(const CGRect& rect, const UIView* view) const
{
    // Conversion only shifts points, so the size carries over unchanged.
    return CGRect{ConvertPointFromView(rect.origin, view), rect.size};
}

// Finds the deepest view under a point given in this view's coordinates. A hidden or disabled
// view, or one that does not contain the point, rules out its whole subtree, including subviews
// that reach beyond it.
UIView* UIView::HitTest(CGPoint point)
{
    if (m_Hidden || !m_UserInteractionEnabled || !PointInside(point))
        return nullptr;
    // Backwards, because the last subview is in front.
    for (auto subview = m_Subviews.rbegin(); subview != m_Subviews.rend(); ++subview)
    {
        const UIView& child = **subview;
        CGPoint inChild = Offset(point, child.m_BoundsOrigin.x - child.m_Frame.origin.x,
                                 child.m_BoundsOrigin.y - child.m_Frame.origin.y);
        if (UIView* hit = (*subview)->HitTest(inChild))
            return hit;
    }
    return this;
}

// Passes the touches up unchanged; at the topmost view they are dropped. The other touch, press
// and pointer handlers below do the same.
void UIView::TouchesBegan(const UITouchSet& touches, const UIEvent& event)
{
    if (m_Superview)
        m_Superview->TouchesBegan(touches, event);
}

void UIView::TouchesMoved(const UITouchSet& touches, const UIEvent& event)
{
    if (m_Superview)
        m_Superview->TouchesMoved(touches, event);
}

void UIView::TouchesEnded(const UITouchSet& touches, const UIEvent& event)
{
    if (m_Superview)
        m_Superview->TouchesEnded(touches, event);
}

void UIView::TouchesCancelled(const UITouchSet& touches, const UIEvent& event)
{
    if (m_Superview)
        m_Superview->TouchesCancelled(touches, event);
}

void UIView::PressesBegan(const UIPress& press)
{
    if (m_Superview)
        m_Superview->PressesBegan(press);
}

void UIView::PressesEnded(const UIPress& press)
{
    if (m_Superview)
        m_Superview->PressesEnded(press);
}

void UIView::PointerChanged(const UIPointerReport& pointer)
{
    if (m_Superview)
        m_Superview->PointerChanged(pointer);
}

// The result is a plain view with the same frame; neither content nor subviews are copied, and the
// argument is ignored.
std::shared_ptr<UIView> UIView::SnapshotViewAfterScreenUpdates(bool) const
{
    return std::make_shared<UIView>(m_Frame);
}

UIWindow::UIWindow(CGRect frame) : UIView(frame), m_Screen(&UIScreen::MainScreen())
{
    // A window starts hidden, so its root controller's appearance calls wait until it is shown.
    SetHidden(true);
    gWindows.push_back(this);
}

UIWindow::~UIWindow()
{
    std::erase(gWindows, this);
    if (gKeyWindow == this)
        gKeyWindow = nullptr;
}

void UIWindow::MakeKeyAndVisible()
{
    SetHidden(false);
    gKeyWindow = this;
    // The appearance calls run once per root controller; a later call just makes the window
    // visible and key again. If the view was added while the window was hidden, AddSubview only
    // brings it to the front.
    if (m_RootViewController && !m_Appeared && m_RootViewController->View())
    {
        m_RootViewController->ViewWillAppear(false);
        AddSubview(m_RootViewController->View());
        m_Appeared = true;
        m_RootViewController->ViewDidAppear(false);
    }
}

bool UIWindow::IsKeyWindow() const
{
    return gKeyWindow == this;
}

void UIWindow::SetRootViewController(std::shared_ptr<UIViewController> controller)
{
    if (controller == m_RootViewController)
        return;
    // Keeps the old controller alive through its disappearance calls, during which the window has
    // no root controller.
    std::shared_ptr<UIViewController> old = std::move(m_RootViewController);
    if (old && old->View() && old->View()->Superview() == this)
    {
        if (m_Appeared)
            old->ViewWillDisappear(false);
        old->View()->RemoveFromSuperview();
        if (m_Appeared)
            old->ViewDidDisappear(false);
    }
    // Reset so that the new controller gets appearance calls of its own.
    m_Appeared = false;
    m_RootViewController = std::move(controller);
    if (!m_RootViewController || !m_RootViewController->View())
        return;
    const std::shared_ptr<UIView>& view = m_RootViewController->View();
    view->SetFrame(Bounds());
    // The view goes in silently here; MakeKeyAndVisible makes the appearance calls later.
    if (IsHidden())
    {
        AddSubview(view);
        return;
    }
    m_RootViewController->ViewWillAppear(false);
    AddSubview(view);
    m_Appeared = true;
    m_RootViewController->ViewDidAppear(false);
}

const std::vector<UIWindow*>& UIWindow::AllWindows()
{
    return gWindows;
}

UIWindow* UIWindow::KeyWindow()
{
    return gKeyWindow;
}

void UIWindow::LayoutVisibleWindows()
{
    // Hidden windows keep their layout marks until they are shown.
    auto waiting = [](const UIWindow* window) { return !window->IsHidden() && window->NeedsLayoutHereOrBelow(); };
    if (std::none_of(gWindows.begin(), gWindows.end(), waiting))
        return;
    // A layout call may make or destroy windows: new ones wait for the next turn,
    // destroyed ones are skipped.
    std::vector<UIWindow*> windows = gWindows;
    // The pointer is looked up in the live list before it is used, since the window may be gone by
    // then.
    for (UIWindow* window : windows)
        if (std::find(gWindows.begin(), gWindows.end(), window) != gWindows.end() && !window->IsHidden())
            window->LayoutIfNeeded();
}
