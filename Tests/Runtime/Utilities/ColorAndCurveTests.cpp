/*
 * Checks colour parsing, the defaults and repair of gradients, and the evaluation and editing of
 * animation curves. The curve tests build their keys through two small helpers and compare the
 * results with values worked out by hand, or with a second way of evaluating the same curve.
 * Curves keep a cached segment between calls to Evaluate, so the order of calls matters: several
 * tests evaluate, change the curve and evaluate again to see that no old segment answers.
 * EvaluateWithoutCache serves as the reference that holds no such state.
 */
#include "Runtime/Utilities/Math/AnimationCurve.h"
#include "Runtime/Utilities/Math/Color.h"
#include "Runtime/Utilities/Math/Gradient.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace
{
// Used as an outgoing slope it marks a stepped segment; used as a key time it makes a curve that
// cannot be interpolated.
constexpr float kInfinity = std::numeric_limits<float>::infinity();

// The slopes default to 0, so a key made from a time and a value alone is flat on both sides.
Keyframe Key(float time, float value, float inSlope = 0.0f, float outSlope = 0.0f)
{
    Keyframe key(time, value);
    key.inSlope = inSlope;
    key.outSlope = outSlope;
    return key;
}

// Keys (0, 0) and (1, 1), both slopes 1: the straight line v = t between them.
AnimationCurve LinearUnitCurve(int32_t preInfinity, int32_t postInfinity)
{
    AnimationCurve curve;
    curve.AddKey(Key(0.0f, 0.0f, 1.0f, 1.0f));
    curve.AddKey(Key(1.0f, 1.0f, 1.0f, 1.0f));
    curve.SetPreInfinity(preInfinity);
    curve.SetPostInfinity(postInfinity);
    return curve;
}
} // namespace

// ---- HTML colours ----

TEST(ParseHTMLColorTest, HexAndNamedColours)
{
    struct Case
    {
        // Covers both the accepted spellings and the near misses, with white expected for the
        // latter.
        const char* text;
        bool parsed;
        ColorRGBA8 expected;
    };
    const ColorRGBA8 white(255, 255, 255, 255);
    // In the short forms a digit stands for two equal ones, so "#f008" has alpha 0x88. Without
    // alpha digits the colour is opaque. Letter case is ignored in digits and names, but leading
    // blanks are not skipped.
    const Case cases[] = {
        {"#F00", true, {255, 0, 0, 255}},
        {"#f008", true, {255, 0, 0, 0x88}},
        {"#ff000080", true, {255, 0, 0, 128}},
        {"#12aB9c", true, {0x12, 0xab, 0x9c, 255}},
        {"RED", true, {255, 0, 0, 255}},
        {"lightBlue", true, {0xad, 0xd8, 0xe6, 255}},
        {"aqua", true, {0, 255, 255, 255}},
        {"magenta", true, {255, 0, 255, 255}},
        {"grey", true, {128, 128, 128, 255}},
        {"#", false, white},
        {"#ff", false, white},        // two digits
        {"#ff000", false, white},     // five digits
        {"#ff00000", false, white},   // seven digits
        {"#ff0000800", false, white}, // longer than nine characters
        {"#gg0000", false, white},    // not hexadecimal
        {"gray", false, white},       // not in the table
        {"", false, white},
        {" red", false, white},
    };
    for (const Case& c : cases)
    {
        // An odd starting colour shows that a failed parse writes white to the output and does not
        // leave it as it was.
        ColorRGBA8 color(1, 2, 3, 4);
        EXPECT_EQ(c.parsed, ParseHTMLColor(c.text, color)) << c.text;
        EXPECT_EQ(c.expected, color) << c.text;
    }
}

// ---- gradients ----

TEST(GradientTest, NewGradientIsOpaqueWhiteFromStartToEnd)
{
    Gradient gradient;
    EXPECT_EQ(ColorRGBA8(255, 255, 255, 255), gradient.keys[0]);
    EXPECT_EQ(ColorRGBA8(255, 255, 255, 255), gradient.keys[1]);
    // Slots past the two keys in use are cleared to zero, not to white.
    EXPECT_EQ(ColorRGBA8(0, 0, 0, 0), gradient.keys[2]);
    EXPECT_EQ(0, gradient.colorTimes[0]);
    // Times are stored as whole numbers from 0 at the start to 65535 at the end.
    EXPECT_EQ(65535, gradient.colorTimes[1]);
    EXPECT_EQ(65535, gradient.alphaTimes[1]);
    EXPECT_EQ(2, gradient.numColorKeys);
    EXPECT_EQ(2, gradient.numAlphaKeys);
}

