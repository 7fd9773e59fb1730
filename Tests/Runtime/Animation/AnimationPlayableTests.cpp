/*
 * Builds small playable trees with known outputs and checks what binding, preparing, evaluating
 * and collecting events do to them. Data flows from leaves that write constants, through mixers
 * that blend by input weight, into one output set whose values and marks the tests read back.
 * Playables that count their calls show which parts of a tree a walk entered or passed over. Where
 * a test does bind, it binds from the root before it evaluates, and it releases the bound tree
 * before destroying it. Trees live on the heap and are freed from their root, while tables,
 * defaults and output sets belong to the test's own allocator.
 */
#include "Runtime/Animation/Playables/AnimationClipPlayable.h"
#include "Runtime/Director/DirectorManager.h"
#include "Tests/Runtime/Animation/AnimationTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

using namespace vuzezuz;

namespace
{
// Writes fixed floats (every value marked) wherever it is evaluated.
class FixedValuesPlayable : public AnimationPlayable
{
public:
    // The vector must hold at least as many floats as the output sets it is evaluated into,
    // because Evaluate takes its bound from the output.
    explicit FixedValuesPlayable(std::vector<float> values) : AnimationPlayable(0), m_Values(std::move(values)) {}
    void Evaluate(const AnimatorEvaluationContext&, const AnimationFrameInput&, AnimationOutput& output) override
    {
        // Follows the output's count, so one class serves graphs of two and of three values.
        for (uint32_t i = 0; i < output.set->values->m_FloatValues.count; ++i)
        {
            output.set->values->m_FloatValues[i] = m_Values[i];
            // The mark is what tells a written value from an untouched one, so a mixer's handling
            // of marks shows in the output.
            output.set->mask->m_FloatValues[i] = 1;
        }
        // Tests read this to prove that an input was skipped, which the blended values alone could
        // not show.
        ++evaluations;
    }
    int evaluations = 0;

private:
    std::vector<float> m_Values;
};

// Writes every finger value of both hands, and records the default values its
// frame input offered (first value, or NaN when there were none).
class FixedFingersPlayable : public FixedValuesPlayable
{
public:
    // Two equal floats, to match the two values of TwoValues, and the same number again for the
    // fingers.
    explicit FixedFingersPlayable(float value) : FixedValuesPlayable({value, value}), m_Value(value) {}
    void Evaluate(const AnimatorEvaluationContext& constant, const AnimationFrameInput& input,
                  AnimationOutput& output) override
    {
        // NaN stands for "nothing offered" because it cannot be mistaken for a real default such
        // as 10 or a layer result such as 2. It has to be tested with isnan, since NaN compares
        // unequal even to itself.
        offeredDefault = input.defaultValues != nullptr ? input.defaultValues->m_FloatValues[0] : std::nanf("");
        FixedValuesPlayable::Evaluate(constant, input, output);
        // An output set need not carry a human pose. The floats are already written by then, so
        // the class also works for sets that are not humanoid.
        if (output.set->humanPoseA == nullptr)
            return;
        // Both hands are filled whatever the avatar or mask says, so any hand left out of a
        // mixer's result was left out by the mixer.
        for (float& finger : output.set->humanPoseA->leftHand.fingers)
            finger = m_Value;
        for (float& finger : output.set->humanPoseA->rightHand.fingers)
            finger = m_Value;
    }
    float offeredDefault = 0.0f;

private:
    float m_Value;
};

// Contributes one event window of the weight it is collected with.
class EventPlayable : public AnimationPlayable
{
public:
    explicit EventPlayable(int32_t id) : AnimationPlayable(0), m_Id(id) {}
    void Evaluate(const AnimatorEvaluationContext&, const AnimationFrameInput&, AnimationOutput&) override {}
    // The weight is stored as received, so a test reads back the product of the weights along the
    // path from the collecting root.
    void CollectEvents(std::vector<EventWindow>& events, float weight) override
    {
        EventWindow window;
        window.clipInstanceID = m_Id;
        window.weight = weight;
        events.push_back(window);
    }

private:
    int32_t m_Id;
};

// Counts the binds it is given and keeps the generation of the last one's context.
class BindCountingPlayable : public FixedValuesPlayable
{
public:
    BindCountingPlayable() : FixedValuesPlayable({0.0f, 0.0f}) {}
    void Bind(const AnimatorEvaluationContext& constant) override
    {
        ++binds;
        // Copied rather than read through the context later, so a test can tell which of two
        // contexts was used last.
        boundGeneration = constant.generation;
        FixedValuesPlayable::Bind(constant);
    }
    int binds = 0;
    uint32_t boundGeneration = 0;
};

// A plain playable of another kind, which animation traversal looks through.
class OtherPlayable : public Playable
{
public:
    OtherPlayable() : Playable(nullptr, nullptr, 0) {}
};

// Two float values with defaults 10 and 20, and an output for them.
struct TwoValues
{
    // Everything this struct creates comes from and returns to this allocator. It is declared
    // first, so it is destroyed after the other members.
    CountingAllocator allocator;
    ParameterTable* table;
    ParameterValueArray* defaults;
    PoseOutputSet* set;
    AnimatorEvaluationContext constant;
    // Handed to each evaluation as it stands, so a test changes the frame input by editing this
    // member beforehand.
    AnimationFrameInput input;

