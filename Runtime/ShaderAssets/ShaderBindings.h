#pragma once

// Registers the internal calls of RovedEngine.Shader that the property names answer.
void RegisterShaderInternalCalls();