TEST(GradientTest, ReadFixupGivesTwoKeysAndCapsCounts)
{
    Gradient gradient;
    // Colour and alpha share the keys array but have counts and times of their own. Here the
    // colour half is damaged and the alpha half is in order, to show that they are repaired
    // separately.
    gradient.keys[0] = ColorRGBA8(10, 20, 30, 40);
    gradient.keys[1] = ColorRGBA8(1, 1, 1, 1);
    gradient.colorTimes[0] = 500;
    gradient.numColorKeys = 0;
    gradient.numAlphaKeys = 3;
    // With fewer than two colour keys, the colour of key 0 is copied to key 1 and the times become
    // 0 and 65535, so the stored 500 is lost. Key 1 keeps its alpha of 1.
    gradient.FixupAfterRead();
    EXPECT_EQ(2, gradient.numColorKeys);
    EXPECT_EQ(ColorRGBA8(10, 20, 30, 1), gradient.keys[1]) << "colour copied, alpha keys untouched";
    EXPECT_EQ(0, gradient.colorTimes[0]);
    EXPECT_EQ(65535, gradient.colorTimes[1]);
    EXPECT_EQ(3, gradient.numAlphaKeys);

    // Now the alpha half is short: the 40 of key 0 is copied to key 1. The colour count errs the
    // other way and is cut to the size of the array.
    gradient.numAlphaKeys = 1;
    gradient.numColorKeys = 200; // from a damaged file
    gradient.FixupAfterRead();
    EXPECT_EQ(40, gradient.keys[1].a);
    EXPECT_EQ(2, gradient.numAlphaKeys);
    EXPECT_EQ(Gradient::kMaxKeys, gradient.numColorKeys);
}

// ---- animation curves ----

TEST(AnimationCurveTest, WrapModesOutsideTheKeys)
{
    struct Case
    {
        int32_t postInfinity;
        float t;
        float expected;
        // Differs from the expected value in the last case alone, where the two ways of evaluating
        // treat the end of the period differently.
        float expectedWithoutCache;
    };
    const Case cases[] = {
        {kCurveWrapClamp, 0.5f, 0.5f, 0.5f},       // inside: the cubic of a straight line
        {kCurveWrapClamp, 5.0f, 1.0f, 1.0f},       // hold the last value
        {kCurveWrapRepeat, 2.25f, 0.25f, 0.25f},   // the value at 0.25
        {kCurveWrapPingPong, 1.25f, 0.75f, 0.75f}, // the value at 0.75
        {kCurveWrapPingPong, 2.5f, 0.5f, 0.5f},
        {17, 2.25f, 0.25f, 0.25f}, // an unknown mode repeats
        // At the last key's time the cached evaluation wraps to the start of the
        // next period, while the time wrap leaves a time inside the keys alone.
        {kCurveWrapRepeat, 1.0f, 0.0f, 1.0f},
    };
    for (const Case& c : cases)
    {
        // A new curve for every case, so no segment cached under another wrap mode can supply the
        // answer.
        AnimationCurve curve = LinearUnitCurve(kCurveWrapClamp, c.postInfinity);
        EXPECT_NEAR(c.expected, curve.Evaluate(c.t), 1e-5f) << c.postInfinity << " at " << c.t;
        EXPECT_NEAR(c.expectedWithoutCache, curve.EvaluateWithoutCache(c.t), 1e-5f) << c.postInfinity << " at " << c.t;
    }

    AnimationCurve before = LinearUnitCurve(kCurveWrapRepeat, kCurveWrapClamp);
    // Repeating backwards with a period of 1 puts both -0.25 and -3.25 at 0.75, so the number of
    // periods crossed makes no difference.
    EXPECT_NEAR(0.75f, before.Evaluate(-0.25f), 1e-5f);
    EXPECT_NEAR(0.75f, before.Evaluate(-3.25f), 1e-5f);
    before.SetPreInfinity(kCurveWrapClamp);
    // The segment in the cache was made under the earlier wrap mode. Resetting it has the next
    // evaluation work from the mode just set.
    before.ResetEvaluationCache();
    EXPECT_EQ(0.0f, before.Evaluate(-100.0f));
    before.SetPreInfinity(kCurveWrapPingPong);
    before.ResetEvaluationCache();
    // Ping-pong reflects the time at the first key, so -0.25 reads the value at 0.25 where
    // repeating gave 0.75.
    EXPECT_NEAR(0.25f, before.Evaluate(-0.25f), 1e-5f);
}