    // A humanoid output is for an avatar with a left hand and no right hand.
    HumanBodyData human{};
    AvatarConstant avatar;

    explicit TwoValues(bool humanoid = false)
    {
        // The table comes first because the defaults are laid out from it.
        table = CreateParameterTable(kParameterFloat, 2, allocator);
        defaults = CreateParameterValueArray(table, allocator);
        defaults->m_FloatValues[0] = 10.0f;
        defaults->m_FloatValues[1] = 20.0f;
        constant.valueTable = table;
        constant.defaultValues = defaults;
        constant.humanoid = humanoid;
        human.leftHandPresent = 1;
        human.rightHandPresent = 0;
        // The context points at the avatar and the avatar at the body data inside this same
        // object. Copies of the context made by tests share these pointers and must not outlive
        // it.
        avatar.m_HumanData = &human;
        constant.avatar = &avatar;
        // Made last, since it is built from the context, which must already hold its table,
        // defaults, humanoid flag and avatar.
        set = CreatePoseOutputFor(constant, allocator);
    }
    ~TwoValues()
    {
        // Undone in the reverse order of creation, so the table outlives what was built from it.
        DestroyPoseOutputSet(set, allocator);
        DestroyParameterValueArray(defaults, allocator);
        DestroyParameterTable(table, allocator);
    }
    // Runs only the evaluation: any bind or prepare a playable needs must be done by the test
    // before. The set keeps the result afterwards, so marks and hands can still be inspected.
    std::pair<float, float> Evaluate(AnimationPlayable& playable)
    {
        AnimationOutput output{set, false};
        // The set is reused from call to call. Without this, values or marks from an earlier
        // evaluation could pass for the result of this one.
        ClearPoseOutput(constant, output);
        playable.Evaluate(constant, input, output);
        return {set->values->m_FloatValues[0], set->values->m_FloatValues[1]};
    }
};
} // namespace

// A lone input of a plain mixer is blended with the default values for whatever weight it lacks,
// unlike a lone layer of a layer mixer, which ignores its weight.
TEST(AnimationMixerTest, OneInputPassesWholeOrHalfWayToTheDefaults)
{
    TwoValues values;
    auto* mixer = new AnimationMixerPlayable();
    auto* source = new FixedValuesPlayable({2.0f, 4.0f});
    // With -1 as the last argument, successive connections take inputs 0, 1 and so on. The weight
    // is not set here, and the source still comes out whole.
    ConnectAnimationPlayable(source, mixer, 0, -1);
    EXPECT_EQ((std::pair<float, float>{2.0f, 4.0f}), values.Evaluate(*mixer));
    // The missing half is taken from the defaults: 0.5 * 2 + 0.5 * 10 = 6 and 0.5 * 4 + 0.5 * 20 =
    // 12.
    mixer->SetInputWeight(0, 0.5f);
    EXPECT_EQ((std::pair<float, float>{6.0f, 12.0f}), values.Evaluate(*mixer));
    mixer->SetInputWeight(0, 0.0f);
    values.Evaluate(*mixer);
    EXPECT_EQ(0, values.set->mask->m_FloatValues[0]) << "no weighted input writes nothing";
    // Destroying from the root also frees the connected source, which is why it is not deleted on
    // its own.
    mixer->DestroyTree();
}

