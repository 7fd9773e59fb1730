/*
 * Reads and writes controller parameters by id and reports the outcome as a status code. Each
 * access first finds the parameter's slot: the controller is checked, the id looked up in the
 * constant's table and the type compared. The value itself is then read from or written to the
 * controller memory, in the run that holds its type. Writing has one more condition: a parameter
 * driven by an animation curve is refused. The public functions at the end only pick the type and
 * the run.
 */
#include "Runtime/Animation/vuzezuz/controller/ControllerParameters.h"

namespace vuzezuz
{
namespace
{
// entry is the position in the parameter table, index the position in the run of the parameter's
// type. In a table of float, bool, float, with floats numbered in order, the last has entry 2 and
// index 1. The index counts only when status is kParameterDone.
struct ParameterSlot
{
    uint32_t status;
    int32_t entry;
    uint32_t index;
};

bool AcceptsType(uint32_t type, uint32_t wanted)
{
    // Bools and triggers are both read and written through the bool run, so a request for a bool
    // takes either. Other types must match exactly, with no conversion between int and float.
    if (wanted == kParameterBool)
        return type == kParameterBool || type == kParameterTrigger;
    return type == wanted;
}

ParameterSlot FindParameterSlot(const ControllerConstant* constant, const ControllerMemory* controllerMemory,
                                uint32_t id, uint32_t wantedType)
{
    if (constant == nullptr || controllerMemory == nullptr || controllerMemory->m_Values.IsNull())
        return {kControllerNotValid, -1, 0};
    const int32_t entry = FindParameterIndex(constant->parameters.Get(), id);
    if (entry == -1)
        return {kParameterNotFound, -1, 0};
    // The cast can't wrap, as -1 has been ruled out above.
    const ParameterEntry& found = constant->parameters->entries[uint32_t(entry)];
    if (!AcceptsType(found.type, wantedType))
        return {kParameterTypeMismatch, entry, 0};
    return {kParameterDone, entry, found.index};
}

bool DrivenByCurve(const AnimationSetBindings* bindings, int32_t entry)
{
    // Without bindings no curve drives anything. The bound keeps an entry beyond the set's map
    // from being read, and such an entry counts as not driven.
    return bindings != nullptr && uint32_t(entry) < bindings->parameterCount &&
           bindings->parameterCurveMap[entry] != -1;
}

// Runs are members of the six-run base of the value array.
using ParameterRuns = ValueRuns<uint8_t, int32_t, float, float4>;
// A pointer to member names a run without an object, so one template serves all types. It is typed
// on the base because the address of an inherited member has the base's type, and T couldn't be
// deduced otherwise.
template <class T> using ValueRun = BlobArray<T> ParameterRuns::*;

template <class T>
uint32_t GetParameter(const ControllerConstant* constant, const ControllerMemory* controllerMemory, uint32_t id,
                      uint32_t type, ValueRun<T> run, T& value)
{
    // Cleared first, so a failed read gives zero instead of leaving the caller's old value.
    value = T();
    const ParameterSlot slot = FindParameterSlot(constant, controllerMemory, id, type);
    if (slot.status != kParameterDone)
        return slot.status;
    const BlobArray<T>& values = (*controllerMemory->m_Values).*run;
    // An index past the run means that the memory doesn't fit this constant, so it is reported as
    // an invalid controller.
    if (slot.index >= values.count)
        return kControllerNotValid;
    value = values[slot.index];
    return kParameterDone;
}

template <class T>
uint32_t SetParameter(const ControllerConstant* constant, ControllerMemory* controllerMemory,
                      const AnimationSetBindings* bindings, uint32_t id, uint32_t type, ValueRun<T> run, T value)
{
    const ParameterSlot slot = FindParameterSlot(constant, controllerMemory, id, type);
    if (slot.status != kParameterDone)
        return slot.status;
    // Uses entry and not index, since the map has one element per table entry: with the map -1,
    // -1, 5, entry 2 is refused. An unknown id or a wrong type is reported before this.
    if (DrivenByCurve(bindings, slot.entry))
        return kParameterDrivenByCurve;
    BlobArray<T>& values = (*controllerMemory->m_Values).*run;
    if (slot.index >= values.count)
        return kControllerNotValid;
    values[slot.index] = value;
    return kParameterDone;
}
} // namespace

uint32_t GetControllerFloat(const ControllerConstant* constant, const ControllerMemory* controllerMemory, uint32_t id,
                            float& value)
{
    return GetParameter(constant, controllerMemory, id, kParameterFloat, &ParameterValueArray::m_FloatValues, value);
}

uint32_t SetControllerFloat(const ControllerConstant* constant, ControllerMemory* controllerMemory,
                            const AnimationSetBindings* bindings, uint32_t id, float value)
{
    return SetParameter(constant, controllerMemory, bindings, id, kParameterFloat, &ParameterValueArray::m_FloatValues,
                        value);
}

uint32_t GetControllerInt(const ControllerConstant* constant, const ControllerMemory* controllerMemory, uint32_t id,
                          int32_t& value)
{
    return GetParameter(constant, controllerMemory, id, kParameterInt, &ParameterValueArray::m_IntValues, value);
}

uint32_t SetControllerInt(const ControllerConstant* constant, ControllerMemory* controllerMemory,
                          const AnimationSetBindings* bindings, uint32_t id, int32_t value)
{
    return SetParameter(constant, controllerMemory, bindings, id, kParameterInt, &ParameterValueArray::m_IntValues,
                        value);
}

uint32_t GetControllerBool(const ControllerConstant* constant, const ControllerMemory* controllerMemory, uint32_t id,
                           bool& value)
{
    // The run stores bytes, so the template needs a uint8_t to work on. A failed read leaves it 0,
    // which makes value false.
    uint8_t stored = 0;
    const uint32_t status =
        GetParameter(constant, controllerMemory, id, kParameterBool, &ParameterValueArray::m_BoolValues, stored);
    value = stored != 0;
    return status;
}

uint32_t SetControllerBool(const ControllerConstant* constant, ControllerMemory* controllerMemory,
                           const AnimationSetBindings* bindings, uint32_t id, bool value)
{
    return SetParameter(constant, controllerMemory, bindings, id, kParameterBool, &ParameterValueArray::m_BoolValues,
                        uint8_t(value ? 1 : 0));
}

// Shares the bool path, so it accepts a plain bool parameter too, and passing false clears a
// trigger that was set.
uint32_t SetControllerTrigger(const ControllerConstant* constant, ControllerMemory* controllerMemory,
                              const AnimationSetBindings* bindings, uint32_t id, bool value)
{
    return SetControllerBool(constant, controllerMemory, bindings, id, value);
}
} // namespace vuzezuz
