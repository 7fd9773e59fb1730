/*
 * Blends keyed values (floats, integers, points, rotation forms) according to where the model's
 * parameters currently lie between their key values. A blend has two stages. Prepare locates each
 * parameter among its keys and writes the keyform indices and interpolation factors into tables on
 * the context, then a Blend method reads those tables to mix the chosen keyforms. The tables are
 * shared scratch space, so blends must run after their own Prepare and before the next one on that
 * context. The Interpolate methods do both stages in one call.
 */
#include "Game/Marot2DCore/Interpolator.h"

#include "Game/Marot2DCore/Marot2DVocabulary.h"

#include <cstring>

using namespace ri2var;

namespace Marot2D
{
namespace
{
constexpr int16_t kIndexTerminator = 0x7FFF;

inline float Lerp(float a, float b, float t)
{
    return a + (b - a) * t;
}

// The difference is taken in integers and the fraction of the result is dropped: 3 and 4 at t =
// 0.5 give 3.5, stored as 3.
inline int32_t LerpInt(int32_t a, int32_t b, float t)
{
    return TruncateToInt32(float(a) + float(b - a) * t);
}

// The weight of combination k: the product, parameter by parameter in order
// from 1, of t where bit j of k is set and 1 - t where it is clear.
float CombinationWeight(const float* t, int32_t interpolated, int32_t k)
{
    // With t = {0.25, 0.5}, combination 1 has bit 0 set and bit 1 clear, so its weight is 0.25 *
    // (1 - 0.5) = 0.125.
    float weight = 1.0f;
    for (int32_t j = 0; j < interpolated; ++j)
        weight *= ((k >> j) & 1) != 0 ? t[j] : 1.0f - t[j];
    return weight;
}

// The keyform arrays of the combinations, each checked to hold the points.
struct PointKeyforms
{
    // Borrowed pointers into the keyform arrays; only the slots below the combination count are
    // filled.
    const float* form[Marot2DModelContext::kMaxCombinations];
};

// Point by point, the keyforms' coordinates summed with the weights.
inline void SumWeighted(const float* w, int32_t count, const PointKeyforms& keys, int32_t end, int32_t stride,
                        float* out)
{
    // Keyforms are packed pairs, while the output advances by stride, so whatever lies between the
    // output pairs is left alone. With stride 5 the points land at 0-1, 5-6, 10-11.
    for (int32_t i = 0, o = 0; i < end; i += 2, o += stride)
        for (int32_t c = 0; c < 2; ++c)
        {
            float sum = w[0] * keys.form[0][i + c];
            for (int32_t k = 1; k < count; ++k)
                sum += w[k] * keys.form[k][i + c];
            out[o + c] = sum;
        }
}

// Resolves each combination's table index to its keyform once, with the null and length checks
// done here, because the blend loops then read through raw pointers without checks.
void GatherPointKeyforms(Marot2DModelContext* context, int32_t count, ri2var::Array<FloatArray*>* keyforms,
                         int32_t pointCount, PointKeyforms& out)
{
    const int16_t* indices = context->_pivotTableIndices->Data();
    for (int32_t k = 0; k < count; ++k)
    {
        FloatArray* form = (*keyforms)[indices[k]];
        if (form == nullptr)
            RaiseNullReference();
        if (int64_t(form->Length()) < int64_t(pointCount) * 2)
            RaiseIndexOutOfRange();
        out.form[k] = form->Data();
    }
}
} // namespace

// ---- Pivots ----

int32_t ParamPivots::ParamIndex(Marot2DModelContext* context)
{
    // The cached index holds only for the context's init version it was looked up under; a new
    // version forces another lookup by identifier.
    if (_indexInitVersion == context->GetInitVersion() && _paramIndex != kParamIndexNotInit)
        return _paramIndex;
    _paramIndex = kParamIndexNotInit;
    _paramIndex = context->GetParamIndex(_paramId);
    _indexInitVersion = context->GetInitVersion();
    return _paramIndex;
}

// Reports whether a blend over these pivots has to be recomputed, stopping at the first parameter
// found updated.
bool PivotManager::CheckParamUpdated(Marot2DModelContext* context)
{
    if (context->RequireSetup())
        return true;
    const int32_t initVersion = context->GetInitVersion();
    for (int32_t i = int32_t(_paramPivots->Length()) - 1; i >= 0; --i)
    {
        ParamPivots* pivots = _paramPivots->Data()[i];
        int32_t index = pivots->_paramIndex;
        if (pivots->_indexInitVersion != initVersion || index == ParamPivots::kParamIndexNotInit)
        {
            // The looked-up index is not cached here. The stale one is cleared and the old version
            // kept, so ParamIndex still does its own lookup and stores the result.
            if (pivots->_indexInitVersion != initVersion)
                pivots->_paramIndex = ParamPivots::kParamIndexNotInit;
            index = context->GetParamIndex(pivots->_paramId);
        }
        if (context->IsParamUpdated(index))
            return true;
    }
    return false;
}

// Finds each parameter's key and fraction, and returns how many lie between two keys. With keys
// {0, 10, 30} and value 15, the index is 1 and t = (15 - 10) / (30 - 10) = 0.25. The outside flag
// is only ever set here, so the caller must clear it beforehand. Keys are expected in ascending
// order.
int32_t PivotManager::CalcPivotValues(Marot2DModelContext* context, BoolArray* outside)
{
    constexpr float eps = Interpolator::kEpsilon;
    int32_t interpolated = 0;
    for (ParamPivots* pivots : *_paramPivots)
    {
        const float v = context->GetParamFloat(pivots->ParamIndex(context));
        const int32_t c = pivots->_pivotCount;
        FloatArray& p = *pivots->_pivotValues;
        int32_t index = 0;
        float t = 0.0f;
        if (c <= 0)
            index = -1;
        else if (c == 1)
        {
            // A single key is used whatever the value is; a value off that key only raises the
            // outside flag.
            if (!(p[0] - eps < v && v < p[0] + eps))
                (*outside)[0] = true;
        }
        else if (v < p[0] - eps)
            (*outside)[0] = true;
        else if (!(v < p[0] + eps))
        {
            // Start from the last key, so a value beyond it holds that key with t = 0 and is
            // flagged as outside below.
            index = c - 1;
            bool between = false;
            for (int32_t k = 0; k + 1 < c; ++k)
            {
                if (!(v < p[k + 1] + eps))
                    continue;
                // Within epsilon of a key the value snaps to it and t stays 0. The parameter then
                // does not count as interpolated, which halves the number of combinations.
                if (p[k + 1] - eps < v)
                    index = k + 1;
                else
                {
                    index = k;
                    // The value is at least about epsilon away from both keys here, so t is
                    // strictly between 0 and 1. CalcPivotIndices relies on this, since it takes t
                    // == 0 to mean not interpolated.
                    t = (v - p[k]) / (p[k + 1] - p[k]);
                    ++interpolated;
                }
                between = true;
                break;
            }
            if (!between)
                (*outside)[0] = true;
        }
        // Left on the pivots for CalcPivotIndices, which must run before these are calculated
        // again.
        pivots->_tmpPivotIndex = index;
        pivots->_tmpT = t;
    }
    return interpolated;
}

// Turns the keys found by CalcPivotValues into flat keyform indices, the first parameter varying
// fastest. Example: parameter one has 3 keys, index 1, t 0.25; parameter two has 2 keys, index 0,
// t 0.5. The four indices become 1, 2, 4, 5 and the weights 0.25, 0.5, followed by the
// terminators.
bool PivotManager::CalcPivotIndices(ShortArray* indices, FloatArray* weights, int32_t interpolated)
{
    // Six interpolated parameters, 64 combinations, are the limit. Beyond it the tables are left
    // untouched and false is returned.
    if (interpolated > 6)
    {
        // Capped so that the shift cannot overflow; the count serves only the message.
        const int64_t count = interpolated < 62 ? int64_t(1) << interpolated : INT64_MAX;
        Marot2DLog::Print(Vocabulary::kTooManyCombinationsRule);
        Marot2DLog::Print(Vocabulary::kTooManyCombinations, count);
        Marot2DLog::Print(Vocabulary::kTooManyCombinationsSkip);
        Marot2DLog::Print(Vocabulary::kTooManyCombinationsRule);
        return false;
    }
    const int32_t count = 1 << interpolated;
    int16_t* idx = indices->Data();
    // The loop below adds each parameter's share to these entries, and they still hold the
    // previous blend's indices.
    for (int32_t k = 0; k < count; ++k)
        idx[k] = 0;
    int32_t stride = 1;
    int32_t bit = 1;
    int32_t m = 0;
    for (ParamPivots* pivots : *_paramPivots)
    {
        const int32_t i = pivots->_tmpPivotIndex;
        const float t = pivots->_tmpT;
        // A parameter resting on a key contributes the same offset to every combination and takes
        // no weight slot.
        if (t == 0.0f)
        {
            const int32_t step = i * stride;
            for (int32_t k = 0; k < count; ++k)
                idx[k] = int16_t(idx[k] + step);
        }
        else
        {
            for (int32_t k = 0; k < count; ++k)
                idx[k] = int16_t(idx[k] + (i + ((k / bit) & 1)) * stride);
            (*weights)[m++] = t;
            // The bit moves on only for interpolated parameters, whereas the stride grows for
            // every parameter, because the keyform layout includes them all.
            bit *= 2;
        }
        stride *= pivots->_pivotCount;
    }
    // The terminators need one slot beyond the data: up to 65 indices and 7 weights.
    idx[count] = kIndexTerminator;
    (*weights)[m] = -1.0f;
    return true;
}

// ---- Blends ----

int32_t Interpolator::Prepare(Marot2DModelContext* context, PivotManager* pivots, BoolArray* outside)
{
    // Also fills in the outside flag, even when the combinations then prove too many.
    const int32_t interpolated = pivots->CalcPivotValues(context, outside);
    if (!pivots->CalcPivotIndices(context->_pivotTableIndices, context->_pivotWeights, interpolated))
        return kTooManyCombinations;
    // Up to four parameters the blends work from the factors directly, so the combination weights
    // are refreshed only from five on and are stale below that.
    if (interpolated >= 5)
    {
        const float* t = context->_pivotWeights->Data();
        float* weights = context->_combinationWeights->Data();
        for (int32_t k = 0; k < (1 << interpolated); ++k)
            weights[k] = CombinationWeight(t, interpolated, k);
    }
    return interpolated;
}

// The count must be what Prepare returned for these pivots, after the caller has ruled out
// kTooManyCombinations.
float Interpolator::BlendFloat(Marot2DModelContext* context, int32_t interpolated, FloatArray* values)
{
    const int16_t* idx = context->_pivotTableIndices->Data();
    const float* t = context->_pivotWeights->Data();
    FloatArray& f = *values;
    // Blends the eight combinations from base along t0, t1 and t2. Base 8 selects those with bit 3
    // set, the upper key of the fourth parameter.
    auto nested3 = [&](int32_t base)
    {
        return (Lerp(f[idx[base + 6]], f[idx[base + 7]], t[0]) * t[1] +
                Lerp(f[idx[base + 4]], f[idx[base + 5]], t[0]) * (1.0f - t[1])) *
                   t[2] +
               (Lerp(f[idx[base + 2]], f[idx[base + 3]], t[0]) * t[1] +
                Lerp(f[idx[base + 0]], f[idx[base + 1]], t[0]) * (1.0f - t[1])) *
                   (1.0f - t[2]);
    };
    switch (interpolated)
    {
    case 0:
        return f[idx[0]];
    case 1:
        return Lerp(f[idx[0]], f[idx[1]], t[0]);
    case 2:
        // Values 0, 10, 20, 30 with t = {0.5, 0.25} give 25 * 0.25 + 5 * 0.75 = 10.
        return Lerp(f[idx[2]], f[idx[3]], t[0]) * t[1] + Lerp(f[idx[0]], f[idx[1]], t[0]) * (1.0f - t[1]);
    case 3:
        return nested3(0);
    case 4:
        return nested3(8) * t[3] + nested3(0) * (1.0f - t[3]);
    default:
    {
        const float* weights = context->_combinationWeights->Data();
        float sum = 0.0f;
        for (int32_t k = 0; k < (1 << interpolated); ++k)
            sum += weights[k] * f[idx[k]];
        return sum;
    }
    }
}

int32_t Interpolator::BlendInt(Marot2DModelContext* context, int32_t interpolated, IntArray* values)
{
    const int16_t* idx = context->_pivotTableIndices->Data();
    const float* t = context->_pivotWeights->Data();
    IntArray& d = *values;
    if (interpolated == 0)
        return d[idx[0]];
    if (interpolated <= 4)
    {
        // Pairs along t0, then the results pairwise along t1, and so on,
        // truncating after every step.
        int32_t level[16];
        const int32_t count = 1 << interpolated;
        for (int32_t k = 0; k < count; ++k)
            level[k] = d[idx[k]];
        // Halving in place is sound because slot k is written after slots 2k and 2k + 1 are read.
        // Truncating at each step shows in the result: 1, 2, 3, 4 with both factors 0.5 become 1,
        // 3 and then 2, not 2.5.
        for (int32_t j = 0, width = count; j < interpolated; ++j, width /= 2)
            for (int32_t k = 0; k < width / 2; ++k)
                level[k] = LerpInt(level[2 * k], level[2 * k + 1], t[j]);
        return level[0];
    }
    const float* weights = context->_combinationWeights->Data();
    float sum = 0.0f;
    for (int32_t k = 0; k < (1 << interpolated); ++k)
        sum += weights[k] * float(d[idx[k]]);
    // From five parameters on, the weighted sum is formed in floats and truncated once; adding 0.5
    // rounds non-negative sums to the nearest integer.
    return TruncateToInt32(sum + 0.5f);
}

void Interpolator::BlendPoints(Marot2DModelContext* context, int32_t interpolated, int32_t pointCount,
                               ri2var::Array<FloatArray*>* keyforms, FloatArray* output, int32_t offset, int32_t stride)
{
    if (pointCount <= 0)
        return;
    // Tests the last element to be written, in 64 bits so that large counts cannot wrap. Three
    // points at offset 0 with stride 5 end at element 11, so the output needs at least 12. The
    // loops below write unchecked on the strength of this, which assumes a positive stride.
    if (offset < 0 || int64_t(offset) + int64_t(pointCount - 1) * stride + 1 >= int64_t(output->Length()))
        RaiseIndexOutOfRange();
    const int32_t count = 1 << interpolated;
    PointKeyforms keys;
    GatherPointKeyforms(context, count, keyforms, pointCount, keys);
    const float* t = context->_pivotWeights->Data();
    float* out = output->Data() + offset;
    const int32_t end = pointCount * 2;
    switch (interpolated)
    {
    case 0:
        // With stride 2 the output is as tightly packed as the keyform, so one copy does; the two
        // arrays must not overlap.
        if (stride == 2)
            std::memcpy(out, keys.form[0], size_t(end) * sizeof(float));
        else
            for (int32_t i = 0, o = 0; i < end; i += 2, o += stride)
            {
                out[o] = keys.form[0][i];
                out[o + 1] = keys.form[0][i + 1];
            }
        return;
    case 1:
    {
        const float t0 = t[0];
        const float u0 = 1.0f - t0;
        const float *a0 = keys.form[0], *a1 = keys.form[1];
        for (int32_t i = 0, o = 0; i < end; i += 2, o += stride)
        {
            // Weighting both ends can differ from Lerp in the last bits, so swapping one form for
            // the other may change results slightly.
            out[o] = u0 * a0[i] + t0 * a1[i];
            out[o + 1] = u0 * a0[i + 1] + t0 * a1[i + 1];
        }
        return;
    }
    case 2:
    {
        const float t0 = t[0], t1 = t[1];
        // The digits in each name stand for t0 and t1, so w10 belongs to combination 1. With t0 =
        // 0.25 and t1 = 0.5 the weights are 0.375, 0.125, 0.375, 0.125, which add up to 1.
        const float w00 = (1.0f - t0) * (1.0f - t1), w10 = t0 * (1.0f - t1), w01 = (1.0f - t0) * t1, w11 = t0 * t1;
        const float *a0 = keys.form[0], *a1 = keys.form[1], *a2 = keys.form[2], *a3 = keys.form[3];
        for (int32_t i = 0, o = 0; i < end; i += 2, o += stride)
            for (int32_t c = 0; c < 2; ++c)
                out[o + c] = w00 * a0[i + c] + w10 * a1[i + c] + w01 * a2[i + c] + w11 * a3[i + c];
        return;
    }
    case 3:
    {
        const float t0 = t[0], t1 = t[1], t2 = t[2];
        const float u = 1.0f - t0;
        const float p0 = (1.0f - t1) * (1.0f - t2), p1 = t1 * (1.0f - t2), p2 = (1.0f - t1) * t2, p3 = t1 * t2;
        // Listed in combination order to match keys.form: entry 5 has bits 0 and 2 set, hence t0 *
        // p2.
        const float w[8] = {u * p0, t0 * p0, u * p1, t0 * p1, u * p2, t0 * p2, u * p3, t0 * p3};
        SumWeighted(w, 8, keys, end, stride, out);
        return;
    }
    case 4:
    {
        // The four factors of each combination multiplied in parameter order.
        float w[16];
        for (int32_t k = 0; k < 16; ++k)
        {
            w[k] = (k & 1) != 0 ? t[0] : 1.0f - t[0];
            for (int32_t j = 1; j < 4; ++j)
                w[k] *= ((k >> j) & 1) != 0 ? t[j] : 1.0f - t[j];
        }
        SumWeighted(w, 16, keys, end, stride, out);
        return;
    }
    default:
    {
        // Five or six parameters: the weights come from the last Prepare.
        SumWeighted(context->_combinationWeights->Data(), count, keys, end, stride, out);
        return;
    }
    }
}

namespace
{
// The five blended fields of a rotation form, as one value.
struct FormValues
{
    // Origin x and y, scale x and y, then rotation in degrees. BlendForm writes the results back
    // in this same order.
    float v[5];

