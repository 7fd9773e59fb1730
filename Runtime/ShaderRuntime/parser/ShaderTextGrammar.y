/* The shader-text grammar: reads the scanner's tokens and builds a ParserShader
   in the parse object. A table parser with no error recovery: it stops at the
   first syntax error. */
%define api.pure full
%define api.prefix {ShaderTextGrammar}
%define api.token.prefix {TOK_}
%define api.value.type {Shading::ShaderTokenValue}
%parse-param {Shading::ShaderParseContext& ctx}
%lex-param {Shading::ShaderParseContext& ctx}

%code requires {
#include "Runtime/ShaderRuntime/parser/ShaderParserTypes.h"
namespace Shading { struct ShaderParseContext; }
}

%code {
#include "Runtime/ShaderRuntime/parser/ShaderParse.h"
#include "Runtime/ShaderRuntime/parser/ShaderGrammarActions.h"

// The stack starts with room for 200 states and grows up to 10,000.
#define YYINITDEPTH 200
#define YYMAXDEPTH 10000

static int ShaderTextGrammarlex(Shading::ShaderTokenValue* value, Shading::ShaderParseContext& ctx)
{
    return ctx.scanner.NextToken(value);
}

static void ShaderTextGrammarerror(Shading::ShaderParseContext& ctx, const char* message)
{
    ctx.ReportParseError(message);
}

using namespace Shading;
using namespace Shading::GrammarActions;
}

%token <text> IDENTIFIER STRING BRACKET_NAME
%token <number> NUMBER
%token <integer> CULL_MODE BLEND_FACTOR BLEND_OP COMPARE_FUNC STENCIL_OP FOG_MODE COLOR_MATERIAL_MODE
%token <integer> COMBINER_SOURCE TEXTURE_DIM TEXGEN_MODE BIND_SOURCE COLOR_MASK_VALUE
%token PROPERTIES RANGE BIND BINDCHANNELS TAGS LOD SHADER SUBSHADER CATEGORY FALLBACK DEPENDENCY
%token CUSTOMEDITOR SEPARATESPECULAR OFFSET NAME ZWRITE ZTEST ALPHATEST FOG STENCIL COLORMASK
%token ALPHATOMASK CULL MATERIAL AMBIENT DIFFUSE SPECULAR EMISSION SHININESS BLEND BLENDOP
%token COLORMATERIAL COLOR LIGHTING PASS GRABPASS USEPASS SETTEXTURE PROGRAM SUBPROGRAM GPUPROGRAMID
%token VECTOR MATRIX MATRIXHALF KEYWORDS CONSTBUFFER BINDCB SETBUFFER GPUPROGRAMINDEX
%token VECTORINT SCALARINT VECTORBOOL SCALARBOOL VECTORHALF SCALARHALF VECTORSHORT SCALARSHORT
%token ON OFF FLOAT
%token CONSTANTCOLOR COMBINE COMBINE_ONE QUAD DOUBLE LERP DOT3 DOT3RGBA LIGHTMAPMODE TEXGEN
%token MODE DENSITY
%token REF READMASK WRITEMASK COMP STENCIL_PASS FAIL ZFAIL COMPFRONT PASSFRONT FAILFRONT ZFAILFRONT
%token COMPBACK PASSBACK FAILBACK ZFAILBACK

%type <value> value blend_factor blend_op compare stencil_op cull toggle color_mask
%type <vector> color
%type <integer> on_off scalar_type vector_type matrix_type combine source scale
%type <integer> combine_tail

%start shader

%%

/* ---- Shader and blocks ---- */

shader
    : SHADER STRING { ctx.shader->name = $2; Shading::SetCurrentShaderName($2); ctx.ReleaseText($2); }
      '{' properties shader_body '}'
    ;

shader_body
    : %empty
    | shader_body category
    | shader_body subshader
    | shader_body fallback
    | shader_body custom_editor
    ;

category
    : CATEGORY '{' { ctx.PushState(); } state_commands shader_body '}' { ctx.PopState(); }
    ;

subshader
    : SUBSHADER '{' { ctx.PushState(); ctx.passes.clear(); } pass_list '}' { EndSubShader(ctx); }
    ;