TEST(AnimationMixerTest, NestedBlendsOfGraphsWithOtherValueCountsEachBlendTheirOwnInputs)
{
    // Per graph: an outer mixer of (inner mixer, fixed values) at half weight each,
    // the inner one of two fixed inputs. The graphs have two and three values and
    // are evaluated in turn on one thread, as graphs of different animators are.
    struct Case
    {
        std::vector<std::vector<float>> inputs; // inner first, inner second, outer second
        float innerFirstWeight;
        std::vector<float> expected;
    };
    // In the first case the inner mixer gives (8, 10), and halving that with (2, 4) gives (5, 7).
    // In the second it gives 0.25 * 1 + 0.75 * 5 = 4, then 5 and 6, and the outer halves lead to
    // 2, 2.5 and 3 + 15 = 18.
    const Case cases[] = {
        {{{6, 8}, {10, 12}, {2, 4}}, 0.5f, {5, 7}},
        {{{1, 2, 3}, {5, 6, 7}, {0, 0, 30}}, 0.25f, {2, 2.5f, 18}},
    };
    struct Graph
    {
        CountingAllocator allocator;
        ParameterTable* table = nullptr;
        ParameterValueArray* defaults = nullptr;
        PoseOutputSet* set = nullptr;
        AnimatorEvaluationContext constant;
        AnimationMixerPlayable* outer = nullptr;
    };
    // Held by pointer so that a graph keeps its address when the vector grows, as its allocator
    // and context are in use from the moment it is built.
    std::vector<std::unique_ptr<Graph>> graphs;
    for (const Case& c : cases)
    {
        auto graph = std::make_unique<Graph>();
        // Each input row must be as long as the expected row, because the leaves read as many
        // floats as the table has.
        const uint32_t count = uint32_t(c.expected.size());
        graph->table = CreateParameterTable(kParameterFloat, count, graph->allocator);
        graph->defaults = CreateParameterValueArray(graph->table, graph->allocator);
        graph->constant.valueTable = graph->table;
        graph->constant.defaultValues = graph->defaults;
        graph->set = CreatePoseOutputFor(graph->constant, graph->allocator);
        auto* inner = new AnimationMixerPlayable();
        ConnectAnimationPlayable(new FixedValuesPlayable(c.inputs[0]), inner, 0, -1);
        ConnectAnimationPlayable(new FixedValuesPlayable(c.inputs[1]), inner, 0, -1);
        inner->SetInputWeight(0, c.innerFirstWeight);
        // The weights of a mixer add up to 1 here, so the defaults, which this test never fills
        // in, take no share in the result.
        inner->SetInputWeight(1, 1.0f - c.innerFirstWeight);
        graph->outer = new AnimationMixerPlayable();
        ConnectAnimationPlayable(inner, graph->outer, 0, -1);
        ConnectAnimationPlayable(new FixedValuesPlayable(c.inputs[2]), graph->outer, 0, -1);
        graph->outer->SetInputWeight(0, 0.5f);
        graph->outer->SetInputWeight(1, 0.5f);
        graphs.push_back(std::move(graph));
    }
    // The second round evaluates the two-value graph right after the three-value one. A blend that
    // reused anything left over from the other graph, or sized for it, would then give wrong
    // numbers.
    for (int round = 0; round < 2; ++round)
        for (size_t g = 0; g < graphs.size(); ++g)
        {
            Graph& graph = *graphs[g];
            AnimationOutput output{graph.set, false};
            ClearPoseOutput(graph.constant, output);
            graph.outer->Evaluate(graph.constant, AnimationFrameInput{}, output);
            for (size_t v = 0; v < cases[g].expected.size(); ++v)
            {
                EXPECT_FLOAT_EQ(cases[g].expected[v], graph.set->values->m_FloatValues[uint32_t(v)])
                    << "graph " << g << " round " << round << " value " << v;
                EXPECT_EQ(1, graph.set->mask->m_FloatValues[uint32_t(v)]);
            }
        }
    for (std::unique_ptr<Graph>& graph : graphs)
    {
        // The tree goes before the set and tables it was evaluated with. The allocator must then
        // be empty, so memory an evaluation took from it must have been returned too.
        graph->outer->DestroyTree();
        DestroyPoseOutputSet(graph->set, graph->allocator);
        DestroyParameterValueArray(graph->defaults, graph->allocator);
        DestroyParameterTable(graph->table, graph->allocator);
        EXPECT_EQ(0u, graph->allocator.LiveBlocks());
    }
}

// A mixer cannot evaluate a playable that is not an animation playable, so it searches on below
// it, along input 0 only.
TEST(AnimationMixerTest, TraversalLooksThroughOtherPlayablesAlongTheirFirstInput)
{
    TwoValues values;
    auto* mixer = new AnimationMixerPlayable();
    auto* other = new OtherPlayable();
    auto* first = new FixedValuesPlayable({1.0f, 1.0f});
    auto* second = new FixedValuesPlayable({3.0f, 3.0f});
    ConnectPlayables(first, other, 0, -1);
    ConnectPlayables(second, other, 0, -1);
    // Connecting null adds an empty input, which gives the next call an input 0 to put the other
    // playable into.
    ConnectAnimationPlayable(nullptr, mixer, 0, -1);
    mixer->ConnectInput(other, 0);
    EXPECT_EQ(first, FindAnimationInput(*mixer, 0));
    values.Evaluate(*mixer);
    EXPECT_EQ(1, first->evaluations);
    EXPECT_EQ(0, second->evaluations) << "behind input 1 of the other playable";
    // Every connection is cut before anything is freed. Each playable is then the root of its own
    // tree and has to be freed one by one.
    mixer->DisconnectInput(0);
    other->DisconnectInput(0);
    other->DisconnectInput(1);
    delete other;
    first->DestroyTree();
    second->DestroyTree();
    mixer->DestroyTree();
}

