// The UI curve animation's event mask (the default plays only on the ninth
// handler, end drag; 0 never on events, though Play works) and the alpha
// animation's modes: a fade out from the current alpha, and Relative, which first
// sets the alpha to 0 and then adds to it each frame; the start and end of the
// other modes, the event system's dispatch, and a restart taking fresh values.

#include "Game/ADV/UILib/UiCurveAnimation.h"
#include "Managed/UI/EventSystems/EventHandlers.h"
#include "Managed/UI/Graphics/RawImage.h"
#include "Tests/Game/ADV/UILib/UiLibTestSupport.h"
#include "Tests/Support/ManagedTestSupport.h"

#include <gtest/gtest.h>

using namespace Zurad;

namespace
{
class UiCurveAnimationTest : public UiLibTest
{
protected:
    void SetUp() override
    {
        UiLibTest::SetUp();
        RunFrame();
        RovedEngine::GameObject* object = RectObject("Picture", CodeCanvas()->get_gameObject());
        m_Image = object->AddComponent<RovedEngine::UI::RawImage>();
        m_Animation = object->AddComponent<UiAlphaAnimation>();
        m_Animation->set_Duration(0.4f);
        m_Animation->set_UnscaledTime(false);
    }
    float Alpha() { return m_Image->get_color().a; }
    void RunToEnd()
    {
        for (int i = 0; i < 10 && m_Animation->get_IsPlaying(); ++i)
            RunFrame(0.1);
    }

    RovedEngine::UI::RawImage* m_Image = nullptr;
    UiAlphaAnimation* m_Animation = nullptr;
};

TEST_F(UiCurveAnimationTest, TheDefaultMaskPlaysOnlyOnTheNinthHandlerAndNoMaskOnlyByPlay)
{
    EXPECT_EQ(m_Animation->get_TargetGraphic(), m_Image) << "the graphic of the same object";
    m_Animation->set_To(0.0f);
    m_Animation->OnPointerClick(nullptr);
    m_Animation->OnBeginDrag(nullptr);
    m_Animation->OnDrag(nullptr);
    m_Animation->OnDrop(nullptr);
    EXPECT_FALSE(m_Animation->get_IsPlaying());
    m_Animation->OnEndDrag(nullptr);
    EXPECT_TRUE(m_Animation->get_IsPlaying());
    RunToEnd();

    m_Animation->set_EventMask(0);
    m_Image->set_color({1, 1, 1, 1});
    m_Animation->OnEndDrag(nullptr);
    EXPECT_FALSE(m_Animation->get_IsPlaying());
    m_Animation->Play();
    EXPECT_TRUE(m_Animation->get_IsPlaying());

    m_Animation->set_EventMask((1 << 2) | (1 << 16));
    RunToEnd();
    m_Animation->OnCancel(nullptr);
    EXPECT_TRUE(m_Animation->get_IsPlaying()) << "either bit of a mask plays";
}

TEST_F(UiCurveAnimationTest, CurrentToEndFadesOutAndRelativeStartsFromZero)
{
    m_Animation->set_To(0.0f);
    m_Animation->Play();
    EXPECT_FLOAT_EQ(Alpha(), 1.0f) << "the first frame shows the current alpha";
    RunFrame(0.1);
    EXPECT_NEAR(Alpha(), 0.75f, 1e-4f);
    RunToEnd();
    EXPECT_FLOAT_EQ(Alpha(), 0.0f);

    m_Image->set_color({1, 1, 1, 0.5f});
    m_Animation->set_AnimationType(UiAnimationType::Relative);
    m_Animation->set_By(0.1f);
    m_Animation->Play();
    EXPECT_NEAR(Alpha(), 0.0f, 1e-6f) << "Relative sets the alpha to 0 first";
    RunToEnd();
    EXPECT_GT(Alpha(), 0.1f) << "each frame adds 0.1 times the curve value";
}
TEST_F(UiCurveAnimationTest, EachModeTakesItsStartAndEndWhenThePlayStarts)
{
    struct Case
    {
        UiAnimationType type;
        float start;
        float end;
    };
    m_Animation->set_From(0.2f);
    m_Animation->set_To(0.6f);
    for (const Case& c :
         {Case{UiAnimationType::CurrentToEnd, 0.9f, 0.6f}, Case{UiAnimationType::StartToCurrent, 0.2f, 0.9f},
          Case{UiAnimationType::StartToEnd, 0.2f, 0.6f}})
    {
        SCOPED_TRACE(int32_t(c.type));
        m_Image->set_color({1, 1, 1, 0.9f});
        m_Animation->set_AnimationType(c.type);
        m_Animation->Play();
        EXPECT_NEAR(Alpha(), c.start, 1e-5f);
        RunFrame(0.1);
        RunFrame(0.1);
        EXPECT_NEAR(Alpha(), (c.start + c.end) / 2, 1e-4f) << "half way through its 0.4 s";
        RunToEnd();
        EXPECT_NEAR(Alpha(), c.end, 1e-5f);
    }
}

TEST_F(UiCurveAnimationTest, TheEventSystemReachesTheMaskedHandler)
{
    using namespace RovedEngine::UI;
    m_Animation->set_To(0.0f);
    EXPECT_TRUE(ExecuteEvents::Execute(m_Image->get_gameObject(), ri2var::New<PointerEventData>(nullptr),
                                       ExecuteEvents::get_pointerClickHandler()));
    EXPECT_FALSE(m_Animation->get_IsPlaying());
    EXPECT_TRUE(ExecuteEvents::Execute(m_Image->get_gameObject(), ri2var::New<PointerEventData>(nullptr),
                                       ExecuteEvents::get_endDragHandler()));
    EXPECT_TRUE(m_Animation->get_IsPlaying());
}

TEST_F(UiCurveAnimationTest, ANewPlayRestartsFromTheAlphaItFinds)
{
    m_Animation->set_To(0.0f);
    m_Animation->Play();
    RunFrame(0.1);
    RunFrame(0.1);
    EXPECT_NEAR(Alpha(), 0.5f, 1e-4f);
    // From the current 0.5 now, over the whole 0.4 s again.
    m_Animation->Play();
    RunFrame(0.1);
    RunFrame(0.1);
    EXPECT_NEAR(Alpha(), 0.25f, 1e-4f);
    RunToEnd();
    EXPECT_FLOAT_EQ(Alpha(), 0.0f);
}
} // namespace

// On an object without a UI graphic a play fails as a null reference: Play
// raises it, and the event system logs it and carries on.
TEST_F(UiCurveAnimationTest, WithoutAGraphicAPlayRaisesNullReferenceException)
{
    using namespace RovedEngine::UI;
    RovedEngine::GameObject* bare = RectObject("Bare", CodeCanvas()->get_gameObject());
    auto* animation = bare->AddComponent<UiAlphaAnimation>();
    ASSERT_EQ(animation->get_TargetGraphic(), nullptr);
    EXPECT_EQ(ManagedExceptionOf([&] { animation->Play(); }).rfind("System.NullReferenceException", 0), 0u);

    m_Log.Clear();
    ExecuteEvents::Execute(bare, ri2var::New<PointerEventData>(nullptr), ExecuteEvents::get_endDragHandler());
    EXPECT_TRUE(m_Log.Contains("NullReferenceException"));
    EXPECT_FALSE(animation->get_IsPlaying());
}
