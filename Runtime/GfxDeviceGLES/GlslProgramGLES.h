#pragma once

#include "Runtime/GfxDevice/GfxDeviceTypes.h"

#include <cstdint>
#include <string>
#include <utility>

class GLApiTable;

// Turning one GLSL text, whose stages sit in "#ifdef VERTEX" / "FRAGMENT" /
// "GEOMETRY" / "HULL" / "DOMAIN" blocks around shared code, into one linked
// GL program with the vertex inputs at fixed locations.

// Stage slots of a built program: 0 none, 1 vertex, 2 fragment, 3 geometry,
// 4 hull, 5 domain.
struct GlslProgramBuildGLES
{
    uint32_t shaders[6] = {};
    uint8_t stages[6] = {};
    uint32_t program = 0;
    // Topology fed to the geometry stage (0 triangles, 1 strip, 3 lines,
    // 4 line strip, 5 points) and the hull stage's patch size.
    int32_t geometryInputTopology = 0;
    int32_t patchVertices = 0;
};

// The leading "#version" and "#extension" lines (with the white space between
// them) and the rest.
std::pair<std::string, std::string> SplitShaderHeader(const std::string& text);
std::string InsertAdrenoDefine(const std::string& text);
// An ES fragment text without a float precision gets one after its header.
std::string PatchFragmentSource(GLApiTable& gl, const std::string& text);
// Binds the table's vertex input names the text uses to their locations and
// records which channel feeds each input. False after the attribute-count
// error (the rest stays unbound; linking goes on).
bool BindVertexAttributes(GLApiTable& gl, const std::string& vertexText, ChannelAssigns& assigns, uint32_t program);

// The texts of the five stages, each empty when the program has no such stage.
struct GlslStageTexts
{
    std::string vertex, fragment, geometry, hull, domain;
};

// Splits the text into stage sources (each stage's blocks after the code outside
// every block) and compiles and links them (CompileAndLink).
bool SplitStageSources(GLApiTable& gl, const std::string& source, ChannelAssigns& assigns,
                       GlslProgramBuildGLES& build);
// False when a stage is unsupported or a compile, link or geometry-input check
// fails (reported); the names made so far stay in build for the caller to delete.
bool CompileAndLink(GLApiTable& gl, const GlslStageTexts& texts, ChannelAssigns& assigns, GlslProgramBuildGLES& build);
// The patched fragment text (PatchFragmentSource) made into a shader; its name.
uint32_t CompileFragmentShader(GLApiTable& gl, const std::string& text);
void DestroyGlslProgramGLES(GLApiTable& gl, GlslProgramBuildGLES& build);
