/*
 * Serializes the asset list and the bundle names of a PreloadData, and hands the listed assets out
 * as instance IDs.
 */
#include "Runtime/Loading/PreloadData.h"

#include "Runtime/Serialize/TransferFunctions.h"

ROVED_IMPLEMENT_OBJECT_CLASS(PreloadData, "PreloadData", false)

PreloadData::PreloadData(MemoryLabel label, ObjectCreationMode mode)
    : NamedObject(label, mode), m_Assets(kMemDynamicArray)
{
}

PreloadData::~PreloadData() = default;

template <class TransferFunction> void PreloadData::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Assets, "m_Assets");
    transfer.Transfer(m_Dependencies, "m_Dependencies");
}

ROVED_IMPLEMENT_TRANSFER(PreloadData)

void PreloadData::GetAssetInstanceIDs(dynamic_array<int32_t>& instanceIDs) const
{
    // Entries go out in stored order, duplicates included, behind whatever instanceIDs already
    // holds.
    for (const PPtr<Object>& asset : m_Assets)
        instanceIDs.push_back(asset.GetInstanceID());
}