// The two ways of connecting differ: ConnectAnimationPlayable leaves the change flag down, while
// ConnectPlayables raises it on the ancestors as well.
TEST(AnimationMixerTest, OutsideConnectionsChangeTheGraphUntilTheNextPrepare)
{
    auto* mixer = new AnimationMixerPlayable();
    auto* inner = new AnimationMixerPlayable();
    ConnectAnimationPlayable(inner, mixer, 0, -1);
    EXPECT_FALSE(mixer->HasChanged()) << "the runtime's own rewiring";
    auto* leaf = new FixedValuesPlayable({0.0f, 0.0f});
    // The edit is made on the inner mixer, but it is the root that is asked, so the change has to
    // travel up.
    ConnectPlayables(leaf, inner, 0, -1);
    EXPECT_TRUE(mixer->HasChanged()) << "a connection below, made from outside";
    mixer->PrepareEvaluation(nullptr);
    EXPECT_FALSE(mixer->HasChanged());
    mixer->DestroyTree();
}

// root mixer -> other kind -> inner mixer -> leaves a, b; root's second input: leaf c.
struct BindTree
{
    AnimationMixerPlayable* root = new AnimationMixerPlayable();
    OtherPlayable* other = new OtherPlayable();
    AnimationMixerPlayable* inner = new AnimationMixerPlayable();
    BindCountingPlayable* a = new BindCountingPlayable();
    BindCountingPlayable* b = new BindCountingPlayable();
    BindCountingPlayable* c = new BindCountingPlayable();
    BindTree()
    {
        // The order fixes the input indices the tests use: a and b are inputs 0 and 1 of inner,
        // and other and c are inputs 0 and 1 of root.
        ConnectPlayables(a, inner, 0, -1);
        ConnectPlayables(b, inner, 0, -1);
        ConnectPlayables(inner, other, 0, -1);
        ConnectPlayables(other, root, 0, -1);
        ConnectPlayables(c, root, 0, -1);
    }
    ~BindTree()
    {
        // Other is cut out on both sides before it is deleted, which leaves two trees. Inner takes
        // a, b and anything a test has added under it, and root takes c.
        root->DisconnectInput(0);
        other->DisconnectInput(0);
        delete other;
        inner->DestroyTree();
        root->DestroyTree();
    }
};

// The leaves count their binds, so the test sees how far a walk reaches. Rebinding goes by
// subtree: an edited mixer takes its inputs along, while an edited leaf leaves its siblings alone.
TEST(AnimationPlayableTest, ABindWalkBindsWhatAnEditSinceTheLastOneChangedAndNothingElse)
{
    TwoValues values;
    struct Case
    {
        const char* edit;
        std::function<void(BindTree&, AnimatorEvaluationContext&)> apply;
        bool a, b, c; // bound again by the walk after the edit
    };
    // In each row the three flags are for a, b and c. Unbinding inner reaches both of its leaves
    // but not c, which hangs from the root, whereas a change of context reaches all three.
    const Case cases[] = {
        {"none", [](BindTree&, AnimatorEvaluationContext&) {}, false, false, false},
        {"an input weight", [](BindTree& t, AnimatorEvaluationContext&) { t.inner->SetInputWeight(0, 0.5f); },
         false, false, false},
        {"a leaf released", [](BindTree& t, AnimatorEvaluationContext&) { t.a->Release(); }, true, false, false},
        {"a mixer unbound", [](BindTree& t, AnimatorEvaluationContext&) { t.inner->Unbind(); }, true, true, false},
        {"a leaf rewired below the other kind",
         [](BindTree& t, AnimatorEvaluationContext&) {
             // The same leaf goes back to the same input, yet this still counts as an edit of
             // inner. That is why a, whose own connection was not touched, is bound again as well.
             t.inner->DisconnectInput(1);
             t.inner->ConnectInput(t.b, 1);
         },
         true, true, false},
        {"the context filled anew",
         [](BindTree&, AnimatorEvaluationContext& context) { context.generation = NextEvaluationContextGeneration(); },
         true, true, true},
        {"another default values array",
         [](BindTree&, AnimatorEvaluationContext& context) { context.defaultValues = nullptr; }, true, true, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.edit);
        BindTree tree;
        // A fresh copy for each case, so an edit of the context, such as clearing its defaults,
        // does not reach the next one.
        AnimatorEvaluationContext context = values.constant;
        context.generation = NextEvaluationContextGeneration();
        BindPlayableTree(*tree.root, context);
        // Nothing has changed since the walk before, so this one must add no bind. The counts of 1
        // below are the baseline for the edit.
        BindPlayableTree(*tree.root, context);
        ASSERT_EQ(1, tree.a->binds) << "an unchanged graph binds once";
        ASSERT_EQ(1, tree.c->binds);
        c.apply(tree, context);
        BindPlayableTree(*tree.root, context);
        // One bind comes from the first walk, and a second only if the edit called for it.
        EXPECT_EQ(c.a ? 2 : 1, tree.a->binds);
        EXPECT_EQ(c.b ? 2 : 1, tree.b->binds);
        EXPECT_EQ(c.c ? 2 : 1, tree.c->binds);
        // Holds for leaves that were not bound again too, because in those cases the context's
        // generation did not change.
        EXPECT_EQ(context.generation, tree.a->boundGeneration);
    }
}

