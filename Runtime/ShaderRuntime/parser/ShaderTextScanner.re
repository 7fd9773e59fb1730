// The shader-text scanner (re2c source; the build generates the C++ from it).
// Longest match; at equal length the rule written first wins, so each state's own
// keywords come before Initial's and the common rules come last. Keywords match
// in any letter case.
#include "Runtime/Core/Allocator/Memory.h"
#include "Runtime/ShaderRuntime/parser/ShaderParse.h"
#include "Runtime/ShaderRuntime/parser/ShaderTextGrammar.h"

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>
#include <string_view>
#include <unordered_map>

namespace
{
/*!re2c
    re2c:cond:enumprefix = "";
    re2c:define:YYCONDTYPE = "ShaderTextScannerState";
*/
/*!types:re2c*/

int32_t ColorMaskValue(const unsigned char* begin, const unsigned char* end)
{
    int32_t mask = 0;
    for (const unsigned char* c = begin; c != end; ++c)
    {
        switch (*c)
        {
        case 'R': case 'r': mask |= 8; break;
        case 'G': case 'g': mask |= 4; break;
        case 'B': case 'b': mask |= 2; break;
        case 'A': case 'a': mask |= 1; break;
        default: break;
        }
    }
    return mask;
}

// Digits accumulated in double precision, stored as a float.
float NumberValue(const unsigned char* begin, const unsigned char* end)
{
    const bool negative = *begin == '-';
    if (negative)
        ++begin;
    double value = 0.0;
    while (begin != end && *begin != '.')
        value = value * 10.0 + double(*begin++ - '0');
    if (begin != end)
        ++begin;
    double weight = 0.1;
    while (begin != end)
    {
        value += double(*begin++ - '0') * weight;
        weight *= 0.1;
    }
    // Beyond the float range the value is infinite (a plain conversion would be undefined).
    if (value > double(FLT_MAX))
        return negative ? -HUGE_VALF : HUGE_VALF;
    return float(negative ? -value : value);
}

// The scanner cannot go on without its buffers: it says why and ends the process.
[[noreturn]] void ScannerFatalError(const char* message)
{
    std::fprintf(stderr, "%s\n", message);
    std::exit(2);
}

void* AllocateScannerMemory(uint64_t size, const char* failure)
{
    void* memory = AllocateWithOptions(size, 16, kMemShader, kAllocateOptionMayFail, __FILE__, __LINE__);
    if (memory == nullptr)
        ScannerFatalError(failure);
    return memory;
}

// Keywords are looked up after an identifier matched: the same answers as rules of
// their own under longest match (a longer identifier wins, an equal one is the
// keyword). Each state's own keywords come before Initial's.
struct ScannerKeyword
{
    const char* text; // lower case
    int token;
    int32_t value;
    int newCondition; // -1: the state stays
};

const ScannerKeyword kKeywordsInitial[] = {
    {"properties", TOK_PROPERTIES, 0, -1},
    {"range", TOK_RANGE, 0, -1},
    {"bind", TOK_BIND, 0, BindSourceArg},
    {"bindchannels", TOK_BINDCHANNELS, 0, -1},
    {"tags", TOK_TAGS, 0, -1},
    {"lod", TOK_LOD, 0, -1},
    {"shader", TOK_SHADER, 0, -1},
    {"subshader", TOK_SUBSHADER, 0, -1},
    {"category", TOK_CATEGORY, 0, -1},
    {"fallback", TOK_FALLBACK, 0, -1},
    {"dependency", TOK_DEPENDENCY, 0, -1},
    {"customeditor", TOK_CUSTOMEDITOR, 0, -1},
    {"separatespecular", TOK_SEPARATESPECULAR, 0, -1},
    {"offset", TOK_OFFSET, 0, -1},
    {"name", TOK_NAME, 0, -1},
    {"zwrite", TOK_ZWRITE, 0, -1},
    {"ztest", TOK_ZTEST, 0, CompareArg},
    {"alphatest", TOK_ALPHATEST, 0, CompareArg},
    {"fog", TOK_FOG, 0, FogBlock},
    {"stencil", TOK_STENCIL, 0, StencilBlock},
    {"colormask", TOK_COLORMASK, 0, ColorMaskArg},
    {"alphatomask", TOK_ALPHATOMASK, 0, -1},
    {"cull", TOK_CULL, 0, -1},
    {"material", TOK_MATERIAL, 0, -1},
    {"ambient", TOK_AMBIENT, 0, -1},
    {"diffuse", TOK_DIFFUSE, 0, -1},
    {"specular", TOK_SPECULAR, 0, -1},
    {"emission", TOK_EMISSION, 0, -1},
    {"shininess", TOK_SHININESS, 0, -1},
    {"blend", TOK_BLEND, 0, Initial},
    {"blendop", TOK_BLENDOP, 0, Initial},
    {"colormaterial", TOK_COLORMATERIAL, 0, ColorMaterialArg},
    {"color", TOK_COLOR, 0, -1},
    {"lighting", TOK_LIGHTING, 0, -1},
    {"pass", TOK_PASS, 0, Initial},
    {"grabpass", TOK_GRABPASS, 0, Initial},
    {"usepass", TOK_USEPASS, 0, Initial},
    {"settexture", TOK_SETTEXTURE, 0, TextureBlock},
    {"program", TOK_PROGRAM, 0, Initial},
    {"subprogram", TOK_SUBPROGRAM, 0, Initial},
    {"gpuprogramid", TOK_GPUPROGRAMID, 0, -1},
    {"vector", TOK_VECTOR, 0, -1},
    {"matrix", TOK_MATRIX, 0, -1},
    {"matrixhalf", TOK_MATRIXHALF, 0, -1},
    {"keywords", TOK_KEYWORDS, 0, -1},
    {"constbuffer", TOK_CONSTBUFFER, 0, -1},
    {"bindcb", TOK_BINDCB, 0, -1},
    {"setbuffer", TOK_SETBUFFER, 0, -1},
    {"gpuprogramindex", TOK_GPUPROGRAMINDEX, 0, -1},
    {"vectorint", TOK_VECTORINT, 0, -1},
    {"scalarint", TOK_SCALARINT, 0, -1},
    {"vectorbool", TOK_VECTORBOOL, 0, -1},
    {"scalarbool", TOK_SCALARBOOL, 0, -1},
    {"vectorhalf", TOK_VECTORHALF, 0, -1},
    {"scalarhalf", TOK_SCALARHALF, 0, -1},
    {"vectorshort", TOK_VECTORSHORT, 0, -1},
    {"scalarshort", TOK_SCALARSHORT, 0, -1},
    {"on", TOK_ON, 0, -1},
    {"true", TOK_ON, 0, -1},
    {"off", TOK_OFF, 0, -1},
    {"false", TOK_OFF, 0, -1},
    {"float", TOK_FLOAT, 0, -1},
    {"int", TOK_FLOAT, 0, -1},
    {"front", TOK_CULL_MODE, 1, -1},
    {"back", TOK_CULL_MODE, 2, -1},
    {"zero", TOK_BLEND_FACTOR, 0, -1},
    {"one", TOK_BLEND_FACTOR, 1, -1},
    {"dstcolor", TOK_BLEND_FACTOR, 2, -1},
    {"srccolor", TOK_BLEND_FACTOR, 3, -1},
    {"oneminusdstcolor", TOK_BLEND_FACTOR, 4, -1},
    {"srcalpha", TOK_BLEND_FACTOR, 5, -1},
    {"oneminussrccolor", TOK_BLEND_FACTOR, 6, -1},
    {"dstalpha", TOK_BLEND_FACTOR, 7, -1},
    {"oneminusdstalpha", TOK_BLEND_FACTOR, 8, -1},
    {"srcalphasaturate", TOK_BLEND_FACTOR, 9, -1},
    {"oneminussrcalpha", TOK_BLEND_FACTOR, 10, -1},
    {"constantcolor", TOK_BLEND_FACTOR, 1, -1},
    {"constantalpha", TOK_BLEND_FACTOR, 1, -1},
    {"oneminusconstantcolor", TOK_BLEND_FACTOR, 0, -1},
    {"oneminusconstantalpha", TOK_BLEND_FACTOR, 0, -1},
    {"add", TOK_BLEND_OP, 0, -1},
    {"sub", TOK_BLEND_OP, 1, -1},
    {"revsub", TOK_BLEND_OP, 2, -1},
    {"min", TOK_BLEND_OP, 3, -1},
    {"max", TOK_BLEND_OP, 4, -1},
    {"logicalclear", TOK_BLEND_OP, 5, -1},
    {"logicalset", TOK_BLEND_OP, 6, -1},
    {"logicalcopy", TOK_BLEND_OP, 7, -1},
    {"logicalcopyinverted", TOK_BLEND_OP, 8, -1},
    {"logicalnoop", TOK_BLEND_OP, 9, -1},
    {"logicalinvert", TOK_BLEND_OP, 10, -1},
    {"logicaland", TOK_BLEND_OP, 11, -1},
    {"logicalnand", TOK_BLEND_OP, 12, -1},
    {"logicalor", TOK_BLEND_OP, 13, -1},
    {"logicalnor", TOK_BLEND_OP, 14, -1},
    {"logicalxor", TOK_BLEND_OP, 15, -1},
    {"logicalequiv", TOK_BLEND_OP, 16, -1},
    {"logicalandreverse", TOK_BLEND_OP, 17, -1},
    {"logicalandinverted", TOK_BLEND_OP, 18, -1},
    {"logicalorreverse", TOK_BLEND_OP, 19, -1},
    {"logicalorinverted", TOK_BLEND_OP, 20, -1},
    {"multiply", TOK_BLEND_OP, 21, -1},
    {"screen", TOK_BLEND_OP, 22, -1},
    {"overlay", TOK_BLEND_OP, 23, -1},
    {"darken", TOK_BLEND_OP, 24, -1},
    {"lighten", TOK_BLEND_OP, 25, -1},
    {"colordodge", TOK_BLEND_OP, 26, -1},
    {"colorburn", TOK_BLEND_OP, 27, -1},
    {"hardlight", TOK_BLEND_OP, 28, -1},
    {"softlight", TOK_BLEND_OP, 29, -1},
    {"difference", TOK_BLEND_OP, 30, -1},
    {"exclusion", TOK_BLEND_OP, 31, -1},
    {"hslhue", TOK_BLEND_OP, 32, -1},
    {"hslsaturation", TOK_BLEND_OP, 33, -1},
    {"hslcolor", TOK_BLEND_OP, 34, -1},
    {"hslluminosity", TOK_BLEND_OP, 35, -1},
    {"rect", TOK_TEXTURE_DIM, 2, TextureBlock},
    {"cube", TOK_TEXTURE_DIM, 4, TextureBlock},
    {"any", TOK_TEXTURE_DIM, 6, TextureBlock},
};
const ScannerKeyword kKeywordsTexGenArg[] = {
    {"spheremap", TOK_TEXGEN_MODE, 0, TextureBlock},
    {"eyelinear", TOK_TEXGEN_MODE, 0, TextureBlock},
    {"cubereflect", TOK_TEXGEN_MODE, 0, TextureBlock},
    {"cubenormal", TOK_TEXGEN_MODE, 0, TextureBlock},
    {"objectlinear", TOK_TEXGEN_MODE, 0, TextureBlock},
    {"properties", TOK_PROPERTIES, 0, -1},
    {"range", TOK_RANGE, 0, -1},
    {"bind", TOK_BIND, 0, BindSourceArg},
    {"bindchannels", TOK_BINDCHANNELS, 0, -1},
    {"tags", TOK_TAGS, 0, -1},
    {"lod", TOK_LOD, 0, -1},
    {"shader", TOK_SHADER, 0, -1},
    {"subshader", TOK_SUBSHADER, 0, -1},
    {"category", TOK_CATEGORY, 0, -1},
    {"fallback", TOK_FALLBACK, 0, -1},
    {"dependency", TOK_DEPENDENCY, 0, -1},
    {"customeditor", TOK_CUSTOMEDITOR, 0, -1},
    {"separatespecular", TOK_SEPARATESPECULAR, 0, -1},
    {"offset", TOK_OFFSET, 0, -1},
    {"name", TOK_NAME, 0, -1},
    {"zwrite", TOK_ZWRITE, 0, -1},
    {"ztest", TOK_ZTEST, 0, CompareArg},
    {"alphatest", TOK_ALPHATEST, 0, CompareArg},
    {"fog", TOK_FOG, 0, FogBlock},
    {"stencil", TOK_STENCIL, 0, StencilBlock},
    {"colormask", TOK_COLORMASK, 0, ColorMaskArg},
    {"alphatomask", TOK_ALPHATOMASK, 0, -1},
    {"cull", TOK_CULL, 0, -1},
    {"material", TOK_MATERIAL, 0, -1},
    {"ambient", TOK_AMBIENT, 0, -1},
    {"diffuse", TOK_DIFFUSE, 0, -1},
    {"specular", TOK_SPECULAR, 0, -1},
    {"emission", TOK_EMISSION, 0, -1},
    {"shininess", TOK_SHININESS, 0, -1},
    {"blend", TOK_BLEND, 0, Initial},
    {"blendop", TOK_BLENDOP, 0, Initial},
    {"colormaterial", TOK_COLORMATERIAL, 0, ColorMaterialArg},
    {"color", TOK_COLOR, 0, -1},
    {"lighting", TOK_LIGHTING, 0, -1},
    {"pass", TOK_PASS, 0, Initial},
    {"grabpass", TOK_GRABPASS, 0, Initial},
    {"usepass", TOK_USEPASS, 0, Initial},
    {"settexture", TOK_SETTEXTURE, 0, TextureBlock},
    {"program", TOK_PROGRAM, 0, Initial},
    {"subprogram", TOK_SUBPROGRAM, 0, Initial},
    {"gpuprogramid", TOK_GPUPROGRAMID, 0, -1},
    {"vector", TOK_VECTOR, 0, -1},
    {"matrix", TOK_MATRIX, 0, -1},
    {"matrixhalf", TOK_MATRIXHALF, 0, -1},
    {"keywords", TOK_KEYWORDS, 0, -1},
    {"constbuffer", TOK_CONSTBUFFER, 0, -1},
    {"bindcb", TOK_BINDCB, 0, -1},
    {"setbuffer", TOK_SETBUFFER, 0, -1},
    {"gpuprogramindex", TOK_GPUPROGRAMINDEX, 0, -1},
    {"vectorint", TOK_VECTORINT, 0, -1},
    {"scalarint", TOK_SCALARINT, 0, -1},
    {"vectorbool", TOK_VECTORBOOL, 0, -1},
    {"scalarbool", TOK_SCALARBOOL, 0, -1},
    {"vectorhalf", TOK_VECTORHALF, 0, -1},
    {"scalarhalf", TOK_SCALARHALF, 0, -1},
    {"vectorshort", TOK_VECTORSHORT, 0, -1},
    {"scalarshort", TOK_SCALARSHORT, 0, -1},
    {"on", TOK_ON, 0, -1},
    {"true", TOK_ON, 0, -1},
    {"off", TOK_OFF, 0, -1},
    {"false", TOK_OFF, 0, -1},
    {"float", TOK_FLOAT, 0, -1},
    {"int", TOK_FLOAT, 0, -1},
    {"front", TOK_CULL_MODE, 1, -1},
    {"back", TOK_CULL_MODE, 2, -1},
    {"zero", TOK_BLEND_FACTOR, 0, -1},
    {"one", TOK_BLEND_FACTOR, 1, -1},
    {"dstcolor", TOK_BLEND_FACTOR, 2, -1},
    {"srccolor", TOK_BLEND_FACTOR, 3, -1},
    {"oneminusdstcolor", TOK_BLEND_FACTOR, 4, -1},
    {"srcalpha", TOK_BLEND_FACTOR, 5, -1},
    {"oneminussrccolor", TOK_BLEND_FACTOR, 6, -1},
    {"dstalpha", TOK_BLEND_FACTOR, 7, -1},
    {"oneminusdstalpha", TOK_BLEND_FACTOR, 8, -1},
    {"srcalphasaturate", TOK_BLEND_FACTOR, 9, -1},
    {"oneminussrcalpha", TOK_BLEND_FACTOR, 10, -1},
    {"constantcolor", TOK_BLEND_FACTOR, 1, -1},
    {"constantalpha", TOK_BLEND_FACTOR, 1, -1},
    {"oneminusconstantcolor", TOK_BLEND_FACTOR, 0, -1},
    {"oneminusconstantalpha", TOK_BLEND_FACTOR, 0, -1},
    {"add", TOK_BLEND_OP, 0, -1},
    {"sub", TOK_BLEND_OP, 1, -1},
    {"revsub", TOK_BLEND_OP, 2, -1},
    {"min", TOK_BLEND_OP, 3, -1},
    {"max", TOK_BLEND_OP, 4, -1},
    {"logicalclear", TOK_BLEND_OP, 5, -1},
    {"logicalset", TOK_BLEND_OP, 6, -1},
    {"logicalcopy", TOK_BLEND_OP, 7, -1},
    {"logicalcopyinverted", TOK_BLEND_OP, 8, -1},
    {"logicalnoop", TOK_BLEND_OP, 9, -1},
    {"logicalinvert", TOK_BLEND_OP, 10, -1},
    {"logicaland", TOK_BLEND_OP, 11, -1},
    {"logicalnand", TOK_BLEND_OP, 12, -1},
    {"logicalor", TOK_BLEND_OP, 13, -1},
    {"logicalnor", TOK_BLEND_OP, 14, -1},
    {"logicalxor", TOK_BLEND_OP, 15, -1},
    {"logicalequiv", TOK_BLEND_OP, 16, -1},
    {"logicalandreverse", TOK_BLEND_OP, 17, -1},
    {"logicalandinverted", TOK_BLEND_OP, 18, -1},
    {"logicalorreverse", TOK_BLEND_OP, 19, -1},
    {"logicalorinverted", TOK_BLEND_OP, 20, -1},
    {"multiply", TOK_BLEND_OP, 21, -1},
    {"screen", TOK_BLEND_OP, 22, -1},
    {"overlay", TOK_BLEND_OP, 23, -1},
    {"darken", TOK_BLEND_OP, 24, -1},
    {"lighten", TOK_BLEND_OP, 25, -1},
    {"colordodge", TOK_BLEND_OP, 26, -1},
    {"colorburn", TOK_BLEND_OP, 27, -1},
    {"hardlight", TOK_BLEND_OP, 28, -1},
    {"softlight", TOK_BLEND_OP, 29, -1},
    {"difference", TOK_BLEND_OP, 30, -1},
    {"exclusion", TOK_BLEND_OP, 31, -1},
    {"hslhue", TOK_BLEND_OP, 32, -1},
    {"hslsaturation", TOK_BLEND_OP, 33, -1},
    {"hslcolor", TOK_BLEND_OP, 34, -1},
    {"hslluminosity", TOK_BLEND_OP, 35, -1},
    {"rect", TOK_TEXTURE_DIM, 2, TextureBlock},
    {"cube", TOK_TEXTURE_DIM, 4, TextureBlock},
    {"any", TOK_TEXTURE_DIM, 6, TextureBlock},
};
const ScannerKeyword kKeywordsBindSourceArg[] = {
    {"vertex", TOK_BIND_SOURCE, 0, Initial},
    {"color", TOK_BIND_SOURCE, 1, Initial},
    {"color0", TOK_BIND_SOURCE, 1, Initial},
    {"normal", TOK_BIND_SOURCE, 2, Initial},
    {"texcoord", TOK_BIND_SOURCE, 3, Initial},
    {"texcoord0", TOK_BIND_SOURCE, 4, Initial},
    {"texcoord1", TOK_BIND_SOURCE, 5, Initial},
    {"texcoord2", TOK_BIND_SOURCE, 6, Initial},
    {"texcoord3", TOK_BIND_SOURCE, 7, Initial},
    {"texcoord4", TOK_BIND_SOURCE, 8, Initial},
    {"texcoord5", TOK_BIND_SOURCE, 9, Initial},
    {"texcoord6", TOK_BIND_SOURCE, 10, Initial},
    {"texcoord7", TOK_BIND_SOURCE, 11, Initial},
    {"attr0", TOK_BIND_SOURCE, 12, Initial},
    {"attr1", TOK_BIND_SOURCE, 13, Initial},
    {"attr2", TOK_BIND_SOURCE, 14, Initial},
    {"attr3", TOK_BIND_SOURCE, 15, Initial},
    {"attr4", TOK_BIND_SOURCE, 16, Initial},
    {"attr5", TOK_BIND_SOURCE, 17, Initial},
    {"attr6", TOK_BIND_SOURCE, 18, Initial},
    {"attr7", TOK_BIND_SOURCE, 19, Initial},
    {"attr8", TOK_BIND_SOURCE, 20, Initial},
    {"attr9", TOK_BIND_SOURCE, 21, Initial},
    {"attr10", TOK_BIND_SOURCE, 22, Initial},
    {"attr11", TOK_BIND_SOURCE, 23, Initial},
    {"attr12", TOK_BIND_SOURCE, 24, Initial},
    {"attr13", TOK_BIND_SOURCE, 25, Initial},
    {"attr14", TOK_BIND_SOURCE, 26, Initial},
    {"attr15", TOK_BIND_SOURCE, 27, Initial},
    {"properties", TOK_PROPERTIES, 0, -1},
    {"range", TOK_RANGE, 0, -1},
    {"bind", TOK_BIND, 0, BindSourceArg},
    {"bindchannels", TOK_BINDCHANNELS, 0, -1},
    {"tags", TOK_TAGS, 0, -1},
    {"lod", TOK_LOD, 0, -1},
    {"shader", TOK_SHADER, 0, -1},
    {"subshader", TOK_SUBSHADER, 0, -1},
    {"category", TOK_CATEGORY, 0, -1},
    {"fallback", TOK_FALLBACK, 0, -1},
    {"dependency", TOK_DEPENDENCY, 0, -1},
    {"customeditor", TOK_CUSTOMEDITOR, 0, -1},
    {"separatespecular", TOK_SEPARATESPECULAR, 0, -1},
    {"offset", TOK_OFFSET, 0, -1},
    {"name", TOK_NAME, 0, -1},
    {"zwrite", TOK_ZWRITE, 0, -1},
    {"ztest", TOK_ZTEST, 0, CompareArg},
    {"alphatest", TOK_ALPHATEST, 0, CompareArg},
    {"fog", TOK_FOG, 0, FogBlock},
    {"stencil", TOK_STENCIL, 0, StencilBlock},
    {"colormask", TOK_COLORMASK, 0, ColorMaskArg},
    {"alphatomask", TOK_ALPHATOMASK, 0, -1},
    {"cull", TOK_CULL, 0, -1},
    {"material", TOK_MATERIAL, 0, -1},
    {"ambient", TOK_AMBIENT, 0, -1},
    {"diffuse", TOK_DIFFUSE, 0, -1},
    {"specular", TOK_SPECULAR, 0, -1},
    {"emission", TOK_EMISSION, 0, -1},
    {"shininess", TOK_SHININESS, 0, -1},
    {"blend", TOK_BLEND, 0, Initial},
    {"blendop", TOK_BLENDOP, 0, Initial},
    {"colormaterial", TOK_COLORMATERIAL, 0, ColorMaterialArg},
    {"color", TOK_COLOR, 0, -1},
    {"lighting", TOK_LIGHTING, 0, -1},
    {"pass", TOK_PASS, 0, Initial},
    {"grabpass", TOK_GRABPASS, 0, Initial},
    {"usepass", TOK_USEPASS, 0, Initial},
    {"settexture", TOK_SETTEXTURE, 0, TextureBlock},
    {"program", TOK_PROGRAM, 0, Initial},
    {"subprogram", TOK_SUBPROGRAM, 0, Initial},
    {"gpuprogramid", TOK_GPUPROGRAMID, 0, -1},
    {"vector", TOK_VECTOR, 0, -1},
    {"matrix", TOK_MATRIX, 0, -1},
    {"matrixhalf", TOK_MATRIXHALF, 0, -1},
    {"keywords", TOK_KEYWORDS, 0, -1},
    {"constbuffer", TOK_CONSTBUFFER, 0, -1},
    {"bindcb", TOK_BINDCB, 0, -1},
    {"setbuffer", TOK_SETBUFFER, 0, -1},
    {"gpuprogramindex", TOK_GPUPROGRAMINDEX, 0, -1},
    {"vectorint", TOK_VECTORINT, 0, -1},
    {"scalarint", TOK_SCALARINT, 0, -1},
    {"vectorbool", TOK_VECTORBOOL, 0, -1},
    {"scalarbool", TOK_SCALARBOOL, 0, -1},
    {"vectorhalf", TOK_VECTORHALF, 0, -1},
    {"scalarhalf", TOK_SCALARHALF, 0, -1},
    {"vectorshort", TOK_VECTORSHORT, 0, -1},
    {"scalarshort", TOK_SCALARSHORT, 0, -1},
    {"on", TOK_ON, 0, -1},
    {"true", TOK_ON, 0, -1},
    {"off", TOK_OFF, 0, -1},
    {"false", TOK_OFF, 0, -1},
    {"float", TOK_FLOAT, 0, -1},
    {"int", TOK_FLOAT, 0, -1},
    {"front", TOK_CULL_MODE, 1, -1},
    {"back", TOK_CULL_MODE, 2, -1},
    {"zero", TOK_BLEND_FACTOR, 0, -1},
    {"one", TOK_BLEND_FACTOR, 1, -1},
    {"dstcolor", TOK_BLEND_FACTOR, 2, -1},
    {"srccolor", TOK_BLEND_FACTOR, 3, -1},
    {"oneminusdstcolor", TOK_BLEND_FACTOR, 4, -1},
    {"srcalpha", TOK_BLEND_FACTOR, 5, -1},
    {"oneminussrccolor", TOK_BLEND_FACTOR, 6, -1},
    {"dstalpha", TOK_BLEND_FACTOR, 7, -1},
    {"oneminusdstalpha", TOK_BLEND_FACTOR, 8, -1},
    {"srcalphasaturate", TOK_BLEND_FACTOR, 9, -1},
    {"oneminussrcalpha", TOK_BLEND_FACTOR, 10, -1},
    {"constantcolor", TOK_BLEND_FACTOR, 1, -1},
    {"constantalpha", TOK_BLEND_FACTOR, 1, -1},
    {"oneminusconstantcolor", TOK_BLEND_FACTOR, 0, -1},
    {"oneminusconstantalpha", TOK_BLEND_FACTOR, 0, -1},
    {"add", TOK_BLEND_OP, 0, -1},
    {"sub", TOK_BLEND_OP, 1, -1},
    {"revsub", TOK_BLEND_OP, 2, -1},
    {"min", TOK_BLEND_OP, 3, -1},
    {"max", TOK_BLEND_OP, 4, -1},
    {"logicalclear", TOK_BLEND_OP, 5, -1},
    {"logicalset", TOK_BLEND_OP, 6, -1},
    {"logicalcopy", TOK_BLEND_OP, 7, -1},
    {"logicalcopyinverted", TOK_BLEND_OP, 8, -1},
    {"logicalnoop", TOK_BLEND_OP, 9, -1},
    {"logicalinvert", TOK_BLEND_OP, 10, -1},
    {"logicaland", TOK_BLEND_OP, 11, -1},
    {"logicalnand", TOK_BLEND_OP, 12, -1},
    {"logicalor", TOK_BLEND_OP, 13, -1},
    {"logicalnor", TOK_BLEND_OP, 14, -1},
    {"logicalxor", TOK_BLEND_OP, 15, -1},
    {"logicalequiv", TOK_BLEND_OP, 16, -1},
    {"logicalandreverse", TOK_BLEND_OP, 17, -1},
    {"logicalandinverted", TOK_BLEND_OP, 18, -1},
    {"logicalorreverse", TOK_BLEND_OP, 19, -1},
    {"logicalorinverted", TOK_BLEND_OP, 20, -1},
    {"multiply", TOK_BLEND_OP, 21, -1},
    {"screen", TOK_BLEND_OP, 22, -1},
    {"overlay", TOK_BLEND_OP, 23, -1},
    {"darken", TOK_BLEND_OP, 24, -1},
    {"lighten", TOK_BLEND_OP, 25, -1},
    {"colordodge", TOK_BLEND_OP, 26, -1},
    {"colorburn", TOK_BLEND_OP, 27, -1},
    {"hardlight", TOK_BLEND_OP, 28, -1},
    {"softlight", TOK_BLEND_OP, 29, -1},
    {"difference", TOK_BLEND_OP, 30, -1},
    {"exclusion", TOK_BLEND_OP, 31, -1},
    {"hslhue", TOK_BLEND_OP, 32, -1},
    {"hslsaturation", TOK_BLEND_OP, 33, -1},
    {"hslcolor", TOK_BLEND_OP, 34, -1},
    {"hslluminosity", TOK_BLEND_OP, 35, -1},
    {"rect", TOK_TEXTURE_DIM, 2, TextureBlock},
    {"cube", TOK_TEXTURE_DIM, 4, TextureBlock},
    {"any", TOK_TEXTURE_DIM, 6, TextureBlock},
};
const ScannerKeyword kKeywordsCompareArg[] = {
    {"never", TOK_COMPARE_FUNC, 1, Initial},
    {"less", TOK_COMPARE_FUNC, 2, Initial},
    {"equal", TOK_COMPARE_FUNC, 3, Initial},
    {"lequal", TOK_COMPARE_FUNC, 4, Initial},
    {"greater", TOK_COMPARE_FUNC, 5, Initial},
    {"notequal", TOK_COMPARE_FUNC, 6, Initial},
    {"gequal", TOK_COMPARE_FUNC, 7, Initial},
    {"always", TOK_COMPARE_FUNC, 8, Initial},
    {"properties", TOK_PROPERTIES, 0, -1},
    {"range", TOK_RANGE, 0, -1},
    {"bind", TOK_BIND, 0, BindSourceArg},
    {"bindchannels", TOK_BINDCHANNELS, 0, -1},
    {"tags", TOK_TAGS, 0, -1},
    {"lod", TOK_LOD, 0, -1},
    {"shader", TOK_SHADER, 0, -1},
    {"subshader", TOK_SUBSHADER, 0, -1},
    {"category", TOK_CATEGORY, 0, -1},
    {"fallback", TOK_FALLBACK, 0, -1},
    {"dependency", TOK_DEPENDENCY, 0, -1},
    {"customeditor", TOK_CUSTOMEDITOR, 0, -1},
    {"separatespecular", TOK_SEPARATESPECULAR, 0, -1},
    {"offset", TOK_OFFSET, 0, -1},
    {"name", TOK_NAME, 0, -1},
    {"zwrite", TOK_ZWRITE, 0, -1},
    {"ztest", TOK_ZTEST, 0, CompareArg},
    {"alphatest", TOK_ALPHATEST, 0, CompareArg},
    {"fog", TOK_FOG, 0, FogBlock},
    {"stencil", TOK_STENCIL, 0, StencilBlock},
    {"colormask", TOK_COLORMASK, 0, ColorMaskArg},
    {"alphatomask", TOK_ALPHATOMASK, 0, -1},
    {"cull", TOK_CULL, 0, -1},
    {"material", TOK_MATERIAL, 0, -1},
    {"ambient", TOK_AMBIENT, 0, -1},
    {"diffuse", TOK_DIFFUSE, 0, -1},
    {"specular", TOK_SPECULAR, 0, -1},
    {"emission", TOK_EMISSION, 0, -1},
    {"shininess", TOK_SHININESS, 0, -1},
    {"blend", TOK_BLEND, 0, Initial},
    {"blendop", TOK_BLENDOP, 0, Initial},
    {"colormaterial", TOK_COLORMATERIAL, 0, ColorMaterialArg},
    {"color", TOK_COLOR, 0, -1},
    {"lighting", TOK_LIGHTING, 0, -1},
    {"pass", TOK_PASS, 0, Initial},
    {"grabpass", TOK_GRABPASS, 0, Initial},
    {"usepass", TOK_USEPASS, 0, Initial},
    {"settexture", TOK_SETTEXTURE, 0, TextureBlock},
    {"program", TOK_PROGRAM, 0, Initial},
    {"subprogram", TOK_SUBPROGRAM, 0, Initial},
    {"gpuprogramid", TOK_GPUPROGRAMID, 0, -1},
    {"vector", TOK_VECTOR, 0, -1},
    {"matrix", TOK_MATRIX, 0, -1},
    {"matrixhalf", TOK_MATRIXHALF, 0, -1},
    {"keywords", TOK_KEYWORDS, 0, -1},
    {"constbuffer", TOK_CONSTBUFFER, 0, -1},
    {"bindcb", TOK_BINDCB, 0, -1},
    {"setbuffer", TOK_SETBUFFER, 0, -1},
    {"gpuprogramindex", TOK_GPUPROGRAMINDEX, 0, -1},
    {"vectorint", TOK_VECTORINT, 0, -1},
    {"scalarint", TOK_SCALARINT, 0, -1},
    {"vectorbool", TOK_VECTORBOOL, 0, -1},
    {"scalarbool", TOK_SCALARBOOL, 0, -1},
    {"vectorhalf", TOK_VECTORHALF, 0, -1},
    {"scalarhalf", TOK_SCALARHALF, 0, -1},
    {"vectorshort", TOK_VECTORSHORT, 0, -1},
    {"scalarshort", TOK_SCALARSHORT, 0, -1},
    {"on", TOK_ON, 0, -1},
    {"true", TOK_ON, 0, -1},
    {"off", TOK_OFF, 0, -1},
    {"false", TOK_OFF, 0, -1},
    {"float", TOK_FLOAT, 0, -1},
    {"int", TOK_FLOAT, 0, -1},
    {"front", TOK_CULL_MODE, 1, -1},
    {"back", TOK_CULL_MODE, 2, -1},
    {"zero", TOK_BLEND_FACTOR, 0, -1},
    {"one", TOK_BLEND_FACTOR, 1, -1},
    {"dstcolor", TOK_BLEND_FACTOR, 2, -1},
    {"srccolor", TOK_BLEND_FACTOR, 3, -1},
    {"oneminusdstcolor", TOK_BLEND_FACTOR, 4, -1},
    {"srcalpha", TOK_BLEND_FACTOR, 5, -1},
    {"oneminussrccolor", TOK_BLEND_FACTOR, 6, -1},
    {"dstalpha", TOK_BLEND_FACTOR, 7, -1},
    {"oneminusdstalpha", TOK_BLEND_FACTOR, 8, -1},
    {"srcalphasaturate", TOK_BLEND_FACTOR, 9, -1},
    {"oneminussrcalpha", TOK_BLEND_FACTOR, 10, -1},
    {"constantcolor", TOK_BLEND_FACTOR, 1, -1},
    {"constantalpha", TOK_BLEND_FACTOR, 1, -1},
    {"oneminusconstantcolor", TOK_BLEND_FACTOR, 0, -1},
    {"oneminusconstantalpha", TOK_BLEND_FACTOR, 0, -1},
    {"add", TOK_BLEND_OP, 0, -1},
    {"sub", TOK_BLEND_OP, 1, -1},
    {"revsub", TOK_BLEND_OP, 2, -1},
    {"min", TOK_BLEND_OP, 3, -1},
    {"max", TOK_BLEND_OP, 4, -1},
    {"logicalclear", TOK_BLEND_OP, 5, -1},
    {"logicalset", TOK_BLEND_OP, 6, -1},
    {"logicalcopy", TOK_BLEND_OP, 7, -1},
    {"logicalcopyinverted", TOK_BLEND_OP, 8, -1},
    {"logicalnoop", TOK_BLEND_OP, 9, -1},
    {"logicalinvert", TOK_BLEND_OP, 10, -1},
    {"logicaland", TOK_BLEND_OP, 11, -1},
    {"logicalnand", TOK_BLEND_OP, 12, -1},
    {"logicalor", TOK_BLEND_OP, 13, -1},
    {"logicalnor", TOK_BLEND_OP, 14, -1},
    {"logicalxor", TOK_BLEND_OP, 15, -1},
    {"logicalequiv", TOK_BLEND_OP, 16, -1},
    {"logicalandreverse", TOK_BLEND_OP, 17, -1},
    {"logicalandinverted", TOK_BLEND_OP, 18, -1},
    {"logicalorreverse", TOK_BLEND_OP, 19, -1},
    {"logicalorinverted", TOK_BLEND_OP, 20, -1},
    {"multiply", TOK_BLEND_OP, 21, -1},
    {"screen", TOK_BLEND_OP, 22, -1},
    {"overlay", TOK_BLEND_OP, 23, -1},
    {"darken", TOK_BLEND_OP, 24, -1},
    {"lighten", TOK_BLEND_OP, 25, -1},
    {"colordodge", TOK_BLEND_OP, 26, -1},
    {"colorburn", TOK_BLEND_OP, 27, -1},
    {"hardlight", TOK_BLEND_OP, 28, -1},
    {"softlight", TOK_BLEND_OP, 29, -1},
    {"difference", TOK_BLEND_OP, 30, -1},
    {"exclusion", TOK_BLEND_OP, 31, -1},
    {"hslhue", TOK_BLEND_OP, 32, -1},
    {"hslsaturation", TOK_BLEND_OP, 33, -1},
    {"hslcolor", TOK_BLEND_OP, 34, -1},
    {"hslluminosity", TOK_BLEND_OP, 35, -1},
    {"rect", TOK_TEXTURE_DIM, 2, TextureBlock},
    {"cube", TOK_TEXTURE_DIM, 4, TextureBlock},
    {"any", TOK_TEXTURE_DIM, 6, TextureBlock},
};
const ScannerKeyword kKeywordsColorMaskArg[] = {
    {"properties", TOK_PROPERTIES, 0, -1},
    {"range", TOK_RANGE, 0, -1},
    {"bind", TOK_BIND, 0, BindSourceArg},
    {"bindchannels", TOK_BINDCHANNELS, 0, -1},
    {"tags", TOK_TAGS, 0, -1},
    {"lod", TOK_LOD, 0, -1},
    {"shader", TOK_SHADER, 0, -1},
    {"subshader", TOK_SUBSHADER, 0, -1},
    {"category", TOK_CATEGORY, 0, -1},
    {"fallback", TOK_FALLBACK, 0, -1},
    {"dependency", TOK_DEPENDENCY, 0, -1},
    {"customeditor", TOK_CUSTOMEDITOR, 0, -1},
    {"separatespecular", TOK_SEPARATESPECULAR, 0, -1},
    {"offset", TOK_OFFSET, 0, -1},
    {"name", TOK_NAME, 0, -1},
    {"zwrite", TOK_ZWRITE, 0, -1},
    {"ztest", TOK_ZTEST, 0, CompareArg},
    {"alphatest", TOK_ALPHATEST, 0, CompareArg},
    {"fog", TOK_FOG, 0, FogBlock},
    {"stencil", TOK_STENCIL, 0, StencilBlock},
    {"colormask", TOK_COLORMASK, 0, ColorMaskArg},
    {"alphatomask", TOK_ALPHATOMASK, 0, -1},
    {"cull", TOK_CULL, 0, -1},
    {"material", TOK_MATERIAL, 0, -1},
    {"ambient", TOK_AMBIENT, 0, -1},
    {"diffuse", TOK_DIFFUSE, 0, -1},
    {"specular", TOK_SPECULAR, 0, -1},
    {"emission", TOK_EMISSION, 0, -1},
    {"shininess", TOK_SHININESS, 0, -1},
    {"blend", TOK_BLEND, 0, Initial},
    {"blendop", TOK_BLENDOP, 0, Initial},
    {"colormaterial", TOK_COLORMATERIAL, 0, ColorMaterialArg},
    {"color", TOK_COLOR, 0, -1},
    {"lighting", TOK_LIGHTING, 0, -1},
    {"pass", TOK_PASS, 0, Initial},
    {"grabpass", TOK_GRABPASS, 0, Initial},
    {"usepass", TOK_USEPASS, 0, Initial},
    {"settexture", TOK_SETTEXTURE, 0, TextureBlock},
    {"program", TOK_PROGRAM, 0, Initial},
    {"subprogram", TOK_SUBPROGRAM, 0, Initial},
    {"gpuprogramid", TOK_GPUPROGRAMID, 0, -1},
    {"vector", TOK_VECTOR, 0, -1},
    {"matrix", TOK_MATRIX, 0, -1},
    {"matrixhalf", TOK_MATRIXHALF, 0, -1},
    {"keywords", TOK_KEYWORDS, 0, -1},
    {"constbuffer", TOK_CONSTBUFFER, 0, -1},
    {"bindcb", TOK_BINDCB, 0, -1},
    {"setbuffer", TOK_SETBUFFER, 0, -1},
    {"gpuprogramindex", TOK_GPUPROGRAMINDEX, 0, -1},
    {"vectorint", TOK_VECTORINT, 0, -1},
    {"scalarint", TOK_SCALARINT, 0, -1},
    {"vectorbool", TOK_VECTORBOOL, 0, -1},
    {"scalarbool", TOK_SCALARBOOL, 0, -1},
    {"vectorhalf", TOK_VECTORHALF, 0, -1},
    {"scalarhalf", TOK_SCALARHALF, 0, -1},
    {"vectorshort", TOK_VECTORSHORT, 0, -1},
    {"scalarshort", TOK_SCALARSHORT, 0, -1},
    {"on", TOK_ON, 0, -1},
    {"true", TOK_ON, 0, -1},
    {"off", TOK_OFF, 0, -1},
    {"false", TOK_OFF, 0, -1},
    {"float", TOK_FLOAT, 0, -1},
    {"int", TOK_FLOAT, 0, -1},
    {"front", TOK_CULL_MODE, 1, -1},
    {"back", TOK_CULL_MODE, 2, -1},
    {"zero", TOK_BLEND_FACTOR, 0, -1},
    {"one", TOK_BLEND_FACTOR, 1, -1},
    {"dstcolor", TOK_BLEND_FACTOR, 2, -1},
    {"srccolor", TOK_BLEND_FACTOR, 3, -1},
    {"oneminusdstcolor", TOK_BLEND_FACTOR, 4, -1},
    {"srcalpha", TOK_BLEND_FACTOR, 5, -1},
    {"oneminussrccolor", TOK_BLEND_FACTOR, 6, -1},
    {"dstalpha", TOK_BLEND_FACTOR, 7, -1},
    {"oneminusdstalpha", TOK_BLEND_FACTOR, 8, -1},
    {"srcalphasaturate", TOK_BLEND_FACTOR, 9, -1},
    {"oneminussrcalpha", TOK_BLEND_FACTOR, 10, -1},
    {"constantcolor", TOK_BLEND_FACTOR, 1, -1},
    {"constantalpha", TOK_BLEND_FACTOR, 1, -1},
    {"oneminusconstantcolor", TOK_BLEND_FACTOR, 0, -1},
    {"oneminusconstantalpha", TOK_BLEND_FACTOR, 0, -1},
    {"add", TOK_BLEND_OP, 0, -1},
    {"sub", TOK_BLEND_OP, 1, -1},
    {"revsub", TOK_BLEND_OP, 2, -1},
    {"min", TOK_BLEND_OP, 3, -1},
    {"max", TOK_BLEND_OP, 4, -1},
    {"logicalclear", TOK_BLEND_OP, 5, -1},
    {"logicalset", TOK_BLEND_OP, 6, -1},
    {"logicalcopy", TOK_BLEND_OP, 7, -1},
    {"logicalcopyinverted", TOK_BLEND_OP, 8, -1},
    {"logicalnoop", TOK_BLEND_OP, 9, -1},
    {"logicalinvert", TOK_BLEND_OP, 10, -1},
    {"logicaland", TOK_BLEND_OP, 11, -1},
    {"logicalnand", TOK_BLEND_OP, 12, -1},
    {"logicalor", TOK_BLEND_OP, 13, -1},
    {"logicalnor", TOK_BLEND_OP, 14, -1},
    {"logicalxor", TOK_BLEND_OP, 15, -1},
    {"logicalequiv", TOK_BLEND_OP, 16, -1},
    {"logicalandreverse", TOK_BLEND_OP, 17, -1},
    {"logicalandinverted", TOK_BLEND_OP, 18, -1},
    {"logicalorreverse", TOK_BLEND_OP, 19, -1},
    {"logicalorinverted", TOK_BLEND_OP, 20, -1},
    {"multiply", TOK_BLEND_OP, 21, -1},
    {"screen", TOK_BLEND_OP, 22, -1},
    {"overlay", TOK_BLEND_OP, 23, -1},
    {"darken", TOK_BLEND_OP, 24, -1},
    {"lighten", TOK_BLEND_OP, 25, -1},
    {"colordodge", TOK_BLEND_OP, 26, -1},
    {"colorburn", TOK_BLEND_OP, 27, -1},
    {"hardlight", TOK_BLEND_OP, 28, -1},
    {"softlight", TOK_BLEND_OP, 29, -1},
    {"difference", TOK_BLEND_OP, 30, -1},
    {"exclusion", TOK_BLEND_OP, 31, -1},
    {"hslhue", TOK_BLEND_OP, 32, -1},
    {"hslsaturation", TOK_BLEND_OP, 33, -1},
    {"hslcolor", TOK_BLEND_OP, 34, -1},
    {"hslluminosity", TOK_BLEND_OP, 35, -1},
    {"rect", TOK_TEXTURE_DIM, 2, TextureBlock},
    {"cube", TOK_TEXTURE_DIM, 4, TextureBlock},
    {"any", TOK_TEXTURE_DIM, 6, TextureBlock},
};
const ScannerKeyword kKeywordsTextureBlock[] = {
    {"settexture", TOK_SETTEXTURE, 0, -1},
    {"bind", TOK_BIND, 0, -1},
    {"constantcolor", TOK_CONSTANTCOLOR, 0, -1},
    {"combine", TOK_COMBINE, 0, -1},
    {"one", TOK_COMBINE_ONE, 0, -1},
    {"quad", TOK_QUAD, 0, -1},
    {"double", TOK_DOUBLE, 0, -1},
    {"lerp", TOK_LERP, 0, -1},
    {"dot3", TOK_DOT3, 0, -1},
    {"dot3rgba", TOK_DOT3RGBA, 0, -1},
    {"lightmapmode", TOK_LIGHTMAPMODE, 0, -1},
    {"texgen", TOK_TEXGEN, 0, TexGenArg},
    {"float", TOK_FLOAT, 0, -1},
    {"int", TOK_FLOAT, 0, -1},
    {"vector", TOK_VECTOR, 0, -1},
    {"matrix", TOK_MATRIX, 0, -1},
    {"matrixhalf", TOK_MATRIXHALF, 0, -1},
    {"keywords", TOK_KEYWORDS, 0, -1},
    {"constbuffer", TOK_CONSTBUFFER, 0, -1},
    {"bindcb", TOK_BINDCB, 0, -1},
    {"setbuffer", TOK_SETBUFFER, 0, -1},
    {"gpuprogramindex", TOK_GPUPROGRAMINDEX, 0, -1},
    {"vectorint", TOK_VECTORINT, 0, -1},
    {"scalarint", TOK_SCALARINT, 0, -1},
    {"vectorbool", TOK_VECTORBOOL, 0, -1},
    {"scalarbool", TOK_SCALARBOOL, 0, -1},
    {"vectorhalf", TOK_VECTORHALF, 0, -1},
    {"scalarhalf", TOK_SCALARHALF, 0, -1},
    {"vectorshort", TOK_VECTORSHORT, 0, -1},
    {"scalarshort", TOK_SCALARSHORT, 0, -1},
    {"previous", TOK_COMBINER_SOURCE, 0, -1},
    {"texture", TOK_COMBINER_SOURCE, 1, -1},
    {"constant", TOK_COMBINER_SOURCE, 2, -1},
    {"primary", TOK_COMBINER_SOURCE, 3, -1},
    {"rect", TOK_TEXTURE_DIM, 2, -1},
    {"cube", TOK_TEXTURE_DIM, 4, -1},
    {"any", TOK_TEXTURE_DIM, 6, -1},
};
const ScannerKeyword kKeywordsFogBlock[] = {
    {"off", TOK_FOG_MODE, 0, -1},
    {"linear", TOK_FOG_MODE, 1, -1},
    {"exp", TOK_FOG_MODE, 2, -1},
    {"exp2", TOK_FOG_MODE, 3, -1},
    {"global", TOK_FOG_MODE, -1, -1},
    {"color", TOK_COLOR, 0, -1},
    {"mode", TOK_MODE, 0, -1},
    {"density", TOK_DENSITY, 0, -1},
    {"range", TOK_RANGE, 0, -1},
};
const ScannerKeyword kKeywordsStencilBlock[] = {
    {"ref", TOK_REF, 0, -1},
    {"readmask", TOK_READMASK, 0, -1},
    {"writemask", TOK_WRITEMASK, 0, -1},
    {"comp", TOK_COMP, 0, -1},
    {"pass", TOK_STENCIL_PASS, 0, -1},
    {"fail", TOK_FAIL, 0, -1},
    {"zfail", TOK_ZFAIL, 0, -1},
    {"compfront", TOK_COMPFRONT, 0, -1},
    {"passfront", TOK_PASSFRONT, 0, -1},
    {"failfront", TOK_FAILFRONT, 0, -1},
    {"zfailfront", TOK_ZFAILFRONT, 0, -1},
    {"compback", TOK_COMPBACK, 0, -1},
    {"passback", TOK_PASSBACK, 0, -1},
    {"failback", TOK_FAILBACK, 0, -1},
    {"zfailback", TOK_ZFAILBACK, 0, -1},
    {"never", TOK_COMPARE_FUNC, 1, -1},
    {"less", TOK_COMPARE_FUNC, 2, -1},
    {"equal", TOK_COMPARE_FUNC, 3, -1},
    {"lequal", TOK_COMPARE_FUNC, 4, -1},
    {"greater", TOK_COMPARE_FUNC, 5, -1},
    {"notequal", TOK_COMPARE_FUNC, 6, -1},
    {"gequal", TOK_COMPARE_FUNC, 7, -1},
    {"always", TOK_COMPARE_FUNC, 8, -1},
    {"keep", TOK_STENCIL_OP, 0, -1},
    {"zero", TOK_STENCIL_OP, 1, -1},
    {"replace", TOK_STENCIL_OP, 2, -1},
    {"incrsat", TOK_STENCIL_OP, 3, -1},
    {"decrsat", TOK_STENCIL_OP, 4, -1},
    {"invert", TOK_STENCIL_OP, 5, -1},
    {"incrwrap", TOK_STENCIL_OP, 6, -1},
    {"decrwrap", TOK_STENCIL_OP, 7, -1},
};

using ScannerKeywordMap = std::unordered_map<std::string_view, const ScannerKeyword*>;

template <size_t N> ScannerKeywordMap MakeKeywordMap(const ScannerKeyword (&table)[N])
{
    ScannerKeywordMap map;
    for (const ScannerKeyword& keyword : table)
        map.emplace(keyword.text, &keyword); // the first entry of a text wins
    return map;
}

const ScannerKeyword* FindScannerKeyword(int condition, std::string_view lowercase)
{
    static const ScannerKeywordMap kMaps[] = {
        MakeKeywordMap(kKeywordsInitial),    MakeKeywordMap(kKeywordsTexGenArg), MakeKeywordMap(kKeywordsBindSourceArg),
        MakeKeywordMap(kKeywordsCompareArg), MakeKeywordMap(kKeywordsColorMaskArg), MakeKeywordMap(kKeywordsTextureBlock),
        MakeKeywordMap(kKeywordsFogBlock),   MakeKeywordMap(kKeywordsStencilBlock),
    };
    static const int kConditions[] = {Initial,   TexGenArg, BindSourceArg, CompareArg,
                                      ColorMaskArg, TextureBlock, FogBlock,   StencilBlock};
    for (size_t i = 0; i < std::size(kConditions); ++i)
    {
        if (kConditions[i] != condition)
            continue;
        const auto found = kMaps[i].find(lowercase);
        return found != kMaps[i].end() ? found->second : nullptr;
    }
    return nullptr;
}
} // namespace

