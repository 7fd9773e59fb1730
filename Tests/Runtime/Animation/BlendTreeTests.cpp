/*
 * Builds small blend trees by hand and checks the leaf weights and the duration that
 * EvaluateBlendTree writes for them. A test points the root of a one-level tree at parameter ids,
 * writes parameter values and compares the weight that each child ends up with. Parameter values
 * persist between the evaluations of one test, so what one case sets stays in force until a later
 * case overwrites it.
 */
#include "Runtime/Animation/vuzezuz/blend/BlendTree.h"
#include "Tests/Runtime/Animation/AnimationTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

using namespace vuzezuz;

namespace
{
enum : uint32_t
{
    kXId = 11,
    kYId = 12,
    kCountId = 13, // an int
    kOnId = 14,    // a bool
};

// Parameters x, y (floats), count (int) and on (bool).
struct Parameters
{
    CountingAllocator allocator;
    ParameterTable* table;
    ParameterValueArray* values;
    BlendTreeSources sources;

    Parameters()
    {
        table = CreateParameterTable(kParameterFloat, 4, allocator);
        // The last number is the slot within the run of the entry's type: x and y take floats 0
        // and 1, while count and on start again at 0 in the int and bool runs.
        table->entries[0] = ParameterEntry{kXId, 0, kParameterFloat, 0};
        table->entries[1] = ParameterEntry{kYId, 0, kParameterFloat, 1};
        table->entries[2] = ParameterEntry{kCountId, 0, kParameterInt, 0};
        table->entries[3] = ParameterEntry{kOnId, 0, kParameterBool, 0};
        // Needs the filled table, which is its one source for how many values of each type to
        // hold.
        values = CreateParameterValueArray(table, allocator);
        sources = BlendTreeSources{table, values};
    }
    ~Parameters()
    {
        DestroyParameterValueArray(values, allocator);
        DestroyParameterTable(table, allocator);
    }
};

// A root of one kind over clip leaves 0..n-1, with the evaluation records.
struct OneLevelTree
{
    CountingAllocator allocator;
    BlendTreeData* tree;
    BlendTreeResult* result;
    BlendTreeScratch* scratch;

    OneLevelTree(uint32_t kind, uint32_t children)
    {
        tree = CreateBlendTreeData(children + 1, allocator);
        // Node 0 is the root, and child i is node i + 1 playing clip i, so a weight found by clip
        // index belongs to that child. With two children, child 1 is node 2 and clip 1.
        tree->nodes[0] = CreateBlendNodeData(kind, children, allocator);
        for (uint32_t i = 0; i < children; ++i)
        {
            Root().children[i] = i + 1;
            BlendNodeData* leaf = CreateBlendNodeData(kind, 0, allocator);
            leaf->clipIndex = i;
            tree->nodes[i + 1] = leaf;
        }
        // Both sizes are worked out from the nodes, so the tree must be complete by now.
        result = CreateBlendTreeResult(CountBlendTreeLeaves(*tree), allocator);
        scratch = CreateBlendTreeScratch(BlendTreeScratchSize(*tree), allocator);
    }
    ~OneLevelTree()
    {
        DestroyBlendTreeScratch(scratch, allocator);
        DestroyBlendTreeResult(result, allocator);
        DestroyBlendTreeData(tree, allocator);
        // Neighbour lists that tests take from this allocator count as well; they are expected to
        // go with the tree data.
        EXPECT_EQ(0u, allocator.LiveBlocks());
    }
    BlendNodeData& Root() { return *tree->nodes[0]; }
    void Position(uint32_t i, float x, float y) { Root().twoAxis->positions[i] = float2{x, y}; }

    // Each child's weight (0 when it has no record) after an evaluation.
    std::vector<float> Weights(const BlendTreeSources& sources, const BlendClipList& clips = {})
    {
        EvaluateBlendTree(*tree, sources, *result, *scratch, clips);
        std::vector<float> weights(tree->nodeCount - 1, 0.0f);
        // Records are packed: a child without weight leaves no gap, and clip index -1 ends the
        // list early. For weights 0, 0.5, 0.5 the records 0 and 1 hold clips 1 and 2, so the clip
        // index, not the record's position, picks the slot.
        for (uint32_t r = 0; r < result->recordCount && result->records[r].clipIndex != -1; ++r)
            weights[size_t(result->records[r].clipIndex)] = result->records[r].weight;
        return weights;
    }
};

void ExpectWeights(const std::vector<float>& expected, const std::vector<float>& actual, const char* label)
{
    // A failed ASSERT leaves just this helper, which keeps the loop from reading past the shorter
    // vector; the calling test goes on.
    ASSERT_EQ(expected.size(), actual.size()) << label;
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_NEAR(expected[i], actual[i], 1e-6f) << label << ", child " << i;
}
} // namespace

