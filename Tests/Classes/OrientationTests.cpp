// Orientation: how content turns with the interface, and how the engine's
// orientation requests pick the window's root view controller between frames.

#include "Classes/Shell/RovedAppController.h"
#include "Classes/Shell/ShellRuntime.h"
#include "Classes/Shell/UI/KeyboardDelegate.h"
#include "Classes/Shell/UI/OrientationSupport.h"
#include "Classes/Shell/UI/RovedView.h"
#include "Classes/Shell/UI/RovedViewControllerBase.h"
#include "External/Foundation/NSNotificationCenter.h"
#include "External/UIKit/UIKeyboard.h"
#include "External/UIKit/UIView.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/iPhone/EngineEntryPoints.h"
#include "Runtime/iPhone/ScreenManagerIPhone.h"
#include "Runtime/iPhone/TouchInput.h"

#include <gtest/gtest.h>

#include <memory>

TEST(Orientation, ContentTurnsByTheInterfacesRotation)
{
    // Content orientation, then the interface's turn, then the content after it.
    const struct
    {
        // Each row turns the content by the step that takes the interface from one orientation to
        // another. The 1->3 quarter turn moves content round the ring 1, 3, 2, 4 and back to 1, so
        // content 3 becomes 2; the 1->4 turn runs the ring the other way. 3->4 and 4->3 are half
        // turns, 2->2 leaves the content alone, and the 7 in the last row clamps to 1, which makes
        // that row the same turn as the first.
        int32_t content, from, to, expected;
    } cases[] = {
        {1, 1, 3, 3}, {1, 1, 4, 4}, {1, 1, 2, 2}, {2, 1, 3, 4}, {3, 1, 3, 2}, {4, 1, 3, 1}, {2, 1, 4, 3}, {3, 1, 4, 1},
        {4, 1, 4, 2}, {3, 1, 2, 4}, {4, 1, 2, 3}, {2, 1, 2, 1}, {1, 3, 4, 2}, {3, 4, 3, 4}, {1, 2, 2, 1}, {1, 7, 3, 3},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.expected,
                  OrientationAfterTransform(
                      c.content, TransformBetweenOrientations(ClampOrientation(c.from), ClampOrientation(c.to))))
            << c.content << " turned " << c.from << "->" << c.to;
    // Outside 1-4 the content keeps its value.
    EXPECT_EQ(0, OrientationAfterTransform(0, TransformForOrientation(2)));
    EXPECT_EQ(ClampOrientation(7), 1);
}

TEST(Orientation, TheGameViewTakesTheFirstOrientationAsGiven)
{
    // Screen state lives outside the view, so it is reset on both sides to keep tests from seeing
    // each other's values.
    ResetScreenStateIPhone();
    RovedView view(CGRect{{0, 0}, {200, 100}}, 2);
    // 7 lies outside 1-4 and comes out as 1, the same clamping as above.
    view.WillRotateToOrientation(7, 0);
    EXPECT_EQ(1, view.ContentOrientation());
    view.WillRotateToOrientation(3, 1);
    EXPECT_EQ(3, view.ContentOrientation());
    ResetScreenStateIPhone();
}

// Views over the game (a movie's touch catcher) follow its layout: each layout
// pass of the game's view tells the subviews that take it, and only those.
TEST(Orientation, TheGameViewsLayoutReachesTheViewsThatFollowIt)
{
    // Being a UIView makes it a possible subview; the second base is what lets the game's view
    // tell it about layouts.
    struct Follower : UIView, RovedViewLayoutFollower
    {
        void OnRovedUpdateViewLayout() override { ++told; }
        int told = 0;
    };
    ResetScreenStateIPhone();
    auto view = std::make_shared<RovedView>(CGRect{{0, 0}, {200, 100}}, 2);
    auto follower = std::make_shared<Follower>();
    // A plain view without the follower interface sits first in the list and must be passed over
    // without stopping the walk to the follower.
    view->AddSubview(std::make_shared<UIView>());
    view->AddSubview(follower);
    view->LayoutSubviews();
    EXPECT_EQ(1, follower->told);
    view->SetFrame(CGRect{{0, 0}, {100, 200}});
    // The frame change and this pass together add exactly one call; if setting the frame also told
    // the followers, the count would be 3.
    view->LayoutSubviews();
    EXPECT_EQ(2, follower->told);
    ResetScreenStateIPhone();
}

