/*
 * Builds the parsed shader from the inside out as the grammar recognises each piece. A finished
 * sub-program joins the program list, the list fills a program slot, the slots and texture stages
 * move into a pass, the passes into a subshader, and the subshader into the shader. The parse
 * context holds every unfinished piece, so each Begin action must clear what its End action will
 * collect. Render state lives on a stack in the same context, and the closing actions read the top
 * entry before they pop it.
 */
#include "Runtime/ShaderRuntime/parser/ShaderGrammarActions.h"

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/ShaderRuntime/parser/ShaderParse.h"
#include "Runtime/Shaders/FastPropertyName.h"

#include <cstring>
#include <strings.h>

namespace Shading::GrammarActions
{
// Changes only a to z, so the result does not depend on the locale. The text must not be null.
std::string UpperCaseAscii(const char* text)
{
    std::string upper(text);
    for (char& c : upper)
        if (c >= 'a' && c <= 'z')
            c = char(c - 'a' + 'A');
    return upper;
}

FloatOrProperty PropertyValue(const char* name)
{
    // The literal part is 0 and the property's ID is stored beside it.
    return FloatOrProperty{0.0f, FastPropertyName::GetID(name).index};
}

VectorOrProperty VectorProperty(const char* name)
{
    // The four components are literal zeros; the one ID beside them names the property for the
    // whole vector.
    const FloatOrProperty zero = FloatOrProperty::Literal(0);
    return VectorOrProperty{zero, zero, zero, zero, FastPropertyName::GetID(name).index};
}

int32_t ChannelTargetFromName(const char* name)
{
    // The position in this table is the target number, so the order must stay: "texcoord1" gives 4
    // and "Tangent" gives 7. The first uv set has no digit, so "TEXCOORD0" is not found and gives
    // -1.
    static const char* const kTargets[] = {"VERTEX",    "NORMAL",    "COLOR",     "TEXCOORD",
                                           "TEXCOORD1", "TEXCOORD2", "TEXCOORD3", "TANGENT"};
    const std::string upper = UpperCaseAscii(name);
    for (int32_t i = 0; i < 8; ++i)
        if (upper == kTargets[i])
            return i;
    return -1;
}

void MergeTags(ShaderTagMap& target, const ShaderTagMap& source)
{
    // An existing key keeps its value.
    target.insert(source.begin(), source.end());
}

void MergeBindings(ChannelBindings& target, const ChannelBindings& source)
{
    // For an input bound on both sides the source wins, unlike MergeTags. With source masks 0b011
    // in the target and 0b110 in the source, input 1 takes the source's binding and the merged
    // mask is 0b111.
    for (int32_t i = 0; i < kVertexInputCount; ++i)
        if ((source.sourceMask & (1u << i)) != 0)
            target.targets[i] = source.targets[i];
    target.sourceMask |= source.sourceMask;
    target.targetMask |= source.targetMask;
}

void SetBlend(ParserState& state, FloatOrProperty src, FloatOrProperty dst, FloatOrProperty srcAlpha,
              FloatOrProperty dstAlpha)
{
    state.srcBlend = src;
    state.dstBlend = dst;
    state.srcBlendAlpha = srcAlpha;
    state.dstBlendAlpha = dstAlpha;
}

// ---- Properties ----
void BeginProperty(ShaderParseContext& ctx, const char* name, const char* description)
{
    struct AttributeFlag
    {
        const char* name;
        uint32_t flag;
    };
    // Attributes listed here become flag bits, compared without regard to case; "Gamma" and "sRGB"
    // set the same bit. Other attributes are kept as text on the property, in their written order.
    static const AttributeFlag kFlags[] = {
        {"HideInInspector", kPropertyFlagHideInInspector},
        {"PerRendererData", kPropertyFlagPerRendererData},
        {"NoScaleOffset", kPropertyFlagNoScaleOffset},
        {"Normal", kPropertyFlagNormal},
        {"HDR", kPropertyFlagHDR},
        {"Gamma", kPropertyFlagGamma},
        {"sRGB", kPropertyFlagGamma},
    };
    // Starting from a fresh property keeps flags and defaults of the previous one from leaking in.
    ctx.property = ParserProperty();
    ctx.property.name = name;
    ctx.property.description = description;
    for (const std::string& attribute : ctx.attributes)
    {
        uint32_t flag = 0;
        for (const AttributeFlag& known : kFlags)
            if (strcasecmp(attribute.c_str(), known.name) == 0)
                flag = known.flag;
        if (flag != 0)
            ctx.property.flags |= flag;
        else
            ctx.property.attributes.push_back(attribute);
    }
    // The attributes were gathered ahead of the property they belong to; left in place they would
    // also apply to the next one.
    ctx.attributes.clear();
}

void SetPropertyDefaults(ShaderParseContext& ctx, float x, float y, float z, float w)
{
    ctx.property.defaults[0] = x;
    ctx.property.defaults[1] = y;
    ctx.property.defaults[2] = z;
    ctx.property.defaults[3] = w;
}

void WarnTextureMatrix(ShaderParseContext& ctx, const char* name)
{
    ctx.AddErrorHere(Format("Fixed function texture matrix '%s' used; they don't do anything now", name), true);
}

// ---- Blocks ----
void EndSubShader(ShaderParseContext& ctx)
{
    auto subShader = std::make_unique<ParserSubShader>();
    subShader->passes = std::move(ctx.passes);
    // A moved-from vector has no guaranteed content, so it is cleared explicitly before the next
    // subshader adds passes.
    ctx.passes.clear();
    // Tags and LOD sit in the subshader's own state entry and must be read before the pop discards
    // it.
    subShader->tags = ctx.Top().tags;
    subShader->lod = ctx.Top().lod;
    ctx.PopState();
    ctx.shader->subShaders.push_back(std::move(subShader));
}

void BeginPass(ShaderParseContext& ctx)
{
    // The pass edits its own entry on the state stack, and EndPass pops it, so its settings do not
    // reach the passes after it.
    ctx.PushState();
    for (int32_t kind = 0; kind < kProgramKindCount; ++kind)
    {
        ctx.programSlots[kind].clear();
        ctx.slotFilled[kind] = false;
    }
    ctx.stages.clear();
}

void EndPass(ShaderParseContext& ctx)
{
    auto pass = std::make_unique<ParserPass>();
    // The whole state is copied into the pass while its entry is still on top of the stack.
    pass->state = ctx.Top();
    pass->stages = std::move(ctx.stages);
    ctx.stages.clear();
    for (int32_t kind = 0; kind < kProgramKindCount; ++kind)
    {
        pass->programs[kind] = std::move(ctx.programSlots[kind]);
        // The flag is carried separately from the list, so a program block that yielded no
        // sub-programs still counts as present.
        pass->hasProgram[kind] = ctx.slotFilled[kind];
        ctx.programSlots[kind].clear();
        ctx.slotFilled[kind] = false;
    }
    ctx.PopState();
    ctx.passes.push_back(std::move(pass));
}

void AddUsePass(ShaderParseContext& ctx, const char* name)
{
    auto pass = std::make_unique<ParserUsePass>();
    pass->name = name;
    // Use passes share the list with normal passes, which keeps the written order of both.
    ctx.passes.push_back(std::move(pass));
}

// The Material, Fog and Stencil blocks edit a copy of the state and hand their
// fields back to the state below when they close.
void EndMaterialBlock(ShaderParseContext& ctx)
{
    // This must be a copy, since the pop removes the entry it is read from. Only the fields
    // assigned below outlive the block.
    const ParserState block = ctx.Top();
    ctx.PopState();
    ParserState& state = ctx.Top();
    state.ambient = block.ambient;
    state.diffuse = block.diffuse;
    state.specular = block.specular;
    state.emission = block.emission;
    state.shininess = block.shininess;
}

void EndFogBlock(ShaderParseContext& ctx)
{
    const ParserState block = ctx.Top();
    ctx.PopState();
    ParserState& state = ctx.Top();
    state.fogColor = block.fogColor;
    state.fogMode = block.fogMode;
    state.fogDensity = block.fogDensity;
    state.fogStart = block.fogStart;
    state.fogEnd = block.fogEnd;
}

void EndStencilBlock(ShaderParseContext& ctx)
{
    const ParserState block = ctx.Top();
    ctx.PopState();
    ParserState& state = ctx.Top();
    state.stencil = block.stencil;
    state.stencilFront = block.stencilFront;
    state.stencilBack = block.stencilBack;
    state.stencilReadMask = block.stencilReadMask;
    state.stencilWriteMask = block.stencilWriteMask;
    state.stencilRef = block.stencilRef;
}

void AddChannelBinding(ShaderParseContext& ctx, const char* targetName, int32_t source)
{
    const int32_t target = ChannelTargetFromName(targetName);
    // Target 0 takes only source 0, target 1 only source 2, target 2 only source 1, and targets 3
    // to 7 take sources 3 to 11. For example, "TEXCOORD1" is target 4, so source 5 is accepted and
    // source 2 is reported and leaves the bindings unchanged.
    const bool valid = (target == 0 && source == 0) || (source >= 12 && source <= 27) || (target == 1 && source == 2) ||
                       (target == 2 && source == 1) || (target >= 3 && target <= 7 && source >= 3 && source <= 11);
    if (!valid)
    {
        ctx.AddError(Format("Invalid channel binding (%d to %d)", target, source), false, 0);
        return;
    }
    ctx.bindings.targets[source] = target;
    ctx.bindings.sourceMask |= 1u << source;
    ctx.bindings.targetMask |= 1u << target;
}

// ---- Texture stages ----
void BeginTextureStage(ShaderParseContext& ctx, const char* name)
{
    ctx.stage = ParserTextureStage();
    ctx.stage.texture = FastPropertyName::GetID(name).index;
}

void SetStageMatrix(ShaderParseContext& ctx, const char* name)
{
    // This one matrix is recorded as a flag on the stage; any other name only produces a warning.
    if (std::strcmp(name, "roved_LightmapMatrix") == 0)
        ctx.stage.usesLightmapMatrix = true;
    else
        WarnTextureMatrix(ctx, name);
}

// ---- Programs ----
void EndProgram(ShaderParseContext& ctx, const char* kind)
{
    static const char* const kKinds[] = {"vp", "fp", "gp", "hp", "dp"};
    int32_t slot = -1;
    // Slots start at 1, so "vp" fills slot 1 and "dp" slot 5.
    for (int32_t i = 0; i < 5; ++i)
        if (std::strcmp(kind, kKinds[i]) == 0)
            slot = i + 1;
    if (slot < 0)
    {
        ctx.AddErrorHere("Shader program had errors", false);
        // The rejected block's sub-programs are dropped here, or they would end up in the next
        // program.
        ctx.programList.clear();
        return;
    }
    if (ctx.slotFilled[slot])
        ctx.AddErrorHere(Format("Shader program of type '%s' already exists", kind), false);
    // After the duplicate error the later program still replaces the earlier one.
    ctx.programSlots[slot] = std::move(ctx.programList);
    ctx.programList.clear();
    ctx.slotFilled[slot] = true;
}

// The program type of GLSL text written for an OpenGL platform tag; 0 for other
// platforms, whose text records carry no type the devices know (compiled blobs
// name their own).
int32_t GlslProgramTypeOfPlatform(const char* platform)
{
    if (platform == nullptr)
        return 0;
    // The trailing space in each pattern keeps the tags apart: "gles3 " does not contain "gles ".
    // A tag must therefore be followed by a space, and a bare "gles" gives 0.
    if (std::strstr(platform, "gles3 ") != nullptr)
        return kGpuProgramGLES3;
    if (std::strstr(platform, "gles ") != nullptr)
        return kGpuProgramGLES2;
    if (std::strstr(platform, "glcore ") != nullptr)
        return kGpuProgramGLCore32;
    return 0;
}

void BeginSubProgram(ShaderParseContext& ctx, const char* platform)
{
    // A null platform is never skipped and gets program type 0.
    ctx.skipSubProgram = platform != nullptr && ctx.SkipsSubProgramPlatform(platform);
    ctx.subProgramSource.clear();
    if (ctx.skipSubProgram)
    {
        // An empty pointer marks a skipped sub-program: the parameter actions below test it and do
        // nothing until the next one begins.
        ctx.subProgram.reset();
        return;
    }
    ctx.subProgram = std::make_unique<ParserSubProgram>();
    ctx.subProgram->programType = GlslProgramTypeOfPlatform(platform);
}

void EndSubProgram(ShaderParseContext& ctx)
{
    if (ctx.subProgram)
    {
        // The gathered source text becomes the code bytes, which has to happen before the
        // sub-program is moved into the list.
        ctx.subProgram->code.assign(ctx.subProgramSource.begin(), ctx.subProgramSource.end());
        ctx.programList.push_back(std::move(ctx.subProgram));
    }
    ctx.subProgram.reset();
    ctx.skipSubProgram = false;
}

void AddVectorParam(ShaderParseContext& ctx, const char* name, float index, int32_t type, int32_t components,
                    int32_t arraySize)
{
    // The index arrives as a float and is cut to an integer, so 16.0 is stored as 16.
    if (ctx.subProgram)
        ctx.subProgram->AddVector({name, TruncateToInt(index), arraySize, type, components});
}

void AddMatrixParam(ShaderParseContext& ctx, const char* name, float index, int32_t type, int32_t rows,
                    int32_t arraySize)
{
    if (ctx.subProgram)
        ctx.subProgram->AddMatrix({name, TruncateToInt(index), arraySize, type, rows});
}

void AddTextureParam(ShaderParseContext& ctx, const char* name, int32_t textureIndex, int32_t samplerIndex,
                     int32_t dimension)
{
    if (!ctx.subProgram)
        return;
    // A negative index asks for automatic numbering: texture and sampler both take the count of
    // textures so far, so the third texture gets 2. The sampler index passed in is ignored then.
    if (textureIndex < 0)
        textureIndex = samplerIndex = int32_t(ctx.subProgram->textures.size());
    ctx.subProgram->textures.push_back({name, textureIndex, samplerIndex, dimension});
}
} // namespace Shading::GrammarActions