    static FormValues Of(AffineForm* form)
    {
        if (form == nullptr)
            RaiseNullReference();
        return FormValues{{form->_originX, form->_originY, form->_scaleX, form->_scaleY, form->_rotationDeg}};
    }
    static FormValues Lerp(const FormValues& a, const FormValues& b, float t)
    {
        FormValues r;
        // Rotation is blended as a plain number, without wrapping: 350 and 10 degrees meet at 180,
        // not at 0.
        for (int32_t i = 0; i < 5; ++i)
            r.v[i] = a.v[i] + (b.v[i] - a.v[i]) * t;
        return r;
    }
    // (1 - t) a + t b.
    static FormValues Mix(const FormValues& a, const FormValues& b, float t)
    {
        FormValues r;
        for (int32_t i = 0; i < 5; ++i)
            r.v[i] = (1.0f - t) * a.v[i] + t * b.v[i];
        return r;
    }
};
} // namespace

void Interpolator::BlendForm(Marot2DModelContext* context, int32_t interpolated, ri2var::Array<AffineForm*>* forms,
                             AffineForm* output)
{
    const int16_t* idx = context->_pivotTableIndices->Data();
    const float* t = context->_pivotWeights->Data();
    auto form = [&](int32_t k) { return FormValues::Of((*forms)[idx[k]]); };
    // The n = 2 rule on the four forms from base.
    auto group = [&](int32_t base)
    {
        return FormValues::Lerp(FormValues::Lerp(form(base), form(base + 1), t[0]),
                                FormValues::Lerp(form(base + 2), form(base + 3), t[0]), t[1]);
    };
    // Combination 0 takes the lower key of every interpolated parameter. Its form supplies the
    // reflection flags, which cannot be blended.
    AffineForm* lowest = (*forms)[idx[0]];
    if (lowest == nullptr)
        RaiseNullReference();
    FormValues result;
    switch (interpolated)
    {
    case 0:
        output->Init(lowest);
        return;
    case 1:
        result = FormValues::Lerp(form(0), form(1), t[0]);
        break;
    case 2:
        result = group(0);
        break;
    case 3:
        result = FormValues::Mix(group(0), group(4), t[2]);
        break;
    case 4:
        result = FormValues::Mix(FormValues::Mix(group(0), group(4), t[2]), FormValues::Mix(group(8), group(12), t[2]),
                                 t[3]);
        break;
    default:
    {
        const float* w = context->_combinationWeights->Data();
        result = FormValues{};
        for (int32_t k = 0; k < (1 << interpolated); ++k)
        {
            const FormValues f = form(k);
            for (int32_t i = 0; i < 5; ++i)
                result.v[i] += w[k] * f.v[i];
        }
        break;
    }
    }
    output->_originX = result.v[0];
    output->_originY = result.v[1];
    output->_scaleX = result.v[2];
    output->_scaleY = result.v[3];
    output->_rotationDeg = result.v[4];
    // The flags therefore switch only when a lower key changes. Between keys 0 and 10 the form at
    // 0 decides until the value snaps to 10.
    output->_reflectX = lowest->_reflectX;
    output->_reflectY = lowest->_reflectY;
}

// ---- One-call forms ----

namespace
{
// The one-call forms have no way to report too many combinations to their caller, so it is raised
// as an index error instead.
int32_t PrepareOrRaise(Marot2DModelContext* context, PivotManager* pivots, BoolArray* outside)
{
    const int32_t interpolated = Interpolator::Prepare(context, pivots, outside);
    if (interpolated == Interpolator::kTooManyCombinations)
        RaiseIndexOutOfRange();
    return interpolated;
}
} // namespace

float Interpolator::InterpolateFloat(Marot2DModelContext* context, PivotManager* pivots, BoolArray* outside,
                                     FloatArray* values)
{
    // Prepare runs on every call; for several values over the same pivots, one Prepare followed by
    // several blends avoids repeating it.
    return BlendFloat(context, PrepareOrRaise(context, pivots, outside), values);
}

int32_t Interpolator::InterpolateInt(Marot2DModelContext* context, PivotManager* pivots, BoolArray* outside,
                                     IntArray* values)
{
    return BlendInt(context, PrepareOrRaise(context, pivots, outside), values);
}

void Interpolator::InterpolatePoints(Marot2DModelContext* context, PivotManager* pivots, BoolArray* outside,
                                     int32_t pointCount, ri2var::Array<FloatArray*>* keyforms, FloatArray* output,
                                     int32_t offset, int32_t stride)
{
    // Prepare runs even when there are no points, so the outside flag is still updated.
    BlendPoints(context, PrepareOrRaise(context, pivots, outside), pointCount, keyforms, output, offset, stride);
}

void Interpolator::Describe(ClassBuilder<Interpolator>& c)
{
    using Self = Interpolator;
    c.Name("Marot2D", "Interpolator")
        .RI2VAR_METHOD(Prepare)
        .RI2VAR_METHOD(BlendFloat)
        .RI2VAR_METHOD(BlendInt)
        .RI2VAR_METHOD(BlendPoints)
        .RI2VAR_METHOD(BlendForm)
        .RI2VAR_METHOD(InterpolateFloat)
        .RI2VAR_METHOD(InterpolateInt)
        .RI2VAR_METHOD(InterpolatePoints);
}
} // namespace Marot2D
