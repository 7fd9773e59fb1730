/*
 * Lays out the stored form of a procedural texture. One templated function serves reading, writing
 * and remapping, so the order and the names of its calls are the format itself. The output's
 * settings come first, then the baked bytes and the parameters that describe them.
 */
#include "Runtime/ProceduralTextures/ProceduralTexture.h"
#include "Runtime/ProceduralTextures/ProceduralTransfer.h"
#include "Runtime/Serialize/TransferFunctions.h"

// ---- The stored form of procedural textures ----

template <class TransferFunction> void TextureParameters::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(width, "width");
    transfer.Transfer(height, "height");
    transfer.Transfer(mipLevels, "mipLevels");
    transfer.Transfer(textureFormat, "textureFormat");
}

template <class TransferFunction> void ProceduralTexture::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // The ID travels through a temporary that supplies the type name, and it is copied back
    // because a read or remap changes only the temporary.
    NamedReference<ProceduralMaterialReferenceTag> material{m_SubstanceMaterial};
    transfer.Transfer(material, "m_SubstanceMaterial");
    m_SubstanceMaterial = material.instanceID;
    transfer.Transfer(m_Output.substanceTextureUID, "m_SubstanceTextureUID");
    transfer.Transfer(m_Output.type, "Type");
    transfer.Transfer(m_Output.alphaSource, "AlphaSource");
    transfer.Transfer(m_Output.alphaSourceUID, "m_AlphaSourceUID");
    transfer.Transfer(m_Output.alphaSourceIsGrayscale, "AlphaSourceIsGrayscale");
    transfer.Transfer(m_Output.alphaSourceIsInverted, "m_AlphaSourceIsInverted");
    transfer.Align();
    transfer.Transfer(m_Output.mipmaps, "m_Mipmaps");
    transfer.Transfer(m_Output.format, "Format");
    // A format above 3 falls back to 0 when data comes in, so 7 becomes 0 while 3 stays; writing
    // leaves the value alone.
    if constexpr (TransferFunction::kIsReading || TransferFunction::kIsRemapping)
        if (m_Output.format > 3)
            m_Output.format = 0;
    transfer.Transfer(m_TextureSettings, "m_TextureSettings");
    transfer.Transfer(m_BakedData, "m_BakedData");
    transfer.Align();
    transfer.Transfer(m_BakedParameters, "m_BakedParameters");
    transfer.Transfer(m_LightmapFormat, "m_LightmapFormat");
    transfer.Transfer(m_ColorSpace, "m_ColorSpace");
}
ROVED_IMPLEMENT_TRANSFER(ProceduralTexture)
