// Tweens on real scene objects over script frames: argument tables and launch,
// the component's clock, callbacks, repeats and conflicts, preparation, the apply
// steps, punches and shakes, entry points and control calls.

#include "Game/Tween/TweenArgs.h"
#include "Managed/Engine/IMGUI/GUIElement.h"
#include "Managed/Engine/Math/Mathf.h"
#include "Managed/Engine/Physics/Collider.h"
#include "Managed/Engine/Textures/Texture2D.h"
#include "Managed/Engine/Utilities/Random.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/IMGUI/GUIElement.h"
#include "Runtime/ShaderAssets/Material.h"
#include "Runtime/Sprites/SpriteRenderer.h"
#include "Runtime/Textures/Texture2D.h"
#include "Tests/Game/Tween/TweenTestSupport.h"
#include "Tests/Support/ManagedTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace TweenTests;
using namespace Zurad::TweenKeys;
using RovedEngine::Color;
using ManagedObject = RovedEngine::GameObject;
using Zurad::Key;
using Zurad::TweenArgs::Get;
using Zurad::TweenArgs::Has;
using Zurad::TweenArgs::Read;

namespace
{
// Reads the colour from the material object itself, so a test sees what the tween wrote and not
// what its slots hold. The index must name a slot that has a material.
ColorRGBAf MaterialColor(::Renderer& renderer, int32_t index)
{
    auto* material = PPtr<::Material>::Dereference(renderer.GetMaterial(index));
    return material->GetColor(FastPropertyName::GetID("_Color"));
}
} // namespace

namespace
{
// Null becomes an empty string, so a tween without a label can be compared like one that has it.
std::string Text(System::String* text)
{
    return text != nullptr ? ri2var::StringToUTF8(text) : std::string();
}

// With several tweens on one object this finds a single one of them; tests that need them all go
// through GetComponents.
Tweener* TweenOn(ManagedObject* target)
{
    return target->GetComponent<Tweener>().Get();
}

// ---- Tables and launch ----

using TweenTableTest = TweenTest;

// No pairs at all is a valid, empty table. An odd count leaves a key without a value, so the whole
// call yields null and logs the number of elements it got.
TEST_F(TweenTableTest, HashPairsKeysWithValues)
{
    ArgTable* empty = Tweener::Hash(ri2var::NewArray<System::Object*>(0));
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->get_Count(), 0);

    ArgTable* odd = Tweener::Hash(kSeconds, 1.0f, kStartDelay);
    EXPECT_EQ(odd, nullptr);
    EXPECT_EQ(m_Log.CountContaining("3 elements"), 1u);
}

// Hash keeps "time" and "TIME" apart, and they collide when the launch lower-cases the keys. The
// exception reaches the caller, and both the registry and the object must be left without a tween.
TEST_F(TweenTableTest, KeysThatMeetInLowerCaseFailAndLaunchNothing)
{
    ManagedObject* target = Make("Target");
    ArgTable* table = Tweener::Hash("time", 1.0f, "TIME", 2.0f, kLocation, Vector3{1, 0, 0});
    std::string failure = ManagedExceptionOf([&] { Tweener::TravelToward(target, table); });
    EXPECT_NE(failure.find("ArgumentException"), std::string::npos) << failure;
    EXPECT_EQ(Tweener::Tally(), 0);
    EXPECT_EQ(Tweener::Tally(target), 0);
}

// Unlike colliding keys, a bad value is caught and logged, so the caller carries on. The frame
// gives a half-started tween the chance to move the object, which must still stand at the origin.
TEST_F(TweenTableTest, AValueOfTheWrongTypeStartsNothing)
{
    ManagedObject* target = Make("Target");
    Tweener::TravelToward(target, Tweener::Hash(kSeconds, "long", kLocation, Vector3{1, 0, 0}));
    EXPECT_EQ(m_Log.CountContaining("InvalidCastException"), 1u);
    EXPECT_EQ(Tweener::Tally(), 0);
    RunFrame(0.1);
    EXPECT_EQ(Tweener::Tally(target), 0);
    EXPECT_TRUE(Near(Position(target), Vector3{0, 0, 0}));
}

// An int and a double both turn into floats, the type later reads ask for. The conversion also
// writes into the caller's own table, while the lower-case keys exist just in the returned one.
TEST_F(TweenTableTest, NormalisingConvertsTheCallersNumbersAndLowerCasesKeys)
{
    ArgTable* caller = Tweener::Hash("Time", 2, "Delay", 0.5);
    ArgTable* normal = Tweener::NormalizeArguments(caller);
    EXPECT_EQ(Read<float>(normal, Key<kSeconds>()), 2.0f);
    EXPECT_EQ(Read<float>(normal, Key<kStartDelay>()), 0.5f);
    // The caller's table keeps its spelling and now holds floats.
    EXPECT_EQ(Read<float>(caller, S("Time")), 2.0f);
    EXPECT_FALSE(Has(caller, Key<kSeconds>()));
}

// Both launches happen before a frame has run, so the second table is already registered when the
// first tween is examined. Each component must still hold its own table; picking the newest one
// would give both the label "second".
TEST_F(TweenTableTest, EachTweenLaunchedInOneFrameReadsItsOwnTable)
{
    ManagedObject* target = Make("Target");
    Tweener::TravelToward(target, Tweener::Hash(kLocation, Vector3{1, 0, 0}, kLabel, "first"));
    Tweener::SpinToward(target, Tweener::Hash(kAngles, Vector3{0, 90, 0}, kLabel, "second"));
    auto* tweens = target->GetComponents<Tweener>();
    ASSERT_EQ(tweens->Length(), 2u);
    EXPECT_EQ(Text(tweens->Data()[0]->label), "first");
    EXPECT_EQ(Text(tweens->Data()[1]->label), "second");
    EXPECT_NE(tweens->Data()[0]->args, tweens->Data()[1]->args);
}

// The registry entry must go together with the component, or later counts would include finished
// tweens. The run uses RunUntilDone's default frames of 0.02 s.
TEST_F(TweenTableTest, AnEndedTweensTableLeavesTheRegistry)
{
    ManagedObject* target = Make("Target");
    Tweener::TravelToward(target, Tweener::Hash(kLocation, Vector3{1, 0, 0}, kSeconds, 0.1f));
    EXPECT_EQ(Tweener::Tally(), 1);
    RunUntilDone(target);
    EXPECT_EQ(Tweener::Tally(), 0);
    EXPECT_TRUE(Near(Position(target), Vector3{1, 0, 0}));
}

