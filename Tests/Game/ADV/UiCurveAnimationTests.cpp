// The UI curve animation's event mask (the default plays only on the ninth
// handler, end drag; 0 never on events, though Play works) and the alpha
// animation's modes: a fade out from the current alpha, and Relative, which first
// sets the alpha to 0 and then adds to it each frame.

#include "Game/ADV/UILib/UiCurveAnimation.h"
#include "Managed/UI/Graphics/RawImage.h"
#include "Tests/Game/ADV/UiLibTestSupport.h"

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
} // namespace
