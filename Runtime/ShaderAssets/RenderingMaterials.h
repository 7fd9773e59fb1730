#pragma once

#include <cstdint>

class Material;
struct BuiltinShaderSettings;

// Render nodes take their materials' shared data from here: installed once the
// material class initialises.
void InstallRenderNodeMaterialSource();

// The internal material of a built-in rendering feature: made from the feature's
// shader on first use (or switched to it), left as it is when no shader is set;
// a shader with fewer passes than the feature needs is refused with an error.
// The slot holds the material's instance ID (0 = none), so a deleted material is
// never handed out; returns the slot's material afterwards (null when none).
Material* CreateMaterialIfNeeded(const BuiltinShaderSettings& settings, int32_t& materialID, int32_t requiredPasses,
                                 uint32_t hideFlags);