// Enumeration values given as text match in any case, so "circleOUT" is CircleOut. Text that can't
// be used is logged and replaced, and the tween still runs.
TEST_F(TweenTableTest, EnumerationTextsParseAndBadOnesFallBack)
{
    ManagedObject* target = Make("Target");
    Tweener::TravelToward(target, Tweener::Hash(kLocation, Vector3{1, 0, 0}, kEasing, "circleOUT", kRepeatMode,
                                                "backandforth", kCoordSpace, "World"));
    Tweener* tween = TweenOn(target);
    EXPECT_EQ(tween->easeId, int32_t(Zurad::TweenEase::CircleOut));
    EXPECT_EQ(tween->repeatMode, Zurad::TweenRepeat::BackAndForth);
    EXPECT_EQ(tween->coordSpace, RovedEngine::Space::World);

    // A number outside the catalogue parses as text but names no curve: the
    // default curve keeps the steps working.
    ManagedObject* other = Make("Other");
    Tweener::TravelToward(other, Tweener::Hash(kLocation, Vector3{1, 0, 0}, kEasing, "99", kColorSlot, "_Nothing"));
    tween = TweenOn(other);
    // Both bad values on this object fall back, the ease to 16 and the colour slot to _Color,
    // which accounts for the two log lines below.
    EXPECT_EQ(tween->easeId, 16);
    EXPECT_NE(tween->easeProc, nullptr);
    EXPECT_EQ(tween->colorSlot, Zurad::TweenColorSlot::_Color);
    EXPECT_EQ(m_Log.CountContaining("is not supported"), 2u);
    RunUntilDone(other);
    EXPECT_TRUE(Near(Position(other), Vector3{1, 0, 0}));
}

// ---- The component's clock and callbacks ----

using TweenRuntimeTest = TweenTest;

// One second in frames of 0.25 s reports 0, 2.5, 5 and 7.5, one value per frame. The end arrives
// as a report of its own, so the last message is exactly 10.
TEST_F(TweenRuntimeTest, ALinearValueTweenReportsStartProgressAndExactEnd)
{
    ManagedObject* target = Make("Target");
    target->AddComponent<TweenProbe>();
    Tweener::SweepValue(target, Tweener::Hash(kOutset, 0.0f, kToward, 10.0f, kSeconds, 1.0f, kOnStep, "Stepped",
                                              kEasing, Zurad::TweenEase::Linear));
    for (int i = 0; i < 5; ++i)
        RunFrame(0.25);
    // A reference to the live list, so the check after RunUntilDone sees the later messages too.
    std::vector<std::string>& heard = TweenProbe::Heard();
    ASSERT_GE(heard.size(), 5u);
    EXPECT_EQ(heard[0], "Stepped 0");
    EXPECT_EQ(heard[1], "Stepped 2.5");
    EXPECT_EQ(heard[2], "Stepped 5");
    RunUntilDone(target, 0.25);
    EXPECT_EQ(heard.back(), "Stepped 10");
}

// Each frame applies the progress reached so far and then moves the clock on. Four frames
// therefore show progress 0, 0.25, 0.5 and 0.75, and the fifth writes the end. Pow2In squares
// them: 4 · 0.25² = 0.25, 4 · 0.5² = 1 and 4 · 0.75² = 2.25.
TEST_F(TweenRuntimeTest, FirstFrameWritesTheStartAndTheFrameAfterTheEndFinishes)
{
    ManagedObject* target = Make("Target");
    target->AddComponent<TweenProbe>();
    Tweener::TravelToward(target, Tweener::Hash(kLocation, Vector3{4, 0, 0}, kSeconds, 1.0f, kOnEnd, "Ended",
                                                kOnBegin, "Began", kEasing, "Pow2In"));
    RunFrame(0.25);
    EXPECT_TRUE(Near(Position(target), Vector3{0, 0, 0}));
    RunFrame(0.25);
    EXPECT_TRUE(Near(Position(target), Vector3{0.25f, 0, 0})); // progress 0.25, squared
    RunFrame(0.25);
    EXPECT_TRUE(Near(Position(target), Vector3{1, 0, 0}));
    RunFrame(0.25); // progress reaches 1
    EXPECT_TRUE(Near(Position(target), Vector3{2.25f, 0, 0}));
    EXPECT_EQ(TweenProbe::Heard(), (std::vector<std::string>{"Began"}));
    RunFrame(0.25); // the exact end, then the end callback
    // Tolerance 0: the finish writes the target value itself, not a blend that comes close to it.
    EXPECT_TRUE(Near(Position(target), Vector3{4, 0, 0}, 0.0f));
    EXPECT_EQ(TweenProbe::Heard(), (std::vector<std::string>{"Began", "Ended"}));
}

// At 0.5 s in frames of 0.25 s a pass takes three frames: progress 0, progress 0.5, then the
// finish. The jump back to the start happens within that third frame, so the object is never seen
// resting at the end.
TEST_F(TweenRuntimeTest, RestartShowsTheStartAtOnceAndBeginsAgainWithoutPreparing)
{
    ManagedObject* target = Make("Target");
    target->AddComponent<TweenProbe>();
    Tweener::TravelToward(target, Tweener::Hash(kLocation, Vector3{2, 0, 0}, kSeconds, 0.5f, kRepeatMode, "Restart",
                                                kOnBegin, "Began", kEasing, "Linear"));
    Tweener* tween = TweenOn(target);
    for (int i = 0; i < 3; ++i)
        RunFrame(0.25);
    // The finish wrote the end, then the restart wrote the start.
    EXPECT_TRUE(Near(Position(target), Vector3{0, 0, 0}));
    auto* slots = tween->vec3Slots;
    RunFrame(0.25);
    EXPECT_EQ(TweenProbe::Heard(), (std::vector<std::string>{"Began", "Began"}));
    // The same array object as before the restart shows that the start and end weren't read again.
    // A fresh preparation would take them from wherever the object stood.
    EXPECT_EQ(tween->vec3Slots, slots);
    EXPECT_TRUE(tween->isRepeat);
}

// A pass out and a pass back take three frames each. Going back, progress falls from 1 to 0, and
// that pass finishes on the exact start in the same way as the first finishes on the exact end.
TEST_F(TweenRuntimeTest, BackAndForthEndsItsReturnPassAtTheStart)
{
    ManagedObject* target = Make("Target");
    Tweener::TravelToward(target, Tweener::Hash(kLocation, Vector3{2, 0, 0}, kSeconds, 0.5f, kRepeatMode,
                                                Zurad::TweenRepeat::BackAndForth, kEasing, "Linear"));
    Tweener* tween = TweenOn(target);
    for (int i = 0; i < 3; ++i)
        RunFrame(0.25);
    EXPECT_TRUE(Near(Position(target), Vector3{2, 0, 0}));
    EXPECT_TRUE(tween->backwards);
    for (int i = 0; i < 3; ++i)
        RunFrame(0.25);
    EXPECT_EQ(tween->progress, 0.0f);
    EXPECT_TRUE(Near(Position(target), Vector3{0, 0, 0}));
}

