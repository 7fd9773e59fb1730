#pragma once

// The Marot2D materials' shaders, made from the programs in
// Game/Marot2DCore/Shaders (built into the tools), and their installation in
// the shader table where RovedEngine.Shader.Find finds them.

#include <cstdint>
#include <string>

// The shader text of a material slot: 0 to 19 the drawing materials (group
// plus variant, see Marot2DMaterialManager), 20 the mask material. GLSL for the
// "gles3 " and "gles " platforms.
std::string Marot2DShaderText(int32_t slot);
inline constexpr int32_t kMarot2DShaderCount = 21;

// Adds the 21 shaders to the shader table (made, in its manager slot, when the
// engine has none). The shader classes must be registered. False, with the
// reason, when a shader does not parse.
bool InstallMarot2DShaders(std::string& error);
