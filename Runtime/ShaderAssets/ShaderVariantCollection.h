#pragma once

#include "Runtime/BaseClasses/NamedObject.h"

#include <cstdint>
#include <string>
#include <vector>

class Shader;

// A list of shader variants (a shader, a pass type and a keyword set) to compile
// before they are first drawn, so the first frames that need them do not stall.
class ShaderVariantCollection : public NamedObject
{
    ROVED_DECLARE_OBJECT_CLASS(ShaderVariantCollection, NamedObject, ClassID::ShaderVariantCollection)
    ROVED_DECLARE_TRANSFER()
public:
    // One variant of a shader: the pass type it is drawn with and its keywords,
    // separated by spaces.
    struct VariantInfo
    {
        std::string keywords;
        int32_t passType = 0;

        static const char* GetTypeString() { return "VariantInfo"; }
        template <class TransferFunction> void Transfer(TransferFunction& transfer);
    };
    // A shader (its instance ID) with the variants listed for it.
    struct ShaderInfo
    {
        int32_t shader = 0;
        std::vector<VariantInfo> variants;

        static const char* GetTypeString() { return "ShaderInfo"; }
        template <class TransferFunction> void Transfer(TransferFunction& transfer);
    };

    ShaderVariantCollection(MemoryLabel label, ObjectCreationMode mode);
    ~ShaderVariantCollection() override;

    // Lists a variant (once); false for no shader or one already listed.
    bool Add(const Shader* shader, int32_t passType, const std::string& keywords);
    const std::vector<ShaderInfo>& GetShaders() const { return m_Shaders; }

    bool IsWarmedUp() const { return m_WarmedUp; }
    // Draws every listed variant once (WarmupShaderVariants); later calls do nothing.
    void WarmUp();

private:
    std::vector<ShaderInfo> m_Shaders;
    bool m_WarmedUp = false;
};

// Applies each listed variant of a pass type up to the last one (12) and draws a
// degenerate triangle with it in a full-screen orthographic projection, the
// device's matrices kept; nothing on the null device (renderer 4). Returns the
// number of variants drawn.
int32_t WarmupShaderVariants(const ShaderVariantCollection& collection);