// A new tween with the same arguments as a running one of its kind withdraws, so calling launch
// repeatedly doesn't restart the motion. When an argument differs, the running tween is the one
// that goes.
TEST_F(TweenRuntimeTest, RelaunchingTheSameTweenKeepsTheRunningOne)
{
    ManagedObject* target = Make("Target");
    auto launch = [&](float x) { Tweener::TravelToward(target, Tweener::Hash(kLocation, Vector3{x, 0, 0}, kSeconds, 2.0f)); };
    launch(5);
    RunFrame(0.1);
    Tweener* first = TweenOn(target);
    launch(5);
    RunFrame(0.1);
    EXPECT_EQ(Tweener::Tally(), 1);
    EXPECT_EQ(Tweener::Tally(S(kKindTravel)), 1);
    // The conversion to bool asks whether the engine object still exists. The pointer itself stays
    // non-null after the component is destroyed, so comparing it with nullptr would prove nothing.
    EXPECT_TRUE(RovedEngine::Object::op_Implicit(first));

    // A different end: the running tween gives way.
    launch(7);
    RunFrame(0.1);
    EXPECT_FALSE(RovedEngine::Object::op_Implicit(first));
    RunUntilDone(target, 0.25);
    EXPECT_TRUE(Near(Position(target), Vector3{7, 0, 0}));
}

// The search for conflicting tweens goes through the object's components and ends at the first
// value tween. As that one was added first, the search never gets to the running travel, and both
// travels stay alive.
TEST_F(TweenRuntimeTest, AValueTweenStopsTheConflictWalk)
{
    ManagedObject* target = Make("Target");
    target->AddComponent<TweenProbe>();
    Tweener::SweepValue(target, Tweener::Hash(kOutset, 0.0f, kToward, 1.0f, kOnStep, "Stepped", kSeconds, 5.0f));
    Tweener::TravelToward(target, Tweener::Hash(kLocation, Vector3{5, 0, 0}, kSeconds, 2.0f));
    RunFrame(0.1);
    // Index 1 is the first travel, because components come back in the order they were added and
    // the value tween holds index 0.
    Tweener* running = target->GetComponents<Tweener>()->Data()[1];
    Tweener::TravelToward(target, Tweener::Hash(kLocation, Vector3{9, 0, 0}, kSeconds, 2.0f));
    RunFrame(0.1);
    // Both travels run: the walk met the value tween first.
    EXPECT_TRUE(RovedEngine::Object::op_Implicit(running));
    EXPECT_EQ(Tweener::Tally(S(kKindTravel)), 2);
}

// The tween destroys itself; its registry entry stays until a registry-wide stop.
TEST_F(TweenRuntimeTest, ACallbackThatIsNotTextDestroysTheTweenAndLeavesItsEntry)
{
    // A number stands where the begin callback's method name belongs. The first frame reaches the
    // callback and logs the problem, and a frame later the component is gone.
    ManagedObject* target = Make("Target");
    Tweener::TravelToward(target, Tweener::Hash(kLocation, Vector3{1, 0, 0}, kOnBegin, 3.0f));
    RunFrame(0.1);
    EXPECT_EQ(m_Log.CountContaining("a callback must name a method"), 1u);
    RunFrame(0.1);
    EXPECT_EQ(Tweener::Tally(target), 0) << "the component is gone";
    // The two counts differ on purpose: counting on an object looks at its components, while the
    // total looks at the registry, where the entry remains until Stop.
    EXPECT_EQ(Tweener::Tally(), 1);
    Tweener::Stop();
    EXPECT_EQ(Tweener::Tally(), 0);
}

// The object dies at once, with no chance for its tween to finish and take its entry out. The
// total must leave that entry out and still count the other object's tween.
TEST_F(TweenRuntimeTest, RegistryEntriesOfDestroyedObjectsArePurged)
{
    ManagedObject* doomed = Make("Doomed");
    ManagedObject* kept = Make("Kept");
    Tweener::TravelToward(doomed, Tweener::Hash(kLocation, Vector3{1, 0, 0}, kSeconds, 5.0f));
    Tweener::TravelToward(kept, Tweener::Hash(kLocation, Vector3{1, 0, 0}, kSeconds, 5.0f));
    DestroyNow(*static_cast<::GameObject*>(doomed->GetNativePtr()));
    EXPECT_EQ(Tweener::Tally(), 1);
    Tweener::Stop();
    EXPECT_EQ(Tweener::Tally(), 0);
}

// ---- Preparation ----

using TweenPrepareTest = TweenTest;

// Duration is distance over speed and replaces the given seconds: 10 / 5 = 2, not 9. For vectors
// the distance is the length, so from (0, 0) to (3, 4) at speed 1 takes 5 s.
TEST_F(TweenPrepareTest, ASpeedSetsTheDuration)
{
    ManagedObject* target = Make("Target");
    Tweener::SweepValue(target, Tweener::Hash(kOutset, 0.0f, kToward, 10.0f, kUnitsPerSec, 5.0f, kSeconds, 9.0f,
                                              kOnStep, "Stepped"));
    ManagedObject* other = Make("Other");
    Tweener::SweepValue(other, Tweener::Hash(kOutset, RovedEngine::Vector2{0, 0}, kToward, RovedEngine::Vector2{3, 4},
                                             kUnitsPerSec, 1.0f, kOnStep, "Stepped"));
    ManagedObject* still = Make("Still");
    Tweener::SweepValue(still, Tweener::Hash(kOutset, 0.0f, kToward, 10.0f, kUnitsPerSec, 0.0f, kSeconds, 3.0f,
                                             kOnStep, "Stepped"));
    RunFrame(0.1);
    EXPECT_FLOAT_EQ(TweenOn(target)->duration, 2.0f);
    EXPECT_FLOAT_EQ(TweenOn(other)->duration, 5.0f);
    // A zero speed would never end: it is ignored.
    EXPECT_FLOAT_EQ(TweenOn(still)->duration, 3.0f);
    EXPECT_EQ(m_Log.CountContaining("is not positive"), 1u);
}

