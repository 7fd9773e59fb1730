/*
 * Builds a controller constant by hand and checks the runtime memory made from it: its starting
 * values, its printed form, its blob and the parameter setters and getters that work on it. The
 * constant describes layers, state machines and parameters, while the ControllerMemory holds the
 * values that change. Both come from one counting allocator, so a test must destroy its memory
 * before the controller goes out of scope. The last tests cover relative pointers, which let a
 * blob be read at any address, and reading fields stored under a former name.
 */
#include "Runtime/Animation/vuzezuz/controller/AnimationSetBindings.h"
#include "Runtime/Animation/vuzezuz/controller/ControllerMemory.h"
#include "Runtime/Animation/vuzezuz/controller/ControllerParameters.h"
#include "Tests/Runtime/Animation/AnimationTestSupport.h"
#include "Tests/Runtime/Serialize/SerializeTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using namespace vuzezuz;

namespace
{
enum : uint32_t
{
    kSpeedId = 101,
    kJumpId = 102, // a trigger
    kGroundedId = 103,
    kStepsId = 104,
    kAimId = 105, // a position
};

// Two layers over two state machines (default states 3 and 5, two motion sets
// each) and one parameter of each kind, built the way a controller asset would.
struct TwoLayerController
{
    CountingAllocator allocator;
    ControllerConstant* constant = nullptr;

    TwoLayerController()
    {
        constant = CreateControllerConstantRecord(2, 2, allocator);
        const uint32_t defaultStates[2] = {3, 5};
        const float weights[2] = {1.0f, 0.25f};
        for (uint32_t i = 0; i < 2; ++i)
        {
            // The 2 is the number of motion sets, which decides how many auto weights the state
            // machine's memory gets.
            StateMachineConstant* stateMachine = CreateStateMachineConstantRecord(0, 0, 0, 2, allocator);
            stateMachine->defaultState = defaultStates[i];
            constant->stateMachines[i] = stateMachine;
            LayerConstant* layer = memory::NewRecord<LayerConstant>(allocator);
            layer->stateMachineIndex = i;
            layer->defaultWeight = weights[i];
            constant->m_LayerArray[i] = layer;
        }
        ParameterTable* table = CreateParameterTable(kParameterFloat, 5, allocator);
        const uint32_t ids[5] = {kSpeedId, kJumpId, kGroundedId, kStepsId, kAimId};
        const uint32_t types[5] = {kParameterFloat, kParameterTrigger, kParameterBool, kParameterInt, kParameterPosition};
        // A slot counts within the run of values that a type uses. Triggers and bools share one
        // run, so jump has slot 0 and grounded slot 1, while the other types each start at 0.
        const uint32_t slots[5] = {0, 0, 1, 0, 0};
        for (uint32_t i = 0; i < 5; ++i)
            table->entries[i] = ParameterEntry{ids[i], 0, types[i], slots[i]};
        constant->parameters = table;
        // Made after the entries are in place, since the run lengths follow from the table. Both
        // bools are left at their initial 0.
        ParameterValueArray* defaults = CreateParameterValueArray(table, allocator);
        defaults->m_FloatValues[0] = 2.5f;
        defaults->m_IntValues[0] = 7;
        defaults->m_PositionValues[0] = float4{1, 2, 3, 0};
        constant->defaultValues = defaults;
    }