namespace
{
// Builds a whole app with window, game view and UI, starting in portrait. Tests change the screen
// manager's request and then call CheckOrientationRequest themselves, standing in for the point
// between frames where the request is taken up.
class RootControllerTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ResetShellState();
        ReleaseScreenManager();
        ResetScreenStateIPhone();
        // Goes before CreateScreenManager, which needs to know which kind of manager to make.
        InstallScreenManagerIPhone();
        CreateScreenManager();
        // Requested before CreateUI, so that the first root controller is already the portrait
        // one.
        GetScreenManager()->SetRequestedOrientation(kPortrait);
        m_App = std::make_unique<RovedAppController>();
        m_App->CreateWindowAndGameView();
        m_App->CreateUI();
        NSNotificationCenter::DefaultCenter().AddObserver(
            this, [this](const NSNotification&) { ++m_KeyboardHides; }, UIKeyboardWillHideNotification);
    }
    void TearDown() override
    {
        // The observer's lambda holds this fixture's pointer, so it has to go before the fixture
        // does.
        NSNotificationCenter::DefaultCenter().RemoveObserver(this);
        // The delegate is shared through Instance(), and a keyboard left showing would carry over
        // into the next test.
        KeyboardDelegate::Destroy();
        m_App.reset();
        ReleaseScreenManager();
        SetScreenManagerFactory(nullptr);
        ResetScreenStateIPhone();
    }

    // A keyboard that is showing, so that a reorientation would hide it.
    void ShowKeyboard()
    {
        KeyboardOpenParams params;
        KeyboardDelegate::Instance().SetKeyboardParams(params);
        KeyboardDelegate::Instance().Show();
        ASSERT_TRUE(UIKeyboard::IsShown());
    }
    // The cast is unchecked: it relies on the app having made its view as a RovedView. The
    // reference lasts only as long as m_App.
    RovedView& GameView() { return *static_cast<RovedView*>(m_App->RovedView()); }

    std::unique_ptr<RovedAppController> m_App;
    int m_KeyboardHides = 0;
};
} // namespace

TEST_F(RootControllerTest, AFixedOrientationHasItsOwnController)
{
    EXPECT_NE(nullptr, dynamic_cast<RovedPortraitOnlyViewController*>(m_App->RootViewController()));
    EXPECT_EQ(1, m_App->InterfaceOrientation());
    EXPECT_EQ(UIInterfaceOrientationMaskPortrait, m_App->RootViewController()->SupportedInterfaceOrientations());
}

TEST_F(RootControllerTest, RequestingTheShownOrientationDoesNothingNotEvenToTheKeyboard)
{
    ShowKeyboard();
    UIViewController* before = m_App->RootViewController();
    m_App->CheckOrientationRequest();
    EXPECT_EQ(before, m_App->RootViewController());
    // The same controller pointer would not prove that nothing happened; a hide and show of the
    // keyboard would give a needless reorientation away.
    EXPECT_EQ(0, m_KeyboardHides);
    EXPECT_TRUE(UIKeyboard::IsShown());
}

TEST_F(RootControllerTest, ANewOrientationSwapsTheControllerAndTurnsTheContent)
{
    ShowKeyboard();
    GetScreenManager()->SetRequestedOrientation(kLandscapeLeft); // home button right: interface 3
    m_App->CheckOrientationRequest();
    EXPECT_NE(nullptr, dynamic_cast<RovedLandscapeRightOnlyViewController*>(m_App->RootViewController()));
    EXPECT_EQ(3, m_App->InterfaceOrientation());
    // The new controller must hold the very view the app calls its root view.
    EXPECT_EQ(m_App->RootView(), m_App->RootViewController()->View().get());
    // The keyboard's editor hid for the turn and is back.
    EXPECT_EQ(1, m_KeyboardHides);
    EXPECT_TRUE(UIKeyboard::IsShown());

    // Back again: the controller made before is used again.
    UIViewController* landscape = m_App->RootViewController();
    // Going through portrait makes the next landscape request a real change rather than a repeat
    // that is ignored.
    GetScreenManager()->SetRequestedOrientation(kPortrait);
    m_App->CheckOrientationRequest();
    EXPECT_NE(nullptr, dynamic_cast<RovedPortraitOnlyViewController*>(m_App->RootViewController()));
    GetScreenManager()->SetRequestedOrientation(kLandscapeLeft);
    m_App->CheckOrientationRequest();
    EXPECT_EQ(landscape, m_App->RootViewController());
}