// What a playable was last bound against decides, not whether it is bound at all. The two contexts
// differ only in their generation, so that number alone must be enough to tell them apart.
TEST(AnimationPlayableTest, APlayableBoundInAnotherGraphBindsAgainWhereItIsMoved)
{
    TwoValues values;
    BindTree tree;
    AnimatorEvaluationContext context = values.constant;
    context.generation = NextEvaluationContextGeneration();
    BindPlayableTree(*tree.root, context);
    auto* moved = new BindCountingPlayable();
    AnimatorEvaluationContext elsewhere = values.constant;
    elsewhere.generation = NextEvaluationContextGeneration();
    BindPlayableTree(*moved, elsewhere);
    // Added as a further input of inner, which also hands it over to the tree's destructor for
    // freeing.
    ConnectPlayables(moved, tree.inner, 0, -1);
    BindPlayableTree(*tree.root, context);
    EXPECT_EQ(2, moved->binds);
    EXPECT_EQ(context.generation, moved->boundGeneration);
    // Bound again from outside against the other context, it is found from the root.
    BindPlayableTree(*moved, elsewhere);
    // No connection was edited since the last walk from this root, yet it must still reach the
    // leaf. The count of 4 is one bind elsewhere, one here, one elsewhere again and this one.
    BindPlayableTree(*tree.root, context);
    EXPECT_EQ(4, moved->binds);
    EXPECT_EQ(context.generation, moved->boundGeneration);
}

// Counts the prepare walks that enter it.
class PrepareCountingPlayable : public FixedValuesPlayable
{
public:
    PrepareCountingPlayable() : FixedValuesPlayable({0.0f, 0.0f}) {}
    void PrepareEvaluation(const PoseOutputSet* previousLayerOutput) override
    {
        // Counted on entry, before the base class does its own work, so the number is of walks
        // that arrived here.
        ++prepares;
        FixedValuesPlayable::PrepareEvaluation(previousLayerOutput);
    }
    int prepares = 0;
};

// Pending work is noted on the path from the touched playable up to the root. A walk follows only
// those paths and clears them, so unmarked siblings are not visited.
TEST(AnimationPlayableTest, APrepareWalkEntersOnlyWhatAnEditOrACaptureRequestTouched)
{
    // root mixer -> other kind -> inner mixer -> leaves a, b; root's second input:
    // a mixer over leaf c and a pose.
    TwoValues values;
    auto* root = new AnimationMixerPlayable();
    auto* other = new OtherPlayable();
    auto* inner = new AnimationMixerPlayable();
    auto* side = new AnimationMixerPlayable();
    auto* a = new PrepareCountingPlayable();
    auto* b = new PrepareCountingPlayable();
    auto* c = new PrepareCountingPlayable();
    auto* pose = new AnimationPosePlayable();
    ConnectPlayables(a, inner, 0, -1);
    ConnectPlayables(b, inner, 0, -1);
    ConnectPlayables(inner, other, 0, -1);
    ConnectPlayables(other, root, 0, -1);
    ConnectPlayables(c, side, 0, -1);
    ConnectPlayables(pose, side, 0, -1);
    ConnectPlayables(side, root, 0, -1);
    // A weight of 0 keeps a leaf out of a blend but not out of the walk: c is still prepared once.
    side->SetInputWeight(0, 0.0f);

    // The connections made above count as edits, so the first walk goes down to the leaves.
    root->PrepareEvaluation(nullptr);
    ASSERT_EQ(1, a->prepares);
    root->PrepareEvaluation(nullptr);
    EXPECT_EQ(1, a->prepares) << "an unchanged tree is passed over at its root";
    EXPECT_EQ(1, c->prepares);

    // The pose asked to capture before it has a pose to capture into keeps asking.
    pose->RequestCapture();
    // The request was made two levels down and must be visible at the root, or the walk would stop
    // there.
    EXPECT_TRUE(root->IsPreparePending());
    // The pose is not bound yet, so the capture cannot be done even though an output is supplied.
    // The request has to survive this walk instead of being cleared by it.
    root->PrepareEvaluation(values.set);
    EXPECT_EQ(1, c->prepares) << "beside the pose";
    EXPECT_EQ(1, a->prepares);
    EXPECT_TRUE(root->IsPreparePending()) << "the capture still waits";
    // Binding gives the pose somewhere to capture into, so the request still waiting can be met by
    // the next prepare.
    BindPlayableTree(*root, values.constant);
    values.set->values->m_FloatValues[0] = 3.0f;
    values.set->values->m_FloatValues[1] = 5.0f;
    root->PrepareEvaluation(values.set);
    EXPECT_FALSE(root->IsPreparePending());
    // Evaluating first clears the very set the capture was taken from. Getting 3 and 5 back
    // therefore shows that the pose holds a copy of its own.
    EXPECT_EQ((std::pair<float, float>{3.0f, 5.0f}), values.Evaluate(*pose)) << "the captured pose";

    // A playable connected below the other kind: the walk enters it and its new
    // parent only, and the change shows until then.
    auto* d = new PrepareCountingPlayable();
    ConnectPlayables(d, inner, 0, -1);
    EXPECT_TRUE(root->HasChanged());
    // The mark goes up from inner through the other kind to the root, and not sideways into the
    // root's second input.
    EXPECT_FALSE(side->IsPreparePending());
    root->PrepareEvaluation(nullptr);
    EXPECT_EQ(1, d->prepares);
    EXPECT_EQ(1, a->prepares);
    EXPECT_EQ(1, b->prepares);
    EXPECT_EQ(1, c->prepares);
    EXPECT_FALSE(root->HasChanged());
    EXPECT_FALSE(root->IsPreparePending());
    inner->SetInputWeight(0, 0.5f);
    EXPECT_FALSE(root->IsPreparePending()) << "a weight changes nothing the walk clears";

    // Released while the tree is whole, since after the cuts below inner and its leaves can no
    // longer be reached from the root.
    ReleasePlayableTree(*root);
    root->DisconnectInput(0);
    other->DisconnectInput(0);
    delete other;
    inner->DestroyTree();
    root->DestroyTree();
}