// Turning from 10 to 350 the direct way would sweep 340 degrees. Preparation rewrites the end as
// -10, a turn of 20 degrees, and slot 1 holds that end.
TEST_F(TweenPrepareTest, ASpinTowardTurnsTheShortWay)
{
    ManagedObject* target = Make("Target");
    target->get_transform()->set_eulerAngles(Vector3{0, 10, 0});
    Tweener::SpinToward(target, Vector3{0, 350, 0}, 1.0f);
    RunFrame(0.1);
    EXPECT_NEAR(TweenOn(target)->vec3Slots->Data()[1].y, -10.0f, 1e-3f);
}

// The object's position is put in front of the path unless the path already starts there. Then one
// control point is added at each end, which makes 3 + 2 = 5 slots from a and 3 + 1 + 2 = 6 from p.
TEST_F(TweenPrepareTest, APathEntersFromWhereTheObjectStands)
{
    Vector3 a{0, 0, 0}, b{4, 0, 0}, c{4, 4, 0}, p{-4, 0, 0};
    Vector3 path[] = {a, b, c};
    auto slotsOf = [&](Vector3 start) {
        ManagedObject* target = Make("Traveller");
        target->get_transform()->set_position(start);
        Tweener::TravelToward(target, Tweener::Hash(kWaypoints, ri2var::NewArrayCopy(path, 3)));
        RunFrame(0.1);
        auto* slots = TweenOn(target)->vec3Slots;
        // Copied out of the managed array, so the result doesn't depend on the tween that owns it.
        return std::vector<Vector3>(slots->Data(), slots->Data() + slots->Length());
    };
    std::vector<Vector3> onPath = slotsOf(a);
    ASSERT_EQ(onPath.size(), 5u);
    // Here 2a - b is (-4, 0, 0), the same place as p. The slot count is what tells this extra
    // point from a real stop at p.
    EXPECT_TRUE(Near(onPath[0], 2.0f * a - b));
    EXPECT_TRUE(Near(onPath[4], 2.0f * c - b));
    std::vector<Vector3> elsewhere = slotsOf(p);
    ASSERT_EQ(elsewhere.size(), 6u);
    // With the object's position in front, the mirrored point is taken from p and a: 2p - a = (-8,
    // 0, 0).
    EXPECT_TRUE(Near(elsewhere[0], 2.0f * p - a));
    EXPECT_TRUE(Near(elsewhere[1], p));
    EXPECT_TRUE(Near(elsewhere[2], a));
    EXPECT_TRUE(Near(elsewhere[5], 2.0f * c - b));
}

// An empty path is not refused up front: its preparation fails with an index
// error at its first read, which the start coroutine reports.
TEST_F(TweenPrepareTest, AnEmptyPathFailsWithAnIndexError)
{
    ManagedObject* target = Make("Traveller");
    Tweener::TravelToward(target, Tweener::Hash(kWaypoints, ri2var::NewArray<Vector3>(0)));
    RunFrame(0.1);
    EXPECT_EQ(m_Log.CountContaining("IndexOutOfRangeException"), 1u);
    EXPECT_EQ(m_Log.CountContaining("at least two points"), 0u);
    // The component survives its failed preparation, which is why its slots can still be examined.
    ASSERT_NE(TweenOn(target), nullptr);
    EXPECT_EQ(TweenOn(target)->vec3Slots, nullptr) << "it failed at the first read, before building the path";
}

// ---- Apply ----

using TweenApplyTest = TweenTest;

// Turned 90 degrees about y, the object's own forward axis points along world x. Ten units forward
// thus end at (10, 0, 0) in its own space and at (0, 0, 10) in world space.
TEST_F(TweenApplyTest, RelativeTravelFollowsItsSpace)
{
    for (auto [space, expected] : {std::pair{"Self", Vector3{10, 0, 0}}, std::pair{"World", Vector3{0, 0, 10}}})
    {
        ManagedObject* target = Make(space);
        target->get_transform()->set_eulerAngles(Vector3{0, 90, 0});
        Tweener::TravelRelative(target, Tweener::Hash(kDelta, Vector3{0, 0, 10}, kCoordSpace, space, kSeconds, 0.5f));
        RunUntilDone(target, 0.1);
        EXPECT_TRUE(Near(Position(target), expected, 1e-3f)) << space;
    }
}

// The finish writes the target colour itself, so green and alpha compare exactly without a
// tolerance.
TEST_F(TweenApplyTest, ATintWritesTheGuiTextureAndReachesTheEnd)
{
    ManagedObject* target = Make("Target");
    auto* texture = target->AddComponent<RovedEngine::GUITexture>();
    texture->set_color(Color{1, 1, 1, 1});
    Tweener::TintToward(target, Tweener::Hash(kTint, Color{1, 0, 0, 0.5f}, kSeconds, 0.5f));
    RunUntilDone(target, 0.1);
    Color now = texture->get_color();
    EXPECT_EQ(now.g, 0.0f);
    EXPECT_EQ(now.a, 0.5f);
}

// Keeps the materials it creates, because the renderer refers to them by instance ID and the test
// has to delete them itself.
class TweenTintTest : public TweenTest
{
protected:
    // A sprite renderer on the object with one material of each colour.
    ::SpriteRenderer& AddRendererWithColors(ManagedObject* target, std::initializer_list<ColorRGBAf> colors)
    {
        auto& gameObject = *static_cast<::GameObject*>(target->GetNativePtr());
        ::SpriteRenderer& renderer = AddComponent<::SpriteRenderer>(gameObject);
        // The slots have to exist before SetMaterial fills them by index.
        renderer.SetMaterialCount(int32_t(colors.size()));
        int32_t index = 0;
        for (const ColorRGBAf& color : colors)
        {
            auto* material = static_cast<::Material*>(
                Object::CreateByClassID(ClassID::Material, 0, kMemBaseObject, kCreateObjectDefault));
            // A newly created material has to be given its default state before a colour is set on
            // it.
            material->ResetToDefaults();
            material->SetColor(FastPropertyName::GetID("_Color"), color);
            m_Materials.push_back(material);
            renderer.SetMaterial(index++, material->GetInstanceID());
        }
        return renderer;
    }
    void TearDown() override
    {
        // The base teardown runs first, so the materials outlive the scene objects that refer to
        // them.
        TweenTest::TearDown();
        for (::Material* material : m_Materials)
            DeleteObject(material);
    }
    std::vector<::Material*> m_Materials;
};

