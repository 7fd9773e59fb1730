/*
 * The input text goes to the description builder, and only a controller that builds is run; a
 * rejected text is an ordinary result. A run makes controller memory, a goto table and a
 * workspace, evaluates the machines frame after frame and destroys all three. What a machine
 * carries between frames stays in its own entry of the memory, while the parameter values are
 * shared by the machines.
 */
#include "Runtime/Animation/Controller/ControllerDescription.h"
#include "Runtime/Animation/Controller/StateMachine.h"
#include "Runtime/Core/Utility/ToolStartup.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// libFuzzer target over controller descriptions: the text is read and built
// against four clips; a controller it accepts runs its state machines for a few
// frames (every parameter set on alternate frames, a jump request on one).

namespace
{
using namespace vuzezuz;

class AlwaysValid : public IStateMachineBehaviourSender
{
public:
    bool IsValid() const override { return true; }
    bool HasBehaviours() const override { return false; }
    const std::vector<int32_t>& GetBehaviours() const override { return m_None; }
    const StateMachineBehaviourLookup* GetBehaviourLookup() const override { return nullptr; }
    void SendSubStateMachineMessage(uint32_t, int32_t, int32_t) override {}

private:
    std::vector<int32_t> m_None;
};

void StartOnce()
{
    // A function-local static runs its initializer on the first call only, so later inputs in the
    // same process reuse the started engine.
    static const bool started = [] {
        StartEngineForTool("ControllerDescriptionFuzzer");
        return true;
    }();
    (void)started;
}

void Run(const ControllerConstant& constant)
{
    memory::VuzezuzAllocator allocator(kMemAnimation);
    ControllerMemory* memory = CreateControllerMemory(constant, allocator);
    ControllerGotoTable* gotoTable = CreateGotoTable(constant, allocator);
    ControllerWorkspace* workspace = CreateControllerWorkspace(constant, allocator);
    ClipConstant clip;
    clip.stopTime = 1.0f;
    // Slot 2 is null, the same position "Empty" has in the names given to the builder; the other
    // slots share one clip.
    const ClipConstant* clips[4] = {&clip, &clip, nullptr, &clip};
    AlwaysValid sender;
    ParameterValueArray& values = *memory->m_Values;
    for (int frame = 0; frame < 24; ++frame)
    {
        for (uint8_t& value : values.m_BoolValues)
            value = uint8_t(frame & 1);
        // Floats cycle through -0.2, 0.1, 0.4, 0.7 and 1.0. With bools repeating every 2 frames
        // and ints every 3, a combination would recur only after 30 frames, more than the 24 run.
        for (float& value : values.m_FloatValues)
            value = float(frame % 5) * 0.3f - 0.2f;
        for (int32_t& value : values.m_IntValues)
            value = frame % 3;
        if (frame == 10 && constant.m_LayerArray.count > 0)
        {
            memory->m_StateMachineMemory[0]->m_ActiveGotoState = 1;
            gotoTable->requests[0].stateId = HashControllerName("B");
        }
        for (uint32_t i = 0; i < constant.stateMachines.count; ++i)
        {
            StateMachineInput input;
            input.deltaTime = 1.0f / 30.0f;
            input.clips.constants = BlendClipList{clips, 4};
            input.values = &values;
            input.motionSetWeights = workspace->motionSetWeights;
            workspace->motionSetWeights[0] = 1.0f;
            // A machine past the layer count takes request 0: with two layers and three machines,
            // the requests used are 0, 1 and 0.
            input.gotoRequest = &gotoTable->requests[i < constant.m_LayerArray.count ? i : 0];
            input.firstEvaluation = frame == 0 ? 1 : 2;
            input.sender = &sender;
            StateMachineWorkspace& machine = *workspace->stateMachines[i];
            machine.table = constant.parameters.Get();
            machine.triggerResetFlags = workspace->triggerResetFlags;
            EvaluateStateMachine(*constant.stateMachines[i], input, *workspace->outputs[i],
                                 *memory->m_StateMachineMemory[i], machine);
        }
    }
    // Each is destroyed with the allocator that made it, in reverse order of creation.
    DestroyControllerWorkspace(workspace, allocator);
    DestroyGotoTable(gotoTable, allocator);
    DestroyControllerMemory(memory, allocator);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    StartOnce();
    const std::string text(reinterpret_cast<const char*>(data), size);
    DescribedController built;
    std::string error;
    if (BuildControllerFromDescription(text, {"A", "B", "Empty", "Bob"}, built, error))
        Run(*built.constant);
    return 0;
}
