/*
 * Declares the actions that the shader grammar calls while it parses. Most of them change the
 * parse context passed in, while the first group converts names or merges plain values without it.
 * Begin and End actions must be called in matching pairs, nested as in the shader text, because
 * they share the context's pending lists and its state stack.
 */
#pragma once

#include "Runtime/ShaderRuntime/parser/ShaderParserTypes.h"

#include <string>

// The larger actions of the shader-text grammar, kept out of the grammar file.
namespace Shading
{
// A forward declaration is enough, since the context is only passed by reference here.
struct ShaderParseContext;

namespace GrammarActions
{
std::string UpperCaseAscii(const char* text);
FloatOrProperty PropertyValue(const char* name);
VectorOrProperty VectorProperty(const char* name);
// Returns -1 for an unknown name.
int32_t ChannelTargetFromName(const char* name);
void MergeTags(ShaderTagMap& target, const ShaderTagMap& source);
void MergeBindings(ChannelBindings& target, const ChannelBindings& source);
void SetBlend(ParserState& state, FloatOrProperty src, FloatOrProperty dst, FloatOrProperty srcAlpha,
              FloatOrProperty dstAlpha);

void BeginProperty(ShaderParseContext& ctx, const char* name, const char* description);
void SetPropertyDefaults(ShaderParseContext& ctx, float x, float y, float z, float w);
void WarnTextureMatrix(ShaderParseContext& ctx, const char* name);

// Expects a state entry of its own on top of the stack, which it pops; the same holds for the
// Material, Fog and Stencil block ends.
void EndSubShader(ShaderParseContext& ctx);
void BeginPass(ShaderParseContext& ctx);
void EndPass(ShaderParseContext& ctx);
void AddUsePass(ShaderParseContext& ctx, const char* name);
void EndMaterialBlock(ShaderParseContext& ctx);
void EndFogBlock(ShaderParseContext& ctx);
void EndStencilBlock(ShaderParseContext& ctx);
void AddChannelBinding(ShaderParseContext& ctx, const char* targetName, int32_t source);

void BeginTextureStage(ShaderParseContext& ctx, const char* name);
void SetStageMatrix(ShaderParseContext& ctx, const char* name);

// Takes the sub-programs finished since the last program ended, so it must follow their
// EndSubProgram calls.
void EndProgram(ShaderParseContext& ctx, const char* kind);
void BeginSubProgram(ShaderParseContext& ctx, const char* platform);
void EndSubProgram(ShaderParseContext& ctx);
// The parameter actions apply to the sub-program currently open and do nothing when there is none.
void AddVectorParam(ShaderParseContext& ctx, const char* name, float index, int32_t type, int32_t components,
                    int32_t arraySize);
void AddMatrixParam(ShaderParseContext& ctx, const char* name, float index, int32_t type, int32_t rows,
                    int32_t arraySize);
void AddTextureParam(ShaderParseContext& ctx, const char* name, int32_t textureIndex, int32_t samplerIndex,
                     int32_t dimension);
} // namespace GrammarActions
} // namespace Shading