    ~TwoLayerController()
    {
        // The records that the constant points to are freed before it, because its arrays are the
        // only way left to find them.
        for (const RelativePointer<StateMachineConstant>& stateMachine : constant->stateMachines)
            DestroyStateMachineConstantRecord(stateMachine.Get(), allocator);
        // A layer comes from NewRecord as a single block, so it goes straight back to the
        // allocator.
        for (const RelativePointer<LayerConstant>& layer : constant->m_LayerArray)
            allocator.Deallocate(layer.Get());
        DestroyParameterValueArray(constant->defaultValues.Get(), allocator);
        DestroyParameterTable(constant->parameters.Get(), allocator);
        DestroyControllerConstantRecord(constant, allocator);
        EXPECT_EQ(0u, allocator.LiveBlocks()) << "every record freed";
        EXPECT_EQ(0u, allocator.ForeignFrees());
    }
};

template <class T> std::vector<T> RunOf(const BlobArray<T>& run)
{
    // Copies the run into a vector, which the test macros can compare and print; an empty run
    // becomes an empty vector.
    return std::vector<T>(run.begin(), run.end());
}

bool SameVectors(const BlobArray<float4>& a, const BlobArray<float4>& b)
{
    // Compares bytes, so 0.0 and -0.0 count as different. The counts are compared first, which
    // keeps memcmp within both runs.
    return a.count == b.count && std::memcmp(a.begin(), b.begin(), sizeof(float4) * a.count) == 0;
}
} // namespace

TEST(ControllerMemoryTest, StartsInEachDefaultStateWithTheLayerWeightsAndDefaultValues)
{
    TwoLayerController controller;
    ControllerMemory* memory = CreateControllerMemory(*controller.constant, controller.allocator);
    ASSERT_EQ(2u, memory->m_StateMachineMemory.count);
    const int32_t expectedStates[2] = {3, 5};
    for (uint32_t i = 0; i < 2; ++i)
    {
        const StateMachineMemory& stateMachine = *memory->m_StateMachineMemory[i];
        EXPECT_EQ(expectedStates[i], stateMachine.m_CurrentStateIndex);
        // -1 stands for no transition. The next and exit state indices, by contrast, start at 0,
        // as the printed form in the following test shows.
        EXPECT_EQ(-1, stateMachine.m_TransitionIndex);
        EXPECT_EQ(-1, stateMachine.m_TransitionSourceStateIndex);
        EXPECT_EQ(1, stateMachine.m_TransitionType);
        // One weight for each of the two motion sets.
        EXPECT_EQ((std::vector<float>{0.0f, 0.0f}), RunOf(stateMachine.m_MotionSetAutoWeightArray));
    }
    EXPECT_EQ((std::vector<float>{1.0f, 0.25f}), RunOf(memory->m_LayerWeights));
    const ParameterValueArray& values = *memory->m_Values;
    EXPECT_EQ(2u, values.m_BoolValues.count) << "the trigger and the bool share the bool run";
    EXPECT_EQ(2.5f, values.m_FloatValues[0]);
    EXPECT_EQ(7, values.m_IntValues[0]);
    EXPECT_EQ(0u, values.m_QuaternionValues.count);
    EXPECT_EQ(0, memory->m_FirstEval);
    DestroyControllerMemory(memory, controller.allocator);
}