// The tween takes a start colour from each material instead of sharing the first one's. With a
// single shared start, black and blue would jump to white before fading to red.
TEST_F(TweenTintTest, ATintOverARenderersMaterialsTintsEachFromItsOwnColour)
{
    ManagedObject* target = Make("Target");
    ::SpriteRenderer& renderer = AddRendererWithColors(target, {{1, 1, 1, 1}, {0, 0, 0, 1}, {0, 0, 1, 0.5f}});
    Tweener::TintToward(target, Tweener::Hash(kTint, Color{1, 0, 0, 1}, kSeconds, 1.0f, kEasing, "Linear"));
    RunFrame(0.1);
    Tweener* tween = TweenOn(target);
    ASSERT_EQ(tween->colorSlots->Length(), 9u); // a row of start, end and current per material
    // Row i begins at slot 3 · i: slot 3 is the black material's start, without green, and slot 6
    // is the blue one's start.
    EXPECT_EQ(tween->colorSlots->Data()[3].g, 0.0f);
    EXPECT_EQ(tween->colorSlots->Data()[6].b, 1.0f);
    // The first frame just wrote the starts, so a second one is needed before anything has moved.
    RunFrame(0.1);
    // On the way each material moves from its own start: white's green falls as
    // black's red rises, blue's blue as white's green.
    const float fallen = MaterialColor(renderer, 0).g;
    EXPECT_GT(fallen, 0.0f);
    EXPECT_LT(fallen, 1.0f);
    EXPECT_NEAR(MaterialColor(renderer, 1).r, 1.0f - fallen, 1e-5f);
    EXPECT_NEAR(MaterialColor(renderer, 2).b, fallen, 1e-5f);
    // Alpha climbs from 0.5 to 1 at the same pace. At progress 0.1, white's green is 0.9 and this
    // alpha is 0.5 + 0.5 · 0.1 = 0.55.
    EXPECT_NEAR(MaterialColor(renderer, 2).a, 0.5f + 0.5f * (1.0f - fallen), 1e-5f);
    RunUntilDone(target, 0.1);
    for (int32_t i = 0; i < 3; ++i)
    {
        const ColorRGBAf end = MaterialColor(renderer, i);
        EXPECT_EQ(end.r, 1.0f) << i;
        EXPECT_EQ(end.g, 0.0f) << i;
        EXPECT_EQ(end.b, 0.0f) << i;
        EXPECT_EQ(end.a, 1.0f) << i;
    }
}

// With both components on the object the GUI texture takes the tint and the renderer's material
// keeps its green.
TEST_F(TweenTintTest, ATintOnAGuiTextureBesideARendererChangesOnlyTheGuiTexture)
{
    ManagedObject* target = Make("Target");
    auto* texture = target->AddComponent<RovedEngine::GUITexture>();
    texture->set_color(Color{1, 1, 1, 1});
    ::SpriteRenderer& renderer = AddRendererWithColors(target, {{0, 1, 0, 1}});
    Tweener::TintToward(target, Tweener::Hash(kTint, Color{1, 0, 0, 1}, kSeconds, 0.5f));
    RunUntilDone(target, 0.1);
    EXPECT_EQ(texture->get_color().g, 0.0f);
    EXPECT_EQ(MaterialColor(renderer, 0).g, 1.0f);
    EXPECT_EQ(MaterialColor(renderer, 0).r, 0.0f);
}

// With a body on the object, the tween hands the new position to it instead of leaving it on the
// transform. One step of 0.02 s in a tween of 0.1 s is progress 0.2, so the move goes to 2 · 0.2 =
// 0.4.
TEST_F(TweenApplyTest, ARigidBodyTakesTheMoveAndTheTransformKeepsItsPose)
{
    ManagedObject* target = Make("Body");
    AddBody(target);
    Tweener::TravelToward(target, Tweener::Hash(kLocation, Vector3{2, 0, 0}, kSeconds, 0.1f, kEasing, "Linear"));
    Tweener* tween = TweenOn(target);
    // Set as soon as the launch returns, before a frame has run, so AddBody has to come before
    // TravelToward.
    EXPECT_TRUE(tween->usePhysics);
    RunFrame(0.02); // one fixed step: the start is written
    RunFrame(0.02);
    // The stand-in body applies the move itself; the hand-off saw the pose before.
    EXPECT_TRUE(Near(tween->beforeStep, Vector3{0, 0, 0}));
    EXPECT_TRUE(Near(tween->afterStep, Vector3{0.4f, 0, 0}, 1e-3f));
    EXPECT_TRUE(Near(Position(target), Vector3{0.4f, 0, 0}, 1e-3f));
}

// The tween chose the physics route while the body was there. With the body gone it must leave the
// position on the transform, or the object would never reach its target.
TEST_F(TweenApplyTest, ABodyRemovedAfterWakeUpLeavesTheMoveOnTheTransform)
{
    ManagedObject* target = Make("Body");
    Roved::Component& body = AddBody(target);
    Tweener::TravelToward(target, Tweener::Hash(kLocation, Vector3{2, 0, 0}, kSeconds, 0.1f));
    DestroyNow(body);
    RunUntilDone(target, 0.02);
    EXPECT_TRUE(Near(Position(target), Vector3{2, 0, 0}));
}

// ---- Punch and shake ----

using TweenShakeTest = TweenTest;

// A punch replaces the ease it was given with its own curve, hence the check that "Linear" is gone
// from the table. The amplitude of 2 gives 1 + 1.189207 at progress 0.075.
TEST_F(TweenShakeTest, APunchSwingsAndComesBackExactly)
{
    ManagedObject* target = Make("Target");
    target->get_transform()->set_position(Vector3{1, 1, 1});
    Tweener::JoltLocation(target, Tweener::Hash(kDelta, Vector3{0, 2, 0}, kSeconds, 1.0f, kEasing, "Linear"));
    EXPECT_EQ(Read<Zurad::TweenEase>(TweenOn(target)->args, Key<kEasing>()), Zurad::TweenEase(Zurad::kJoltEase));
    RunFrame(0.075);
    RunFrame(0.075);
    // Two frames have run, but the first one wrote progress 0, so the object is at 0.075. The
    // third frame brings it to 0.15, where the curve crosses zero and the object passes its rest
    // position.
    EXPECT_TRUE(Near(Position(target), Vector3{1, 2.189207f, 1}, 1e-3f));
    RunFrame(0.075);
    EXPECT_TRUE(Near(Position(target), Vector3{1, 1, 1}, 1e-3f));
    RunUntilDone(target, 0.05);
    EXPECT_TRUE(Near(Position(target), Vector3{1, 1, 1}, 1e-5f));
}

