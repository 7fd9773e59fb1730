#pragma once

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Mono/TextAsset.h"
#include "Runtime/Utilities/EngineString.h"

#include <cstdint>
#include <vector>

namespace Shading
{
class Shader;
class Pass;
} // namespace Shading

// The asset of one shader: its text, the compiled sub-programs the text refers to
// by index (stored LZ4-compressed, held decompressed only from a read until the
// next parse) and the shaders it depends on. A shader whose text yields no
// runtime shader draws with the error shader's runtime shader (the default one).
class Shader : public TextAsset
{
    ROVED_DECLARE_OBJECT_CLASS(Shader, TextAsset, ClassID::Shader)
    ROVED_DECLARE_TRANSFER()
public:
    Shader(MemoryLabel label, ObjectCreationMode mode);
    ~Shader() override;

    void CleanupBeforeDelete() override;
    void AwakeAfterLoad(int32_t awakeMode) override;
    void PrepareAfterRead() override;
    // The name the text declares (the stored name stays in m_Name).
    const char* GetName() const override { return m_ParsedName.c_str(); }
    const EngineString& GetDefinedName() const override { return m_ParsedName; }
    // Stores the text and parses it at once; false when it gave no usable
    // shader (the shader then draws with the default runtime shader).
    bool SetScriptTextDefault(const EngineString& text) override;

    void ParseIfNeeded();
    bool NeedsParse() const { return m_NeedsParse || m_RuntimeShader == nullptr; }
    void PrepareRuntimeShader();

    // ---- Queries ----
    Shading::Shader* GetRuntimeShader() const { return m_RuntimeShader; }
    bool IsSupported() const;
    int32_t GetActiveSubShaderIndex() const;
    Shading::Pass* GetShadowCasterPass() const { return m_ShadowCasterPass; }
    Shading::Pass* GetShadowCasterPassForSubShader(int32_t subShaderIndex, int32_t* passIndex) const;
    int32_t FindSubShaderWithTag(int32_t tagID, int32_t valueID) const;
    bool IsBatchingDisabled(float lodFade) const;
    // The compiled program at an index of the sub-program block; false (null, 0)
    // when the block is empty or holds no such entry.
    bool GetSubProgramData(int32_t index, const uint8_t** data, uint32_t* size) const;
    bool HasSubProgramBlock() const { return !m_SubProgramBlock.empty(); }
    // A new sheet (label Shader) with the runtime shader's defaults; the caller owns it.
    class ShaderPropertySheet* CreatePropertySheetCopy(MemoryLabel label) const;
    static int32_t GetGlobalMaximumLOD();

    std::vector<PPtr<Shader>>& GetDependencies() { return m_Dependencies; }
    bool IsBaked() const { return m_ShaderIsBaked; }
    void SetBaked(bool baked) { m_ShaderIsBaked = baked; }

    // Tools and tests: the compressed form a stored shader holds (written as
    // "decompressedSize" and "m_SubProgramBlob" by WriteCompiledForm), the block of
    // (count, offset/size table, programs) built from separate program blobs.
    static std::vector<uint8_t> BuildSubProgramBlock(const std::vector<std::vector<uint8_t>>& programs);
    void SetCompiledForm(const std::vector<uint8_t>& subProgramBlock);

    // ---- Process-wide ----
    static Shader* GetErrorShader();
    static void LoadErrorShader();
    static Shader* GetClearShader();
    static Shading::Shader* GetDefaultRuntimeShader();
    static void CleanupAtShutdown();
    // Pass application may find on any thread that a shader cannot draw; the
    // change itself happens on the main thread in ApplyPendingShaderChanges.
    static void QueueSetToDefaultShader(const Shader* shader);
    static void QueueRemoveUnsupportedSubShaders(const Shader* shader);
    static void ApplyPendingShaderChanges();
    // Lets pass application queue the repairs above (class start-up).
    static void InstallRepairQueue();
    // The instance ID of the shader asset whose own runtime shader this is (pass
    // application knows only the runtime shader); 0 when none. Any thread.
    static int32_t FindOwnerOfRuntimeShader(const Shading::Shader* runtimeShader);

private:
    void Parse();
    void SetOwnRuntimeShader(Shading::Shader* runtimeShader);
    void FindShadowCasterPass();
    void DropRuntimeShader();
    void ReadSubProgramBlob(uint32_t decompressedSize, const std::vector<uint8_t>& blob);

    Shading::Shader* m_RuntimeShader = nullptr;
    Shading::Pass* m_ShadowCasterPass = nullptr;
    int32_t m_ShadowCasterPassIndex = 0;
    EngineString m_ParsedName;
    std::vector<uint8_t> m_SubProgramBlock;
    std::vector<PPtr<Shader>> m_Dependencies;
    bool m_ShaderIsBaked = false;
    bool m_NeedsParse = false;
    // Set only by SetCompiledForm: the next write stores this compressed form
    // instead of an empty blob (the data tools write for the player).
    std::vector<uint8_t> m_CompressedForm;
    uint32_t m_CompressedFormSize = 0;
};
