/*
 * Turns shader text into a runtime Shader in two stages. ParseShader runs the grammar over a
 * ShaderParseContext, which holds the scanner, state stack and token texts, and yields a
 * ParserShader; CreateShaderFromParsed then walks that record from subshaders through passes and
 * programs to variants. A null from a lower builder makes its caller leave that variant, pass or
 * subshader out, so one unsupported piece need not fail the whole shader. ParseAndCreateShader
 * joins both stages and builds only after a parse without errors. Messages gather in the shared
 * ShaderErrors list, except those about program data, which go out as warnings on the object.
 */
#include "Runtime/ShaderRuntime/parser/ShaderParse.h"

#include "Runtime/Core/Allocator/StackAllocator.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/GraphicsCaps.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

#include <algorithm>
#include <cstring>

namespace
{
// CheckProgramType treats a device with this renderer like no device at all, so variants are then
// built without a support check.
constexpr int32_t kNoRendererType = 4;
// 32768 bytes for the token texts of one parse. Texts that do not fit are still stored, but
// StoreText must then track them in overflowTexts.
constexpr uint64_t kStringArenaSize = 0x8000;
constexpr int kStringArenaAlignment = 16;

bool Contains(const char* text, const char* part)
{
    return std::strstr(text, part) != nullptr;
}

// Only -1 marks a literal, so property index 0 counts as a reference. {2, -1} becomes the literal
// 2, while {0, 7} becomes a reference to property 7.
Shading::StateValue ToStateValue(const Shading::FloatOrProperty& value)
{
    // A property reference carries value 0.
    return value.property == -1 ? Shading::StateValue::Literal(value.value)
                                : Shading::StateValue::Property(FastPropertyName(value.property));
}

Shading::StencilOpValues ToStencilValues(const Shading::StencilValues& values)
{
    Shading::StencilOpValues block;
    block.comparison = ToStateValue(values.comp);
    block.pass = ToStateValue(values.pass);
    block.fail = ToStateValue(values.fail);
    block.depthFail = ToStateValue(values.zFail);
    return block;
}

// A property reference never counts as constant, even if its material value would equal the
// literal, because that value is unknown while the shader is being built.
bool IsConstant(const Shading::FloatOrProperty& value, float literal)
{
    return value.property == -1 && value.value == literal;
}

// Picks the name in three steps: a fixed placeholder when there is no shader object, else the name
// from the parse, else the object's name if the text gave none. ParseShader clears the parsed name
// at its start so that the last step can apply.
std::string ShaderNameForMessages(const Shading::ShaderBuildEnvironment& environment)
{
    if (!environment.hasShaderObject)
        return "<unknown shader>";
    const std::string& parsedName = Shading::GetCurrentShaderName();
    return parsedName.empty() ? environment.objectName : parsedName;
}

// 0 supported, 1 not on this device, 2 a type no device knows.
int32_t CheckProgramType(int32_t type)
{
    GfxDevice* device = FindRealGfxDevice();
    // Without a real device nothing can be ruled out, so each type passes, even one outside the
    // known range. This lets shaders be built where no graphics device exists.
    if (device == nullptr || device->GetRenderer() == kNoRendererType)
        return 0;
    // The range test comes before the device query, so that query sees only types 1 to 24. Types 0
    // and 25 both give 2, which callers report with a warning, whereas a 1 drops the variant
    // silently.
    if (type < 1 || type > 24)
        return 2;
    return IsGpuProgramTypeUnsupported(type) ? 1 : 0;
}

bool DeviceSupportsDeferredShading()
{
    const GraphicsCaps& caps = GetGraphicsCapabilities();
    return caps.renderingPath2Allowed || caps.hasDeferredShading;
}
} // namespace

