/*
 * Turns a fixed list of names into a table of name and CRC-32 pairs that is looked up by position.
 * The first request hashes the whole list; later ones, including lookups of a single ID, read the
 * finished table.
 */
#include "Runtime/Animation/vuzezuz/values/BuiltinValueNames.h"

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Utilities/Hash/CRC32.h"

#include <array>
#include <cstring>

namespace vuzezuz
{
namespace
{
// The position is the index callers use, so "GravityWeight" has to stay at 43, and a new name also
// needs a higher kBuiltinValueNameCount. A list shorter than the count would still compile,
// leaving null entries for strlen to read.
constexpr const char* kBuiltinNames[kBuiltinValueNameCount] = {
    "T", "Q", "S", "A", "B", "C", "D", "E", "X", "Y", "Z", "W", "Result", "Min", "Max", "Value", "MinMin", "MinMax",
    "MaxMin", "MaxMax", "In", "Out", "RangeA", "RangeB", "RangeC", "RangeD", "RangeE", "WeightA", "WeightB",
    "WeightC", "WeightD", "WeightE", "OutA", "OutB", "OutC", "OutD", "OutE", "Num", "Den", "Rem", "DampTime",
    "DeltaTime", "PreviousValue", "GravityWeight", "SrcRefX", "DstRefX", "SrcPivotX", "DstPivotX", "RefWeight",
    "PivotWeight", "XI", "XO", "Condition", "StateTime", "StateSpeed", "StateExitTime", "DoTransition",
    "NextStateStartTime", "TransitionDuration", "TransitionOffset", "TransitionStartTime", "StateMachineWeight",
    "TransitionTime", "BlendWeight", "StateWeight", "StabilizeFeet", "RootX", "LeftFoot.WeightT", "LeftFoot.WeightR",
    "RightFoot.WeightT", "RightFoot.WeightR", "ComputeSource", "LookAt", "LeftFootX", "RightFootX", "LeftFootSpeedT",
    "LeftFootSpeedQ", "RightFootSpeedT", "RightFootSpeedQ", "LeftFootStableT", "LeftFootStableQ", "RightFootStableT",
    "RightFootStableQ", "RootSpeedT", "RootSpeedQ", "RootStableT", "RootStableQ", "LeftFootProjX", "RightFootProjX",
    "PlantFeet", "LeftFootSafeX", "RightFootSafeX", "PositionX", "PositionY", "PositionZ", "QuaternionX",
    "QuaternionY", "QuaternionZ", "QuaternionW", "ScaleX", "ScaleY", "ScaleZ", "DynamicCurve"};
} // namespace

const BuiltinValueName* GetBuiltinValueNameTable()
{
    // A function-local static: the compiler's one-time guard builds it once.
    static const std::array<BuiltinValueName, kBuiltinValueNameCount> table = []
    {
        std::array<BuiltinValueName, kBuiltinValueNameCount> names{};
        for (int i = 0; i < kBuiltinValueNameCount; ++i)
        {
            const char* name = kBuiltinNames[i];
            // The hash covers the characters without the terminating zero. The name pointer refers
            // to a string literal, so it stays valid as long as the process runs.
            names[size_t(i)] = BuiltinValueName{CRCDone(CRCFeed(CRCBegin(), name, std::strlen(name))), name};
        }
        return names;
    }();
    return table.data();
}

uint32_t GetBuiltinValueNameId(int index)
{
    // Valid indices are 0 to 102. The check comes before the lookup because the table is a plain
    // pointer without bounds checks.
    ROVED_CHECK(index >= 0 && index < kBuiltinValueNameCount, 0u, "There is no built-in value name %d", index);
    return GetBuiltinValueNameTable()[index].id;
}
} // namespace vuzezuz