TEST(ControllerMemoryTest, ItsFieldsPrintUnderTheirSerializedNamesInWalkOrder)
{
    TwoLayerController controller;
    ControllerMemory* memory = CreateControllerMemory(*controller.constant, controller.allocator);
    // A value other than the initial 0, so the printed line shows that the field itself is read.
    memory->m_FirstEval = 2;
    const std::string text = PrintControllerMemoryFields(*memory);
    // The lines for one state machine, which differ between the two only in the current state.
    // Nested records are indented, and an array follows the line with its count.
    const auto stateMachine = [](int32_t state) {
        return "    m_MotionSetCount 2\n    m_MotionSetAutoWeightArray 0 0\n    m_CurrentStateIndex " +
               std::to_string(state) +
               "\n    m_NextStateIndex 0\n    m_ExitStateIndex 0\n    m_TransitionIndex -1\n"
               "    m_TransitionSourceStateIndex -1\n    m_TransitionType 1\n"
               "    m_CurrentStatePreviousTime 0\n    m_NextStatePreviousTime 0\n    m_CurrentStateDuration 0\n"
               "    m_NextStateDuration 0\n    m_ExitStateDuration 0\n    m_CurrentStateSpeedModifier 0\n"
               "    m_NextStateSpeedModifier 0\n    m_ExitStateSpeedModifier 0\n    m_TransitionStartTime 0\n"
               "    m_TransitionTime 0\n    m_TransitionDuration 0\n    m_TransitionOffset 0\n"
               "    m_InInterruptedTransition 0\n    m_InTransition 0\n    m_InDynamicTransition 0\n"
               "    m_ActiveGotoState 0\n    m_FixedTransition 0\n    m_CleanAfterTransition 0\n"
               "    m_ResetPlayableGraph 0\n";
    };
    // The whole text is compared, so adding, renaming or reordering a field changes the result. An
    // empty run still prints its name, with nothing after it, and the text ends without a line
    // break.
    EXPECT_EQ("m_StateMachineCount 2\nm_StateMachineMemory\n" + stateMachine(3) + stateMachine(5) +
                  "m_LayerCount 2\nm_LayerWeights 1 0.25\nm_Values\n"
                  "  m_BoolCount 2\n  m_BoolValues 0 0\n  m_IntCount 1\n  m_IntValues 7\n"
                  "  m_FloatCount 1\n  m_FloatValues 2.5\n  m_PositionCount 1\n  m_PositionValues (1, 2, 3, 0)\n"
                  "  m_QuaternionCount 0\n  m_QuaternionValues\n  m_ScaleCount 0\n  m_ScaleValues\n"
                  "m_FirstEval 2\nm_InPlayback 0",
              text);
    DestroyControllerMemory(memory, controller.allocator);
}

TEST(ControllerMemoryTest, ItsBlobCopiedToAnotherBlockReadsBackWhole)
{
    TwoLayerController controller;
    ControllerMemory* memory = CreateControllerMemory(*controller.constant, controller.allocator);
    // The changes go to the second state machine and the second elements, so a writer that mixed
    // up the records or stopped after the first would be noticed.
    StateMachineMemory& second = *memory->m_StateMachineMemory[1];
    second.m_NextStateIndex = 9;
    second.m_TransitionOffset = 0.75f;
    second.m_ResetPlayableGraph = 1;
    second.m_MotionSetAutoWeightArray[1] = 0.5f;
    memory->m_LayerWeights[1] = 0.6f;
    memory->m_Values->m_BoolValues[1] = 1;
    memory->m_FirstEval = 2;
    memory->m_InPlayback = 1;

    dynamic_array<uint8_t> blob;
    WriteControllerMemoryBlob(*memory, blob);
    // Size and bytes come from two separate walks over the same fields; a field added to just one
    // of them makes these numbers differ.
    EXPECT_EQ(int64_t(blob.size()), SizeControllerMemoryBlob(*memory)) << "the size walk agrees with the writer";
    EXPECT_EQ(0u, blob.size() % 8);

    // Another block, 16-aligned, far from the original records.
    dynamic_array<float4> block(blob.size() / sizeof(float4) + 1);
    // A plain byte copy is enough, because the pointers inside store distances and not addresses.
    std::memcpy(block.data(), blob.data(), blob.size());
    // The root record lies at the very start of the blob and is read in place, with no loading
    // step.
    const auto& copy = *reinterpret_cast<const ControllerMemory*>(block.data());
    const auto* begin = reinterpret_cast<const uint8_t*>(block.data());
    // Equal values alone prove little, as a pointer leading back to the original records would
    // give them too. So the addresses are checked as well.
    const auto inBlock = [&](const void* p)
    { return p >= begin && p < begin + blob.size(); };

    ASSERT_EQ(2u, copy.m_StateMachineMemory.count);
    for (uint32_t i = 0; i < 2; ++i)
    {
        const StateMachineMemory& original = *memory->m_StateMachineMemory[i];
        const StateMachineMemory& read = *copy.m_StateMachineMemory[i];
        ASSERT_TRUE(inBlock(&read));
        EXPECT_EQ(RunOf(original.m_MotionSetAutoWeightArray), RunOf(read.m_MotionSetAutoWeightArray));
        EXPECT_TRUE(inBlock(read.m_MotionSetAutoWeightArray.begin()));
        // Compares one stretch of bytes; the + 1 takes in the last flag itself. The weight array
        // lies before this stretch, and its pointer may differ between the two, so it is compared
        // by value above. A field added after m_ResetPlayableGraph would not be covered.
        EXPECT_EQ(0, std::memcmp(&original.m_CurrentStateIndex, &read.m_CurrentStateIndex,
                                 offsetof(StateMachineMemory, m_ResetPlayableGraph) + 1 -
                                     offsetof(StateMachineMemory, m_CurrentStateIndex)))
            << "state machine " << i << ": every field from the current state to the last flag";
    }
    EXPECT_EQ(RunOf(memory->m_LayerWeights), RunOf(copy.m_LayerWeights));
    const ParameterValueArray& values = *copy.m_Values;
    ASSERT_TRUE(inBlock(&values));
    EXPECT_EQ(RunOf(memory->m_Values->m_BoolValues), RunOf(values.m_BoolValues));
    EXPECT_EQ(RunOf(memory->m_Values->m_IntValues), RunOf(values.m_IntValues));
    EXPECT_EQ(RunOf(memory->m_Values->m_FloatValues), RunOf(values.m_FloatValues));
    EXPECT_TRUE(SameVectors(memory->m_Values->m_PositionValues, values.m_PositionValues));
    // Holds because the block itself starts on a 16-byte boundary and the writer pads the run to a
    // multiple of 16 from the blob's start.
    EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(values.m_PositionValues.begin()) % 16) << "vectors stay 16-aligned";
    EXPECT_TRUE(values.m_QuaternionValues.data.IsNull()) << "an empty run has no pointer";
    EXPECT_EQ(2, copy.m_FirstEval);
    EXPECT_EQ(1, copy.m_InPlayback);
    // Frees the original records; the copy belongs to the dynamic_array.
    DestroyControllerMemory(memory, controller.allocator);
}

