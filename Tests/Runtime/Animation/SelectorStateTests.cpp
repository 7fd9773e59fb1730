/*
 * Builds a small state machine by hand, runs one evaluation, and checks what happens when a
 * transition leads to a selector instead of a plain state. The case record drives both the wiring
 * of the machine and the expected results. The trigger value goes in through the parameter values,
 * and the outcome is read from the machine's memory, the reset flags and the messages caught by
 * the recording sender. A second test checks how a controller workspace sizes those flags.
 */
#include "Runtime/Animation/Controller/StateMachine.h"
#include "Runtime/Animation/vuzezuz/controller/ControllerConstant.h"
#include "Runtime/Animation/vuzezuz/controller/ControllerMemory.h"
#include "Runtime/Animation/vuzezuz/values/ValueArrays.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <utility>
#include <vector>

using namespace vuzezuz;

namespace
{
constexpr uint32_t kJump = 4242;        // the trigger parameter's ID
constexpr uint32_t kSelectorHash = 777; // the sub-state machine's full-path hash
constexpr int32_t kOwnerLayer = 3;

// Every record of a test in one place, freed together: the records point at each
// other, so they are built and dropped as a whole.
class TestAllocator final : public memory::Allocator
{
public:
    ~TestAllocator()
    {
        for (void* block : m_Blocks)
            std::free(block);
    }
    void* Allocate(uint64_t size, uint64_t alignment) override
    {
        // std::aligned_alloc wants a size that is a multiple of the alignment, so it is rounded
        // up: 20 bytes at alignment 16 become (20 + 15) / 16 * 16 = 32.
        void* block = std::aligned_alloc(alignment, (size + alignment - 1) / alignment * alignment);
        m_Blocks.push_back(block);
        return block;
    }
    // Does nothing because the destructor frees every block; freeing here as well would release a
    // block twice.
    void Deallocate(void*) override {}

private:
    std::vector<void*> m_Blocks;
};

struct RecordingSender final : IStateMachineBehaviourSender
{
    bool IsValid() const override { return true; }
    bool HasBehaviours() const override { return true; }
    const std::vector<int32_t>& GetBehaviours() const override { return behaviours; }
    const StateMachineBehaviourLookup* GetBehaviourLookup() const override { return nullptr; }
    void SendSubStateMachineMessage(uint32_t hash, int32_t layer, int32_t id) override
    {
        EXPECT_EQ(kOwnerLayer, layer);
        sent.push_back({hash, id});
    }
    std::vector<int32_t> behaviours{1};
    std::vector<std::pair<uint32_t, int32_t>> sent;
};

template <class T> void MakeSlots(RelativePointerArray<T>& slots, uint32_t count, memory::Allocator& allocator)
{
    // The count must match the array's length, since the slots are reached by index afterwards.
    slots.count = count;
    slots.data = memory::NewArray<RelativePointer<T>>(allocator, count, 8);
}

ParameterTable* TriggerTable(uint32_t triggers, memory::Allocator& allocator)
{
    // Only the first trigger gets an ID, so a table needs at least one; a second trigger just adds
    // a slot.
    ParameterTable* table = CreateParameterTable(kParameterTrigger, triggers, allocator);
    table->entries[0].id = kJump;
    return table;
}

// State 0 leaves at half time, without a blend, for selector 30000; the selector
// has one transition, to state 2 or (looping) back to itself, on the Jump trigger
// or unconditionally.
struct SelectorCase
{
    const char* name;
    bool entry;
    bool loops;
    bool onJump;
    bool jumpSet;
    int32_t state;        // where the machine ends
    int32_t typeBit;      // 2 for an entry, 4 for an exit
    bool jumpConsumed;
};

StateMachineConstant& SelectorMachine(const SelectorCase& c, memory::Allocator& allocator)
{
    StateMachineConstant* machine = CreateStateMachineConstantRecord(3, 0, 1, 1, allocator);
    for (uint32_t i = 0; i < 3; ++i)
    {
        // Only state 0 gets a transition slot, so it is the only state whose transitions[0] may be
        // written.
        StateConstant* state = CreateStateConstantRecord(i == 0 ? 1 : 0, 1, allocator);
        state->speed = 1.0f;
        state->nameHash = 100 + i;
        state->fullPathHash = 200 + i;
        machine->states[i] = state;
    }
    TransitionConstant* leave = memory::NewRecord<TransitionConstant>(allocator);
    // Destination 30000 stands for selectorStates[0], well outside the range of the three real
    // states 0 to 2.
    leave->destinationState = 30000;
    leave->hasExitTime = 1;
    leave->exitTime = 0.5f;
    machine->states[0]->transitions[0] = leave;

    SelectorStateConstant* selector = memory::NewRecord<SelectorStateConstant>(allocator);
    selector->isEntry = c.entry ? 1 : 0;
    selector->fullPathHash = kSelectorHash;
    MakeSlots(selector->transitions, 1, allocator);
    SelectorTransitionConstant* onward = memory::NewRecord<SelectorTransitionConstant>(allocator);
    onward->destination = c.loops ? 30000 : 2;
    if (c.onJump)
    {
        MakeSlots(onward->conditions, 1, allocator);
        ConditionConstant* condition = memory::NewRecord<ConditionConstant>(allocator);
        condition->mode = 1;
        condition->parameterId = kJump;
        onward->conditions[0] = condition;
    }
    selector->transitions[0] = onward;
    machine->selectorStates[0] = selector;
    return *machine;
}
} // namespace

