// The stored form of a sprite: its rectangle, pivot offset, border and density,
// then the render data with the mesh positions (the UVs are computed at awake).

#include "Runtime/Meshes/Sprite.h"
#include "Runtime/Serialize/SerializeTraitsValueTypes.h"
#include "Runtime/Serialize/TransferFunctions.h"

template <> struct SerializeTraits<SpriteVertex>
{
    static constexpr bool kIsBasicType = false;
    static constexpr bool kMayHoldReferences = false;
    static constexpr uint64_t kMinimumSerializedSize = 12;
    static const char* GetTypeString() { return "SpriteVertex"; }
    template <class TransferFunction> static void Transfer(SpriteVertex& data, TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        transfer.Transfer(data.pos, "pos");
        if constexpr (TransferFunction::kIsReading)
            data.uv = Vector2f{};
        // The first stored form kept the UVs with each vertex.
        if constexpr (TransferFunction::kIsConvertingRead)
            if (transfer.StoredVersionEquals(1))
                transfer.Transfer(data.uv, "uv");
    }
};

template <class TransferFunction> void SpriteRenderData::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(texture, "texture");
    transfer.Transfer(alphaTexture, "alphaTexture");
    // A renderer may be drawing the old mesh on another thread.
    UnshareData();
    transfer.Transfer(m_Shared->vertices, "vertices");
    transfer.Transfer(m_Shared->indices, "indices");
    transfer.Align();
    transfer.Transfer(textureRect, "textureRect");
    transfer.Transfer(textureRectOffset, "textureRectOffset");
    transfer.Transfer(settingsRaw, "settingsRaw");
    transfer.Transfer(uvTransform, "uvTransform");
}

template <class TransferFunction> void Sprite::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Rect, "m_Rect");
    transfer.Transfer(m_Offset, "m_Offset");
    transfer.Transfer(m_Border, "m_Border");
    transfer.Transfer(m_PixelsToUnits, "m_PixelsToUnits");
    transfer.Transfer(m_Extrude, "m_Extrude");
    transfer.Transfer(m_IsPolygon, "m_IsPolygon");
    transfer.Align();
    transfer.Transfer(m_RD, "m_RD");
    transfer.Align();
}

ROVED_IMPLEMENT_TRANSFER(Sprite)
