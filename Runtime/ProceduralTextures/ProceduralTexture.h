/*
 * Declares a texture whose pixels come from one of three uploads: an image the engine generated,
 * the baked bytes or a placeholder. Size, mip count and format queries answer from the description
 * of the uploaded content, not from the baked parameters, so the two can differ. The link to the
 * material is held twice, as an instance ID that is stored and as a plain pointer for run time.
 * The output record ties the texture to its output in the package and mixes stored settings with
 * run-time state.
 */
#pragma once

#include "Runtime/ProceduralTextures/SubstanceTypes.h"
#include "Runtime/Textures/Texture.h"

#include <vector>

class ProceduralMaterial;

// The size and format of a texture's pixel data ("TextureParameters").
struct TextureParameters
{
    int32_t width = 0;
    int32_t height = 0;
    int32_t mipLevels = 0;
    int32_t textureFormat = 62; // nothing

    static const char* GetTypeString() { return "TextureParameters"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};

// One output texture of a procedural material: shows baked pixels stored with
// the asset, a 1 x 1 placeholder, or what the engine generated for its output.
class ProceduralTexture : public Texture
{
    ROVED_DECLARE_OBJECT_CLASS(ProceduralTexture, Texture, ClassID::ProceduralTexture)
    ROVED_DECLARE_TRANSFER()
public:
    // Equals the default of TextureParameters::textureFormat, so unset baked parameters and a
    // texture with nothing uploaded carry the same value; change both together.
    static constexpr int32_t kNoFormat = 62;

    ProceduralTexture(MemoryLabel label, ObjectCreationMode mode);
    ~ProceduralTexture() override;

    // Allocates, registers, resets and awakes a texture (the class is not in the registry).
    static ProceduralTexture* Create(int32_t awakeMode, MemoryLabel label);
    static ProceduralTexture* CreateClone(ProceduralTexture& source, ProceduralMaterial* material);

    void CleanupBeforeDelete() override;
    void AwakeAfterLoad(int32_t awakeMode) override;
    void PrepareAfterRead() override;
    bool IsReferenceScanExempt() const override { return false; }

    bool HasMipMaps() const override { return m_UploadedMips != 1; }
    int32_t GetMipmapCount() const override { return int32_t(m_UploadedMips); }
    int32_t GetDataWidth() const override { return int32_t(m_UploadedWidth); }
    int32_t GetDataHeight() const override { return int32_t(m_UploadedHeight); }
    int32_t GetDimension() const override { return kTexDim2D; }
    void UnloadFromGfxDevice(bool force) override;
    void UploadToGfxDevice() override;
    bool ExtractImage(const ImageReference& destination, int32_t blitMode, bool chooseMip, int32_t image) override;

    void UploadGenerated(SubstanceOutputImage& image);
    void UploadBakedData();
    void UploadPlaceholder();
    void Unload();
    void ApplyToMaterial();
    void CopyOutputInfo(const ProceduralOutputInfo& record);

    ProceduralOutputInfo& GetOutputInfo() { return m_Output; }
    const ProceduralOutputInfo& GetOutputInfo() const { return m_Output; }
    bool HoldsUploadedContent() const { return m_Output.contentState != 0; }
    int32_t GetMaterialID() const { return m_SubstanceMaterial; }
    void SetOwner(ProceduralMaterial* material);
    ProceduralMaterial* GetOwner() const { return m_Owner; }
    int32_t GetUploadedFormat() const { return m_UploadedFormat; }
    const std::vector<uint8_t>& GetBakedData() const { return m_BakedData; }
    std::vector<uint8_t>& GetBakedData() { return m_BakedData; }
    TextureParameters& GetBakedParameters() { return m_BakedParameters; }
    void ForgetUploadedDescription();

private:
    bool BakedDataMatches() const;
    void ApplySamplerSettings(bool hasMips);
    void EnterUploaded(uint32_t width, uint32_t height, uint32_t mips, int32_t format);

    // The stored half of the link to the material: Transfer handles this ID, while m_Owner is not
    // transferred.
    int32_t m_SubstanceMaterial = 0;
    ProceduralMaterial* m_Owner = nullptr;
    // These four back the Texture queries. While they hold their initial values, a texture with
    // baked parameters of 512 x 512 still reports 0 x 0.
    uint32_t m_UploadedWidth = 0;
    uint32_t m_UploadedHeight = 0;
    uint32_t m_UploadedMips = 0;
    int32_t m_UploadedFormat = kNoFormat;
    std::vector<uint8_t> m_BakedData;
    TextureParameters m_BakedParameters;
    uint32_t m_SourceTextureID = 0;
    // Transfer stores the settings of this record field by field; contentState is not among them,
    // so it does not survive a save and load.
    ProceduralOutputInfo m_Output;
};
