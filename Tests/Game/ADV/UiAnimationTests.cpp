// UI curve animations played by UI events: which of the seventeen handlers a mask
// lets through, the alpha animation's four ways of choosing its start and end,
// and a play restarted by the next one.

#include "Game/ADV/Screens/UiAnimations.h"
#include "Managed/UI/EventSystems/EventHandlers.h"
#include "Managed/UI/Graphics/Image.h"
#include "Tests/Game/ADV/UiLibTestSupport.h"

#include <gtest/gtest.h>

#include <functional>

using namespace Zurad;
using RovedEngine::UI::Image;

namespace UiAnimationTests
{
// Frames of an eighth of a second: the curve's times are exact in floats.
constexpr double kFrame = 0.125;

class UiAnimationTest : public UiLibTest
{
protected:
    void SetUp() override
    {
        UiLibTest::SetUp();
        RunFrame(kFrame);
        auto* object = RectObject("Button", CodeCanvas()->get_gameObject());
        m_Image = object->AddComponent<Image>();
        m_Animation = object->AddComponent<UiAlphaAnimation>();
        m_Animation->set_Delay(-1);
    }
    float Alpha() { return m_Image->get_color().a; }
    void SetAlpha(float alpha)
    {
        RovedEngine::Color color = m_Image->get_color();
        color.a = alpha;
        m_Image->set_color(color);
    }
    // Frames until the play has ended; their count.
    int PlayOut()
    {
        int frames = 0;
        for (; m_Animation->get_IsPlaying() && frames < 100; ++frames)
            RunFrame(kFrame);
        return frames;
    }

    Image* m_Image = nullptr;
    UiAlphaAnimation* m_Animation = nullptr;
};

// The handlers in declaration order: handler k stands for the mask 1 << k.
const std::vector<std::function<void(UiCurveAnimation*)>>& Handlers()
{
    static const std::vector<std::function<void(UiCurveAnimation*)>> handlers = {
        [](UiCurveAnimation* a) { a->OnBeginDrag(nullptr); },
        [](UiCurveAnimation* a) { a->OnCancel(nullptr); },
        [](UiCurveAnimation* a) { a->OnDeselect(nullptr); },
        [](UiCurveAnimation* a) { a->OnDrag(nullptr); },
        [](UiCurveAnimation* a) { a->OnDrop(nullptr); },
        [](UiCurveAnimation* a) { a->OnEndDrag(nullptr); },
        [](UiCurveAnimation* a) { a->OnInitializePotentialDrag(nullptr); },
        [](UiCurveAnimation* a) { a->OnMove(nullptr); },
        [](UiCurveAnimation* a) { a->OnPointerClick(nullptr); },
        [](UiCurveAnimation* a) { a->OnPointerDown(nullptr); },
        [](UiCurveAnimation* a) { a->OnPointerEnter(nullptr); },
        [](UiCurveAnimation* a) { a->OnPointerExit(nullptr); },
        [](UiCurveAnimation* a) { a->OnPointerUp(nullptr); },
        [](UiCurveAnimation* a) { a->OnScroll(nullptr); },
        [](UiCurveAnimation* a) { a->OnSelect(nullptr); },
        [](UiCurveAnimation* a) { a->OnSubmit(nullptr); },
        [](UiCurveAnimation* a) { a->OnUpdateSelected(nullptr); },
    };
    return handlers;
}

TEST_F(UiAnimationTest, TheMaskChoosesTheHandlersThatPlay)
{
    EXPECT_EQ(m_Animation->get_TargetGraphic(), m_Image); // taken from its own object
    EXPECT_EQ(int32_t(m_Animation->get_EventMask()), 256);
    // A start-to-end play sets the start alpha at once: that shows which handler played.
    m_Animation->set_AnimationType(UiAnimationType::StartToEnd);
    m_Animation->set_From(0.25f);
    struct Case
    {
        UiEventMask mask;
        std::vector<int> playing;
    };
    for (const Case& c : {Case{UiEventMask::PointerClick, {8}}, Case{UiEventMask::None, {}},
                          Case{UiEventMask::BeginDrag | UiEventMask::Submit, {0, 15}}})
    {
        SCOPED_TRACE(int32_t(c.mask));
        m_Animation->set_EventMask(c.mask);
        for (int k = 0; k < int(Handlers().size()); ++k)
        {
            SetAlpha(1);
            Handlers()[k](m_Animation);
            const bool played = std::find(c.playing.begin(), c.playing.end(), k) != c.playing.end();
            EXPECT_FLOAT_EQ(Alpha(), played ? 0.25f : 1.0f) << "handler " << k;
        }
    }
    // The event system's click reaches the same handler.
    m_Animation->set_EventMask(UiEventMask::PointerClick);
    SetAlpha(1);
    using namespace RovedEngine::UI;
    EXPECT_TRUE(ExecuteEvents::Execute<IPointerClickHandler>(m_Image->get_gameObject(),
                                                             ri2var::New<PointerEventData>(nullptr)));
    EXPECT_FLOAT_EQ(Alpha(), 0.25f);

    // Mask 0 still plays when asked.
    m_Animation->set_EventMask(UiEventMask::None);
    SetAlpha(1);
    m_Animation->Play();
    EXPECT_FLOAT_EQ(Alpha(), 0.25f);
}

TEST_F(UiAnimationTest, EachTypeChoosesItsStartAndEnd)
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
        SetAlpha(0.9f);
        m_Animation->set_AnimationType(c.type);
        m_Animation->Play();
        EXPECT_FLOAT_EQ(Alpha(), c.start);
        RunFrame(kFrame);
        RunFrame(kFrame);
        RunFrame(kFrame);
        RunFrame(kFrame);
        EXPECT_NEAR(Alpha(), (c.start + c.end) / 2, 1e-5); // half way through its second
        PlayOut();
        EXPECT_FLOAT_EQ(Alpha(), c.end);
    }
}