TEST(AnimationCurveTest, WrapTime)
{
    AnimationCurve curve;
    // The keys start at 1 and not at 0, so forgetting to subtract the start before wrapping shows
    // up. The period is 2: repeating 0.5 gives 2.5, and ping-pong takes 5.5 to 1.5.
    curve.AddKey(Key(1.0f, 0.0f));
    curve.AddKey(Key(3.0f, 0.0f));
    struct Case
    {
        int32_t mode;
        float t;
        float expected;
    };
    const Case cases[] = {
        {kCurveWrapClamp, 5.0f, 3.0f},    {kCurveWrapClamp, -5.0f, 1.0f},   {kCurveWrapRepeat, 4.0f, 2.0f},
        {kCurveWrapRepeat, 0.5f, 2.5f},   {kCurveWrapPingPong, 4.0f, 2.0f}, {kCurveWrapPingPong, 5.5f, 1.5f},
        {kCurveWrapPingPong, 0.5f, 1.5f}, {kCurveWrapClamp, 2.0f, 2.0f},
    };
    for (const Case& c : cases)
    {
        // The same mode goes on both ends, so one table can hold times before and after the keys.
        curve.SetPreInfinity(c.mode);
        curve.SetPostInfinity(c.mode);
        EXPECT_FLOAT_EQ(c.expected, curve.WrapTime(c.t)) << c.mode << " at " << c.t;
    }
}

TEST(AnimationCurveTest, CachedEvaluationMatchesTheUncachedHermite)
{
    AnimationCurve curve;
    // Segment lengths differ, and so do the slopes on the two sides of a key. Using a wrong
    // segment or the wrong slope therefore changes the result visibly.
    curve.AddKey(Key(0.0f, 0.0f, 0.0f, 2.0f));
    curve.AddKey(Key(0.5f, 1.0f, -1.0f, 0.5f));
    curve.AddKey(Key(1.5f, -2.0f, 3.0f, 0.0f));
    curve.AddKey(Key(2.0f, 0.5f, 0.0f, -4.0f));
    curve.AddKey(Key(4.0f, 1.0f, 1.0f, 0.0f));
    curve.SetPostInfinity(kCurveWrapRepeat);
    curve.SetPreInfinity(kCurveWrapRepeat);
    // Forwards slowly, backwards, jumping, and across period boundaries: the cache
    // moves between neighbours or searches, and must always agree with the
    // evaluation that keeps no state.
    for (float t : {0.0f, 0.1f,  0.2f, 0.6f, 1.4f,  1.6f,  1.9f, 2.1f, 3.9f, 0.3f,
                    3.0f, 0.05f, 4.7f, 9.9f, -0.5f, -3.0f, 2.0f, 1.5f, 0.5f, 3.99f})
        EXPECT_NEAR(curve.EvaluateWithoutCache(t), curve.Evaluate(t), 2e-4f) << t;
    // This time is left out of the loop above because the two evaluations differ there: the
    // uncached one leaves it at the last key, whose value is 1.
    EXPECT_EQ(0.0f, curve.Evaluate(4.0f)) << "the last key's time starts the next period";
}

TEST(AnimationCurveTest, SteppedTangentHoldsTheValue)
{
    AnimationCurve curve;
    // An infinite slope cannot go through the cubic's arithmetic, so the segment holds the left
    // key's value until the next key's time is reached, even at 0.999.
    curve.AddKey(Key(0.0f, 3.0f, 0.0f, kInfinity));
    curve.AddKey(Key(1.0f, 7.0f, 0.0f, 0.0f));
    EXPECT_EQ(3.0f, curve.Evaluate(0.999f));
    EXPECT_EQ(3.0f, curve.EvaluateWithoutCache(0.5f));
    EXPECT_EQ(3.0f, curve.EvaluateClamp(0.5f));
    EXPECT_EQ(7.0f, curve.Evaluate(1.0f));
}

