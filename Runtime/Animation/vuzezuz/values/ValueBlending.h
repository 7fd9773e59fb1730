#pragma once

#include "Runtime/Animation/vuzezuz/values/ValueArrays.h"

// The per-value arithmetic of the playables: weighted mixing of several inputs,
// layer blending, additive differences. Each walks the flat typed runs of its
// arguments (which share one table) and allocates nothing.
namespace vuzezuz
{
// Adds an input of weight w to an accumulator (values, weights, touched mask, all
// cleared before the first input), for every value the input mask marks. The
// int of the heaviest input wins; on equal weights the earlier one stays.
void AccumulateWeightedValues(ParameterValueArray& values, ValueWeights& weights, ValueMask& touched,
                              const ParameterValueArray& input, const ValueMask& inputMask, float weight);
// With defaults, touched positions, scales, floats and quaternions whose weight
// is below 1 are completed by the default's share; every touched quaternion is
// then normalised. defaults may be null.
void CompleteWeightedValues(ParameterValueArray& values, const ValueMask& touched, const ValueWeights& weights,
                            const ParameterValueArray* defaults);
// Blends a layer's values into the output under the layer's mask. A value still
// pending (nothing from an earlier layer) blends from the base values, otherwise
// from the output itself; it is no longer pending afterwards.
void BlendLayerValues(const ParameterValueArray& base, const ParameterValueArray& layer, const ValueMask& layerMask,
                      bool additive, ParameterValueArray& output, ValueMask& pending, float weight);
// values -= reference for the masked values (quaternions: conj(reference) x value).
void SubtractReferenceValues(const ParameterValueArray& reference, ParameterValueArray& values, const ValueMask& mask);
// destination += w (a - b) for the masked values (quaternions: the weighted
// rotation from b to a applied after the destination).
void AddWeightedDifference(const ParameterValueArray& a, const ParameterValueArray& b,
                           ParameterValueArray& destination, const ValueMask& mask, float weight);
} // namespace vuzezuz
