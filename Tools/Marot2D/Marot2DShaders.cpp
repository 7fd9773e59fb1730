/*
 * Writes the shader text of each material slot and registers the parsed shaders by name. The slot
 * number carries the whole choice: slot / 4 is the group, which sets the blend and the optional
 * defines, and the two low bits are the variant, while the mask slot is treated apart.
 * InstallMarot2DShaders takes the slots in turn and stops at the first that fails; it creates
 * engine objects, so the engine must have started.
 */
#include "Tools/Marot2D/Marot2DShaders.h"

#include "Game/Marot2DCore/Marot2DVocabulary.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/ShaderAssets/ScriptMapper.h"
#include "Runtime/ShaderAssets/Shader.h"
#include "Tools/Marot2D/Marot2DShaderSources.h"

namespace
{
// The helpers test for this slot first, because 20 / 4 = 5 would otherwise be read as one more
// drawing group.
constexpr int32_t kMaskSlot = 20;

// The blend of a slot's group: the program's output is premultiplied by alpha.
const char* BlendOf(int32_t slot)
{
    // What is already in the target is multiplied by one minus the program's colour: a channel
    // written as 1 drops to 0, one written as 0 stays.
    if (slot == kMaskSlot)
        return "Blend Zero OneMinusSrcColor";
    switch (slot / 4)
    {
    case 1:
        return "Blend One One"; // additive
    case 2:
        return "Blend DstColor OneMinusSrcAlpha"; // multiplied
    default:
        return "Blend One OneMinusSrcAlpha";
    }
}

// Slot 7, for example, is group 1 with both low bits set, so it is additive, premultiplied and
// clipped; slot 14 is group 3 with only the second bit, so it is clipped and uses the option
// matrix.
std::string DefinesOf(int32_t slot)
{
    if (slot == kMaskSlot)
        return "";
    std::string defines;
    if ((slot & 1) != 0)
        defines += "#define M2D_PREMULTIPLIED 1\n";
    if ((slot & 2) != 0)
        defines += "#define M2D_CLIPPED 1\n";
    if (slot / 4 == 3)
        defines += "#define M2D_OPTION_MATRIX 1\n";
    if (slot / 4 == 4)
        defines += "#define M2D_OPTION_TEXTURE 1\n";
    return defines;
}

std::string SubPrograms(const std::string& defines, const char* program)
{
    const std::string binds = "Bind \"vertex\" Vertex Bind \"color\" Color Bind \"texcoord\" TexCoord0 ";
    // The defines come first because the common part and the program can only test what stands
    // above them. The version line goes ahead of even these, as GLSL requires, and only for gles3.
    // The fragment programs stay empty: the vertex entry carries the whole source.
    const std::string source = defines + kMarot2DCommon + program;
    return "Program \"vp\" { SubProgram \"gles3 \" { " + binds + "\"#version 300 es\n" + source +
           "\" } SubProgram \"gles \" { " + binds + "\"" + source +
           "\" } }\n    Program \"fp\" { SubProgram \"gles3 \" { \"\" } SubProgram \"gles \" { \"\" } }";
}
} // namespace

std::string Marot2DShaderText(int32_t slot)
{
    const bool mask = slot == kMaskSlot;
    const char* name = mask ? Marot2D::Vocabulary::kMaskShaderName : Marot2D::Vocabulary::kShaderNames[size_t(slot)];
    return std::string("Shader \"") + name +
           "\" {\n"
           "Properties { _MainTex (\"Texture\", 2D) = \"white\" {} }\n"
           "SubShader {\n"
           "  Tags { \"Queue\"=\"Transparent\" \"RenderType\"=\"Transparent\" }\n"
           "  Lighting Off Cull Off ZWrite Off ZTest " +
           (mask ? "Always" : "LEqual") + "\n  " + BlendOf(slot) + "\n  Pass {\n    " +
           SubPrograms(DefinesOf(slot), mask ? kMarot2DMaskProgram : kMarot2DDrawProgram) +
           "\n  }\n}\nFallback Off\n}\n";
}

bool InstallMarot2DShaders(std::string& error)
{
    auto* mapper = static_cast<ScriptMapper*>(GetManagerPtrBySlot(kScriptMapperSlot));
    if (mapper == nullptr)
    {
        mapper = static_cast<ScriptMapper*>(
            Object::CreateByClassID(ClassID::ScriptMapper, 0, kMemBaseObject, kCreateObjectDefault));
        SetManagerBySlot(kScriptMapperSlot, mapper);
    }
    for (int32_t slot = 0; slot < kMarot2DShaderCount; ++slot)
    {
        auto* shader =
            static_cast<Shader*>(Object::CreateByClassID(ClassID::Shader, 0, kMemBaseObject, kCreateObjectDefault));
        shader->SetScriptTextDefault(Marot2DShaderText(slot).c_str());
        const char* name =
            slot == kMaskSlot ? Marot2D::Vocabulary::kMaskShaderName : Marot2D::Vocabulary::kShaderNames[size_t(slot)];
        // The name comes from the parsed text, so a shader without the expected name is one that
        // did not parse.
        if (std::string(shader->GetName()) != name)
        {
            error = std::string("the shader ") + name + " does not parse";
            return false;
        }
        mapper->GetShaders().Add(shader, name);
    }
    return true;
}