TEST(AnimationLayerMixerTest, KeepingLayerOutputsAfterTheFirstBindMakesThemOnTheNextWalk)
{
    TwoValues values;
    auto* layers = new AnimationLayerMixerPlayable();
    // Turned off before the first bind, so that bind makes no layer outputs.
    layers->SetKeepLayerOutputs(false);
    ConnectAnimationPlayable(new FixedValuesPlayable({1.0f, 1.0f}), layers, 0, -1);
    BindPlayableTree(*layers, values.constant);
    EXPECT_EQ(nullptr, layers->GetLayerOutput(0));
    layers->SetKeepLayerOutputs(true);
    // Neither the context nor a connection changed, so switching the setting must by itself make
    // the walk bind the mixer again.
    BindPlayableTree(*layers, values.constant);
    EXPECT_NE(nullptr, layers->GetLayerOutput(0));
    ReleasePlayableTree(*layers);
    layers->DestroyTree();
}

TEST(AnimationClipPlayableTest, OneUpdateIdAdvancesOnce)
{
    AnimationClipPlayable clip;
    FrameData frame;
    frame.frameID = 7;
    frame.previousTime = 1.0;
    frame.time = 1.5;
    clip.PrepareFrame(frame);
    // The same id a second time is ignored. Otherwise the time would be 1.0 already, and the enter
    // message would be gone.
    clip.PrepareFrame(frame);
    EXPECT_DOUBLE_EQ(0.5, clip.GetTime());
    EXPECT_EQ(int32_t(kStateMessageEnter), clip.GetMessageMask()) << "the first advancing frame enters";
    frame.frameID = 8;
    // Only the id moves on, while the frame still spans 1.5 - 1.0 = 0.5. The time therefore grows
    // from 0.5 to 1.0, and the message falls back to unset after its one frame.
    clip.PrepareFrame(frame);
    EXPECT_DOUBLE_EQ(1.0, clip.GetTime());
    EXPECT_EQ(int32_t(kStateMessageUnset), clip.GetMessageMask());
}

TEST(AnimationClipPlayableTest, WithoutABoundClipItWritesNothingOrEveryDefaultByItsFlag)
{
    TwoValues values;
    AnimationClipPlayable clip;
    values.set->values->m_FloatValues[0] = 1.0f;
    values.set->values->m_FloatValues[1] = 2.0f;
    values.Evaluate(clip);
    EXPECT_EQ(0, values.set->mask->m_FloatValues[0]) << "the flag's default: values without a curve are left";
    EXPECT_EQ(0, values.set->mask->m_FloatValues[1]);

    // With the flag on, values without a curve stay unmarked. With it off, the clip writes the
    // defaults itself and marks them, so they count as its own output.
    clip.SetDefaultValuesFlag(false);
    EXPECT_EQ((std::pair<float, float>{10.0f, 20.0f}), values.Evaluate(clip));
    EXPECT_EQ(1, values.set->mask->m_FloatValues[0]);
    EXPECT_EQ(1, values.set->mask->m_FloatValues[1]);
}

