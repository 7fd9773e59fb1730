/*
 * Turns parameter values into a list of weighted clips and one blended duration. EvaluateBlendTree
 * gives the root weight 1 and goes through the nodes in index order, each inner node multiplying
 * its weight into its children's, so a parent has to precede its children in the array. How a node
 * splits its weight depends on its kind: thresholds on one axis, directions around the origin,
 * bands between pairs of children, or one parameter per child. The scratch arrays are shared by
 * all nodes and overwritten as the walk proceeds.
 */
#include "Runtime/Animation/vuzezuz/blend/BlendTree.h"

#include <algorithm>
#include <cmath>

namespace vuzezuz
{
namespace
{
constexpr float kInversePi = 0.31830987f;

// What the array held before is overwritten without being freed, so it must not own a block yet.
template <class T> void AllocateArray(BlobArray<T>& array, uint32_t count, memory::Allocator& allocator)
{
    array.count = count;
    array.data = memory::NewArray<T>(allocator, count, alignof(T));
}

// Pointer and count are reset together, so the array reads as empty afterwards.
template <class T> void FreeArray(BlobArray<T>& array, memory::Allocator& allocator)
{
    allocator.Deallocate(array.data.Get());
    array.data = nullptr;
    array.count = 0;
}

// The comparison is exact: a point very near the origin still has a direction, and only a zero
// length would break the divisions by it.
bool IsOrigin(const float2& p) { return p.x == 0.0f && p.y == 0.0f; }
float Dot(const float2& a, const float2& b) { return a.x * b.x + a.y * b.y; }
float Length(const float2& a) { return std::sqrt(Dot(a, a)); }

// A parameter's value as a float, read from the run of its own type: ints and
// bools are blend inputs too, and their slot indexes their own run.
bool ReadParameterAsFloat(const BlendTreeSources& sources, uint32_t id, float& value)
{
    // A false return leaves value untouched, and the callers differ in their fallback:
    // ComputeDirectWeights uses 0, while the axis kinds compute no weights.
    const int32_t entry = FindParameterIndex(sources.table, id);
    if (entry < 0 || sources.values == nullptr)
        return false;
    const ParameterEntry& parameter = sources.table->entries[entry];
    const ParameterValueArray& values = *sources.values;
    switch (parameter.type)
    {
    case kParameterFloat:
        if (parameter.index >= values.m_FloatValues.count)
            return false;
        value = values.m_FloatValues[parameter.index];
        return true;
    case kParameterInt:
        if (parameter.index >= values.m_IntValues.count)
            return false;
        value = float(values.m_IntValues[parameter.index]);
        return true;
    case kParameterBool:
    case kParameterTrigger:
        if (parameter.index >= values.m_BoolValues.count)
            return false;
        value = values.m_BoolValues[parameter.index] != 0 ? 1.0f : 0.0f;
        return true;
    default:
        return false;
    }
}

void ComputeDirectWeights(const BlendNodeData& node, const BlendTreeSources& sources, float* weights)
{
    const DirectBlendData& direct = *node.direct;
    float sum = 0.0f;
    for (uint32_t j = 0; j < node.children.count; ++j)
    {
        float v = 0.0f;
        // A child without an entry in parameterIds, or with the no-parameter ID, keeps the
        // starting value 0.
        const uint32_t id = j < direct.parameterIds.count ? direct.parameterIds[j] : kBlendNoParameter;
        if (id != kBlendNoParameter && !ReadParameterAsFloat(sources, id, v))
            v = 0.0f;
        weights[j] = std::max(v, 0.0f);
        sum += v;
    }
    // Only sums above 1 are scaled down: 1.5 and 0.5 become 0.75 and 0.25, while 0.3 and 0.2 stay
    // as they are.
    if (sum > 1.0f && direct.normalize != 0)
        for (uint32_t j = 0; j < node.children.count; ++j)
            weights[j] /= sum;
}

// The child weights of an inner node; false leaves the scratch as it was.
bool ComputeInnerWeights(const BlendNodeData& node, const BlendTreeSources& sources, BlendTreeScratch& scratch)
{
    float x = 0.0f, y = 0.0f;
    switch (node.kind)
    {
    case BlendKind::Axis1D:
        if (!ReadParameterAsFloat(sources, node.firstParameterId, x))
            return false;
        break;
    case BlendKind::SimpleDirectional:
    case BlendKind::FreeformDirectional:
    case BlendKind::FreeformXY:
        if (!ReadParameterAsFloat(sources, node.firstParameterId, x) ||
            !ReadParameterAsFloat(sources, node.secondParameterId, y))
            return false;
        break;
    // Direct weights are finished here because they need the parameter sources, which
    // ComputeBlendNodeWeights is not given.
    case BlendKind::DirectWeights:
        if (node.direct.IsNull())
            return false;
        ComputeDirectWeights(node, sources, scratch.childWeights);
        return true;
    default:
        return false;
    }
    ComputeBlendNodeWeights(node, scratch, scratch.childWeights, x, y);
    return true;
}

// Weights divided by their total; with every child outside every band (a total of
// 0) each gets an even share rather than a division by zero.
void NormalizeOrShareEvenly(float* weights, uint32_t count, float total)
{
    for (uint32_t i = 0; i < count; ++i)
        weights[i] = total > 0.0f ? weights[i] * (1.0f / total) : 1.0f / float(count);
}

float ClipDuration(const BlendClipList& clips, uint32_t index)
{
    // A missing clip counts as length 0. Its leaf still takes a record and adds to the total
    // weight, which shortens the blended duration.
    if (index >= clips.count || clips.clips[index] == nullptr)
        return 0.0f;
    return clips.clips[index]->stopTime - clips.clips[index]->startTime;
}
} // namespace

// ---- Evaluation ----

void EvaluateBlendTree(const BlendTreeData& tree, const BlendTreeSources& sources, BlendTreeResult& result,
                       BlendTreeScratch& scratch, const BlendClipList& clips)
{
    // Index -1 marks an unused record. Its other fields keep their earlier values, so readers have
    // to go by the index; used records come first.
    for (uint32_t r = 0; r < result.recordCount; ++r)
        result.records[r].clipIndex = -1;
    result.duration = 0.0f;
    if (tree.nodeCount == 0 || scratch.size < tree.nodeCount)
    {
        result.duration = 1.0f;
        return;
    }
    float* nodeWeights = scratch.nodeWeights;
    // Only the root is set here. Another entry may hold a weight from an earlier evaluation until
    // its parent writes it, which is why node order matters.
    nodeWeights[0] = 1.0f;
    float total = 0.0f;
    uint32_t written = 0;
    int32_t ordinal = 0;
    for (uint32_t n = 0; n < tree.nodeCount; ++n)
    {
        const BlendNodeData& node = *tree.nodes[n];
        const float w = nodeWeights[n];
        if (node.clipIndex != kBlendInnerNode)
        {
            // Leaves of weight 0 take no record, and once the records are full, further leaves are
            // left out of the duration and the total too.
            if (w > 0.0f && written < result.recordCount)
            {
                BlendLeafRecord& record = result.records[written++];
                record.weight = w;
                record.clipIndex = int32_t(node.clipIndex);
                // A factor of 2 doubles the clip's length in the blend and gives a timeScale of
                // 0.5; a factor of 0 is read as 1. A negative factor keeps its sign here, but the
                // duration below uses the absolute length.
                record.timeScale = node.durationFactor == 0.0f ? 1.0f : 1.0f / node.durationFactor;
                record.mirror = node.mirror;
                record.cycleOffset = node.cycleOffset;
                record.leafOrdinal = ordinal;
                const float factor = node.durationFactor == 0.0f ? 1.0f : node.durationFactor;
                result.duration += std::fabs(ClipDuration(clips, node.clipIndex) * factor) * w;
                total += w;
            }
            // The ordinal also counts leaves without a record, so it identifies a leaf whatever
            // the current weights are: with leaf weights 0, 0.4 and 0.6 the two records carry
            // ordinals 1 and 2.
            ++ordinal;
            continue;
        }
        // The child weights go into an array of scratch.size entries, so a node with more children
        // than that is passed over.
        if (node.children.count == 0 || node.children.count > scratch.size)
            continue;
        ComputeInnerWeights(node, sources, scratch);
        for (uint32_t j = 0; j < node.children.count; ++j)
        {
            const uint32_t child = node.children[j];
            // The weight is assigned, not added: a node listed by two parents would keep the share
            // from the later one.
            if (child < tree.nodeCount)
                nodeWeights[child] = scratch.childWeights[j] * w;
        }
    }
    // Clips of 2 and 4 seconds at weight 0.25 each sum to 1.5 and, divided by the total of 0.5,
    // give 3. A total above 1, possible with direct weights, is not divided out.
    if (total == 0.0f)
        result.duration = 1.0f;
    else if (total < 1.0f)
        result.duration /= total;
}

// A null data pointer or a kind not handled here leaves weights as they were. The array needs one
// entry per child, as does scratch.offsets for the two freeform kinds.
void ComputeBlendNodeWeights(const BlendNodeData& node, BlendTreeScratch& scratch, float* weights, float x, float y)
{
    switch (node.kind)
    {
    case BlendKind::Axis1D:
        if (!node.linear.IsNull())
            ComputeLinearBlendWeights(*node.linear, weights, x);
        break;
    case BlendKind::SimpleDirectional:
        if (!node.twoAxis.IsNull())
            ComputeSimpleDirectionalWeights(*node.twoAxis, weights, x, y);
        break;
    case BlendKind::FreeformDirectional:
        if (!node.twoAxis.IsNull())
            ComputeFreeformDirectionalWeights(*node.twoAxis, weights, scratch.offsets, x, y);
        break;
    case BlendKind::FreeformXY:
        if (!node.twoAxis.IsNull())
            ComputeFreeformXYWeights(*node.twoAxis, weights, scratch.offsets, x, y);
        break;
    default:
        break;
    }
}

// ---- One axis ----

void ComputeLinearBlendWeights(const LinearBlendData& data, float* weights, float x)
{
    const uint32_t count = data.thresholds.count;
    if (count == 0)
        return;
    const float* t = data.thresholds.begin();
    // The negated test also catches NaN, for which every comparison is false, and puts it on the
    // first threshold. The thresholds have to be in ascending order.
    if (!(x >= t[0]))
        x = t[0];
    if (x > t[count - 1])
        x = t[count - 1];
    for (uint32_t i = 0; i < count; ++i)
        weights[i] = ComputeLinearChildWeight(t, count, i, x);
}

// The weight falls in a line from 1 at the child's own threshold to 0 at the neighbour on x's
// side. For thresholds 0, 1, 3 and x = 1.5, child 1 gets (1.5 - 3) / (1 - 3) = 0.75, child 2 gets
// (1.5 - 1) / (3 - 1) = 0.25, and child 0 gets 0 because its upper neighbour lies below x.
float ComputeLinearChildWeight(const float* t, uint32_t count, uint32_t i, float x)
{
    float b;
    if (t[i] > x)
    {
        if (i == 0)
            return 1.0f;
        b = t[i - 1];
        if (b > x)
            return 0.0f;
    }
    else
    {
        if (i == count - 1)
            return 1.0f;
        b = t[i + 1];
        if (b < x)
            return 0.0f;
    }
    const float span = t[i] - b;
    // The span is 0 only when this threshold equals the next and x sits on both; without the test
    // that would be 0 / 0.
    return span == 0.0f ? 1.0f : (x - b) / span;
}

// ---- Two axes ----

void ComputeSimpleDirectionalWeights(const TwoAxisBlendData& data, float* weights, float x, float y)
{
    const uint32_t count = data.positions.count;
    // Everything is cleared first because the code below assigns only the chosen children, and an
    // early return relies on the zeros.
    std::fill(weights, weights + count, 0.0f);
    if (count <= 1)
    {
        if (count == 1)
            weights[0] = 1.0f;
        return;
    }
    const float2* p = data.positions.begin();
    // A zero input has no direction to compare, so a child at the origin takes everything and
    // otherwise all share evenly.
    if (x == 0.0f && y == 0.0f)
    {
        for (uint32_t i = 0; i < count; ++i)
            if (IsOrigin(p[i]))
            {
                weights[i] = 1.0f;
                return;
            }
        std::fill(weights, weights + count, 1.0f / float(count));
        return;
    }
    int32_t centre = -1, first = -1, second = -1;
    float bestFirst = -100000.0f, bestSecond = -100000.0f;
    for (uint32_t i = 0; i < count; ++i)
    {
        if (IsOrigin(p[i]))
        {
            if (centre != -1)
                return; // two children at the origin: no weights at all
            centre = int32_t(i);
            continue;
        }
        const float length = Length(p[i]);
        const float2 u{p[i].x / length, p[i].y / length};
        // Using the child's unit direction keeps its distance out of the choice. A positive cross
        // means the input lies counter-clockwise of the child; the closest direction on each side
        // is kept. A child exactly in line with the input competes for second.
        const float dot = u.x * x + u.y * y;
        const float cross = u.x * y - u.y * x;
        if (cross > 0.0f)
        {
            if (dot > bestFirst)
                bestFirst = dot, first = int32_t(i);
        }
        else if (dot > bestSecond)
            bestSecond = dot, second = int32_t(i);
    }
    // c is the share left for the centre. It stays 1 when children were found on one side only, so
    // the chosen child gets nothing beyond its part of c.
    float c = 1.0f;
    if (first != -1 && second != -1)
    {
        const float2 a = p[first], b = p[second];
        // Solves input = wa * a + wb * b. With a = (1, 0), b = (0, 1) and input (0.25, 0.5), wa is
        // 0.25, wb 0.5 and c 0.25. Input (1, 1) gives 1 and 1 with c = -1, so the pair is scaled
        // back to 0.5 each and the centre gets nothing.
        const float det = a.x * b.y - a.y * b.x;
        float wa = (b.y * x - b.x * y) / det;
        float wb = (a.x * y - a.y * x) / det;
        c = 1.0f - wa - wb;
        if (c < 0.0f)
        {
            const float sum = wa + wb;
            wa /= sum;
            wb /= sum;
            c = 0.0f;
        }
        else if (c > 1.0f)
        {
            // Here wa + wb is negative, meaning that the input points away from the pair.
            wa = wb = 0.0f;
            c = 1.0f;
        }
        weights[first] = wa;
        weights[second] = wb;
    }
    // Without a centre child its share is spread over all children, the chosen two included, which
    // keeps the sum at 1: with just those two, 0.25 and 0.5 from the example above become 0.375
    // and 0.625.
    if (centre != -1)
        weights[centre] = c;
    else
        for (uint32_t i = 0; i < count; ++i)
            weights[i] += c / float(count);
}

void ComputeFreeformDirectionalWeights(const TwoAxisBlendData& data, float* weights, float2* offsets, float x, float y)
{
    const uint32_t count = data.positions.count;
    if (count == 0)
        return;
    const float2 input{x, y};
    const float m = Length(input);
    for (uint32_t i = 0; i < count; ++i)
    {
        const float2 p = data.positions[i];
        const float r = data.magnitudes[i];
        // An offset holds the signed angle from child to input and the difference of their
        // magnitudes. The origin has no direction, so the angle is taken as 0, which also avoids
        // dividing by a zero length.
        if (IsOrigin(input) || IsOrigin(p))
        {
            offsets[i] = float2{0.0f, m - r};
            continue;
        }
        // Rounding can push the quotient just past 1, where acos returns NaN.
        const float cosine = std::clamp(Dot(p, input) / (m * Length(p)), -1.0f, 1.0f);
        float theta = std::acos(cosine);
        if (p.x * y - p.y * x < 0.0f)
            theta = -theta;
        offsets[i] = float2{theta, m - r};
    }
    float total = 0.0f;
    for (uint32_t i = 0; i < count; ++i)
    {
        // The angle alone sets the first bound: 1 in the child's direction, 0.5 at 90 degrees, 0
        // opposite. Listed neighbours can only lower it, and one that reaches 0 ends the search.
        float w = std::fabs(offsets[i].x) * -kInversePi + 1.0f;
        const BlobArray<uint32_t>& list = data.neighbours[i];
        for (uint32_t k = 0; k < list.count; ++k)
        {
            const float g = ComputePolarPairWeight(data, offsets, i, list[k], input);
            if (g <= 0.0f)
            {
                w = 0.0f;
                break;
            }
            w = std::min(w, g);
        }
        weights[i] = w;
        total += w;
    }
    NormalizeOrShareEvenly(weights, count, total);
}

float ComputePolarPairWeight(const TwoAxisBlendData& data, const float2* offsets, uint32_t i, uint32_t j,
                             const float2& input)
{
    const uint32_t n = data.positions.count;
    // The pair tables are n x n with i running fastest, the same order ComputeFreeformXYWeights
    // reads; whoever fills them has to follow it.
    const uint32_t k = i + j * n;
    const float2 pair = data.pairVectors[k];
    const float s = data.pairScales[k];
    const float thetaI = offsets[i].x, di = offsets[i].y;
    // A child at the origin has no angle of its own, so the pair's angle is replaced by the one
    // between the input and the other child. With the input at the origin, px repeats the pair's
    // angle instead of using thetaI.
    float bx = pair.x, px = thetaI;
    if (IsOrigin(data.positions[i]))
        bx = offsets[j].x;
    else if (IsOrigin(data.positions[j]))
        bx = thetaI;
    else if (pair.x == 0.0f || IsOrigin(input))
        px = pair.x;
    // One minus the offset's projection onto the pair vector, relative to that vector's squared
    // length. Away from the origin cases, a pair of (1, 0) and a thetaI of 0.25 give 0.75.
    return 1.0f - (bx * px + pair.y * (di * s)) / (bx * bx + pair.y * pair.y);
}

void ComputeFreeformXYWeights(const TwoAxisBlendData& data, float* weights, float2* offsets, float x, float y)
{
    const uint32_t count = data.positions.count;
    if (count == 0)
        return;
    for (uint32_t i = 0; i < count; ++i)
        offsets[i] = float2{x - data.positions[i].x, y - data.positions[i].y};
    float total = 0.0f;
    for (uint32_t i = 0; i < count; ++i)
    {
        float w = 1.0f;
        const BlobArray<uint32_t>& list = data.neighbours[i];
        for (uint32_t k = 0; k < list.count; ++k)
        {
            const uint32_t j = list[k];
            if (j == i)
                continue;
            const uint32_t pair = i + j * count;
            // At the child's own position g is 1, and it drops as the input moves along the pair
            // vector. An offset of (0.5, 0), a pair vector of (2, 0) and a scale of 0.25 give 1 -
            // 1 * 0.25 = 0.75. Values above 1 are capped because w starts at 1.
            const float g = 1.0f - Dot(offsets[i], data.pairVectors[pair]) * data.pairScales[pair];
            if (g < 0.0f)
            {
                w = 0.0f;
                break;
            }
            w = std::min(w, g);
        }
        weights[i] = w;
        total += w;
    }
    NormalizeOrShareEvenly(weights, count, total);
}

// ---- Records ----

BlendTreeSources* CreateBlendTreeSources(memory::Allocator& allocator)
{
    return memory::NewRecord<BlendTreeSources>(allocator);
}

void DestroyBlendTreeSources(BlendTreeSources* sources, memory::Allocator& allocator)
{
    // Only the record goes; the table and values it points to are left alone.
    allocator.Deallocate(sources);
}

BlendTreeResult* CreateBlendTreeResult(uint32_t recordCount, memory::Allocator& allocator)
{
    BlendTreeResult* result = memory::NewRecord<BlendTreeResult>(allocator);
    // This bounds how many leaves an evaluation can report; CountBlendTreeLeaves gives a number
    // that leaves none out.
    result->recordCount = recordCount;
    result->records = memory::NewArray<BlendLeafRecord>(allocator, recordCount);
    return result;
}

void DestroyBlendTreeResult(BlendTreeResult* result, memory::Allocator& allocator)
{
    if (result == nullptr)
        return;
    allocator.Deallocate(result->records);
    allocator.Deallocate(result);
}

BlendTreeScratch* CreateBlendTreeScratch(uint32_t size, memory::Allocator& allocator)
{
    BlendTreeScratch* scratch = memory::NewRecord<BlendTreeScratch>(allocator);
    // The size has to cover the node count and the largest child count, as computed by
    // BlendTreeScratchSize, since EvaluateBlendTree tests both against it.
    scratch->size = size;
    scratch->nodeWeights = memory::NewArray<float>(allocator, size, 4);
    scratch->childWeights = memory::NewArray<float>(allocator, size, 4);
    scratch->spare = memory::NewArray<float>(allocator, size, 4);
    scratch->offsets = memory::NewArray<float2>(allocator, size, 4);
    return scratch;
}

void DestroyBlendTreeScratch(BlendTreeScratch* scratch, memory::Allocator& allocator)
{
    if (scratch == nullptr)
        return;
    allocator.Deallocate(scratch->nodeWeights);
    allocator.Deallocate(scratch->childWeights);
    allocator.Deallocate(scratch->spare);
    allocator.Deallocate(scratch->offsets);
    allocator.Deallocate(scratch);
}

// ---- Building ----

BlendTreeData* CreateBlendTreeData(uint32_t nodeCount, memory::Allocator& allocator)
{
    BlendTreeData* tree = memory::NewRecord<BlendTreeData>(allocator);
    tree->nodeCount = nodeCount;
    // The node pointers are left to be filled in. Evaluation and the two counting functions
    // dereference each one without a null test.
    AllocateArray(tree->nodes, nodeCount, allocator);
    return tree;
}

BlendNodeData* CreateBlendNodeData(uint32_t kind, uint32_t childCount, memory::Allocator& allocator)
{
    BlendNodeData* node = memory::NewRecord<BlendNodeData>(allocator);
    node->kind = kind;
    if (childCount == 0)
        return node;
    AllocateArray(node->children, childCount, allocator);
    if (kind == BlendKind::Axis1D)
    {
        node->linear = memory::NewRecord<LinearBlendData>(allocator);
        AllocateArray(node->linear->thresholds, childCount, allocator);
    }
    else if (kind == BlendKind::DirectWeights)
    {
        node->direct = memory::NewRecord<DirectBlendData>(allocator);
        AllocateArray(node->direct->parameterIds, childCount, allocator);
    }
    else
    {
        // Every kind other than Axis1D and DirectWeights lands here. The pair tables take the
        // square of the child count, 16 entries for 4 children; the product is 32-bit, so
        // childCount has to stay below 65536.
        node->twoAxis = memory::NewRecord<TwoAxisBlendData>(allocator);
        TwoAxisBlendData& data = *node->twoAxis;
        AllocateArray(data.positions, childCount, allocator);
        AllocateArray(data.magnitudes, childCount, allocator);
        AllocateArray(data.pairVectors, childCount * childCount, allocator);
        AllocateArray(data.pairScales, childCount * childCount, allocator);
        // Only the outer array is made here; each child's list gets its own block through
        // AllocateNeighbourList.
        AllocateArray(data.neighbours, childCount, allocator);
    }
    return node;
}

void AllocateNeighbourList(BlobArray<uint32_t>& list, uint32_t count, memory::Allocator& allocator)
{
    AllocateArray(list, count, allocator);
}

void DestroyBlendNodeData(BlendNodeData* node, memory::Allocator& allocator)
{
    if (node == nullptr)
        return;
    FreeArray(node->children, allocator);
    // Each data block is found by its pointer and not by the node's kind, so a kind changed after
    // creation does not affect what is freed.
    if (LinearBlendData* linear = node->linear.Get())
    {
        FreeArray(linear->thresholds, allocator);
        allocator.Deallocate(linear);
    }
    if (DirectBlendData* direct = node->direct.Get())
    {
        FreeArray(direct->parameterIds, allocator);
        allocator.Deallocate(direct);
    }
    if (TwoAxisBlendData* data = node->twoAxis.Get())
    {
        // The inner lists go first because they are reached through the neighbours array, which is
        // freed below.
        for (BlobArray<uint32_t>& list : data->neighbours)
            FreeArray(list, allocator);
        FreeArray(data->positions, allocator);
        FreeArray(data->magnitudes, allocator);
        FreeArray(data->pairVectors, allocator);
        FreeArray(data->pairScales, allocator);
        FreeArray(data->neighbours, allocator);
        allocator.Deallocate(data);
    }
    allocator.Deallocate(node);
}

void DestroyBlendTreeData(BlendTreeData* tree, memory::Allocator& allocator)
{
    if (tree == nullptr)
        return;
    // Blocks are freed one by one, so this fits only trees put together by the create functions
    // with this same allocator, and no node may appear twice in the array.
    for (RelativePointer<BlendNodeData>& node : tree->nodes)
        DestroyBlendNodeData(node.Get(), allocator);
    FreeArray(tree->nodes, allocator);
    allocator.Deallocate(tree);
}

uint32_t CountBlendTreeLeaves(const BlendTreeData& tree)
{
    uint32_t leaves = 0;
    // Leaves count whatever their weight, so the result is also one more than the highest
    // leafOrdinal.
    for (const RelativePointer<BlendNodeData>& node : tree.nodes)
        leaves += node->clipIndex != kBlendInnerNode ? 1u : 0u;
    return leaves;
}

uint32_t BlendTreeScratchSize(const BlendTreeData& tree)
{
    // Node weights are indexed by node, child weights and offsets by place in a child list, and
    // one size serves both: 4 nodes, one of them listing 6 children, need 6.
    uint32_t size = tree.nodeCount;
    for (const RelativePointer<BlendNodeData>& node : tree.nodes)
        size = std::max(size, node->children.count);
    return size;
}
} // namespace vuzezuz