// The random offset is limited to amount · (1 - progress) on each axis, so the check is on a bound
// and not on a value. The fourth frame stands at progress 0.75 and may reach 0.25 either way.
TEST_F(TweenShakeTest, AShakeNarrowsToRestAtTheEnd)
{
    ManagedObject* target = Make("Target");
    Tweener::TremorLocation(target, Tweener::Hash(kDelta, Vector3{1, 1, 1}, kSeconds, 1.0f));
    RunFrame(0.25);
    for (int i = 0; i < 3; ++i)
        RunFrame(0.25);
    // This step's range belongs to progress 0.75.
    Vector3 p = Position(target);
    for (float axis : {p.x, p.y, p.z})
        EXPECT_LE(std::fabs(axis), 0.25f);
    RunUntilDone(target, 0.25);
    // Exactly zero, since at progress 1 there is no range left for a random offset.
    EXPECT_TRUE(Near(Position(target), Vector3{0, 0, 0}, 0.0f));
}

// ---- Entry points ----

using TweenEntryTest = TweenTest;

// The jump is visible before a frame has run. The table's location, which held the start, now
// holds where the object stood, and that is where the tween goes.
TEST_F(TweenEntryTest, TravelBackJumpsToTheStartAndStoresWhereItWas)
{
    ManagedObject* target = Make("Target");
    target->get_transform()->set_position(Vector3{1, 1, 1});
    Tweener::TravelBack(target, Vector3{0, 5, 0}, 1.0f);
    EXPECT_TRUE(Near(Position(target), Vector3{0, 5, 0}));
    EXPECT_TRUE(Near(Read<Vector3>(TweenOn(target)->args, Key<kLocation>()), Vector3{1, 1, 1}));
    RunUntilDone(target, 0.25);
    EXPECT_TRUE(Near(Position(target), Vector3{1, 1, 1}));
}

// The other back forms: each puts the object at its start at once and stores
// where it was, in the space its keys ask for.
TEST_F(TweenEntryTest, BackFormsStartWhereTheirKeysSayAndStoreTheCurrentValue)
{
    ManagedObject* grown = Make("Grown");
    grown->get_transform()->set_localScale(Vector3{2, 2, 2});
    Tweener::ResizeBack(grown, Vector3{1, 3, 1}, 1.0f);
    EXPECT_TRUE(Near(grown->get_transform()->get_localScale(), Vector3{1, 3, 1}));
    EXPECT_TRUE(Near(Read<Vector3>(TweenOn(grown)->args, Key<kScaling>()), Vector3{2, 2, 2}));

    // Local mode with a Transform under the angles: that Transform's world angles.
    ManagedObject* parent = Make("Parent");
    parent->get_transform()->set_eulerAngles(Vector3{0, 90, 0});
    ManagedObject* child = Make("Child", parent);
    ManagedObject* pointer = Make("Pointer");
    pointer->get_transform()->set_eulerAngles(Vector3{0, 30, 0});
    // The pointer's world angle of 30 is taken over as the child's local angle. With the parent
    // turned by 90 the child faces 120 in the world; matching the pointer's heading instead would
    // give a local angle of -60.
    Tweener::SpinBack(child, Tweener::Hash(kAngles, pointer->get_transform(), kUseLocal, true));
    EXPECT_NEAR(child->get_transform()->get_localEulerAngles().y, 30.0f, 1e-3f) << "set as local angles";
    EXPECT_TRUE(Near(Read<Vector3>(TweenOn(child)->args, Key<kAngles>()), Vector3{0, 0, 0}));

    // Only the y angle of the look is kept; the tween turns it back.
    ManagedObject* looker = Make("Looker");
    // Looking from the origin at (10, 10, 0) takes a turn of 90 degrees and a tilt upward. Limited
    // to the y axis, just the turn is applied and x and z keep their 0.
    Tweener::AimBack(looker, Tweener::Hash(kAimAt, Vector3{10, 10, 0}, kOnlyAxis, kYPart, kSeconds, 0.5f));
    const Vector3 turned = looker->get_transform()->get_eulerAngles();
    EXPECT_NEAR(turned.y, 90.0f, 1e-3f);
    EXPECT_NEAR(turned.x, 0.0f, 1e-3f);
    EXPECT_NEAR(turned.z, 0.0f, 1e-3f);
    RunUntilDone(looker, 0.1);
    EXPECT_NEAR(looker->get_transform()->get_eulerAngles().y, 0.0f, 1e-3f);
}

// A path back: a last point where the object stands adds nothing; otherwise the
// object's position (local in local mode) ends the path.
TEST_F(TweenEntryTest, TravelBackAlongAPathEndsWhereTheObjectStood)
{
    // Reads the path from the tween's table and not from the caller's array, since an added last
    // point appears there.
    const auto pathOf = [&](ManagedObject* target) {
        auto* points = ri2var::Cast<ri2var::Array<Vector3>>(Get(TweenOn(target)->args, Key<kWaypoints>()));
        return std::vector<Vector3>(points->Data(), points->Data() + points->Length());
    };
    Vector3 path[] = {Vector3{0, 0, 0}, Vector3{4, 0, 0}, Vector3{4, 4, 0}};
    ManagedObject* onEnd = Make("OnEnd");
    onEnd->get_transform()->set_position(Vector3{4, 4, 0});
    Tweener::TravelBack(onEnd, Tweener::Hash(kWaypoints, ri2var::NewArrayCopy(path, 3)));
    EXPECT_EQ(pathOf(onEnd).size(), 3u);
    EXPECT_TRUE(Near(Position(onEnd), Vector3{0, 0, 0})) << "at the first point";

    ManagedObject* parent = Make("Parent");
    parent->get_transform()->set_position(Vector3{10, 0, 0});
    ManagedObject* child = Make("Child", parent);
    child->get_transform()->set_localPosition(Vector3{1, 0, 0});
    // In local mode the point added is the child's local (1, 0, 0). Its world position is (11, 0,
    // 0), which would send the child to the wrong place under its parent.
    Tweener::TravelBack(child, Tweener::Hash(kWaypoints, ri2var::NewArrayCopy(path, 3), kUseLocal, true));
    const std::vector<Vector3> extended = pathOf(child);
    ASSERT_EQ(extended.size(), 4u) << "(11, 0, 0) is not the last point";
    EXPECT_TRUE(Near(extended[3], Vector3{1, 0, 0})) << "its local position";
    EXPECT_TRUE(Near(child->get_transform()->get_localPosition(), Vector3{0, 0, 0}));
}

