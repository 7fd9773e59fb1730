/*
 * Checks view geometry, layout passes and controller appearance on view trees built by hand under
 * a window, with no application running. UIWindow::LayoutVisibleWindows() plays the part of one
 * turn of the run loop: it lays out the marked views of visible windows. A counting view and
 * controllers that write to a shared log record the callbacks, so the tests can compare exact
 * counts and order.
 */
#include "External/UIKit/UIScreen.h"
#include "External/UIKit/UIView.h"
#include "External/UIKit/UIViewController.h"

#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{
// Counts its layout calls and then runs an optional hook. The override does not call the base
// class, so a resize seen in these tests does not come from LayoutSubviews.
struct CountingView : UIView
{
    using UIView::UIView;
    int layouts = 0;
    std::function<void()> onLayout;
    void LayoutSubviews() override
    {
        ++layouts;
        if (onLayout)
            onLayout();
    }
};

// Writes each appearance and layout callback to a log shared by several controllers, which shows
// their order across controllers. The log is held by reference and must outlive them.
struct RecordingController : UIViewController
{
    RecordingController(std::string name, std::vector<std::string>& log) : m_Name(std::move(name)), m_Log(log) {}
    void ViewWillAppear(bool) override { m_Log.push_back(m_Name + " will appear"); }
    void ViewDidAppear(bool) override { m_Log.push_back(m_Name + " did appear"); }
    void ViewWillDisappear(bool) override { m_Log.push_back(m_Name + " will disappear"); }
    void ViewDidDisappear(bool) override { m_Log.push_back(m_Name + " did disappear"); }
    void ViewDidLayoutSubviews() override { m_Log.push_back(m_Name + " did layout"); }
    std::string m_Name;
    std::vector<std::string>& m_Log;
};
} // namespace

TEST(UIView, HitTestingAndConversionFollowFramesAndBoundsOrigins)
{
    auto window = std::make_shared<UIWindow>(CGRectMake(0, 0, 400, 300));
    // A new window starts hidden, so it has to be shown before it is tested for hits.
    window->SetHidden(false);
    auto panel = std::make_shared<UIView>(CGRectMake(100, 50, 200, 200));
    // A window point becomes a panel point by taking off the frame's origin and adding the bounds'
    // origin: (120, 80) - (100, 50) + (0, 40) = (20, 70).
    panel->SetBounds(CGRectMake(0, 40, 200, 200)); // scrolled down by 40
    auto button = std::make_shared<UIView>(CGRectMake(10, 60, 50, 30));
    // Covers all the panel shows and is added last, in front of the button. It would take every
    // hit in the panel if hidden views were not skipped.
    auto hidden = std::make_shared<UIView>(CGRectMake(0, 40, 200, 200));
    hidden->SetHidden(true);
    window->AddSubview(panel);
    panel->AddSubview(button);
    panel->AddSubview(hidden);

    // Window point (120, 80) is panel point (20, 70): inside the button at (10, 10).
    EXPECT_EQ(window->HitTest({120, 80}), button.get());
    // A null view stands for the window's coordinates. Panel point (20, 70) less the button's
    // origin (10, 60) gives (10, 10).
    EXPECT_EQ(button->ConvertPointFromView({120, 80}, nullptr), (CGPoint{10, 10}));
    EXPECT_EQ(button->ConvertPointToView({10, 10}, window.get()), (CGPoint{120, 80}));
    EXPECT_EQ(panel->ConvertPointFromView({0, 0}, button.get()), (CGPoint{10, 60}));
    // This is panel point (5, 45), left of the button, which starts at x = 10, so the panel itself
    // is hit.
    EXPECT_EQ(window->HitTest({105, 55}), panel.get());
    EXPECT_EQ(window->HitTest({350, 20}), window.get());
    // The right edge is outside: a width of 400 covers x from 0 up to but not including 400.
    EXPECT_EQ(window->HitTest({400, 20}), nullptr);
    button->SetUserInteractionEnabled(false);
    // A view that takes no interaction lets the hit fall to the view behind it.
    EXPECT_EQ(window->HitTest({120, 80}), panel.get());
    EXPECT_EQ(button->Window(), window.get());
    button->RemoveFromSuperview();
    EXPECT_EQ(button->Window(), nullptr);
    EXPECT_EQ(panel->Subviews().size(), 1u);
}

TEST(UIView, SizeChangesResizeFlexibleSubviewsAndLayoutRunsOncePerMark)
{
    auto window = std::make_shared<UIWindow>(CGRectMake(0, 0, 400, 300));
    auto root = std::make_shared<CountingView>(window->Bounds());
    root->SetAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    auto bar = std::make_shared<CountingView>(CGRectMake(0, 0, 400, 40));
    bar->SetAutoresizingMask(UIViewAutoresizingFlexibleWidth);
    window->AddSubview(root);
    root->AddSubview(bar);
    window->MakeKeyAndVisible();

    UIWindow::LayoutVisibleWindows();
    // New views start out marked, so the first pass lays each out once without a call to
    // SetNeedsLayout.
    EXPECT_EQ(root->layouts, 1);
    EXPECT_EQ(bar->layouts, 1);
    UIWindow::LayoutVisibleWindows();
    EXPECT_EQ(root->layouts, 1) << "nothing changed, nothing laid out";

    window->SetFrame(CGRectMake(0, 0, 800, 600));
    // Subviews are resized within SetFrame, before any layout pass. The root follows both
    // dimensions; the bar has only a flexible width and keeps its height of 40.
    EXPECT_EQ(root->Frame().size, (CGSize{800, 600}));
    EXPECT_EQ(bar->Frame().size, (CGSize{800, 40}));
    UIWindow::LayoutVisibleWindows();
    // The new size also marked both views, hence one more layout each.
    EXPECT_EQ(root->layouts, 2);
    EXPECT_EQ(bar->layouts, 2);

    window->SetHidden(true);
    root->SetNeedsLayout();
    UIWindow::LayoutVisibleWindows();
    EXPECT_EQ(root->layouts, 2) << "hidden windows are not laid out";
}