pass_list
    : state_commands pass
    | pass_list state_commands pass
    ;

pass
    : PASS '{' { BeginPass(ctx); } state_commands texture_stages '}' { EndPass(ctx); }
    | GRABPASS '{' { ctx.grabPass = std::make_unique<ParserGrabPass>(); } grab_commands '}'
      { ctx.passes.push_back(std::move(ctx.grabPass)); }
    | USEPASS STRING { AddUsePass(ctx, $2); ctx.ReleaseText($2); }
    ;

grab_commands
    : %empty
    | grab_commands TAGS '{' tag_list '}' { MergeTags(ctx.grabPass->tags, ctx.tags); }
    | grab_commands NAME STRING { ctx.grabPass->name = UpperCaseAscii($3); ctx.ReleaseText($3); }
    | grab_commands STRING { ctx.grabPass->textureName = $2; ctx.ReleaseText($2); }
    ;

fallback
    : FALLBACK STRING { ctx.shader->fallbackName = $2; ctx.ReleaseText($2); }
    | FALLBACK STRING ',' NUMBER { ctx.shader->fallbackName = $2; ctx.ReleaseText($2); }
    | FALLBACK OFF { ctx.shader->fallbackOff = true; }
    | DEPENDENCY STRING '=' STRING { ctx.shader->dependencies.emplace_back($2, $4); ctx.ReleaseText($2); ctx.ReleaseText($4); }
    ;

custom_editor
    : CUSTOMEDITOR STRING { ctx.shader->customEditorName = $2; ctx.ReleaseText($2); }
    ;

/* ---- Properties ---- */

properties
    : %empty
    | PROPERTIES '{' property_list '}'
    ;

property_list
    : %empty
    | property_list property
    ;

property
    : attributes IDENTIFIER '(' STRING ',' { BeginProperty(ctx, $2, $4); ctx.ReleaseText($2); ctx.ReleaseText($4); } property_type
      { ctx.shader->properties.push_back(std::move(ctx.property)); }
    ;

attributes
    : %empty { ctx.attributes.clear(); }
    | attributes BRACKET_NAME { ctx.attributes.emplace_back($2); ctx.ReleaseText($2); }
    ;

property_type
    : COLOR ')' '=' vector_literal { ctx.property.type = kParserPropertyColor; }
    | FLOAT ')' '=' vector_literal { ctx.property.type = kParserPropertyVector; }
    | VECTOR ')' '=' vector_literal { ctx.property.type = kParserPropertyVector; }
    | FLOAT ')' '=' NUMBER { ctx.property.type = kParserPropertyFloat; ctx.property.defaults[0] = $4; }
    | RANGE '(' NUMBER ',' NUMBER ')' ')' '=' NUMBER
      {
          ctx.property.type = kParserPropertyRange;
          ctx.property.defaults[0] = $9;
          ctx.property.defaults[1] = $3;
          ctx.property.defaults[2] = $5;
      }
    | TEXTURE_DIM ')' '=' STRING texture_block
      {
          ctx.property.type = kParserPropertyTexture;
          ctx.property.textureDimension = $1;
          ctx.property.defaultTexture = $4;
          ctx.ReleaseText($4);
      }
    ;

vector_literal
    : '(' NUMBER ',' NUMBER ',' NUMBER ',' NUMBER ')' { SetPropertyDefaults(ctx, $2, $4, $6, $8); }
    | '(' NUMBER ',' NUMBER ',' NUMBER ')' { SetPropertyDefaults(ctx, $2, $4, $6, 1.0f); }
    ;

texture_block
    : %empty
    | '{' texture_options '}'
    ;

texture_options
    : %empty
    | texture_options TEXTURE_DIM
    | texture_options TEXGEN TEXGEN_MODE
      { ctx.AddErrorHere("Fixed function TexGen used; it doesn't do anything now", true); }
    | texture_options MATRIX BRACKET_NAME { WarnTextureMatrix(ctx, $3); ctx.ReleaseText($3); }
    | texture_options LIGHTMAPMODE
    ;

/* ---- State commands ---- */

state_commands
    : %empty
    | state_commands state_command
    ;

