/*
 * Creates an animator's mutable controller state from the read-only constant, frees it, and turns
 * it into a blob, a blob length or text. A new memory starts in the default states, with the
 * default layer weights and parameter values. Writing, sizing and printing run the same field walk
 * with different walkers, so they cover the same fields. The goto table is created and freed
 * separately and isn't part of the blob.
 */
#include "Runtime/Animation/vuzezuz/controller/ControllerMemory.h"

#include <algorithm>

namespace vuzezuz
{
ControllerMemory* CreateControllerMemory(const ControllerConstant& constant, memory::Allocator& allocator)
{
    ControllerMemory* result = memory::NewRecord<ControllerMemory>(allocator);

    const uint32_t stateMachineCount = constant.stateMachines.count;
    result->m_StateMachineMemory.count = stateMachineCount;
    result->m_StateMachineMemory.data =
        memory::NewArray<RelativePointer<StateMachineMemory>>(allocator, stateMachineCount, 8);
    for (uint32_t i = 0; i < stateMachineCount; ++i)
    {
        // A null state machine leaves its slot empty instead of closing the gap, so index i means
        // the same machine in the constant and the memory.
        if (const StateMachineConstant* stateMachine = constant.stateMachines[i].Get())
            result->m_StateMachineMemory[i] = CreateStateMachineMemory(*stateMachine, allocator);
    }

    const uint32_t layerCount = constant.m_LayerArray.count;
    result->m_LayerWeights.count = layerCount;
    result->m_LayerWeights.data = memory::NewArray<float>(allocator, layerCount, 4);
    for (uint32_t i = 0; i < layerCount; ++i)
    {
        const LayerConstant* layer = constant.m_LayerArray[i].Get();
        // A layer without a record gets weight 0, which keeps the weights aligned with the layer
        // indices.
        result->m_LayerWeights[i] = layer != nullptr ? layer->defaultWeight : 0.0f;
    }

    // The parameter table shapes the array first, then stored defaults are copied over it. Without
    // defaults, the values stay as CreateParameterValueArray made them.
    ParameterValueArray* values = CreateParameterValueArray(constant.parameters.Get(), allocator);
    if (!constant.defaultValues.IsNull())
        CopyParameterValues(*constant.defaultValues, *values);
    result->m_Values = values;
    return result;
}

void DestroyControllerMemory(ControllerMemory* controllerMemory, memory::Allocator& allocator)
{
    if (controllerMemory == nullptr)
        return;
    // Slots left empty at creation need no test here, as DestroyStateMachineMemory ignores null.
    // The slot array itself is freed after the loop that reads it.
    for (const RelativePointer<StateMachineMemory>& stateMachine : controllerMemory->m_StateMachineMemory)
        DestroyStateMachineMemory(stateMachine.Get(), allocator);
    DestroyParameterValueArray(controllerMemory->m_Values.Get(), allocator);
    allocator.Deallocate(controllerMemory->m_LayerWeights.begin());
    allocator.Deallocate(controllerMemory->m_StateMachineMemory.begin());
    allocator.Deallocate(controllerMemory);
}

StateMachineMemory* CreateStateMachineMemory(const StateMachineConstant& constant, memory::Allocator& allocator)
{
    StateMachineMemory* result = memory::NewRecord<StateMachineMemory>(allocator);
    result->m_MotionSetAutoWeightArray.count = constant.motionSetCount;
    result->m_MotionSetAutoWeightArray.data = memory::NewArray<float>(allocator, constant.motionSetCount, 4);
    // The other fields keep their initial values, which describe a machine with no transition. The
    // cast would turn kNoIndex into -1.
    result->m_CurrentStateIndex = int32_t(constant.defaultState);
    return result;
}

void DestroyStateMachineMemory(StateMachineMemory* stateMachineMemory, memory::Allocator& allocator)
{
    if (stateMachineMemory == nullptr)
        return;
    allocator.Deallocate(stateMachineMemory->m_MotionSetAutoWeightArray.begin());
    allocator.Deallocate(stateMachineMemory);
}

ControllerGotoTable* CreateGotoTable(const ControllerConstant& constant, memory::Allocator& allocator)
{
    ControllerGotoTable* table = memory::NewRecord<ControllerGotoTable>(allocator);
    // Sized by layers and not by state machines, so synchronized layers that share a machine have
    // a request each.
    table->requests = memory::NewArray<GotoRequest>(allocator, constant.m_LayerArray.count, 4);
    return table;
}

void DestroyGotoTable(ControllerGotoTable* table, memory::Allocator& allocator)
{
    if (table == nullptr)
        return;
    allocator.Deallocate(table->requests);
    allocator.Deallocate(table);
}

void WriteControllerMemoryFields(BlobWriter& writer, const ControllerMemory& controllerMemory)
{
    WalkControllerMemoryFields(writer, controllerMemory);
}

// Runs the same walk as the writer. A field added to the walk is thus counted and written alike,
// with no second list to update.
void SizeControllerMemoryFields(BlobSizeCounter& counter, const ControllerMemory& controllerMemory)
{
    WalkControllerMemoryFields(counter, controllerMemory);
}

void WriteControllerMemoryBlob(const ControllerMemory& controllerMemory, dynamic_array<uint8_t>& output)
{
    // WriteBlob receives the field walk as a callback; this function only says which fields belong
    // to the record.
    WriteBlob(controllerMemory, output, [](BlobWriter& writer, const ControllerMemory& m) { WriteControllerMemoryFields(writer, m); });
}

int64_t SizeControllerMemoryBlob(const ControllerMemory& controllerMemory)
{
    return SizeOfBlob(controllerMemory,
                      [](BlobSizeCounter& counter, const ControllerMemory& m) { SizeControllerMemoryFields(counter, m); });
}
std::string PrintControllerMemoryFields(const ControllerMemory& controllerMemory)
{
    return PrintBlobFields(controllerMemory,
                           [](BlobFieldPrinter& printer, const ControllerMemory& m) { WalkControllerMemoryFields(printer, m); });
}
} // namespace vuzezuz
