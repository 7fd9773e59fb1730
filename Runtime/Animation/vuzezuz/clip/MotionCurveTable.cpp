/*
 * Maps the CRC hash of a humanoid curve name to its fixed motion curve index, and the index back
 * to the name. One shared table is built on first use: the names are written into their index
 * ranges, then each is hashed and the index and hash pairs are sorted by hash. A lookup by hash
 * searches the sorted pairs, a lookup by index reads the names directly. The last two functions
 * don't use the table; they test ranges of a clip's own index array.
 */
#include "Runtime/Animation/vuzezuz/clip/ClipConstant.h"

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Utilities/Hash/CRC32.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <string>

namespace vuzezuz
{
namespace
{
constexpr size_t kMotionCurveNameLength = 128; // 127 characters and the terminator

// names is in index order but pairs is in hash order, so a position in pairs says nothing about
// the curve; only the index stored in the pair does.
struct MotionCurveTable
{
    char names[kMotionCurveCount][kMotionCurveNameLength];
    struct Pair
    {
        uint32_t index;
        uint32_t hash;
    } pairs[kMotionCurveCount];
};

void SetName(MotionCurveTable& table, int index, const std::string& name)
{
    // A name over 127 characters is cut and still terminated. The hash is taken from the cut text,
    // so the full name's hash would no longer find it.
    std::snprintf(table.names[index], kMotionCurveNameLength, "%s", name.c_str());
}

// Name prefix + "T" or "Q" + component, seven names from first.
void SetTransformNames(MotionCurveTable& table, int first, const std::string& prefix)
{
    // The order must match the curve indices. For goal 1 (the right foot), i = 3 fills slot
    // kMotionCurveGoals + 10 with the bone's name and "Q.x".
    static constexpr const char* kComponents[7] = {"T.x", "T.y", "T.z", "Q.x", "Q.y", "Q.z", "Q.w"};
    for (int i = 0; i < 7; ++i)
        SetName(table, first + i, prefix + kComponents[i]);
}

// The names clips address root motion by; the goals' names are made the same way
// from their bones' names.
constexpr const char* kMotionNames[7] = {"MotionT.x", "MotionT.y", "MotionT.z", "MotionQ.x",
                                         "MotionQ.y", "MotionQ.z", "MotionQ.w"};
constexpr const char* kRootNames[7] = {"RootT.x", "RootT.y", "RootT.z", "RootQ.x", "RootQ.y", "RootQ.z", "RootQ.w"};

MotionCurveTable MakeMotionCurveTable()
{
    MotionCurveTable table{};
    for (int i = 0; i < 7; ++i)
    {
        SetName(table, kMotionCurveMotionT + i, kMotionNames[i]);
        SetName(table, kMotionCurveRootT + i, kRootNames[i]);
    }
    static constexpr int32_t kGoalBones[kHumanGoalCount] = {kHumanLeftFoot, kHumanRightFoot, kHumanLeftHand,
                                                            kHumanRightHand};
    for (int goal = 0; goal < kHumanGoalCount; ++goal)
        SetTransformNames(table, kMotionCurveGoals + 7 * goal, HumanBoneName(kGoalBones[goal]));
    for (int muscle = 0; muscle < kHumanMuscleCount; ++muscle)
        SetName(table, kMotionCurveBodyMuscles + muscle, HumanMuscleName(muscle));
    for (int value = 0; value < kHandFingerValueCount; ++value)
    {
        // Values run finger by finger: 2 * kHumanFingerDoFCount + 1 is degree of freedom 1 of
        // finger 2.
        const std::string finger = std::string(HumanFingerName(value / kHumanFingerDoFCount)) + "." +
                                   HumanFingerDoFName(value % kHumanFingerDoFCount);
        SetName(table, kMotionCurveLeftFingers + value, "LeftHand." + finger);
        SetName(table, kMotionCurveRightFingers + value, "RightHand." + finger);
    }
    static constexpr const char* kAxes[3] = {".x", ".y", ".z"};
    // Three slots per bone: offset 2 and axis 1 fill kMotionCurveTDoF + 7 with a name ending in
    // "TDOF.y".
    for (int offset = 0; offset < kHumanTDoFCount; ++offset)
    {
        for (int axis = 0; axis < 3; ++axis)
            SetName(table, kMotionCurveTDoF + 3 * offset + axis,
                    std::string(HumanBoneName(HumanTDoFBone(offset))) + "TDOF" + kAxes[axis]);
    }
    // Runs after all names are set, as it hashes their final text, without the terminator.
    for (int i = 0; i < kMotionCurveCount; ++i)
        table.pairs[i] = {uint32_t(i), CRCDone(CRCFeed(CRCBegin(), table.names[i], std::strlen(table.names[i])))};
    // FindMotionCurveIndex needs this order for its binary search. Being stable, the sort keeps
    // equal hashes in index order, so the lowest index is found first.
    std::stable_sort(std::begin(table.pairs), std::end(table.pairs),
                     [](const MotionCurveTable::Pair& a, const MotionCurveTable::Pair& b) { return a.hash < b.hash; });
    return table;
}

// Built once, under the compiler's one-time guard, and read-only afterwards.
const MotionCurveTable& GetMotionCurveTable()
{
    static const MotionCurveTable table = MakeMotionCurveTable();
    return table;
}
} // namespace

// Moves the cost of building ahead of the first lookup. It is optional, and repeated calls build
// nothing more.
void BuildMotionCurveTable()
{
    GetMotionCurveTable();
}

int32_t FindMotionCurveIndex(uint32_t hash)
{
    const MotionCurveTable& table = GetMotionCurveTable();
    const auto* found = std::lower_bound(std::begin(table.pairs), std::end(table.pairs), hash,
                                         [](const MotionCurveTable::Pair& pair, uint32_t h) { return pair.hash < h; });
    // lower_bound may stop at the end or at a larger hash, so both are ruled out before the index
    // is used.
    return found != std::end(table.pairs) && found->hash == hash ? int32_t(found->index) : -1;
}

const char* GetMotionCurveName(int index)
{
    ROVED_CHECK(index >= 0 && index < kMotionCurveCount, "", "There is no motion curve %d", index);
    // The pointer leads into the static table, so it stays usable and must not be freed.
    return GetMotionCurveTable().names[index];
}

bool HasMotionCurves(const ClipConstant& constant)
{
    // The end is exclusive, so this relies on the root curves starting right after the motion
    // curves. A single index other than -1 is enough.
    return std::any_of(constant.motionCurveIndex + kMotionCurveMotionT, constant.motionCurveIndex + kMotionCurveRootT,
                       [](int32_t index) { return index != -1; });
}

bool HasRootCurves(const ClipConstant& constant)
{
    return std::any_of(constant.motionCurveIndex + kMotionCurveRootT, constant.motionCurveIndex + kMotionCurveGoals,
                       [](int32_t index) { return index != -1; });
}
} // namespace vuzezuz