state_command
    : LOD NUMBER { ctx.Top().lod = TruncateToInt($2); }
    | NAME STRING { ctx.Top().name = UpperCaseAscii($2); ctx.ReleaseText($2); }
    | TAGS '{' tag_list '}' { MergeTags(ctx.Top().tags, ctx.tags); }
    | BINDCHANNELS '{' { ctx.bindings = ChannelBindings(); } bind_list '}' { MergeBindings(ctx.Top().channels, ctx.bindings); }
    | MATERIAL '{' { ctx.PushState(); } material_commands '}' { EndMaterialBlock(ctx); }
    | FOG '{' { ctx.PushState(); } fog_commands '}' { EndFogBlock(ctx); }
    | COLOR color { ctx.Top().color = $2; }
    | LIGHTING on_off { ctx.Top().lighting = $2 != 0; }
    | ALPHATOMASK toggle { ctx.Top().alphaToMask = $2; }
    | ZTEST compare { ctx.Top().zTest = $2; }
    | ZTEST ON { ctx.Top().zTest = FloatOrProperty::Literal(4); }
    | ZTEST OFF { ctx.Top().zTest = FloatOrProperty::Literal(0); }
    | ZWRITE toggle { ctx.Top().zWrite = $2; }
    | COLORMATERIAL COLOR_MATERIAL_MODE { ctx.Top().colorMaterial = $2; }
    | COLORMASK color_mask { ctx.Top().colorMask = $2; }
    | ALPHATEST compare value { ctx.Top().alphaTestFunc = TruncateToInt($2.value); ctx.Top().alphaTestRef = $3; }
    | ALPHATEST ON value { ctx.Top().alphaTestFunc = 4; ctx.Top().alphaTestRef = $3; }
    | ALPHATEST OFF { ctx.Top().alphaTestFunc = 0; }
    | CULL cull { ctx.Top().cull = $2; }
    | CULL OFF { ctx.Top().cull = FloatOrProperty::Literal(0); }
    | BLEND blend_factor blend_factor ',' blend_factor blend_factor { SetBlend(ctx.Top(), $2, $3, $5, $6); }
    | BLEND blend_factor blend_factor { SetBlend(ctx.Top(), $2, $3, $2, $3); }
    | BLEND OFF
      {
          SetBlend(ctx.Top(), FloatOrProperty::Literal(1), FloatOrProperty::Literal(0), FloatOrProperty::Literal(1),
                   FloatOrProperty::Literal(0));
      }
    | BLENDOP blend_op ',' blend_op { ctx.Top().blendOp = $2; ctx.Top().blendOpAlpha = $4; }
    | BLENDOP blend_op { ctx.Top().blendOp = $2; ctx.Top().blendOpAlpha = $2; }
    | STENCIL '{' { ctx.PushState(); } stencil_commands '}' { EndStencilBlock(ctx); }
    | SEPARATESPECULAR on_off { ctx.Top().separateSpecular = $2 != 0; }
    | OFFSET value ',' value { ctx.Top().offsetFactor = $2; ctx.Top().offsetUnits = $4; }
    | GPUPROGRAMID NUMBER { ctx.Top().gpuProgramID = TruncateToInt($2); }
    | PROGRAM STRING '{' { ctx.programList.clear(); } program_list '}' { EndProgram(ctx, $2); ctx.ReleaseText($2); }
    ;

fog_commands
    : %empty
    | fog_commands COLOR color { ctx.Top().fogColor = $3; }
    | fog_commands MODE FOG_MODE { ctx.Top().fogMode = $3; }
    | fog_commands DENSITY value { ctx.Top().fogDensity = $3; }
    | fog_commands RANGE value ',' value { ctx.Top().fogStart = $3; ctx.Top().fogEnd = $5; }
    ;

material_commands
    : %empty
    | material_commands AMBIENT color { ctx.Top().ambient = $3; }
    | material_commands DIFFUSE color { ctx.Top().diffuse = $3; }
    | material_commands SPECULAR color { ctx.Top().specular = $3; }
    | material_commands EMISSION color { ctx.Top().emission = $3; }
    | material_commands SHININESS value { ctx.Top().shininess = $3; }
    ;