TEST(AnimationLayerMixerTest, ASingleLayerComesOutWholeAndWeightsBlendSeveral)
{
    TwoValues values;
    auto* layers = new AnimationLayerMixerPlayable();
    ConnectAnimationPlayable(new FixedValuesPlayable({2.0f, 4.0f}), layers, 0, -1);
    // With one layer the weight is not applied. Blending with the defaults at 0.3 would have given
    // 7.6 and 15.2.
    layers->SetInputWeight(0, 0.3f);
    BindPlayableTree(*layers, values.constant);
    EXPECT_EQ((std::pair<float, float>{2.0f, 4.0f}), values.Evaluate(*layers));

    // Drops what the one-layer bind set up, and the next walk binds the mixer again with two
    // layers.
    layers->Release();
    auto* upper = new FixedValuesPlayable({6.0f, 8.0f});
    ConnectAnimationPlayable(upper, layers, 0, -1);
    layers->SetInputWeight(0, 1.0f);
    layers->SetInputWeight(1, 0.5f);
    BindPlayableTree(*layers, values.constant);
    // Override moves the base towards the layer by its weight: 2 + 0.5 * (6 - 2) = 4 and 4 + 0.5 *
    // (8 - 4) = 6.
    EXPECT_EQ((std::pair<float, float>{4.0f, 6.0f}), values.Evaluate(*layers)) << "override by half";
    // Takes effect without another bind. The layer is now added on top: 2 + 0.5 * 6 = 5 and 4 +
    // 0.5 * 8 = 8.
    layers->GetLayerSettings(1).additive = true;
    EXPECT_EQ((std::pair<float, float>{5.0f, 8.0f}), values.Evaluate(*layers)) << "half of the layer added";
    layers->SetInputWeight(1, 0.0f);
    values.Evaluate(*layers);
    EXPECT_EQ(2, upper->evaluations) << "a layer of weight 0 is not evaluated";
    ReleasePlayableTree(*layers);
    layers->DestroyTree();
}

TEST(AnimationLayerMixerTest, AValueNoLayerWritesEndsUnmarked)
{
    TwoValues values;
    ValueMask* onlyFirst = CreateValueMask(values.table, values.allocator);
    // Everything is masked out first, so that only the first value gets through.
    SetValueMask(*onlyFirst, 0);
    onlyFirst->m_FloatValues[0] = 1;
    // Both counts are tried because a single layer is passed on whole while several are blended,
    // and the mask must hold either way.
    for (const bool twoLayers : {false, true})
    {
        SCOPED_TRACE(twoLayers ? "two layers" : "one layer");
        auto* layers = new AnimationLayerMixerPlayable();
        ConnectAnimationPlayable(new FixedValuesPlayable({2.0f, 4.0f}), layers, 0, -1);
        if (twoLayers)
            ConnectAnimationPlayable(new FixedValuesPlayable({6.0f, 8.0f}), layers, 0, -1);
        // The layers only borrow the mask, so it is destroyed after the last mixer that points to
        // it.
        for (int32_t i = 0; i < layers->GetInputCount(); ++i)
            layers->GetLayerSettings(i).valueMask = onlyFirst;
        BindPlayableTree(*layers, values.constant);
        const auto result = values.Evaluate(*layers);
        EXPECT_EQ(twoLayers ? 6.0f : 2.0f, result.first);
        EXPECT_EQ(1, values.set->mask->m_FloatValues[0]);
        // The leaves do mark this value in their own output, so the mark must be dropped by the
        // layer's mask.
        EXPECT_EQ(0, values.set->mask->m_FloatValues[1]) << "left for the animator's default";
        ReleasePlayableTree(*layers);
        layers->DestroyTree();
    }
    DestroyValueMask(onlyFirst, values.allocator);
}

TEST(AnimationLayerMixerTest, UpperLayersTakeTheBaseResultOnlyWhileLayerOutputsAreKept)
{
    for (const bool keep : {true, false})
    {
        SCOPED_TRACE(keep ? "kept" : "not kept");
        // Made anew for each setting, so that neither the output nor any earlier result carries
        // over.
        TwoValues values;
        auto* layers = new AnimationLayerMixerPlayable();
        auto* base = new FixedFingersPlayable(2.0f);
        auto* upper = new FixedFingersPlayable(6.0f);
        ConnectAnimationPlayable(base, layers, 0, -1);
        ConnectAnimationPlayable(upper, layers, 0, -1);
        layers->SetInputWeight(1, 0.5f);
        layers->SetKeepLayerOutputs(keep);
        BindPlayableTree(*layers, values.constant);
        EXPECT_EQ(keep, layers->GetLayerOutput(0) != nullptr);
        // In both cases 2 + 0.5 * (6 - 2) = 4: keeping the outputs changes what the layers are
        // offered, not how they are blended.
        EXPECT_EQ((std::pair<float, float>{4.0f, 4.0f}), values.Evaluate(*layers)) << "the blend is the same";
        if (keep)
        {
            EXPECT_EQ(2.0f, upper->offeredDefault) << "the base layer's result of this frame";
            EXPECT_EQ(10.0f, base->offeredDefault) << "the base layer's own last result: the defaults at first";
            // The second evaluation tells the base layer's own result, 2, from the blended one, 4.
            // Only the former may be offered back to it.
            values.Evaluate(*layers);
            EXPECT_EQ(2.0f, base->offeredDefault) << "the base layer's own last result";
        }
        else
        {
            EXPECT_TRUE(std::isnan(upper->offeredDefault));
        }
        ReleasePlayableTree(*layers);
        layers->DestroyTree();
    }
}

