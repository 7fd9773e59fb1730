#pragma once

// Registers the internal calls of RovedEngine.Shader that need the shader table
// (RovedEngine.Shader::Find); the scripting layer runs it with its own lists.
void RegisterShaderAssetInternalCalls();
