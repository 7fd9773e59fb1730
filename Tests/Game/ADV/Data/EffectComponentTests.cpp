// The small effect components as scene components: a curve stretched over its
// duration after a delay, an alpha fade that a later fade replaces and that may
// remove its object, and an object following another one's moves.

#include "Game/ADV/Data/EffectComponents.h"
#include "Managed/Engine/BaseClasses/GameObject.h"
#include "Managed/Engine/Transform/RectTransform.h"
#include "Tests/Runtime/Mono/BehaviourTestSupport.h"

#include <cmath>
#include <vector>

using namespace Zurad;
using RovedEngine::Vector3;

namespace EffectComponentTests
{
// What the components reported.
struct EffectLog : System::Object
{
    // The tests count from zero and rely on a new object's fields being zero, as nothing here sets
    // them.
    int32_t _starts;
    int32_t _updates;
    int32_t _completes;
    int32_t _completionCalls;
    float _lastValue;
    // Static, so it is shared by all logs and lives on from one test to the next; Listen for a
    // fade empties it for that reason.
    static inline std::vector<float> alphas;

    void OnStart(CurveAnimation*) { ++_starts; }
    void OnUpdate(CurveAnimation*) { ++_updates; }
    void OnComplete(CurveAnimation*) { ++_completes; }
    void OnValue(float value) { _lastValue = value; }
    void OnCompletion() { ++_completionCalls; }
    void OnAlpha(float alpha) { alphas.push_back(alpha); }

    // Has to be called before Play when the delay is negative, because the start event is then
    // raised inside Play.
    void Listen(CurveAnimation* animation)
    {
        using Callback = RovedEngine::EventCallbackN<CurveAnimation*>;
        animation->get_OnStart()->AddListener(ri2var::MakeDelegate<Callback, &EffectLog::OnStart>(this));
        animation->get_OnUpdate()->AddListener(ri2var::MakeDelegate<Callback, &EffectLog::OnUpdate>(this));
        animation->get_OnComplete()->AddListener(ri2var::MakeDelegate<Callback, &EffectLog::OnComplete>(this));
    }
    void Listen(FadeInOut* fade)
    {
        alphas.clear();
        using Callback = RovedEngine::EventCallbackN<float>;
        fade->get_OnAlphaChanged()->AddListener(ri2var::MakeDelegate<Callback, &EffectLog::OnAlpha>(this));
    }
    // The two callbacks belong to this one run and are separate from the events. A reported value
    // therefore reaches OnValue and, after Listen, also raises _updates.
    void Play(CurveAnimation* animation)
    {
        animation->Play(ri2var::MakeDelegate<System::Action<float>, &EffectLog::OnValue>(this),
                        ri2var::MakeDelegate<System::Action<>, &EffectLog::OnCompletion>(this));
    }

    // Lists the methods that are bound to delegates above; Listen and Play are called directly and
    // are left out.
    static void Describe(ri2var::ClassBuilder<EffectLog>& c)
    {
        using Self = EffectLog;
        c.Name("EffectComponentTests", "EffectLog")
            .RI2VAR_FIELD(_starts)
            .RI2VAR_FIELD(_updates)
            .RI2VAR_FIELD(_completes)
            .RI2VAR_FIELD(_completionCalls)
            .RI2VAR_FIELD(_lastValue)
            .RI2VAR_METHOD(OnStart)
            .RI2VAR_METHOD(OnUpdate)
            .RI2VAR_METHOD(OnComplete)
            .RI2VAR_METHOD(OnValue)
            .RI2VAR_METHOD(OnCompletion)
            .RI2VAR_METHOD(OnAlpha);
    }
};

// Frames of an eighth of a second: every time the tests reach is exact in floats.
constexpr double kFrame = 0.125;

class EffectComponentTest : public ScriptTest
{
protected:
    void SetUp() override
    {
        ScriptTest::SetUp();
        // Eight frames pass before any effect exists, so the last frame's time is already kFrame.
        // The first step of a fade uses that time at once.
        RunSeconds(1.0);
        m_Log = ri2var::New<EffectLog>();
    }

    template <typename T> T* AddEffect(const char* name)
    {
        auto* object = ri2var::New<RovedEngine::GameObject>(Str(name));
        return object->AddComponent<T>();
    }
    // Works in whole frames, rounded to the nearest: 0.375 seconds are 3 frames, and 1.0 - kFrame
    // is 7.
    void RunSeconds(double seconds)
    {
        for (int i = 0, n = int(std::lround(seconds / kFrame)); i < n; ++i)
            RunFrame(kFrame);
    }