TEST(BlendTreeTest, OneAxisWeightsFollowTheThresholdsAndClamp)
{
    Parameters parameters;
    OneLevelTree tree(BlendKind::Axis1D, 2);
    tree.Root().firstParameterId = kXId;
    // Threshold 0 is expected to be 0 already, which gives a span of 0 to 1: x = 0.25 yields 1 -
    // 0.25 = 0.75 and 0.25. Inputs outside the span count as its nearer end, and NaN must still
    // give finite weights, all on child 0.
    tree.Root().linear->thresholds[1] = 1.0f;
    const struct
    {
        float x;
        std::vector<float> expected;
    } cases[] = {{0.25f, {0.75f, 0.25f}}, {-5.0f, {1, 0}}, {7.0f, {0, 1}}, {NAN, {1, 0}}};
    for (const auto& c : cases)
    {
        parameters.values->m_FloatValues[0] = c.x;
        ExpectWeights(c.expected, tree.Weights(parameters.sources), "1D");
    }
    // x still holds the NaN of the last case. With no span between the thresholds the weights are
    // not a split: each is 1, for a total of 2.
    tree.Root().linear->thresholds[1] = 0.0f;
    ExpectWeights({1, 1}, tree.Weights(parameters.sources), "equal thresholds: both whole");
}

TEST(BlendTreeTest, OneAxisReadsAnIntParameterFromItsOwnRun)
{
    Parameters parameters;
    OneLevelTree tree(BlendKind::Axis1D, 2);
    tree.Root().firstParameterId = kCountId;
    // Over a span of 4 the int 1 gives 1 - 1/4 = 0.75 and 0.25. Reading the float 4.0 instead
    // would give 0 and 1.
    tree.Root().linear->thresholds[1] = 4.0f;
    parameters.values->m_IntValues[0] = 1;
    parameters.values->m_FloatValues[0] = 4.0f; // the float in the int's slot must not be read
    ExpectWeights({0.75f, 0.25f}, tree.Weights(parameters.sources), "int parameter");
    tree.Root().firstParameterId = kOnId;
    parameters.values->m_BoolValues[0] = 1;
    ExpectWeights({0.75f, 0.25f}, tree.Weights(parameters.sources), "bool parameter as 1");
}

TEST(BlendTreeTest, SimpleDirectionalSplitsBetweenNeighboursAndTheCentre)
{
    Parameters parameters;
    OneLevelTree tree(BlendKind::SimpleDirectional, 3);
    tree.Root().firstParameterId = kXId;
    tree.Root().secondParameterId = kYId;
    // Child 0 stays at the origin and is the centre. The input is expressed as a mix of the two
    // outer positions and the centre takes the rest: (0.25, 0.25) is 0.25 of each, which leaves
    // 0.5.
    tree.Position(1, 1, 0);
    tree.Position(2, 0, 1);
    const struct
    {
        float x, y;
        std::vector<float> expected;
    } cases[] = {{0.5f, 0.5f, {0, 0.5f, 0.5f}},
                 {0.25f, 0.25f, {0.5f, 0.25f, 0.25f}},
                 {0, 0, {1, 0, 0}},
                 // Both outer children lie on one side of the input: no pair to split
                 // between, so the centre takes everything.
                 {1, -1, {1, 0, 0}}};
    for (const auto& c : cases)
    {
        parameters.values->m_FloatValues[0] = c.x;
        parameters.values->m_FloatValues[1] = c.y;
        ExpectWeights(c.expected, tree.Weights(parameters.sources), "simple directional");
    }
    // Children 0 and 2 now share the origin, and the evaluation gives no child any weight. y is
    // still -1 from the last case.
    tree.Position(2, 0, 0);
    parameters.values->m_FloatValues[0] = 0.3f;
    ExpectWeights({0, 0, 0}, tree.Weights(parameters.sources), "two children at the origin");
}