TEST(RelativePointerTest, TwoSlotsPointingAtOneTargetHoldDifferentOffsets)
{
    struct Slots
    {
        // The two slots lie next to each other, so their distances to the target differ by the
        // size of one slot.
        RelativePointer<float> first, second;
        float target = 4.0f;
    } slots;
    slots.first = &slots.target;
    // Assignment has to work out a new offset from the target's address. Copying the stored offset
    // would make second point one slot past the target.
    slots.second = slots.first;
    EXPECT_EQ(&slots.target, slots.second.Get());
    EXPECT_NE(slots.first.GetOffset(), slots.second.GetOffset());
    // Offset 0 means null, so a slot cannot point at its own address.
    slots.first = nullptr;
    EXPECT_EQ(0, slots.first.GetOffset());
    EXPECT_EQ(nullptr, slots.first.Get());
}

TEST(ControllerParameterTest, StatusOfEachAccessFollowsTheParameterAndItsType)
{
    TwoLayerController controller;
    ControllerMemory* memory = CreateControllerMemory(*controller.constant, controller.allocator);
    AnimationSetBindings* bindings = CreateAnimationSetBindings(1, 2, 5, controller.allocator);
    // The index is the parameter's position in the table, where speed is entry 0, and not its id
    // or slot. The other entries keep their initial value, which stands for no curve: the int set
    // through the same bindings below succeeds.
    bindings->parameterCurveMap[0] = 3; // a curve drives "speed"
    const ControllerConstant* constant = controller.constant;

    struct Case
    {
        const char* what;
        uint32_t status;
        uint32_t expected;
    };
    // Start values that differ from 0, so that a failed getter's write of 0 can be seen.
    float f = -1.0f;
    int32_t n = -1;
    bool b = false;
    // The calls run right here, in the order listed, while the array is being filled. By the time
    // the loop compares the results, jump and grounded are set and steps is 11. Triggers and bools
    // accept each other's setters, whereas a position cannot be reached through the float call.
    const Case cases[] = {
        {"unknown id", SetControllerFloat(constant, memory, nullptr, 999, 1.0f), kParameterNotFound},
        {"float set on an int", SetControllerFloat(constant, memory, nullptr, kStepsId, 1.0f), kParameterTypeMismatch},
        {"int read from a float", GetControllerInt(constant, memory, kSpeedId, n), kParameterTypeMismatch},
        {"bool set as a trigger", SetControllerTrigger(constant, memory, nullptr, kGroundedId, true), kParameterDone},
        {"trigger set as a bool", SetControllerBool(constant, memory, nullptr, kJumpId, true), kParameterDone},
        {"a position through the float call", GetControllerFloat(constant, memory, kAimId, f), kParameterTypeMismatch},
        {"set through curve-driven", SetControllerFloat(constant, memory, bindings, kSpeedId, 9.0f),
         kParameterDrivenByCurve},
        {"int set", SetControllerInt(constant, memory, bindings, kStepsId, 11), kParameterDone},
        {"no memory", SetControllerFloat(constant, nullptr, nullptr, kSpeedId, 1.0f), kControllerNotValid},
        {"no constant", GetControllerBool(nullptr, memory, kGroundedId, b), kControllerNotValid},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, c.status) << c.what;
    EXPECT_EQ(0, n) << "a failed getter leaves 0";
    EXPECT_EQ(0.0f, f);

    // Reads back what the calls above left behind; the refused write of 9 must not show. A failing
    // ASSERT returns before the Destroy calls, in which case the fixture reports live blocks as
    // well.
    ASSERT_EQ(kParameterDone, GetControllerFloat(constant, memory, kSpeedId, f));
    EXPECT_EQ(2.5f, f) << "the curve-driven parameter kept its value";
    ASSERT_EQ(kParameterDone, GetControllerBool(constant, memory, kGroundedId, b));
    EXPECT_TRUE(b);
    ASSERT_EQ(kParameterDone, GetControllerInt(constant, memory, kStepsId, n));
    EXPECT_EQ(11, n);
    // Slot 0 is the trigger set through the bool call, and slot 1 is the bool set through the
    // trigger call.
    EXPECT_EQ((std::vector<uint8_t>{1, 1}), RunOf(memory->m_Values->m_BoolValues));
    // Has to happen before the controller is destroyed, whose destructor expects no live blocks.
    DestroyAnimationSetBindings(bindings, controller.allocator);
    DestroyControllerMemory(memory, controller.allocator);
}