    EffectLog* m_Log = nullptr;
};

// Angles are compared as plain numbers, so -90 would not match 270.
void ExpectVector(Vector3 actual, Vector3 expected)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-4);
    EXPECT_NEAR(actual.y, expected.y, 1e-4);
    EXPECT_NEAR(actual.z, expected.z, 1e-4);
}

// ---- CurveAnimation ----

TEST_F(EffectComponentTest, ACurveEndingAtTwoPlaysWholeInItsOneSecond)
{
    auto* animation = AddEffect<CurveAnimation>("Curve");
    // The last key lies at time 2, yet the run takes one second: after 0.5 seconds the curve is
    // read at its time 1, which gives 0.5.
    animation->set_Curve(RovedEngine::AnimationCurve::Linear(0, 0, 2, 1));
    animation->set_Delay(-1);
    m_Log->Listen(animation);
    m_Log->Play(animation);
    // A negative delay starts at once, with the curve's first value.
    EXPECT_EQ(m_Log->_starts, 1);
    EXPECT_TRUE(animation->get_IsPlaying());
    EXPECT_FLOAT_EQ(m_Log->_lastValue, 0);

    RunSeconds(0.5);
    EXPECT_NEAR(animation->get_Value(), 0.5f, 1e-4);
    // 10 + (20 - 10) * 0.5 is 15.
    EXPECT_NEAR(animation->LerpValue(10, 20), 15, 1e-3);
    EXPECT_EQ(m_Log->_completes, 0);

    RunSeconds(0.5);
    EXPECT_FLOAT_EQ(animation->get_Value(), 1);
    EXPECT_FLOAT_EQ(m_Log->_lastValue, 1);
    EXPECT_EQ(m_Log->_completes, 1);
    EXPECT_EQ(m_Log->_completionCalls, 1);
    EXPECT_FALSE(animation->get_IsPlaying());
    // Every value reported went through the update event too: the start's, one
    // a frame, and the end's.
    EXPECT_EQ(m_Log->_updates, 1 + 7 + 1);
}

TEST_F(EffectComponentTest, ADelayedCurveStartsLaterAndPlayingAgainRestartsFromTheDelay)
{
    auto* animation = AddEffect<CurveAnimation>("Curve");
    animation->set_Delay(0.5f);
    m_Log->Listen(animation);
    animation->Play();
    // Three frames end at 0.375, short of the delay of 0.5. The animation already counts as
    // playing while it waits; the fourth frame reaches the delay exactly.
    RunSeconds(0.375);
    EXPECT_EQ(m_Log->_starts, 0);
    EXPECT_TRUE(animation->get_IsPlaying());
    RunSeconds(0.125);
    EXPECT_EQ(m_Log->_starts, 1);

    RunSeconds(0.25);
    // Called 0.25 seconds into the running curve. The delay is counted anew, so the start count
    // stays at 1 for three more frames.
    animation->Play();
    RunSeconds(0.375);
    EXPECT_EQ(m_Log->_starts, 1);
    RunSeconds(0.125);
    EXPECT_EQ(m_Log->_starts, 2);
    // Time here runs to 2.25 seconds after the first Play. The first run would have ended at 1.5,
    // so a run left going would have been counted as well.
    RunSeconds(1.0);
    // The first run was stopped, so only the second one completes.
    EXPECT_EQ(m_Log->_completes, 1);
    EXPECT_FALSE(animation->get_IsPlaying());
}

TEST_F(EffectComponentTest, ACurveOnTheScaledClockIgnoresTheUnscaledOne)
{
    auto* animation = AddEffect<CurveAnimation>("Curve");
    EXPECT_TRUE(animation->get_UnscaledTime());
    // No frame runs between the two reads, so both sides see the same moment.
    EXPECT_FLOAT_EQ(animation->get_CurrentTime(), RovedEngine::Time::get_unscaledTime());
    animation->set_UnscaledTime(false);
    EXPECT_FLOAT_EQ(animation->get_CurrentTime(), RovedEngine::Time::get_time());
    EXPECT_FLOAT_EQ(animation->get_DeltaTime(), RovedEngine::Time::get_deltaTime());
}

// ---- FadeInOut ----

TEST_F(EffectComponentTest, AFadeInStartsFromTransparentWhateverTheAlpha)
{
    auto* fade = AddEffect<FadeInOut>("Fade");
    m_Log->Listen(fade);
    // Reports 0.5 as the first entry of the list, so the fade's own first value is the second
    // entry.
    fade->SetAlpha(0.5f);
    fade->FadeIn(1.0f);
    // The first step runs at once with the last frame's time.
    ASSERT_EQ(EffectLog::alphas.size(), 2u);
    // The step starts from 0, not from the alpha of 0.5: 0 + 0.125 / 1.0 is 0.125.
    EXPECT_FLOAT_EQ(EffectLog::alphas[1], float(kFrame));
    RunSeconds(2.0);
    EXPECT_FLOAT_EQ(fade->get_Alpha(), 1);
}