namespace Shading
{
// ---- Records ----
ChannelBindings::ChannelBindings()
{
    // Zero is a valid target index, so a zero-filled array would read as every source being bound
    // to target 0.
    std::fill(std::begin(targets), std::end(targets), -1);
}

// Fills the members that have no initializer in the class. FloatOrProperty does not initialize
// itself, so a vector or fog member added to ParserState and forgotten here would hold
// indeterminate values. The -1 in `none` says that the vector is not a property as a whole.
ParserState::ParserState()
{
    const FloatOrProperty zero = FloatOrProperty::Literal(0);
    const VectorOrProperty none{zero, zero, zero, zero, -1};
    color = diffuse = ambient = specular = emission = fogColor = none;
    fogStart = fogEnd = fogDensity = zero;
}

// ---- The parse object ----
ShaderParseContext::ShaderParseContext(ShaderErrors& errorList, int32_t rendererType)
    : scanner(*this), errors(errorList), renderer(rendererType),
      stringArena(std::make_unique<StackAllocator>(kStringArenaSize, kMemShader, "ALLOC_TEMP_STRINGS"))
{
    // Replaces the member's default of 2 with the tier of the current device.
    // SkipsSubProgramPlatform compares it with 0, 1 and 2, which stand for the names hw_tier01,
    // hw_tier02 and hw_tier03.
    graphicsTier = GetGraphicsCapabilities().hardwareTier;
}

void ShaderParseContext::ReportParseError(const char* message)
{
    AddErrorHere(std::string("Parse error: ") + message, false);
}

void ShaderParseContext::AddError(const std::string& message, bool warning, int32_t line)
{
    // The error list takes the line before the warning flag, the reverse of this method's own
    // order. Both convert to each other implicitly, so swapped arguments would still compile.
    errors.AddShaderError(message, line, warning, false);
}

ShaderParseContext::~ShaderParseContext()
{
    // Runs before the members are destroyed, so the arena still exists here. The set holds just
    // the texts outside the arena's block that no action released; those inside the block are not
    // freed one by one.
    for (const char* text : overflowTexts)
        stringArena->Deallocate(const_cast<char*>(text));
}

// Copies `length` bytes and adds the terminator itself, so `begin` may point into the middle of
// the input. The result stays valid until ReleaseText is called on it or the parse object is
// destroyed.
const char* ShaderParseContext::StoreText(const char* begin, size_t length)
{
    // The arena keeps a pointer-holding header before each block: blocks are aligned for it.
    char* text = static_cast<char*>(stringArena->Allocate(length + 1, kStringArenaAlignment));
    std::memcpy(text, begin, length);
    text[length] = 0;
    if (!stringArena->InBlock(text))
        overflowTexts.insert(text);
    return text;
}

void ShaderParseContext::ReleaseText(const char* text)
{
    // The text must leave the set before it is freed, or the destructor would free it a second
    // time.
    if (!stringArena->InBlock(text))
        overflowTexts.erase(text);
    stringArena->Deallocate(const_cast<char*>(text));
}

// Decides whether a subprogram is left out for this renderer and tier. Both tests must pass: the
// renderer's platform name has to occur in the text, and the text must not name another tier.
// Renderers without a case keep all platforms, and a text without a tier name suits each tier.
// With graphicsTier 1, "hw_tier02" is kept and "hw_tier01" is skipped.
bool ShaderParseContext::SkipsSubProgramPlatform(const char* platform) const
{
    bool keep = true;
    switch (renderer)
    {
    case 0:
        keep = Contains(platform, "opengl");
        break;
    case 1:
        keep = Contains(platform, "d3d9");
        break;
    case 2:
        keep = Contains(platform, "d3d11");
        break;
    case 3:
        keep = Contains(platform, "ps3");
        break;
    case 6:
        keep = Contains(platform, "xbox360");
        break;
    case 12:
        keep = Contains(platform, "psp2");
        break;
    case 13:
        keep = Contains(platform, "ps4");
        break;
    case 14:
        keep = Contains(platform, "xboxone");
        break;
    case 8:
    case 11:
    case 17:
        // The trailing space is part of the match: it keeps the three names apart from longer
        // ones, so "gles " is not found in "gles3 ". The caller's text therefore needs a space
        // after the last platform name too.
        keep = Contains(platform, "gles ") || Contains(platform, "gles3 ") || Contains(platform, "glcore ");
        break;
    default:
        break;
    }
    static const char* const kTiers[] = {"hw_tier01", "hw_tier02", "hw_tier03"};
    for (int32_t tier = 0; tier < 3; ++tier)
        if (Contains(platform, kTiers[tier]) && graphicsTier != tier)
            keep = false;
    return !keep;
}

// ---- Parsing ----
std::unique_ptr<ParserShader> ParseShader(const char* text, size_t length, int32_t rendererType, ShaderErrors& errors)
{
    // Skips a UTF-8 byte order mark, which would otherwise reach the scanner as input. The length
    // test comes first so that shorter texts are not read past their end; a text of just the mark
    // becomes an empty input.
    if (length > 2 && static_cast<unsigned char>(text[0]) == 0xEF && static_cast<unsigned char>(text[1]) == 0xBB &&
        static_cast<unsigned char>(text[2]) == 0xBF)
    {
        text += 3;
        length -= 3;
    }
    ShaderParseContext context(errors, rendererType);
    ParserState defaults;
    // Fog defaults to references to the engine's fog properties instead of literals, so a shader
    // without fog commands follows the current fog values. The stack must be reset with these
    // defaults before parsing, since Top() on an empty stack is undefined.
    defaults.fogStart = FloatOrProperty{0, FastPropertyName::GetID("roved_FogStart").index};
    defaults.fogEnd = FloatOrProperty{0, FastPropertyName::GetID("roved_FogEnd").index};
    defaults.fogDensity = FloatOrProperty{0, FastPropertyName::GetID("roved_FogDensity").index};
    defaults.fogColor.vectorProperty = FastPropertyName::GetID("roved_FogColor").index;
    context.stateStack.Reset(defaults);
    SetCurrentShaderName("");
    context.shader = std::make_unique<ParserShader>();

    context.scanner.BeginInput(text, length);
    const int result = ShaderParser::Parse(context);
    context.scanner.EndInput();
    // A failed parse discards the partly built shader together with the context. A result of 0
    // does not mean that the error list is empty, so ParseAndCreateShader checks that separately.
    if (result != 0)
        return nullptr;
    return std::move(context.shader);
}

// ---- Building the runtime shader ----
namespace
{
// Gives each declared property its default value in the sheet. Color properties always carry the
// color flag; floats, ranges and vectors carry it only when declared with the gamma flag.
void FillDefaultProperties(const ParserShader& parsed, ShaderPropertySheet& sheet)
{
    for (const ParserProperty& property : parsed.properties)
    {
        const FastPropertyName name = FastPropertyName::GetID(property.name.c_str());
        const bool gamma = (property.flags & kPropertyFlagGamma) != 0;
        const Vector4f vector{property.defaults[0], property.defaults[1], property.defaults[2], property.defaults[3]};
        switch (property.type)
        {
        case kParserPropertyFloat:
        case kParserPropertyRange:
            sheet.SetFloat(name, gamma ? uint32_t(kShaderPropertyFlagColor) : 0u, property.defaults[0]);
            break;
        case kParserPropertyTexture:
            sheet.AddTexture(name, property.textureDimension, property.defaultTexture.c_str());
            break;
        case kParserPropertyColor:
            sheet.SetVector(name, vector, kShaderPropertyFlagColor);
            break;
        case kParserPropertyVector:
            sheet.SetVector(name, vector, gamma ? uint32_t(kShaderPropertyFlagColor) : 0u);
            break;
        default:
            break;
        }
    }
}

void TransferRenderState(const ParserState& state, PassState& passState, std::vector<int32_t>& passProperties,
                         const ShaderTagMap& tags)
{
    RenderStateValues& values = passState.values;
    values.cull = ToStateValue(state.cull);
    FloatOrProperty offsetFactor = state.offsetFactor;
    FloatOrProperty offsetUnits = state.offsetUnits;
    const auto lightMode = tags.find(kTagLightMode);
    // Applies only to a literal offset of exactly 1, 1 in a pass tagged as shadow caster. An
    // offset of 1, 2, or one taken from a property, is kept as written.
    if (IsConstant(offsetFactor, 1) && IsConstant(offsetUnits, 1) && lightMode != tags.end() &&
        lightMode->second == kTagShadowCaster)
    {
        // Shadow casters get their bias from the light.
        offsetFactor = offsetUnits = FloatOrProperty::Literal(0);
    }
    values.slopeDepthBias = ToStateValue(offsetFactor);
    values.depthBias = ToStateValue(offsetUnits);
    values.srcBlend = ToStateValue(state.srcBlend);
    values.dstBlend = ToStateValue(state.dstBlend);
    values.srcBlendAlpha = ToStateValue(state.srcBlendAlpha);
    values.dstBlendAlpha = ToStateValue(state.dstBlendAlpha);
    values.blendOp = ToStateValue(state.blendOp);
    values.blendOpAlpha = ToStateValue(state.blendOpAlpha);
    values.colorMask = ToStateValue(state.colorMask);
    values.alphaToMask = ToStateValue(state.alphaToMask);
    values.zTest = ToStateValue(state.zTest);
    values.zWrite = ToStateValue(state.zWrite);
    values.stencilReadMask = ToStateValue(state.stencilReadMask);
    values.stencilWriteMask = ToStateValue(state.stencilWriteMask);
    values.stencilBoth = ToStencilValues(state.stencil);
    values.stencilFront = ToStencilValues(state.stencilFront);
    values.stencilBack = ToStencilValues(state.stencilBack);
    passState.stencilRef = ToStateValue(state.stencilRef);
    passState.gpuProgramID = state.gpuProgramID;
    // A stencil reference read from a property makes the pass depend on that property, so its
    // index joins the pass's list. The first test excludes literals, whose -1 would turn into a
    // huge number in the unsigned comparison.
    if (state.stencilRef.property >= 0 && uint32_t(state.stencilRef.property) < kFastPropertyBuiltinVectorBits)
        passProperties.push_back(state.stencilRef.property);
}

// Builds one variant, or returns null when its type is not usable here; the caller owns the
// result. A record with a blob index is decoded first and the function calls itself on the decoded
// record. `depth` limits this to one level, so a decoded record that has a blob index itself is
// used as it stands.
SubProgram* CreateSubProgram(const ParserSubProgram& record, std::vector<int32_t>* passProperties,
                             const ShaderBuildEnvironment& environment, int depth = 0)
{
    const std::string shaderName = ShaderNameForMessages(environment);
    if (record.blobIndex != -1 && depth == 0)
    {
        std::vector<uint8_t> blob;
        if (environment.programData && environment.programData(record.blobIndex, blob))
        {
            const uint8_t* begin = blob.data();
            const uint8_t* end = begin + blob.size();
            const uint32_t type = PeekSubProgramBlobType(begin, end);
            // The type is checked before decoding, so an unsupported variant costs only a peek at
            // its data. A type of 0 skips the check and leaves the verdict to the decoder.
            if (type != 0)
            {
                const int32_t check = CheckProgramType(int32_t(type));
                if (check == 2)
                    WarningString(Format("Failed to create a shader variant in '%s'. You probably have precompiled "
                                         "shader asset from an old Roved version.",
                                         shaderName.c_str()),
                                  environment.instanceID);
                if (check != 0)
                    return nullptr;
            }
            std::unique_ptr<ParserSubProgram> decoded(ReadSubProgramBlob(begin, end));
            if (decoded)
                return CreateSubProgram(*decoded, passProperties, environment, depth + 1);
            WarningString(Format("Failed to load GpuProgram from binary shader data in '%s'.", shaderName.c_str()),
                          environment.instanceID);
        }
        else
        {
            // Missing or undecodable data does not end the function: after the warning it goes on
            // with the type and code stored in the record itself.
            WarningString(Format("Failed to find expected binary shader data in '%s'.", shaderName.c_str()),
                          environment.instanceID);
        }
    }
    const int32_t check = CheckProgramType(record.programType);
    ROVED_CHECK_WARNING_OBJECT(check != 2, environment.instanceID, nullptr,
                               "Failed to create a shader variant in '%s'. You probably have precompiled shader "
                               "asset from an old Roved version.",
                               shaderName.c_str());
    if (check != 0)
        return nullptr;

    auto variant = std::make_unique<SubProgram>(record.programType, record.code, passProperties, record.keywords);
    GfxDevice* device = FindRealGfxDevice();
    constexpr int32_t kRendererWithoutParameters = 15;
    if (device != nullptr && device->GetRenderer() == kRendererWithoutParameters)
        return variant.release();

    ChannelAssigns& channels = variant->GetChannels();
    // Variants that bring their own channels keep them. For the others the record's bindings
    // apply, and a record that binds no target at all still gets the vertex position source on
    // target 0.
    if (!variant->HasOwnChannels())
    {
        if (record.boundTargetMask != 0)
        {
            for (int32_t target = 0; target < kVertexInputCount; ++target)
                if (record.channelSources[target] >= 0)
                    BindChannel(channels, record.channelSources[target], target);
            channels.sourceMask |= record.usedSourceMask;
        }
        else
        {
            BindChannel(channels, kShaderChannelVertex, 0);
        }
    }

    GpuProgramParameters& parameters = variant->GetParameters();
    for (const ParserVectorParam& param : record.vectors)
        parameters.AddVectorParam(param.name.c_str(), param.index, param.arraySize, param.type,
                                  uint8_t(param.dimension), -1, nullptr);
    for (const ParserVectorParam& param : record.matrices)
        parameters.AddMatrixParam(param.name.c_str(), param.index, param.arraySize, param.type, 4,
                                  uint8_t(param.dimension), -1, nullptr);
    // The engine fills these buffers itself; one of another size cannot take its values.
    struct BuiltinBuffer
    {
        const char* name;
        int32_t size;
        const char* sizeWarning;
    };
    static const BuiltinBuffer kBuiltinBuffers[] = {
        {"RovedStereoGlobals", 1088,
         "Expected size of RovedStereoGlobals constant buffer is %i, but found %i in shader '%s'. Stereo rendering may "
         "not work."},
        {"RovedStereoEyeIndex", 16,
         "Expected size of RovedStereoEyeIndex constant buffer is %i, but found %i in shader '%s'. Stereo rendering may "
         "not work."},
        {"RovedDrawCallInfo", 16,
         "Expected size of RovedDrawCallInfo constant buffer is %i, but found %i in shader '%s'. Stereo rendering may "
         "not work."},
    };
    for (const ParserConstantBuffer& buffer : record.constantBuffers)
    {
        // Rounds up to a multiple of 16 before the size is compared or used: 20 becomes 32, and
        // 1080 becomes 1088, which would match RovedStereoGlobals.
        const int32_t size = (buffer.size + 15) & ~15;
        // Stays -1 when no binding has the buffer's name; if several do, the last one wins.
        int32_t bindIndex = -1;
        for (const ParserBufferParam& binding : record.constantBufferBindings)
            if (binding.name == buffer.name)
                bindIndex = binding.bindIndex;
        bool builtin = false;
        for (const BuiltinBuffer& known : kBuiltinBuffers)
        {
            if (buffer.name != known.name)
                continue;
            builtin = size == known.size;
            if (!builtin)
                WarningString(Format(known.sizeWarning, known.size, size, shaderName.c_str()), environment.instanceID);
        }
        // The buffer has to be added before its parameters, because they refer to it by the
        // returned index. Parameters outside any constant buffer were added above with -1 in that
        // place.
        const int32_t index = parameters.AddConstantBuffer(buffer.name.c_str(), bindIndex, size);
        parameters.GetConstantBuffers()[size_t(index)].boundElsewhere = builtin;
        if (device != nullptr)
            device->UpdateConstantBuffer(FastPropertyName::GetID(buffer.name.c_str()).index, size_t(size), nullptr);
        for (const ParserVectorParam& param : buffer.vectors)
            parameters.AddVectorParam(param.name.c_str(), param.index, param.arraySize, param.type,
                                      uint8_t(param.dimension), index, nullptr);
        for (const ParserVectorParam& param : buffer.matrices)
            parameters.AddMatrixParam(param.name.c_str(), param.index, param.arraySize, param.type, 4,
                                      uint8_t(param.dimension), index, nullptr);
    }
    for (const ParserTextureParam& texture : record.textures)
        parameters.AddTextureParam(texture.name.c_str(), texture.bindIndex, texture.samplerIndex, texture.dimension,
                                   nullptr);
    for (const ParserBufferParam& buffer : record.buffers)
        parameters.AddBufferParam(buffer.name.c_str(), buffer.bindIndex, -1, -1, nullptr);
    parameters.FinishParameters();
    return variant.release();
}

Program* CreateProgram(const ParserProgramList& records, int32_t kind, int32_t gpuProgramID,
                       std::vector<int32_t>* passProperties, const ShaderBuildEnvironment& environment)
{
    auto* program = new Program(int32_t(records.size()), kind);
    program->SetGpuProgramID(gpuProgramID);
    // Cleared by the first variant created, not by the first record. If records 0 and 1 give null,
    // record 2 is the one made ready at once.
    bool first = true;
    for (const auto& record : records)
    {
        SubProgram* variant = CreateSubProgram(*record, passProperties, environment);
        if (variant == nullptr)
            continue;
        // The first variant is ready to draw at once; the others on first use.
        if (first)
            variant->EnsureGpuProgram();
        first = false;
        program->AddSubProgram(variant);
    }
    return program;
}

Pass* CreatePass(const ParserPass& parsed, const ShaderBuildEnvironment& environment)
{
    const auto lightMode = parsed.state.tags.find(kTagLightMode);
    // On a device without deferred shading such a pass is left out, and the rest of the subshader
    // is still built.
    if (!DeviceSupportsDeferredShading() && lightMode != parsed.state.tags.end() &&
        lightMode->second == FindShaderTagID("Deferred"))
        return nullptr;
    auto* pass = new Pass(kPassNormal);
    TransferRenderState(parsed.state, pass->GetState(), pass->programPropertyIDs, parsed.state.tags);
    pass->tags = parsed.state.tags;
    // Adds the vertex light mode to a pass with lighting on, but never replaces a light mode that
    // the text sets.
    if (parsed.state.lighting && pass->tags.count(kTagLightMode) == 0)
        pass->tags[kTagLightMode] = kTagVertex;
    pass->name = parsed.state.name;
    for (int32_t kind = 0; kind < kProgramKindCount; ++kind)
    {
        if (!parsed.hasProgram[kind])
            continue;
        Program* program = CreateProgram(parsed.programs[kind], kind, parsed.state.gpuProgramID,
                                         &pass->programPropertyIDs, environment);
        pass->GetState().SetProgram(kind, program);
        // Gives up the reference held since creation; from here on the pass state keeps the
        // program alive.
        program->Release(kMemShader);
    }
    return pass;
}

Pass* CreateGrabPass(const ParserGrabPass& parsed)
{
    auto* pass = new Pass(kPassGrab);
    pass->name = parsed.name;
    pass->tags = parsed.tags;
    if (!parsed.textureName.empty())
        pass->grabTexture = FastPropertyName::GetID(parsed.textureName.c_str());
    return pass;
}

SubShader* CreateSubShader(const ParserSubShader& parsed, ShaderErrors& errors,
                           const ShaderBuildEnvironment& environment)
{
    auto subShader = std::make_unique<SubShader>();
    for (const auto& basePass : parsed.passes)
    {
        switch (basePass->kind)
        {
        case kParserPass:
            if (Pass* pass = CreatePass(static_cast<const ParserPass&>(*basePass), environment))
                subShader->AddPass(pass);
            break;
        case kParserGrabPass:
            subShader->AddPass(CreateGrabPass(static_cast<const ParserGrabPass&>(*basePass)));
            break;
        case kParserUsePass:
        {
            const std::string& text = static_cast<const ParserUsePass&>(*basePass).name;
            // Splits at the last slash, since shader names may contain slashes themselves:
            // "A/B/NAME" gives shader "A/B" and pass "NAME". A slash at position 0 is rejected
            // because it leaves no shader name.
            const size_t slash = text.rfind('/');
            if (slash == std::string::npos || slash == 0)
            {
                errors.AddShaderError("UsePass: unable to separate shader/passname part in '" + text + "'", -1, false);
                return nullptr;
            }
            const std::string shaderName = text.substr(0, std::min<size_t>(slash, 255));
            const std::string passName = text.substr(slash + 1);
            std::vector<Pass*> found;
            const FoundShader lookup = environment.lookup ? environment.lookup(shaderName) : FoundShader{};
            // Only the first subshader of the named shader is searched, and all its passes with
            // that name are taken.
            if (lookup.shader != nullptr && !lookup.shader->subShaders.empty())
                lookup.shader->subShaders.front()->CollectPassesNamed(passName, found);
            // A missing pass drops the whole subshader, as it could not draw correctly without it.
            // No message is added here; a later subshader or the fallback may still serve.
            if (found.empty())
                return nullptr;
            for (Pass* pass : found)
                subShader->AddPass(pass);
            break;
        }
        }
    }
    subShader->tags = parsed.tags;
    subShader->lod = parsed.lod;
    return subShader.release();
}
} // namespace

std::unique_ptr<Shader> CreateShaderFromParsed(const ParserShader& parsed, ShaderErrors& errors,
                                               const ShaderBuildEnvironment& environment)
{
    auto shader = std::make_unique<Shader>();
    shader->name = parsed.name;
    if (!parsed.fallbackName.empty())
    {
        // A shader that falls back to itself gets a warning and no fallback, but is still built.
        if (parsed.fallbackName == parsed.name)
            errors.AddShaderError("can't fallback to the same shader name '" + parsed.fallbackName + "'", 0, true);
        else
            shader->fallbackName = parsed.fallbackName;
    }
    shader->customEditorName = parsed.customEditorName;
    shader->dependencies = parsed.dependencies;
    shader->defaultProperties = new ShaderPropertySheet(kMemShader);
    FillDefaultProperties(parsed, *shader->defaultProperties);
    for (const auto& parsedSubShader : parsed.subShaders)
        if (SubShader* subShader = CreateSubShader(*parsedSubShader, errors, environment))
            shader->subShaders.push_back(subShader);
    // Unsupported subshaders go before the fallback is set. The result may have no subshaders
    // left; this function returns it anyway, and ParseAndCreateShader turns that case into null.
    shader->RemoveUnsupportedSubShaders();
    shader->SetFallback(environment.lookup);
    shader->ResolveDependencies(environment.lookup);
    shader->PostLoad();
    return shader;
}

std::unique_ptr<Shader> ParseAndCreateShader(const char* text, size_t length, std::unique_ptr<ParserShader>* parsed,
                                             ShaderErrors& errors, int32_t rendererType,
                                             const ShaderBuildEnvironment& environment)
{
    errors.ClearNonProgramErrors();
    std::unique_ptr<ParserShader> result = ParseShader(text, length, rendererType, errors);
    // The raw pointer stays valid after the move below, because only ownership changes hands. The
    // caller thus receives the parsed shader even when building stops because of errors.
    const ParserShader* parsedShader = result.get();
    if (parsed != nullptr)
        *parsed = std::move(result);
    if (parsedShader == nullptr || errors.HasErrors())
        return nullptr;
    std::unique_ptr<Shader> shader = CreateShaderFromParsed(*parsedShader, errors, environment);
    if (!shader->subShaders.empty())
        return shader;
    // A shader that turned its fallback off accepts having nothing to draw with, so it yields null
    // without a warning.
    if (!parsedShader->fallbackOff)
    {
        if (environment.hasShaderObject && !environment.persistent)
            errors.AddShaderError(
                "Shader is not supported. Are you creating a fixed function shader using Material(string) constructor?",
                -1, true);
        else
            errors.AddShaderError("Shader is not supported on this GPU (none of subshaders/fallbacks are suitable)", -1,
                                  true);
    }
    return nullptr;
}
} // namespace Shading