TEST_F(UiAnimationTest, CurrentToTransparentFadesOutOverTheDuration)
{
    SetAlpha(1);
    m_Animation->set_To(0);
    m_Animation->set_Duration(0.5f);
    m_Animation->Play();
    std::vector<float> alphas;
    while (m_Animation->get_IsPlaying() && alphas.size() < 20)
    {
        RunFrame(kFrame);
        alphas.push_back(Alpha());
    }
    const std::vector<float> expected{0.75f, 0.5f, 0.25f, 0.0f};
    ASSERT_EQ(alphas.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_NEAR(alphas[i], expected[i], 1e-5) << "frame " << i + 1;
}

TEST_F(UiAnimationTest, ARelativePlayStartsTransparentAndAddsItsValueEveryFrame)
{
    SetAlpha(1);
    m_Animation->set_AnimationType(UiAnimationType::Relative);
    m_Animation->set_By(0.1f);
    m_Animation->Play();
    EXPECT_FLOAT_EQ(Alpha(), 0);
    EXPECT_EQ(PlayOut(), 8);
    // 0.1 x the curve's values at 0, 0.125, ..., 0.875 and at its end 1.
    EXPECT_NEAR(Alpha(), 0.1f * (3.5f + 1.0f), 1e-5);
}

TEST_F(UiAnimationTest, ANewPlayRestartsTheRunningOneWithFreshValues)
{
    SetAlpha(1);
    m_Animation->set_To(0);
    m_Animation->Play();
    for (int i = 0; i < 4; ++i)
        RunFrame(kFrame);
    EXPECT_NEAR(Alpha(), 0.5f, 1e-5);
    // From the current 0.5 now: the whole second again.
    m_Animation->Play();
    EXPECT_EQ(PlayOut(), 8);
    EXPECT_FLOAT_EQ(Alpha(), 0);
}
} // namespace UiAnimationTests