TEST_F(EffectComponentTest, AFadeOutReachesZeroAfterItsTimeAndRemovesTheObjectAFrameLater)
{
    auto* fade = AddEffect<FadeInOut>("Fade");
    // Kept here because the component goes away together with its object.
    RovedEngine::GameObject* object = fade->get_gameObject();
    fade->FadeOut(true, 1.0f);
    // Seven frames are enough: the first step was taken inside FadeOut, and eight steps of 0.125
    // make the whole second.
    RunSeconds(1.0 - kFrame);
    EXPECT_FLOAT_EQ(fade->get_Alpha(), 0);
    EXPECT_TRUE(RovedEngine::Object::op_Implicit(object));
    RunFrame(kFrame);
    // A removed object converts to false although the pointer itself is not null.
    EXPECT_FALSE(RovedEngine::Object::op_Implicit(object));
}

TEST_F(EffectComponentTest, ALaterFadeReplacesTheRunningOneAndAnEmptyFadeSetsNothing)
{
    auto* fade = AddEffect<FadeInOut>("Fade");
    RovedEngine::GameObject* object = fade->get_gameObject();
    m_Log->Listen(fade);
    fade->FadeOut(true, 1.0f);
    RunSeconds(0.25);
    fade->FadeIn(0.5f);
    // Long enough to pass the moment when the first fade would have finished and removed the
    // object.
    RunSeconds(2.0);
    // The fade-out never ended: the object stays, fully opaque.
    EXPECT_TRUE(RovedEngine::Object::op_Implicit(object));
    EXPECT_FLOAT_EQ(fade->get_Alpha(), 1);

    EffectLog::alphas.clear();
    // A fade of zero length does not jump to its end: no alpha is reported, and the value stays at
    // 1.
    fade->FadeOut(0.0f);
    RunSeconds(0.25);
    EXPECT_TRUE(EffectLog::alphas.empty());
    EXPECT_FLOAT_EQ(fade->get_Alpha(), 1);
}

// ---- LinkTransform ----

TEST_F(EffectComponentTest, ALinkedObjectFollowsItsTargetExceptWhileInactiveAndTakesAUIElementAFrameLater)
{
    auto* target = ri2var::New<RovedEngine::GameObject>(Str("Target"))->get_transform();
    target->set_position(Vector3{1, 0, 0});
    auto* link = AddEffect<LinkTransform>("Follower");
    RovedEngine::Transform* own = link->get_transform();
    own->set_position(Vector3{0, 2, 0});
    link->set_Target(target);
    // The first frame notes where the target stands; moves count from there.
    RunFrame(kFrame);
    ASSERT_TRUE(link->get_IsInitialized());

    target->set_position(Vector3{2, 1, 0});
    target->set_localScale(Vector3{2, 2, 2});
    target->set_eulerAngles(Vector3{0, 0, 90});
    RunFrame(kFrame);
    // The move is added to the follower's own place, not copied: the target went by (1, 1, 0), and
    // (0, 2, 0) plus that is (1, 3, 0).
    ExpectVector(own->get_position(), Vector3{1, 3, 0});
    ExpectVector(own->get_localScale(), Vector3{2, 2, 2});
    ExpectVector(own->get_eulerAngles(), Vector3{0, 0, 90});

    target->get_gameObject()->SetActive(false);
    // Moved while inactive, so the follower stays where it is for now.
    target->set_position(Vector3{5, 5, 0});
    RunFrame(kFrame);
    ExpectVector(own->get_position(), Vector3{1, 3, 0});
    target->get_gameObject()->SetActive(true);
    RunFrame(kFrame);
    // The missed move is caught up on activation. The target is now (4, 5, 0) away from its first
    // place, and (0, 2, 0) plus that is (4, 7, 0).
    ExpectVector(own->get_position(), Vector3{4, 7, 0});

    // A UI element is laid out during the frame: its place is taken a frame later.
    auto* element = ri2var::New<RovedEngine::GameObject>(Str("Element"));
    element->AddComponent<RovedEngine::RectTransform>();
    auto* uiLink = AddEffect<LinkTransform>("UI follower");
    uiLink->set_Target(element->get_transform());
    RunFrame(kFrame);
    EXPECT_FALSE(uiLink->get_IsInitialized());
    RunFrame(kFrame);
    EXPECT_TRUE(uiLink->get_IsInitialized());
}
} // namespace EffectComponentTests