TEST(AnimationCurveTest, TinySegmentsUseTheMinimumLength)
{
    // Keys 0.00001 apart with zero slopes: the cubic is built over a length of
    // 0.0001, so halfway between the keys it has not yet reached the midpoint.
    AnimationCurve curve;
    curve.AddKey(Key(0.0f, 0.0f));
    curve.AddKey(Key(0.00001f, 1.0f));
    curve.AddKey(Key(1.0f, 1.0f));
    const float t = 0.000005f;
    const float dx = 0.0001f;
    // The cubic for two flat keys that differ by 1 is t * t * (b + t * a). Here t is 0.05 of the
    // minimum length, which gives 3 * 0.0025 - 2 * 0.000125 = 0.00725, where the true length would
    // give 0.5.
    const float b = 3.0f / (dx * dx);
    const float a = -2.0f / (dx * dx * dx);
    EXPECT_NEAR(t * t * (b + t * a), curve.Evaluate(t), 1e-4f);
    EXPECT_LT(curve.Evaluate(t), 0.1f);
}

TEST(AnimationCurveTest, DegenerateCurves)
{
    AnimationCurve empty;
    EXPECT_EQ(0.0f, empty.Evaluate(1.0f));
    EXPECT_EQ(0.0f, empty.EvaluateClamp(1.0f));
    EXPECT_EQ(0.0f, empty.EvaluateWithoutCache(1.0f));
    // With no keys the range is inverted, its start above its end, so callers have to expect this
    // before they subtract the two.
    EXPECT_EQ(kInfinity, empty.GetRange().first);
    EXPECT_EQ(-kInfinity, empty.GetRange().second);

    AnimationCurve single;
    single.AddKey(Key(2.0f, 4.0f));
    // A single key is a constant: there is no segment, and its value holds on both sides.
    EXPECT_EQ(4.0f, single.Evaluate(-10.0f));
    EXPECT_EQ(4.0f, single.EvaluateClamp(10.0f));

    // Keys at infinite times evaluate to 0 rather than producing NaN arithmetic.
    AnimationCurve infinite;
    infinite.AddKey(Key(0.0f, 1.0f));
    infinite.AddKey(Key(kInfinity, 2.0f));
    EXPECT_EQ(0.0f, infinite.Evaluate(0.5f));
    // Removes the key at infinity and keeps the finite one, after which the curve is a single-key
    // curve like the one above.
    infinite.DropNonFiniteKeys();
    EXPECT_EQ(1, infinite.GetKeyCount());

    // A NaN time and a repeat over two keys at the same time stay within the keys.
    const Keyframe same[] = {Key(1.0f, 5.0f), Key(1.0f, 6.0f)};
    AnimationCurve collapsed;
    // Assign takes the keys as they are, whereas AddKey refuses a second key at the same time. The
    // period is 0 here, and wrapping by it must not yield a NaN.
    collapsed.Assign(same, same + 2);
    collapsed.SetPostInfinity(kCurveWrapRepeat);
    collapsed.SetPreInfinity(kCurveWrapRepeat);
    EXPECT_TRUE(std::isfinite(collapsed.Evaluate(3.0f)));
    EXPECT_TRUE(std::isfinite(collapsed.Evaluate(-3.0f)));
    collapsed.SetPostInfinity(kCurveWrapPingPong);
    EXPECT_TRUE(std::isfinite(collapsed.EvaluateWithoutCache(3.0f)));
    // Comparisons with NaN are false, so a search by time cannot be steered by them; the result
    // still has to be a finite value.
    EXPECT_TRUE(std::isfinite(LinearUnitCurve(1, 1).Evaluate(std::nanf(""))));
}

