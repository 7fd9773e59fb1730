#pragma once

#include "Runtime/ShaderRuntime/ProgramData.h"
#include "Runtime/ShaderRuntime/ShaderRuntime.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// What the shader-text grammar builds: the parsed shader with its properties,
// subshaders and passes, and the render state that commands modify.

namespace Shading
{
// A number of the text where an integer is meant: truncated toward zero and held
// to the int32 range (NaN gives 0), as text can hold any number.
inline int32_t TruncateToInt(double value)
{
    if (!(value == value))
        return 0;
    if (value >= 2147483647.0)
        return INT32_MAX;
    if (value <= -2147483648.0)
        return INT32_MIN;
    return int32_t(value);
}

// A literal or a named property (property -1: the literal).
struct FloatOrProperty
{
    float value;
    int32_t property;

    static FloatOrProperty Literal(float v) { return FloatOrProperty{v, -1}; }
};

struct VectorOrProperty
{
    FloatOrProperty x, y, z, w;
    int32_t vectorProperty; // -1 unless the whole vector is a bracketed property
};

// A token's value: a text (kept by the parse until it ends), a number, an integer,
// or what the grammar made of them.
union ShaderTokenValue
{
    const char* text;
    float number;
    int32_t integer;
    FloatOrProperty value;
    VectorOrProperty vector;
};

// Target channel per bind source, -1 when unused.
struct ChannelBindings
{
    ChannelBindings();
    int32_t targets[kVertexInputCount];
    uint32_t sourceMask = 0;
    uint32_t targetMask = 0;
};

struct StencilValues
{
    FloatOrProperty pass = FloatOrProperty::Literal(0);
    FloatOrProperty fail = FloatOrProperty::Literal(0);
    FloatOrProperty zFail = FloatOrProperty::Literal(0);
    FloatOrProperty comp = FloatOrProperty::Literal(8);
};

// The render state one open block's commands modify.
struct ParserState
{
    ParserState();

    std::string name;
    FloatOrProperty zTest = FloatOrProperty::Literal(4);
    FloatOrProperty zWrite = FloatOrProperty::Literal(1);
    int32_t alphaTestFunc = 0;
    FloatOrProperty alphaTestRef = FloatOrProperty::Literal(0);
    FloatOrProperty shininess = FloatOrProperty::Literal(0);
    FloatOrProperty cull = FloatOrProperty::Literal(2);
    FloatOrProperty offsetFactor = FloatOrProperty::Literal(0);
    FloatOrProperty offsetUnits = FloatOrProperty::Literal(0);
    bool lighting = false;
    FloatOrProperty alphaToMask = FloatOrProperty::Literal(0);
    FloatOrProperty srcBlend = FloatOrProperty::Literal(1);
    FloatOrProperty dstBlend = FloatOrProperty::Literal(0);
    FloatOrProperty srcBlendAlpha = FloatOrProperty::Literal(1);
    FloatOrProperty dstBlendAlpha = FloatOrProperty::Literal(0);
    FloatOrProperty blendOp = FloatOrProperty::Literal(0);
    FloatOrProperty blendOpAlpha = FloatOrProperty::Literal(0);
    FloatOrProperty colorMask = FloatOrProperty::Literal(15);
    VectorOrProperty color;
    VectorOrProperty diffuse, ambient, specular, emission;
    bool separateSpecular = false;
    StencilValues stencil, stencilFront, stencilBack;
    FloatOrProperty stencilReadMask = FloatOrProperty::Literal(255);
    FloatOrProperty stencilWriteMask = FloatOrProperty::Literal(255);
    FloatOrProperty stencilRef = FloatOrProperty::Literal(0);
    FloatOrProperty fogStart, fogEnd, fogDensity;
    VectorOrProperty fogColor;
    int32_t fogMode = -1;
    int32_t gpuProgramID = -1;
    int32_t colorMaterial = 0;
    ChannelBindings channels;
    ShaderTagMap tags;
    int32_t lod = 0;
};

// One state per open block: a block's start pushes a copy of the top, its end
// pops. The bottom record, the shader's defaults, is never popped by a block.
class ParserStateStack
{
public:
    void Reset(const ParserState& defaults) { m_States.assign(1, defaults); }
    ParserState& Top() { return m_States.back(); }
    void Push() { m_States.push_back(m_States.back()); }
    // Unbalanced pops cannot come from the grammar; the defaults stay regardless.
    void Pop()
    {
        if (m_States.size() > 1)
            m_States.pop_back();
    }

private:
    std::vector<ParserState> m_States;
};

enum ParserPropertyType : int32_t
{
    kParserPropertyColor = 0,
    kParserPropertyVector = 1,
    kParserPropertyFloat = 2,
    kParserPropertyRange = 3,
    kParserPropertyTexture = 4,
};
enum ParserPropertyFlags : uint32_t
{
    kPropertyFlagHideInInspector = 1,
    kPropertyFlagPerRendererData = 2,
    kPropertyFlagNoScaleOffset = 4,
    kPropertyFlagNormal = 8,
    kPropertyFlagHDR = 16,
    kPropertyFlagGamma = 32,
};

struct ParserProperty
{
    std::string name;
    std::string description;
    std::vector<std::string> attributes;
    int32_t type = kParserPropertyFloat;
    uint32_t flags = 0;
    float defaults[4] = {0, 0, 0, 0};
    std::string defaultTexture;
    int32_t textureDimension = 6;
};

struct ParserTextureStage
{
    int32_t texture = -1;
    uint32_t colorCombiner = 0x01010000u;
    uint32_t alphaCombiner = 0x01050004u;
    VectorOrProperty constantColor;
    bool hasConstantColor = false;
    bool usesLightmapMatrix = false;
};

enum ParserPassKind : int32_t
{
    kParserPass = 0,
    kParserUsePass = 1,
    kParserGrabPass = 2,
};

struct ParserBasePass
{
    explicit ParserBasePass(ParserPassKind passKind) : kind(passKind) {}
    virtual ~ParserBasePass() = default;
    ParserBasePass(const ParserBasePass&) = delete;
    ParserBasePass& operator=(const ParserBasePass&) = delete;
    ParserPassKind kind;
};

using ParserProgramList = std::vector<std::unique_ptr<ParserSubProgram>>;

struct ParserPass : ParserBasePass
{
    ParserPass() : ParserBasePass(kParserPass) {}
    ParserState state;
    std::vector<ParserTextureStage> stages;
    ParserProgramList programs[kProgramKindCount];
    bool hasProgram[kProgramKindCount] = {};
};

struct ParserUsePass : ParserBasePass
{
    ParserUsePass() : ParserBasePass(kParserUsePass) {}
    std::string name;
};

struct ParserGrabPass : ParserBasePass
{
    ParserGrabPass() : ParserBasePass(kParserGrabPass) {}
    std::string name;
    std::string textureName;
    ShaderTagMap tags;
};

struct ParserSubShader
{
    std::vector<std::unique_ptr<ParserBasePass>> passes;
    ShaderTagMap tags;
    int32_t lod = 0;
};

struct ParserShader
{
    std::vector<ParserProperty> properties;
    std::vector<std::unique_ptr<ParserSubShader>> subShaders;
    std::string name;
    std::string customEditorName;
    std::string fallbackName;
    bool fallbackOff = false;
    std::vector<std::pair<std::string, std::string>> dependencies;
};
} // namespace Shading
