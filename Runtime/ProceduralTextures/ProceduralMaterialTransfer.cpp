/*
 * Defines the stored layout of procedural materials, with one function per type for reading,
 * writing and describing it. The material transfers its inputs, and these in turn their values and
 * enum items; the strings are the stored field names, so changing one cuts the link to existing
 * files. Reading does more than copy: it converts the older single size, derives the loading mode
 * from the flags, and marks inputs and outputs for a new generation.
 */
#include "Runtime/ProceduralTextures/ProceduralMaterial.h"
#include "Runtime/ProceduralTextures/ProceduralTransfer.h"
#include "Runtime/Serialize/SerializeTraitsValueTypes.h"
#include "Runtime/Serialize/TransferFunctions.h"

// ---- The stored form of procedural materials and their inputs ----

template <class TransferFunction> void SubstanceValue::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(scalar[0], "scalar[0]");
    transfer.Transfer(scalar[1], "scalar[1]");
    transfer.Transfer(scalar[2], "scalar[2]");
    transfer.Transfer(scalar[3], "scalar[3]");
    // The plain ID travels inside a temporary typed reference; without the copy back below, the ID
    // that was read would be lost.
    NamedReference<Texture2DReferenceTag> reference{texture};
    transfer.Transfer(reference, "texture");
    texture = reference.instanceID;
}

template <class TransferFunction> void SubstanceEnumItem::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(value, "value");
    transfer.Transfer(text, "text");
}

template <class TransferFunction> void SubstanceInput::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(name, "name");
    transfer.Transfer(label, "label");
    transfer.Transfer(group, "group");
    transfer.Transfer(visibleIf, "visibleIf");
    transfer.Transfer(type, "type");
    transfer.Transfer(value, "value");
    transfer.Transfer(internalType, "internalType");
    transfer.Transfer(internalIndex, "internalIndex");
    transfer.Transfer(internalIdentifier, "internalIdentifier");
    transfer.Transfer(componentLabels, "componentLabels");
    transfer.Transfer(minimum, "minimum");
    transfer.Transfer(maximum, "maximum");
    transfer.Transfer(step, "step");
    transfer.Transfer(flags, "flags");
    transfer.Transfer(alteredTexturesUID, "alteredTexturesUID");
    transfer.Transfer(enumValues, "enumValues");
    // Every input read is pushed at the next generation, never as a mere hint.
    if constexpr (TransferFunction::kIsReading)
        flags = (flags & ~uint32_t(kSubstanceInputHint)) | kSubstanceInputPushAgain;
}

template <class TransferFunction> void ProceduralMaterial::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    bool sizeRead = false;
    if constexpr (TransferFunction::kIsConvertingRead)
    {
        // Version 2 and older kept one size for both sides.
        if (transfer.StoredVersionAtMost(2))
        {
            // The one stored value serves both sides, so a maximum of 10 gives width and height
            // 10. If the field is absent, both keep their present values.
            int32_t maximum = m_Width;
            if (transfer.Transfer(maximum, "m_MaximumSize"))
                m_Width = m_Height = maximum;
            // Set even when the field was absent, since data of this age has no separate width and
            // height to look for.
            sizeRead = true;
        }
    }
    if (!sizeRead)
    {
        transfer.Transfer(m_Width, "m_Width");
        transfer.Transfer(m_Height, "m_Height");
    }
    // Mipmaps are on for data that does not have the field.
    if (!TransferReportingPresence(transfer, m_GenerateMipmaps, "m_GenerateMipmaps", 0))
        m_GenerateMipmaps = true;
    // The one-byte bool before this would leave the following fields unaligned.
    transfer.Align();

    std::vector<NamedReference<ProceduralTextureReferenceTag>> textures;
    for (int32_t id : m_Textures)
        textures.push_back({id});
    // The list is replaced only when the field is present; otherwise the material keeps the
    // textures it has.
    if (TransferReportingPresence(transfer, textures, "m_Textures", 0))
    {
        m_Textures.clear();
        for (const auto& reference : textures)
            m_Textures.push_back(reference.instanceID);
    }

    // Presence is remembered because the mode may be taken from the flags only when they were
    // really read.
    const bool flagsPresent = TransferReportingPresence(transfer, m_State.flags, "m_Flags", 0);
    if constexpr (TransferFunction::kIsWriting || TransferFunction::kIsTypeTree)
        m_State.flags &= ~uint32_t(kSubstanceInputChangedSinceCache);
    if constexpr (TransferFunction::kIsReading)
        if (flagsPresent)
        {
            // Files without "m_LoadingBehavior" keep the mode in bit 0.
            m_State.loadingMode = int32_t(m_State.flags & kSubstanceLoadingFromFlag);
            // The mask clears bits 0, 17 and 19; bit 0 has just moved into the loading mode.
            // Stored flags of 5 thus give mode 1 and leave 4, plus the request to regenerate
            // everything.
            m_State.flags = (m_State.flags & ~uint32_t(0xA0001)) | kSubstanceRegenerateAll;
        }
    // Must follow the flags: a stored mode overrides the one derived from bit 0, and without the
    // field the derived one stands.
    transfer.Transfer(m_State.loadingMode, "m_LoadingBehavior");

    NamedReference<SubstanceArchiveReferenceTag> package{m_SubstancePackage};
    transfer.Transfer(package, "m_SubstancePackage");
    m_SubstancePackage = package.instanceID;
    transfer.Transfer(m_State.inputs, "m_Inputs");
    transfer.Transfer(m_State.prototypeName, "m_PrototypeName");
    // An unnamed prototype is the material's own name (the name stored stays empty).
    if (m_State.prototypeName.empty())
        m_State.prototypeName = GetName();
    transfer.Transfer(m_AnimationUpdateRate, "m_AnimationUpdateRate");
    transfer.Transfer(m_State.hash, "m_Hash");
}
ROVED_IMPLEMENT_TRANSFER(ProceduralMaterial)
