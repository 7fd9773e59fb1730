#pragma once

#include "External/UIKit/CGGeometry.h"
#include "External/UIKit/UIKitBackend.h"
#include "External/UIKit/UIPress.h"
#include "External/UIKit/UITouch.h"

#include <cstdint>
#include <memory>
#include <vector>

class UIScreen;
class UIViewController;
class UIWindow;

enum UIViewAutoresizing : uint32_t
{
    UIViewAutoresizingNone = 0,
    UIViewAutoresizingFlexibleLeftMargin = 1,
    UIViewAutoresizingFlexibleWidth = 2,
    UIViewAutoresizingFlexibleRightMargin = 4,
    UIViewAutoresizingFlexibleTopMargin = 8,
    UIViewAutoresizingFlexibleHeight = 16,
    UIViewAutoresizingFlexibleBottomMargin = 32,
};

// A rectangle of the interface in a tree of views. Views are shared objects: a
// superview keeps its subviews alive. Views have no transform: a view's frame
// is its bounds' size placed at the frame's origin in the superview.
//
// Layout runs once per run-loop turn for views marked by SetNeedsLayout (new
// views, views whose size changed, views given a new subview): LayoutSubviews,
// then the owning view controller's ViewDidLayoutSubviews. The layout step walks
// down only towards marked views, so a turn in which nothing changed costs
// nothing. When a view's size changes, its subviews that are flexible in width
// or height grow or shrink by the same amount (the margin flags are not applied).
//
// Touches go to the deepest visible, interaction-enabled view under the finger
// (HitTest); the default handlers pass them on to the superview.
//
// Main thread only.
enum UIForceTouchCapability : int32_t
{
    UIForceTouchCapabilityUnknown = 0,
    UIForceTouchCapabilityUnavailable = 1,
    UIForceTouchCapabilityAvailable = 2,
};

// The traits of a view's environment the system reads.
struct UITraitCollection
{
    UIForceTouchCapability forceTouchCapability = UIForceTouchCapabilityUnavailable;
};

class UIView : public std::enable_shared_from_this<UIView>
{
public:
    explicit UIView(CGRect frame = {});
    virtual ~UIView();
    UIView(const UIView&) = delete;
    UIView& operator=(const UIView&) = delete;

    // The view's class name, as the device's runtime reports it; plug-ins find
    // the game's view among the window's subviews by it.
    virtual const char* ClassName() const { return "UIView"; }

    CGRect Frame() const { return m_Frame; }
    void SetFrame(const CGRect& frame);
    // Origin (0, 0) unless set; the size is the frame's.
    CGRect Bounds() const { return CGRect{m_BoundsOrigin, m_Frame.size}; }
    void SetBounds(const CGRect& bounds);

    CGFloat ContentScaleFactor() const { return m_ContentScaleFactor; }
    void SetContentScaleFactor(CGFloat scale) { m_ContentScaleFactor = scale; }
    // The view's affine transform about its centre. The device draws the view
    // through it; this stand-in draws no views, so it is only kept (those who
    // turn a view set its bounds to the turned size themselves).
    const CGAffineTransform& Transform() const { return m_Transform; }
    void SetTransform(const CGAffineTransform& transform) { m_Transform = transform; }
    bool IsHidden() const { return m_Hidden; }
    void SetHidden(bool hidden) { m_Hidden = hidden; }
    bool IsUserInteractionEnabled() const { return m_UserInteractionEnabled; }
    void SetUserInteractionEnabled(bool enabled) { m_UserInteractionEnabled = enabled; }
    // A view without multiple touch receives only one touch at a time.
    bool IsMultipleTouchEnabled() const { return m_MultipleTouchEnabled; }
    void SetMultipleTouchEnabled(bool enabled) { m_MultipleTouchEnabled = enabled; }
    // No screen here senses force; a host (a test) can give a view one that does.
    const UITraitCollection& TraitCollection() const { return m_TraitCollection; }
    void SetTraitCollection(const UITraitCollection& traits) { m_TraitCollection = traits; }
    uint32_t AutoresizingMask() const { return m_AutoresizingMask; }
    void SetAutoresizingMask(uint32_t mask) { m_AutoresizingMask = mask; }

