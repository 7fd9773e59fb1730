#include "Runtime/Animation/vuzezuz/controller/ControllerParameters.h"

namespace vuzezuz
{
namespace
{
struct ParameterSlot
{
    uint32_t status;
    int32_t entry;
    uint32_t index;
};

bool AcceptsType(uint32_t type, uint32_t wanted)
{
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
    const ParameterEntry& found = constant->parameters->entries[uint32_t(entry)];
    if (!AcceptsType(found.type, wantedType))
        return {kParameterTypeMismatch, entry, 0};
    return {kParameterDone, entry, found.index};
}

bool DrivenByCurve(const AnimationSetBindings* bindings, int32_t entry)
{
    return bindings != nullptr && uint32_t(entry) < bindings->parameterCount &&
           bindings->parameterCurveMap[entry] != -1;
}

template <class T> uint32_t GetValue(const ParameterSlot& slot, const BlobArray<T>& run, T& value)
{
    value = T();
    if (slot.status != kParameterDone)
        return slot.status;
    if (slot.index >= run.count)
        return kControllerNotValid;
    value = run[slot.index];
    return kParameterDone;
}

template <class T>
uint32_t SetValue(const ParameterSlot& slot, const AnimationSetBindings* bindings, BlobArray<T>& run, T value)
{
    if (slot.status != kParameterDone)
        return slot.status;
    if (DrivenByCurve(bindings, slot.entry))
        return kParameterDrivenByCurve;
    if (slot.index >= run.count)
        return kControllerNotValid;
    run[slot.index] = value;
    return kParameterDone;
}
} // namespace

uint32_t GetControllerFloat(const ControllerConstant* constant, const ControllerMemory* controllerMemory, uint32_t id,
                            float& value)
{
    const ParameterSlot slot = FindParameterSlot(constant, controllerMemory, id, kParameterFloat);
    value = 0.0f;
    return slot.status == kParameterDone ? GetValue(slot, controllerMemory->m_Values->m_FloatValues, value)
                                         : slot.status;
}

uint32_t SetControllerFloat(const ControllerConstant* constant, ControllerMemory* controllerMemory,
                            const AnimationSetBindings* bindings, uint32_t id, float value)
{
    const ParameterSlot slot = FindParameterSlot(constant, controllerMemory, id, kParameterFloat);
    return slot.status == kParameterDone ? SetValue(slot, bindings, controllerMemory->m_Values->m_FloatValues, value)
                                         : slot.status;
}

uint32_t GetControllerInt(const ControllerConstant* constant, const ControllerMemory* controllerMemory, uint32_t id,
                          int32_t& value)
{
    const ParameterSlot slot = FindParameterSlot(constant, controllerMemory, id, kParameterInt);
    value = 0;
    return slot.status == kParameterDone ? GetValue(slot, controllerMemory->m_Values->m_IntValues, value)
                                         : slot.status;
}

uint32_t SetControllerInt(const ControllerConstant* constant, ControllerMemory* controllerMemory,
                          const AnimationSetBindings* bindings, uint32_t id, int32_t value)
{
    const ParameterSlot slot = FindParameterSlot(constant, controllerMemory, id, kParameterInt);
    return slot.status == kParameterDone ? SetValue(slot, bindings, controllerMemory->m_Values->m_IntValues, value)
                                         : slot.status;
}

uint32_t GetControllerBool(const ControllerConstant* constant, const ControllerMemory* controllerMemory, uint32_t id,
                           bool& value)
{
    const ParameterSlot slot = FindParameterSlot(constant, controllerMemory, id, kParameterBool);
    uint8_t stored = 0;
    const uint32_t status = slot.status == kParameterDone
                                ? GetValue(slot, controllerMemory->m_Values->m_BoolValues, stored)
                                : slot.status;
    value = stored != 0;
    return status;
}

uint32_t SetControllerBool(const ControllerConstant* constant, ControllerMemory* controllerMemory,
                           const AnimationSetBindings* bindings, uint32_t id, bool value)
{
    const ParameterSlot slot = FindParameterSlot(constant, controllerMemory, id, kParameterBool);
    return slot.status == kParameterDone
               ? SetValue(slot, bindings, controllerMemory->m_Values->m_BoolValues, uint8_t(value ? 1 : 0))
               : slot.status;
}

uint32_t SetControllerTrigger(const ControllerConstant* constant, ControllerMemory* controllerMemory,
                              const AnimationSetBindings* bindings, uint32_t id, bool value)
{
    return SetControllerBool(constant, controllerMemory, bindings, id, value);
}
} // namespace vuzezuz
