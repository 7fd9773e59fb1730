#pragma once

// Registers Light and RenderSettings with the class registry.
void RegisterRuntimeLightingClasses();
