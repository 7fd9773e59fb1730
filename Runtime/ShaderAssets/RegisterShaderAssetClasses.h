#pragma once

// Enters Shader, Material and ScriptMapper into the class registry (after the
// classes they derive from), with the material class's start-up and cleanup.
void RegisterShaderAssetClasses();