// The call starts a tween on each child and then on the object itself. New entries go to the front
// of the registry, so the parent, launched last, is at index 0 and a child's marked copy is behind
// it.
TEST_F(TweenEntryTest, ATintOnAParentRunsOnItsChildrenFirst)
{
    ManagedObject* parent = Make("Parent");
    Make("First", parent);
    Make("Second", parent);
    Tweener::TintToward(parent, Tweener::Hash(kTint, Color{1, 0, 0, 1}));
    EXPECT_EQ(Tweener::Tally(), 3);
    auto* newest = Tweener::Registry()->get_Item(0);
    EXPECT_EQ(Get(newest, Key<kSubject>()), reinterpret_cast<System::Object*>(parent));
    EXPECT_TRUE(Has(Tweener::Registry()->get_Item(1), Key<kChildCopy>()));

    ManagedObject* alone = Make("Alone");
    Make("Child", alone);
    Tweener::TintToward(alone, Tweener::Hash(kTint, Color{1, 0, 0, 1}, kWithChildren, false));
    // Just one more than before: with children switched off, the object below `alone` gets no
    // tween.
    EXPECT_EQ(Tweener::Tally(), 4);
}

// The type of the start value selects the kind of value tween, and the int 3 counts as a float
// because numbers are converted first. Without an ease in the arguments the table receives the
// soft one.
TEST_F(TweenEntryTest, SweepValueNeedsItsKeysAndATypedStart)
{
    ManagedObject* target = Make("Target");
    Tweener::SweepValue(target, Tweener::Hash(kOutset, 3, kToward, 5, kOnStep, "Stepped"));
    EXPECT_EQ(Text(TweenOn(target)->mode), kModeFloatValue);
    EXPECT_EQ(Read<Zurad::TweenEase>(TweenOn(target)->args, Key<kEasing>()), Zurad::TweenEase(Zurad::kSoftEase));

    ManagedObject* other = Make("Other");
    // Two refusals, each logged once: the first call names no step callback, so its values would
    // go nowhere, and the second starts from text, which has no value mode.
    Tweener::SweepValue(other, Tweener::Hash(kOutset, 3, kToward, 5));
    Tweener::SweepValue(other, Tweener::Hash(kOutset, "three", kToward, 5, kOnStep, "Stepped"));
    EXPECT_EQ(Tweener::Tally(other), 0);
    EXPECT_EQ(m_Log.CountContaining("a value tween"), 2u);
}

// ---- Control calls ----

using TweenControlTest = TweenTest;

// The first frame starts the wait and the next two use up 0.5 s of it, which leaves 1.5 s.
// Freezing has to store that remainder, or a thawed tween would wait for the full 2 s again.
TEST_F(TweenControlTest, APauseInTheDelayResumesWithWhatWasLeft)
{
    ManagedObject* target = Make("Target");
    target->AddComponent<TweenProbe>();
    Tweener::TravelToward(target, Tweener::Hash(kLocation, Vector3{1, 0, 0}, kStartDelay, 2.0f, kOnBegin, "Began"));
    RunFrame(0.25); // the wait begins
    RunFrame(0.25);
    RunFrame(0.25);
    Tweener::Freeze(target);
    EXPECT_NEAR(TweenOn(target)->startDelay, 1.5f, 1e-3f);
    // Two seconds pass while frozen, more than the 1.5 s that were left, so a delay that kept
    // counting would be noticed.
    for (int i = 0; i < 8; ++i)
        RunFrame(0.25);
    EXPECT_TRUE(TweenProbe::Heard().empty());
    Tweener::Thaw(target);
    // Five frames make 1.25 s, too short for the remaining 1.5 s. The two frames after them carry
    // the wait past its end.
    for (int i = 0; i < 5; ++i)
        RunFrame(0.25);
    EXPECT_TRUE(TweenProbe::Heard().empty());
    RunFrame(0.25);
    RunFrame(0.25);
    EXPECT_EQ(TweenProbe::Heard(), std::vector<std::string>{"Began"});
}

// Kinds match by prefix and in any case, over the kind and mode written together: "MOVE" finds the
// travel and "punchscale" the jolt. Labels have to match exactly, so "Walk" stops nothing and
// "walk" stops one tween.
TEST_F(TweenControlTest, StopsSelectByObjectKindAndLabel)
{
    ManagedObject* first = Make("First");
    ManagedObject* second = Make("Second");
    Tweener::TravelToward(first, Tweener::Hash(kLocation, Vector3{1, 0, 0}, kLabel, "walk"));
    Tweener::SpinToward(first, Tweener::Hash(kAngles, Vector3{0, 90, 0}));
    Tweener::JoltScaling(second, Tweener::Hash(kDelta, Vector3{1, 1, 1}));
    EXPECT_EQ(Tweener::Tally(S("MOVE")), 1);
    EXPECT_EQ(Tweener::Tally(S("punchscale")), 1);
    // A prefix longer than a tween's kind and mode matches nothing, and the walk goes on.
    Tweener::Stop(S("rotatetoandbeyond"));
    EXPECT_EQ(Tweener::Tally(), 3);
    Tweener::StopByLabel(first, S("Walk"));
    EXPECT_EQ(Tweener::Tally(), 3);
    Tweener::StopByLabel(first, S("walk"));
    EXPECT_EQ(Tweener::Tally(), 2);
    Tweener::Stop();
    EXPECT_EQ(Tweener::Tally(), 0);
}

// ---- Follow calls ----

using TweenFollowTest = TweenTest;

// Follow calls move the object directly instead of starting a tween, so the results are read right
// after the call without running a frame.
TEST_F(TweenFollowTest, FollowsStepFromRestTowardTheTarget)
{
    ManagedObject* target = Make("Target");
    target->get_transform()->set_eulerAngles(Vector3{0, 350, 0});
    RunFrame(0.02);
    Tweener::SpinFollow(target, Vector3{0, 10, 0}, 1.0f);
    float yaw = target->get_transform()->get_eulerAngles().y;
    // Through 0, not back through 180.
    EXPECT_TRUE(yaw > 350.0f || yaw < 10.0f) << yaw;

    ManagedObject* parent = Make("Parent");
    ManagedObject* child = Make("Child", parent);
    auto* parentTexture = parent->AddComponent<RovedEngine::GUITexture>();
    auto* childTexture = child->AddComponent<RovedEngine::GUITexture>();
    parentTexture->set_color(Color{1, 1, 1, 1});
    childTexture->set_color(Color{1, 1, 1, 1});
    // The children's switch is tested off and then on with the same target opacity. The child
    // texture stays opaque after the first call and loses alpha after the second.
    Tweener::FadeFollow(parent, Tweener::Hash(kOpacity, 0.0f, kSeconds, 1.0f, kWithChildren, false));
    EXPECT_LT(parentTexture->get_color().a, 1.0f);
    EXPECT_EQ(childTexture->get_color().a, 1.0f);
    Tweener::FadeFollow(parent, Tweener::Hash(kOpacity, 0.0f, kSeconds, 1.0f));
    EXPECT_LT(childTexture->get_color().a, 1.0f);
}