TEST(SelectorStateTest, ATransitionIntoASubStateMachineResolvesThroughItsSelector)
{
    // The third case is the subtle one: the selector is entered, so the type bit and the enter
    // message are there, yet its only transition fails and the machine stays in state 0. In the
    // last case the selector leads back to itself, and the evaluation must still end.
    const SelectorCase cases[] = {
        {"entry, unconditional", true, false, false, false, 2, 2, false},
        {"entry, on a set trigger", true, false, true, true, 2, 2, true},
        {"entry, on an unset trigger", true, false, true, false, 0, 2, false},
        {"exit looping to itself", false, true, false, false, 0, 4, false},
    };
    for (const SelectorCase& c : cases)
    {
        TestAllocator allocator;
        const StateMachineConstant& machine = SelectorMachine(c, allocator);
        StateMachineMemory& memory = *CreateStateMachineMemory(machine, allocator);
        const ParameterTable& table = *TriggerTable(1, allocator);
        ParameterValueArray& values = *CreateParameterValueArray(&table, allocator);
        values.m_BoolValues[0] = c.jumpSet ? 1 : 0;
        // Starts at zero, so a nonzero flag afterwards can only come from the evaluation.
        uint8_t resetFlags[1] = {0};
        GotoRequest request{};
        const float weights[1] = {1.0f};
        RecordingSender sender;
        StateMachineInput input;
        // A step of 0.6 passes the exit time of 0.5, so a single evaluation takes the transition.
        input.deltaTime = 0.6f;
        input.values = &values;
        input.motionSetWeights = weights;
        input.gotoRequest = &request;
        input.sender = &sender;
        input.ownerLayer = kOwnerLayer;
        StateMachineOutput output;
        StateMachineWorkspace workspace;
        workspace.table = &table;
        workspace.triggerResetFlags = resetFlags;
        workspace.triggerResetCount = 1;

        EvaluateStateMachine(machine, input, output, memory, workspace);

        EXPECT_EQ(c.state, memory.m_CurrentStateIndex) << c.name;
        // The mask 6 keeps bits 2 and 4, entry and exit, and ignores whatever else the type holds.
        EXPECT_EQ(c.typeBit, memory.m_TransitionType & 6) << c.name;
        EXPECT_EQ(c.jumpConsumed, resetFlags[0] != 0) << c.name;
        EXPECT_EQ(c.jumpSet ? 1 : 0, values.m_BoolValues[0]) << c.name << ": the controller resets triggers, later";
        // Stops the test here when nothing was sent, because the loop below would pass on an empty
        // list.
        ASSERT_FALSE(sender.sent.empty()) << c.name;
        const int32_t message = c.entry ? kMessageStateMachineEnter : kMessageStateMachineExit;
        for (const auto& [hash, id] : sender.sent)
        {
            EXPECT_EQ(kSelectorHash, hash) << c.name;
            EXPECT_EQ(message, id) << c.name;
        }
        // The looping selector may be visited more than once, so its number of messages is left
        // open.
        if (!c.loops)
            EXPECT_EQ(1u, sender.sent.size()) << c.name;
    }
}

// The reset flags cover every bool slot of the parameter table, which sizes the
// values they reset, whatever the stored default values hold.
TEST(SelectorStateTest, TriggerResetFlagsCoverTheTableEvenWithoutDefaultValues)
{
    TestAllocator allocator;
    ControllerConstant& constant = *CreateControllerConstantRecord(0, 0, allocator);
    constant.parameters = TriggerTable(2, allocator);
    ControllerWorkspace* workspace = CreateControllerWorkspace(constant, allocator);
    EXPECT_EQ(2u, workspace->triggerResetCount);
    ASSERT_NE(nullptr, workspace->triggerResetFlags);
}
