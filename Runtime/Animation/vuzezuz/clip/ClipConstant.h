#pragma once

#include "Runtime/Animation/vuzezuz/blob/RelativePointer.h"
#include "Runtime/Animation/vuzezuz/human/HumanPose.h"
#include "Runtime/Animation/vuzezuz/math/Xform.h"
#include "Runtime/Animation/vuzezuz/memory/Allocator.h"

#include <cstdint>

// A clip's read-only curve blob: its curves in three storages, its time range and
// looping options, the global curve index of each fixed motion curve (root
// motion, goals, muscles), and the constants of root-motion extraction.
//
// Global curve index g: g < S is streamed curve g; S <= g < S + D sampled curve
// g - S; beyond that constant curve g - S - D.
namespace vuzezuz
{
constexpr int kMotionCurveCount = 155;

// The slots of motionCurveIndex, in the order of the motion-curve names.
enum MotionCurveSlot : int32_t
{
    kMotionCurveMotionT = 0, // x, y, z, then the rotation x, y, z, w at 3-6
    kMotionCurveRootT = 7,
    kMotionCurveGoals = 14, // 7 per goal: T x, y, z, Q x, y, z, w
    kMotionCurveBodyMuscles = 42,
    kMotionCurveLeftFingers = 94,
    kMotionCurveRightFingers = 114,
    kMotionCurveTDoF = 134, // 3 per translation offset
};

// The key stream: frames in ascending time, each {float time, int key count n,
// n keys of {int curve, float a, b, c, d}} packed in 32-bit words. A key starts a
// new segment of its curve: value = ((a dt + b) dt + c) dt + d, dt = t - time.
// The stream closes with a frame later than every sampled time.
struct StreamedKey
{
    int32_t curve;
    float a, b, c, d;
};
constexpr uint32_t kKeyFrameHeaderWords = 2;
constexpr uint32_t kStreamedKeyWords = sizeof(StreamedKey) / 4;

// Curves whose keys are read as time passes: each key starts a new segment of its
// curve (S curves).
struct KeyStreamStorage
{
    BlobArray<uint32_t> words;
    uint32_t curveCount = 0; // S
};

// Curves sampled at a fixed rate, frame-major: frame k holds D floats.
struct SampledStorage
{
    int32_t frameCount = 0;   // F
    uint32_t curveCount = 0;  // D
    float sampleRate = 0.0f;  // frames per second
    float beginTime = 0.0f;   // the time of frame 0
    BlobArray<float> samples; // F x D
};

// Curves that hold one value all through the clip (C curves).
struct ConstantStorage
{
    BlobArray<float> values;
};

struct ClipCurveData
{
    KeyStreamStorage keyStream;
    SampledStorage sampled;
    ConstantStorage constants;
};

struct StartStopValue
{
    float start;
    float stop;
};

struct alignas(16) ClipConstant
{
    // The pose difference of one cycle (start minus stop): the stop root is
    // startRootX composed with the inverse of its root, likewise the feet.
    HumanPose cycleDeltaPose;
    Xform startRootX;
    Xform leftFootStartX;
    Xform rightFootStartX;
    RelativePointer<ClipCurveData> curveData;
    float startTime = 0.0f; // clip time of normalized time 0
    float stopTime = 0.0f;  // of normalized time 1
    float orientationOffsetY = 0.0f; // degrees
    float level = 0.0f;
    float cycleOffset = 0.0f;
    int32_t motionCurveIndex[kMotionCurveCount]; // global curve index, -1 = none
    BlobArray<StartStopValue> startStopValues;   // one per global curve
    BlobArray<float> referenceValues;            // one per global curve, or none
    uint8_t mirror = 0;
    uint8_t cyclic = 0;
    uint8_t loopPoseBlend = 0;
    uint8_t bakeRotation = 0;
    uint8_t bakePositionY = 0; // also the default gravity weight
    uint8_t bakePositionXZ = 0;
    uint8_t rotationFromStart = 0;
    uint8_t positionYFromStart = 0;
    uint8_t positionXZFromStart = 0;
    uint8_t heightFromFeet = 0;
};

// The state of one playing instance of a clip: each streamed curve's current
// segment and where the key stream was last read.
struct KeyCacheEntry
{
    float time;
    float a, b, c, d;
};

struct ClipSampleCache
{
    KeyCacheEntry* keyCache = nullptr;
    uint32_t streamedCount = 0;
    float lastTime = 0.0f; // minus infinity before the first seek and after a rewind
    int32_t cursor = 0;    // byte offset of the first frame not yet applied
    uint32_t constantCount = 0;
};

// The values of one evaluation, by global curve index.
struct ClipValueBuffer
{
    float* values = nullptr;
    uint32_t count = 0;
};

// ---- Motion curves ----
// Builds the 155 names and their CRC-32 pairs (once; later calls do nothing).
// FindMotionCurveIndex builds them itself when nothing did yet.
void BuildMotionCurveTable();
// The table index whose name has the hash, else -1.
int32_t FindMotionCurveIndex(uint32_t hash);
const char* GetMotionCurveName(int index);

bool HasMotionCurves(const ClipConstant& constant);
bool HasRootCurves(const ClipConstant& constant);
uint32_t GetClipCurveCount(const ClipConstant& constant);

// ---- Evaluation ----
// neededCount: the curves the caller reads, between S + D and S + D + C (the
// constants beyond it are never written). Outside that range the cache cannot be
// made: an error, and null.
ClipSampleCache* CreateClipSampleCache(const ClipCurveData& curveData, uint32_t neededCount,
                                       memory::Allocator& allocator);
void DestroyClipSampleCache(ClipSampleCache* cache, memory::Allocator& allocator);
ClipValueBuffer* CreateClipValueBuffer(const ClipCurveData& curveData, memory::Allocator& allocator);
void DestroyClipValueBuffer(ClipValueBuffer* buffer, memory::Allocator& allocator);

// Streamed values into 0..S-1, sampled into S..S+D-1, the cache's constant count
// of constants from S+D on. Forward playback reads only the keys it crosses.
void EvaluateClip(const ClipCurveData& curveData, float time, ClipSampleCache& cache, ClipValueBuffer& buffer);
// One curve by global index.
float EvaluateClipCurve(const ClipCurveData& curveData, float time, ClipSampleCache& cache, uint32_t index);

struct ClipTime
{
    float clipTime;
    float duration;
};
// A playable's normalized time as clip time: cyclic clips wrap (keeping the sign
// of the fraction; +1 when timeNegative), others clamp to [0, 1]; a negative
// speed (its sign bit, so also -0) plays from the end.
ClipTime ComputeClipTime(bool cyclic, float& normalized, float& wholePart, bool timeNegative, float normalizedTime,
                         float startTime, float stopTime, float cycleOffset, float speed);

// ---- Checks ----
// Checks, once when a clip constant is compiled or read, everything evaluation
// takes on trust: every link and array inside the blob's size bytes, the key
// stream's frames inside its data and ascending with curve indices below S and a
// closing frame after stopTime, F x D samples, a value pair per curve and
// motion-curve indices below the total. A failing constant logs one error naming
// the clip and must not be played.
bool ValidateClipConstant(const ClipConstant* constant, uint64_t size, const char* clipName);
} // namespace vuzezuz