// The leaves fill both hands, so a finger value of 0 means the mixer held it back. With the left
// fingers masked the upper layer's 6 is dropped and the base layer's 2 remains.
TEST(AnimationLayerMixerTest, FingersAreWrittenOnlyForAHandTheAvatarHasAndTheMaskAllows)
{
    struct Case
    {
        const char* name;
        bool upperMasksLeftFingers;
        float left;
        float right;
    };
    const Case cases[] = {
        {"full mask: the left hand takes the upper layer, the missing right hand nothing", false, 6.0f, 0.0f},
        {"left fingers masked out: the base layer's stay", true, 2.0f, 0.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        TwoValues values(true);
        auto* layers = new AnimationLayerMixerPlayable();
        ConnectAnimationPlayable(new FixedFingersPlayable(2.0f), layers, 0, -1);
        ConnectAnimationPlayable(new FixedFingersPlayable(6.0f), layers, 0, -1);
        // The layer keeps a pointer to this local, so the mixer has to be evaluated and destroyed
        // within the same pass of the loop.
        HumanPoseMask upperMask = HumanPoseMaskFull();
        upperMask.Set(kMaskBitLeftFingers, !c.upperMasksLeftFingers);
        layers->GetLayerSettings(1).bodyMask = &upperMask;
        BindPlayableTree(*layers, values.constant);
        values.Evaluate(*layers);
        // Each finger value of a hand was written with the same number, so any one index stands
        // for the rest.
        EXPECT_EQ(c.left, values.set->humanPoseA->leftHand.fingers[7]);
        EXPECT_EQ(c.right, values.set->humanPoseA->rightHand.fingers[7]);
        ReleasePlayableTree(*layers);
        layers->DestroyTree();
    }
}

TEST(AnimationLayerMixerTest, ASingleHumanLayerIsMaskedByTheFrameInputsBodyMaskWhenItHasNone)
{
    TwoValues values(true);
    auto* layers = new AnimationLayerMixerPlayable();
    ConnectAnimationPlayable(new FixedFingersPlayable(2.0f), layers, 0, -1);
    // Belongs to the frame input and not to the layer, whose own body mask is left unset, so the
    // mixer has to fall back on this one.
    values.input.humanMask.Set(kMaskBitLeftFingers, false);
    BindPlayableTree(*layers, values.constant);
    values.Evaluate(*layers);
    EXPECT_EQ(0.0f, values.set->humanPoseA->leftHand.fingers[0]) << "masked out by the frame input";
    // A single layer is masked but not checked against the avatar: the right hand comes through
    // although this avatar has none. Blending two layers would have left it at 0.
    EXPECT_EQ(2.0f, values.set->humanPoseA->rightHand.fingers[0]);
    ReleasePlayableTree(*layers);
    layers->DestroyTree();
}

// Binding must not narrow event collection to the playables a bound tree knows well. The event
// source sits two levels down among poses, which add no events.
TEST(AnimationLayerMixerTest, ABoundTreeStillCollectsFromPlayablesOfOtherKinds)
{
    TwoValues values(false);
    auto* layers = new AnimationLayerMixerPlayable();
    auto* mixer = new AnimationMixerPlayable();
    ConnectAnimationPlayable(new AnimationPosePlayable(), mixer, 0, -1);
    ConnectAnimationPlayable(new EventPlayable(7), mixer, 0, -1);
    ConnectAnimationPlayable(mixer, layers, 0, -1);
    ConnectAnimationPlayable(new AnimationPosePlayable(), layers, 0, -1);
    BindPlayableTree(*layers, values.constant);
    std::vector<EventWindow> events;
    layers->CollectEvents(events, 1.0f);
    ASSERT_EQ(1u, events.size());
    EXPECT_EQ(7, events[0].clipInstanceID);
    ReleasePlayableTree(*layers);
    layers->DestroyTree();
}

// Collecting needs no bind. The events come in input order, and layer 1 is left out altogether
// instead of appearing with weight 0.
TEST(AnimationLayerMixerTest, ALayerOfWeightZeroContributesNoEvents)
{
    auto* layers = new AnimationLayerMixerPlayable();
    ConnectAnimationPlayable(new EventPlayable(1), layers, 0, -1);
    ConnectAnimationPlayable(new EventPlayable(2), layers, 0, -1);
    ConnectAnimationPlayable(new EventPlayable(3), layers, 0, -1);
    layers->SetInputWeight(1, 0.0f);
    layers->SetInputWeight(2, 0.5f);
    std::vector<EventWindow> events;
    layers->CollectEvents(events, 0.5f);
    ASSERT_EQ(2u, events.size());
    EXPECT_EQ(1, events[0].clipInstanceID);
    EXPECT_EQ(0.5f, events[0].weight);
    EXPECT_EQ(3, events[1].clipInstanceID);
    // 0.5 * 0.5 = 0.25. The first layer keeps its initial weight and so passes on 0.5 unchanged.
    EXPECT_EQ(0.25f, events[1].weight) << "the layer's weight times the one it is collected with";
    layers->DestroyTree();
}