namespace
{
// Stands in for data saved under the former field name.
struct StoredLayerCount
{
    int32_t count = 0;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(count, "m_HumanLayerCount");
    }
};
struct CurrentLayerCount
{
    // Starts at -1, so a field that is not matched cannot pass for a stored count.
    int32_t count = -1;
    template <class TransferFunction> void Transfer(TransferFunction& transfer) { transfer.Transfer(count, "m_LayerCount"); }
};
} // namespace

TEST(ControllerConstantTest, TheFormerLayerCountFieldReadsAsTheLayerCount)
{
    // The renames go into a shared table and must be registered before the conversion looks them
    // up.
    RegisterControllerConstantFieldRenames();
    RegisterStateConstantFieldRenames();
    StoredLayerCount stored{3};
    const std::vector<uint8_t> bytes = WriteStructBytes(stored);
    // The tree describes the stored layout under the type name that the rename is registered for;
    // the conversion below passes the same name.
    const TypeTree tree = StructTypeTree(stored, "ControllerConstant");
    CurrentLayerCount read;
    ConvertStructBytes(bytes, tree, read, "ControllerConstant");
    EXPECT_EQ(3, read.count);
    // The lookup goes from the current name to the set of former ones: m_PathID was once stored as
    // m_ID.
    const auto* former = FindFieldRenames(&GetFieldRenameTable(), "StateConstant", "m_PathID");
    ASSERT_NE(nullptr, former);
    EXPECT_EQ(1u, former->count("m_ID"));
}
