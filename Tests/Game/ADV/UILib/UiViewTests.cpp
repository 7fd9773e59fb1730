// Views opening, closing and walking back, with and without the cross-fade: the
// status steps, the canvas group's input while a fade runs and after it, the
// events, a close cut short by an open, and the fault where a close begun during
// the open left the view without input.

#include "Game/ADV/UILib/UiView.h"
#include "Tests/Game/ADV/UILib/UiLibTestSupport.h"

#include <gtest/gtest.h>

using namespace Zurad;

namespace
{
// Both counters are shared by every view a test makes, so a test that needs one phase's events
// resets them first. They count rather than flag, which shows an event raised twice.
int gClosed = 0;
int gOpened = 0;
void CountClose()
{
    ++gClosed;
}
void CountOpen()
{
    ++gOpened;
}

class UiViewTest : public UiLibTest
{
protected:
    void SetUp() override
    {
        UiLibTest::SetUp();
        gClosed = gOpened = 0;
        RunFrame();
    }
    // The duration matters only with crossFade. Without it the view has no transition component
    // and finishes opening and closing inside the call.
    UiView* MakeView(const char* name, bool crossFade, float duration = 1.0f)
    {
        RovedEngine::GameObject* gameObject = RectObject(name, CodeCanvas()->get_gameObject());
        gameObject->AddComponent<RovedEngine::CanvasGroup>();
        auto* view = gameObject->AddComponent<UiView>();
        view->get_onClose()->AddListener(ri2var::MakeDelegate<RovedEngine::EventCallback, &CountClose>());
        view->get_onOpen()->AddListener(ri2var::MakeDelegate<RovedEngine::EventCallback, &CountOpen>());
        if (crossFade)
            gameObject->AddComponent<UiViewCrossFade>()->set_Duration(duration);
        return view;
    }
    static RovedEngine::CanvasGroup* Group(UiView* view) { return view->get_CanvasGroup(); }
    static bool Active(UiView* view) { return view->get_gameObject()->get_activeSelf(); }
    // Both flags have to be on: a group that blocks raycasts but is not interactable still does
    // not respond.
    static bool TakesInput(UiView* view)
    {
        return Group(view)->get_interactable() && Group(view)->get_blocksRaycasts();
    }
};

TEST_F(UiViewTest, WithoutTransitionsOpenAndCloseFinishInTheirCallAndCloseOnAnInactiveViewDoesNothing)
{
    UiView* view = MakeView("View", false);
    // The view starts active, so it has to be switched off to reach the early return in Close,
    // which leaves the status at None and raises no event.
    view->get_gameObject()->SetActive(false);
    view->Close();
    EXPECT_EQ(gClosed, 0) << "an inactive view does not close";
    EXPECT_EQ(view->get_Status(), UiViewStatus::None);

    view->Open();
    // No frame runs between Open and this check, so the status went through to Opened within the
    // call.
    EXPECT_EQ(view->get_Status(), UiViewStatus::Opened);
    EXPECT_TRUE(Active(view));
    EXPECT_EQ(gOpened, 1);
    EXPECT_TRUE(TakesInput(view));

    view->Close();
    EXPECT_EQ(view->get_Status(), UiViewStatus::Closed);
    EXPECT_FALSE(Active(view));
    EXPECT_EQ(gClosed, 1);
    EXPECT_TRUE(TakesInput(view)) << "input is restored for the next open";
}

TEST_F(UiViewTest, TheCrossFadeRampsAlphaWithoutInputAndGivesTheInputBackAfterward)
{
    UiView* view = MakeView("View", true, 0.4f);
    // The two flags differ on purpose. A fade that switched both on at its end, instead of
    // restoring what it saved, would pass with equal flags but fail here.
    Group(view)->set_interactable(true);
    Group(view)->set_blocksRaycasts(false); // restored as it was, not switched on
    view->Open();
    EXPECT_EQ(view->get_Status(), UiViewStatus::Opening);
    EXPECT_FLOAT_EQ(Group(view)->get_alpha(), 0.0f) << "the first frame shows alpha 0";
    EXPECT_FALSE(Group(view)->get_interactable());
    RunFrame(0.1);
    // One frame of 0.1 in a fade of 0.4 gives 0.1 / 0.4 = 0.25.
    EXPECT_NEAR(Group(view)->get_alpha(), 0.25f, 1e-4f);
    // Three more frames should do. The limit of six leaves room for rounding and lets a stuck fade
    // fail the check below instead of looping forever.
    for (int i = 0; i < 6 && view->get_Status() != UiViewStatus::Opened; ++i)
        RunFrame(0.1);
    EXPECT_EQ(view->get_Status(), UiViewStatus::Opened);
    EXPECT_FLOAT_EQ(Group(view)->get_alpha(), 1.0f);
    EXPECT_TRUE(Group(view)->get_interactable());
    EXPECT_FALSE(Group(view)->get_blocksRaycasts());

    view->Close();
    EXPECT_EQ(view->get_Status(), UiViewStatus::Closing);
    EXPECT_TRUE(Active(view));
    RunFrame(0.1);
    // The close runs the same ramp downward: 1 - 0.25.
    EXPECT_NEAR(Group(view)->get_alpha(), 0.75f, 1e-4f);
    for (int i = 0; i < 6 && Active(view); ++i)
        RunFrame(0.1);
    EXPECT_EQ(view->get_Status(), UiViewStatus::Closed);
    EXPECT_FLOAT_EQ(Group(view)->get_alpha(), 0.0f);
    EXPECT_EQ(gClosed, 1);
}

TEST_F(UiViewTest, AFadeOfNoLengthSetsItsAlphaAtOnce)
{
    // Zero and negative lengths must not reach a division by the duration. No frame runs in this
    // test, so both ends of the fade are set within the calls.
    for (float duration : {0.0f, -1.0f})
    {
        UiView* view = MakeView("View", true, duration);
        view->Open();
        EXPECT_FLOAT_EQ(Group(view)->get_alpha(), 1.0f) << duration;
        EXPECT_EQ(view->get_Status(), UiViewStatus::Opened) << duration;
        view->Close();
        EXPECT_FLOAT_EQ(Group(view)->get_alpha(), 0.0f) << duration;
        EXPECT_FALSE(Active(view)) << duration;
    }
}

TEST_F(UiViewTest, OpeningWhileClosingCancelsTheFadeRestoresInputEndsTheCloseAndOpens)
{
    UiView* view = MakeView("View", true, 0.4f);
    view->Open();
    for (int i = 0; i < 6; ++i)
        RunFrame(0.1);
    view->Close();
    RunFrame(0.1);
    // The rest tests nothing unless the close is still under way, so the test stops here
    // otherwise.
    ASSERT_EQ(view->get_Status(), UiViewStatus::Closing);
    // The first Open has already counted. The close count is still 0, as that event waits for the
    // close to end.
    gOpened = 0;

    view->OpenFrom(nullptr);
    EXPECT_EQ(gClosed, 1) << "the cut close still ends";
    // The event is raised while the status is still Opening, so it marks the start of the open and
    // not the end of its fade.
    EXPECT_EQ(gOpened, 1);
    EXPECT_TRUE(Active(view));
    EXPECT_EQ(view->get_Status(), UiViewStatus::Opening);
    // The new fade starts from 0 and not from the 0.75 the cut close had reached.
    EXPECT_FLOAT_EQ(Group(view)->get_alpha(), 0.0f);
    for (int i = 0; i < 6; ++i)
        RunFrame(0.1);
    EXPECT_EQ(view->get_Status(), UiViewStatus::Opened);
    // The cut close has to give its saved flags back before the open saves them again; otherwise
    // the open would save and restore "off".
    EXPECT_TRUE(TakesInput(view));
}

TEST_F(UiViewTest, ACloseBegunDuringTheOpenKeepsTheInputTheViewHadBefore)
{
    UiView* view = MakeView("View", true, 0.4f);
    view->Open();
    RunFrame(0.1);
    // Input is off at this moment because of the open's fade. Were the close to save these flags
    // as the view's own, it would restore a view without input.
    view->Close(); // the open's coroutine still runs
    // Eight frames cover the three left of the open plus the four of the close, even one after the
    // other.
    for (int i = 0; i < 8; ++i)
        RunFrame(0.1);
    EXPECT_FALSE(Active(view));
    view->Open();
    for (int i = 0; i < 8; ++i)
        RunFrame(0.1);
    EXPECT_EQ(view->get_Status(), UiViewStatus::Opened);
    EXPECT_TRUE(TakesInput(view)) << "the view takes input again";
}

TEST_F(UiViewTest, BackClosesAndReopensThePreviousViewWithItsOwnPrevious)
{
    UiView* title = MakeView("Title", false);
    UiView* menu = MakeView("Menu", false);
    UiView* config = MakeView("Config", false);
    title->Open();
    // OpenFrom records the view to go back to, which builds the chain config, menu, title. Each
    // earlier view is closed after the next has opened.
    menu->OpenFrom(title);
    title->Close();
    config->OpenFrom(menu);
    menu->Close();

    config->Back();
    EXPECT_FALSE(Active(config));
    EXPECT_TRUE(Active(menu));
    // Reopening by Back must not record config as the menu's previous view, or the two would lead
    // back to each other and the title would be out of reach.
    EXPECT_EQ(menu->get_PreviousView(), title);
    menu->Back();
    EXPECT_TRUE(Active(title));
    EXPECT_EQ(title->get_PreviousView(), nullptr);
    title->Back();
    EXPECT_FALSE(Active(title)) << "without a previous view Back only closes";
}
} // namespace