stencil_commands
    : %empty
    | stencil_commands REF value { ctx.Top().stencilRef = $3; }
    | stencil_commands READMASK value { ctx.Top().stencilReadMask = $3; }
    | stencil_commands WRITEMASK value { ctx.Top().stencilWriteMask = $3; }
    | stencil_commands COMP compare { ctx.Top().stencil.comp = $3; }
    | stencil_commands STENCIL_PASS stencil_op { ctx.Top().stencil.pass = $3; }
    | stencil_commands FAIL stencil_op { ctx.Top().stencil.fail = $3; }
    | stencil_commands ZFAIL stencil_op { ctx.Top().stencil.zFail = $3; }
    | stencil_commands COMPFRONT compare { ctx.Top().stencilFront.comp = $3; }
    | stencil_commands PASSFRONT stencil_op { ctx.Top().stencilFront.pass = $3; }
    | stencil_commands FAILFRONT stencil_op { ctx.Top().stencilFront.fail = $3; }
    | stencil_commands ZFAILFRONT stencil_op { ctx.Top().stencilFront.zFail = $3; }
    | stencil_commands COMPBACK compare { ctx.Top().stencilBack.comp = $3; }
    | stencil_commands PASSBACK stencil_op { ctx.Top().stencilBack.pass = $3; }
    | stencil_commands FAILBACK stencil_op { ctx.Top().stencilBack.fail = $3; }
    | stencil_commands ZFAILBACK stencil_op { ctx.Top().stencilBack.zFail = $3; }
    ;

tag_list
    : %empty { ctx.tags.clear(); }
    | tag_list IDENTIFIER '=' IDENTIFIER { ctx.tags[ShaderTagID($2)] = ShaderTagID($4); ctx.ReleaseText($2); ctx.ReleaseText($4); }
    | tag_list STRING '=' STRING { ctx.tags[ShaderTagID($2)] = ShaderTagID($4); ctx.ReleaseText($2); ctx.ReleaseText($4); }
    ;

bind_list
    : bind_item
    | bind_list bind_item
    ;

bind_item
    : BIND STRING ',' BIND_SOURCE { AddChannelBinding(ctx, $2, $4); ctx.ReleaseText($2); }
    ;

/* ---- Values ---- */

value
    : NUMBER { $$ = FloatOrProperty::Literal($1); }
    | BRACKET_NAME { $$ = PropertyValue($1); ctx.ReleaseText($1); }
    ;

blend_factor : BRACKET_NAME { $$ = PropertyValue($1); ctx.ReleaseText($1); } | BLEND_FACTOR { $$ = FloatOrProperty::Literal(float($1)); } ;
blend_op : BRACKET_NAME { $$ = PropertyValue($1); ctx.ReleaseText($1); } | BLEND_OP { $$ = FloatOrProperty::Literal(float($1)); } ;
compare : BRACKET_NAME { $$ = PropertyValue($1); ctx.ReleaseText($1); } | COMPARE_FUNC { $$ = FloatOrProperty::Literal(float($1)); } ;
stencil_op : BRACKET_NAME { $$ = PropertyValue($1); ctx.ReleaseText($1); } | STENCIL_OP { $$ = FloatOrProperty::Literal(float($1)); } ;
cull : BRACKET_NAME { $$ = PropertyValue($1); ctx.ReleaseText($1); } | CULL_MODE { $$ = FloatOrProperty::Literal(float($1)); } ;

color_mask
    : BRACKET_NAME { $$ = PropertyValue($1); ctx.ReleaseText($1); }
    | COLOR_MASK_VALUE { $$ = FloatOrProperty::Literal(float($1)); }
    | OFF { $$ = FloatOrProperty::Literal(0); }
    ;

toggle
    : BRACKET_NAME { $$ = PropertyValue($1); ctx.ReleaseText($1); }
    | ON { $$ = FloatOrProperty::Literal(1); }
    | OFF { $$ = FloatOrProperty::Literal(0); }
    ;

on_off : ON { $$ = 1; } | OFF { $$ = 0; } ;

