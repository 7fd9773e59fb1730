#pragma once

#include "Runtime/Shaders/ShaderPropertySheet.h"

// The render loops' per-draw sheet: the per-object values a loop sets between
// draws (light probes, lightmap scale-offsets, probe volumes). Values set for a
// name the sheet does not hold yet wait in its list of changed entries, with
// their bytes already in place, and join the runs in one go when the sheet is
// handed to the device; the sheet is then emptied for the next draw. One per
// batch (or per temporary use), reference count 1, never shared.
class DynamicPropertySheet : public ShaderPropertySheet
{
public:
    explicit DynamicPropertySheet(MemoryLabel label = kMemTempAlloc);
    ~DynamicPropertySheet() override = default;

    // True while changed entries wait to join the runs.
    bool HoldsPerDrawData(const void* context) const override;

    void SetChangedFloat(FastPropertyName name, float value);
    void SetChangedVector(FastPropertyName name, const Vector4f& value);
    // Moves the changed entries into the runs; true when the sheet then holds any
    // value (the caller hands it to the device and empties it).
    bool CommitChanges();
    size_t GetChangedCount() const { return m_Changed.size(); }

private:
    // The value bytes of the name, found in the runs or among the changed entries,
    // or added as a changed entry; null when the sheet refuses the addition.
    uint8_t* ChangedValue(ShaderPropertyKind kind, FastPropertyName name, uint32_t valueSize);

    dynamic_array<PendingShaderProperty> m_Changed;
};
