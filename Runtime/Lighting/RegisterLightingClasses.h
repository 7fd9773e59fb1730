#pragma once

// Registers Light, RenderSettings, LightProbes and LightmapSettings with the
// class registry.
void RegisterRuntimeLightingClasses();