color
    : '(' value ',' value ',' value ',' value ')' { $$ = VectorOrProperty{$2, $4, $6, $8, -1}; }
    | '(' value ',' value ',' value ')' { $$ = VectorOrProperty{$2, $4, $6, FloatOrProperty::Literal(1), -1}; }
    | BRACKET_NAME { $$ = VectorProperty($1); ctx.ReleaseText($1); }
    ;

/* ---- Texture stages ---- */

texture_stages
    : %empty
    | texture_stages texture_stage
    ;

texture_stage
    : SETTEXTURE BRACKET_NAME { BeginTextureStage(ctx, $2); ctx.ReleaseText($2); } stage_block { ctx.stages.push_back(ctx.stage); }
    ;

stage_block
    : %empty
    | '{' stage_commands '}'
    ;

stage_commands
    : %empty
    | stage_commands CONSTANTCOLOR color { ctx.stage.constantColor = $3; ctx.stage.hasConstantColor = true; }
    | stage_commands COMBINE combine { ctx.stage.colorCombiner = uint32_t($3); ctx.stage.alphaCombiner = uint32_t($3); }
    | stage_commands COMBINE combine ',' combine
      { ctx.stage.colorCombiner = uint32_t($3); ctx.stage.alphaCombiner = uint32_t($5) | 0x00040004u; }
    | stage_commands MATRIX BRACKET_NAME { SetStageMatrix(ctx, $3); ctx.ReleaseText($3); }
    ;

combine
    : source combine_tail scale { $$ = ($3 << 24) | ($1 << 16) | $2; }
    ;

combine_tail
    : %empty { $$ = 0; }
    | '+' source { $$ = (2 << 8) | $2; }
    | '+' '-' source { ctx.AddErrorHere("Support for SetTexture combiner +- has been removed", true); $$ = (2 << 8) | $3; }
    | '-' source { $$ = (4 << 8) | $2; }
    | DOT3 source { ctx.AddErrorHere("Support for SetTexture combiner dot3 has been removed", true); $$ = (2 << 8) | $2; }
    | DOT3RGBA source
      { ctx.AddErrorHere("Support for SetTexture combiner dot3rgba has been removed", true); $$ = (2 << 8) | $2; }
    | LERP '(' COMBINER_SOURCE ')' source { $$ = ((0x80 + $3) << 8) | $5; }
    | '*' source { $$ = (1 << 8) | $2; }
    | '*' source '+' source { $$ = ((0xA0 + $2) << 8) | $4; }
    | '*' source '+' '-' source
      { ctx.AddErrorHere("Support for SetTexture combiner *+- has been removed", true); $$ = ((0xA0 + $2) << 8) | $5; }
    | '*' source '-' source
      { ctx.AddErrorHere("Support for SetTexture combiner *- has been removed", true); $$ = ((0xA0 + $2) << 8) | $4; }
    ;

source
    : COMBINER_SOURCE { $$ = $1; }
    | COMBINE_ONE '-' COMBINER_SOURCE { $$ = $3 + 8; }
    ;

scale
    : %empty { $$ = 1; }
    | DOUBLE { $$ = 2; }
    | QUAD { $$ = 4; }
    ;

/* ---- Program blocks ---- */

program_list
    : %empty
    | program_list SUBPROGRAM STRING '{' { BeginSubProgram(ctx, $3); ctx.ReleaseText($3); } subprogram_body '}' { EndSubProgram(ctx); }
    | program_list SUBPROGRAM '{' { BeginSubProgram(ctx, nullptr); } subprogram_body '}' { EndSubProgram(ctx); }
    ;

subprogram_body
    : %empty
    | subprogram_body subprogram_line
    ;

scalar_type
    : FLOAT { $$ = 0; } | SCALARINT { $$ = 1; } | SCALARBOOL { $$ = 2; } | SCALARHALF { $$ = 3; }
    | SCALARSHORT { $$ = 4; }
    ;
vector_type
    : VECTORINT { $$ = 1; } | VECTORBOOL { $$ = 2; } | VECTORHALF { $$ = 3; } | VECTORSHORT { $$ = 4; }
    ;