TEST(BlendTreeTest, DirectWeightsClampAndNormalise)
{
    Parameters parameters;
    OneLevelTree tree(BlendKind::DirectWeights, 2);
    tree.Root().direct->parameterIds[0] = kXId;
    tree.Root().direct->parameterIds[1] = kYId;
    parameters.values->m_FloatValues[0] = 0.8f;
    parameters.values->m_FloatValues[1] = 0.6f;
    ExpectWeights({0.8f, 0.6f}, tree.Weights(parameters.sources), "unnormalised");
    // The total is 1.4, so the weights become 0.8 / 1.4 = 0.5714 and 0.6 / 1.4 = 0.4286.
    tree.Root().direct->normalize = 1;
    ExpectWeights({0.5714286f, 0.4285714f}, tree.Weights(parameters.sources), "normalised");
    // The total is taken before the clamp: 0.8 - 1 = -0.2, and the first weight stays 0.8
    // undivided. A total of clamped values would have made it 0.8 / 0.8 = 1.
    parameters.values->m_FloatValues[1] = -1.0f;
    ExpectWeights({0.8f, 0}, tree.Weights(parameters.sources), "a negative value lowers the sum");
}

TEST(BlendTreeTest, FreeformKindsFallBackToEvenWeights)
{
    Parameters parameters;
    for (uint32_t kind : {BlendKind::FreeformXY, BlendKind::FreeformDirectional})
    {
        OneLevelTree tree(kind, 2);
        tree.Root().firstParameterId = kXId;
        tree.Root().secondParameterId = kYId;
        tree.Position(0, 1, 0);
        tree.Position(1, -1, 0);
        TwoAxisBlendData& data = *tree.Root().twoAxis;
        for (uint32_t i = 0; i < 2; ++i)
        {
            data.magnitudes[i] = 1.0f;
            AllocateNeighbourList(data.neighbours[i], 1, tree.allocator);
            // The only neighbour is the other child. The pair arrays hold one entry per ordered
            // pair, with (child, neighbour) at child + neighbour * count: (0, 1) is entry 2 and
            // (1, 0) is entry 1.
            data.neighbours[i][0] = 1 - i;
            // Bands so narrow that any input far off the line falls outside both.
            data.pairVectors[i + (1 - i) * 2] = float2{i == 0 ? -2.0f : 2.0f, 1.0f};
            data.pairScales[i + (1 - i) * 2] = 100.0f;
        }
        // At (0, 50) neither child earns a weight from its band, so there is no total to divide by
        // and the children share evenly, 1/2 each.
        parameters.values->m_FloatValues[0] = 0.0f;
        parameters.values->m_FloatValues[1] = 50.0f;
        ExpectWeights({0.5f, 0.5f}, tree.Weights(parameters.sources), kind == BlendKind::FreeformXY ? "XY" : "directional");
    }
}

TEST(BlendTreeTest, FreeformDirectionalWeighsAngleAgainstEachNeighboursBand)
{
    Parameters parameters;
    // The input has length 1 (0.36 + 0.64), the same as both children, so the angle alone tells
    // them apart.
    parameters.values->m_FloatValues[0] = 0.6f;
    parameters.values->m_FloatValues[1] = 0.8f;
    // Children at (1, 0) and (0, 1): the input lies acos(0.6) = 0.9273 from the
    // first (anticlockwise) and acos(0.8) = 0.6435 from the second (clockwise).
    // Alone: 1 - |angle| / pi. Against its neighbour with pair vector (+-1.5, 0)
    // and scale 1: 1 - 1.5 |angle| / 1.5^2.
    const float first = 1.0f - 1.5f * 0.9272952f / 2.25f, second = 1.0f - 1.5f * 0.6435011f / 2.25f;
    // In numbers, first is 0.3818 and second 0.5710, which normalise to 0.4007 and 0.5993. Without
    // bands the weights are 0.4699 and 0.5301.
    const struct
    {
        bool neighbours;
        std::vector<float> expected;
    } cases[] = {
        {true, {first / (first + second), second / (first + second)}},
        // Without neighbours: 1 - 0.2952 and 1 - 0.2048, over their total of 1.5.
        {false, {0.7048328f / 1.5f, 0.7951672f / 1.5f}},
    };
    for (const auto& c : cases)
    {
        // A new tree for each case, because neighbour lists set up for one case would otherwise
        // still be there in the next.
        OneLevelTree tree(BlendKind::FreeformDirectional, 2);
        tree.Root().firstParameterId = kXId;
        tree.Root().secondParameterId = kYId;
        tree.Position(0, 1, 0);
        tree.Position(1, 0, 1);
        TwoAxisBlendData& data = *tree.Root().twoAxis;
        for (uint32_t i = 0; i < 2; ++i)
        {
            data.magnitudes[i] = 1.0f;
            if (!c.neighbours)
                continue;
            AllocateNeighbourList(data.neighbours[i], 1, tree.allocator);
            data.neighbours[i][0] = 1 - i;
            // The sign follows the turn from the child towards its neighbour, anticlockwise for
            // child 0 and clockwise for child 1, so a child loses weight as the input turns
            // towards the other one.
            data.pairVectors[i + (1 - i) * 2] = float2{i == 0 ? 1.5f : -1.5f, 0.0f};
            data.pairScales[i + (1 - i) * 2] = 1.0f;
        }
        ExpectWeights(c.expected, tree.Weights(parameters.sources), c.neighbours ? "bands" : "angles alone");
    }
}

