#pragma once

#include "Runtime/ProceduralTextures/SubstanceTypes.h"
#include "Runtime/ShaderAssets/Material.h"

#include <vector>

namespace ProceduralKit
{
struct EngineHandle;
}

// A material whose textures the procedural engine generates from a package and
// a set of input values. It keeps its state record (inputs, outputs, link) and
// hands copies of it to the SubstanceSystem, which links, generates and uploads.
class ProceduralMaterial : public Material
{
    ROVED_DECLARE_OBJECT_CLASS(ProceduralMaterial, Material, ClassID::ProceduralMaterial)
    ROVED_DECLARE_TRANSFER()
public:
    ProceduralMaterial(MemoryLabel label, ObjectCreationMode mode);
    ~ProceduralMaterial() override;

    // Allocates, registers, resets and awakes a material (the class is not in the registry).
    static ProceduralMaterial* Create(int32_t awakeMode, MemoryLabel label);
    static ProceduralMaterial* Clone(ProceduralMaterial& source);

    void CleanupBeforeDelete() override;
    void AwakeAfterLoad(int32_t awakeMode) override;
    void PrepareAfterRead() override {}
    void ResetToDefaults() override;

    void CreateTextureClones();
    void ResolveReferences();
    void ResolveAlphaSources();
    void RebuildTextures();
    static void ReloadAll(bool unload, bool upload);
    void UpdateAnimation(float time);
    void SetInputByName(const char* name, const float value[4]);
    void SetInputValue(SubstanceInput& input, const SubstanceValue& value);
    // Throws the managed invalid-operation exception on a frozen material.
    void CheckNotFrozen(const char* operation) const;
    void ReleaseLink();
    ProceduralKit::EngineHandle* GetEngineHandle() const;
    SubstanceInput* FindInput(const char* name);
    void ApplyGenerationResult(ProceduralMaterialState& state);

    // State copy for the queue: the state, then each output's ready byte from
    // whether its texture resolves.

    ProceduralMaterialState& GetState() { return m_State; }
    const ProceduralMaterialState& GetState() const { return m_State; }
    uint32_t& Flags() { return m_State.flags; }
    uint32_t GetFlags() const { return m_State.flags; }
    int32_t GetLoadingMode() const { return m_State.loadingMode; }
    void SetLoadingMode(int32_t mode) { m_State.loadingMode = mode; }
    int32_t GetWidthLog2() const { return m_Width; }
    int32_t GetHeightLog2() const { return m_Height; }
    void SetSizeLog2(int32_t width, int32_t height);
    bool GetGenerateMipmaps() const { return m_GenerateMipmaps; }
    std::vector<int32_t>& GetTextures() { return m_Textures; }
    int32_t GetAnimationUpdateRate() const { return m_AnimationUpdateRate; }
    void SetAnimationUpdateRate(int32_t milliseconds) { m_AnimationUpdateRate = milliseconds; }
    int32_t GetPackageID() const { return m_SubstancePackage; }
    void SetPackageID(int32_t packageID) { m_SubstancePackage = packageID; }
    int32_t GetPendingGenerations() const { return m_PendingGenerations; }
    void ChangePendingGenerations(int32_t delta) { m_PendingGenerations += delta; }
    void SetPendingGenerations(int32_t count) { m_PendingGenerations = count; }

private:
    void MarkInputChanged(SubstanceInput& input);

    int32_t m_PendingGenerations = 0;
    int32_t m_SubstancePackage = 0;
    int32_t m_Width = 9;
    int32_t m_Height = 9;
    bool m_GenerateMipmaps = true;
    std::vector<int32_t> m_Textures;
    ProceduralMaterialState m_State;
    int32_t m_AnimationUpdateRate = 42;
    float m_LastTimeUpdate = 0;
};

// The package objects of procedural materials are not part of this application:
// whoever creates materials registers the package data under the package ID the
// materials reference (null unregisters).
void RegisterSubstancePackage(int32_t packageID, SubstancePackageData* package);
SubstancePackageData* FindSubstancePackage(int32_t packageID);