matrix_type : MATRIX { $$ = 0; } | MATRIXHALF { $$ = 3; } ;

subprogram_line
    : STRING { if (ctx.subProgram) ctx.subProgramSource = $1; ctx.ReleaseText($1); }
    | GPUPROGRAMINDEX NUMBER { if (ctx.subProgram) ctx.subProgram->blobIndex = TruncateToInt($2); }
    /* Bind "texcoord" TexCoord0: the string names the mesh channel, the keyword the program input. */
    | BIND STRING BIND_SOURCE { if (ctx.subProgram) ctx.subProgram->BindChannel(ChannelTargetFromName($2), $3); ctx.ReleaseText($2); }
    | scalar_type NUMBER BRACKET_NAME { AddVectorParam(ctx, $3, $2, $1, 1, 0); ctx.ReleaseText($3); }
    | VECTOR NUMBER BRACKET_NAME { AddVectorParam(ctx, $3, $2, 0, 4, 0); ctx.ReleaseText($3); }
    | VECTOR NUMBER BRACKET_NAME NUMBER { AddVectorParam(ctx, $3, $2, 0, TruncateToInt($4), 0); ctx.ReleaseText($3); }
    | VECTOR NUMBER BRACKET_NAME NUMBER NUMBER { AddVectorParam(ctx, $3, $2, 0, TruncateToInt($4), TruncateToInt($5)); ctx.ReleaseText($3); }
    | vector_type NUMBER BRACKET_NAME NUMBER { AddVectorParam(ctx, $3, $2, $1, TruncateToInt($4), 0); ctx.ReleaseText($3); }
    | vector_type NUMBER BRACKET_NAME NUMBER NUMBER { AddVectorParam(ctx, $3, $2, $1, TruncateToInt($4), TruncateToInt($5)); ctx.ReleaseText($3); }
    | matrix_type NUMBER BRACKET_NAME { AddMatrixParam(ctx, $3, $2, $1, 4, 0); ctx.ReleaseText($3); }
    | matrix_type NUMBER BRACKET_NAME NUMBER { AddMatrixParam(ctx, $3, $2, $1, TruncateToInt($4), 0); ctx.ReleaseText($3); }
    | matrix_type NUMBER BRACKET_NAME NUMBER NUMBER { AddMatrixParam(ctx, $3, $2, $1, TruncateToInt($4), TruncateToInt($5)); ctx.ReleaseText($3); }
    | SETTEXTURE NUMBER BRACKET_NAME TEXTURE_DIM NUMBER { AddTextureParam(ctx, $3, TruncateToInt($2), TruncateToInt($5), $4); ctx.ReleaseText($3); }
    | SETTEXTURE NUMBER BRACKET_NAME TEXTURE_DIM { AddTextureParam(ctx, $3, TruncateToInt($2), TruncateToInt($2), $4); ctx.ReleaseText($3); }
    | SETTEXTURE BRACKET_NAME TEXTURE_DIM { AddTextureParam(ctx, $2, -1, -1, $3); ctx.ReleaseText($2); }
    | KEYWORDS '{' { if (ctx.subProgram) ctx.subProgram->keywords.Reset(); } keyword_list '}'
    | CONSTBUFFER STRING NUMBER
      { if (ctx.subProgram) ctx.subProgram->constantBuffers.push_back({$2, {}, {}, TruncateToInt($3)}); ctx.ReleaseText($2); }
    | BINDCB STRING NUMBER { if (ctx.subProgram) ctx.subProgram->constantBufferBindings.push_back({$2, TruncateToInt($3)}); ctx.ReleaseText($2); }
    | SETBUFFER NUMBER BRACKET_NAME { if (ctx.subProgram) ctx.subProgram->buffers.push_back({$3, TruncateToInt($2)}); ctx.ReleaseText($3); }
    ;

keyword_list
    : %empty
    | keyword_list STRING { if (ctx.subProgram) ctx.subProgram->keywords.Enable(ShaderKeyword::Create($2)); ctx.ReleaseText($2); }
    ;

%%

int Shading::ShaderParser::Parse(Shading::ShaderParseContext& ctx)
{
    return ShaderTextGrammarparse(ctx);
}
