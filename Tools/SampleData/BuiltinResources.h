#pragma once

#include <string>

// Writes the engine's built-in resources, "roved default resources" (the error and
// the clear shader, with GLSL programs for the "gles3 " and "gles " platforms), into the data
// folder. The engine's classes must be registered. False when it cannot be written.
bool WriteBuiltinResources(const std::string& dataFolder);