TEST(UIView, LayoutReachesEveryMarkedViewHoweverDeepAndOnlyThose)
{
    auto window = std::make_shared<UIWindow>(CGRectMake(0, 0, 400, 300));
    auto root = std::make_shared<CountingView>(window->Bounds());
    auto left = std::make_shared<CountingView>();
    auto right = std::make_shared<CountingView>();
    auto leaf = std::make_shared<CountingView>();
    right->AddSubview(leaf);
    root->AddSubview(left);
    root->AddSubview(right);
    window->AddSubview(root);
    window->MakeKeyAndVisible();
    UIWindow::LayoutVisibleWindows();
    // Reads the counters at each call, in the order root, left, right, leaf.
    auto layouts = [&] { return std::vector<int>{root->layouts, left->layouts, right->layouts, leaf->layouts}; };
    EXPECT_EQ(layouts(), (std::vector<int>{1, 1, 1, 1}));
    EXPECT_FALSE(window->NeedsLayoutHereOrBelow());

    leaf->SetNeedsLayout();
    // A mark deep in the tree is visible from the window, yet it does not mark the views between:
    // below, only the leaf's count grows.
    EXPECT_TRUE(window->NeedsLayoutHereOrBelow());
    UIWindow::LayoutVisibleWindows();
    EXPECT_EQ(layouts(), (std::vector<int>{1, 1, 1, 2}));

    // Built apart, with a marked subview of its own: both are laid out once added.
    auto panel = std::make_shared<CountingView>();
    auto inner = std::make_shared<CountingView>();
    panel->AddSubview(inner);
    UIWindow::LayoutVisibleWindows();
    EXPECT_EQ(panel->layouts + inner->layouts, 0) << "not in a window yet";
    root->AddSubview(panel);
    UIWindow::LayoutVisibleWindows();
    EXPECT_EQ(panel->layouts, 1);
    EXPECT_EQ(inner->layouts, 1);
    EXPECT_EQ(root->layouts, 2) << "it was given a subview";

    // A mark made by a layout call on a view the walk has passed waits for the next turn.
    right->onLayout = [&] { left->SetNeedsLayout(); };
    right->SetNeedsLayout();
    UIWindow::LayoutVisibleWindows();
    // The walk goes root, left, right, so left had been passed unmarked when right's hook marked
    // it.
    EXPECT_EQ(left->layouts, 1);
    right->onLayout = nullptr;
    UIWindow::LayoutVisibleWindows();
    EXPECT_EQ(left->layouts, 2);
    // One layout from the first pass and one from the mark above; the last pass found right
    // unmarked.
    EXPECT_EQ(right->layouts, 2);
}

TEST(UIWindow, RootViewControllersAppearAndDisappearAroundTheSharedGameView)
{
    std::vector<std::string> log;
    auto window = std::make_shared<UIWindow>(UIScreen::MainScreen().Bounds());
    auto splash = std::make_shared<RecordingController>("splash", log);
    splash->SetView(std::make_shared<UIView>());
    window->SetRootViewController(splash);
    EXPECT_TRUE(log.empty()) << "a hidden window shows nothing";
    window->MakeKeyAndVisible();
    EXPECT_TRUE(window->IsKeyWindow());
    // The view was made without a frame; as the root controller's view it takes the window's
    // bounds.
    EXPECT_EQ(splash->View()->Frame(), window->Bounds());

    // The game view moves from one controller to the next, as the shell's
    // orientation controllers pass it on.
    auto gameView = std::make_shared<UIView>();
    auto first = std::make_shared<RecordingController>("landscape", log);
    first->SetView(gameView);
    window->SetRootViewController(first);
    auto second = std::make_shared<RecordingController>("portrait", log);
    // The view is taken from the first controller while that is still the window's root, so the
    // switch below finds it without a view.
    first->SetView(nullptr);
    second->SetView(gameView);
    window->SetRootViewController(second);
    EXPECT_EQ(gameView->Superview(), window.get());
    EXPECT_EQ(gameView->ViewController(), second.get());
    UIWindow::LayoutVisibleWindows();

    // Landscape logs no disappearance, because it had lost its view before it was replaced. Only
    // portrait logs a layout, because the single layout pass comes after the last switch.
    EXPECT_EQ(log, (std::vector<std::string>{"splash will appear", "splash did appear", "splash will disappear",
                                             "splash did disappear", "landscape will appear", "landscape did appear",
                                             "portrait will appear", "portrait did appear", "portrait did layout"}));
    // The controller's name is just a label for the log and does not steer its orientation.
    EXPECT_EQ(second->InterfaceOrientation(), UIInterfaceOrientationLandscapeRight);
}
