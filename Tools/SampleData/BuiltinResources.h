#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class FixtureFileBuilder;
class ScriptMapper;
namespace TextRenderingPrivate
{
class Font;
}

// Writes the engine's built-in resources, "roved default resources" (the error and
// the clear shader, with GLSL programs for the "gles3 " and "gles " platforms, and the
// canvas shaders "UI/Default" and "UI/DefaultETC1" for both), into the data
// folder. The engine's classes must be registered. False when it cannot be written.
bool WriteBuiltinResources(const std::string& dataFolder);
// Lists the built-in shaders found by name ("UI/Default", "UI/DefaultETC1") in the
// shader table stored in the managers file.
void AddBuiltinShadersToTable(FixtureFileBuilder& managers, ScriptMapper& shaders);
// The built-in "Sprites-Default" material (shader "Sprites/Default") as a
// reference from the file: sprite renderers made at run time draw with it, as
// the graphics settings name it.
int32_t ReferenceBuiltinSpriteMaterial(FixtureFileBuilder& file);
// Points the graphics settings' screen-space shadows, depth-normals, light-halo and
// lens-flare entries at the built-in shaders of those names.
class GraphicsSettings;
void NameBuiltinRenderShaders(FixtureFileBuilder& file, GraphicsSettings& settings);
class Shader;
namespace SampleBuiltinResources
{
Shader* AddShader(FixtureFileBuilder& file, int64_t localID, const char* storedName, const std::string& text);
// The GUI's three shaders, their names as the shader table lists them, and the
// default skin (written only while the managed runtime runs; true when skipped).
void AddBuiltinGUIShaders(FixtureFileBuilder& file);
std::vector<std::pair<int64_t, const char*>> BuiltinGUIShaderNames();
bool AddBuiltinGUISkin(FixtureFileBuilder& file);
// The text of the built-in canvas shader of the name; with separateAlpha the alpha
// comes from "_AlphaTex" ("UI/DefaultETC1").
std::string UIShaderText(const char* name, bool separateAlpha);
} // namespace SampleBuiltinResources

// A dynamic font holding DejaVu Sans (fonts-dejavu-core) at a default size, with
// its glyph texture, text shader and the material drawing with both, stored in a
// file under the given local IDs. Null when the font file is missing.
struct DynamicFontIDs
{
    int64_t font, texture, material, shader;
};
TextRenderingPrivate::Font* AddDejaVuSansFont(FixtureFileBuilder& file, const DynamicFontIDs& ids, const char* name,
                                              int32_t fontSize);