TEST(AnimationCurveTest, KeyEditing)
{
    AnimationCurve curve;
    EXPECT_EQ(0, curve.AddKey(Key(1.0f, 1.0f)));
    // AddKey keeps the keys sorted by time and returns the place of the new one. The key at time 0
    // goes in front and moves the earlier key to index 1.
    EXPECT_EQ(0, curve.AddKey(Key(0.0f, 0.0f)));
    EXPECT_EQ(2, curve.AddKey(Key(2.0f, 4.0f)));
    EXPECT_EQ(-1, curve.AddKey(Key(1.0f, 9.0f))) << "a key already has that time";
    EXPECT_EQ(3, curve.GetKeyCount());
    EXPECT_EQ(1.0f, curve.GetKey(1).value);

    EXPECT_EQ(4.0f, curve.Evaluate(2.5f)); // fills the clamp cache after the last key
    // The range excludes its end, so this removes key 2 alone. The curve now ends at time 1 with
    // value 1, and an old cache would still answer 4.
    curve.RemoveKeys(2, 3);
    EXPECT_EQ(2, curve.GetKeyCount());
    EXPECT_EQ(1.0f, curve.Evaluate(2.5f)) << "removing keys resets the cache";

    curve.AddKey(Key(2.0f, 2.0f, 4.0f, 4.0f));
    // Times double, so slopes halve to keep the shape: the last key moves from 2 to 4 and its
    // slope falls from 4 to 2.
    curve.ScaleTime(2.0f);
    EXPECT_EQ(0.0f, curve.GetKey(0).time);
    EXPECT_EQ(4.0f, curve.GetKey(2).time);
    EXPECT_EQ(2.0f, curve.GetKey(2).inSlope);
    EXPECT_EQ(std::make_pair(0.0f, 4.0f), curve.GetRange());
}

TEST(AnimationCurveTest, EvaluateClampHoldsTheEnds)
{
    // Both ends are set to repeat, and EvaluateClamp ignores that: 3 gives the last value and -3
    // the first.
    AnimationCurve curve = LinearUnitCurve(kCurveWrapRepeat, kCurveWrapRepeat);
    EXPECT_EQ(1.0f, curve.EvaluateClamp(3.0f));
    EXPECT_EQ(0.0f, curve.EvaluateClamp(-3.0f));
    EXPECT_NEAR(0.25f, curve.EvaluateClamp(0.25f), 1e-6f);
    EXPECT_NEAR(0.25f, curve.Evaluate(2.25f), 1e-5f) << "the clamped cache is separate";
}

TEST(AnimationCurveTest, VectorCurvesStepPerComponentQuaternionsAllTogether)
{
    KeyframeTpl<Vector3f> v0(0.0f, Vector3f{0.0f, 0.0f, 0.0f});
    KeyframeTpl<Vector3f> v1(1.0f, Vector3f{2.0f, 4.0f, 6.0f});
    // Only y is stepped. For x and z the slope equals the rise over a segment of length 1, so they
    // run in a straight line to 1 and 3 at the halfway point.
    v0.outSlope = Vector3f{2.0f, kInfinity, 6.0f};
    v1.inSlope = Vector3f{2.0f, 0.0f, 6.0f};
    AnimationCurveVec3 vectors;
    vectors.AddKey(v0);
    vectors.AddKey(v1);
    const Vector3f half = vectors.EvaluateClamp(0.5f);
    EXPECT_NEAR(1.0f, half.x, 1e-5f);
    EXPECT_EQ(0.0f, half.y) << "only the stepped component holds";
    EXPECT_NEAR(3.0f, half.z, 1e-5f);
    EXPECT_EQ((Vector3f{2.0f, 4.0f, 6.0f}), vectors.EvaluateClamp(7.0f));

    KeyframeTpl<Quaternionf> q0(0.0f, Quaternionf{0.0f, 0.0f, 0.0f, 1.0f});
    KeyframeTpl<Quaternionf> q1(1.0f, Quaternionf{1.0f, 1.0f, 1.0f, 0.0f});
    // One infinite component is enough to hold the whole rotation. Stepping z alone would mix
    // components from two different moments into one quaternion.
    q0.outSlope = Quaternionf{1.0f, 1.0f, kInfinity, -1.0f};
    q1.inSlope = Quaternionf{1.0f, 1.0f, 1.0f, -1.0f};
    AnimationCurveQuat rotations;
    rotations.AddKey(q0);
    rotations.AddKey(q1);
    EXPECT_EQ((Quaternionf{0.0f, 0.0f, 0.0f, 1.0f}), rotations.EvaluateClamp(0.5f)) << "all four hold";
    // With the infinite slope gone, the components run straight: x from 0 to 1 and w from 1 to 0,
    // which meet at 0.5 halfway.
    q0.outSlope.z = 1.0f;
    AnimationCurveQuat smooth;
    smooth.AddKey(q0);
    smooth.AddKey(q1);
    const Quaternionf mid = smooth.EvaluateClamp(0.5f);
    EXPECT_NEAR(0.5f, mid.x, 1e-5f);
    EXPECT_NEAR(0.5f, mid.w, 1e-5f) << "not normalised";
    EXPECT_EQ(std::make_pair(0.0f, 1.0f), smooth.GetRange());
}