TEST(BlendTreeTest, FreeformXYBandsBetweenTwoChildrenSplitLinearlyAlongTheirLine)
{
    Parameters parameters;
    OneLevelTree tree(BlendKind::FreeformXY, 2);
    tree.Root().firstParameterId = kXId;
    tree.Root().secondParameterId = kYId;
    tree.Position(0, -1, 0);
    tree.Position(1, 1, 0);
    TwoAxisBlendData& data = *tree.Root().twoAxis;
    for (uint32_t i = 0; i < 2; ++i)
    {
        AllocateNeighbourList(data.neighbours[i], 1, tree.allocator);
        data.neighbours[i][0] = 1 - i;
        // The vector to the neighbour, scaled by one over its squared length.
        data.pairVectors[i + (1 - i) * 2] = float2{i == 0 ? 2.0f : -2.0f, 0.0f};
        data.pairScales[i + (1 - i) * 2] = 0.25f;
    }
    // A child's weight is 1 minus the input's offset from it, dotted with the pair vector and
    // scaled. At x = 0.5 child 0 has 1 - 2 * 1.5 * 0.25 = 0.25 and child 1 has 1 - 2 * 0.5 * 0.25
    // = 0.75. Moving along y is square to the line and changes nothing, and past either end the
    // nearer child has the whole weight.
    const struct
    {
        float x, y;
        std::vector<float> expected;
    } cases[] = {{0.5f, 0, {0.25f, 0.75f}}, {0, 3, {0.5f, 0.5f}}, {-1, 0, {1, 0}}, {2, 0, {0, 1}}};
    for (const auto& c : cases)
    {
        parameters.values->m_FloatValues[0] = c.x;
        parameters.values->m_FloatValues[1] = c.y;
        ExpectWeights(c.expected, tree.Weights(parameters.sources), "freeform XY");
    }
}

TEST(BlendTreeTest, DurationScalesWithTheFactorAndTheWeightTotal)
{
    Parameters parameters;
    OneLevelTree tree(BlendKind::DirectWeights, 2);
    tree.Root().direct->parameterIds[0] = kXId;
    tree.Root().direct->parameterIds[1] = kYId;
    // The 2 s clip then counts as 2 * 0.5 = 1 s and has to play at 1 / 0.5 = 2 times its speed.
    tree.tree->nodes[1]->durationFactor = 0.5f;
    ClipConstant clip;
    clip.startTime = 0.0f;
    clip.stopTime = 2.0f;
    // The second leaf has no clip; its parameter y is left alone and gives it no weight.
    const ClipConstant* clips[2] = {&clip, nullptr};
    // At weight 0.5 the weighted sum is 0.5 s, and dividing by the weight total of 0.5 brings it
    // back to 1 s. Without that division the second pass would report 0.5.
    for (float weight : {1.0f, 0.5f})
    {
        parameters.values->m_FloatValues[0] = weight;
        tree.Weights(parameters.sources, BlendClipList{clips, 2});
        EXPECT_FLOAT_EQ(2.0f, tree.result->records[0].timeScale);
        EXPECT_FLOAT_EQ(1.0f, tree.result->duration) << "weight " << weight;
        EXPECT_EQ(-1, tree.result->records[1].clipIndex) << "the unweighted leaf writes no record";
    }
    // With a weight total of 0 there is nothing to average, and the duration is 1 rather than 0 /
    // 0.
    parameters.values->m_FloatValues[0] = 0.0f;
    tree.Weights(parameters.sources, BlendClipList{clips, 2});
    EXPECT_FLOAT_EQ(1.0f, tree.result->duration) << "no weighted leaf";
}