    UIView* Superview() const { return m_Superview; }
    const std::vector<std::shared_ptr<UIView>>& Subviews() const { return m_Subviews; }
    // Adds on top; a view already in another superview is moved.
    void AddSubview(const std::shared_ptr<UIView>& view);
    void RemoveFromSuperview();
    void BringSubviewToFront(UIView* view);
    // The window at the root of the view's tree, or null.
    UIWindow* Window() const;
    // The view controller whose view this is, or null.
    UIViewController* ViewController() const { return m_ViewController; }

    void SetNeedsLayout();
    // This view or one below it is marked.
    bool NeedsLayoutHereOrBelow() const { return m_NeedsLayout || m_SubviewNeedsLayout; }
    // Lays out this view (when marked) and then its marked subviews.
    void LayoutIfNeeded();
    virtual void LayoutSubviews() {}

    // Converts a point between this view's and another view's coordinates (a
    // null view stands for the window's coordinates).
    CGPoint ConvertPointFromView(CGPoint point, const UIView* view) const;
    CGPoint ConvertPointToView(CGPoint point, const UIView* view) const;
    CGRect ConvertRectFromView(const CGRect& rect, const UIView* view) const;

    bool PointInside(CGPoint point) const { return CGRectContainsPoint(Bounds(), point); }
    // The deepest visible, interaction-enabled view at the point (in this
    // view's coordinates), this one included; null when none.
    virtual UIView* HitTest(CGPoint point);

    virtual void TouchesBegan(const UITouchSet& touches, const UIEvent& event);
    virtual void TouchesMoved(const UITouchSet& touches, const UIEvent& event);
    virtual void TouchesEnded(const UITouchSet& touches, const UIEvent& event);
    virtual void TouchesCancelled(const UITouchSet& touches, const UIEvent& event);
    // A key of an external keyboard went down or came up; the pointer's other
    // buttons or its wheel moved. The default handlers pass them on to the
    // superview.
    virtual void PressesBegan(const UIPress& press);
    virtual void PressesEnded(const UIPress& press);
    virtual void PointerChanged(const UIPointerReport& pointer);

    // A view standing for this one's current look, with the same frame.
    // Headless frames have no pixels, so the snapshot is an empty view.
    std::shared_ptr<UIView> SnapshotViewAfterScreenUpdates(bool afterUpdates) const;

private:
    friend class UIViewController;

    // Point in the window's coordinates of this view's bounds origin.
    CGPoint OriginInWindow() const;
    void ResizeSubviews(CGSize oldSize);

    CGRect m_Frame;
    CGPoint m_BoundsOrigin;
    CGFloat m_ContentScaleFactor = 1;
    CGAffineTransform m_Transform;
    bool m_Hidden = false;
    bool m_UserInteractionEnabled = true;
    bool m_MultipleTouchEnabled = false;
    UITraitCollection m_TraitCollection;
    bool m_NeedsLayout = true;
    // A view below this one is marked (every superview of a marked view is told).
    bool m_SubviewNeedsLayout = false;
    uint32_t m_AutoresizingMask = UIViewAutoresizingNone;
    UIView* m_Superview = nullptr;
    UIViewController* m_ViewController = nullptr;
    std::vector<std::shared_ptr<UIView>> m_Subviews;
};

// A view at the root of a tree, shown on a screen. Windows start hidden;
// MakeKeyAndVisible shows one and makes it the key window, which receives the
// touches first. The root view controller's view fills the window.
class UIWindow : public UIView
{
public:
    explicit UIWindow(CGRect frame);
    ~UIWindow() override;

    void MakeKeyAndVisible();
    bool IsKeyWindow() const;
    UIScreen* Screen() const { return m_Screen; }
    void SetScreen(UIScreen* screen) { m_Screen = screen; }

    UIViewController* RootViewController() const { return m_RootViewController.get(); }
    // The old controller's view leaves the window and the new one's fills it,
    // with their appearance calls while the window is visible.
    void SetRootViewController(std::shared_ptr<UIViewController> controller);

    // Every window, in creation order; the key window (or null).
    static const std::vector<UIWindow*>& AllWindows();
    static UIWindow* KeyWindow();
    // The run loop's layout step: LayoutIfNeeded on every visible window that
    // has a marked view.
    static void LayoutVisibleWindows();

private:
    UIScreen* m_Screen = nullptr;
    std::shared_ptr<UIViewController> m_RootViewController;
    bool m_Appeared = false;
};