TEST_F(RootControllerTest, LeavingAutorotationForTheSameFixedOrientationSwapsTheController)
{
    GetScreenManager()->SetRequestedOrientation(kAutoRotation);
    m_App->CheckOrientationRequest();
    ASSERT_TRUE(m_App->IsAutorotatingControllerRoot());
    EXPECT_NE(nullptr, dynamic_cast<RovedDefaultViewController*>(m_App->RootViewController()));

    // The interface already stands at 1, so comparing orientations alone would find nothing to do;
    // leaving autorotation has to count as a change by itself.
    GetScreenManager()->SetRequestedOrientation(kPortrait);
    m_App->CheckOrientationRequest();
    EXPECT_FALSE(m_App->IsAutorotatingControllerRoot());
    EXPECT_NE(nullptr, dynamic_cast<RovedPortraitOnlyViewController*>(m_App->RootViewController()));
    EXPECT_EQ(1, m_App->InterfaceOrientation());
}

TEST_F(RootControllerTest, TheAutorotatingControllerTurnsTheContentWithTheInterface)
{
    // All four are allowed, so the half turns below are permitted wherever they start.
    GetScreenManager()->InitializeAllowedOrientations({true, true, true, true});
    GetScreenManager()->SetRequestedOrientation(kAutoRotation);
    m_App->CheckOrientationRequest();
    UIViewController* controller = m_App->RootViewController();
    int orientationNotes = 0;
    // The counter's address serves as the observer's key and the lambda refers to it, so the
    // observer is removed before the test returns.
    NSNotificationCenter::DefaultCenter().AddObserver(
        &orientationNotes, [&](const NSNotification&) { ++orientationNotes; }, "kRovedInterfaceWillChangeOrientation");

    // Systems from 8.0 on turn through a transition and post no orientation
    // notifications; earlier ones turn in two steps and post them.
    const bool savedOsAtLeast80 = osAtLeast80;
    for (const bool transition : {true, false})
    {
        SCOPED_TRACE(transition ? "transition" : "two steps");
        osAtLeast80 = transition;
        orientationNotes = 0;
        // The interface as the controller sees it, and the app in agreement.
        const int32_t interface = ClampOrientation(controller->InterfaceOrientation());
        m_App->UpdateAppOrientation(interface);
        const int32_t content = GameView().ContentOrientation();
        // Orientation 2 is the half turn: 1 becomes 2 and 3 becomes 4.
        const int32_t opposite = OrientationAfterTransform(interface, TransformForOrientation(2));
        if (transition)
        {
            // The controller gets this local object's address, so it must stay alive until the
            // transition is completed by hand.
            UIViewControllerTransitionCoordinator halfTurn(TransformBetweenOrientations(interface, opposite));
            controller->ViewWillTransitionToSize(CGSize{}, &halfTurn);
            halfTurn.CompleteTransition();
        }
        else
        {
            // The first call takes the orientation being turned to, the second the one being left.
            controller->WillRotateToInterfaceOrientation(UIInterfaceOrientation(opposite));
            controller->DidRotateFromInterfaceOrientation(UIInterfaceOrientation(interface));
        }
        EXPECT_EQ(opposite, m_App->InterfaceOrientation());
        // Content is checked against its own start, read at the top of the pass, since it need not
        // equal the interface's orientation.
        EXPECT_EQ(OrientationAfterTransform(content, TransformForOrientation(2)), GameView().ContentOrientation());
        EXPECT_EQ(transition ? 0 : 1, orientationNotes);
    }
    // The flag is global, so later tests would see the last pass's value without this.
    osAtLeast80 = savedOsAtLeast80;
    NSNotificationCenter::DefaultCenter().RemoveObserver(&orientationNotes);
}

TEST_F(RootControllerTest, AFixedControllerDoesNotTurnToAnotherOrientation)
{
    const bool savedOsAtLeast80 = osAtLeast80;
    osAtLeast80 = true;
    UIViewController* controller = m_App->RootViewController();
    const int64_t before = m_App->InterfaceOrientation();
    // A quarter turn that would take portrait 1 to 3 if the controller followed it.
    UIViewControllerTransitionCoordinator quarterTurn(TransformForOrientation(3));
    controller->ViewWillTransitionToSize(CGSize{}, &quarterTurn);
    // Completing the transition first means a late update of the orientation would be caught as
    // well.
    quarterTurn.CompleteTransition();
    EXPECT_EQ(before, m_App->InterfaceOrientation());
    osAtLeast80 = savedOsAtLeast80;
}
