// Colour tweens and the cross-fades graphics run with them on their canvas renderers.

#include "Managed/UI/Core/Tweens.h"
#include "Managed/UI/Graphics/RawImage.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Managed/UI/EventSystems/EventData.h"
#include "Tests/Managed/UI/UITestSupport.h"
#include "Tests/Support/ScriptingTestSupport.h"

#include <gtest/gtest.h>

using namespace RovedEngine::UI;
using RovedEngine::Color;

namespace
{
// The delegate is made from a plain function that can carry no state, so what it hears goes into a
// global. Tests that use it must clear it first.
std::vector<Color> gHeard;
void Hear(Color color)
{
    gHeard.push_back(color);
}

class UITweenTest : public UITest
{
protected:
    // Each call builds its own canvas and leaves the image's object in m_Object, which
    // RendererColor() then reads; calling that before any image exists would go through null.
    RawImage* MakeImage(const char* name)
    {
        GameObject& canvas = MakeCanvasObject("Canvas");
        m_Object = &MakeRectObject(name, canvas, 0, 0, 10, 10);
        return Add<RawImage>(*m_Object);
    }
    // Reads the colour from the native canvas renderer, where cross-fades put their result, and
    // not from the graphic's own colour.
    ColorRGBAf RendererColor() const
    {
        return static_cast<UI::CanvasRenderer*>(m_Object->QueryComponentExactClassID(ClassID::CanvasRenderer))
            ->GetColor();
    }
    GameObject* m_Object = nullptr;
};

// Records holding an object reference have no by-value native form: the refusal
// says why, where one with only an array field says no more than which field.
TEST_F(UITweenTest, RecordsWithAReferenceFieldAreRefusedAtTheNativeBorderSayingWhy)
{
    struct Case
    {
        ri2var::Class* record;
        const char* refusal;
    };
    const Case cases[] = {
        {ri2var::ClassOf<ColorTween>(), "MarshalDirectiveException: Cannot marshal field 'm_Target' of type "
                                        "'ColorTween': Reference type field marshaling is not supported."},
        {ri2var::ClassOf<FloatTween>(), "MarshalDirectiveException: Cannot marshal field 'm_Target' of type "
                                        "'FloatTween': Reference type field marshaling is not supported."},
        {ri2var::ClassOf<RaycastResult>(), "MarshalDirectiveException: Cannot marshal field 'm_GameObject' of type "
                                           "'RaycastResult': Reference type field marshaling is not supported."},
    };
    // Asking for the native size is enough to raise the refusal; no record has to be created or
    // copied. The whole message is compared, including the field and type it names.
    for (const Case& c : cases)
        EXPECT_EQ(RaisedManagedException([&] { ri2var::MarshalNativeSize(c.record); }), c.refusal);
}

TEST_F(UITweenTest, AnAlphaTweenChangesOnlyAlpha)
{
    gHeard.clear();
    ColorTween tween{};
    // Start and target differ in red, green and alpha, so a tween that ignored the mode would show
    // up in red and green. In alpha mode those stay at the start's 1 and 0.
    tween.m_StartColor = Color{1, 0, 0, 0};
    tween.m_TargetColor = Color{0, 1, 0, 1};
    tween.m_TweenMode = ColorTween::ColorTweenMode::Alpha;
    tween.TweenValue(0.5f); // no listener yet: nothing
    tween.AddOnChangedCallback(ri2var::MakeDelegate<RovedEngine::EventCallbackN<Color>, &Hear>());
    for (float p : {0.0f, 0.5f, 1.0f, 2.0f})
        tween.TweenValue(p);
    // Five calls were made but only four are heard, as the first came before the listener was
    // added.
    ASSERT_EQ(gHeard.size(), 4u);
    for (const Color& color : gHeard)
    {
        EXPECT_EQ(color.r, 1.0f);
        EXPECT_EQ(color.g, 0.0f);
        EXPECT_EQ(color.b, 0.0f);
    }
    EXPECT_EQ(gHeard[1].a, 0.5f);
    EXPECT_EQ(gHeard[3].a, 1.0f); // clamped
}

std::vector<float> gHeardValues;
void HearValue(float value)
{
    gHeardValues.push_back(value);
}

// Both records are values that implement the runner's interface: a boxed copy
// answers through it with its own fields, and a record without event has no valid
// target there either.
TEST_F(UITweenTest, BoxedTweenRecordsAnswerThroughTheValueTweenInterface)
{
    gHeard.clear();
    gHeardValues.clear();
    ColorTween colour{};
    colour.m_TargetColor = Color{1, 1, 1, 1};
    colour.m_Duration = 2.0f;
    colour.m_IgnoreTimeScale = true;
    FloatTween number{};
    number.m_StartValue = 10.0f;
    number.m_TargetValue = 20.0f;
    number.m_Duration = 0.5f;
    // A box holds a copy. This one was made without a listener and keeps none, which is why the
    // number is boxed again below after its callback is added.
    ASSERT_FALSE(ri2var::As<IValueTween>(ri2var::Box(number))->ValidTarget());
    colour.AddOnChangedCallback(ri2var::MakeDelegate<RovedEngine::EventCallbackN<Color>, &Hear>());
    number.AddOnChangedCallback(ri2var::MakeDelegate<RovedEngine::EventCallbackN<float>, &HearValue>());

    IValueTween* boxedColour = ri2var::As<IValueTween>(ri2var::Box(colour));
    IValueTween* boxedNumber = ri2var::As<IValueTween>(ri2var::Box(number));
    ASSERT_NE(boxedColour, nullptr);
    ASSERT_NE(boxedNumber, nullptr);
    EXPECT_EQ(boxedColour->get_duration(), 2.0f);
    EXPECT_TRUE(boxedColour->get_ignoreTimeScale());
    EXPECT_EQ(boxedNumber->get_duration(), 0.5f);
    EXPECT_FALSE(boxedNumber->get_ignoreTimeScale());
    EXPECT_TRUE(boxedColour->ValidTarget());
    EXPECT_TRUE(boxedNumber->ValidTarget());
    // The colour starts from all zeros, so a quarter of the way to 1 gives 0.25. The number gives
    // 10 + 0.25 * (20 - 10) = 12.5.
    boxedColour->TweenValue(0.25f);
    boxedNumber->TweenValue(0.25f);
    ASSERT_EQ(gHeard.size(), 1u);
    EXPECT_EQ(gHeard[0].r, 0.25f);
    ASSERT_EQ(gHeardValues.size(), 1u);
    EXPECT_EQ(gHeardValues[0], 12.5f);
}

TEST_F(UITweenTest, ASecondFadeStopsTheFirstAndOnlyUnscaledFadesRunAtTimeScaleZero)
{
    RawImage* image = MakeImage("image");
    // Red falls from 1 to 0 over one second of unscaled time. A single frame of 0.25 seconds
    // leaves it strictly between the two, giving the next fade a midway start.
    image->CrossFadeColor(Color{0, 0, 0, 1}, 1.0f, true, true);
    RunFrame(0.25);
    const float afterFirst = RendererColor().r;
    EXPECT_LT(afterFirst, 1.0f);
    EXPECT_GT(afterFirst, 0.0f);

    // The second fade stops the first; on scaled time that stands still it never ends.
    m_Time->SetTimeScale(0.0f);
    image->CrossFadeColor(Color{1, 1, 1, 1}, 1.0f, false, true);
    // Ten frames make 2.5 seconds of real time, more than either fade lasts. Had the first gone
    // on, red would have dropped below afterFirst; had the second used unscaled time, red would
    // have reached 1.
    for (int i = 0; i < 10; ++i)
        RunFrame(0.25);
    EXPECT_GE(RendererColor().r, afterFirst);
    EXPECT_LT(RendererColor().r, 1.0f);

    // On unscaled time a fade ends.
    image->CrossFadeColor(Color{0, 0, 1, 1}, 0.5f, true, true);
    // Five frames are 1.25 seconds against a fade of 0.5, and the time scale is still 0, so only
    // unscaled time can bring it to its exact target.
    for (int i = 0; i < 5; ++i)
        RunFrame(0.25);
    EXPECT_EQ(RendererColor().b, 1.0f);
    EXPECT_EQ(RendererColor().r, 0.0f);
    m_Time->SetTimeScale(1.0f);
}

TEST_F(UITweenTest, AnInactiveObjectTakesTheTargetAtOnce)
{
    RawImage* image = MakeImage("image");
    m_Object->SetActive(false);
    // No frame is run after this call: the one second duration is skipped and the target must be
    // on the renderer when the call returns.
    image->CrossFadeAlpha(0.25f, 1.0f, true);
    EXPECT_EQ(RendererColor().a, 0.25f);
    EXPECT_EQ(RendererColor().r, 1.0f); // alpha only
}
} // namespace
