#pragma once

#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Utilities/DynamicArray.h"

#include <string>
#include <vector>

// The stored list of assets a scene (or the global manager assets) loads before
// its own objects, with the names of the asset bundles those assets need.
class PreloadData : public NamedObject
{
    ROVED_DECLARE_OBJECT_CLASS(PreloadData, NamedObject, ClassID::PreloadData)
    ROVED_DECLARE_TRANSFER()
public:
    PreloadData(MemoryLabel label, ObjectCreationMode mode);
    ~PreloadData() override;

    // The lists only name assets: the unused-asset collection never follows them.
    bool IsReferenceScanExempt() const override { return true; }

    // Appends the instance IDs of the listed assets.
    void GetAssetInstanceIDs(dynamic_array<int32_t>& instanceIDs) const;

    dynamic_array<PPtr<Object>> m_Assets;
    std::vector<std::string> m_Dependencies;
};