// Smoothing is the seconds times 0.05, and a table without seconds gives the same 0.05 as one
// second does.
TEST_F(TweenFollowTest, FollowSmoothingComesFromTheSeconds)
{
    EXPECT_FLOAT_EQ(Tweener::FollowSmoothing(Tweener::Hash(kSeconds, 1.0f)), 0.05f);
    EXPECT_FLOAT_EQ(Tweener::FollowSmoothing(Tweener::Hash(kLabel, "none")), 0.05f);
    // The look follow smooths over 0.15 of that: one step moves it as far as a
    // damped step of 0.0075 s does.
    ManagedObject* target = Make("Target");
    RunFrame(0.02);
    Tweener::AimFollow(target, Vector3{10, 0, 0}, 1.0f);
    float velocity = 0.0f;
    // The expected angle comes from the same damping function with 0.05 · 0.15 = 0.0075 and no
    // initial velocity, called in the same frame so that the frame time is equal. A target at (10,
    // 0, 0) means a heading of 90.
    float expected = RovedEngine::Mathf::SmoothDampAngle(0.0f, 90.0f, velocity, 0.0075f);
    EXPECT_NEAR(target->get_transform()->get_eulerAngles().y, expected, 1e-2f);
}
} // namespace

namespace
{
// ---- The overlay ----

using TweenOverlayTest = TweenTest;

// The phone's screen, in landscape.
class PhoneScreen : public ScreenManager
{
public:
    int32_t GetWidth() const override { return 1136; }
    int32_t GetHeight() const override { return 640; }
};

// A plain function, since the factory is set as a function pointer. The object is allocated under
// the label the caller passes in.
ScreenManager* MakePhoneScreen(MemoryLabel label)
{
    return NewWithLabel<PhoneScreen>(label);
}

TEST_F(TweenOverlayTest, TheDefaultOverlayIsABlackScreenSizedTexture)
{
    // The factory has to be in place before CreateScreenManager uses it, and the screen has to
    // exist while the overlay picks its size. Both are undone right after, before an assertion can
    // end the test early.
    SetScreenManagerFactory(&MakePhoneScreen);
    CreateScreenManager();
    ManagedObject* overlay = Tweener::CreateOverlay();
    ReleaseScreenManager();
    SetScreenManagerFactory(nullptr);
    ASSERT_NE(overlay, nullptr);
    // The position is the middle of the screen in the 0 to 1 coordinates of GUI elements, and z is
    // the overlay's depth.
    EXPECT_TRUE(Near(Position(overlay), Vector3{0.5f, 0.5f, 999999.0f}));
    auto* element = overlay->GetComponent<RovedEngine::GUITexture>().Get();
    EXPECT_EQ(element->get_color().a, 0.0f);
    // Scripts only set the image; the engine's element says which it shows.
    auto* shown = dynamic_cast<::Texture2D*>(static_cast<::GUITexture*>(element->GetNativePtr())->GetTexture());
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->GetDataWidth(), 1136);
    EXPECT_EQ(shown->GetDataHeight(), 640);
    auto& native = *shown;
    ColorRGBA8 corner[1];
    // The last pixel of the last row, at (1136 - 1, 640 - 1), shows that the fill reached the far
    // corner. The image itself is opaque black; the overlay is invisible because its element's
    // alpha is 0.
    ASSERT_TRUE(native.GetPixels(1135, 639, 1, 1, 0, corner));
    EXPECT_EQ(int(corner[0].r) + int(corner[0].g) + int(corner[0].b), 0);
    EXPECT_EQ(int(corner[0].a), 255);
    // A second overlay isn't made while one exists, and null tells the caller so.
    EXPECT_EQ(Tweener::CreateOverlay(), nullptr);
    Tweener::RemoveOverlay();
    // Removal takes effect during a frame, so one is run here to keep the overlay from lasting
    // into later work.
    RunFrame(0.1);
}

TEST_F(TweenOverlayTest, AnOverlayIsMadeOnceAndStartsInvisible)
{
    auto* texture = ri2var::New<RovedEngine::Texture2D>(4, 4);
    ManagedObject* overlay = Tweener::CreateOverlay(texture);
    ASSERT_NE(overlay, nullptr);
    EXPECT_TRUE(Near(Position(overlay), Vector3{0.5f, 0.5f, 999999.0f}));
    auto* element = overlay->GetComponent<RovedEngine::GUITexture>().Get();
    ASSERT_NE(element, nullptr);
    // Compares the native objects, which shows that the element displays the caller's own texture
    // and not a copy of it.
    EXPECT_EQ(static_cast<::GUITexture*>(element->GetNativePtr())->GetTexture(), texture->GetNativePtr());
    EXPECT_EQ(element->get_color().a, 0.0f);
    EXPECT_EQ(Tweener::CreateOverlay(), nullptr);
    Tweener::SetOverlayDepth(7);
    // Setting the depth changes just z; the overlay stays centred.
    EXPECT_TRUE(Near(Position(overlay), Vector3{0.5f, 0.5f, 7.0f}));

    // The fade is an ordinary tween on the overlay object, so RunUntilDone can wait for it there.
    Tweener::OverlayFadeToward(1.0f, 0.2f);
    RunUntilDone(overlay, 0.1);
    EXPECT_EQ(element->get_color().a, 1.0f);

    // Removed: absent once the engine has destroyed it, then made anew.
    Tweener::RemoveOverlay();
    // Still refused within the same frame, because the removed overlay hasn't been destroyed yet.
    // Code that replaces an overlay has to wait a frame between the two calls.
    EXPECT_EQ(Tweener::CreateOverlay(texture), nullptr);
    RunFrame(0.1);
    ManagedObject* again = Tweener::CreateOverlay(texture);
    EXPECT_NE(again, nullptr);
    Tweener::RemoveOverlay();
    RunFrame(0.1);
    Tweener::OverlayFadeToward(1.0f, 0.2f);
    // The count of one belongs to the last call alone, made after the overlay was gone. The
    // earlier fade found its object and logged nothing.
    EXPECT_EQ(m_Log.CountContaining("no overlay fade object"), 1u);
}
} // namespace