namespace Shading
{
// ---- Input buffers ----
void ShaderTextScanner::EnsureBufferStack()
{
    if (m_BufferStackDepth < m_BufferStackCapacity)
        return;
    const size_t capacity = m_BufferStackCapacity == 0 ? 1 : m_BufferStackCapacity + 8;
    auto** stack = static_cast<InputBuffer**>(
        AllocateScannerMemory(capacity * sizeof(InputBuffer*), "out of dynamic memory in yyensure_buffer_stack()"));
    for (size_t i = 0; i < m_BufferStackDepth; ++i)
        stack[i] = m_BufferStack[i];
    ROVED_FREE(kMemShader, m_BufferStack);
    m_BufferStack = stack;
    m_BufferStackCapacity = capacity;
}

// A new input replaces the current buffer on the top of the stack.
void ShaderTextScanner::PushInputBuffer(InputBuffer* buffer)
{
    EnsureBufferStack();
    if (m_BufferStackDepth > 0 && m_BufferStack[m_BufferStackDepth - 1] != nullptr)
    {
        InputBuffer* replaced = m_BufferStack[m_BufferStackDepth - 1];
        ROVED_FREE(kMemShader, replaced->bytes);
        ROVED_FREE(kMemShader, replaced);
        --m_BufferStackDepth;
    }
    m_BufferStack[m_BufferStackDepth++] = buffer;
}

void ShaderTextScanner::BeginInput(const char* text, size_t length)
{
    const uint64_t size = length > SIZE_MAX - 2 ? UINT64_MAX : uint64_t(length) + 2;
    auto* bytes = static_cast<unsigned char*>(AllocateScannerMemory(size, "out of dynamic memory in yy_scan_bytes()"));
    if (length > 0)
        std::memcpy(bytes, text, length);
    bytes[length] = bytes[length + 1] = 0;
    auto* buffer =
        static_cast<InputBuffer*>(AllocateScannerMemory(sizeof(InputBuffer), "out of dynamic memory in yy_scan_buffer()"));
    buffer->bytes = bytes;
    buffer->size = size_t(size);
    PushInputBuffer(buffer);
    m_Cursor = m_Marker = m_Token = bytes;
    m_Condition = Initial;
    m_Line = 1;
    m_Ended = false;
}

void ShaderTextScanner::EndInput()
{
    for (size_t i = 0; i < m_BufferStackDepth; ++i)
    {
        ROVED_FREE(kMemShader, m_BufferStack[i]->bytes);
        ROVED_FREE(kMemShader, m_BufferStack[i]);
    }
    ROVED_FREE(kMemShader, m_BufferStack);
    m_BufferStack = nullptr;
    m_BufferStackDepth = m_BufferStackCapacity = 0;
    m_Cursor = m_Marker = m_Token = nullptr;
    m_Condition = Initial;
    m_Line = 1;
    m_PreviousWasCR = false;
    m_Ended = true;
}

// One character of a directive or a comment, counting its line breaks when asked
// (an LF right after a CR belongs to the same break).
unsigned char ShaderTextScanner::Consume(bool countLines)
{
    const unsigned char c = *m_Cursor;
    if (c == 0)
        return 0; // the end of input is never passed
    ++m_Cursor;
    if (countLines)
    {
        if (c == '\r' || (c == '\n' && !m_PreviousWasCR))
            ++m_Line;
        m_PreviousWasCR = c == '\r';
    }
    return c;
}

int ShaderTextScanner::SkipBlockComment()
{
    m_PreviousWasCR = false;
    int depth = 1;
    for (;;)
    {
        unsigned char c = Consume(true);
        if (c == 0)
            break;
        if (c == '*')
        {
            while (*m_Cursor == '*')
                Consume(true);
            c = Consume(true);
            if (c == 0)
                break;
            if (c != '/')
                continue;
            if (--depth == 0)
                return 1;
            c = Consume(true);
            if (c == 0)
                break;
            if (c == '*')
                ++depth;
        }
        else if (c == '/')
        {
            c = Consume(true);
            if (c == 0)
                break;
            if (c == '*')
                ++depth;
        }
    }
    m_Context.ReportParseError("Block comment not closed (EOF in comment)");
    m_Ended = true;
    return 0;
}

int ShaderTextScanner::ReadLineDirective()
{
    std::string digits;
    for (;;)
    {
        const unsigned char c = Consume(false);
        if (c == 0)
        {
            m_Context.ReportParseError("EOF in #LINE directive");
            m_Ended = true;
            return 0;
        }
        if (c == ' ' || c == '\t')
            continue;
        if (c >= '0' && c <= '9' && digits.size() < 255)
        {
            digits += char(c);
            continue;
        }
        break;
    }
    int32_t line = 0;
    for (char digit : digits)
        line = int32_t(uint32_t(line) * 10u + uint32_t(digit - '0'));
    m_Line = line;
    return 1;
}

int ShaderTextScanner::ReadMessageDirective(bool warning)
{
    const char* notTerminated = warning ? "#warning not terminated" : "#error not terminated";
    while (*m_Cursor == ' ' || *m_Cursor == '\t')
        ++m_Cursor;
    const unsigned char* start = m_Cursor;
    while (*m_Cursor != 0 && *m_Cursor != '\n' && *m_Cursor != '\r')
        ++m_Cursor;
    if (m_Cursor == start || *m_Cursor == 0)
    {
        m_Context.ReportParseError(notTerminated);
        m_Ended = true;
        return 0;
    }
    m_Context.AddError(std::string(reinterpret_cast<const char*>(start), size_t(m_Cursor - start)), warning, m_Line);
    ++m_Cursor; // the line break, not counted
    return 1;
}

int ShaderTextScanner::KeywordOrIdentifier(ShaderTokenValue* value)
{
    char lowercase[32];
    const size_t length = size_t(m_Cursor - m_Token);
    if (length < sizeof(lowercase))
    {
        for (size_t i = 0; i < length; ++i)
        {
            const char c = char(m_Token[i]);
            lowercase[i] = c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
        }
        if (const ScannerKeyword* keyword = FindScannerKeyword(m_Condition, std::string_view(lowercase, length)))
        {
            if (keyword->newCondition >= 0)
                m_Condition = keyword->newCondition;
            value->integer = keyword->value;
            return keyword->token;
        }
    }
    value->text = m_Context.StoreText(reinterpret_cast<const char*>(m_Token), length);
    return TOK_IDENTIFIER;
}

int ShaderTextScanner::NextToken(ShaderTokenValue* value)
{
    if (m_Ended || m_Cursor == nullptr)
        return 0;
    auto StoreToken = [this](const unsigned char* begin, const unsigned char* end) {
        return m_Context.StoreText(reinterpret_cast<const char*>(begin), size_t(end - begin));
    };
    auto CountLineFeeds = [this](const unsigned char* begin, const unsigned char* end) {
        for (const unsigned char* c = begin; c != end; ++c)
            if (*c == '\n')
                ++m_Line;
    };
    for (;;)
    {
        m_Token = m_Cursor;
        /*!re2c
            re2c:define:YYCTYPE = "unsigned char";
            re2c:define:YYCURSOR = m_Cursor;
            re2c:define:YYMARKER = m_Marker;
            re2c:define:YYGETCONDITION = "m_Condition";
            re2c:define:YYGETCONDITION:naked = 1;
            re2c:define:YYSETCONDITION = "m_Condition = @@;";
            re2c:define:YYSETCONDITION:naked = 1;
            re2c:yyfill:enable = 0;
            re2c:indent:top = 2;

            <ColorMaterialArg> "\x00" { m_Cursor = m_Token; m_Ended = true; return 0; }
            <ColorMaterialArg> 'Emission' { m_Condition = Initial; value->integer = 1; return TOK_COLOR_MATERIAL_MODE; }
            <ColorMaterialArg> 'AmbientAndDiffuse' { m_Condition = Initial; value->integer = 2; return TOK_COLOR_MATERIAL_MODE; }
            <ColorMaterialArg> [^] { continue; }

            <Initial,TextureBlock,FogBlock,StencilBlock,TexGenArg,BindSourceArg,CompareArg,ColorMaskArg> "\x00" { m_Cursor = m_Token; m_Ended = true; return 0; }
            <ColorMaskArg> [RGBArgba0]+ { value->integer = ColorMaskValue(m_Token, m_Cursor); m_Condition = Initial; return TOK_COLOR_MASK_VALUE; }
            <Initial,TextureBlock,TexGenArg,BindSourceArg,CompareArg,ColorMaskArg> '2D' { m_Condition = TextureBlock; value->integer = 2; return TOK_TEXTURE_DIM; }
            <Initial,TextureBlock,TexGenArg,BindSourceArg,CompareArg,ColorMaskArg> '3D' { m_Condition = TextureBlock; value->integer = 3; return TOK_TEXTURE_DIM; }
            <Initial,TextureBlock,TexGenArg,BindSourceArg,CompareArg,ColorMaskArg> '2DArray' { m_Condition = TextureBlock; value->integer = 5; return TOK_TEXTURE_DIM; }
            <TextureBlock> 'Previous' " " 'Alpha' { value->integer = 4; return TOK_COMBINER_SOURCE; }
            <TextureBlock> 'Texture' " " 'Alpha' { value->integer = 5; return TOK_COMBINER_SOURCE; }
            <TextureBlock> 'Constant' " " 'Alpha' { value->integer = 6; return TOK_COMBINER_SOURCE; }
            <TextureBlock> 'Primary' " " 'Alpha' { value->integer = 7; return TOK_COMBINER_SOURCE; }
            <TextureBlock,FogBlock,StencilBlock> "}" { m_Condition = Initial; return '}'; }

            <Initial,TextureBlock,FogBlock,StencilBlock,TexGenArg,BindSourceArg,CompareArg,ColorMaskArg> "[" [a-zA-Z_#] [a-zA-Z0-9_# (),.]* "]" { value->text = StoreToken(m_Token + 1, m_Cursor - 1); return TOK_BRACKET_NAME; }
            <Initial,TextureBlock,FogBlock,StencilBlock,TexGenArg,BindSourceArg,CompareArg,ColorMaskArg> "-"? ([0-9]+ ("." [0-9]*)? | "." [0-9]+) { value->number = NumberValue(m_Token, m_Cursor); return TOK_NUMBER; }
            <Initial,TextureBlock,FogBlock,StencilBlock,TexGenArg,BindSourceArg,CompareArg,ColorMaskArg> '#LINE' { if (ReadLineDirective() == 0) return 0; continue; }
            <Initial,TextureBlock,FogBlock,StencilBlock,TexGenArg,BindSourceArg,CompareArg,ColorMaskArg> '#WARNING' { if (ReadMessageDirective(true) == 0) return 0; continue; }
            <Initial,TextureBlock,FogBlock,StencilBlock,TexGenArg,BindSourceArg,CompareArg,ColorMaskArg> '#ERROR' { if (ReadMessageDirective(false) == 0) return 0; continue; }
            <Initial,TextureBlock,FogBlock,StencilBlock,TexGenArg,BindSourceArg,CompareArg,ColorMaskArg> [a-zA-Z_#] [a-zA-Z0-9_#]* { return KeywordOrIdentifier(value); }
            <Initial,TextureBlock,FogBlock,StencilBlock,TexGenArg,BindSourceArg,CompareArg,ColorMaskArg> "\"" [^"\x00]* "\"" { CountLineFeeds(m_Token, m_Cursor); value->text = StoreToken(m_Token + 1, m_Cursor - 1); return TOK_STRING; }
            <Initial,TextureBlock,FogBlock,StencilBlock,TexGenArg,BindSourceArg,CompareArg,ColorMaskArg> [ \t]+ { continue; }
            <Initial,TextureBlock,FogBlock,StencilBlock,TexGenArg,BindSourceArg,CompareArg,ColorMaskArg> "//" [^\n\r\x00]* { continue; }
            <Initial,TextureBlock,FogBlock,StencilBlock,TexGenArg,BindSourceArg,CompareArg,ColorMaskArg> ("\r\n" | "\n\r" | "\r" | "\n") { ++m_Line; continue; }
            <Initial,TextureBlock,FogBlock,StencilBlock,TexGenArg,BindSourceArg,CompareArg,ColorMaskArg> "/*" { if (SkipBlockComment() == 0) return 0; continue; }
            <Initial,TextureBlock,FogBlock,StencilBlock,TexGenArg,BindSourceArg,CompareArg,ColorMaskArg> [^] { return int(m_Token[0]); }
        */
    }
}
} // namespace Shading
