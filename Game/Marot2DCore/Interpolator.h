#pragma once

// Keyform blending. A keyed object's keyforms are stored one per combination of
// its parameters' pivots; each frame the pivot search finds where the current
// values fall (index and weight t per parameter), the combination set-up lists
// the keyforms around them with their weights, and the blends mix scalars,
// integers, point arrays and rotation forms. The order of the arithmetic is part
// of the result (later transforms build on it), so every formula keeps it.
//
// Prepare runs the search and the set-up once for an object; the Blend* calls
// then mix any of its keyed values with what Prepare left in the model context's
// scratch. More than six parameters between pivots (over 64 combinations) cannot
// be blended: Prepare logs it and returns kTooManyCombinations, and the object
// keeps its last shape for the frame.

#include "Game/Marot2DCore/ModelContext.h"

namespace Marot2D
{
struct Interpolator : System::Object
{
    static constexpr int32_t kTooManyCombinations = -1;
    static constexpr float kEpsilon = 1e-4f;

    // The number of parameters strictly between two pivots, or kTooManyCombinations.
    static int32_t Prepare(Marot2DModelContext* context, PivotManager* pivots, BoolArray* outside);

    static float BlendFloat(Marot2DModelContext* context, int32_t interpolated, FloatArray* values);
    static int32_t BlendInt(Marot2DModelContext* context, int32_t interpolated, IntArray* values);
    // Point count x,y pairs; point i goes to output[offset + i x stride] and the
    // element after it.
    static void BlendPoints(Marot2DModelContext* context, int32_t interpolated, int32_t pointCount,
                            ri2var::Array<FloatArray*>* keyforms, FloatArray* output, int32_t offset, int32_t stride);
    static void BlendForm(Marot2DModelContext* context, int32_t interpolated, ri2var::Array<AffineForm*>* forms,
                          AffineForm* output);

    // Prepare and one blend; too many combinations raise IndexOutOfRangeException
    // after the log lines.
    static float InterpolateFloat(Marot2DModelContext* context, PivotManager* pivots, BoolArray* outside,
                                  FloatArray* values);
    static int32_t InterpolateInt(Marot2DModelContext* context, PivotManager* pivots, BoolArray* outside,
                                  IntArray* values);
    static void InterpolatePoints(Marot2DModelContext* context, PivotManager* pivots, BoolArray* outside,
                                  int32_t pointCount, ri2var::Array<FloatArray*>* keyforms, FloatArray* output,
                                  int32_t offset, int32_t stride);

    static void Describe(ri2var::ClassBuilder<Interpolator>& c);
};
} // namespace Marot2D
