#pragma once

#include <cstdint>

// A reference stored as "PPtr<...>" ("m_FileID", "m_PathID") to a class the
// registry does not hold (procedural classes, the package archive): the name is
// the tag's.
template <class Tag> struct NamedReference
{
    int32_t instanceID = 0;

    static const char* GetTypeString() { return Tag::kTypeName; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.TransferPPtrInstanceID(instanceID);
    }
};

struct ProceduralTextureReferenceTag
{
    static constexpr const char* kTypeName = "PPtr<ProceduralTexture>";
};
struct ProceduralMaterialReferenceTag
{
    static constexpr const char* kTypeName = "PPtr<ProceduralMaterial>";
};
struct SubstanceArchiveReferenceTag
{
    static constexpr const char* kTypeName = "PPtr<SubstanceArchive>";
};
struct Texture2DReferenceTag
{
    static constexpr const char* kTypeName = "PPtr<Texture2D>";
};
