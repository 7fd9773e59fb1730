#include "Runtime/Shaders/DynamicPropertySheet.h"

#include <cstring>

DynamicPropertySheet::DynamicPropertySheet(MemoryLabel label) : ShaderPropertySheet(label), m_Changed(label) {}

bool DynamicPropertySheet::HoldsPerDrawData(const void*) const
{
    return !m_Changed.empty();
}

uint8_t* DynamicPropertySheet::ChangedValue(ShaderPropertyKind kind, FastPropertyName name, uint32_t valueSize)
{
    const int32_t index = FindPropertyIndex(name, kind);
    if (index >= 0)
        return GetValueData() + GetShaderPropertyOffset(GetDescriptor(index));
    for (const PendingShaderProperty& changed : m_Changed)
        if (changed.kind == kind && changed.name == name)
            return GetValueData() + GetShaderPropertyOffset(changed.descriptor);
    const int32_t offset = AddPendingProperty(m_Changed, kind, name, valueSize, 0, 0);
    return offset >= 0 ? GetValueData() + offset : nullptr;
}

void DynamicPropertySheet::SetChangedFloat(FastPropertyName name, float value)
{
    if (uint8_t* bytes = ChangedValue(kShaderPropertyFloat, name, sizeof(float)))
        std::memcpy(bytes, &value, sizeof(float));
}

void DynamicPropertySheet::SetChangedVector(FastPropertyName name, const Vector4f& value)
{
    const float components[4] = {value.x, value.y, value.z, value.w};
    if (uint8_t* bytes = ChangedValue(kShaderPropertyVector, name, sizeof(components)))
        std::memcpy(bytes, components, sizeof(components));
}

bool DynamicPropertySheet::CommitChanges()
{
    CommitPendingProperties(m_Changed);
    return GetPropertyCount() > 0;
}
