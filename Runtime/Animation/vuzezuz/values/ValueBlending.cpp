/*
 * Mixes, layers and subtracts arrays of animated values slot by slot, with masks deciding which
 * slots take part. One path sums inputs: AccumulateWeightedValues runs once per input, then
 * CompleteWeightedValues once at the end. The other stacks layers with BlendLayerValues, where the
 * pending mask carries from call to call which slots have no result yet. SubtractReferenceValues
 * turns values into differences that an additive layer can put back. Quaternions and ints have
 * rules of their own, and bool runs are not touched.
 */
#include "Runtime/Animation/vuzezuz/values/ValueBlending.h"

#include "Runtime/Animation/vuzezuz/math/Quaternion.h"

#include <algorithm>

namespace vuzezuz
{
namespace
{
// The loops stop at the shortest run, so runs of different lengths are never indexed past their
// end, and one empty run turns the whole step into a no-op.
template <class... Runs> uint32_t SharedCount(const Runs&... runs)
{
    return std::min({runs.count...});
}

// Positions, scales and floats share one rule: value type V with a plain sum.
template <class V>
void AccumulateLinearRun(BlobArray<V>& values, BlobArray<float>& weights, BlobArray<uint8_t>& touched,
                         const BlobArray<V>& input, const BlobArray<uint8_t>& mask, float weight)
{
    const uint32_t count = SharedCount(values, weights, touched, input, mask);
    for (uint32_t i = 0; i < count; ++i)
    {
        if (mask[i] == 0)
            continue;
        // The first input to mark a slot resets it, so old contents do not leak in as long as
        // touched was cleared. Inputs of 2 at weight 0.25 and 6 at weight 0.5 leave the sum 3.5
        // and the weight 0.75.
        if (touched[i] == 0)
        {
            weights[i] = 0.0f;
            values[i] = V();
            touched[i] = 1;
        }
        weights[i] += weight;
        values[i] = values[i] + input[i] * weight;
    }
}

template <class V>
void CompleteLinearRun(BlobArray<V>& values, const BlobArray<uint8_t>& touched, const BlobArray<float>& weights,
                       const BlobArray<V>& defaults)
{
    const uint32_t count = SharedCount(values, touched, weights, defaults);
    for (uint32_t i = 0; i < count; ++i)
    {
        // Adds the missing share instead of dividing by the weight: a sum of 3.5 at weight 0.75
        // with a default of 4 gives 4.5. A total weight above 1 is not scaled back, and untouched
        // slots do not receive the default.
        if (touched[i] != 0 && weights[i] < 1.0f)
            values[i] = values[i] + defaults[i] * (1.0f - weights[i]);
    }
}

template <class V>
void BlendLinearRun(const BlobArray<V>& base, const BlobArray<V>& layer, const BlobArray<uint8_t>& mask, bool additive,
                    BlobArray<V>& output, BlobArray<uint8_t>& pending, float weight)
{
    const uint32_t count = SharedCount(base, layer, mask, output, pending);
    for (uint32_t i = 0; i < count; ++i)
    {
        if (mask[i] == 0)
            continue;
        // With lower 2, layer 6 and weight 0.25, an override gives 3 and an additive layer 3.5. An
        // override of weight 1 or more copies the layer exactly.
        const V lower = pending[i] != 0 ? base[i] : output[i];
        if (additive)
            output[i] = layer[i] * weight + lower;
        else if (weight < 1.0f)
            output[i] = lower + (layer[i] - lower) * weight;
        else
            output[i] = layer[i];
        // Cleared even at weight 0: the slot then holds the base value, and the next layer has to
        // build on the output. Slots outside the mask stay pending.
        pending[i] = 0;
    }
}

template <class V>
void SubtractLinearRun(const BlobArray<V>& reference, BlobArray<V>& values, const BlobArray<uint8_t>& mask)
{
    const uint32_t count = SharedCount(reference, values, mask);
    for (uint32_t i = 0; i < count; ++i)
    {
        // Works in place, so it must run once per set of values: 5 against a reference of 3
        // becomes 2, and a second call would make it -1.
        if (mask[i] != 0)
            values[i] = values[i] - reference[i];
    }
}

template <class V>
void AddDifferenceLinearRun(const BlobArray<V>& a, const BlobArray<V>& b, BlobArray<V>& destination,
                            const BlobArray<uint8_t>& mask, float weight)
{
    const uint32_t count = SharedCount(a, b, destination, mask);
    for (uint32_t i = 0; i < count; ++i)
    {
        // Only the distance from b to a counts: 10 with a = 5, b = 3 and weight 0.5 becomes 11.
        if (mask[i] != 0)
            destination[i] = destination[i] + (a[i] - b[i]) * weight;
    }
}
} // namespace

void AccumulateWeightedValues(ParameterValueArray& values, ValueWeights& weights, ValueMask& touched,
                              const ParameterValueArray& input, const ValueMask& inputMask, float weight)
{
    AccumulateLinearRun(values.m_PositionValues, weights.m_PositionValues, touched.m_PositionValues,
                        input.m_PositionValues, inputMask.m_PositionValues, weight);
    AccumulateLinearRun(values.m_ScaleValues, weights.m_ScaleValues, touched.m_ScaleValues, input.m_ScaleValues,
                        inputMask.m_ScaleValues, weight);
    AccumulateLinearRun(values.m_FloatValues, weights.m_FloatValues, touched.m_FloatValues, input.m_FloatValues,
                        inputMask.m_FloatValues, weight);

    const uint32_t quaternions = SharedCount(values.m_QuaternionValues, weights.m_QuaternionValues,
                                             touched.m_QuaternionValues, input.m_QuaternionValues,
                                             inputMask.m_QuaternionValues);
    for (uint32_t i = 0; i < quaternions; ++i)
    {
        if (inputMask.m_QuaternionValues[i] == 0)
            continue;
        float4& value = values.m_QuaternionValues[i];
        if (touched.m_QuaternionValues[i] == 0)
        {
            weights.m_QuaternionValues[i] = 0.0f;
            value = float4{};
            touched.m_QuaternionValues[i] = 1;
        }
        weights.m_QuaternionValues[i] += weight;
        // q and -q are the same rotation, so the input is aligned with the running sum first;
        // opposite signs would cancel out instead of averaging. The sum is not unit length until
        // CompleteWeightedValues has run.
        value = value + QuatAlign(value, input.m_QuaternionValues[i]) * weight;
    }

    const uint32_t ints = SharedCount(values.m_IntValues, weights.m_IntValues, touched.m_IntValues, input.m_IntValues,
                                      inputMask.m_IntValues);
    for (uint32_t i = 0; i < ints; ++i)
    {
        if (inputMask.m_IntValues[i] == 0)
            continue;
        if (touched.m_IntValues[i] == 0)
        {
            // For ints the weight slot holds the largest weight so far, not a sum. Starting below
            // zero lets an input of weight 0 still deliver its value. With weights 0.3, 0.5 and
            // 0.5 the second input's int stays.
            weights.m_IntValues[i] = -1.0f;
            values.m_IntValues[i] = 0;
            touched.m_IntValues[i] = 1;
        }
        if (weight > weights.m_IntValues[i])
        {
            weights.m_IntValues[i] = weight;
            values.m_IntValues[i] = input.m_IntValues[i];
        }
    }
}

// Call it once, after the last input: the weights are not raised here, so a second call would add
// the default's share again. Ints hold one input's value rather than a mix and need no completion.
void CompleteWeightedValues(ParameterValueArray& values, const ValueMask& touched, const ValueWeights& weights,
                            const ParameterValueArray* defaults)
{
    if (defaults != nullptr)
    {
        CompleteLinearRun(values.m_PositionValues, touched.m_PositionValues, weights.m_PositionValues,
                          defaults->m_PositionValues);
        CompleteLinearRun(values.m_ScaleValues, touched.m_ScaleValues, weights.m_ScaleValues, defaults->m_ScaleValues);
        CompleteLinearRun(values.m_FloatValues, touched.m_FloatValues, weights.m_FloatValues, defaults->m_FloatValues);
        const uint32_t count = SharedCount(values.m_QuaternionValues, touched.m_QuaternionValues,
                                           weights.m_QuaternionValues, defaults->m_QuaternionValues);
        for (uint32_t i = 0; i < count; ++i)
        {
            const float weight = weights.m_QuaternionValues[i];
            float4& value = values.m_QuaternionValues[i];
            // The default has to join before the normalisation below. Normalising first would
            // stretch a sum of weight 0.25 to full length and give it too much pull against the
            // default's 0.75.
            if (touched.m_QuaternionValues[i] != 0 && weight < 1.0f)
                value = value + QuatAlign(value, defaults->m_QuaternionValues[i]) * (1.0f - weight);
        }
    }
    const uint32_t count = SharedCount(values.m_QuaternionValues, touched.m_QuaternionValues);
    for (uint32_t i = 0; i < count; ++i)
    {
        if (touched.m_QuaternionValues[i] != 0)
            values.m_QuaternionValues[i] = QuatNormalize(values.m_QuaternionValues[i]);
    }
}

// Layers go in from the bottom up, with the same output and pending mask. A slot must be pending
// before the first layer to start from the base; one that no layer masks is never written.
void BlendLayerValues(const ParameterValueArray& base, const ParameterValueArray& layer, const ValueMask& layerMask,
                      bool additive, ParameterValueArray& output, ValueMask& pending, float weight)
{
    BlendLinearRun(base.m_PositionValues, layer.m_PositionValues, layerMask.m_PositionValues, additive,
                   output.m_PositionValues, pending.m_PositionValues, weight);
    BlendLinearRun(base.m_ScaleValues, layer.m_ScaleValues, layerMask.m_ScaleValues, additive, output.m_ScaleValues,
                   pending.m_ScaleValues, weight);

    const uint32_t floats = SharedCount(base.m_FloatValues, layer.m_FloatValues, layerMask.m_FloatValues,
                                        output.m_FloatValues, pending.m_FloatValues);
    for (uint32_t i = 0; i < floats; ++i)
    {
        if (layerMask.m_FloatValues[i] == 0)
            continue;
        const float lower = pending.m_FloatValues[i] != 0 ? base.m_FloatValues[i] : output.m_FloatValues[i];
        const float value = layer.m_FloatValues[i];
        // The rule of BlendLinearRun, but with the override as two weighted terms, which can round
        // differently in the last bits than the template would.
        if (additive)
            output.m_FloatValues[i] = weight * value + lower;
        else if (weight < 1.0f)
            output.m_FloatValues[i] = weight * value + (1.0f - weight) * lower;
        else
            output.m_FloatValues[i] = value;
        pending.m_FloatValues[i] = 0;
    }

    const uint32_t quaternions = SharedCount(base.m_QuaternionValues, layer.m_QuaternionValues,
                                             layerMask.m_QuaternionValues, output.m_QuaternionValues,
                                             pending.m_QuaternionValues);
    for (uint32_t i = 0; i < quaternions; ++i)
    {
        if (layerMask.m_QuaternionValues[i] == 0)
            continue;
        const float4 lower =
            pending.m_QuaternionValues[i] != 0 ? base.m_QuaternionValues[i] : output.m_QuaternionValues[i];
        const float4& value = layer.m_QuaternionValues[i];
        // Quaternion products do not commute: the weighted delta goes on the right of lower, to
        // match the conj(reference) x value form of SubtractReferenceValues. Only the partial
        // override is normalised, because a straight mix of two unit quaternions can come out
        // shorter than 1.
        if (additive)
            output.m_QuaternionValues[i] = QuatMul(lower, QuatWeight(value, weight));
        else if (weight < 1.0f)
            output.m_QuaternionValues[i] = QuatNormalize(lower + (QuatAlign(lower, value) - lower) * weight);
        else
            output.m_QuaternionValues[i] = value;
        pending.m_QuaternionValues[i] = 0;
    }

    const uint32_t ints = SharedCount(base.m_IntValues, layer.m_IntValues, layerMask.m_IntValues, output.m_IntValues,
                                      pending.m_IntValues);
    for (uint32_t i = 0; i < ints; ++i)
    {
        if (layerMask.m_IntValues[i] == 0)
            continue;
        // Ints cannot be mixed, so the layer wins only above half weight, additive or not; at
        // exactly 0.5 the lower value stays. A pending slot then still needs the base copied in,
        // as the output has no result for it yet.
        if (weight > 0.5f)
            output.m_IntValues[i] = layer.m_IntValues[i];
        else if (pending.m_IntValues[i] != 0)
            output.m_IntValues[i] = base.m_IntValues[i];
        pending.m_IntValues[i] = 0;
    }
}

void SubtractReferenceValues(const ParameterValueArray& reference, ParameterValueArray& values, const ValueMask& mask)
{
    SubtractLinearRun(reference.m_PositionValues, values.m_PositionValues, mask.m_PositionValues);
    SubtractLinearRun(reference.m_ScaleValues, values.m_ScaleValues, mask.m_ScaleValues);
    SubtractLinearRun(reference.m_FloatValues, values.m_FloatValues, mask.m_FloatValues);
    const uint32_t count = SharedCount(reference.m_QuaternionValues, values.m_QuaternionValues,
                                       mask.m_QuaternionValues);
    for (uint32_t i = 0; i < count; ++i)
    {
        // For unit quaternions, reference x result gives the value back, so an additive layer of
        // weight 1 on top of the reference restores the original rotation.
        if (mask.m_QuaternionValues[i] != 0)
            values.m_QuaternionValues[i] =
                QuatNormalize(QuatMul(QuatConj(reference.m_QuaternionValues[i]), values.m_QuaternionValues[i]));
    }
}

void AddWeightedDifference(const ParameterValueArray& a, const ParameterValueArray& b,
                           ParameterValueArray& destination, const ValueMask& mask, float weight)
{
    AddDifferenceLinearRun(a.m_PositionValues, b.m_PositionValues, destination.m_PositionValues,
                           mask.m_PositionValues, weight);
    AddDifferenceLinearRun(a.m_ScaleValues, b.m_ScaleValues, destination.m_ScaleValues, mask.m_ScaleValues, weight);
    AddDifferenceLinearRun(a.m_FloatValues, b.m_FloatValues, destination.m_FloatValues, mask.m_FloatValues, weight);
    const uint32_t count = SharedCount(a.m_QuaternionValues, b.m_QuaternionValues, destination.m_QuaternionValues,
                                       mask.m_QuaternionValues);
    for (uint32_t i = 0; i < count; ++i)
    {
        if (mask.m_QuaternionValues[i] == 0)
            continue;
        // With a destination equal to b and weight 1, b x conj(b) x a yields a. The operand order
        // matters here too.
        const float4 difference = QuatMul(QuatConj(b.m_QuaternionValues[i]), a.m_QuaternionValues[i]);
        destination.m_QuaternionValues[i] =
            QuatNormalize(QuatMul(destination.m_QuaternionValues[i], QuatWeight(difference, weight)));
    }
}
} // namespace vuzezuz
